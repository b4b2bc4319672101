#!/bin/bash
# Records the golden outcome set (tests/golden/) again from a binary, by
# default the build's. Only for an observable change that is meant: the
# commit that carries the new set says why. The binary's folder must hold
# TORVA.HLP and USER/SAMPLE.MRT, as a build's does.
#
#   scripts/record_golden.sh [BINARY]      (BUILD=build-dir, default build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
binary=$(realpath "${1:-$build/torva}")
cmake --build "$build" --target torva_golden_record
"$build/torva_golden_record" "$binary" tests/golden data/USER/SAMPLE.MRT

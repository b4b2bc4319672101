#!/usr/bin/env bash
# Runs every fuzz target of build-fuzz/ for SECONDS (default 20) over its
# seed corpus in fuzz/corpus/ (and its dictionary fuzz/TARGET.dict, if any),
# the inputs it finds kept in build-fuzz/corpus/.
# Fails on the first finding and says where the input is: copy that file
# into fuzz/corpus/TARGET/ so the test suite replays it from then on.
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
set -u
cd "$(dirname "$0")/.."
root=$(pwd)  # the targets work in a scratch folder: every path they get is absolute
seconds=${1:-20}
shift || true
targets=("$@")
build=$root/build-fuzz
# By default every target the fuzz build made (CMakeLists: TORVA_FUZZ_TARGETS).
[ ${#targets[@]} -gt 0 ] ||
  mapfile -t targets < <(find "$build" -maxdepth 1 -type f -executable -name 'fuzz_*' -printf '%f\n' | sed 's/^fuzz_//' | sort)
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets in $build"; exit 1; }
# The targets' scratch folders: one a finding aborted stays here, not in /tmp.
export TMPDIR=$build/tmp
mkdir -p "$TMPDIR"
status=0
for t in "${targets[@]}"; do
  work=$build/corpus/$t findings=$build/findings/$t
  mkdir -p "$work" "$findings"
  dict=() && [ -f "$root/fuzz/$t.dict" ] && dict=(-dict="$root/fuzz/$t.dict")
  echo "== fuzz_$t for ${seconds}s"
  if ! "$build/fuzz_$t" "${dict[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$findings/" -print_final_stats=1 "$work" "$root/fuzz/corpus/$t" \
      >"$build/fuzz_$t.log" 2>&1; then
    tail -n 40 "$build/fuzz_$t.log"
    echo "fuzz_$t found a fault; the input:" $(ls -t "$findings" | head -n 1 | sed "s|^|$findings/|")
    status=1
    break
  fi
  grep -E '^stat::(number_of_executed_units|peak_rss_mb)|cov:' "$build/fuzz_$t.log" | tail -n 3
done
exit $status

#!/usr/bin/env bash
# The page of the web build in Chromium (playwright-core from tests/web/,
# installed by npm ci from its lock file): see tests/web/page_test.mjs.
# Screenshots land in build-web/artifacts/.
set -eu
cd "$(dirname "$0")/.."
[ -f build-web/torva-page.js ] || { echo "no web build (make web first)" >&2; exit 2; }
bash scripts/setup.sh  # npm ci of tests/web when its modules are missing
node tests/web/page_test.mjs build-web "${BUILD:-build}/torva"

#!/usr/bin/env bash
# The page of the web build in Chromium (playwright-core from tests/web/,
# installed by npm ci from its lock file): see tests/web/page_test.mjs.
# Screenshots land in build-web/artifacts/.
set -eu
cd "$(dirname "$0")/.."
[ -f build-web/torva-page.js ] || { echo "no web build (make web first)" >&2; exit 2; }
[ -d tests/web/node_modules/playwright-core ] || (cd tests/web && npm ci --no-audit --no-fund)
node tests/web/page_test.mjs build-web "${BUILD:-build}/torva"

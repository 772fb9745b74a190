#!/bin/sh
# The browser tests: the web page built by `make web` (in $WEB, default
# build-web), served on 127.0.0.1 and driven in the system's headless chromium
# against the native program in $BUILD (default build). puppeteer-core comes
# from the npm registry at the version in tests/web/package-lock.json; it
# downloads no browser.
set -e
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}
WEB=${WEB:-build-web}
(cd tests/web && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
RETRORAY_EXECUTABLE="$PWD/$BUILD/retroray" RETRORAY_WEB="$PWD/$WEB" \
  node --test --test-reporter=spec tests/web/page.test.mjs

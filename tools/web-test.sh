#!/bin/sh
# The browser tests: the web page built by `make web` (in $WEB/site, WEB by default
# build-web), served on 127.0.0.1 and driven in the system's headless chromium
# against the native program in $BUILD (default build). puppeteer-core comes
# from the npm registry at the version in tests/web/package-lock.json; it
# downloads no browser. Like tools/run-suite.sh: on success one line, "all N
# browser tests passed"; on a failure the test output (its log is in $WEB)
# to stderr and status 1. The page's render times against the native
# program's are printed after that line.
set -u
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}
WEB=${WEB:-build-web}
log="$WEB/browser-test.log"
if ! (cd tests/web && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error) >"$log" 2>&1; then
  cat "$log" >&2
  echo "npm ci failed in tests/web (the whole run: $log)" >&2
  exit 1
fi
if RETRORAY_EXECUTABLE="$PWD/$BUILD/retroray" RETRORAY_WEB="$PWD/$WEB/site" \
     node --test --test-reporter=tap tests/web/page.test.mjs >"$log" 2>&1; then
  echo "all $(sed -n 's/^# pass \([0-9]*\)$/\1/p' "$log") browser tests passed"
  # The page's render time against the native program's.
  sed -n 's/^ *# \(render time .*\)$/\1/p' "$log"
  exit 0
fi
cat "$log" >&2
echo "browser tests failed (the whole run: $log)" >&2
exit 1

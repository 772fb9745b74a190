#!/bin/sh
# make test: the suite of the build, the web page in headless chromium, then
# the whole suite again built with the sanitizers, and one line at the end that
# says what passed.
set -eu
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}
export JOBS=${JOBS:-$(nproc)}

fast=$(./tools/run-suite.sh "$BUILD")
echo "$BUILD: $fast"
web=$(BUILD="$BUILD" ./tools/web-test.sh)
# Its first line says what passed; the page's render times follow on lines of
# their own, and only that first line goes into the summary.
web_passed=$(printf '%s\n' "$web" | head -n 1)
echo "${WEB:-build-web}: $web_passed"
printf '%s\n' "$web" | tail -n +2
asan=$(ASAN_BUILD=build-asan ./tools/sanitize-test.sh)
echo "make test: $BUILD: $fast; ${WEB:-build-web}: $web_passed;" \
  "build-asan (address and undefined-behaviour sanitizers): $asan"

#!/bin/sh
# Builds the program and its tests with the address and undefined-behaviour
# sanitizers (and bounds-checked standard containers, and checked
# float-to-integer conversions) in build-asan, then runs the whole test suite
# there, the fuzz corpus included. The suite runs in well under a minute on two
# cores even so (the renders use every core), so no test is left out.
# The build's output goes to stderr, so that stdout holds only the suite's
# one line (tools/run-suite.sh).
set -eu
cd "$(dirname "$0")/.."

BUILD=${ASAN_BUILD:-build-asan}
JOBS=${JOBS:-$(nproc)}

# -O1 -g1 instead of RelWithDebInfo's -O2 -g: this build was the most
# expensive part of make test, -g1 keeps every report's stack with its files,
# lines and inlined frames (only the local variables' descriptions go), and
# -O1 is the sanitizers' usual level; the suite runs barely slower.
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DRETRORAY_SANITIZE=ON \
  -DRETRORAY_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j "$JOBS" >&2

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1:check_initialization_order=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
./tools/run-suite.sh "$BUILD"

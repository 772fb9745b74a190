#!/bin/sh
# Builds the program and its tests with the address and undefined-behaviour
# sanitizers (and bounds-checked standard containers, and checked
# float-to-integer conversions) in build-asan, then runs the test suite there.
# Tests labelled "slow" (whole 640x480 renders, several per test) are left out:
# the sanitizers make them take minutes, and the fast tests and the fuzz corpus
# reach the same code.
set -eu
cd "$(dirname "$0")/.."

BUILD=${ASAN_BUILD:-build-asan}
JOBS=${JOBS:-$(nproc)}

cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRETRORAY_SANITIZE=ON \
  -DRETRORAY_BENCH=OFF
cmake --build "$BUILD" -j "$JOBS"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1:check_initialization_order=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
cd "$BUILD"
ctest --output-on-failure -j "$JOBS" -LE slow

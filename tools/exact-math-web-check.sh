#!/bin/sh
# Builds tools/exact_math_digest.cpp with the program's math functions twice,
# natively and for WebAssembly (Debian's emscripten, run under node), and
# checks that both give the same bits, and read decimal numbers alike; prints
# both reports, which also show how often each platform's C library differs
# from the program's functions.
# Usage: tools/exact-math-web-check.sh [output folder, default build-math-check]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-"$root/build-math-check"}
mkdir -p "$out"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
sources="$root/tools/exact_math_digest.cpp $root/src/exact_math/exact_math.cpp $root/src/exact_math/quick_estimates.cpp"
flags="-std=c++20 -O2 -ffp-contract=off -fno-fast-math -I$root/src"
# shellcheck disable=SC2086
g++ $flags $sources -o "$out/digest-native"
# shellcheck disable=SC2086
emcc $flags -sWASM_ASYNC_COMPILATION=0 -sENVIRONMENT=node $sources -o "$out/digest-web.js"
"$out/digest-native" >"$out/native.txt"
node "$out/digest-web.js" >"$out/web.txt"
echo "native:"; cat "$out/native.txt"
echo "WebAssembly:"; cat "$out/web.txt"
if [ "$(grep -E '^(exact|reading)' "$out/native.txt")" = "$(grep -E '^(exact|reading)' "$out/web.txt")" ]; then
  echo "the program's own functions and the number reading give the same bits in both builds"
else
  echo "the program's own functions or the number reading differ between the builds" >&2
  exit 1
fi

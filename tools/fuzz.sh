#!/bin/sh
# Fuzzes every input the program reads. Builds the fuzz targets with clang's
# libFuzzer and the address and undefined-behaviour sanitizers in build-fuzz,
# then runs each target for FUZZ_SECONDS (default 60) starting from its seed
# corpus in fuzz/corpus/<target>. New inputs go to a scratch folder
# (FUZZ_WORK, default build-fuzz/work), never into the repository. A crash is
# saved there as <target>/crash-<hash> and makes the script fail; to keep it as
# a regression, fix the fault and copy the file into fuzz/corpus/<target>/.
#
#   FUZZ_SECONDS=600 tools/fuzz.sh            every target, ten minutes each
#   FUZZ_TARGETS="editor" tools/fuzz.sh       one target
set -eu
cd "$(dirname "$0")/.."

BUILD=${FUZZ_BUILD:-build-fuzz}
SECONDS_EACH=${FUZZ_SECONDS:-60}
WORK=${FUZZ_WORK:-$BUILD/work}
JOBS=${JOBS:-$(nproc)}
TARGETS=${FUZZ_TARGETS:-"scene_text image_file scene_file editor input_script bsvtool"}

cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ \
  -DRETRORAY_FUZZ=ON -DRETRORAY_SANITIZE=ON -DRETRORAY_BENCH=OFF -DRETRORAY_WITH_SDL=OFF
cmake --build "$BUILD" --target fuzz_targets -j "$JOBS"

# The largest input worth trying per target: a whole scene text is 256 lines of
# 80 characters; a texture file is 24583 bytes; editor inputs are a text and
# events; PNGs beyond a few KB only slow the search down.
max_len() {
  case "$1" in
    scene_text) echo 20736 ;;
    image_file) echo 24600 ;;
    scene_file) echo 32768 ;;
    editor) echo 4096 ;;
    *) echo 8192 ;;
  esac
}
# Image files matter at the sizes of their destinations (519, 8199 and 24583
# bytes with the header), so their inputs may be long from the start.
extra_options() {
  case "$1" in
    image_file) echo "-len_control=0" ;;
    *) echo "" ;;
  esac
}

# The targets write their scratch files under TMPDIR; keep them in the work folder.
mkdir -p "$WORK/tmp"
TMPDIR=$(cd "$WORK/tmp" && pwd)
export TMPDIR
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

# A crafted scene of transparent mirrors and many lights may take seconds per
# ray under the sanitizers (docs/robustness.md); only an input that runs for
# more than a minute counts as a hang.
status=0
for target in $TARGETS; do
  out="$WORK/$target"
  mkdir -p "$out/corpus"
  echo "== fuzzing $target for ${SECONDS_EACH}s"
  if ! "$BUILD/fuzz/${target}_fuzz" -max_total_time="$SECONDS_EACH" -max_len="$(max_len "$target")" \
      -timeout=60 -rss_limit_mb=2048 -print_final_stats=1 $(extra_options "$target") \
      -artifact_prefix="$out/" "$out/corpus" "fuzz/corpus/$target" 2>"$out/log.txt"; then
    echo "!! $target found a fault; see $out/log.txt and $out/crash-* or $out/timeout-*"
    status=1
  fi
  grep -E "^stat::(number_of_executed_units|new_units_added)|^Done" "$out/log.txt" || true
done
exit $status

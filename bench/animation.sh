#!/bin/bash
# The cost of an animation against that of its frames made one by one: a
# 360-frame turntable of the showcase at 640x480 with one ray per pixel, as one
# run, and as 360 runs of one frame each (--frames K), the same pixels. Each
# run writes its PNG frames on the same cores; the ratio of the two wall times
# is the figure (at most 1, aim under a half).
#
#   bench/animation.sh [FRAMES]      (default 360)
#
# Builds retroray when build/retroray does not exist yet. Other work on the
# machine makes the wall times noisy: the load average is printed before and
# after.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
frames=${1:-360}
retroray="$root/build/retroray"
[ -x "$retroray" ] || make -C "$root" build
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/one" "$work/apart"
run=(--quiet --dir "$root/scenes" --size 640x480 --camera 0 6 -4 0 0 --turntable "$frames")

seconds() { awk -v s="$1" -v e="$2" 'BEGIN { printf "%.3f\n", e - s }'; }

echo "cores: $(nproc), load before: $(cut -d' ' -f1-3 /proc/loadavg)"
# Once to warm up what both read (the program, the scene, the textures).
"$retroray" "${run[@]}" --frames 0 --export "$work/warm-%d.png" showcase.scn

start=$EPOCHREALTIME
"$retroray" "${run[@]}" --export "$work/one/f-%03d.png" showcase.scn
one=$(seconds "$start" "$EPOCHREALTIME")

start=$EPOCHREALTIME
for ((k = 0; k < frames; k++)); do
  "$retroray" "${run[@]}" --frames "$k" --export "$work/apart/f-%03d.png" showcase.scn
done
apart=$(seconds "$start" "$EPOCHREALTIME")
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

# The same frames either way, or the comparison means nothing.
for f in "$work"/one/*.png; do
  cmp -s "$f" "$work/apart/$(basename "$f")" || { echo "frame $(basename "$f") differs" >&2; exit 1; }
done
awk -v one="$one" -v apart="$apart" -v n="$frames" 'BEGIN {
  printf "one run of %d frames:   %7.2f s  %6.1f frames a second\n", n, one, n / one
  printf "%d runs of one frame:   %7.2f s  %6.1f frames a second\n", n, apart, n / apart
  printf "ratio, one run / runs apart: %.2f  (below 1; aim under 0.5)  %s\n", one / apart,
         one / apart < 1 ? (one / apart < 0.5 ? "aim met" : "met, aim not met") : "not met"
}'

#!/bin/bash
# Renders the benchmark scene with retroray and with POV-Ray side by side, in
# one run on the same cores, and prints the three figures retroray is judged
# by. retroray is timed as a whole process (start-up, the six passes, the PNG
# written, the end); POV-Ray by the "Trace Time" it reports itself, which
# leaves out its own start-up and parsing.
#
#   bench/compare.sh [runs]      (default 5; the median of the runs is used)
#
# Installs Debian's povray when it is missing, and builds retroray when
# build/retroray does not exist yet. Other work on the machine makes the wall
# times noisy: the load average is printed before and after.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-5}
cores=$(nproc)
retroray="$root/build/retroray"

"$root/tools/install-deps.sh" povray
[ -x "$retroray" ] || make -C "$root" build
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Seconds of one whole retroray run.
time_retroray() {
  local start end
  start=$EPOCHREALTIME
  "$retroray" --headless --threads "$1" --dir "$root/bench" --screenshot "$work/retroray.png" \
    bench256.scn nogui
  end=$EPOCHREALTIME
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.6f\n", e - s }'
}

# The trace time POV-Ray reports, in seconds.
time_povray() {
  povray +I"$root/bench/bench256.pov" +W640 +H480 -A +FN -D +WT"$1" +O"$work/povray.png" 2>&1 |
    sed -n 's/.*Trace Time:.*(\([0-9.]*\) seconds).*/\1/p' | head -n 1
}

median() {
  sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

echo "cores: $cores, runs: $runs, load before: $(cut -d' ' -f1-3 /proc/loadavg)"
: >"$work/rr_all" >"$work/rr_one" >"$work/pov_all" >"$work/pov_one"
# Each program's runs together, after one run to warm up whatever it reads:
# a run straight after the other program's (which leaves its threads and
# memory to be cleared away) comes out slower than it is.
time_retroray "$cores" >/dev/null
for ((i = 0; i < runs; i++)); do
  time_retroray "$cores" >>"$work/rr_all"
  time_retroray 1 >>"$work/rr_one"
done
time_povray "$cores" >/dev/null
for ((i = 0; i < runs; i++)); do
  time_povray "$cores" >>"$work/pov_all"
  time_povray 1 >>"$work/pov_one"
done
rr_all=$(median <"$work/rr_all")
rr_one=$(median <"$work/rr_one")
pov_all=$(median <"$work/pov_all")
pov_one=$(median <"$work/pov_one")
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
for f in rr_all rr_one pov_all pov_one; do
  echo "$f (s): $(sort -g "$work/$f" | tr '\n' ' ')"
done

rays=307200  # camera rays of a 640x480 render, one per pixel
awk -v ra="$rr_all" -v r1="$rr_one" -v pa="$pov_all" -v p1="$pov_one" -v c="$cores" -v rays="$rays" '
  function verdict(ok) { return ok ? "met" : "not met" }
  BEGIN {
    printf "\n%-44s %10s %10s\n", "bench256, median of the runs", "all cores", "1 thread"
    printf "%-44s %9.1f ms %7.1f ms\n", "retroray, whole process", ra * 1000, r1 * 1000
    printf "%-44s %9.2f M %8.2f M\n", "retroray, camera rays per second", rays / ra / 1e6, rays / r1 / 1e6
    printf "%-44s %9.1f ms %7.1f ms\n", "POV-Ray, reported trace time", pa * 1000, p1 * 1000
    printf "\n"
    printf "1. POV-Ray trace time / retroray, all cores:   %5.2f  (at least 1, aim 2)       %s\n", pa / ra, verdict(pa / ra >= 1)
    printf "2. retroray speed-up, 1 thread / all cores:    %5.2f  (at least %.2f = 0.55 x %d) %s\n", r1 / ra, 0.55 * c, c, verdict(r1 / ra >= 0.55 * c)
    printf "3. retroray 1 thread / POV-Ray 1 thread:       %5.2f  (at most 0.4)             %s\n", r1 / p1, verdict(r1 / p1 <= 0.4)
  }'

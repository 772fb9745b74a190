#!/bin/bash
# Renders the benchmark scene with retroray and with POV-Ray side by side on
# the same cores and prints, for each of four kinds of work, both times and
# their ratio: the batch render on all cores and on one thread, and two big
# exports on all cores (1920x1440 with 4x4 rays a pixel, which POV-Ray gets
# as +A0.0 +AM1 +R4 -J, 16 samples a pixel; and 3840x2880 with one). retroray
# is timed as a whole process (start-up, tracing, the PNG written, the end);
# POV-Ray by the "Trace Time" it reports itself, which leaves out its own
# start-up and parsing.
#
#   bench/compare.sh [runs]      (default 5; the median of the runs is used)
#
# The two programs take turns, so that a drift in the machine's speed falls
# on both; each timed run comes straight after an untimed run of the same
# program, since a run straight after the other program's (which leaves its
# threads and memory to be cleared away) comes out slower than it is: here
# retroray's batch render on all cores took half as long again.
# Installs Debian's povray when it is missing, and builds retroray when
# build/retroray does not exist yet. Other work on the machine makes the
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

# Seconds of one whole run of the command.
seconds_of() {
  local start end
  start=$EPOCHREALTIME
  "$@" >/dev/null
  end=$EPOCHREALTIME
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.6f\n", e - s }'
}

# retroray for each kind of work: its arguments after the program's name.
retroray_args() {
  case $1 in
    all) echo "--headless --threads $cores --screenshot $work/rr.png bench256.scn nogui" ;;
    one) echo "--headless --threads 1 --screenshot $work/rr.png bench256.scn nogui" ;;
    big16) echo "--threads $cores --export $work/rr.png --size 1920x1440 --samples 4 bench256.scn" ;;
    huge) echo "--threads $cores --export $work/rr.png --size 3840x2880 bench256.scn" ;;
  esac
}

# POV-Ray's options for the same work.
povray_args() {
  case $1 in
    all) echo "+W640 +H480 -A +WT$cores" ;;
    one) echo "+W640 +H480 -A +WT1" ;;
    big16) echo "+W1920 +H1440 +A0.0 +AM1 +R4 -J +WT$cores" ;;
    huge) echo "+W3840 +H2880 -A +WT$cores" ;;
  esac
}

time_retroray() {
  # shellcheck disable=SC2046  # the arguments are words on purpose
  seconds_of "$retroray" --dir "$root/bench" $(retroray_args "$1")
}

# The trace time POV-Ray reports, in seconds.
time_povray() {
  # shellcheck disable=SC2046
  povray +I"$root/bench/bench256.pov" $(povray_args "$1") +FN -D +O"$work/pov.png" 2>&1 |
    sed -n 's/.*Trace Time:.*(\([0-9.]*\) seconds).*/\1/p' | head -n 1
}

median() {
  sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

works="all one big16 huge"
echo "cores: $cores, runs: $runs, load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for w in $works; do
  : >"$work/rr_$w" >"$work/pov_$w"
  for ((i = 0; i < runs; i++)); do
    time_retroray "$w" >/dev/null
    time_retroray "$w" >>"$work/rr_$w"
    time_povray "$w" >/dev/null
    time_povray "$w" >>"$work/pov_$w"
  done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
for w in $works; do
  echo "$w: retroray (s) $(sort -g "$work/rr_$w" | tr '\n' ' ')"
  echo "$w: POV-Ray (s)  $(sort -g "$work/pov_$w" | tr '\n' ' ')"
done

echo
printf "%-52s %12s %14s %7s %6s\n" "benchmark scene, median of the runs" "retroray" "POV-Ray trace" "ratio" "bar"
for w in $works; do
  case $w in
    all) label="640x480, all $cores cores, whole process" bar=0.30 ;;
    one) label="640x480, one thread" bar=0.25 ;;
    big16) label="export 1920x1440, 4x4 rays a pixel, all cores" bar=0.22 ;;
    huge) label="export 3840x2880, one ray a pixel, all cores" bar=0.30 ;;
  esac
  awk -v label="$label" -v r="$(median <"$work/rr_$w")" -v p="$(median <"$work/pov_$w")" -v bar="$bar" '
    function shown(s) { return s < 1 ? sprintf("%.1f ms", s * 1000) : sprintf("%.2f s", s) }
    BEGIN {
      ratio = r / p
      printf "%-52s %12s %14s %7.2f %6s  %s\n", label, shown(r), shown(p), ratio, bar,
             ratio <= bar ? "met" : "not met"
    }'
done

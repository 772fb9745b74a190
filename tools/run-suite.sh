#!/bin/sh
# Runs the CTest suite of one build folder with its output in a log there.
# On success prints one line, "all N tests passed" (or what was skipped); on a
# failure prints the output of the failing tests and the log's place to
# stderr and ends with status 1.
#   run-suite.sh BUILD_DIR
set -u
dir=$1
JOBS=${JOBS:-$(nproc)}
log="$dir/ctest.log"
if (cd "$dir" && ctest --output-on-failure -j "$JOBS") >"$log" 2>&1; then
  total=$(sed -n 's/.* tests failed out of \([0-9]*\)$/\1/p' "$log")
  skipped=$(grep -c 'Test *#[0-9]*: .*Skipped' "$log")
  if [ "$skipped" -eq 0 ]; then
    echo "all $total tests passed"
  else
    names=$(sed -n 's/.*Test *#[0-9]*: \([^ ]*\) .*Skipped.*/\1/p' "$log" | tr '\n' ' ')
    echo "$((total - skipped)) of $total tests passed, $skipped skipped (${names% })"
  fi
  exit 0
fi
# The passing tests' lines say nothing about the failure.
grep -v ' Passed ' "$log" >&2
echo "tests failed in $dir (the whole run: $log)" >&2
exit 1

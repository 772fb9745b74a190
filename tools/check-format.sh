#!/bin/sh
# Fails when a C++ file of the tree differs from what clang-format makes of it
# with the project's .clang-format; ends with status 77 (skipped) where
# clang-format is not installed.
#   tools/check-format.sh [ROOT]      check ROOT (default: the checkout of this script)
set -u
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
if ! command -v clang-format >/dev/null 2>&1; then
  echo "clang-format is not installed: the format check is skipped"
  exit 77
fi
cd "$root" || exit 1
bad=0
for file in $(find src tests bench fuzz tools -name '*.cpp' -o -name '*.h' | sort); do
  if ! clang-format --style=file "$file" | cmp -s - "$file"; then
    echo "$file: not formatted (clang-format -i $file)"
    bad=$((bad + 1))
  fi
done
if [ "$bad" -ne 0 ]; then
  echo "$bad file(s) differ from clang-format's layout"
  exit 1
fi
echo "every C++ file is formatted"

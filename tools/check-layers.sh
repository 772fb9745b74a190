#!/usr/bin/env bash
# Fails when an #include "..." under src/ runs upward. The folders, lowest
# first: platform, exact_math, console, tables, scene, tracer, display, editor, program (start-up);
# the front ends stand beside the program on the platform: frontend/common,
# then each front end (headless, sdl, web) on common; the two entries above
# all: main.cpp and the web page's frontend/web/web_main.cpp.
# A file may include its own folder and the folders below it, and from
# anywhere the data headers: the state structs, the scene tables and the
# small value types. A data header itself includes only other data headers
# and headers of platform/ and the layers below scene/, so it never pulls code from above.
#
#   tools/check-layers.sh [SRC]      check SRC (default: src/ beside this script)
#   tools/check-layers.sh --self-test
#                                    shows that a planted upward include fails
set -u

data_headers="program/program_state.h display/display_state.h editor/editor_state.h
scene/scene.h scene/scene_text.h scene/vec3.h"

program_layers="platform exact_math console tables scene tracer display editor program"

# The entries: each runs the whole program, so it sees every folder.
entries="main.cpp frontend/web/web_main.cpp"

# The folders a file in folder $1 may include.
allowed() {
  local folder=$1 layer below=""
  case $folder in
    frontend/common) echo "platform frontend/common"; return ;;
    frontend/*) echo "platform frontend/common $folder"; return ;;
    .) echo "*"; return ;;
  esac
  for layer in $program_layers; do
    below="$below $layer"
    if [ "$layer" = "$folder" ]; then echo "$below"; return; fi
  done
  echo ""  # a folder not in the order may include nothing of ours
}

check() {
  local src=$1 failures=0 file folder rel line target tfolder ok
  while IFS= read -r file; do
    rel=${file#"$src"/}
    folder=$(dirname "$rel")
    local may
    may=$(allowed "$folder")
    for d in $data_headers; do [ "$d" = "$rel" ] && may="platform exact_math console tables"; done
    for e in $entries; do [ "$e" = "$rel" ] && may="*"; done
    while IFS= read -r line; do
      target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]+"([^"]+)".*/\1/' <<<"${line#*:}")
      tfolder=$(dirname "$target")
      ok=0
      [ "$may" = "*" ] && ok=1
      for f in $may; do [ "$f" = "$tfolder" ] && ok=1; done
      for d in $data_headers; do [ "$d" = "$target" ] && ok=1; done
      if [ $ok -eq 0 ]; then
        echo "$rel:${line%%:*}: includes \"$target\", which is above ${folder} (may include: ${may:-nothing})"
        failures=$((failures + 1))
      fi
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"' "$file")
  done < <(find "$src" -name '*.h' -o -name '*.cpp' | sort)
  if [ $failures -ne 0 ]; then
    echo "$failures include(s) run upward; the order is in the README's source layout"
    return 1
  fi
  return 0
}

here=$(cd "$(dirname "$0")" && pwd)
if [ "${1:-}" = "--self-test" ]; then
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  cp -r "$here/../src" "$tmp/src"
  check "$tmp/src" >/dev/null || { echo "self-test: the tree itself fails"; exit 1; }
  plant="$tmp/src/scene/scene_load.cpp"
  echo '#include "editor/draw.h"' >> "$plant"
  out=$(check "$tmp/src")
  if [ $? -eq 0 ] || ! grep -q 'scene/scene_load.cpp:.*includes "editor/draw.h"' <<<"$out"; then
    echo "self-test: a planted upward include was not caught"; exit 1
  fi
  sed -i '$d' "$plant"
  echo '#include "tracer/vec3.h"' >> "$tmp/src/console/console.cpp"
  if check "$tmp/src" >/dev/null; then echo "self-test: console including tracer was not caught"; exit 1; fi
  sed -i '$d' "$tmp/src/console/console.cpp"
  echo '#include "editor/draw.h"' >> "$tmp/src/editor/editor_state.h"
  if check "$tmp/src" >/dev/null; then echo "self-test: a data header pulling code was not caught"; exit 1; fi
  echo "self-test: planted upward includes are caught"
  exit 0
fi
check "${1:-$here/../src}"

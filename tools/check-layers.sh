#!/usr/bin/env bash
# Fails when an include of one of our headers under src/ runs upward, written
# "..." or <...> alike. The program's folders are layers, lowest first:
#   platform, exact_math, console, tables, scene, tracer, display, editor,
#   program
# and a file may include its own layer and the layers below it. A folder
# inside a layer's folder belongs to that layer. The front ends stand on the
# platform alone: frontend/common on platform, each front end (frontend/X)
# on platform, frontend/common and itself. The two entries, main.cpp and the
# web page's frontend/web/web_main.cpp, see everything. A file anywhere else
# (at the src/ root, in a folder outside the order) may include nothing of
# ours. No header is exempt: each layer's state lives in its own folder.
#
#   tools/check-layers.sh [SRC]      check SRC (default: src/ beside this script)
#   tools/check-layers.sh --self-test
#                                    plants an include breaking each rule in a
#                                    copy of src/ and shows that each fails
set -u

program_layers="platform exact_math console tables scene tracer display editor program"

# The entries: each runs the whole program, so it sees every folder.
entries="main.cpp frontend/web/web_main.cpp"

check() {
  local src=$1 tops
  # Our include roots: an <...> include is ours when it starts with one.
  tops=$(cd "$src" && find . -mindepth 1 -maxdepth 1 -type d | sed 's#^\./##' | tr '\n' ' ')
  (cd "$src" && find . \( -name '*.h' -o -name '*.cpp' \) | sed 's#^\./##' | sort |
    xargs grep -nHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' /dev/null) |
    awk -v layers="$program_layers" -v entries="$entries" -v tops="$tops" '
      BEGIN {
        n = split(layers, L, " ")
        for (i = 1; i <= n; i++) rank[L[i]] = i
        split(entries, E, " "); for (i in E) entry[E[i]] = 1
        split(tops, T, " "); for (i in T) top[T[i]] = 1
        failures = 0
      }
      # The layer a path of src/ belongs to: "." for the root, frontend/X for a
      # front end, else its first folder.
      function layer(path,   parts, k) {
        k = split(path, parts, "/")
        if (k == 1) return "."
        if (parts[1] == "frontend") return k >= 3 ? "frontend/" parts[2] : "frontend"
        return parts[1]
      }
      function may(from,   s, i) {
        if (from in rank) {
          s = ""
          for (i = 1; i <= rank[from]; i++) s = s (s == "" ? "" : " ") L[i]
          return s
        }
        if (from == "frontend/common") return "platform frontend/common"
        if (from ~ /^frontend\/./) return "platform frontend/common " from
        return ""
      }
      {
        file = $0; sub(/:.*/, "", file)
        rest = substr($0, length(file) + 2)
        line = rest; sub(/:.*/, "", line)
        text = substr(rest, length(line) + 2)
        if (match(text, /include[[:space:]]*"[^"]*"/)) {
          written = substr(text, RSTART + 7, RLENGTH - 7); sub(/^[[:space:]]*/, "", written)
          target = substr(written, 2, length(written) - 2)
        } else if (match(text, /include[[:space:]]*<[^>]*>/)) {
          written = substr(text, RSTART + 7, RLENGTH - 7); sub(/^[[:space:]]*/, "", written)
          target = substr(written, 2, length(written) - 2)
          first = target; sub(/\/.*/, "", first)
          if (!(first in top) || target !~ /\//) next  # a system or library header
        } else {
          next
        }
        if (file in entry) next
        from = layer(file)
        allowed = may(from)
        to = layer(target)
        ok = 0
        k = split(allowed, A, " ")
        for (i = 1; i <= k; i++) if (A[i] == to) ok = 1
        if (!ok) {
          printf "%s:%s: includes %s, outside what %s may include (%s)\n", file, line, written,
                 from == "." ? "the src/ root" : from, allowed == "" ? "nothing of ours" : allowed
          failures++
        }
      }
      END {
        if (failures) {
          printf "%d include(s) run upward; the order is in the README'"'"'s source layout\n", failures
          exit 1
        }
      }'
}

# --self-test: each plant (a file of src/, the line added to it) must fail
# the check, and the failure must name that file, line and include.
self_test() {
  local here=$1 tmp plants=() layer lower file header bad=0 i out written
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  cp -r "$here/../src" "$tmp/src"
  check "$tmp/src" >/dev/null || { echo "self-test: the tree itself fails"; exit 1; }
  # The first source and the first header of a folder.
  first_source() { (cd "$tmp/src" && find "$1" -maxdepth 1 -name '*.cpp' | sort | head -n 1); }
  first_header() { (cd "$tmp/src" && find "$1" -maxdepth 1 -name '*.h' | sort | head -n 1); }

  # The loopholes the check once had, each planted as it was found.
  plants+=("platform/emulated_dac.cpp|#include \"program/program_state.h\"")
  plants+=("tracer/trace.cpp|#include \"display/display_state.h\"")
  plants+=("frontend/common/host_options.cpp|#include \"editor/editor_state.h\"")
  plants+=("frontend/common/host_options.h|#include \"scene/scene.h\"")
  plants+=("scene/scene_load.cpp|#include <editor/draw.h>")
  # An include written with blanks around its # reads as any other.
  plants+=("scene/scene_load.cpp|  #  include  \"editor/draw.h\"")
  # Each layer including the one above it, and the top layer's header from
  # the platform as an <...> include.
  lower=""
  for layer in $program_layers; do
    if [ -n "$lower" ]; then
      plants+=("$(first_source "$lower")|#include \"$(first_header "$layer")\"")
    fi
    lower=$layer
  done
  plants+=("$(first_source platform)|#include <$(first_header program)>")
  # Every header that was once exempt, from the layer below its own.
  plants+=("$(first_source tables)|#include \"scene/scene_text.h\"")
  plants+=("$(first_source tables)|#include \"scene/vec3.h\"")
  # frontend/common into every program layer above the platform, and each
  # front end into every one of them and into another front end.
  for file in frontend/common/png_writer.cpp frontend/headless/headless_host.cpp \
              frontend/sdl/window_host.cpp frontend/web/web_host.cpp; do
    for layer in $program_layers; do
      [ "$layer" = platform ] && continue
      plants+=("$file|#include \"$(first_header "$layer")\"")
    done
  done
  plants+=("frontend/sdl/window_host.cpp|#include \"frontend/headless/headless_host.h\"")
  plants+=("frontend/common/png_writer.cpp|#include \"frontend/sdl/window_host.h\"")
  plants+=("frontend/web/web_host.h|#include <program/startup.h>")
  # A folder outside the order, a file at the src/ root beside main.cpp, a
  # folder inside a layer's folder reaching above the layer, and one of ours
  # included by a path relative to the including file.
  mkdir -p "$tmp/src/extra" "$tmp/src/scene/kinds"
  : >"$tmp/src/extra/extra.cpp"
  : >"$tmp/src/stray.cpp"
  : >"$tmp/src/scene/kinds/kind.cpp"
  plants+=("extra/extra.cpp|#include \"platform/machine.h\"")
  plants+=("stray.cpp|#include \"platform/machine.h\"")
  plants+=("scene/kinds/kind.cpp|#include \"tracer/trace.h\"")
  plants+=("scene/scene_load.cpp|#include \"../editor/draw.h\"")
  plants+=("scene/scene_load.cpp|#include \"draw.h\"")

  for i in "${!plants[@]}"; do
    file=${plants[$i]%%|*}
    header=${plants[$i]#*|}
    if [ ! -f "$tmp/src/$file" ]; then
      echo "self-test: no file $file to plant in"
      bad=1
      continue
    fi
    cp "$tmp/src/$file" "$tmp/plant.saved"
    echo "$header" >>"$tmp/src/$file"
    written=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*//' <<<"$header")
    if out=$(check "$tmp/src"); then
      echo "self-test: not caught: $header in $file"
      bad=1
    elif ! grep -qF "$file:$(wc -l <"$tmp/src/$file"): includes $written," <<<"$out"; then
      echo "self-test: $header in $file failed, but not by name:"
      echo "$out"
      bad=1
    fi
    cp "$tmp/plant.saved" "$tmp/src/$file"
  done
  # What is allowed stays allowed: a layer's own subfolder, an entry
  # including the top layer, a front end on frontend/common, a system header.
  echo '#include "scene/scene.h"' >>"$tmp/src/scene/kinds/kind.cpp"
  echo '#include <program/startup.h>' >>"$tmp/src/frontend/web/web_main.cpp"
  echo '#include "frontend/common/front_end.h"' >>"$tmp/src/frontend/sdl/window_host.cpp"
  echo '#include <vector>' >>"$tmp/src/platform/emulated_dac.cpp"
  if ! out=$(check "$tmp/src"); then
    echo "self-test: allowed includes refused:"
    echo "$out"
    bad=1
  fi
  [ $bad -eq 0 ] || exit 1
  echo "self-test: all ${#plants[@]} planted includes that break a rule are caught"
  exit 0
}

here=$(cd "$(dirname "$0")" && pwd)
if [ "${1:-}" = "--self-test" ]; then self_test "$here"; fi
check "${1:-$here/../src}"

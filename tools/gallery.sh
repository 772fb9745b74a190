#!/bin/sh
# Renders every example scene in scenes/ the way `retroray SCENE nogui` shows
# it, into OUT/NAME.png (640x480) and OUT/NAME-small.png (160x120), and
# writes OUT/README.md: a table of each scene's name, its thumbnail (linking
# the full picture) and the first line of its text, which says what it shows.
# Then one turn of the camera about the showcase, OUT/showcase-turntable.webp
# (256x192, 32 frames at 12 a second).
#   gallery.sh [BUILD_DIR [OUT]]     (defaults: build, docs/gallery)
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
out=${2:-docs/gallery}

mkdir -p "$out"
# Pictures of scenes that are gone would stay behind otherwise.
rm -f "$out"/*.png "$out"/*.webp
readme="$out/README.md.new"
{
  echo "# Gallery"
  echo
  echo "Every example scene in \`scenes/\` as \`retroray SCENE nogui\` renders it:"
  echo "640x480 high colour, all six passes. Click a thumbnail for the full picture."
  echo "\`make gallery\` makes these pictures and this page from the built program;"
  echo "\`make test\` checks that they are what the program renders now."
  echo
  echo "| scene | picture | what it shows |"
  echo "|---|---|---|"
} >"$readme"
for scene in scenes/*.scn; do
  name=$(basename "$scene" .scn)
  "$build/retroray" --headless --dir scenes --screenshot "$out/$name.png" "$name.scn" nogui
  "$build/bsvtool" thumbnail "$out/$name.png" "$out/$name-small.png"
  # The first line names the scene ("Glass: see-through objects ..."); the
  # rest of it says what the scene shows. A | would end the table cell.
  shows=$(head -n 1 "$scene" | tr -d '\r' | sed 's/^[^:]*: *//; s/|/\\|/g')
  echo "| [\`$name.scn\`](../../scenes/$name.scn) | [![$name.scn]($name-small.png)]($name.png) | $shows |" >>"$readme"
done
{
  echo
  echo "One turn about the showcase, from a little above and in front of it"
  echo "(\`--turntable 32\`, an animated WebP):"
  echo
  echo "![the showcase on a turntable](showcase-turntable.webp)"
} >>"$readme"
"$build/retroray" --quiet --dir scenes --size 256x192 --camera 0 6 -4 0 0 --turntable 32 --fps 12 \
  --export "$out/showcase-turntable.webp" showcase.scn
mv "$readme" "$out/README.md"

#!/bin/sh
# The program as a user gets it: installed with `make install` into a DESTDIR,
# or unpacked from the Debian package of `make deb`. Either way the installed
# program, run from an unrelated folder on an installed example scene, finds
# its data folder and renders the same picture as the build tree's program;
# the man pages are there and format without warnings.
#   install_test.sh destdir|deb CMAKE CPACK BUILD_DIR SOURCE_DIR
# Exit status 77 (skipped) for `deb` where the Debian packaging tools are missing.
set -eu
mode=$1 cmake=$2 cpack=$3 build=$4 source=$5

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

case $mode in
  destdir)
    DESTDIR="$tmp/root" "$cmake" --install "$build" --prefix /usr/local >"$tmp/install.log" 2>&1 ||
      { cat "$tmp/install.log"; fail "cmake --install"; }
    prefix="$tmp/root/usr/local"
    ;;
  deb)
    for tool in dpkg-deb dpkg-shlibdeps file; do
      command -v $tool >/dev/null || { echo "$tool is not installed: no package built"; exit 77; }
    done
    "$cpack" -G DEB -B "$tmp/deb" --config "$build/CPackConfig.cmake" >"$tmp/cpack.log" 2>&1 ||
      { cat "$tmp/cpack.log"; fail "cpack"; }
    set -- "$tmp"/deb/retroray_*.deb
    [ -f "$1" ] || fail "no package in $tmp/deb"
    deb=$1
    depends=$(dpkg-deb -f "$deb" Depends)
    for lib in libpng libsdl2 libstdc++; do
      case $depends in *"$lib"*) ;; *) fail "Depends lacks $lib: $depends" ;; esac
    done
    dpkg-deb -x "$deb" "$tmp/root"
    prefix="$tmp/root/usr"
    ;;
  *) fail "unknown mode $mode" ;;
esac

# Every installed file a user needs.
for f in bin/retroray bin/bsvtool share/retroray/rtmouse.bsv share/retroray/raybump.bsv \
         share/retroray/marble.bsv share/man/man1/retroray.1.gz share/man/man1/bsvtool.1.gz \
         share/doc/retroray/README.md; do
  [ -f "$prefix/$f" ] || fail "$f is not installed"
done
for scene in "$source"/scenes/*.scn; do
  cmp -s "$scene" "$prefix/share/retroray/scenes/$(basename "$scene")" ||
    fail "scenes/$(basename "$scene") is not installed as it is"
done
for page in retroray bsvtool; do
  warnings=$(gzip -dc "$prefix/share/man/man1/$page.1.gz" | groff -man -ww -z 2>&1) ||
    fail "$page.1 does not format"
  [ -z "$warnings" ] || fail "$page.1: $warnings"
  if command -v man >/dev/null; then
    man -l "$prefix/share/man/man1/$page.1.gz" 2>/dev/null | grep -q "^NAME" ||
      fail "man -l $page.1.gz shows no page"
  fi
done

# Run from a folder of its own, nothing of the build tree in reach.
mkdir "$tmp/elsewhere"
cd "$tmp/elsewhere"
"$prefix/bin/retroray" --help | grep -q "^usage: retroray" || fail "retroray --help"
"$prefix/bin/bsvtool" --version | grep -q "^bsvtool " || fail "bsvtool --version"
"$prefix/bin/retroray" --headless --threads 2 --dir "$prefix/share/retroray/scenes" \
  --screenshot installed.png showcase.scn nogui || fail "the installed program did not render"
"$build/retroray" --headless --threads 2 --dir "$source/scenes" \
  --screenshot built.png showcase.scn nogui || fail "the built program did not render"
cmp -s installed.png built.png || fail "the installed program renders another picture"
echo "$mode: installed under $prefix, showcase.scn renders as from the build tree"

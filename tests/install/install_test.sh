#!/bin/sh
# The program as a user gets it: installed with `make install` into a DESTDIR,
# or unpacked from the Debian package of `make deb`. Either way the installed
# program, run from an unrelated folder on an installed example scene, finds
# its data folder and renders the same picture as the build tree's program;
# the man pages are there and format without warnings; the copyright file
# holds the licence, the changelog is of this version, and every link of the
# installed documents leads to an installed file. `lintian` builds the package
# and has lintian check it: no error and no warning.
#   install_test.sh destdir|deb|lintian CMAKE CPACK BUILD_DIR SOURCE_DIR
# Exit status 77 (skipped) for `deb` where the Debian packaging tools are
# missing, and for `lintian` where lintian is too.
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
  deb | lintian)
    for tool in dpkg-deb dpkg-shlibdeps file; do
      command -v $tool >/dev/null || { echo "$tool is not installed: no package built"; exit 77; }
    done
    if [ "$mode" = lintian ] && ! command -v lintian >/dev/null; then
      echo "lintian is not installed: the package is not checked"
      exit 77
    fi
    "$cpack" -G DEB -B "$tmp/deb" --config "$build/CPackConfig.cmake" >"$tmp/cpack.log" 2>&1 ||
      { cat "$tmp/cpack.log"; fail "cpack"; }
    set -- "$tmp"/deb/retroray_*.deb
    [ -f "$1" ] || fail "no package in $tmp/deb"
    deb=$1
    if [ "$mode" = lintian ]; then
      # Its notes (the I: lines) are not shown; as root it also says that
      # root is not recommended, which the log keeps out of the way.
      lintian --fail-on error,warning "$deb" >"$tmp/lintian.log" 2>&1 ||
        { cat "$tmp/lintian.log"; fail "lintian reports errors or warnings"; }
      echo "lintian: no errors or warnings in $(basename "$deb")"
      exit 0
    fi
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
         share/doc/retroray/README.md share/doc/retroray/copyright share/doc/retroray/changelog.gz; do
  [ -f "$prefix/$f" ] || fail "$f is not installed"
done
doc="$prefix/share/doc/retroray"

# The copyright file gives LICENSE's terms, each line indented by one blank
# and an empty one written as " ." (a blank line would end the paragraph).
sed -n '/^Permission is hereby granted/,$p' "$source/LICENSE" >"$tmp/license"
sed -n '/^License: Expat$/,$p' "$doc/copyright" | sed '1d' >"$tmp/field"
! grep -n -v '^ .*[^ ]' "$tmp/field" >"$tmp/bad" || fail "copyright: lines not continuing the licence: $(head -3 "$tmp/bad")"
sed 's/^ \.$//; s/^ //' "$tmp/field" >"$tmp/copyright"
[ -s "$tmp/license" ] && cmp -s "$tmp/license" "$tmp/copyright" ||
  fail "copyright does not hold LICENSE's terms: $(diff "$tmp/license" "$tmp/copyright" | head -5)"
grep -q "^Copyright: $(sed -n 's/^Copyright (c) //p' "$source/LICENSE")\$" "$doc/copyright" ||
  fail "copyright does not name LICENSE's holder"

# The newest changelog entry is of the version the programs report.
version=$("$prefix/bin/retroray" --version | sed -n 's/^retroray //p')
entry=$(gzip -dc "$doc/changelog.gz" | sed -n '1s/^retroray (\([^)]*\)) .*/\1/p')
[ -n "$version" ] && [ "$entry" = "$version" ] ||
  fail "the changelog's newest entry is ${entry:-not one} but retroray is ${version:-of no version}"

# Every link of the installed documents to a file of the package leads to one
# (the gallery's scenes through the link beside the README).
for md in $(find "$doc" -name '*.md'); do
  for target in $(grep -o '](\([^)#]*\)' "$md" | sed 's/^](//' | grep -v '^[a-z]*:'); do
    [ -e "$(dirname "$md")/$target" ] || fail "${md#"$doc"/} links $target, which is not installed"
  done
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

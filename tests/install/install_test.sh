#!/usr/bin/env bash
# What `cmake --install` puts where, the --home folder the installed
# programs make, and the Debian package cpack builds from the same files;
# all in a scratch folder, nothing installed into the machine.
#
#   install_test.sh BUILD_DIR CMAKE CPACK
set -uo pipefail
build="$1"
cmake="${2:-cmake}"
cpack="${3:-cpack}"
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
expect_eq() {  # ACTUAL EXPECTED WHAT
  [ "$1" == "$2" ] || fail "$3: expected '$2', got '$1'"
}
expect_contains() {  # TEXT PART WHAT
  [[ "$1" == *"$2"* ]] || fail "$3: '$2' not in '$1'"
}
# The number a state dump holds for KEY.
dump_value() {  # FILE KEY
  grep -o "\"$2\": *[0-9-]*" "$1" | head -n 1 | sed 's/.*: *//'
}
# Every file under a folder, relative to it, sorted.
files_under() {
  (cd "$1" && find . -type f -o -type l) | sed 's|^\./||' | sort
}

window=0
[ -x "$build/egadesk" ] && window=1
core=0
[ -f "$build/egadesk_libretro.so" ] && core=1
# Where Debian's libretro cores go: lib/<multiarch>/libretro.
multiarch="$(gcc -print-multiarch)"
# The build's settings of who answers for it; empty when unset.
setting() {  # NAME
  sed -n "s/^$1:STRING=//p" "$build/CMakeCache.txt"
}
contact_email="$(setting EGADESK_CONTACT_EMAIL)"
web_address="$(setting EGADESK_WEB_ADDRESS)"
maintainer_name="$(setting EGADESK_MAINTAINER_NAME)"
if [ -n "$contact_email" ]; then
  maintainer="$maintainer_name <$contact_email>"
else
  maintainer="$maintainer_name <maintainer-not-set@egadesk.invalid>"
fi

echo "-- cmake --install with DESTDIR"
root="$scratch/root"
DESTDIR="$root" "$cmake" --install "$build" --prefix /usr >/dev/null || fail "cmake --install failed"
{
  echo usr/bin/egadesk-headless
  echo usr/share/man/man1/egadesk-headless.1.gz
  echo usr/share/doc/egadesk/README.md
  echo usr/share/doc/egadesk/changelog.gz
  echo usr/share/doc/egadesk/copyright
  echo usr/share/doc/egadesk/docs/desktop.png
  echo usr/share/doc/egadesk/docs/tour.gif
  echo usr/share/doc/egadesk/docs/web.png
  echo usr/share/doc/egadesk/docs/window.png
  for f in "$source_dir"/docs/*.md; do echo "usr/share/doc/egadesk/docs/$(basename "$f")"; done
  for f in "$source_dir"/examples/*; do echo "usr/share/egadesk/$(basename "$f")"; done
  if [ $core -eq 1 ]; then
    echo "usr/lib/$multiarch/libretro/egadesk_libretro.so"
    echo usr/share/libretro/info/egadesk_libretro.info
  fi
  if [ $window -eq 1 ]; then
    echo usr/bin/egadesk
    echo usr/share/man/man1/egadesk.1.gz
    echo usr/share/applications/egadesk.desktop
    for size in 16 32 48 64 128 256; do echo "usr/share/icons/hicolor/${size}x${size}/apps/egadesk.png"; done
    echo usr/share/icons/hicolor/scalable/apps/egadesk.svg
    echo usr/share/metainfo/egadesk.metainfo.xml
  fi
} | sort >"$scratch/expected"
files_under "$root" >"$scratch/installed"
diff -u "$scratch/expected" "$scratch/installed" >&2 || fail "the installed files differ from the expected list (- expected, + installed)"
diff -r "$source_dir/examples" "$root/usr/share/egadesk" >&2 || fail "the installed examples differ from examples/"
# The installed README and its pages show their pictures and lead to each
# other from where they are installed: every link to a page or a picture
# (its #anchor aside) names an installed file.
for page in "$root"/usr/share/doc/egadesk/README.md "$root"/usr/share/doc/egadesk/docs/*.md; do
  for target in $(grep -o '](\([^)#:]*\.\(md\|png\|gif\)\)\(#[^)]*\)\?)' "$page" | sed 's/^](//; s/[#)].*//' | sort -u); do
    [ -f "$(dirname "$page")/$target" ] ||
      fail "the installed ${page#"$root"/} leads to $target, which is not installed beside it"
  done
done

echo "-- an install from a build that lacks files"
# A build folder configured as scripts/run.sh configures it, with only the
# programs built (as "cmake --build build --target egadesk" leaves it): the
# install refuses before it copies anything and says what to run; with the
# rest built it installs everything.
partial="$scratch/partial"
sdl=OFF
[ $window -eq 1 ] && sdl=ON
"$cmake" -S "$source_dir" -B "$partial" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DEGADESK_TESTS=OFF -DEGADESK_BENCH=OFF \
  -DEGADESK_SDL=$sdl >/dev/null || fail "configuring a build folder as scripts/run.sh does failed"
cp "$build/egadesk-headless" "$partial/"
[ $window -eq 1 ] && cp "$build/egadesk" "$partial/"
[ $core -eq 1 ] && cp "$build/egadesk_libretro.so" "$partial/"
DESTDIR="$scratch/partial-root" "$cmake" --install "$partial" --prefix /usr >"$scratch/partial.log" 2>&1
expect_eq "$?" 1 "an install from a build without its manual pages"
expect_contains "$(cat "$scratch/partial.log")" "$partial/man/egadesk-headless.1.gz" "the refusal names what is missing"
expect_contains "$(cat "$scratch/partial.log")" "cmake --build \"$partial\"" "the refusal gives the command"
[ -e "$scratch/partial-root" ] && fail "the refused install copied: $(files_under "$scratch/partial-root" | tr '\n' ' ')"
"$cmake" --build "$partial" --target egadesk_compressed_docs >/dev/null || fail "building the manual pages failed"
DESTDIR="$scratch/partial-root" "$cmake" --install "$partial" --prefix /usr >/dev/null || fail "the completed install failed"
files_under "$scratch/partial-root" >"$scratch/partial-installed"
diff -u "$scratch/expected" "$scratch/partial-installed" >&2 || fail "the completed install's files differ (- expected, + installed)"

echo "-- manual pages, copyright and changelog"
# gzip -9n: the header holds no file name (flag bit 3) and no time (bytes 4
# to 7), so that two builds give the same bytes.
gzip_header() {  # FILE: the flags and the time stamp, in hex
  od -An -tx1 -j3 -N5 "$1" | tr -d ' \n'
}
version="$("$root/usr/bin/egadesk-headless" --version | sed 's/.* //')"
for page in "$root"/usr/share/man/man1/*.1.gz; do
  name="$(basename "$page" .gz)"
  expect_eq "$(gzip_header "$page")" 0000000000 "the gzip header of $name (no name, no time)"
  cmp -s <(zcat "$page") "$source_dir/data/man/$name" || fail "$name.gz does not unpack to data/man/$name"
done
doc="$root/usr/share/doc/egadesk"
expect_eq "$(gzip_header "$doc/changelog.gz")" 0000000000 "the gzip header of changelog.gz"
zcat "$doc/changelog.gz" >"$scratch/changelog"
expect_eq "$(head -n 1 "$scratch/changelog")" "egadesk ($version) unstable; urgency=medium" \
  "the changelog's newest entry (a release needs its entry)"
expect_eq "$(grep -m 1 '^ -- ' "$scratch/changelog" | sed 's/^ -- //; s/  .*//')" "$maintainer" \
  "the changelog entry's maintainer"
copyright="$doc/copyright"
expect_eq "$(head -n 1 "$copyright")" "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" \
  "the copyright file's format"
# The licence paragraph (the one that starts with its License line) is
# LICENSE without its copyright line, indented, its empty lines as " .".
awk 'previous == "" && $0 == "License: Expat" { inside = 1; previous = $0; next }
     inside { print } { previous = $0 }' "$copyright" | sed 's/^ //; s/^\.$//' >"$scratch/licence"
cmp -s "$scratch/licence" <(tail -n +3 "$source_dir/LICENSE") || fail "the copyright file's licence text is not LICENSE's"
if [ -n "$contact_email" ]; then
  grep -qxF "Upstream-Contact: $maintainer" "$copyright" || fail "the copyright file lacks Upstream-Contact: $maintainer"
else
  grep -q "^Upstream-Contact:" "$copyright" && fail "the copyright file names a contact that is not set"
fi

if [ $core -eq 1 ]; then
  echo "-- the libretro core's .info file"
  info="$root/usr/share/libretro/info/egadesk_libretro.info"
  expect_eq "$(sed -n 's/^display_version = "\(.*\)"$/\1/p' "$info")" "$version" "the core's version in its .info file"
  for line in 'supports_no_game = "true"' 'savestate = "true"' 'supported_extensions = "cfg|zep"'; do
    grep -qxF "$line" "$info" || fail "the core's .info file lacks $line"
  done
fi

echo "-- the closing screen"
# Unset, the settings leave the closing lines as the desktop has always had them.
printf 'key Esc\n' >"$scratch/esc.txt"
(cd "$scratch" && "$root/usr/bin/egadesk-headless" --folder "$source_dir/examples" --script "$scratch/esc.txt" \
  >"$scratch/closing" 2>&1)
expect_eq "$?" 0 "a shut-down with Esc"
expect_eq "$(cat "$scratch/closing")" \
  "Email ${contact_email:-mail@example.org} for suggestions and comments. Or visit our web page!
${web_address:-https://www.example.org/}" "the closing lines"

if [ $window -eq 1 ]; then
  metainfo="$root/usr/share/metainfo/egadesk.metainfo.xml"
  # The entry's id is no reverse domain name: the desktop has no domain of
  # its own to name it by (see CMakeLists.txt), so that hint is lowered to
  # information; everything else must pass.
  appstreamcli validate --no-net --pedantic --override=cid-desktopapp-is-not-rdns=info "$metainfo" >"$scratch/appstream" 2>&1 ||
    { cat "$scratch/appstream" >&2; fail "appstreamcli refuses the AppStream metadata"; }
  expect_eq "$(grep -o '<release version="[^"]*"' "$metainfo" | head -n 1 | cut -d'"' -f2)" "$version" \
    "the AppStream entry's newest release"
  if [ -n "$web_address" ]; then
    grep -qF "<image>${web_address}docs/window.png</image>" "$metainfo" || fail "the AppStream entry lacks the screenshot"
  else
    grep -q "<url\|<screenshot" "$metainfo" && fail "the AppStream entry names a web address that is not set"
  fi
  expect_contains "$(file -b "$root/usr/share/icons/hicolor/scalable/apps/egadesk.svg")" "SVG" "the scalable icon"
fi

if [ $window -eq 1 ]; then
  entry="$root/usr/share/applications/egadesk.desktop"
  desktop-file-validate "$entry" >&2 || fail "desktop-file-validate refuses the desktop entry"
  expect_eq "$(sed -n 's/^Exec=//p' "$entry")" "egadesk --home" "the desktop entry's command"
  expect_eq "$(sed -n 's/^Icon=//p' "$entry")" "egadesk" "the desktop entry's icon"
  for size in 16 32 48 64 128 256; do
    expect_contains "$(file -b "$root/usr/share/icons/hicolor/${size}x${size}/apps/egadesk.png")" \
      "PNG image data, $size x $size" "the ${size}x${size} icon"
  done
fi

echo "-- --home with the installed programs"
# Each run gets a clean environment: only PATH and what the case sets.
run_in_scratch() {  # HOME_FOLDER [VAR=VALUE]... PROGRAM ARGUMENT...
  local home="$1"
  shift
  (cd "$scratch" && env -i PATH="$PATH" HOME="$home" "$@" >"$scratch/out" 2>"$scratch/err")
}
runner="$root/usr/bin/egadesk-headless"
person="$scratch/person"
own="$person/.local/share/egadesk"
mkdir -p "$person"

run_in_scratch "$person" "$runner" --state "$scratch/plain.json"
expect_eq "$?" 1 "without --home, a folder without KAV.CFG stops"
expect_eq "$(cat "$scratch/out")" "File not found" "the stop's message"

run_in_scratch "$person" "$runner" --home --state "$scratch/first.json"
expect_eq "$?" 0 "the first --home run"
diff -r "$source_dir/examples" "$own" >&2 || fail "the first --home run did not copy the examples into $own"
expect_eq "$(dump_value "$scratch/first.json" desktopColour)" 3 "the desktop colour of the examples"
expect_eq "$(ls -A "$person/.local/share")" egadesk "what the first run left in ~/.local/share"

printf '1 8 5\n' >"$own/KAV.CFG"
rm "$own/HELLO.ZEP"
run_in_scratch "$person" "$runner" --home --script "$own/tour.txt" --state "$scratch/later.json"
expect_eq "$?" 0 "a later --home run"
expect_eq "$(dump_value "$scratch/later.json" desktopColour)" 5 "the changed KAV.CFG is kept"
[ -e "$own/HELLO.ZEP" ] && fail "a removed example was put back"
cmp -s "$source_dir/examples/GRID.ZEP" "$own/GRID.ZEP" || fail "an untouched example changed"

run_in_scratch "$person" XDG_DATA_HOME="$scratch/xdg" "$runner" --home --state "$scratch/xdg.json"
expect_eq "$?" 0 "a --home run under XDG_DATA_HOME"
[ -f "$scratch/xdg/egadesk/KAV.CFG" ] || fail "XDG_DATA_HOME/egadesk was not made"

run_in_scratch "$person" "$runner" --home --folder "$own"
expect_eq "$?" 2 "--home with --folder"
expect_contains "$(cat "$scratch/err")" "give one" "--home with --folder"

# Under another prefix the examples are found beside the program all the same;
# a program copied away from them says what it looked for and makes nothing.
DESTDIR="$scratch/opt" "$cmake" --install "$build" --prefix /opt/egadesk >/dev/null || fail "cmake --install to /opt failed"
run_in_scratch "$scratch/other" "$scratch/opt/opt/egadesk/bin/egadesk-headless" --home
expect_eq "$?" 0 "--home under the prefix /opt/egadesk"
[ -f "$scratch/other/.local/share/egadesk/KAV.CFG" ] || fail "--home under /opt/egadesk made no folder"
mkdir -p "$scratch/lonely/bin"
cp "$runner" "$scratch/lonely/bin/"
run_in_scratch "$scratch/lonelyhome" "$scratch/lonely/bin/egadesk-headless" --home
expect_eq "$?" 2 "--home without installed examples"
expect_contains "$(cat "$scratch/err")" "no examples to fill $scratch/lonelyhome/.local/share/egadesk" "its message"
[ -e "$scratch/lonelyhome/.local/share/egadesk" ] && fail "--home without examples left a folder behind"

if [ $window -eq 1 ]; then
  # Without a display the window cannot open, but its folder is made first.
  run_in_scratch "$scratch/windowhome" "$root/usr/bin/egadesk" --home
  expect_eq "$?" 1 "the window without a display"
  [ -f "$scratch/windowhome/.local/share/egadesk/KAV.CFG" ] || fail "egadesk --home made no folder"
  run_in_scratch "$person" "$root/usr/bin/egadesk" --home "$own"
  expect_eq "$?" 2 "egadesk --home with a FOLDER"
fi

echo "-- cpack -G DEB"
"$cpack" -G DEB -B "$scratch/package" --config "$build/CPackConfig.cmake" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; fail "cpack -G DEB failed"; }
debs=("$scratch"/package/*.deb)
expect_eq "${#debs[@]}" 1 "the number of packages"
deb="${debs[0]}"
if [ -f "$deb" ]; then
  expect_eq "$(dpkg-deb -f "$deb" Package)" egadesk "the package name"
  expect_eq "$(dpkg-deb -f "$deb" Version)" "$("$runner" --version | sed 's/.* //')" "the package version"
  expect_eq "$(dpkg-deb -f "$deb" Maintainer)" "$maintainer" "the package's maintainer"
  expect_eq "$(dpkg-deb -f "$deb" Homepage)" "$web_address" "the package's home page (none when unset)"
  dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./||' | sort >"$scratch/packaged"
  diff -u "$scratch/expected" "$scratch/packaged" >&2 || fail "the package's files differ from the installed ones (- installed, + packaged)"
  depends="$(dpkg-deb -f "$deb" Depends)"
  expected_libraries=(libc6 libstdc++6 libgcc-s1 libpng16-16)
  [ $window -eq 1 ] && expected_libraries+=(libsdl2-2.0-0 libx11-6)
  for library in "${expected_libraries[@]}"; do
    [[ ", $depends," == *", $library "* || ", $depends," == *", $library,"* ]] ||
      fail "Depends lacks $library: $depends"
  done
  for library in libgtest libgmock libbenchmark; do
    [[ "$depends" == *"$library"* ]] && fail "Depends names the build-only $library: $depends"
  done
  # The packaged runner works as the installed one does.
  dpkg-deb -x "$deb" "$scratch/unpacked"
  run_in_scratch "$scratch/packagehome" "$scratch/unpacked/usr/bin/egadesk-headless" --home
  expect_eq "$?" 0 "--home with the packaged runner"
  [ -f "$scratch/packagehome/.local/share/egadesk/KAV.CFG" ] || fail "the packaged runner made no folder"
fi

if [ $failures -ne 0 ]; then
  echo "$failures failed" >&2
  exit 1
fi
echo "all passed"

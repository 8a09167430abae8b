#!/usr/bin/env bash
# Builds every artefact of a release into dist/ at the top of the checkout,
# from a clean clone of the checkout's HEAD (what is not committed is not
# released):
#   egadesk_VERSION_ARCH.deb     the Debian package, checked with lintian
#   egadesk-VERSION.tar.gz       the source (cpack --config CPackSourceConfig.cmake)
#   egadesk-VERSION-web.zip      the web page, every file scripts/web.sh puts in build-web/,
#                                in a folder egadesk-VERSION-web/ (scripts/web-zip.sh)
#   SHA256SUMS                   the checksums of the three
# Then it unpacks the source tarball, builds that copy with its tests and
# runs them, so that the tarball is known to build on its own.
#
# Who answers for the release comes from the environment, as the build
# settings of the same names (see docs/installing.md):
#   EGADESK_CONTACT_EMAIL=... EGADESK_WEB_ADDRESS=... EGADESK_MAINTAINER_NAME=... scripts/release.sh
# Unset, the package names no home page and a maintainer under .invalid.
#
# Every file's time is that of the last commit (SOURCE_DATE_EPOCH), gzip
# writes no time, the zip holds its entries sorted with fixed times, and the
# build runs at the same path each time (build-release/ of the checkout), so
# that two runs of the same commit give the same bytes.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="${EGADESK_JOBS:-6}"
work="$root/build-release"
clone="$work/egadesk"
dist="$root/dist"

"$root/scripts/install-deps.sh" release

commit="$(git -C "$root" rev-parse HEAD)"
if [ -n "$(git -C "$root" status --porcelain --untracked-files=no)" ]; then
  echo "release.sh: the checkout has uncommitted changes; the release is made from $commit without them" >&2
fi
rm -rf "$work"
mkdir -p "$work"
git clone -q --no-local --no-checkout "$root" "$clone"
git -C "$clone" checkout -q --detach "$commit"
SOURCE_DATE_EPOCH="$(git -C "$clone" log -1 --format=%ct)"
export SOURCE_DATE_EPOCH
export TZ=UTC
# A clone's files bear the time of the cloning; give them the commit's.
find "$clone" -path "$clone/.git" -prune -o -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

settings=()
for name in EGADESK_CONTACT_EMAIL EGADESK_WEB_ADDRESS EGADESK_MAINTAINER_NAME; do
  [ -n "${!name:-}" ] && settings+=("-D$name=${!name}")
done

echo "== the package"
# Debian's own build flags, hardening included; -ffile-prefix-map keeps the
# clone's path out of the programs.
flags="$(cd "$clone" && DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CPPFLAGS) $(cd "$clone" &&
  DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CXXFLAGS)"
ldflags="$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get LDFLAGS)"
build="$clone/build"
cmake -S "$clone" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DEGADESK_TESTS=OFF -DEGADESK_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" "${settings[@]}" >/dev/null
cmake --build "$build" -j"$jobs"
version="$("$build/egadesk-headless" --version | sed 's/.* //')"
rm -rf "$dist"
mkdir -p "$dist"
(cd "$build" && cpack -G DEB -B "$work/deb" >/dev/null)
mv "$work"/deb/*.deb "$dist"/
# lintian exits non-zero on an error or a warning; informational tags are shown.
lintian --fail-on error,warning --display-info --pedantic "$dist"/*.deb

echo "== the source tarball"
(cd "$build" && cpack --config CPackSourceConfig.cmake -B "$work/source" >/dev/null)
mv "$work/source/egadesk-$version.tar.gz" "$dist"/

echo "== the web page"
EGADESK_JOBS="$jobs" "$clone/scripts/web.sh"
page="$clone/build-web"
find "$page" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
"$clone/scripts/web-zip.sh" "$page" "egadesk-$version-web" "$dist/egadesk-$version-web.zip"
echo "the page: $(cd "$page" && find . -type f | sed 's|^\./||' | LC_ALL=C sort | tr '\n' ' ')"

(cd "$dist" && sha256sum -- *.deb *.tar.gz *.zip >SHA256SUMS)

echo "== the source tarball builds and passes its tests"
unpacked="$work/unpacked"
mkdir -p "$unpacked"
tar -xzf "$dist/egadesk-$version.tar.gz" -C "$unpacked"
copy="$unpacked/egadesk-$version"
cmake -S "$copy" -B "$copy/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DEGADESK_TESTS=ON -DEGADESK_BENCH=ON \
  "${settings[@]}" >/dev/null
cmake --build "$copy/build" -j"$jobs"
# The window tests each start a virtual X server; another checkout running
# its own beside them on this machine takes the lock too.
ctest --test-dir "$copy/build" --output-on-failure -j"$jobs" -LE window
flock /tmp/egadesk-xvfb.lock ctest --test-dir "$copy/build" --output-on-failure -L window

echo "== dist/"
(cd "$dist" && ls -l && cat SHA256SUMS)

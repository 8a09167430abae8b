#!/usr/bin/env bash
# Installs the Debian packages egadesk needs. "install-deps.sh run" installs
# only what building and running the two hosts needs, "install-deps.sh
# package" that and what `cpack -G DEB` needs; without an argument the tests,
# the benchmarks and the fuzz targets get what they need as well;
# "install-deps.sh release" adds to those what scripts/release.sh needs.
set -euo pipefail

run_packages=(
  build-essential cmake pkg-config
  libsdl2-dev libpng-dev libgif-dev nlohmann-json3-dev
)
# cpack finds the programs' libraries with dpkg-shlibdeps and file.
package_packages=(dpkg-dev file)
# appstream: the install test checks the AppStream entry with appstreamcli.
test_packages=(
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xdotool x11-utils imagemagick
  desktop-file-utils groff-base xfonts-base
  emscripten node-acorn chromium
  appstream
)
# scripts/release.sh clones the checkout, checks the package with lintian
# and zips the page.
release_packages=(git lintian zip)

case "${1:-test}" in
  run) packages=("${run_packages[@]}") ;;
  package) packages=("${run_packages[@]}" "${package_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${package_packages[@]}" "${test_packages[@]}") ;;
  release) packages=("${run_packages[@]}" "${package_packages[@]}" "${test_packages[@]}" "${release_packages[@]}") ;;
  *) echo "usage: install-deps.sh [run|package|test|release]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"

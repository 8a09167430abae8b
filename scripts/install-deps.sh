#!/usr/bin/env bash
# Installs the Debian packages egadesk needs. "install-deps.sh run" installs
# only what building and running the hosts needs (the libretro core's API
# header among them), "install-deps.sh
# package" that and what `cpack -G DEB` needs, "install-deps.sh web" what
# scripts/web.sh needs to build and serve the page; without an argument the
# tests, the benchmarks, the fuzz targets and the browser tests get what they
# need as well; "install-deps.sh release" adds to those what
# scripts/release.sh needs. Everything comes from Debian's own packages, so
# that a fresh Debian 12 (scripts/fresh-check.sh makes one) passes the tests.
set -euo pipefail

run_packages=(
  build-essential cmake pkg-config
  libsdl2-dev libpng-dev libgif-dev nlohmann-json3-dev
  retroarch-dev
)
# cpack finds the programs' libraries with dpkg-shlibdeps and file.
package_packages=(dpkg-dev file)
# The page is built with Debian's emscripten, whose JavaScript optimiser needs
# acorn; web.sh serves it with Python's http.server.
web_packages=(cmake make nlohmann-json3-dev emscripten node-acorn python3)
# npm fetches puppeteer-core for the browser tests from the npm registry,
# over TLS (ca-certificates); Debian's nodejs only suggests npm. appstream:
# the install test checks the AppStream entry with appstreamcli. zip: the
# scripts' test zips a page as scripts/release.sh does. The libretro core's
# tests run RetroArch in a session bus of its own (dbus-run-session).
test_packages=(
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xdotool x11-utils imagemagick libxfixes-dev
  desktop-file-utils groff-base xfonts-base
  chromium nodejs npm ca-certificates
  appstream zip
  retroarch dbus
)
# scripts/release.sh clones the checkout and checks the package with lintian.
release_packages=(git lintian)

case "${1:-test}" in
  run) packages=("${run_packages[@]}") ;;
  package) packages=("${run_packages[@]}" "${package_packages[@]}") ;;
  web) packages=("${web_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${package_packages[@]}" "${web_packages[@]}" "${test_packages[@]}") ;;
  release) packages=("${run_packages[@]}" "${package_packages[@]}" "${web_packages[@]}" "${test_packages[@]}"
                     "${release_packages[@]}") ;;
  *) echo "usage: install-deps.sh [run|package|web|test|release]" >&2; exit 2 ;;
esac

# A Node.js installed from elsewhere (NodeSource's package) brings npm inside
# it and conflicts with Debian's npm package, so an npm on the PATH counts.
installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed" ||
    { [ "$1" = npm ] && command -v npm >/dev/null; }
}
missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"

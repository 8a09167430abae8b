#!/usr/bin/env bash
# Builds the desktop's web page into build-web/ at the top of the checkout:
#   scripts/web.sh          installs what the build needs, then builds
#   scripts/web.sh serve    builds, then serves build-web/ on 127.0.0.1
#                           (port 8000, or the one given: serve 8080)
#   scripts/web.sh stamp [DIR]  only writes the hash of the page's files into
#                           its service worker (build-web/, or DIR), after
#                           a file of it was changed by hand
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
page="$root/build-web"
objects="$root/build-wasm"

install_packages() {
  local missing=()
  for p in emscripten node-acorn nlohmann-json3-dev python3; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

build() {
  # emscripten's JavaScript optimiser finds Debian's acorn through NODE_PATH.
  export NODE_PATH=/usr/share/nodejs
  emcmake cmake -S "$root" -B "$objects" -DCMAKE_BUILD_TYPE=Release -DEGADESK_TESTS=OFF -DEGADESK_BENCH=OFF \
    -DEGADESK_SDL=OFF >/dev/null
  cmake --build "$objects" -j"${EGADESK_JOBS:-6}"
  rm -rf "$page"
  mkdir -p "$page"
  cp "$objects"/egadesk.js "$objects"/egadesk.wasm "$page"/
  cp "$root"/src/hosts/web/{index.html,page.js,page.css,manifest.webmanifest,sw.js} "$page"/
  mkdir -p "$page"/icons
  cp "$root"/data/icons/egadesk-{48,64,128,256}.png "$page"/icons/
  stamp "$page"
  echo "web page: $page/index.html"
}

# The service worker keeps the page's files under a cache named after a
# hash of them all, so a build that changes any file replaces the kept ones.
stamp() {
  local dir="$1" hash
  [ -f "$dir/index.html" ] || { echo "no web page in $dir" >&2; exit 1; }
  cp "$root"/src/hosts/web/sw.js "$dir"/sw.js
  hash="$(cd "$dir" && find . -type f ! -name sw.js -print0 | LC_ALL=C sort -z | xargs -0 sha256sum | sha256sum | cut -c1-16)"
  sed -i "s/@BUILD@/$hash/" "$dir"/sw.js
}

if [ "${1:-}" = "stamp" ]; then
  stamp "$(cd "${2:-$page}" && pwd)"
  exit 0
fi
install_packages
build
if [ "${1:-}" = "serve" ]; then
  port="${2:-8000}"
  echo "serving $page on http://127.0.0.1:$port/"
  exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$page"
fi

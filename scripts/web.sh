#!/usr/bin/env bash
# Builds the desktop's web page into build-web/ at the top of the checkout:
#   scripts/web.sh          installs what the build needs, then builds
#   scripts/web.sh serve    builds, then serves build-web/ on 127.0.0.1
#                           (port 8000, or the one given: serve 8080)
#   scripts/web.sh stamp [DIR]  only writes the hash of the page's files into
#                           its service worker (build-web/, or DIR), after
#                           a file of it was changed by hand
# The page loads its WebAssembly with fetch, which a page opened from the
# file system may not do, so it must be served to run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
page="$root/build-web"
objects="$root/build-wasm"

build() {
  # emscripten's JavaScript optimiser finds Debian's acorn through NODE_PATH.
  export NODE_PATH=/usr/share/nodejs
  emcmake cmake -S "$root" -B "$objects" -DCMAKE_BUILD_TYPE=Release -DEGADESK_TESTS=OFF -DEGADESK_BENCH=OFF \
    -DEGADESK_SDL=OFF >/dev/null
  cmake --build "$objects" -j"${EGADESK_JOBS:-6}"
  rm -rf "$page"
  mkdir -p "$page"
  cp "$objects"/egadesk.js "$objects"/egadesk.wasm "$page"/
  cp "$root"/src/hosts/web/{index.html,page.css,manifest.webmanifest,sw.js} "$page"/
  mkdir -p "$page"/page
  cp "$root"/src/hosts/web/page/*.js "$page"/page/
  mkdir -p "$page"/icons
  cp "$root"/data/icons/egadesk-{16,32,48,64,128,256}.png "$page"/icons/
  stamp "$page"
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

case "${1:-}" in
  "") serve=0 ;;
  serve) serve=1 port="${2:-8000}" ;;
  stamp) stamp "$(cd "${2:-$page}" && pwd)"; exit 0 ;;
  *) echo "usage: web.sh [serve [PORT] | stamp [DIR]]" >&2; exit 2 ;;
esac
if [ "$serve" -eq 1 ] && ! [[ "$port" =~ ^[1-9][0-9]{0,4}$ && "$port" -le 65535 ]]; then
  echo "web.sh: the port must be a number from 1 to 65535, not \"$port\"" >&2
  exit 2
fi

"$root/scripts/install-deps.sh" web
[ "$serve" -eq 1 ] && { python3 "$root/scripts/web-serve.py" check "$port" || exit 1; }
build
if [ "$serve" -eq 0 ]; then
  echo "web page built in $page/"
  echo "it must be served to run (opened from the file system it cannot load): scripts/web.sh serve, then open http://127.0.0.1:8000/"
  exit 0
fi
exec python3 "$root/scripts/web-serve.py" serve "$port" "$page"

#!/usr/bin/env bash
# The web page's speed figures: what it transfers, the CPU an idle page
# takes, and RedrawAll in WebAssembly beside the native benchmark.
# Builds the page and the native benchmark first.
#   scripts/web-speed.sh input   what moving the pointer, dragging a window,
#                                typing and the open menu cost the page's
#                                main thread, beside the desktop at rest
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh" test
"$root/scripts/web.sh"
if [ "${1:-}" = "input" ]; then
  (cd "$root/tests/hosts/web" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --ignore-scripts --loglevel=error)
  exec node "$root/tests/hosts/web/input-speed.mjs"
fi
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DEGADESK_BENCH=ON >/dev/null
cmake --build "$root/build" -j6 --target egadesk-bench
(cd "$root/tests/hosts/web" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --ignore-scripts --loglevel=error)
node "$root/tests/hosts/web/speed.mjs"

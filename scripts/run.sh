#!/usr/bin/env bash
# Installs what is needed, builds, and starts the desktop in examples/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j"$(nproc)" --target egadesk egadesk-headless
cd "$root/examples"
exec "$root/build/egadesk" "$@"

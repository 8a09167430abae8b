#!/usr/bin/env bash
# Installs what building and running needs, builds the two hosts and their
# manual pages (all that `cmake --install build` then copies), and starts the
# desktop in examples/. The tests and benchmarks are left out of the build,
# so their libraries need not be installed; scripts/test.sh turns them on
# again.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh" run
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DEGADESK_TESTS=OFF -DEGADESK_BENCH=OFF >/dev/null
cmake --build "$root/build" -j"$(nproc)"
cd "$root/examples"
exec "$root/build/egadesk" "$@"

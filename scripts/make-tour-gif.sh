#!/usr/bin/env bash
# Makes docs/tour.gif, the README's moving picture: the examples' tour
# (examples/tour.txt) played by the headless runner with the pointer drawn
# in, each tick a tenth of a second. It plays in a copy of examples/, so the
# tour's own snapshots land there and not in the checkout. The runner draws
# the same frames every time, so the file comes out byte for byte the same.
# Needs a build (scripts/run.sh or the build of docs/installing.md).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runner="${1:-$root/build/egadesk-headless}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cp -r "$root/examples/." "$work/"
"$runner" --folder "$work" --script "$work/tour.txt" --gif "$root/docs/tour.gif" --gif-pointer >/dev/null
echo "docs/tour.gif: $(stat -c %s "$root/docs/tour.gif") bytes"

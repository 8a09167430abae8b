#!/usr/bin/env bash
# Makes the desktop entry's icons in data/icons/ from the demo desktop as the
# headless runner draws it: window 1 with a margin of desktop around it, cut
# to the 4:3 shape the screen is shown at (120 x 88 pixels of the 640 x 350
# screen look square), enlarged four times pixel for pixel, then smoothly
# to each size. Needs a build (scripts/run.sh or the README's build) and
# ImageMagick's convert.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runner="${1:-$root/build/egadesk-headless}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$runner" --folder "$root/examples" --snap "$work/desktop.png" >/dev/null
for size in 16 32 48 64 128 256; do
  convert "$work/desktop.png" -crop 120x88+40+46 +repage -filter point -resize 400% \
    -filter Lanczos -resize "${size}x${size}!" -strip "PNG24:$root/data/icons/egadesk-$size.png"
done

#!/usr/bin/env bash
# Makes the desktop entry's icons in data/icons/ from the demo desktop as the
# headless runner draws it: window 1 with a margin of desktop around it, cut
# to the 4:3 shape the screen is shown at (120 x 88 pixels of the 640 x 350
# screen look square), enlarged four times pixel for pixel, then smoothly
# to each size. The scalable icon is the same cut, pixel for pixel: one
# path per colour, made of each row's runs of that colour, stretched to a
# square as the PNG sizes are. Needs a build (scripts/run.sh or the
# build of docs/installing.md) and ImageMagick's convert.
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

# convert lists the cut as "x,y: (r,g,b) #RRGGBB ..." lines, row by row; the
# paths are sorted by colour so that the file comes out the same every time.
svg="$root/data/icons/egadesk.svg"
{
  echo '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 120 88"' \
    'preserveAspectRatio="none" shape-rendering="crispEdges">'
  convert "$work/desktop.png" -crop 120x88+40+46 +repage txt:- | awk '
    function flush() {
      if (colour != "") path[colour] = path[colour] sprintf("M%d %dh%dv1h-%dz", start, row, end - start, end - start)
    }
    NR == 1 { next }
    {
      split($1, at, /[,:]/)
      if (at[2] != row || $3 != colour) { flush(); row = at[2]; start = at[1]; colour = $3 }
      end = at[1] + 1
    }
    END { flush(); for (c in path) printf "<path fill=\"%s\" d=\"%s\"/>\n", c, path[c] }' | LC_ALL=C sort
  echo '</svg>'
} >"$svg"

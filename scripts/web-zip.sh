#!/usr/bin/env bash
# Zips a built web page (the files scripts/web.sh puts in build-web/) with
# every file inside one folder of its own, so that unpacking the zip makes
# that folder and nothing beside it:
#   web-zip.sh PAGE_DIR FOLDER ZIP     e.g. build-web egadesk-1.0.0-web dist/egadesk-1.0.0-web.zip
# The entries go in sorted, with the files' own times and without owners,
# extra time fields (-X) or folder entries (-D), so the same files give the
# same bytes (scripts/release.sh gives every file the last commit's time).
set -euo pipefail
if [ $# -ne 3 ] || ! [ -d "$1" ] || ! [[ "$2" =~ ^[A-Za-z0-9._-]+$ ]]; then
  echo "usage: web-zip.sh PAGE_DIR FOLDER ZIP (FOLDER a plain name, such as egadesk-1.0.0-web)" >&2
  exit 2
fi
page="$(cd "$1" && pwd)" folder="$2"
zip_file="$(cd "$(dirname "$3")" && pwd)/$(basename "$3")"
staging="$(mktemp -d)"
trap 'rm -rf "$staging"' EXIT
cp -a "$page" "$staging/$folder"
rm -f "$zip_file"
(cd "$staging" && find "$folder" -type f | LC_ALL=C sort | zip -q -X -D -9 "$zip_file" -@)

#!/usr/bin/env bash
# The scripts where people meet them: the count lines scripts/test.sh prints
# (CI reads the last; the README shows them), and web.sh's answer to a port
# it cannot have; the README's and its pages' links; and the messages and
# figures the pages quote from the programs, against what the programs print.
# Usage: scripts_test.sh SOURCE_FOLDER BUILD_FOLDER
set -euo pipefail
root="$1"
build="$2"
# shellcheck source=../../scripts/test-counts.sh
source "$root/scripts/test-counts.sh"
work="$(mktemp -d)"
holder=""
trap '[ -n "$holder" ] && kill "$holder" 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
expect() { # DESCRIPTION GOT WANTED
  [ "$2" = "$3" ] || fail "$1: got '$2', wanted '$3'"
}

# --- count lines: each runner's closing lines, a failing run, a run that
# never reached its summary (a crash), and the sum over them.
# Rows: function, label, the runner's output (\n between lines), the line.
rows=(
  "count_ctest|normal build|100% tests passed, 0 tests failed out of 428|normal build: 428 passed, 0 failed, 428 tests"
  "count_ctest|sanitizer build|95% tests passed, 2 tests failed out of 40|sanitizer build: 38 passed, 2 failed, 40 tests"
  "count_ctest|normal build|Start 1: A\nSegmentation fault|normal build: 0 passed, 1 failed, no test summary from ctest"
  "count_node|browser tests|# tests 12\n# suites 0\n# pass 11\n# fail 1|browser tests: 11 passed, 1 failed, 12 tests"
  "count_node|browser tests|not ok 1 - the page\n|browser tests: 0 passed, 1 failed, no test summary from node"
)
: >"$work/counts"
for row in "${rows[@]}"; do
  IFS='|' read -r fn label text wanted <<<"$row"
  printf '%b\n' "$text" >"$work/output"
  got="$("$fn" "$label" "$work/output")"
  expect "$fn on '$text'" "$got" "$wanted"
  echo "$got" >>"$work/counts"
done
expect "count_runs" "$(count_runs "fuzz runs" 4 1)" "fuzz runs: 4 passed, 1 failed, 5 runs"
count_runs "fuzz runs" 4 1 >>"$work/counts"
total="$(count_total "$work/counts")"
expect "the sum's first line" "$(head -n 1 <<<"$total")" \
  "total over the 6 runs above, each test counted once per run:"
expect "the sum's last line" "$(tail -n 1 <<<"$total")" "481 passed, 6 failed"

# --- the README's example lines are what test.sh prints when all passes:
# one for each run test.sh counts (the label and the function it counts the
# run with are read from test.sh), with N for each number of tests.
printf '100%% tests passed, 0 tests failed out of 7\n' >"$work/ctest"
printf '# pass 7\n# fail 0\n' >"$work/node"
printed=()
while read -r fn label; do
  case "$fn" in
    run_ctest) printed+=("$(count_ctest "$label" "$work/ctest")") ;;
    count_node) printed+=("$(count_node "$label" "$work/node")") ;;
    count_runs) printed+=("$(count_runs "$label" 7 0)") ;;
  esac
done < <(grep -o -E '(run_ctest|count_node|count_runs) "[^"]+"' "$root/scripts/test.sh" | tr -d '"')
examples="$(awk '/counts each run on a line of its own/ { on = 1 } on && /^    / { print } on && /^and then/ { exit }' \
  "$root/README.md")"
expect "the README's example lines" "$(grep -c . <<<"$examples")" "${#printed[@]}"
for line in "${printed[@]}"; do
  matched=0
  while IFS= read -r example; do
    grep -q -E "^$(sed -E 's/^ +//; s/N/[0-9]+/g' <<<"$example")\$" <<<"$line" && matched=1
  done <<<"$examples"
  [ "$matched" -eq 1 ] || fail "test.sh prints '$line'; no example line in the README has its shape"
done
# The README's last-line example and what CI reads: "N passed, N failed"
# alone on a line.
grep -q 'on its last line, the sum over them.*("N passed, 0 failed")' <(tr '\n' ' ' <"$root/README.md") ||
  fail "the README no longer shows the last line as \"N passed, 0 failed\""
grep -q -E '^[0-9]+ passed, [0-9]+ failed$' <<<"$(tail -n 1 <<<"$total")" || fail "the last line is not CI's shape"

# --- the README and its pages in docs/: every link within them leads to a
# file of the checkout, and every #anchor to a heading of its page (named
# as the web's Markdown viewers name them: lower case, punctuation dropped,
# blanks as hyphens, a repeated heading numbered).
while IFS= read -r problem; do fail "$problem"; done < <(python3 - "$root" <<'PY'
import os, re, sys
root = sys.argv[1]
pages = ["README.md"] + sorted("docs/" + f for f in os.listdir(os.path.join(root, "docs")) if f.endswith(".md"))
def anchors(path):
    seen, names = {}, set()
    for line in open(path, encoding="utf-8"):
        heading = re.match(r"#{1,6} (.*)", line)
        if not heading:
            continue
        slug = re.sub(r"[^\w\- ]", "", heading.group(1).strip().lower()).replace(" ", "-")
        names.add(slug if slug not in seen else f"{slug}-{seen[slug]}")
        seen[slug] = seen.get(slug, 0) + 1
    return names
for page in pages:
    text = open(os.path.join(root, page), encoding="utf-8").read()
    for link in re.findall(r"\]\(([^)\s]+)\)", text):
        if re.match(r"[a-z]+:", link):
            continue
        target, _, anchor = link.partition("#")
        path = os.path.normpath(os.path.join(root, os.path.dirname(page), target)) if target else os.path.join(root, page)
        if not os.path.exists(path):
            print(f"{page} links to {link}: no such file")
        elif anchor and path.endswith(".md") and anchor not in anchors(path):
            print(f"{page} links to {link}: no such heading")
PY
)

# --- web.sh serve on a port that is taken: one line, no traceback, exit 1,
# told before any build; a free port is taken; a port that is no port is
# refused before anything is installed.
python3 -c 'import socket, sys, time
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen()
print(s.getsockname()[1], flush=True); time.sleep(60)' >"$work/port" &
holder=$!
for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
port="$(cat "$work/port")"
status=0
python3 "$root/scripts/web-serve.py" check "$port" 2>"$work/err" || status=$?
expect "a taken port's exit" "$status" 1
expect "a taken port's message" "$(cat "$work/err")" \
  "web.sh: port $port is taken; choose another: scripts/web.sh serve $((port + 1))"
kill "$holder"; wait "$holder" 2>/dev/null || true; holder=""
status=0
python3 "$root/scripts/web-serve.py" check "$port" 2>"$work/err" || status=$?
expect "a free port's exit" "$status" 0
for bad in 0 08 65536 eighty; do
  status=0
  "$root/scripts/web.sh" serve "$bad" >"$work/out" 2>&1 || status=$?
  expect "web.sh serve $bad" "$status:$(cat "$work/out")" \
    "2:web.sh: the port must be a number from 1 to 65535, not \"$bad\""
done

# --- what the pages quote from the programs is what they print. Rows:
# page | exit code | the words as the page has them (its lines joined) |
# the command, run in a fresh copy of examples/ (whose path reads /home/me
# in what it prints) | what it prints, when not the page's words. Rows of
# the window's program are left out where it is not built, and it runs
# without a display: each of them ends before a window would open.
runner="$build/egadesk-headless"
window="$build/egadesk"
load_script() { # NAME: choose "Load" from the menu, type NAME, Enter
  printf 'move 300 200\npress right\nrelease right\nmove 310 214\npress left\nrelease left\n'
  [ -n "$1" ] && printf 'type %s\n' "$1"
  printf 'key Enter\n'
}
bytes() { # FILE: its size as the pages write it, 9,840 bytes
  stat -c %s "$1" | sed -E ':a; s/([0-9])([0-9]{3})($|,)/\1,\2\3/; ta; s/$/ bytes/'
}
while IFS='|' read -r page code words command printed; do
  [[ "$command" == *'$window'* && ! -x "$window" ]] && continue
  rm -rf "$work/figure" && cp -r "$root/examples" "$work/figure"
  status=0
  output="$(unset DISPLAY WAYLAND_DISPLAY && cd "$work/figure" && eval "$command" 2>&1)" || status=$?
  output="${output//"$work/figure"//home/me}"
  grep -qF -- "$words" <(tr '\n' ' ' <"$root/docs/$page" | tr -s ' ') || fail "docs/$page no longer says: $words"
  expect "the exit code of: $command" "$status" "$code"
  [[ "$output" == *"${printed:-$words}"* ]] || fail "$command prints '$(head -n 3 <<<"$output")', not '${printed:-$words}' as docs/$page says"
done <<'ROWS'
runner.md|2|script line 2: cannot write nowhere/a.png: no such file or directory|printf 'move 1 1\nsnap nowhere/a.png\n' >s.txt; "$runner" --script s.txt|
runner.md|2|cannot read script tour.txt: no such file or directory|rm tour.txt; "$runner" --script tour.txt|
runner.md|2|cannot write /dev/full: no space left on device|"$runner" --state /dev/full|
runner.md|2|script line 3: unknown key 'F11'|printf 'move 1 1\nidle 1\nkey F11\n' >s.txt; "$runner" --script s.txt|
runner.md|2|cannot read script big.txt: larger than 16 MiB|truncate -s 17M big.txt; "$runner" --script big.txt|
runner.md|0|a script of `idle 1000000` ends after 1,000,001 ticks|"$runner" --script - --state - <<<'idle 1000000'|"ticks": 1000001,
runner.md|2|a script takes at most 100,000,000 ticks in all|"$runner" --script - <<<'idle 99999999999999'|script line 1: the script would take more than 100000000 ticks, the most a script may take
runner.md|2|MS is at most 86,400,000 (a day|"$runner" --script - <<<'wait 86400001'|script line 1: wait 86400001 is longer than a day; at most 86400000 milliseconds
runner.md|2|0 is refused for a script without `wait` entries|"$runner" --script tour.txt --gif t.gif --gif-tick 0|--gif-tick 0 gives a script without wait entries no time
program-files.md|1|KAV.CFG: "blue" is not a number|echo 'blue 1 2' >KAV.CFG; "$runner"|
window.md|1|cannot read KAV.CFG: no such file in /home/me/desk|mkdir desk; "$runner" --folder desk|
program-files.md|0|"NOT FOUND: NAME.ZEP"|"$runner" --script - --state - <<<"$(load_script name)"|
program-files.md|0|"NO PROGRAM NAME"|"$runner" --script - --state - <<<"$(load_script '')"|
program-files.md|0|cannot read LINKED.ZEP: a link that leads outside the folder|echo 'CREATEWINDOW 1 1 50 50 Out' >../OUT.ZEP; ln -s ../OUT.ZEP LINKED.ZEP; "$runner" --script - <<<"$(load_script linked)"|
checking.md|1|COMMAS.ZEP:1:16: warning: a comma ends the item: CREATEWINDOW gets 1 of its 5 arguments here (the missing ones count as 0 and an empty title), and what follows the comma is read as a new item; separate the arguments with single spaces|printf 'CREATEWINDOW 10,10,100,50,Commas\r\n' >COMMAS.ZEP; "$runner" --check COMMAS.ZEP|
checking.md|0|HELLO.ZEP:1:1: note: window 5: (220, 110) to (420, 190), title "Hello"|"$runner" --check HELLO.ZEP|
checking.md|1|KAV.CFG:1:1: error: "blue" is not a number: the desktop stops at its start; the active title colour is a colour number from 0 to 15|echo blue >KAV.CFG; "$runner" --check KAV.CFG|
recording.md|0|`docs/tour.gif`, is 9,840 bytes|"$runner" --script tour.txt --gif tour.gif --gif-pointer >/dev/null; bytes tour.gif|9,840 bytes
window.md|2|`egadesk --state /nonexistent/x.json` says `cannot write /nonexistent/x.json: no such file or directory`|"$window" --state /nonexistent/x.json|cannot write /nonexistent/x.json: no such file or directory
window.md|2|/keep.txt: it exists, and a recording never replaces a file (name a new one)|touch keep.txt; "$window" --record keep.txt|
ROWS
# The tour's picture at the top of the README is the one the runner draws
# today (scripts/make-tour-gif.sh makes it again).
"$runner" --folder "$work/figure" --script "$work/figure/tour.txt" --gif "$work/tour.gif" --gif-pointer >/dev/null
cmp -s "$work/tour.gif" "$root/docs/tour.gif" || fail "docs/tour.gif is not what the runner draws for the tour: run scripts/make-tour-gif.sh"

# --- the release's web zip: unpacked, it makes one folder and nothing
# beside it, which holds every file of the page as it was, sorted and with
# the files' own times (so the same files give the same bytes); a folder
# name that is a path is refused.
mkdir -p "$work/page/icons" "$work/unpack"
printf '<!doctype html>\n' >"$work/page/index.html"
printf 'x' >"$work/page/egadesk.wasm"
printf 'png' >"$work/page/icons/egadesk-16.png"
find "$work/page" -exec touch -h -d @1700000000 {} +
TZ=UTC "$root/scripts/web-zip.sh" "$work/page" egadesk-1.2.3-web "$work/web.zip"
expect "the zip's entries" "$(python3 -c 'import sys, zipfile; print(" ".join(zipfile.ZipFile(sys.argv[1]).namelist()))' \
  "$work/web.zip")" "egadesk-1.2.3-web/egadesk.wasm egadesk-1.2.3-web/icons/egadesk-16.png egadesk-1.2.3-web/index.html"
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$work/web.zip" "$work/unpack"
expect "what unpacking the zip makes" "$(ls -A "$work/unpack")" "egadesk-1.2.3-web"
diff -r "$work/page" "$work/unpack/egadesk-1.2.3-web" >/dev/null || fail "the unpacked folder differs from the page"
expect "the entries' times (the files' own, as release.sh sets them)" \
  "$(python3 -c 'import sys, zipfile; print(sorted({i.date_time for i in zipfile.ZipFile(sys.argv[1]).infolist()}))' \
  "$work/web.zip")" "[(2023, 11, 14, 22, 13, 20)]"
for bad in ../up "a/b" ""; do
  status=0
  "$root/scripts/web-zip.sh" "$work/page" "$bad" "$work/bad.zip" 2>/dev/null || status=$?
  expect "web-zip.sh with the folder '$bad'" "$status:$([ -e "$work/bad.zip" ] && echo made)" "2:"
done

[ "$failures" -eq 0 ] && echo "scripts: all checks passed"
[ "$failures" -eq 0 ]

#!/usr/bin/env bash
# Installs what is needed, builds and runs every test: a normal build, a
# build under AddressSanitizer and UndefinedBehaviorSanitizer, a short fixed
# run of each fuzz target, and the web page's tests in a browser.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
echo "test.sh: installs what is missing, then in turn the normal build and its tests, the sanitizer build and"
echo "its tests, the fuzz targets (side by side), the web page and its tests in chromium; the counts come last"
"$root/scripts/install-deps.sh" test
# shellcheck source=test-counts.sh
source "$root/scripts/test-counts.sh"

# Each run is counted on a line of its own ("normal build: 428 passed, 0
# failed, 428 tests"); the closing lines add them up (scripts/test-counts.sh).
# A run whose tests fail does not stop the others; the exit code says so at
# the end.
counts="$(mktemp)"
trap 'rm -f "$counts"' EXIT
failed_runs=0
run_ctest() {
  local label="$1" output status
  shift
  output="$(mktemp)"
  set +e
  ctest "$@" 2>&1 | tee "$output"
  status="${PIPESTATUS[0]}"
  set -e
  count_ctest "$label" "$output" >>"$counts"
  rm -f "$output"
  if [ "$status" -ne 0 ]; then failed_runs=$((failed_runs + 1)); fi
}

# The fuzz targets run side by side, each from a scratch folder that takes
# what it learns (the named seeds in fuzz/corpus and what scripts/fuzz.sh
# learned in fuzz/learned are read, never written), each into its own log;
# each one's end is told as it comes, then each one's closing line (the
# last lines of its log when it failed).
run_fuzz_targets() {
  local logs source name folder other dict pid ended failed=0 started=$SECONDS
  local -a corpora=() pending=() all=()
  local -A names=() status=()
  logs="$(mktemp -d)"
  for source in "$root"/fuzz/*.cpp; do
    name="$(basename "$source" .cpp)"
    mkdir -p "$logs/$name.work"
    corpora=()
    for folder in "$root/fuzz/corpus/$name" "$root/fuzz/learned/$name"; do
      [ -d "$folder" ] && corpora+=("$folder")
    done
    dict=()
    [ -f "$root/fuzz/dict/$name.dict" ] && dict=(-dict="$root/fuzz/dict/$name.dict")
    "$root/build-fuzz/$name" -runs=20000 -seed=1 "${dict[@]}" "$logs/$name.work" "${corpora[@]}" \
      >"$logs/$name.log" 2>&1 &
    names[$!]="$name"
    pending+=("$!")
    all+=("$name")
  done
  echo "-- running side by side, 20000 runs each from seed 1: ${all[*]}"
  while [ ${#pending[@]} -gt 0 ]; do
    ended=0
    wait -n -p pid "${pending[@]}" || ended=$?
    status[${names[$pid]}]=$ended
    local -a left=()
    for other in "${pending[@]}"; do [ "$other" = "$pid" ] || left+=("$other"); done
    pending=("${left[@]}")
    echo "-- ${names[$pid]} ended after $((SECONDS - started)) s, exit $ended"
  done
  for name in "${all[@]}"; do
    echo "-- $name"
    if [ "${status[$name]}" -eq 0 ]; then
      grep -h '^Done [0-9]* runs' "$logs/$name.log" || tail -n 3 "$logs/$name.log"
    else
      tail -n 20 "$logs/$name.log"
      failed=$((failed + 1))
    fi
  done
  rm -rf "$logs"
  count_runs "fuzz runs" $((${#all[@]} - failed)) "$failed" >>"$counts"
  [ "$failed" -eq 0 ] || failed_runs=$((failed_runs + 1))
}

echo "== build and test"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DEGADESK_TESTS=ON -DEGADESK_BENCH=ON >/dev/null
cmake --build "$root/build" -j"$jobs"
run_ctest "normal build" --test-dir "$root/build" --output-on-failure -j"$jobs"

echo "== AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S "$root" -B "$root/build-sanitize" -DCMAKE_BUILD_TYPE=Debug -DEGADESK_SANITIZE=ON -DEGADESK_TESTS=ON -DEGADESK_BENCH=OFF >/dev/null
cmake --build "$root/build-sanitize" -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_ctest "sanitizer build" --test-dir "$root/build-sanitize" --output-on-failure -j"$jobs"

echo "== fuzz targets"
if ls "$root"/fuzz/*.cpp >/dev/null 2>&1; then
  cmake -S "$root" -B "$root/build-fuzz" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DEGADESK_FUZZ=ON -DEGADESK_TESTS=OFF -DEGADESK_BENCH=OFF -DEGADESK_SDL=OFF >/dev/null
  cmake --build "$root/build-fuzz" -j"$jobs"
  run_fuzz_targets
fi

echo "== the web page in a browser"
# The page built with emscripten, then driven in Debian's chromium by
# puppeteer-core at the version the lock file holds (it never fetches a
# browser of its own); the runner of the normal build gives the expected
# screens.
run_browser_tests() {
  EGADESK_JOBS="$jobs" "$root/scripts/web.sh" || return 1
  command -v npm >/dev/null || { echo "test.sh: the browser tests need Node.js with npm" >&2; return 1; }
  (cd "$root/tests/hosts/web" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --ignore-scripts --loglevel=error) ||
    return 1
  (cd "$root/tests/hosts/web" && EGADESK_HEADLESS="$root/build/egadesk-headless" node --test --test-reporter=tap 2>&1)
}
output="$(mktemp)"
set +e
run_browser_tests | tee "$output"
status="${PIPESTATUS[0]}"
set -e
count_node "browser tests" "$output" >>"$counts"
rm -f "$output"
if [ "$status" -ne 0 ]; then failed_runs=$((failed_runs + 1)); fi

# The last line, "N passed, N failed", is what CI reads: every test counted
# once per run it took part in.
echo "== summary"
cat "$counts"
count_total "$counts"
[ "$failed_runs" -eq 0 ]

#!/usr/bin/env bash
# Installs what is needed, builds and runs every test: a normal build, a
# build under AddressSanitizer and UndefinedBehaviorSanitizer, and a short
# fixed run of each fuzz target.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
"$root/scripts/install-deps.sh" test

# Each build's ctest run is counted on a line of its own ("normal build: 350
# passed, 0 failed"); the closing lines add them up. A build whose tests fail
# does not stop the others; the exit code says so at the end.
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
  awk -v label="$label" '/tests passed, [0-9]+ tests failed out of/ { total = $NF; failed = $4; found = 1 }
       END { if (found) printf "%s: %d passed, %d failed, %d tests\n", label, total - failed, failed, total
             else printf "%s: 0 passed, 1 failed, no test summary from ctest\n", label }' "$output" >>"$counts"
  rm -f "$output"
  if [ "$status" -ne 0 ]; then failed_runs=$((failed_runs + 1)); fi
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
  for source in "$root"/fuzz/*.cpp; do
    name="$(basename "$source" .cpp)"
    corpus="$root/fuzz/corpus/$name"
    work="$(mktemp -d)"
    [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
    dict=()
    [ -f "$root/fuzz/dict/$name.dict" ] && dict=(-dict="$root/fuzz/dict/$name.dict")
    echo "-- $name"
    "$root/build-fuzz/$name" -runs=20000 -seed=1 "${dict[@]}" "$work" 2>&1 | tail -n 3
    rm -rf "$work"
  done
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
awk '/^# pass [0-9]+$/ { passed = $3 } /^# fail [0-9]+$/ { failed = $3; found = 1 }
     END { if (found) printf "browser tests: %d passed, %d failed, %d tests\n", passed, failed, passed + failed
           else printf "browser tests: 0 passed, 1 failed, no test summary from node\n" }' "$output" >>"$counts"
rm -f "$output"
if [ "$status" -ne 0 ]; then failed_runs=$((failed_runs + 1)); fi

# The last line, "N passed, N failed", is what CI reads: every test counted
# once per build it ran in.
echo "== summary"
cat "$counts"
awk -F'[:,] *' '{ split($2, p, " "); split($3, f, " "); passed += p[1]; failed += f[1]; runs++ }
     END { printf "total over the %d builds above, each test counted once per build:\n%d passed, %d failed\n",
                  runs, passed, failed }' "$counts"
[ "$failed_runs" -eq 0 ]

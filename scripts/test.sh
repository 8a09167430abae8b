#!/usr/bin/env bash
# Installs what is needed, builds and runs every test: a normal build, a
# build under AddressSanitizer and UndefinedBehaviorSanitizer, and a short
# fixed run of each fuzz target.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
"$root/scripts/install-deps.sh"

# Each ctest run's summary is kept so the closing line can add them up.
summaries="$(mktemp)"
trap 'rm -f "$summaries"' EXIT
run_ctest() {
  ctest "$@" 2>&1 | tee -a "$summaries"
  return "${PIPESTATUS[0]}"
}

echo "== build and test"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j"$jobs"
run_ctest --test-dir "$root/build" --output-on-failure -j"$jobs"

echo "== AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S "$root" -B "$root/build-sanitize" -DCMAKE_BUILD_TYPE=Debug -DEGADESK_SANITIZE=ON -DEGADESK_BENCH=OFF >/dev/null
cmake --build "$root/build-sanitize" -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_ctest --test-dir "$root/build-sanitize" --output-on-failure -j"$jobs"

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
    echo "-- $name"
    "$root/build-fuzz/$name" -runs=20000 -seed=1 "$work" 2>&1 | tail -n 3
    rm -rf "$work"
  done
fi

awk '/tests passed, [0-9]+ tests failed out of/ {
       total += $NF; failed += $4
     }
     END { printf "summary: %d passed, %d failed\n", total - failed, failed }' "$summaries"

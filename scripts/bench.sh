#!/usr/bin/env bash
# Builds the benchmarks with one compiler at one optimisation level and runs
# them on one processor core, five repetitions each, then prints each
# benchmark's median beside the median of the screen memset of the same run.
#
#   scripts/bench.sh g++ 2                 # g++ -O2
#   scripts/bench.sh clang++ 3 --benchmark_filter='Outline|Memset'
#
# COMPILER is any C++ compiler command (g++, clang++, g++-12, ...), LEVEL an
# optimisation level (0, 1, 2, 3, s). Further arguments go to egadesk-bench.
# The build lands in build-bench/COMPILER-OLEVEL. EGADESK_BENCH_CPU picks the
# core (default 1); the run is pinned there so other work on the machine
# moves it less between cores.
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 COMPILER LEVEL [egadesk-bench options...]" >&2
  exit 2
fi
compiler="$1" level="$2"
shift 2
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-bench/$(basename "$compiler")-O$level"
cpu="${EGADESK_BENCH_CPU:-1}"

echo "building the benchmarks in $build"
cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="-O$level -DNDEBUG" -DEGADESK_TESTS=OFF -DEGADESK_SDL=OFF >/dev/null
cmake --build "$build" -j"${EGADESK_BUILD_JOBS:-6}" --target egadesk-bench egadesk-headless >/dev/null

results="$(mktemp)"
trap 'rm -f "$results"' EXIT
# The run takes minutes: a line as each benchmark's repetitions end (Google
# Benchmark writes its aggregates then) says how far it has come.
total="$(cd "$build" && ./egadesk-bench --benchmark_list_tests "$@" | grep -c . || true)"
echo "running $total benchmark(s), 5 repetitions each, on core $cpu"
(cd "$build" && taskset -c "$cpu" ./egadesk-bench --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true --benchmark_color=false "$@") | tee "$results" |
  awk -v total="$total" '$1 ~ /_median$/ { sub(/_median$/, "", $1); printf "[%d/%d] %s\n", ++n, total, $1; fflush() }'

# The console rows: name, real time, unit, processor time, unit, iterations;
# the medians are the rows whose name ends in _median. The processor time is
# taken (time the core spent elsewhere does not count), in nanoseconds.
echo "$(basename "$compiler") -O$level, core $cpu; medians of 5"
awk '
  function ns(t, unit) { return unit == "us" ? t * 1e3 : unit == "ms" ? t * 1e6 : unit == "s" ? t * 1e9 : t }
  $1 ~ /_median$/ {
    name = $1; sub(/_median$/, "", name)
    names[++n] = name; time[name] = ns($4, $5)
    if (name ~ /ScreenMemset$|MemsetScreen$/ && (memset == 0 || time[name] < memset)) memset = time[name]
  }
  END {
    printf "%-44s %14s %10s\n", "benchmark", "median ns", "x memset"
    for (i = 1; i <= n; ++i) {
      name = names[i]
      if (memset > 0) printf "%-44s %14.1f %10.3f\n", name, time[name], time[name] / memset
      else printf "%-44s %14.1f\n", name, time[name]
    }
  }' "$results"

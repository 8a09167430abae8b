#!/usr/bin/env bash
# The long fuzz run: every fuzz target at once for MINUTES minutes (default
# 10), each as a number of processes that share its corpus. PROCESSES (from
# the environment) gives that number: a bare count for every target (default
# 1), and NAME=COUNT for a target that should have more or fewer, as the slow
# targets need more processes to reach as many runs as the fast ones. Each
# target starts from its named seeds in fuzz/corpus/<target> (tracked by git)
# and what earlier runs learned; what it learns is kept in
# fuzz/learned/<target>, which git ignores, so that thousands of learned
# inputs never show in `git status`. What the fuzzers find goes to
# fuzz/findings/<target>/. At the end each
# target's runs, runs per second and findings are printed. Beside them the
# soak plays SOAK_EVENTS input events (default 1000000) from seed SOAK_SEED
# (default 1).
#
#   scripts/fuzz.sh 30                # every target for half an hour
#   PROCESSES=2 scripts/fuzz.sh 60    # two processes per target
#   PROCESSES="1 fuzz_input=8 fuzz_strokes=2" scripts/fuzz.sh 60
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
minutes="${1:-10}"
build="$root/build-fuzz"
if ! [[ "$minutes" =~ ^[1-9][0-9]*$ ]]; then
  echo "fuzz.sh: MINUTES is a whole number from 1 up, not '$minutes'" >&2
  exit 2
fi

# The processes a target runs as: its NAME=COUNT in PROCESSES, else the bare
# count there, else 1.
processes_for() {
  local count=1 word
  for word in ${PROCESSES:-1}; do
    case "$word" in
      "$1"=*) echo "${word#*=}"; return ;;
      *=*) ;;
      *) count="$word" ;;
    esac
  done
  echo "$count"
}
for word in ${PROCESSES:-1}; do
  if ! [[ "$word" =~ ^([a-z_]+=)?[0-9]+$ ]]; then
    echo "fuzz.sh: PROCESSES holds '$word'; give a count or NAME=COUNT" >&2
    exit 2
  fi
done

cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DEGADESK_FUZZ=ON -DEGADESK_TESTS=OFF -DEGADESK_BENCH=OFF -DEGADESK_SDL=OFF >/dev/null
cmake --build "$build" -j6 >/dev/null

logs="$(mktemp -d)"
trap 'rm -rf "$logs"' EXIT
targets=()
announce=""
for source in "$root"/fuzz/*.cpp; do
  name="$(basename "$source" .cpp)"
  targets+=("$name")
  mkdir -p "$root/fuzz/learned/$name" "$root/fuzz/findings/$name"
  # Inputs learned before the learned corpora had a folder of their own lie
  # untracked among the seeds: they move to where they now belong.
  git -C "$root" ls-files -z --others --exclude-standard -- "fuzz/corpus/$name" 2>/dev/null |
    (cd "$root" && xargs -0 -r mv -n -t "fuzz/learned/$name/") || true
  corpora=("$root/fuzz/learned/$name")
  [ -d "$root/fuzz/corpus/$name" ] && corpora+=("$root/fuzz/corpus/$name")
  dict=()
  [ -f "$root/fuzz/dict/$name.dict" ] && dict=(-dict="$root/fuzz/dict/$name.dict")
  count="$(processes_for "$name")"
  announce+="$name ($count) "
  for ((p = 1; p <= count; p++)); do
    "$build/$name" -max_total_time=$((minutes * 60)) -print_final_stats=1 -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$root/fuzz/findings/$name/" "${dict[@]}" "${corpora[@]}" \
      >"$logs/$name.$p.log" 2>&1 &
  done
done
"$build/egadesk-soak" "${SOAK_EVENTS:-1000000}" "${SOAK_SEED:-1}" >"$logs/soak.log" 2>&1 &
soak=$!
echo "fuzzing for $minutes minute(s): ${announce}and the soak"
soakStatus=0
wait "$soak" || soakStatus=$?
wait || true

status=0
for name in "${targets[@]}"; do
  runs=$(cat "$logs/$name".*.log | awk '/stat::number_of_executed_units/ { n += $2 } END { print n + 0 }')
  rate=$(cat "$logs/$name".*.log | awk '/stat::average_exec_per_sec/ { n += $2 } END { print n + 0 }')
  findings=$(find "$root/fuzz/findings/$name" -type f | wc -l)
  printf '%-14s %12d runs %8d runs/s (all processes) %4d findings in fuzz/findings/%s\n' \
    "$name" "$runs" "$rate" "$findings" "$name"
  if [ "$findings" -gt 0 ]; then
    status=1
    grep -h -m1 -E "^(==[0-9]+==ERROR|SUMMARY|invariant broken|check failed)|runtime error" "$logs/$name".*.log | sed 's/^/    /' || true
  fi
done
tail -n 21 "$logs/soak.log"
[ "$soakStatus" -eq 0 ] || status=1
exit "$status"

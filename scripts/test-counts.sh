# Sourced by scripts/test.sh (and its test in tests/scripts/): the count
# lines it prints, one per run ("normal build: 428 passed, 0 failed, 428
# tests"), read from each runner's closing lines, and the closing sum that
# CI reads ("856 passed, 0 failed"). A run whose runner printed no summary
# counts as one failure, so that a crash before the end is never a pass.

# count_ctest LABEL FILE: FILE holds ctest's output.
count_ctest() {
  awk -v label="$1" '/tests passed, [0-9]+ tests failed out of/ { total = $NF; failed = $4; found = 1 }
       END { if (found) printf "%s: %d passed, %d failed, %d tests\n", label, total - failed, failed, total
             else printf "%s: 0 passed, 1 failed, no test summary from ctest\n", label }' "$2"
}

# count_node LABEL FILE: FILE holds the TAP output of node --test.
count_node() {
  awk -v label="$1" '/^# pass [0-9]+$/ { passed = $3 } /^# fail [0-9]+$/ { failed = $3; found = 1 }
       END { if (found) printf "%s: %d passed, %d failed, %d tests\n", label, passed, failed, passed + failed
             else printf "%s: 0 passed, 1 failed, no test summary from node\n", label }' "$2"
}

# count_runs LABEL PASSED FAILED: runs that are no test runner's, each one
# passed or failed (the fuzz targets).
count_runs() {
  printf '%s: %d passed, %d failed, %d runs\n' "$1" "$2" "$3" $(($2 + $3))
}

# count_total FILE: FILE holds the count lines above; the last line printed
# is the plain "N passed, N failed" that CI reads.
count_total() {
  awk -F'[:,] *' '{ split($2, p, " "); split($3, f, " "); passed += p[1]; failed += f[1]; runs++ }
       END { printf "total over the %d runs above, each test counted once per run:\n%d passed, %d failed\n",
                    runs, passed, failed }' "$1"
}

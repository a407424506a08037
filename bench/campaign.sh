#!/usr/bin/env bash
# The long forms of the reliability campaign, run from the source folder after a build:
#   bench/campaign.sh [kills] [fuzz seconds per target] [work day seconds] [fault matrix runs]
# defaults: 450 kills, 600 s per fuzz target, 480 s of work day (8 hours at KW_TIME_SCALE=60),
# 20 runs of the upload fault matrix.
# Prints one line per campaign: runs, execs and failures.
set -uo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${KW_BUILD_DIR:-build}
KILLS=${1:-450}
FUZZ_SECONDS=${2:-600}
DAY_SECONDS=${3:-480}
MATRIX_RUNS=${4:-20}
log=$(mktemp -d)
trap 'rm -rf "$log"' EXIT
rows=()

# SIGKILL during offline-store appends.
KW_CRASH_KILLS=$KILLS QT_QPA_PLATFORM=offscreen KW_BUILD_DIR="$PWD/$BUILD_DIR" \
    "$BUILD_DIR/tests/storage/tst_storecrash" >"$log/crash.txt" 2>&1
rc=$?
rows+=("store kill -9 | $KILLS kills | $([ $rc -eq 0 ] && echo 0 || echo 1) failed run")

# Fuzzing under ASan/UBSan.
scripts/fuzz.sh "$FUZZ_SECONDS" >"$log/fuzz.txt" 2>&1
rc=$?
while read -r line; do
    rows+=("$(echo "$line" | sed -E 's/^fuzz.sh: (fuzz_[a-z]+): ([0-9]+) runs, no finding/\1 | \2 execs | 0 findings/')")
done < <(grep -E '^fuzz.sh: fuzz_' "$log/fuzz.txt")
[ $rc -eq 0 ] || rows+=("fuzzing | see $BUILD_DIR/../build-fuzz/findings | findings")

# The upload fault matrix, run after run.
failed=0
for ((run = 1; run <= MATRIX_RUNS; ++run)); do
    KW_TIME_SCALE=60 KW_BUILD_DIR="$PWD/$BUILD_DIR" \
        "$BUILD_DIR/tests/e2e/test_faultmatrix" eachCaptureExactlyOnce >"$log/matrix$run.txt" 2>&1 \
        || failed=$((failed + 1))
done
rows+=("upload fault matrix | $MATRIX_RUNS runs of 7 faults | $failed failed runs")

# A work day against the reference service with outages and a restart.
# The test function may run longer than the test library's usual five minutes.
QTEST_FUNCTION_TIMEOUT=$(((DAY_SECONDS + 300) * 1000)) KW_WORKDAY_SECONDS=$DAY_SECONDS \
    KW_TIME_SCALE=60 KW_BUILD_DIR="$PWD/$BUILD_DIR" \
    "$BUILD_DIR/tests/e2e/test_faultmatrix" workDay >"$log/day.txt" 2>&1
rc=$?
day=$(grep -Eo 'work day: .*' "$log/day.txt" | tail -1)
rows+=("work day | ${day:-no summary} | $([ $rc -eq 0 ] && echo 0 || echo 1) failed run")

printf '%s\n' "${rows[@]}"
[ -n "${KW_CAMPAIGN_KEEP:-}" ] && cp -r "$log" "$KW_CAMPAIGN_KEEP"
exit 0

#!/usr/bin/env bash
# The signed-in, tracking client with no input, counted from outside over a quiet stretch of
# bench_client: system calls and wake-ups (context switches of all its threads) per second, then
# which calls and which files over a shorter stretch.
#   bench/idle_cost.sh [seconds]   (default 60; builds nothing: bench_client must be built)
#   KW_BUILD_DIR      build folder (default: build)
#   KW_BENCH_SETTLE   seconds from the start to the quiet stretch (default: 25)
#   KW_BENCH_SCREEN   the private X server's screen (default: 1280x1024x24)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=$(cd "${KW_BUILD_DIR:-build}" && pwd)
COUNT=${1:-60}
DETAIL=10
SETTLE=${KW_BENCH_SETTLE:-25}
BENCH="$BUILD_DIR/bench/core/bench_client"
if [ ! -x "$BENCH" ]; then echo "idle_cost: build bench_client first" >&2; exit 1; fi
if ! command -v perf >/dev/null; then echo "idle_cost: needs perf (linux-perf, scripts/install-deps.sh)" >&2; exit 1; fi

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$BUILD_DIR" && KW_BENCH_SCREEN=${KW_BENCH_SCREEN:-1280x1024x24} \
    exec "$BENCH" $((SETTLE + COUNT + DETAIL + 5))) >"$out/bench.log" 2>&1 &
pid=$!

switches() {
    cat /proc/"$pid"/task/*/status 2>/dev/null \
        | awk '/^voluntary_ctxt_switches/ { s += $2 } /^nonvoluntary_ctxt_switches/ { s += $2 } END { print s + 0 }'
}
# "tid name switches" for each thread
thread_switches() {
    for task in /proc/"$pid"/task/*; do
        awk -v tid="${task##*/}" '/^Name:/ { name = $2 } /ctxt_switches/ { s += $2 }
            END { print tid, name, s + 0 }' "$task"/status 2>/dev/null || true
    done
}
per_second() { awk -v n="$1" -v s="$2" 'BEGIN { printf "%.1f", n / s }'; }

sleep "$SETTLE"
if ! kill -0 "$pid" 2>/dev/null; then cat "$out/bench.log" >&2; exit 1; fi
threads=$(ls /proc/"$pid"/task | wc -l)
before=$(switches)
thread_switches >"$out/threads-before.txt"
timeout -s INT "$COUNT" perf stat -x, -e raw_syscalls:sys_enter -p "$pid" -o "$out/stat.txt" || true
after=$(switches)
thread_switches >"$out/threads-after.txt"
timeout -s INT "$DETAIL" perf trace -s -o "$out/trace.txt" -e 'openat,write,writev' -p "$pid" >/dev/null 2>&1 || true
timeout -s INT 1 true
wait "$pid" || true

calls=$(awk -F, '/raw_syscalls:sys_enter/ { print $1 }' "$out/stat.txt")
printf 'threads: %d\n' "$threads"
printf 'wake-ups: %s per second (%d context switches in %d s)\n' \
    "$(per_second $((after - before)) "$COUNT")" $((after - before)) "$COUNT"
printf 'system calls: %s per second (%s in %d s)\n' "$(per_second "$calls" "$COUNT")" "$calls" "$COUNT"
echo "wake-ups per second, by thread:"
awk -v n="$COUNT" 'NR == FNR { start[$1] = $3; next }
    { d = $3 - start[$1]; if (d > 0) printf "  %-16s %6.2f\n", $2, d / n }' \
    "$out/threads-before.txt" "$out/threads-after.txt" | sort -k2 -rn
echo "opens and writes in $DETAIL s, by thread:"
awk '$2 ~ /^\([0-9]+\),$/ { name = $1 } $1 ~ /^(write|writev|openat)$/ { print "  " name ": " $1 " " $2 }' \
    "$out/trace.txt" || true
grep -E '^(quiet tracking|resident memory:)' "$out/bench.log" || true

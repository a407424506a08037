#!/usr/bin/env bash
# The system calls (strace -c), a profile (perf record) or the instructions (callgrind) of the
# client's roster refreshes only: bench_refresh signs in and waits, the tool is attached to all
# its threads (callgrind: its instrumentation is switched on), the refreshes run, the tool is
# stopped.
#
#   bench/core/refresh_trace.sh strace|perf|callgrind [refreshes] [unchanged|changed|none]
#                               [shown|hidden] [demo|20x50]
#
# Run from the source folder; KW_BUILD_DIR names the build folder (default build), KW_BENCH_BINARY
# another bench_refresh to run. strace's table goes to stdout; perf's data to
# $KW_TRACE_DIR/perf.data (default /tmp/refresh-trace), read with
# `perf report -i DIR/perf.data --no-children`; callgrind's totals to stdout, its data to
# $KW_TRACE_DIR/callgrind.out. Instruction counts do not depend on the machine's load: compare
# them with those of the same number of refreshes in "none" mode.
set -euo pipefail
tool=${1:?strace or perf}
refreshes=${2:-10}
mode=${3:-unchanged}
window=${4:-shown}
account=${5:-demo}
build=$(realpath "${KW_BUILD_DIR:-build}")
out=${KW_TRACE_DIR:-/tmp/refresh-trace}
mkdir -p "$out"

cd "$build"
rm -f "$out/go" "$out/bench.txt"
mkfifo "$out/go"
prefix=()
if [[ $tool == callgrind ]]; then
    prefix=(valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$out/callgrind.out")
fi
"${prefix[@]}" "${KW_BENCH_BINARY:-bench/core/bench_refresh}" "$refreshes" "$mode" "$window" hold "$account" \
    <"$out/go" >"$out/bench.txt" 2>&1 &
bench=$!
exec 3>"$out/go"
# Waits for a line of the benchmark's output.
await() {
    for _ in $(seq 1200); do
        grep -q "$1" "$out/bench.txt" && return 0
        kill -0 "$bench" 2>/dev/null || break
        sleep 0.1
    done
    cat "$out/bench.txt" >&2
    return 1
}
await '^pid ' || { echo "bench_refresh did not start" >&2; exit 1; }
pid=$(sed -n 's/^pid //p' "$out/bench.txt")

tids=$(ls /proc/"$pid"/task | paste -sd,)
case $tool in
strace)
    strace -f -c -o "$out/strace.txt" -p "$tids" &
    ;;
perf)
    perf record -q -g --call-graph dwarf -F 2000 -o "$out/perf.data" -p "$pid" &
    ;;
callgrind)
    callgrind_control -i on "$pid" >/dev/null
    ;;
*)
    echo "unknown tool $tool" >&2
    kill "$bench"
    exit 1
    ;;
esac
tracer=
[[ $tool == callgrind ]] || tracer=$!
sleep 2 # the tool is attached
echo go >&3
await '^done' || true
if [[ -n $tracer ]]; then
    kill -INT "$tracer"
    wait "$tracer" || true
else
    callgrind_control -i off "$pid" >/dev/null
fi
exec 3>&-
wait "$bench" || true
rm -f "$out/go"
cat "$out/bench.txt"
if [[ $tool == strace ]]; then cat "$out/strace.txt"; fi
if [[ $tool == callgrind ]]; then callgrind_annotate "$out/callgrind.out" | grep -m1 "PROGRAM TOTALS"; fi

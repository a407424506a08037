#!/usr/bin/env bash
# Grab + encode of a 3840x2160 desktop against scrot on the same desktop in the same run, from the
# source folder after a build:  bench/capture.sh [runs] [level]   (defaults: 3 runs, level 1)
# The server keeps the painted desktop (-noreset). For a photo-like and a flat desktop: scrot's wall/CPU time, the former whole grab with the
# toolkit's writer, and the banded grab + encode, with peak memory. Prints the figures.
set -uo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${KW_BUILD_DIR:-build}
RUNS=${1:-3}
LEVEL=${2:-1}
BENCH="$BUILD_DIR/bench/platform/bench_capture"
command -v scrot >/dev/null || { echo "capture.sh: scrot missing (scripts/install-deps.sh)" >&2; exit 1; }

display=""
for n in $(seq 140 199); do
    if [ ! -e "/tmp/.X${n}-lock" ] && [ ! -e "/tmp/.X11-unix/X${n}" ]; then display=$n; break; fi
done
[ -n "$display" ] || { echo "capture.sh: no free X display" >&2; exit 1; }
Xvfb ":$display" -screen 0 3840x2160x24 -nolisten tcp -noreset >/dev/null 2>&1 &
XVFB_PID=$!
out=$(mktemp -d)
cleanup() { kill "$XVFB_PID" 2>/dev/null || true; wait "$XVFB_PID" 2>/dev/null || true; rm -rf "$out"; }
trap cleanup EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display}" ] && break; sleep 0.1; done
export DISPLAY=":$display"

for desktop in photo flat; do
    "$BENCH" paint "$desktop" || { echo "capture.sh: cannot paint the desktop" >&2; exit 1; }
    echo "== $desktop desktop"
    for run in $(seq "$RUNS"); do
        /usr/bin/time -f "%e %U %S" -o "$out/time" scrot -o "$out/scrot.png" 2>/dev/null
        read -r wall user sys < "$out/time"
        echo "run $run scrot: $(awk -v w="$wall" -v u="$user" -v s="$sys" \
            'BEGIN { printf "%.0f ms (CPU %.0f)", w * 1000, (u + s) * 1000 }'); $(stat -c %s "$out/scrot.png") bytes"
        echo "run $run former: $("$BENCH" grab-whole 2>/dev/null)"
        echo "run $run banded: $("$BENCH" grab "$LEVEL" 2>/dev/null)"
    done
done

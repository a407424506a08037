#!/usr/bin/env bash
# The one test command: installs what is missing, builds, starts Xvfb, runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD_DIR=${KW_BUILD_DIR:-build}

scripts/install-deps.sh
scripts/build.sh -DKW_WERROR=ON

# A private X display on the first free number.
display=""
for n in $(seq 90 140); do
    if [ ! -e "/tmp/.X${n}-lock" ] && [ ! -e "/tmp/.X11-unix/X${n}" ]; then display=$n; break; fi
done
if [ -z "$display" ]; then echo "test.sh: no free X display" >&2; exit 1; fi
Xvfb ":$display" -screen 0 1920x1080x24 -nolisten tcp +extension XInputExtension \
    +extension MIT-SCREEN-SAVER >/dev/null 2>&1 &
XVFB_PID=$!
cleanup() { kill "$XVFB_PID" 2>/dev/null || true; wait "$XVFB_PID" 2>/dev/null || true; }
trap cleanup EXIT
for _ in $(seq 1 50); do
    [ -e "/tmp/.X11-unix/X${display}" ] && break
    sleep 0.1
done
export DISPLAY=":$display"

(cd "$BUILD_DIR" && ctest --output-on-failure -j2 "$@")

# A short fuzzing run of each target when clang is there (scripts/fuzz.sh for long runs).
scripts/fuzz.sh 8

#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under ASan/UBSan into build-fuzz/ (or
# $KW_FUZZ_BUILD_DIR) and runs each on its checked-in seeds for SECONDS (default 8) in total per
# target. Exits non-zero on any finding. Without clang it says so and does nothing.
# Long runs: scripts/fuzz.sh 3600
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
SECONDS_PER_TARGET=${1:-8}
BUILD_DIR=${KW_FUZZ_BUILD_DIR:-build-fuzz}
TARGETS=(fuzz_xmlanswerreader fuzz_storeformat fuzz_storeappend)

if ! command -v clang++ >/dev/null || ! command -v clang >/dev/null; then
    echo "fuzz.sh: clang not found, fuzz targets skipped"
    exit 0
fi

launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DKW_FUZZ=ON -DKW_BUILD_SERVICE=OFF -DKW_BUILD_BENCH=OFF \
    "${launcher[@]}" >/dev/null
cmake --build "$BUILD_DIR" -j2 --target "${TARGETS[@]}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export KW_FUZZ_DIR="$work/profile"
export QT_QPA_PLATFORM=offscreen
status=0
for target in "${TARGETS[@]}"; do
    seeds="$ROOT/tests/fuzz/corpus/${target#fuzz_}"
    [ -d "$seeds" ] || seeds="$ROOT/tests/fuzz/corpus/storeformat"
    mkdir -p "$work/$target"
    # New inputs go to the scratch folder; the checked-in seeds are only read.
    if ! "$BUILD_DIR/tests/fuzz/$target" -max_total_time="$SECONDS_PER_TARGET" -max_len=65536 \
        -artifact_prefix="$work/" "$work/$target" "$seeds" >"$work/$target.log" 2>&1; then
        echo "fuzz.sh: $target found a fault:"
        tail -40 "$work/$target.log"
        mkdir -p "$BUILD_DIR/findings"
        cp "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$BUILD_DIR/findings/" 2>/dev/null || true
        status=1
    else
        echo "fuzz.sh: $target: $(grep -Eo 'Done [0-9]+ runs' "$work/$target.log" | grep -Eo '[0-9]+') runs, no finding"
    fi
done
exit $status

#!/usr/bin/env bash
# Configures and builds everything into build/ (or $KW_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${KW_BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE:-RelWithDebInfo} \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON "$@"
cmake --build "$BUILD_DIR" -j"$(nproc)"

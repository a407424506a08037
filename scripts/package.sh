#!/usr/bin/env bash
# Builds the Debian packages kestrelworkshop-client_<version>_<arch>.deb and
# kestrelworkshop-service_<version>_<arch>.deb into build/packages/ (or $KW_BUILD_DIR/packages)
# and checks them with lintian. Uses the build tree of scripts/build.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${KW_BUILD_DIR:-build}
OUT="$BUILD_DIR/packages"

if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
    cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE:-RelWithDebInfo}
fi
cmake "$BUILD_DIR" >/dev/null
cmake --build "$BUILD_DIR" -j2 --target kestrelworkshop-client kestrelhook kestrelsound \
    kestrelworkshop-service kw_packaging_docs

rm -rf "$OUT"
mkdir -p "$OUT"
cpack --config "$BUILD_DIR/CPackConfig.cmake" -B "$OUT"
rm -rf "$OUT/_CPack_Packages"

status=0
for deb in "$OUT"/*.deb; do
    echo "package: $deb"
    if command -v lintian >/dev/null; then
        # errors fail the build; warnings are listed
        lintian --tag-display-limit 0 "$deb" || status=1
    fi
done
exit $status

#!/usr/bin/env bash
# Renders the application icon into the hicolor theme sizes the package installs.
# The rendered files are committed; run this only after changing src/resources/svg/title-icon.svg.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
SVG="$ROOT/src/resources/svg/title-icon.svg"
OUT="$ROOT/packaging/icons/hicolor"
NAME=com.kestrelworkshop.Client
mkdir -p "$OUT/scalable/apps"
cp "$SVG" "$OUT/scalable/apps/$NAME.svg"
for s in 16 22 24 32 48 64 128 256; do
    mkdir -p "$OUT/${s}x${s}/apps"
    rsvg-convert --width "$s" --height "$s" --format png "$SVG" --output "$OUT/${s}x${s}/apps/$NAME.png"
done

#!/usr/bin/env bash
# Renders the SVG sources in src/resources/svg/ to the pictures the resource file lists:
#   <name>.svg       -> design/<name>.png and design/<name>@2x.png (Qt picks the @2x file on 2x screens)
#   tray-<name>.svg  -> tray/<name>.ico (16, 24, 32, 48 and 256 pixels)
#   title-icon.svg   -> title/icon.ico (same sizes) and title/icon.png (256 pixels)
# The rendered files are committed; run this only after changing an SVG.
# Needs rsvg-convert (librsvg2-bin), ImageMagick's convert and the Noto Sans font (fonts-noto-core).
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
RES="$ROOT/src/resources"
SVG="$RES/svg"
ICO_SIZES=(16 24 32 48 256)
# popupBack.png gives the popup window its shape mask, which must match the window's size in
# device-independent pixels, so it has no 2x variant.
NO_2X=(popupBack)

for tool in rsvg-convert convert; do
    command -v "$tool" >/dev/null || { echo "render-resources: $tool is missing" >&2; exit 1; }
done

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# render <svg> <width> <height> <png>
render() {
    rsvg-convert --width "$2" --height "$3" --keep-aspect-ratio --format png "$1" --output "$4"
}

# size of an SVG from its width and height attributes
svg_size() {
    local w h
    w=$(grep -o -m1 'width="[0-9.]*"' "$1" | head -1 | tr -dc '0-9.')
    h=$(grep -o -m1 'height="[0-9.]*"' "$1" | head -1 | tr -dc '0-9.')
    echo "$w $h"
}

# make_ico <svg> <ico>
make_ico() {
    local parts=() s
    for s in "${ICO_SIZES[@]}"; do
        render "$1" "$s" "$s" "$tmp/ico-$s.png"
        parts+=("$tmp/ico-$s.png")
    done
    # Small sizes as BMP entries, 256 as a PNG entry (the usual modern ICO layout).
    convert "${parts[@]}" "$2"
}

mkdir -p "$RES/design" "$RES/tray" "$RES/title"

for svg in "$SVG"/*.svg; do
    name="$(basename "$svg" .svg)"
    case "$name" in
    tray-*)
        make_ico "$svg" "$RES/tray/${name#tray-}.ico"
        ;;
    title-icon)
        make_ico "$svg" "$RES/title/icon.ico"
        render "$svg" 256 256 "$RES/title/icon.png"
        ;;
    *)
        read -r w h < <(svg_size "$svg")
        render "$svg" "$w" "$h" "$RES/design/$name.png"
        if [[ " ${NO_2X[*]} " != *" $name "* ]]; then
            render "$svg" "$((w * 2))" "$((h * 2))" "$RES/design/$name@2x.png"
        fi
        ;;
    esac
done

# Strip timestamps and other chunks that change on every run, so unchanged pictures stay unchanged.
for png in "$RES"/design/*.png "$RES"/title/*.png; do
    convert "$png" -strip -define png:exclude-chunks=date,time "PNG32:$png"
done

echo "render-resources: done"

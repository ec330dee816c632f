#!/usr/bin/env bash
# Renders the application icon (res/icons/zelvan.svg) to the PNG sizes the
# desktop and the window use. The PNGs are committed, so building needs no
# SVG renderer; run this after changing the SVG (needs rsvg-convert from
# librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/.."
svg=res/icons/zelvan.svg
for size in 16 24 32 48 64 128 256; do
  dir=res/icons/hicolor/${size}x${size}/apps
  mkdir -p "$dir"
  rsvg-convert -w "$size" -h "$size" "$svg" -o "$dir/zelvan.png"
done
# The window icon compiled into the console.
cp res/icons/hicolor/64x64/apps/zelvan.png res/zelvan.png

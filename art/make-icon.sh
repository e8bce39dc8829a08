#!/usr/bin/env bash
# Draws the about box's icon (256 x 256 PNG) from app-icon.mvg with ImageMagick, and the installed icons from it.
set -euo pipefail
cd "$(dirname "$0")"
mkdir -p icons
# ImageMagick's policy refuses reading draw files by name: pass the primitives inline.
convert -size 256x256 xc:none -draw "$(grep -v -e '^#' -e '^viewbox' app-icon.mvg)" PNG32:../web/public/app-icon.png
# The installed icon in the hicolor theme: the same picture at the usual sizes.
for size in 16 24 32 48 64 128 256; do
  convert ../web/public/app-icon.png -strip -filter Lanczos -resize "${size}x${size}" PNG32:"icons/${size}.png"
done

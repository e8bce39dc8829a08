#!/usr/bin/env bash
# Draws the about box's icon (256 x 256 PNG) from app-icon.mvg with ImageMagick.
set -euo pipefail
cd "$(dirname "$0")"
# ImageMagick's policy refuses reading draw files by name: pass the primitives inline.
convert -size 256x256 xc:none -draw "$(grep -v -e '^#' -e '^viewbox' app-icon.mvg)" PNG32:../web/public/app-icon.png

#!/usr/bin/env bash
# Rasterises the HUD pictures drawn in tools/hud/*.svg into content/textures/
# with rsvg-convert (Debian's librsvg2-bin). Pictures meant to be tinted by
# their Image colour are drawn in white and greys. Same files on every run.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
for svg in "$here"/hud/*.svg; do
  name="$(basename "$svg" .svg)"
  rsvg-convert --format=png "$svg" -o "$here/../content/textures/$name.png"
done

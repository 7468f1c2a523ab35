#!/usr/bin/env bash
# Rasterises the HUD's sound button pictures from tools/hud/*.svg.
set -euo pipefail
cd "$(dirname "$0")/.."
for name in sound_on sound_off; do
  rsvg-convert -w 96 -h 96 "tools/hud/$name.svg" -o "content/textures/$name.png"
done

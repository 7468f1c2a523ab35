#!/bin/sh
# Writes the opening pictures of the stencils' paint masks from the stencils'
# own pictures: open (alpha 1) where the picture shows the dark shape, closed
# (alpha 0) on the light sheet around it. Run it again after the stencil
# pictures change, then the bake (see the README).
set -eu
cd "$(dirname "$0")/../content/textures"
mkdir -p openings
for shape in circle heart moon star; do
  convert "ref_$shape.png" -colorspace Gray -threshold 60% -negate \
    -alpha copy -fill white -colorize 100 -define png:color-type=6 "openings/$shape.png"
done

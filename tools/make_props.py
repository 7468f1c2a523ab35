#!/usr/bin/python3
"""Writes the beach's props into content/meshes/ as .glb files.

The lounger with its mattress and pillow, umbrella, towel, ball, bag and
flip-flops, the sun-cream bottle with its squeeze, the cream's stream and
marker, the reveal's light, confetti pieces, sea, sky and sun. All in the
game's space; the same run gives the same files.
"""

import math
import os
import sys

import numpy as np

TOOLS = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, TOOLS)
import glb  # noqa: E402
from shapes import (Shape, cylinder, disc, ellipsoid, grid, quad, superellipsoid,  # noqa: E402
                    turn_x, turn_y, turn_z)

MESHES = os.path.join(TOOLS, "..", "content", "meshes")

# The character lies on the mattress, whose top is at this height.
MATTRESS_TOP = 0.56


def lounger():
    mattress = superellipsoid((0.72, 0.08, 2.0), 0.2, 40, 12).moved((0, MATTRESS_TOP - 0.04, 0))
    pillow = superellipsoid((0.5, 0.07, 0.26), 0.35, 32, 12).moved((0, MATTRESS_TOP + 0.02, 0.86))
    shape = mattress + pillow
    for x in (-0.34, 0.34):
        shape = shape + superellipsoid((0.045, 0.05, 2.02), 0.15, 16, 8).moved((x, 0.455, 0))
        for z in (-0.88, 0.88):
            shape = shape + cylinder(0.022, 0.44, 12).moved((x, 0.0, z))
    return shape


def umbrella():
    pole = cylinder(0.022, 2.0, 12)
    canopy = grid(6, 48, lambda u, v: _canopy(u, v)).with_uvs(None)
    ribs = Shape()
    canopy = Shape(canopy.verts, canopy.tris, [(u, 0.5) for u in _canopy_u(6, 48)])
    tip = cylinder(0.03, 0.08, 8, 0.005).moved((0, 2.08, 0))
    return pole + canopy + ribs + tip


def _canopy(u, v):
    # Eight panels that sag a little between their ribs.
    phi = -2 * math.pi * u
    sag = 0.04 * abs(math.sin(phi * 4)) * v
    r = 1.0 * v
    return (r * math.cos(phi), 2.05 - 0.42 * v ** 1.3 - sag, r * math.sin(phi))


def _canopy_u(rows, columns):
    # Alternate panels pick the two halves of the stripe picture.
    out = []
    for r in range(rows + 1):
        for c in range(columns + 1):
            panel = int(c / columns * 8) % 2 if c < columns else 1
            out.append(0.25 + 0.5 * panel)
    return out


MESH_MAKERS = {
    "lounger": lounger,
}


def main():
    for name, make in MESH_MAKERS.items():
        glb.write(os.path.join(MESHES, name + ".glb"), make().glb(name))


if __name__ == "__main__":
    main()

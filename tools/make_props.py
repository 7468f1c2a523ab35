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
from shapes import Shape, cylinder, ellipsoid, grid, quad, superellipsoid, turn_y  # noqa: E402

MESHES = os.path.join(TOOLS, "..", "content", "meshes")

# The character lies on the mattress, whose top is at this height.
MATTRESS_TOP = 0.62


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
    """Pole and an eight-panel canopy; the panels alternate between the two
    halves of the stripe picture."""
    pole = cylinder(0.022, 2.0, 12).with_uvs(np.full((4 * 13 + 26, 2), 0.75)[:0])
    pole = Shape(pole.verts, pole.tris, np.full((len(pole.verts), 2), (0.75, 0.5)), pole.normals)
    columns, rows = 48, 6
    canopy = grid(rows, columns, _canopy)
    panel = np.array([(int(c / columns * 8) % 2) for r in range(rows + 1) for c in range(columns + 1)])
    canopy = Shape(canopy.verts, canopy.tris, np.stack([0.25 + 0.5 * panel, np.full(len(panel), 0.5)], 1))
    # The underside, so the canopy is not hollow from below.
    under = Shape(canopy.verts - (0, 0.006, 0), canopy.tris[:, ::-1], canopy.uvs)
    tip = cylinder(0.03, 0.08, 8, 0.005).moved((0, 2.0, 0))
    tip = Shape(tip.verts, tip.tris, np.full((len(tip.verts), 2), (0.75, 0.5)), tip.normals)
    return pole + canopy + under + tip


def _canopy(u, v):
    phi = -2 * math.pi * u
    sag = 0.05 * abs(math.sin(phi * 4)) * v
    r = 1.05 * v
    return (r * math.cos(phi), 2.05 - 0.45 * v ** 1.4 + sag * 0.5, r * math.sin(phi))


def ball():
    b = ellipsoid((0.15, 0.15, 0.15), 32, 16).moved((0, 0.15, 0))
    # Six coloured gores around, white caps: u picks the colour band.
    u = b.uvs[:, 0]
    v = b.uvs[:, 1]
    cap = (v < 0.12) | (v > 0.88)
    return Shape(b.verts, b.tris, np.stack([np.where(cap, 0.99, u), np.full(len(u), 0.5)], 1),
                 b.normals)


def towel():
    t = superellipsoid((0.75, 0.012, 1.6), 0.12, 24, 6).moved((0, 0.006, 0))
    # Stripes run across the towel: v along its length.
    return Shape(t.verts, t.tris, np.stack([t.verts[:, 0] / 0.75 + 0.5, t.verts[:, 2] / 1.6 + 0.5], 1),
                 t.normals)


def bag():
    body = superellipsoid((0.42, 0.3, 0.18), 0.3, 32, 12).moved((0, 0.15, 0))
    handles = Shape()
    for x in (-0.1, 0.1):
        pts = [(x, 0.28 + 0.12 * math.sin(math.pi * i / 8), -0.06 + 0.12 * i / 8) for i in range(9)]
        for a, b in zip(pts, pts[1:]):
            handles = handles + _rod(a, b, 0.01)
    return body + handles


def _rod(a, b, r, segments=8):
    a, b = np.asarray(a, float), np.asarray(b, float)
    axis = b - a
    length = np.linalg.norm(axis)
    c = cylinder(r, length, segments, caps=False)
    # Turn +Y onto the rod's axis.
    y = axis / length
    x = np.cross(y, (0, 0, 1.0)) if abs(y[2]) < 0.9 else np.cross(y, (1.0, 0, 0))
    x /= np.linalg.norm(x)
    z = np.cross(x, y)
    turn = np.stack([x, y, z], axis=1)
    return c.moved(a, turn=turn)


def flip_flop(side):
    sole = superellipsoid((0.1, 0.018, 0.27), 0.3, 24, 6).moved((0, 0.009, 0))
    strap = Shape()
    post = (0.0, 0.02, 0.07)
    for end in ((-0.045, 0.02, -0.02), (0.045, 0.02, -0.02)):
        mid = ((post[0] + end[0]) / 2, 0.045, (post[2] + end[2]) / 2)
        strap = strap + _rod(post, mid, 0.008) + _rod(mid, end, 0.008)
    return sole + strap


def flip_flops():
    left = flip_flop(-1).moved((-0.07, 0, 0), turn=turn_y(-8))
    right = flip_flop(1).moved((0.08, 0, 0.04), turn=turn_y(12))
    return left + right


def starfish():
    verts, tris = [(0, 0.03, 0)], []
    n = 60
    for i in range(n):
        a = 2 * math.pi * i / n
        r = 0.06 + 0.1 * (0.5 + 0.5 * math.cos(5 * a)) ** 1.5
        verts.append((r * math.cos(a), 0.004, r * math.sin(a)))
    for i in range(n):
        tris.append((0, 1 + (i + 1) % n, 1 + i))
    top = Shape(verts, tris)
    # Puff the middle: lift the inner ring of a second, smaller copy.
    inner = Shape([(0, 0.035, 0)] + [(v[0] * 0.45, 0.022, v[2] * 0.45) for v in verts[1:]], tris)
    return top + inner


def sun_cream():
    """A tube of sun cream standing on its cap: round under the cap, pressed
    flat and wider towards its crimped end, so that held over the body (seen
    side on) it reads as a tube, not a capsule. The squeeze pinches its middle."""
    body = superellipsoid((0.1, 0.2, 0.06), 0.45, 32, 16)
    t = np.clip((body.verts[:, 1] + 0.1) / 0.2, 0, 1)  # 0 at the crimp, 1 under the cap
    flat = body.verts * np.stack([0.35 + 0.65 * t ** 0.6, np.ones_like(t), 1.4 - 0.4 * t], 1)
    body = Shape(flat, body.tris, body.uvs, None)
    crimp = superellipsoid((0.04, 0.016, 0.088), 0.2, 16, 6).moved((0, -0.096, 0))
    cap = cylinder(0.04, 0.06, 16).moved((0, 0.09, 0))
    nozzle = cylinder(0.014, 0.026, 12, 0.007).moved((0, 0.15, 0))
    label_u = np.clip(body.verts[:, 0] / 0.1 + 0.5, 0, 1)
    label_v = np.clip(body.verts[:, 1] / 0.2 + 0.5, 0, 1)
    body = Shape(body.verts, body.tris, np.stack([label_u * 0.5, label_v], 1), body.normals)
    cap = Shape(cap.verts, cap.tris, np.full((len(cap.verts), 2), (0.75, 0.5)), cap.normals)
    nozzle = Shape(nozzle.verts, nozzle.tris, np.full((len(nozzle.verts), 2), (0.75, 0.5)),
                   nozzle.normals)
    crimp = Shape(crimp.verts, crimp.tris, np.full((len(crimp.verts), 2), (0.75, 0.5)),
                  crimp.normals)
    bottle = body + crimp + cap + nozzle
    squeeze = np.zeros_like(bottle.verts)
    middle = np.exp(-((bottle.verts[:, 1] + 0.01) / 0.07) ** 2)
    squeeze[:, 2] = -bottle.verts[:, 2] * 0.55 * middle
    squeeze[:, 0] = bottle.verts[:, 0] * 0.12 * middle
    mesh = bottle.glb("sun_cream")
    mesh.add_target("Squeeze", squeeze)
    return mesh


def flat_quad(width, height):
    """Lying in the XY plane, facing -Z, as the runtime's own quads do."""
    return quad(width, height)


def sea():
    # A wide band beyond the sand, the far edge bending down out of sight.
    s = grid(4, 8, lambda u, v: ((u - 0.5) * 60, -0.02 - 0.3 * v ** 2, 6.5 + 40 * v))
    return Shape(s.verts, s.tris[:, ::-1], np.stack([s.uvs[:, 0] * 6, s.uvs[:, 1]], 1))


def sand():
    s = grid(2, 2, lambda u, v: ((u - 0.5) * 30, 0.0, -8 + 15 * v))
    return Shape(s.verts, s.tris[:, ::-1], s.uvs * (12, 6))


def sky():
    # A tall band far off, facing the camera; its picture fades to warm haze
    # at the horizon.
    s = grid(1, 1, lambda u, v: ((u - 0.5) * 160, -2 + 60 * v, 45))
    return Shape(s.verts, s.tris[:, ::-1], s.uvs)


def confetti():
    return flat_quad(0.045, 0.025) + flat_quad(0.025, 0.045).moved(turn=turn_y(90))


MESH_MAKERS = {
    "lounger": lounger,
    "umbrella": umbrella,
    "ball": ball,
    "towel": towel,
    "bag": bag,
    "flip_flops": flip_flops,
    "starfish": starfish,
    "sun_cream": sun_cream,
    "sea": sea,
    "sand": sand,
    "sky": sky,
    "confetti": confetti,
    "glow": lambda: flat_quad(1.0, 1.0),
    "marker": lambda: flat_quad(0.08, 0.08),
    "cream_drop": lambda: ellipsoid((0.014, 0.03, 0.014), 12, 8),
}


def main():
    for name, make in MESH_MAKERS.items():
        made = make()
        mesh = made if isinstance(made, glb.GlbMesh) else made.glb(name)
        glb.write(os.path.join(MESHES, name + ".glb"), mesh)


if __name__ == "__main__":
    main()

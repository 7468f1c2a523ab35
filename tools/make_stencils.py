#!/usr/bin/python3
"""Writes the stencil designs: for each, a thin sheet with the opening cut out
(content/meshes/stencil_NAME.glb), the opening picture the paint mask reads
(content/textures/openings/NAME.png: alpha above one half is open), a
material, and the template in content/templates/stencils/NAME.json. The
levels' reference pictures of the tan are drawn by `suntan --bake-references`.

Every design is a signed distance in the sheet's square, -1..1 on both axes,
negative inside the opening; the mesh and the mask both come from it, so they
always agree. The designs only made levels use are lighter: one flat square
shared by all (content/meshes/stencil_sheet.glb) and a picture of each sheet
with its hole clear (content/textures/sheets/NAME.png), which is both what is
drawn (see-through where clear) and the mask (openWhereClear). Templates already there keep the fields others set
(the bake's counts, the paint mask): only the art's paths are written into
them. The same run gives the same files.
"""

import json
import math
import os
import sys

import numpy as np

TOOLS = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, TOOLS)
import glb  # noqa: E402
import pngs  # noqa: E402

CONTENT = os.path.join(TOOLS, "..", "content")
SHEET = 0.18  # metres, the sheet's side
THICKNESS = 0.003
GRID = 22

# --- 2D signed distances, p is an (n, 2) array -----------------------------


def circle(p, c, r):
    return np.hypot(p[:, 0] - c[0], p[:, 1] - c[1]) - r


def ellipse(p, c, r, angle=0.0):
    # Not an exact distance, but smooth and right in sign, which is all that
    # the mask and the edge snapping need.
    ca, sa = math.cos(angle), math.sin(angle)
    x = (p[:, 0] - c[0]) * ca + (p[:, 1] - c[1]) * sa
    y = -(p[:, 0] - c[0]) * sa + (p[:, 1] - c[1]) * ca
    k = np.hypot(x / r[0], y / r[1])
    return (k - 1) * min(r)


def segment(p, a, b, r):
    a, b = np.asarray(a, float), np.asarray(b, float)
    pa, ba = p - a, b - a
    h = np.clip((pa @ ba) / (ba @ ba), 0, 1)
    return np.linalg.norm(pa - h[:, None] * ba, axis=1) - r


def polygon(p, points):
    v = np.asarray(points, float)
    d = np.full(len(p), np.inf)
    inside = np.zeros(len(p), bool)
    for i in range(len(v)):
        a, b = v[i], v[i - 1]
        e, w = b - a, p - a
        h = np.clip((w @ e) / (e @ e), 0, 1)
        d = np.minimum(d, np.linalg.norm(w - h[:, None] * e, axis=1))
        crosses = (a[1] > p[:, 1]) != (b[1] > p[:, 1])
        x_at = a[0] + (p[:, 1] - a[1]) * (b[0] - a[0]) / (b[1] - a[1] + 1e-12)
        inside ^= crosses & (p[:, 0] < x_at)
    return np.where(inside, -d, d)


def rounded_box(p, half, r):
    q = np.abs(p) - (np.asarray(half) - r)
    return np.linalg.norm(np.maximum(q, 0), axis=1) + np.minimum(np.max(q, axis=1), 0) - r


def union(*ds):
    return np.minimum.reduce(ds)


def cut(a, b):
    return np.maximum(a, -b)


# --- the designs -----------------------------------------------------------


def heart(p):
    t = np.linspace(0, 2 * math.pi, 120, endpoint=False)
    x = 16 * np.sin(t) ** 3
    y = 13 * np.cos(t) - 5 * np.cos(2 * t) - 2 * np.cos(3 * t) - np.cos(4 * t)
    return polygon(p, np.stack([x, y + 2.5], axis=1) / 22.0)


def star_points(n, outer, inner, turn=math.pi / 2):
    a = turn + np.arange(2 * n) * math.pi / n
    r = np.where(np.arange(2 * n) % 2 == 0, outer, inner)
    return np.stack([r * np.cos(a), r * np.sin(a)], axis=1)


def star(p):
    return polygon(p, star_points(5, 0.74, 0.3) + (0, -0.04))


def moon(p):
    return cut(circle(p, (0, 0), 0.66), circle(p, (0.32, 0.2), 0.52))


def sun(p):
    rays = [segment(p, 0.48 * np.array((math.cos(a), math.sin(a))),
                    0.72 * np.array((math.cos(a), math.sin(a))), 0.065)
            for a in np.arange(8) * math.pi / 4]
    return union(circle(p, (0, 0), 0.36), *rays)


def bolt(p):
    return polygon(p, [(0.08, 0.8), (-0.52, -0.1), (-0.08, -0.1), (-0.26, -0.8),
                       (0.52, 0.16), (0.08, 0.16), (0.36, 0.8)][::-1])


def flower(p):
    petals = [circle(p, 0.4 * np.array((math.cos(a), math.sin(a))), 0.25)
              for a in math.pi / 2 + np.arange(5) * 2 * math.pi / 5]
    return cut(union(*petals), circle(p, (0, 0), 0.13))


def butterfly(p):
    wings = [ellipse(p, (s * 0.34, 0.24), (0.3, 0.24), s * 0.5) for s in (-1, 1)]
    wings += [ellipse(p, (s * 0.26, -0.3), (0.2, 0.17), -s * 0.6) for s in (-1, 1)]
    body = segment(p, (0, -0.5), (0, 0.42), 0.065)
    return union(*wings, body)


def anchor(p):
    ring = np.abs(circle(p, (0, 0.58), 0.13)) - 0.065
    shaft = segment(p, (0, 0.45), (0, -0.62), 0.085)
    bar = segment(p, (-0.32, 0.3), (0.32, 0.3), 0.075)
    arc = np.maximum(np.abs(circle(p, (0, -0.12), 0.52)) - 0.085, p[:, 1] + 0.12)
    tips = [polygon(p, [(s * 0.7, -0.0), (s * 0.38, -0.24), (s * 0.62, -0.34)]) for s in (-1, 1)]
    return union(ring, shaft, bar, arc, *tips)


def crown(p):
    return polygon(p, [(-0.66, -0.5), (0.66, -0.5), (0.72, 0.48), (0.36, 0.05), (0.0, 0.66),
                       (-0.36, 0.05), (-0.72, 0.48)][::-1])


def note(p):
    head = ellipse(p, (-0.2, -0.44), (0.32, 0.24), 0.45)
    stem = segment(p, (0.04, -0.4), (0.04, 0.7), 0.09)
    flag = polygon(p, [(0.0, 0.78), (0.52, 0.46), (0.48, 0.14), (0.06, 0.38)][::-1])
    return union(head, stem, flag)


def paw(p):
    pad = ellipse(p, (0, -0.3), (0.36, 0.29))
    toes = [ellipse(p, (x, y), (0.13, 0.17), -x * 0.8)
            for x, y in ((-0.5, 0.12), (-0.19, 0.42), (0.19, 0.42), (0.5, 0.12))]
    return union(pad, *toes)


def round_dot(p):
    return circle(p, (0, 0), 0.6)


def seven(p):
    return union(segment(p, (-0.46, 0.58), (0.46, 0.58), 0.14),
                 segment(p, (0.46, 0.58), (-0.12, -0.66), 0.14))


# The designs only made levels use: every one a chunky opening, unlike every
# other at the strip's size (suntan's maker holds any two under 0.8 of
# overlap over union).


def drop(p):
    return union(circle(p, (0, -0.22), 0.44),
                 polygon(p, [(0, 0.78), (-0.4, -0.06), (0.4, -0.06)][::-1]))


def leaf(p):
    blade = np.maximum(circle(p, (0.34, -0.34), 0.84), circle(p, (-0.34, 0.34), 0.84))
    return union(blade, segment(p, (-0.5, -0.5), (-0.7, -0.7), 0.07))


def fish(p):
    body = ellipse(p, (0.12, 0), (0.5, 0.3))
    tail = polygon(p, [(-0.3, 0), (-0.74, 0.34), (-0.74, -0.34)][::-1])
    return cut(union(body, tail), circle(p, (0.36, 0.08), 0.07))


def cloud(p):
    return union(circle(p, (-0.34, -0.1), 0.3), circle(p, (0.0, 0.12), 0.38),
                 circle(p, (0.36, -0.08), 0.3), rounded_box(p + (0, 0.22), (0.62, 0.16), 0.14))


def diamond(p):
    return polygon(p, [(0, 0.78), (-0.56, 0), (0, -0.78), (0.56, 0)][::-1])


def triangle(p):
    return polygon(p, [(0, 0.7), (-0.72, -0.56), (0.72, -0.56)][::-1])



def cross(p):
    return union(rounded_box(p, (0.66, 0.22), 0.06), rounded_box(p, (0.22, 0.66), 0.06))


def ring(p):
    return np.abs(circle(p, (0, 0), 0.5)) - 0.17


def arrow(p):
    return polygon(p, [(0.74, 0), (0.1, 0.58), (0.1, 0.22), (-0.7, 0.22), (-0.7, -0.22),
                       (0.1, -0.22), (0.1, -0.58)][::-1])


def apple(p):
    fruit = union(circle(p, (-0.2, -0.1), 0.46), circle(p, (0.2, -0.1), 0.46))
    return union(cut(fruit, circle(p, (0, 0.44), 0.14)),
                 ellipse(p, (0.2, 0.58), (0.18, 0.09), 0.6))


def cat(p):
    head = ellipse(p, (0, -0.2), (0.5, 0.4))
    ears = [polygon(p, [(s * 0.5, 0.0), (s * 0.6, 0.74), (s * 0.06, 0.2)][:: s]) for s in (-1, 1)]
    return union(head, *ears)


def house(p):
    return union(polygon(p, [(0, 0.74), (-0.7, 0.1), (0.7, 0.1)][::-1]),
                 cut(rounded_box(p + (0, 0.3), (0.5, 0.42), 0.04),
                     rounded_box(p + (0, 0.54), (0.13, 0.2), 0.03)))


def tree(p):
    tiers = [polygon(p, [(0, top), (-w, top - 0.62), (w, top - 0.62)][::-1])
             for top, w in ((0.8, 0.4), (0.46, 0.56), (0.1, 0.7))]
    return union(*tiers, segment(p, (0, -0.5), (0, -0.76), 0.12))


def mushroom(p):
    cap = np.maximum(circle(p, (0, 0.0), 0.7), -(p[:, 1] - 0.0))
    return union(cap, rounded_box(p + (0, 0.36), (0.2, 0.38), 0.1))


def clover(p):
    leaves = [circle(p, 0.3 * np.array((math.cos(a), math.sin(a))) + (0, 0.12), 0.27)
              for a in math.pi / 2 + np.arange(3) * 2 * math.pi / 3]
    return union(*leaves, segment(p, (0, -0.1), (0.16, -0.76), 0.07))


def bell(p):
    dome = union(circle(p, (0, 0.22), 0.4), polygon(p, [(-0.4, 0.22), (0.4, 0.22), (0.6, -0.46),
                                                        (-0.6, -0.46)][::-1]))
    return union(dome, circle(p, (0, -0.6), 0.14), circle(p, (0, 0.68), 0.09))


def mug(p):
    cup = rounded_box(p - (-0.14, -0.04), (0.44, 0.56), 0.1)
    handle = np.abs(ellipse(p, (0.34, 0.0), (0.32, 0.28))) - 0.08
    return union(cup, handle)


def umbrella(p):
    canopy = np.maximum(circle(p, (0, 0.02), 0.72), -p[:, 1] + 0.02)
    scallops = [circle(p, (x, 0.02), 0.18) for x in (-0.36, 0.0, 0.36)]
    return union(cut(canopy, union(*scallops)), segment(p, (0, 0.1), (0, -0.56), 0.07),
                 np.abs(circle(p, (0.14, -0.56), 0.14)) - 0.07)


def bone(p):
    knobs = [circle(p, (x, y), 0.2) for x in (-0.5, 0.5) for y in (-0.16, 0.16)]
    return union(*knobs, segment(p, (-0.5, 0), (0.5, 0), 0.15))


def candy(p):
    ends = [polygon(p, [(s * 0.3, 0), (s * 0.78, 0.36), (s * 0.78, -0.36)][:: -s]) for s in (-1, 1)]
    return union(circle(p, (0, 0), 0.36), *ends)


def rocket(p):
    hull = ellipse(p, (0, 0.06), (0.24, 0.66))
    fins = [polygon(p, [(s * 0.16, -0.12), (s * 0.5, -0.62), (s * 0.16, -0.5)][:: -s])
            for s in (-1, 1)]
    return cut(union(hull, *fins), circle(p, (0, 0.22), 0.1))


def boat(p):
    hull = polygon(p, [(-0.74, -0.2), (0.74, -0.2), (0.46, -0.62), (-0.46, -0.62)][::-1])
    sail = polygon(p, [(0.06, 0.78), (0.06, -0.1), (0.6, -0.1)][::-1])
    return union(hull, sail, polygon(p, [(-0.06, 0.6), (-0.06, -0.1), (-0.5, -0.1)]))



def eight(p):
    return union(circle(p, (0, 0.34), 0.34), circle(p, (0, -0.34), 0.4))


def kite(p):
    return union(polygon(p, [(0, 0.76), (-0.46, 0.26), (0, -0.5), (0.46, 0.26)][::-1]),
                 segment(p, (0, -0.5), (-0.2, -0.78), 0.06))



def cherry(p):
    return union(circle(p, (-0.34, -0.4), 0.28), circle(p, (0.34, -0.28), 0.28),
                 segment(p, (-0.3, -0.2), (0.1, 0.66), 0.06), segment(p, (0.3, -0.06), (0.1, 0.66),
                                                                      0.06),
                 ellipse(p, (0.32, 0.62), (0.22, 0.1), -0.3))


def rainbow(p):
    return np.maximum(np.abs(circle(p, (0, -0.3), 0.56)) - 0.2, -(p[:, 1] + 0.3))


def glasses(p):
    return union(circle(p, (-0.38, -0.04), 0.3), circle(p, (0.38, -0.04), 0.3),
                 segment(p, (-0.2, 0.1), (0.2, 0.1), 0.07))


def tshirt(p):
    return polygon(p, [(-0.26, 0.6), (-0.74, 0.34), (-0.56, 0.04), (-0.38, 0.14), (-0.38, -0.66),
                       (0.38, -0.66), (0.38, 0.14), (0.56, 0.04), (0.74, 0.34), (0.26, 0.6),
                       (0.0, 0.44)][::-1])


DESIGNS = {
    "heart": (heart, "#fbe3ec"),
    "star": (star, "#fff1c2"),
    "moon": (moon, "#e3e8fb"),
    "sun": (sun, "#ffe2b8"),
    "bolt": (bolt, "#fff6b0"),
    "flower": (flower, "#fde0f4"),
    "butterfly": (butterfly, "#e0f4fb"),
    "anchor": (anchor, "#dce9f7"),
    "crown": (crown, "#fff0c8"),
    "note": (note, "#e9e0fb"),
    "paw": (paw, "#f6e6d6"),
    "seven": (seven, "#e0f7e6"),
    "circle": (round_dot, "#f7f2e0"),
}
MADE_LEVEL_DESIGNS = {
    "drop": (drop, "#dff3fb"),
    "leaf": (leaf, "#e2f6d8"),
    "fish": (fish, "#ffe6d0"),
    "cloud": (cloud, "#eef2f8"),
    "diamond": (diamond, "#e6f0ff"),
    "triangle": (triangle, "#fbeed6"),
    "cross": (cross, "#ffe0e0"),
    "ring": (ring, "#fff4d6"),
    "arrow": (arrow, "#dcf5ee"),
    "apple": (apple, "#ffe0dc"),
    "cat": (cat, "#f4ece0"),
    "house": (house, "#fbe9d9"),
    "tree": (tree, "#dcf2dc"),
    "mushroom": (mushroom, "#fde3e3"),
    "clover": (clover, "#e0f7d8"),
    "bell": (bell, "#fff3c4"),
    "mug": (mug, "#e8e4f7"),
    "umbrella": (umbrella, "#fde0ef"),
    "bone": (bone, "#f7f3ea"),
    "candy": (candy, "#ffe0f0"),
    "rocket": (rocket, "#e4ecfb"),
    "boat": (boat, "#dcefff"),
    "eight": (eight, "#f1e4fb"),
    "kite": (kite, "#ffead6"),
    "cherry": (cherry, "#ffdede"),
    "rainbow": (rainbow, "#fff0e0"),
    "glasses": (glasses, "#e6eef6"),
    "tshirt": (tshirt, "#dff0fb"),
}
DESIGNS.update(MADE_LEVEL_DESIGNS)

# --- the sheet -------------------------------------------------------------


def sheet_distance(shape):
    """Solid where negative: the rounded sheet without the opening."""
    return lambda p: cut(rounded_box(p, (1.0, 1.0), 0.14), shape(p))


def snap(points, f, steps=6):
    for _ in range(steps):
        value = f(points)
        grad = np.zeros_like(points)
        for k in range(2):
            step = np.zeros(2)
            step[k] = 1e-4
            grad[:, k] = (f(points + step) - value) / 1e-4
        points = points - value[:, None] * grad / np.maximum((grad ** 2).sum(1, keepdims=True), 1e-9)
    return points


def sheet_mesh(shape, name):
    f = sheet_distance(shape)
    n = GRID
    coords = np.linspace(-1.0, 1.0, n + 1)
    gx, gy = np.meshgrid(coords, coords)
    flat = np.stack([gx.ravel(), gy.ravel()], axis=1)
    tris = []
    for r in range(n):
        for c in range(n):
            a = r * (n + 1) + c
            # Each cell split along the diagonal that follows the edge best.
            if (r + c) % 2:
                tris += [(a, a + n + 1, a + n + 2), (a, a + n + 2, a + 1)]
            else:
                tris += [(a, a + n + 1, a + 1), (a + 1, a + n + 1, a + n + 2)]
    tris = np.array(tris)
    kept = f(flat[tris].mean(axis=1)) <= 0
    edge_count = {}
    for t in tris[kept]:
        for u, v in ((t[0], t[1]), (t[1], t[2]), (t[2], t[0])):
            key = (min(u, v), max(u, v))
            edge_count[key] = edge_count.get(key, 0) + 1
    rim = [(u, v) for t in tris[kept] for u, v in ((t[0], t[1]), (t[1], t[2]), (t[2], t[0]))
           if edge_count[(min(u, v), max(u, v))] == 1]
    on_rim = np.unique(np.array(rim).ravel())
    flat = flat.copy()
    flat[on_rim] = snap(flat[on_rim], f)
    used = np.unique(tris[kept])
    remap = -np.ones(len(flat), np.int64)
    remap[used] = np.arange(len(used))
    xy = flat[used] * SHEET / 2
    front = np.column_stack([xy, np.full(len(xy), -THICKNESS / 2)])
    # The grid faces -Z, the side the camera and the body see; behind it only
    # the rim's back edge is needed, for the walls.
    face_tris = remap[tris[kept]]
    rim_front = remap[on_rim]
    back_of = {int(v): len(front) + i for i, v in enumerate(rim_front)}
    back = front[rim_front] + (0, 0, THICKNESS)
    wall = [(remap[u], remap[v], back_of[remap[v]], back_of[remap[u]]) for u, v in rim]
    wall_tris = [(a, b, c) for a, b, c, d in wall] + [(a, c, d) for a, b, c, d in wall]
    verts = np.concatenate([front, back])
    all_tris = np.concatenate([face_tris, np.array(wall_tris)[:, ::-1]])
    # Plain colours: no texture coordinates to store.
    mesh = glb.GlbMesh(verts, all_tris.reshape(-1), None, None, name=name)
    return mesh


def picture(shape, size, inside, outside):
    coords = (np.arange(size) + 0.5) / size * 2 - 1
    gx, gy = np.meshgrid(coords, -coords)  # the picture's top row is v = 1
    d = shape(np.stack([gx.ravel(), gy.ravel()], axis=1)).reshape(size, size)
    # A texel of antialiasing along the edge, then the alpha made hard at its
    # half: the mask reads only which side of one half a texel's alpha is,
    # and a picture of two alphas packs in a quarter of the bytes.
    t = np.clip(0.5 - d / (2.0 / size), 0, 1)[..., None]
    out = np.round(np.asarray(outside, float) * (1 - t) + np.asarray(inside, float) * t)
    out[..., 3] = np.where(out[..., 3] > 127, 255, 0)
    return out.astype(np.uint8)


def flat_sheet():
    """One square facing -Z with texture coordinates, u along +X and v along +Y
    as the mask reads: the designs only made levels use share it and cut
    their holes with their pictures (a fraction of a cut mesh's bytes)."""
    h = SHEET / 2
    z = -THICKNESS / 2
    corners = [(-h, -h, z), (h, -h, z), (-h, h, z), (h, h, z)]
    uvs = [(0, 0), (1, 0), (0, 1), (1, 1)]
    return glb.GlbMesh(corners, [0, 2, 1, 1, 2, 3], None, uvs, name="stencil_sheet")


# --- templates -------------------------------------------------------------


def template(name, existing, flat=False):
    title = "Stencil" + name[0].upper() + name[1:]
    mesh = "meshes/stencil_sheet.glb" if flat else f"meshes/stencil_{name}.glb"
    shadow = f"materials/stencil_{name}_shadow.json" if flat else "materials/stencil_shadow.json"
    if existing is None:
        existing = {
            "name": title, "tag": "Stencil",
            "components": [
                {"type": "BoxCollider", "fields": {"size": [SHEET, SHEET, 0.02]}},
                {"type": "PaintMask", "enabled": False, "fields": {}},
                {"type": "StencilController",
                 "fields": {"isStencilActive": False, "stencilMeshObj": "Mesh", "shadow": "Shadow",
                            "currentStencil": {"characterUVCounts": [0, 0]}}},
            ],
            "children": [
                {"name": "Mesh", "components": [{"type": "MeshRenderer", "fields": {}}]},
                {"name": "Shadow", "position": [0.012, -0.012, 0.004],
                 "components": [{"type": "MeshRenderer", "fields": {"castShadows": False}}]},
            ],
        }
    for child in existing["children"]:
        fields = next(c for c in child["components"] if c["type"] == "MeshRenderer")["fields"]
        fields["mesh"] = mesh
        fields["materials"] = [f"materials/stencil_{name}.json" if child["name"] == "Mesh"
                               else shadow]
    if not any(c["type"] == "PaintMask" for c in existing["components"]):
        existing["components"].insert(1, {"type": "PaintMask", "enabled": False, "fields": {}})
    for component in existing["components"]:
        if component["type"] == "BoxCollider":
            component["fields"]["size"] = [SHEET, SHEET, 0.02]
        if component["type"] == "PaintMask":
            fields = component["fields"]
            fields["opening"] = (f"textures/sheets/{name}.png" if flat
                                 else f"textures/openings/{name}.png")
            fields["size"] = [SHEET, SHEET]
            if flat:
                fields["openWhereClear"] = True
    return existing


def dump(value, indent=0):
    """JSON in the content's own style: short lists and objects on one line."""
    flat = json.dumps(value)
    if len(flat) + indent <= 96 or not isinstance(value, (dict, list)):
        return flat
    pad = " " * (indent + 2)
    if isinstance(value, list):
        items = [pad + dump(v, indent + 2) for v in value]
        return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"
    items = [pad + json.dumps(k) + ": " + dump(v, indent + 2) for k, v in value.items()]
    return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"


def main():
    glb.write(os.path.join(CONTENT, "meshes", "stencil_sheet.glb"), flat_sheet(),
              position_bits=12, uv_bits=12)
    os.makedirs(os.path.join(CONTENT, "textures", "sheets"), exist_ok=True)
    for name, (shape, colour) in DESIGNS.items():
        flat = name in MADE_LEVEL_DESIGNS
        material = {"color": colour}
        if flat:
            # The sheet's picture, the hole clear: drawn see-through, and the
            # mask reads it the other way round. 96 texels over the sheet are
            # about as fine as the skin's own texels under it.
            pngs.write(os.path.join(CONTENT, "textures", "sheets", f"{name}.png"),
                       picture(shape, 96, (255, 255, 255, 0), (255, 255, 255, 255)))
            picture_path = f"textures/sheets/{name}.png"
            material = {"color": colour, "texture": picture_path, "transparent": True}
            with open(os.path.join(CONTENT, "materials", f"stencil_{name}_shadow.json"),
                      "w") as out:
                out.write(json.dumps({"color": [0, 0, 0, 0.3], "texture": picture_path,
                                      "transparent": True}) + "\n")
        else:
            glb.write(os.path.join(CONTENT, "meshes", f"stencil_{name}.glb"),
                      sheet_mesh(shape, f"stencil_{name}"), position_bits=12, uv_bits=12)
            pngs.write(os.path.join(CONTENT, "textures", "openings", f"{name}.png"),
                       picture(shape, 128, (255, 255, 255, 255), (255, 255, 255, 0)))
        with open(os.path.join(CONTENT, "materials", f"stencil_{name}.json"), "w") as out:
            out.write(json.dumps(material) + "\n")
        path = os.path.join(CONTENT, "templates", "stencils", f"{name}.json")
        existing = None
        if os.path.exists(path):
            with open(path) as f:
                existing = json.load(f)
        with open(path, "w") as out:
            out.write(dump(template(name, existing, flat)) + "\n")


if __name__ == "__main__":
    main()

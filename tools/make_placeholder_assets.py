#!/usr/bin/env python3
"""Writes the placeholder meshes and pictures of the game scene into content/.

Simple shapes stand in for the modelled ones: an ellipsoid body, a swimsuit
band with the four blend shapes that take it off, hair styles, the lounger,
flat stencils, the sun-cream bottle with its squeeze shape, and a few props.
The pictures are flat or patterned PNGs written without any imaging library.

Run it from anywhere; it writes next to itself, into ../content. The output is
the same on every run, so regenerating changes nothing unless this file did.
"""

import json
import math
import os
import struct
import zlib

CONTENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")


# --- meshes ------------------------------------------------------------------


class MeshData:
    def __init__(self):
        self.positions = []
        self.normals = []
        self.uvs = []
        self.triangles = []
        self.blend_shapes = []

    def vertex(self, p, n, uv):
        self.positions.append(p)
        self.normals.append(n)
        self.uvs.append(uv)
        return len(self.positions) - 1

    def add_blend_shape(self, name, delta_of):
        deltas = [delta_of(i, p) for i, p in enumerate(self.positions)]
        self.blend_shapes.append((name, deltas))

    def to_json(self):
        def flat(vectors):
            return [round(c, 5) for v in vectors for c in v]

        out = {
            "positions": flat(self.positions),
            "normals": flat(self.normals),
            "uvs": flat(self.uvs),
            "triangles": self.triangles,
        }
        if self.blend_shapes:
            out["blendShapes"] = [
                {"name": name, "deltaPositions": flat(deltas)} for name, deltas in self.blend_shapes
            ]
        return out


def normalise(v):
    length = math.sqrt(sum(c * c for c in v)) or 1.0
    return tuple(c / length for c in v)


def ellipsoid(radii, center=(0.0, 0.0, 0.0), segments=32, rings=24, v_range=(0.0, 1.0),
              along_z=False):
    """A UV sphere stretched to `radii`; rings run from the bottom pole up, or
    from the back pole forwards when `along_z` (a lying body: v runs from the
    feet to the head, so a v range is a band across the body).

    Front faces wind clockwise seen from outside, as the runtime's own shapes do.
    """
    mesh = MeshData()
    rx, ry, rz = radii
    cx, cy, cz = center
    v0, v1 = v_range
    for r in range(rings + 1):
        v = v0 + (v1 - v0) * r / rings
        theta = math.pi * (v - 0.5)  # -pi/2 at the bottom pole
        for s in range(segments + 1):
            u = s / segments
            phi = 2.0 * math.pi * u
            around = (math.cos(theta) * math.cos(phi), math.cos(theta) * math.sin(phi))
            if along_z:
                unit = (around[0], around[1], math.sin(theta))
            else:
                unit = (around[0], math.sin(theta), around[1])
            p = (cx + rx * unit[0], cy + ry * unit[1], cz + rz * unit[2])
            n = normalise((unit[0] / rx, unit[1] / ry, unit[2] / rz))
            mesh.vertex(p, n, (u, (r / rings)))
    for r in range(rings):
        for s in range(segments):
            a = r * (segments + 1) + s
            b = a + segments + 1  # the same point one ring on
            if along_z:  # the axes swapped: a mirror, so the other winding
                mesh.triangles += [a, b + 1, b, a, a + 1, b + 1]
            else:
                mesh.triangles += [a, b, b + 1, a, b + 1, a + 1]
    return mesh


def box(size, center=(0.0, 0.0, 0.0)):
    mesh = MeshData()
    hx, hy, hz = (c / 2.0 for c in size)
    cx, cy, cz = center
    faces = [
        ((1, 0, 0), (0, 0, 1), (0, 1, 0)),
        ((-1, 0, 0), (0, 0, -1), (0, 1, 0)),
        ((0, 1, 0), (1, 0, 0), (0, 0, 1)),
        ((0, -1, 0), (1, 0, 0), (0, 0, -1)),
        ((0, 0, 1), (-1, 0, 0), (0, 1, 0)),
        ((0, 0, -1), (1, 0, 0), (0, 1, 0)),
    ]
    for normal, right, up in faces:
        corners = []
        for du, dv in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
            p = tuple(
                c + h * (normal[i] + du * right[i] + dv * up[i])
                for i, (c, h) in enumerate(zip((cx, cy, cz), (hx, hy, hz)))
            )
            corners.append(mesh.vertex(p, normal, ((du + 1) / 2, (dv + 1) / 2)))
        a, b, c, d = corners
        mesh.triangles += [a, d, c, a, c, b]
    return mesh


def quad(width, height, center=(0.0, 0.0, 0.0)):
    """In the XY plane, facing -Z (towards a camera looking along +Z)."""
    mesh = MeshData()
    hw, hh = width / 2.0, height / 2.0
    cx, cy, cz = center
    a = mesh.vertex((cx - hw, cy - hh, cz), (0, 0, -1), (0, 0))
    b = mesh.vertex((cx + hw, cy - hh, cz), (0, 0, -1), (1, 0))
    c = mesh.vertex((cx + hw, cy + hh, cz), (0, 0, -1), (1, 1))
    d = mesh.vertex((cx - hw, cy + hh, cz), (0, 0, -1), (0, 1))
    mesh.triangles += [a, d, c, a, c, b]
    return mesh


def merge(*meshes):
    out = MeshData()
    for m in meshes:
        base = len(out.positions)
        out.positions += m.positions
        out.normals += m.normals
        out.uvs += m.uvs
        out.triangles += [base + i for i in m.triangles]
    return out


def cylinder(radius, height, center=(0.0, 0.0, 0.0), segments=24, top_radius=None):
    mesh = MeshData()
    top_radius = radius if top_radius is None else top_radius
    cx, cy, cz = center
    for ring, (r, y) in enumerate(((radius, cy - height / 2.0), (top_radius, cy + height / 2.0))):
        for s in range(segments + 1):
            phi = 2.0 * math.pi * s / segments
            p = (cx + r * math.cos(phi), y, cz + r * math.sin(phi))
            mesh.vertex(p, normalise((math.cos(phi), 0.0, math.sin(phi))), (s / segments, ring))
    for s in range(segments):
        a, b = s, s + segments + 1
        mesh.triangles += [a, b, b + 1, a, b + 1, a + 1]
    return mesh


# The body lies along +Z (head end), face up, on the lounger's top.
BODY_RADII = (0.23, 0.12, 0.85)
BODY_CENTER = (0.0, 0.12, 0.0)


def body(shoulders):
    torso = ellipsoid((BODY_RADII[0] * shoulders,) + BODY_RADII[1:], BODY_CENTER, 40, 32,
                      along_z=True)
    head = ellipsoid((0.11, 0.11, 0.12), (0.0, 0.16, 0.98), 16, 12)
    # The head keeps to a corner of the texture so the torso has most of it.
    head.uvs = [(0.9 + 0.1 * u, 0.9 + 0.1 * v) for u, v in head.uvs]
    return merge(torso, head)


def swimsuit():
    """A band over the hips and one over the chest, a little off the skin."""
    hips = ellipsoid((0.235, 0.13, 0.86), BODY_CENTER, 32, 6, v_range=(0.3, 0.44), along_z=True)
    chest = ellipsoid((0.235, 0.13, 0.86), BODY_CENTER, 32, 4, v_range=(0.6, 0.7), along_z=True)
    suit = merge(hips, chest)
    # 0 slides it down the legs, 1 loosens it, 2 is kept flat, 3 drops it
    # under the lounger: together they take it off.
    suit.add_blend_shape("SlideDown", lambda i, p: (0.0, 0.0, -0.35))
    suit.add_blend_shape("Loosen", lambda i, p: (p[0] * 0.2, 0.02, 0.0))
    suit.add_blend_shape("Twist", lambda i, p: (0.0, 0.0, 0.0))
    suit.add_blend_shape("Drop", lambda i, p: (0.0, -0.6, 0.0))
    return suit


def hair(style):
    if style == 0:  # short
        return ellipsoid((0.125, 0.12, 0.13), (0.0, 0.18, 1.0), 16, 10, v_range=(0.4, 1.0))
    if style == 1:  # long, fanned out above the head
        return merge(
            ellipsoid((0.125, 0.12, 0.13), (0.0, 0.18, 1.0), 16, 10, v_range=(0.4, 1.0)),
            ellipsoid((0.16, 0.03, 0.2), (0.0, 0.06, 1.18), 16, 8),
        )
    return merge(  # bun
        ellipsoid((0.125, 0.12, 0.13), (0.0, 0.18, 1.0), 16, 10, v_range=(0.4, 1.0)),
        ellipsoid((0.07, 0.07, 0.07), (0.0, 0.25, 1.14), 12, 8),
    )


def sun_cream():
    bottle = merge(
        cylinder(0.05, 0.22, (0.0, 0.0, 0.0)),
        cylinder(0.05, 0.04, (0.0, 0.13, 0.0), top_radius=0.015),
    )
    # The squeeze that the drag raises to 100.
    bottle.add_blend_shape("Squeeze", lambda i, p: (-p[0] * 0.3, 0.0, -p[2] * 0.3))
    return bottle


def umbrella():
    return merge(cylinder(0.02, 1.8, (0.0, 0.9, 0.0), 8),
                 cylinder(0.9, 0.3, (0.0, 1.8, 0.0), 16, top_radius=0.02))


MESHES = {
    "stencil_bg": lambda: quad(1.2, 0.3),
    "reference": lambda: quad(0.2, 0.2),
}


# --- pictures ----------------------------------------------------------------


def png(width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows += bytes(pixel(x, y))
    def chunk(tag, data):
        return (struct.pack(">I", len(data)) + tag + data +
                struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def flat(rgba):
    return lambda x, y: rgba


def shape_picture(inside, size=128, ink=(90, 60, 40, 255), paper=(250, 235, 210, 255)):
    def pixel(x, y):
        u, v = (x + 0.5) / size * 2 - 1, 1 - (y + 0.5) / size * 2
        return ink if inside(u, v) else paper
    return pixel


def heart(u, v):
    v = v + 0.15
    return (u * u + v * v - 0.45) ** 3 - u * u * v ** 3 < 0


def star(u, v):
    r = math.hypot(u, v)
    a = math.atan2(v, u)
    return r < 0.35 + 0.35 * (0.5 + 0.5 * math.cos(5 * a + math.pi / 2)) ** 3


def circle(u, v):
    return math.hypot(u, v) < 0.6


def moon(u, v):
    return math.hypot(u, v) < 0.65 and math.hypot(u - 0.3, v - 0.15) > 0.5


def hand(x, y):
    u, v = (x + 0.5) / 64 * 2 - 1, 1 - (y + 0.5) / 64 * 2
    palm = math.hypot(u, v + 0.3) < 0.45
    finger = abs(u + 0.05) < 0.14 and -0.2 < v < 0.85
    return (255, 255, 255, 255) if palm or finger else (0, 0, 0, 0)


PICTURES = {
    "panel": (8, 8, flat((20, 30, 50, 200))),
    "hand": (64, 64, hand),
    "star": (64, 64, shape_picture(star, 64, (255, 210, 40, 255), (0, 0, 0, 0))),
}


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    mode = "wb" if isinstance(data, bytes) else "w"
    with open(path, mode) as out:
        out.write(data)


def main():
    for name, make in MESHES.items():
        text = json.dumps(make().to_json(), separators=(",", ":"))
        write(os.path.join(CONTENT, "meshes", name + ".json"), text + "\n")
    for name, (width, height, pixel) in PICTURES.items():
        write(os.path.join(CONTENT, "textures", name + ".png"), png(width, height, pixel))


if __name__ == "__main__":
    main()

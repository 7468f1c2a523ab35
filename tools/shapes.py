"""Simple shapes as numpy meshes in the game's space (X right, Y up, +Z
forward, clockwise front faces), for the props and stencils scripts."""

import math

import numpy as np

import glb


class Shape:
    def __init__(self, verts=None, tris=None, uvs=None, normals=None):
        self.verts = np.zeros((0, 3)) if verts is None else np.asarray(verts, float)
        self.tris = np.zeros((0, 3), np.int64) if tris is None else np.asarray(tris, np.int64)
        self.uvs = np.zeros((len(self.verts), 2)) if uvs is None else np.asarray(uvs, float)
        self.normals = normals

    def __add__(self, other):
        normals = None
        if self.normals is not None or other.normals is not None:
            normals = np.concatenate([self.vertex_normals(), other.vertex_normals()])
        return Shape(np.concatenate([self.verts, other.verts]),
                     np.concatenate([self.tris, other.tris + len(self.verts)]),
                     np.concatenate([self.uvs, other.uvs]), normals)

    def vertex_normals(self):
        if self.normals is not None:
            return np.asarray(self.normals, float)
        v, t = self.verts, self.tris
        # Clockwise seen from the front in our left-handed space works out
        # as (b - a) x (c - a) on the numbers.
        face = np.cross(v[t[:, 1]] - v[t[:, 0]], v[t[:, 2]] - v[t[:, 0]])
        n = np.zeros_like(v)
        for i in range(3):
            np.add.at(n, t[:, i], face)
        return n / np.maximum(np.linalg.norm(n, axis=1, keepdims=True), 1e-12)

    def moved(self, offset=(0, 0, 0), scale=(1, 1, 1), turn=None):
        v = self.verts * np.asarray(scale, float)
        n = None if self.normals is None else np.asarray(self.normals) / np.asarray(scale, float)
        if turn is not None:
            v = v @ np.asarray(turn).T
            n = None if n is None else n @ np.asarray(turn).T
        if n is not None:
            n = n / np.maximum(np.linalg.norm(n, axis=1, keepdims=True), 1e-12)
        return Shape(v + np.asarray(offset, float), self.tris, self.uvs, n)

    def with_uvs(self, uvs):
        return Shape(self.verts, self.tris, uvs, self.normals)

    def glb(self, name):
        return glb.GlbMesh(self.verts, self.tris.reshape(-1), self.vertex_normals(), self.uvs,
                           name=name)


def turn_x(deg):
    a = math.radians(deg)
    return np.array([[1, 0, 0], [0, math.cos(a), -math.sin(a)], [0, math.sin(a), math.cos(a)]])


def turn_y(deg):
    a = math.radians(deg)
    return np.array([[math.cos(a), 0, math.sin(a)], [0, 1, 0], [-math.sin(a), 0, math.cos(a)]])


def turn_z(deg):
    a = math.radians(deg)
    return np.array([[math.cos(a), -math.sin(a), 0], [math.sin(a), math.cos(a), 0], [0, 0, 1]])


def grid(rows, columns, point):
    """A sheet from point(u, v) over 0..1 x 0..1, u along columns; its front
    is the side that (dp/du) x (dp/dv) points to."""
    verts, uvs = [], []
    for r in range(rows + 1):
        for c in range(columns + 1):
            u, v = c / columns, r / rows
            verts.append(point(u, v))
            uvs.append((u, v))
    tris = []
    for r in range(rows):
        for c in range(columns):
            a = r * (columns + 1) + c
            b, d = a + 1, a + columns + 1
            tris += [(a, b, d + 1), (a, d + 1, d)]
    return Shape(verts, tris, uvs)


def superellipsoid(size, roundness=0.25, segments=32, rings=16):
    """A rounded box of `size`; roundness 1 is an ellipsoid, towards 0 a box."""
    e = roundness

    def signed_pow(x, p):
        return np.sign(x) * np.abs(x) ** p

    def point(u, v):
        theta = math.pi * (v - 0.5)
        phi = -2 * math.pi * u
        ct, st = math.cos(theta), math.sin(theta)
        x = signed_pow(ct, e) * signed_pow(math.cos(phi), e)
        z = signed_pow(ct, e) * signed_pow(math.sin(phi), e)
        y = signed_pow(st, e)
        return (x * size[0] / 2, y * size[1] / 2, z * size[2] / 2)

    shape = grid(rings, segments, point)
    return _smooth_seam(shape)


def ellipsoid(radii, segments=32, rings=16):
    def point(u, v):
        theta = math.pi * (v - 0.5)
        phi = -2 * math.pi * u
        return (radii[0] * math.cos(theta) * math.cos(phi), radii[1] * math.sin(theta),
                radii[2] * math.cos(theta) * math.sin(phi))

    return _smooth_seam(grid(rings, segments, point))


def _smooth_seam(shape):
    """Normals averaged over coincident vertices (the seam and the poles)."""
    n = shape.vertex_normals()
    keys = np.round(shape.verts, 6)
    _, inverse = np.unique(keys, axis=0, return_inverse=True)
    summed = np.zeros((inverse.max() + 1, 3))
    np.add.at(summed, inverse, n)
    summed /= np.maximum(np.linalg.norm(summed, axis=1, keepdims=True), 1e-12)
    return Shape(shape.verts, shape.tris, shape.uvs, summed[inverse])


def cylinder(radius, height, segments=24, top_radius=None, caps=True):
    """Upright, its base at y = 0."""
    top = radius if top_radius is None else top_radius
    side = grid(1, segments, lambda u, v: ((radius + (top - radius) * v) * math.cos(-2 * math.pi * u),
                                           height * v,
                                           (radius + (top - radius) * v) * math.sin(-2 * math.pi * u)))
    side = _smooth_seam(side)
    if not caps:
        return side
    return side + disc(top, segments).moved((0, height, 0)) + \
        disc(radius, segments).moved(turn=turn_x(180))


def disc(radius, segments=24):
    """Facing up."""
    verts = [(0, 0, 0)] + [(radius * math.cos(2 * math.pi * s / segments), 0,
                            radius * math.sin(2 * math.pi * s / segments)) for s in range(segments)]
    tris = [(0, 1 + (s + 1) % segments, 1 + s) for s in range(segments)]
    uvs = [(0.5 + v[0] / radius / 2, 0.5 + v[2] / radius / 2) for v in verts]
    return Shape(verts, tris, uvs, [(0, 1, 0)] * len(verts))


def quad(width, height):
    """In the XY plane, facing -Z."""
    return Shape([(-width / 2, -height / 2, 0), (width / 2, -height / 2, 0),
                  (width / 2, height / 2, 0), (-width / 2, height / 2, 0)],
                 [(0, 3, 2), (0, 2, 1)], [(0, 0), (1, 0), (1, 1), (0, 1)], [(0, 0, -1)] * 4)

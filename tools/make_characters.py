"""Builds the two sunbathers and writes their meshes into content/meshes/.

    blender -b --factory-startup --python tools/make_characters.py

Each body is a union of simple rounded parts (ellipsoids and tapered tubes
laid out as a stick figure lying on its back), turned into one even skin by
Blender's voxel remesh and smoothed. Numbers are the game's own space: X
right, Y up, +Z towards the head, the back on the lounger at Y = 0. The
underside, which lies on the lounger and is never seen, is cut away, and the
texture coordinates are a projection from above, so the whole front is one
seamless sheet of the 1024 x 1024 skin picture where the cream paints.

Beside each body: the face details (eyes, brows, mouth) on a mesh of their
own drawn with the small face palette, the hair styles, and the swimwear cut
from the body's own surface. The same script run again writes the same files.
"""

import math
import os
import sys

import bpy
import numpy as np
from mathutils.bvhtree import BVHTree

TOOLS = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, TOOLS)
import glb  # noqa: E402

CONTENT = os.path.join(TOOLS, "..", "content")
VOXEL = 0.0084


# --- closed parts, as numpy vertex and quad lists ----------------------------------


class Parts:
    def __init__(self):
        self.verts = []
        self.faces = []

    def _add(self, verts, faces):
        base = sum(len(v) for v in self.verts)
        self.verts.append(np.asarray(verts, np.float64))
        self.faces.extend([[base + i for i in f] for f in faces])

    def ellipsoid(self, center, radii, turn=None, segments=32, rings=20):
        verts, faces = [], []
        for r in range(rings + 1):
            theta = math.pi * r / rings - math.pi / 2
            for s in range(segments):
                phi = 2 * math.pi * s / segments
                verts.append((math.cos(theta) * math.cos(phi), math.sin(theta),
                              math.cos(theta) * math.sin(phi)))
        for r in range(rings):
            for s in range(segments):
                a, b = r * segments + s, r * segments + (s + 1) % segments
                faces.append([a, b, b + segments, a + segments])
        v = np.asarray(verts) * np.asarray(radii)
        if turn is not None:
            v = v @ np.asarray(turn).T
        self._add(v + np.asarray(center), faces)

    def tube(self, a, ra, b, rb):
        """A tapered limb from a to b, rounded at both ends."""
        a, b = np.asarray(a, float), np.asarray(b, float)
        self.ellipsoid(a, (ra, ra, ra), segments=20, rings=12)
        self.ellipsoid(b, (rb, rb, rb), segments=20, rings=12)
        axis = b - a
        length = np.linalg.norm(axis)
        w = axis / length
        u = np.cross(w, (0.0, 1.0, 0.0) if abs(w[1]) < 0.9 else (1.0, 0.0, 0.0))
        u /= np.linalg.norm(u)
        v = np.cross(w, u)
        steps, segments = max(2, int(length / 0.02)), 20
        verts, faces = [], []
        for i in range(steps + 1):
            t = i / steps
            r = ra + (rb - ra) * t
            c = a + axis * t
            for s in range(segments):
                phi = 2 * math.pi * s / segments
                verts.append(c + r * (math.cos(phi) * u + math.sin(phi) * v))
        for i in range(steps):
            for s in range(segments):
                p, q = i * segments + s, i * segments + (s + 1) % segments
                faces.append([p, q, q + segments, p + segments])
        faces.append(list(range(segments))[::-1])
        faces.append([steps * segments + s for s in range(segments)])
        self._add(verts, faces)

    def loft(self, profile, segments=48, steps=60):
        """A smooth trunk through (z, centre y, half width, half depth)
        sections, closed by flattened caps."""
        table = np.asarray(profile, float)
        zs = np.linspace(table[0, 0], table[-1, 0], steps + 1)
        cy, rx, ry = (np.interp(zs, table[:, 0], table[:, k]) for k in (1, 2, 3))
        verts, faces = [], []
        for i, z in enumerate(zs):
            for s in range(segments):
                phi = 2 * math.pi * s / segments
                verts.append((rx[i] * math.cos(phi), cy[i] + ry[i] * math.sin(phi), z))
        for i in range(steps):
            for s in range(segments):
                a, b = i * segments + s, i * segments + (s + 1) % segments
                faces.append([a, a + segments, b + segments, b])
        faces.append(list(range(segments)))
        faces.append([steps * segments + s for s in range(segments)][::-1])
        self._add(verts, faces)
        for i in (0, -1):
            self.ellipsoid((0, cy[i], zs[i]), (rx[i], ry[i], 0.03), segments=32, rings=12)

    def chain(self, points):
        """Tubes through (position, radius) pairs."""
        for (a, ra), (b, rb) in zip(points, points[1:]):
            self.tube(a, ra, b, rb)

    def mirrored(self, build):
        for side in (-1.0, 1.0):
            build(side)

    def arrays(self):
        return np.concatenate(self.verts), self.faces


def rot_x(deg):
    a = math.radians(deg)
    return [[1, 0, 0], [0, math.cos(a), -math.sin(a)], [0, math.sin(a), math.cos(a)]]


# --- the figures ---------------------------------------------------------------------


class Build:
    """Proportions of one sunbather, in metres."""

    def __init__(self, male):
        self.male = male
        k = 1.04 if male else 1.0
        self.k = k
        # A stylised head, about a seventh of the height: it reads as a face
        # at phone size. Face, hair and ears scale with it.
        self.hs = 1.13 if male else 1.15
        self.head = np.array([0.0, 0.158, 0.765 * k])
        self.shoulder_x = 0.178 if male else 0.158
        self.hip_x = 0.14 if male else 0.165


def figure(b):
    p = Parts()
    k, male, h, hs = b.k, b.male, b.head, b.hs
    # Head, jaw, nose and ears.
    p.ellipsoid(h, np.multiply((0.074, 0.094, 0.104), hs))
    jaw = (0.058, 0.07, 0.06) if not male else (0.064, 0.074, 0.064)
    p.ellipsoid(h + np.multiply((0, 0.014, -0.06), hs), np.multiply(jaw, hs))
    p.ellipsoid(h + np.multiply((0, 0.094, -0.012), hs), np.multiply((0.012, 0.016, 0.026), hs),
                rot_x(18))
    p.mirrored(lambda s: p.ellipsoid(h + np.multiply((s * 0.071, -0.004, -0.01), hs),
                                     np.multiply((0.012, 0.03, 0.024), hs)))
    # A short, full neck into the shoulders.
    neck = 0.054 if male else 0.047
    p.tube((0, 0.09, 0.53 * k), neck * 1.1, (0, h[1] - 0.02, h[2] - 0.085 * hs), neck)
    sx = b.shoulder_x
    p.tube((-sx, 0.088, 0.545 * k), 0.058 if male else 0.05,
           (sx, 0.088, 0.545 * k), 0.058 if male else 0.05)
    # z, centre height, half width, half depth: hips, waist, chest, shoulders.
    trunk = ([(-0.02, 0.08, 0.13, 0.072), (0.08, 0.09, 0.15, 0.086), (0.16, 0.092, 0.148, 0.088),
              (0.25, 0.093, 0.148, 0.09), (0.33, 0.096, 0.158, 0.094),
              (0.42, 0.102, 0.175, 0.1), (0.5, 0.1, 0.182, 0.096), (0.57, 0.092, 0.15, 0.07)]
             if male else
             [(-0.02, 0.08, 0.145, 0.074), (0.06, 0.09, 0.182, 0.092), (0.15, 0.092, 0.166, 0.09),
              (0.25, 0.09, 0.138, 0.084), (0.33, 0.092, 0.14, 0.085),
              (0.42, 0.098, 0.15, 0.09), (0.5, 0.097, 0.155, 0.086), (0.57, 0.09, 0.132, 0.064)])
    p.loft([(z * k, y, w, d) for z, y, w, d in trunk])
    if male:
        p.mirrored(lambda s: p.ellipsoid((s * 0.075, 0.138, 0.46 * k), (0.075, 0.05, 0.065)))
    else:
        p.mirrored(lambda s: p.ellipsoid((s * 0.068, 0.15, 0.44), (0.06, 0.058, 0.058)))
        # Soft hips and seat under the bikini bottom.
        p.mirrored(lambda s: p.ellipsoid((s * 0.1, 0.085, 0.04), (0.085, 0.08, 0.1)))

    def arm(s):
        shoulder = (s * (sx + 0.02), 0.088, 0.54 * k)
        elbow = (s * (sx + 0.08), 0.062, 0.29 * k)
        wrist = (s * (sx + 0.105), 0.046, 0.075 * k)
        r = 1.2 if male else 1.12
        p.chain([(shoulder, 0.052 * r), ((s * (sx + 0.048), 0.078, 0.43 * k), 0.046 * r),
                 (elbow, 0.034 * r), ((s * (sx + 0.093), 0.057, 0.2 * k), 0.036 * r),
                 (wrist, 0.025 * r)])
        # The hand lies palm down beside the thigh, fingers towards the feet.
        palm = np.array((s * (sx + 0.11), 0.04, 0.02 * k))
        p.ellipsoid(palm, (0.036 * r, 0.016 * r, 0.045 * r))
        for i, dx in enumerate((-0.024, -0.008, 0.008, 0.024)):
            length = (0.055, 0.065, 0.062, 0.05)[i] * r
            base = palm + (s * dx * r, 0.0, -0.035 * r)
            p.tube(base, 0.0085 * r, base + (s * dx * 0.3, -0.008, -length), 0.007 * r)
        thumb = palm + (-s * 0.03 * r, 0.006, -0.005)
        p.tube(thumb, 0.01 * r, thumb + (-s * 0.02, 0.0, -0.045 * r), 0.0085 * r)

    p.mirrored(arm)

    def leg(s):
        x = 0.092 if male else 0.095
        thigh = 0.095 if male else 0.098
        p.chain([((s * x, 0.088, 0.04 * k), thigh), ((s * (x - 0.004), 0.078, -0.18 * k),
                                                       thigh * 0.78),
                 ((s * (x - 0.01), 0.064, -0.38 * k), 0.052),
                 ((s * (x - 0.012), 0.064, -0.5 * k), 0.055),
                 ((s * (x - 0.016), 0.05, -0.71 * k), 0.031)])
        ankle = np.array((s * (x - 0.016), 0.05, -0.71 * k))
        toe = ankle + (s * 0.025, 0.13, -0.12)
        p.tube(ankle + (0, -0.005, 0.01), 0.033, toe, 0.035)
        p.ellipsoid(toe + (0, 0.015, -0.01), (0.038, 0.024, 0.032))

    p.mirrored(leg)
    return p.arrays()


# --- Blender: union, smoothing, export -------------------------------------------


def object_from(name, verts, faces):
    mesh = bpy.data.meshes.new(name)
    mesh.from_pydata([tuple(v) for v in verts], [], faces)
    obj = bpy.data.objects.new(name, mesh)
    bpy.context.scene.collection.objects.link(obj)
    return obj


def evaluated(obj):
    graph = bpy.context.evaluated_depsgraph_get()
    return bpy.data.meshes.new_from_object(obj.evaluated_get(graph))


def union_skin(name, verts, faces, voxel, smooth):
    obj = object_from(name, verts, faces)
    remesh = obj.modifiers.new("remesh", "REMESH")
    remesh.mode = "VOXEL"
    remesh.voxel_size = voxel
    remesh.adaptivity = 0.0
    remesh.use_smooth_shade = True
    relax = obj.modifiers.new("smooth", "SMOOTH")
    relax.factor = 0.6
    relax.iterations = smooth
    mesh = evaluated(obj)
    mesh.calc_loop_triangles()
    return mesh


def arrays_of(mesh):
    verts = np.zeros(len(mesh.vertices) * 3)
    mesh.vertices.foreach_get("co", verts)
    tris = np.zeros(len(mesh.loop_triangles) * 3, np.int64)
    mesh.loop_triangles.foreach_get("vertices", tris)
    return verts.reshape(-1, 3), tris.reshape(-1, 3)


def vertex_normals(verts, tris):
    a, b, c = verts[tris[:, 0]], verts[tris[:, 1]], verts[tris[:, 2]]
    face = np.cross(b - a, c - a)
    normals = np.zeros_like(verts)
    for i in range(3):
        np.add.at(normals, tris[:, i], face)
    return normals / np.maximum(np.linalg.norm(normals, axis=1, keepdims=True), 1e-12)


def keep_faces(verts, tris, keep):
    """The triangles where `keep`, with unused vertices dropped, in their
    original order."""
    tris = tris[keep]
    used = np.unique(tris)
    remap = -np.ones(len(verts), np.int64)
    remap[used] = np.arange(len(used))
    return verts[used], remap[tris], used


def cut_underside(verts, tris):
    normals = vertex_normals(verts, tris)
    a, b, c = verts[tris[:, 0]], verts[tris[:, 1]], verts[tris[:, 2]]
    face_n = np.cross(b - a, c - a)
    face_n /= np.maximum(np.linalg.norm(face_n, axis=1, keepdims=True), 1e-12)
    centre_y = (a[:, 1] + b[:, 1] + c[:, 1]) / 3
    hidden = (face_n[:, 1] < -0.2) & (centre_y < 0.08)
    v, t, used = keep_faces(verts, tris, ~hidden)
    return v, t, normals[used]


def top_uvs(verts, box):
    (x0, z0), (x1, z1) = box
    u = (verts[:, 0] - x0) / (x1 - x0)
    v = (verts[:, 2] - z0) / (z1 - z0)
    return np.clip(np.stack([u, v], axis=1), 0.0, 1.0)


def write_mesh(name, verts, tris, normals=None, uvs=None, targets=()):
    mesh = glb.GlbMesh(verts, tris.reshape(-1), normals, uvs, name=name)
    for target_name, deltas in targets:
        mesh.add_target(target_name, deltas)
    # 12-bit positions (half a millimetre here) and 11-bit texture
    # coordinates (half a texel of the skin) are plenty, and pack smaller.
    glb.write(os.path.join(CONTENT, "meshes", name + ".glb"), mesh, position_bits=11, uv_bits=10)
    print(f"{name}: {len(verts)} vertices, {len(tris)} triangles")


# --- the body and what sits on it ------------------------------------------------


UV_BOX = ((-0.42, -0.95), (0.42, 1.0))


def make_body(b, name):
    verts, faces = figure(b)
    mesh = union_skin(name, verts, faces, VOXEL, 12)
    v, t = arrays_of(mesh)
    v, t, n = cut_underside(v, t)
    write_mesh(name, v, t, None, top_uvs(v, UV_BOX))
    return v, t, n


def surface_tree(verts, tris):
    return BVHTree.FromPolygons([tuple(p) for p in verts], [tuple(int(i) for i in f) for f in tris])


def on_surface(tree, x, z):
    """The topmost point of the skin above (x, z), and its normal."""
    hit, normal, _, _ = tree.ray_cast((x, 2.0, z), (0.0, -1.0, 0.0))
    return np.array(hit), np.array(normal)


class Decal:
    """Small shapes laid on the skin, each with a colour cell of the face
    palette."""

    def __init__(self, tree):
        self.tree = tree
        self.verts, self.tris, self.uvs = [], [], []

    def blob(self, x, z, radii, cell, lift=0.0015, angle=0.0, segments=14):
        """A flat ellipse with a gentle dome, lying on the skin at (x, z)."""
        centre, normal = on_surface(self.tree, x, z)
        normal = normal / np.linalg.norm(normal)
        side = np.cross((0.0, 0.0, 1.0), normal)
        side /= np.linalg.norm(side)
        along = np.cross(normal, side)
        ca, sa = math.cos(angle), math.sin(angle)
        side, along = ca * side + sa * along, -sa * side + ca * along
        base = len(self.verts)
        self.verts.append(centre + normal * (lift + radii[2]))
        for s in range(segments):
            phi = 2 * math.pi * s / segments
            p = centre + side * radii[0] * math.cos(phi) + along * radii[1] * math.sin(phi)
            hit, _ = on_surface(self.tree, p[0], p[2])
            self.verts.append(hit + normal * lift)
        for s in range(segments):
            self.tris.append((base, base + 1 + (s + 1) % segments, base + 1 + s))
        self.uvs += [cell] * (segments + 1)

    def arc(self, points, width, cell, lift=0.0016):
        """A band along (x, z) points: brows and the mouth."""
        base = len(self.verts)
        for i, (x, z) in enumerate(points):
            a = points[max(i - 1, 0)]
            c = points[min(i + 1, len(points) - 1)]
            dx, dz = c[0] - a[0], c[1] - a[1]
            length = math.hypot(dx, dz)
            nx, nz = -dz / length, dx / length
            taper = width * (0.55 + 0.45 * math.sin(math.pi * i / (len(points) - 1)))
            for sgn in (-1, 1):
                hit, normal = on_surface(self.tree, x + sgn * nx * taper, z + sgn * nz * taper)
                self.verts.append(hit + normal * lift)
            self.uvs += [cell, cell]
        for i in range(len(points) - 1):
            a = base + 2 * i
            self.tris += [(a, a + 1, a + 3), (a, a + 3, a + 2)]

    def arrays(self):
        v, t = np.array(self.verts), np.array(self.tris)
        face = np.cross(v[t[:, 1]] - v[t[:, 0]], v[t[:, 2]] - v[t[:, 0]])
        up = np.array([on_surface(self.tree, *c[[0, 2]])[1] for c in v[t].mean(axis=1)])
        backwards = np.einsum("ij,ij->i", face, up) < 0
        t[backwards] = t[backwards][:, ::-1]
        return v, t, np.array(self.uvs)


# Cells of textures/face.png, a 4 x 4 palette (u, v of the cell centres).
def cell(i):
    return ((i % 4 + 0.5) / 4, (i // 4 + 0.5) / 4)


WHITE, IRIS, PUPIL, BROW, LIPS, BLUSH, LASH = (cell(i) for i in range(7))


def make_face(b, tree, name, iris_cell):
    hz, q = b.head[2], b.hs  # the face is drawn for a head of scale 1
    d = Decal(tree)
    for s in (-1, 1):
        ex, ez = s * 0.032 * q, hz - 0.005 * q
        d.blob(ex, ez, (0.014 * q, 0.0085 * q, 0.002), WHITE, lift=0.0012)
        d.blob(ex, ez, (0.0075 * q, 0.0075 * q, 0.0022), iris_cell, lift=0.0016)
        d.blob(ex, ez, (0.0036 * q, 0.0036 * q, 0.0024), PUPIL, lift=0.0019)
        d.blob(ex + s * 0.0025 * q, ez + 0.003 * q, (0.0016 * q, 0.0016 * q, 0.0012), WHITE,
               lift=0.0023)
        d.arc([(ex - s * 0.015 * q, ez + 0.006 * q), (ex, ez + 0.0095 * q),
               (ex + s * 0.015 * q, ez + 0.006 * q)], 0.0016 * q, LASH, lift=0.0021)
        brow = [(ex - s * 0.016 * q, ez + 0.022 * q), (ex - s * 0.002 * q, ez + 0.028 * q),
                (ex + s * 0.016 * q, ez + 0.024 * q)]
        d.arc(brow, (0.0034 if b.male else 0.0024) * q, BROW)
        if not b.male:
            d.blob(s * 0.045 * q, hz - 0.04 * q, (0.013 * q, 0.01 * q, 0.001), BLUSH, lift=0.0008)
    mouth = [(x * q, hz - dz * q) for x, dz in
             ((-0.02, 0.066), (-0.01, 0.071), (0.0, 0.0725), (0.01, 0.071), (0.02, 0.066))]
    d.arc(mouth, (0.0045 if not b.male else 0.0032) * q, LIPS)
    v, t, uv = d.arrays()
    write_mesh(name, v, t, vertex_normals(v, t), uv)


def region_cut(verts, tris, inside, tree=None):
    """The triangles whose centre has inside(x, y, z) <= 0, with the vertices
    along the cut moved onto inside = 0, so the edge runs smooth rather than
    along the voxel grid. With `tree` the moved vertices go back onto that
    surface."""
    f = lambda p: inside(p[:, 0], p[:, 1], p[:, 2])  # noqa: E731
    kept = f(verts[tris].mean(axis=1)) <= 0
    border = np.zeros(len(verts), bool)
    border[np.unique(tris[~kept])] = True
    on_kept = np.zeros(len(verts), bool)
    on_kept[np.unique(tris[kept])] = True
    edge = border & on_kept
    p = verts[edge].copy()
    for _ in range(5):
        value = f(p)
        grad = np.zeros_like(p)
        for k in range(3):
            step = np.zeros(3)
            step[k] = 1e-4
            grad[:, k] = (f(p + step) - value) / 1e-4
        move = -value[:, None] * grad / np.maximum((grad ** 2).sum(axis=1, keepdims=True), 1e-9)
        length = np.linalg.norm(move, axis=1, keepdims=True)
        p += move * np.minimum(1.0, 0.01 / np.maximum(length, 1e-12))
        if tree is not None:
            p = np.array([tree.find_nearest(tuple(q))[0] for q in p])
    verts = verts.copy()
    verts[edge] = p
    return keep_faces(verts, tris, kept)


def skin_band(body, inside, lift, name, targets_of=None, tree=None):
    """The body's own surface where inside(x, y, z) <= 0, lifted off the skin."""
    verts, tris, normals = body
    v, t, used = region_cut(verts, tris, inside, tree)
    n = normals[used]
    v = v + n * lift
    targets = targets_of(v) if targets_of else ()
    write_mesh(name, v, t, None, None, targets)  # plain colours, no texture


def smoothstep(e0, e1, x):
    t = np.clip((x - e0) / (e1 - e0), 0.0, 1.0)
    return t * t * (3 - 2 * t)


def bikini_bottom(x, y, z, hips=0.095):
    # The leg openings rise from the crotch to the hip bones.
    ax = np.abs(x)
    lower = -0.02 + 0.11 * smoothstep(0.02, 0.17, ax)
    return np.maximum.reduce([z - (hips - 0.008 * ax / 0.15), lower - z, ax - 0.215])


def bikini_top(x, y, z):
    ax = np.abs(x)
    cup = np.hypot(ax - 0.068, (z - 0.44) * 1.05) - 0.066
    band = np.maximum.reduce([0.38 - z, z - 0.41, ax - 0.158])
    between = np.maximum.reduce([ax - 0.03, 0.405 - z, z - 0.44])
    return np.maximum(np.minimum.reduce([cup, band, between]), 0.02 - y)


def swimsuit_shapes(v):
    top = v[:, 2] > 0.3
    zero = np.zeros_like(v)
    # 0 lifts the top off the chest (clear of the chin), 1 slides the bottom down the legs,
    # 2 is a tighter fit kept at 0, 3 throws both off to the side.
    off_top = zero.copy()
    off_top[top] = (0.0, 0.26, 0.06)
    down = zero.copy()
    down[~top] = (0.0, 0.07, -0.62)
    down[~top, 0] = np.round(-v[~top, 0] * 0.25, 3)
    tight = zero.copy()
    tight[:, 1] = -0.002
    away = zero.copy()
    away[:] = (1.7, 0.55, 0.2)
    return [("TopOff", off_top), ("BottomDown", down), ("Tighten", tight), ("ThrowAway", away)]


def make_swimwear(body, male, tree):
    if male:
        def trunks(x, y, z):
            ax = np.abs(x)
            return np.maximum.reduce([z - 0.105, -0.15 - 0.03 * np.cos(ax * 20) - z, ax - 0.228])
        skin_band(body, trunks, 0.0045, "trunks", tree=tree)
        return
    skin_band(body, lambda x, y, z: np.minimum(bikini_bottom(x, y, z), bikini_top(x, y, z)),
              0.0035, "swimsuit", swimsuit_shapes, tree)
    skin_band(body, lambda x, y, z: np.minimum(bikini_bottom(x, y, z, 0.075), bikini_top(x, y, z)),
              0.0035, "swimsuit_finish", tree=tree)


# --- hair -------------------------------------------------------------------------


def hair_cap(p, b, depth=0.013, fringe=True):
    h, q = b.head, b.hs
    p.ellipsoid(h + np.multiply((0, -0.004, 0.008), q),
                np.multiply((0.079 + depth * 0.3, 0.098 + depth * 0.2, 0.11 + depth), q))


def scalp(b, hairline):
    """Where the hair grows: <= 0 off the face and the ears."""
    def inside(x, y, z):
        rx, ry, rz = ((x - b.head[0]) / b.hs, (y - b.head[1]) / b.hs, (z - b.head[2]) / b.hs)
        face = np.maximum(-ry, rz - hairline - ry * 0.55 + np.abs(rx) * 0.35)
        ears = np.maximum.reduce([0.066 - np.abs(rx), rz - 0.02, -0.05 - ry])
        return np.maximum(-np.minimum(face, ears), 0.008 - y)
    return inside


HAIR_STYLES = {}


def hair_style(name, male):
    def register(build):
        HAIR_STYLES[name] = (build, male)
        return build
    return register


@hair_style("hair_long", False)
def _long(p, b):
    hair_cap(p, b)
    h, q = b.head, b.hs
    # Lying down, long hair spreads flat over the pillow behind the head as one
    # soft mass, and a lock falls beside the neck on either side.
    p.ellipsoid(h + q * np.array((0, -0.065, 0.1)), q * np.array((0.125, 0.03, 0.13)))
    p.ellipsoid(h + q * np.array((0, -0.075, 0.2)), q * np.array((0.1, 0.022, 0.08)))
    for side in (-1, 1):
        p.chain([(h + q * np.array(c), r * q) for c, r in
                 (((side * 0.072, -0.015, 0.03), 0.034), ((side * 0.092, -0.03, -0.05), 0.03),
                  ((side * 0.102, -0.04, -0.13), 0.022))])


@hair_style("hair_bun", False)
def _bun(p, b):
    hair_cap(p, b, 0.01)
    p.ellipsoid(b.head + b.hs * np.array((0, 0.01, 0.135)), b.hs * np.array((0.052, 0.046, 0.046)))


@hair_style("hair_ponytail", False)
def _ponytail(p, b):
    hair_cap(p, b, 0.011)
    h, q = b.head, b.hs
    p.chain([(h + q * np.array(c), r * q) for c, r in
             (((0, -0.02, 0.11), 0.035), ((0.04, -0.06, 0.22), 0.04),
              ((0.1, -0.08, 0.33), 0.03), ((0.16, -0.085, 0.4), 0.012))])


@hair_style("hair_short", True)
def _short(p, b):
    hair_cap(p, b, 0.008)


@hair_style("hair_quiff", True)
def _quiff(p, b):
    hair_cap(p, b, 0.01)
    h, q = b.head, b.hs
    p.ellipsoid(h + q * np.array((0.0, 0.05, 0.075)), q * np.array((0.06, 0.045, 0.05)), rot_x(-30))


def make_hair(name, build, b):
    p = Parts()
    build(p, b)
    verts, faces = p.arrays()
    mesh = union_skin(name, verts, faces, 0.015, 4)
    v, t = arrays_of(mesh)
    v, t, _ = region_cut(v, t, scalp(b, -0.005 if b.male else 0.0))
    write_mesh(name, v, t, None, None)


def main():
    bpy.ops.wm.read_factory_settings(use_empty=True)
    for male, body_name in ((False, "body_female"), (True, "body_male")):
        b = Build(male)
        body = make_body(b, body_name)
        tree = surface_tree(body[0], body[1])
        make_face(b, tree, "face_" + body_name[5:], cell(7) if male else IRIS)
        make_swimwear(body, male, tree)
        for name, (build, for_male) in HAIR_STYLES.items():
            if for_male == male:
                make_hair(name, build, b)


main()

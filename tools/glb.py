"""A small binary glTF 2.0 (.glb) writer for meshes made by the asset scripts.

Meshes are given in the game's space (left-handed: X right, Y up, +Z forward,
clockwise front faces, texture v counted from the picture's bottom); the file
is written in glTF's own space, X mirrored, counter-clockwise faces, v from the
top, so any glTF viewer shows the same thing the game does.

The output depends only on the input: the same mesh gives the same bytes.
(Packed, texture coordinates that a plane projects from the positions are
stored as what is left after it: see tools/pack_glb.cpp.)
"""

import json
import os
import struct
import subprocess

import numpy as np

BYTE = 5120
SHORT = 5122
FLOAT = 5126
UNSIGNED_SHORT = 5123
UNSIGNED_INT = 5125
ARRAY_BUFFER = 34962
ELEMENT_ARRAY_BUFFER = 34963


class GlbMesh:
    def __init__(self, positions, indices, normals=None, uvs=None, name="mesh"):
        self.name = name
        self.positions = np.asarray(positions, dtype=np.float32).reshape(-1, 3)
        self.indices = np.asarray(indices, dtype=np.int64).reshape(-1)
        self.normals = None if normals is None else np.asarray(normals, np.float32).reshape(-1, 3)
        self.uvs = None if uvs is None else np.asarray(uvs, np.float32).reshape(-1, 2)
        self.targets = []  # (name, delta positions, delta normals or None)

    def add_target(self, name, delta_positions, delta_normals=None):
        d = np.asarray(delta_positions, np.float32).reshape(-1, 3)
        n = None if delta_normals is None else np.asarray(delta_normals, np.float32).reshape(-1, 3)
        self.targets.append((name, d, n))


class _Writer:
    def __init__(self):
        self.blob = bytearray()
        self.views = []
        self.accessors = []

    def view(self, data, stride=None, target=None):
        while len(self.blob) % 4:
            self.blob.append(0)
        view = {"buffer": 0, "byteOffset": len(self.blob), "byteLength": len(data)}
        if stride:
            view["byteStride"] = stride
        if target:
            view["target"] = target
        self.views.append(view)
        self.blob += data
        return len(self.views) - 1

    def add(self, array, component_type, kind, target=None, bounds=False, width=None,
            normalized=False):
        """`array` holds one row an element; rows wider than `width` are padding."""
        array = np.ascontiguousarray(array)
        width = width or (array.shape[1] if array.ndim > 1 else 1)
        padded = array.ndim > 1 and array.shape[1] != width
        stride = array.strides[0] if padded or (target == ARRAY_BUFFER and array.ndim > 1) else None
        accessor = {"bufferView": self.view(array.tobytes(), stride, target),
                    "componentType": component_type, "count": int(array.shape[0]), "type": kind}
        if normalized:
            accessor["normalized"] = True
        if bounds:
            used = array[:, :width]
            accessor["min"] = [float(v) for v in used.min(axis=0)]
            accessor["max"] = [float(v) for v in used.max(axis=0)]
        self.accessors.append(accessor)
        return len(self.accessors) - 1

    def add_sparse_vec3(self, deltas):
        """Float deltas, only the rows that move stored."""
        moving = np.nonzero(np.any(deltas != 0, axis=1))[0]
        if len(moving) * 2 > len(deltas):
            return self.add(deltas.astype(np.float32), FLOAT, "VEC3", bounds=True)
        accessor = {"componentType": FLOAT, "count": int(len(deltas)), "type": "VEC3"}
        # The bounds are over every row: the ones left out are zeros.
        stored = deltas[moving].astype(np.float32)
        rows = np.vstack([stored, np.zeros((1, 3), np.float32)])
        accessor["min"] = [float(v) for v in rows.min(axis=0)]
        accessor["max"] = [float(v) for v in rows.max(axis=0)]
        accessor["sparse"] = {
            "count": int(max(len(moving), 1)),
            "indices": {"bufferView": self.view(np.maximum(moving, 0).astype(np.uint32).tobytes()
                                                if len(moving) else np.zeros(1, np.uint32).tobytes()),
                        "componentType": UNSIGNED_INT},
            "values": {"bufferView": self.view(stored.tobytes()
                                               if len(moving) else np.zeros(3, np.float32).tobytes())},
        }
        self.accessors.append(accessor)
        return len(self.accessors) - 1


def _in_strip_order(mesh):
    """The mesh with its vertices renumbered in the order the strip first uses
    them, so neighbours sit together in the file and it packs smaller."""
    strip = np.asarray(strips(mesh.indices))
    order = list(dict.fromkeys(strip.tolist()))
    seen = set(order)
    order = np.asarray(order + [i for i in range(len(mesh.positions)) if i not in seen])
    new_index = np.empty(len(order), np.int64)
    new_index[order] = np.arange(len(order))
    pick = (lambda a: None if a is None else a[order])
    out = GlbMesh(mesh.positions[order], new_index[mesh.indices], pick(mesh.normals),
                  pick(mesh.uvs), mesh.name)
    out.targets = [(name, d[order], pick(n)) for name, d, n in mesh.targets]
    out.strip = new_index[strip]
    return out


def _to_gltf(v):
    out = np.array(v, dtype=np.float32, copy=True)
    out[:, 0] = -out[:, 0]
    return out


def _unit_normals(normals):
    """Normals of length one; where a shape leaves none (the tip of a cone),
    straight up stands in, as glTF allows no zero normal."""
    n = np.asarray(normals, np.float64)
    length = np.linalg.norm(n, axis=1, keepdims=True)
    n = np.where(length > 1e-9, n / np.maximum(length, 1e-9), [0.0, 1.0, 0.0])
    return n


def _plain(mesh, w, conv, position_bits):
    attributes = {"POSITION": w.add(conv(mesh.positions), FLOAT, "VEC3", ARRAY_BUFFER, True)}
    if mesh.normals is not None:
        attributes["NORMAL"] = w.add(_unit_normals(conv(mesh.normals)).astype(np.float32), FLOAT,
                                     "VEC3", ARRAY_BUFFER)
    return attributes, {}, 1.0


def _quantized(mesh, w, conv, position_bits):
    """Positions as whole numbers of `position_bits` across the mesh's box,
    which the node's scale and translation undo; normals as bytes; blend
    shapes stay floats, divided by the same scale. The numbers are kept small
    rather than spread over 16 bits, so that the vertex codec sees small steps
    from one vertex to the next in every byte."""
    p = conv(mesh.positions).astype(np.float64)
    low, high = p.min(axis=0), p.max(axis=0)
    center = (low + high) / 2
    half = np.maximum((high - low) / 2, 1e-6)
    q = np.zeros((len(p), 4), np.int16)
    top = (1 << (position_bits - 1)) - 1
    q[:, :3] = np.clip(np.round((p - center) / half * top), -top, top).astype(np.int16)
    attributes = {"POSITION": w.add(q, SHORT, "VEC3", ARRAY_BUFFER, True, width=3)}
    if mesh.normals is not None:
        n = _unit_normals(conv(mesh.normals))
        b = np.zeros((len(n), 4), np.int8)
        b[:, :3] = np.round(n * 127).astype(np.int8)
        attributes["NORMAL"] = w.add(b, BYTE, "VEC3", ARRAY_BUFFER, width=3, normalized=True)
    half = half / top
    node = {"translation": [float(v) for v in center], "scale": [float(v) for v in half]}
    return attributes, node, half


def encode(mesh, mirror=True, quantize=False, strip=False, position_bits=16, uv_bits=16):
    """The .glb bytes of one mesh. `mirror` False writes the numbers as they
    stand (for test files that are authored in glTF space already);
    `quantize` stores the vertices in 16-bit numbers (mesh quantization);
    `strip` stores the triangles as one strip. Fewer bits keep the quantized
    numbers on a coarser grid, which packs much smaller in a compressed
    download."""
    if strip:
        mesh = _in_strip_order(mesh)
    w = _Writer()
    conv = _to_gltf if mirror else (lambda v: np.asarray(v, np.float32))
    attributes, node, scale = (_quantized if quantize else _plain)(mesh, w, conv, position_bits)
    if mesh.uvs is not None:
        uv = np.array(mesh.uvs, np.float64, copy=True)
        if mirror:
            uv[:, 1] = 1.0 - uv[:, 1]
        if quantize:
            # On a grid of 2^-uv_bits: tools/pack_glb.cpp stores such floats as
            # small whole numbers with one exponent (the exponential filter),
            # which the vertex codec packs far better than 16-bit fractions.
            uv = np.round(uv * (1 << uv_bits)) / (1 << uv_bits)
        attributes["TEXCOORD_0"] = w.add(uv.astype(np.float32), FLOAT, "VEC2", ARRAY_BUFFER)
    small = len(mesh.positions) < 65536
    indices = np.asarray(mesh.strip if strip else mesh.indices)
    indices = indices.astype(np.uint16 if small else np.uint32)
    primitive = {"attributes": attributes, "mode": 5 if strip else 4,
                 "indices": w.add(indices, UNSIGNED_SHORT if small else UNSIGNED_INT,
                                  "SCALAR", ELEMENT_ARRAY_BUFFER)}
    gltf_mesh = {"name": mesh.name, "primitives": [primitive]}
    if mesh.targets:
        primitive["targets"] = []
        for _, d, n in mesh.targets:
            target = {"POSITION": w.add_sparse_vec3(conv(d).astype(np.float64) / scale)}
            if n is not None:
                target["NORMAL"] = w.add_sparse_vec3(conv(n).astype(np.float64))
            primitive["targets"].append(target)
        gltf_mesh["weights"] = [0.0] * len(mesh.targets)
        gltf_mesh["extras"] = {"targetNames": [name for name, _, _ in mesh.targets]}
    document = {
        "asset": {"version": "2.0", "generator": "suntan tools/glb.py"},
        "scene": 0,
        "scenes": [{"nodes": [0]}],
        "nodes": [dict({"name": mesh.name, "mesh": 0}, **node)],
        "meshes": [gltf_mesh],
        "buffers": [{"byteLength": len(w.blob)}],
        "bufferViews": w.views,
        "accessors": w.accessors,
    }
    if quantize:
        document["extensionsUsed"] = document["extensionsRequired"] = ["KHR_mesh_quantization"]
    return pack(document, bytes(w.blob))


def pack(document, blob):
    """A .glb container around a glTF document and its binary chunk."""
    text = json.dumps(document, separators=(",", ":"), sort_keys=True).encode()
    text += b" " * (-len(text) % 4)
    blob = blob + b"\0" * (-len(blob) % 4)
    chunks = struct.pack("<II", len(text), 0x4E4F534A) + text
    if blob:
        chunks += struct.pack("<II", len(blob), 0x004E4942) + blob
    return struct.pack("<III", 0x46546C67, 2, 12 + len(chunks)) + chunks


def _packer():
    tool = os.environ.get("SUNTAN_PACK_GLB") or os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "build", "tools", "pack_glb")
    if not os.path.exists(tool):
        raise SystemExit(f"{tool} is missing: build it first (cmake --build build --target "
                         "pack_glb) or name it in SUNTAN_PACK_GLB")
    return tool


def compress(data):
    """The .glb with its vertex and index views packed by the mesh codecs
    (EXT_meshopt_compression), through tools/pack_glb.cpp."""
    return subprocess.run([_packer()], input=data, stdout=subprocess.PIPE, check=True).stdout


def write(path, mesh, quantize=True, strip=True, position_bits=16, uv_bits=16, packed=True):
    data = encode(mesh, quantize=quantize, strip=strip, position_bits=position_bits,
                  uv_bits=uv_bits)
    with open(path, "wb") as out:
        out.write(compress(data) if packed else data)


def strips(triangles):
    """One triangle strip through a consistently wound triangle list: greedy
    runs across shared edges, joined by repeated vertices (the degenerate
    triangles this makes are dropped by readers). Returns the strip's vertex
    list, typically a little over one index a triangle instead of three."""
    tris = [tuple(int(i) for i in t) for t in np.asarray(triangles).reshape(-1, 3)]
    across = {}
    for index, (a, b, c) in enumerate(tris):
        for u, v in ((a, b), (b, c), (c, a)):
            across[(u, v)] = index
    used = [False] * len(tris)

    def next_across(u, v):
        # The neighbour over edge u-v holds it the other way round.
        index = across.get((v, u))
        return None if index is None or used[index] else index

    def third(index, u, v):
        return next(w for w in tris[index] if w != u and w != v)

    def free_neighbours(index):
        a, b, c = tris[index]
        return sum(next_across(u, v) is not None for u, v in ((a, b), (b, c), (c, a)))

    out = []
    order = sorted(range(len(tris)), key=lambda i: (free_neighbours(i), i))
    for start in order:
        if used[start]:
            continue
        a, b, c = tris[start]
        # Start so that the run can go on over the strip's last edge.
        for rotation in ((a, b, c), (b, c, a), (c, a, b)):
            if next_across(rotation[1], rotation[2]) is not None:
                a, b, c = rotation
                break
        used[start] = True
        run = [a, b, c]
        while True:
            # The last triangle holds its last edge forwards at even places
            # in the strip and backwards at odd ones.
            odd = (len(run) - 3) % 2 == 1
            index = next_across(run[-1], run[-2]) if odd else next_across(run[-2], run[-1])
            if index is None:
                break
            used[index] = True
            run.append(third(index, run[-2], run[-1]))
        if out:
            out.append(out[-1])
            if len(out) % 2 == 0:
                out.append(out[-1])
            out.append(run[0])
        out += run
    return out

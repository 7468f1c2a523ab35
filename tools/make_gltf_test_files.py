#!/usr/bin/python3
"""Writes the small .glb files of the glTF loader's tests into tests/data/gltf/.

A quad with and without morph targets, one without normals, the same packed
by the mesh codecs as the game's own meshes are, and broken files that the
loader must turn down with a reason. Same files on every run.
"""

import json
import os
import struct
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import glb  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data", "gltf")


def quad(with_normals=True):
    # In the game's space: a 2 x 1 quad in the XY plane facing -Z, clockwise
    # seen from the front, v = 0 along its bottom edge.
    positions = [(-1, 0, 0), (1, 0, 0), (1, 1, 0), (-1, 1, 0)]
    normals = [(0, 0, -1)] * 4 if with_normals else None
    uvs = [(0, 0), (1, 0), (1, 1), (0, 1)]
    return glb.GlbMesh(positions, [0, 3, 2, 0, 2, 1], normals, uvs, name="Quad")


def morphing_quad():
    mesh = quad()
    mesh.add_target("Lift", [(0, 0, 0), (0, 0, 0), (0, 0.5, 0), (0, 0.5, 0)])
    mesh.add_target("Widen", [(-0.25, 0, 0), (0.25, 0, 0), (0.25, 0, 0), (-0.25, 0, 0)],
                    [(0, 0, 0)] * 4)
    return mesh


def sheet():
    # A 5 x 4 grid of quads, for the strip that must give back its triangles.
    columns, rows = 5, 4
    positions = [(c * 0.1, r * 0.1, 0) for r in range(rows + 1) for c in range(columns + 1)]
    triangles = []
    for r in range(rows):
        for c in range(columns):
            a = r * (columns + 1) + c
            triangles += [a, a + columns + 1, a + columns + 2, a, a + columns + 2, a + 1]
    return glb.GlbMesh(positions, triangles, name="Sheet")


def unpack(data):
    length = struct.unpack_from("<I", data, 12)[0]
    document = json.loads(data[20:20 + length])
    blob = data[20 + length + 8:]
    return document, blob


def edited(mesh, edit):
    document, blob = unpack(glb.encode(mesh))
    edit(document)
    return glb.pack(document, blob)


def packed(mesh, **options):
    return glb.compress(glb.encode(mesh, quantize=True, **options))


def packed_and_edited(mesh, edit):
    document, blob = unpack(packed(mesh))
    edit(document, blob)
    return glb.pack(document, bytes(blob))


def stream_cut_short(document, blob):
    # The positions' stream loses its last bytes: the reader must see that
    # the vertices run out, not read on into the next stream.
    document["bufferViews"][0]["extensions"]["EXT_meshopt_compression"]["byteLength"] -= 6


def without_extras(document):
    del document["meshes"][0]["extras"]


def without_position(document):
    del document["meshes"][0]["primitives"][0]["attributes"]["POSITION"]


def index_out_of_range(mesh):
    mesh.indices = np.array([0, 3, 2, 0, 2, 7])
    return mesh


def short_morph_target(document):
    # The second target's positions claim three elements for four vertices.
    accessor = document["meshes"][0]["primitives"][0]["targets"][1]["POSITION"]
    document["accessors"][accessor]["count"] = 3


def positions_past_the_buffer(document):
    document["accessors"][0]["count"] = 400


FILES = {
    "quad.glb": lambda: glb.encode(quad()),
    "quad_morph.glb": lambda: glb.encode(morphing_quad()),
    "sheet.glb": lambda: glb.encode(sheet()),
    "sheet_strip.glb": lambda: glb.encode(sheet(), strip=True),
    "quad_quantized.glb": lambda: glb.encode(morphing_quad(), quantize=True),
    "quad_moved.glb": lambda: edited(quad(), lambda d: d["nodes"][0].update(translation=[1, 2, 0])),
    "quad_no_normals.glb": lambda: glb.encode(quad(with_normals=False)),
    "quad_morph_unnamed.glb": lambda: edited(morphing_quad(), without_extras),
    "broken_no_position.glb": lambda: edited(quad(), without_position),
    "broken_index.glb": lambda: glb.encode(index_out_of_range(quad())),
    "broken_morph_length.glb": lambda: edited(morphing_quad(), short_morph_target),
    "broken_overrun.glb": lambda: edited(quad(), positions_past_the_buffer),
    "broken_truncated.glb": lambda: glb.encode(quad())[:60],
    "quad_packed.glb": lambda: packed(morphing_quad()),
    "sheet_strip_packed.glb": lambda: packed(sheet(), strip=True),
    "broken_packed_stream.glb": lambda: packed_and_edited(morphing_quad(), stream_cut_short),
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, make in FILES.items():
        with open(os.path.join(OUT, name), "wb") as out:
            out.write(make())


if __name__ == "__main__":
    main()

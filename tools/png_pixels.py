"""Reads and writes 8-bit RGB and RGBA PNG files as numpy arrays (rows from the top)."""

import struct
import zlib

import numpy as np


def _unfilter(raw, width, height, channels):
    # None, Sub and Up undo whole rows at once (Sub is a running sum per
    # channel, modulo 256); Average and Paeth depend on the byte just undone,
    # so they run byte by byte on plain ints, which is many times faster than
    # indexing numpy arrays one element at a time.
    stride = width * channels
    out = np.zeros((height, stride), np.uint8)
    prev = np.zeros(stride, np.uint8)
    pos = 0
    for y in range(height):
        kind = raw[pos]
        line = np.frombuffer(raw, np.uint8, stride, pos + 1)
        pos += 1 + stride
        if kind == 0:
            cur = line
        elif kind == 1:
            cur = np.cumsum(line.reshape(width, channels), axis=0, dtype=np.uint64).astype(np.uint8)
            cur = cur.reshape(stride)
        elif kind == 2:
            cur = line + prev  # uint8 arithmetic wraps modulo 256
        else:
            cur = _unfilter_row_sequential(kind, line.tolist(), prev.tolist(), channels)
            cur = np.frombuffer(bytes(cur), np.uint8)
        out[y] = cur
        prev = out[y]
    return out.reshape(height, width, channels)


def _unfilter_row_sequential(kind, line, prev, channels):
    cur = [0] * len(line)
    for x in range(len(line)):
        a = cur[x - channels] if x >= channels else 0
        b = prev[x]
        if kind == 3:
            cur[x] = (line[x] + (a + b) // 2) & 255
            continue
        c = prev[x - channels] if x >= channels else 0
        p = a + b - c
        pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
        pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
        cur[x] = (line[x] + pred) & 255
    return cur


def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG file")
    pos, idat = 8, b""
    width = height = channels = 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise ValueError(f"{path}: only 8-bit RGB or RGBA without interlace is read")
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
    return _unfilter(zlib.decompress(idat), width, height, channels)


def write_png(path, pixels):
    height, width, channels = pixels.shape
    raw = b"".join(b"\0" + pixels[y].astype(np.uint8).tobytes() for y in range(height))

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", width, height, 8, 2 if channels == 3 else 6, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                  chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))

#!/usr/bin/python3
"""Writes the textures of the 3D scene into content/textures/.

The skin pictures are one flat colour over the whole 1024 x 1024 sheet, which
is what the cream paints into; the face palette holds the colours of the face
details, one cell each; sand, sea and sky get a little noise and gradient.
The noise is seeded, so every run writes the same files.
"""

import os
import sys

import numpy as np

TOOLS = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, TOOLS)
import pngs  # noqa: E402

TEXTURES = os.path.join(TOOLS, "..", "content", "textures")


def flat(size, colour):
    picture = np.zeros((size, size, 4), np.uint8)
    picture[:] = colour + (255,) if len(colour) == 3 else colour
    return picture


def face_palette():
    # Cells left to right, bottom row first, as tools/make_characters.py reads them.
    cells = ["#fbf7f2", "#4a7fb0", "#1b1512", "#4b3222", "#c4575c", "#eba08f", "#2a1c16",
             "#5a3b26", "#f0c8b0", "#f0c8b0", "#f0c8b0", "#f0c8b0", "#f0c8b0", "#f0c8b0",
             "#f0c8b0", "#f0c8b0"]
    picture = np.zeros((16, 16, 4), np.uint8)
    for i, colour in enumerate(cells):
        row, column = 3 - i // 4, i % 4  # the picture's top row is v = 1
        picture[row * 4:(row + 1) * 4, column * 4:(column + 1) * 4] = pngs.hex_colour(colour) + (255,)
    return picture


def sand(size=128):
    rng = np.random.default_rng(7)
    fine = rng.normal(0, 1, (size, size))
    coarse = np.kron(rng.normal(0, 1, (size // 8, size // 8)), np.ones((8, 8)))
    grain = 0.55 * fine + 0.45 * (coarse + np.roll(coarse, 4, 0) + np.roll(coarse, 4, 1)) / 3
    base = np.array(pngs.hex_colour("#e2bf85"), float)
    picture = np.clip(base[None, None, :] * (1 + 0.06 * grain[..., None]), 0, 255)
    return np.concatenate([picture, np.full((size, size, 1), 255.0)], axis=2).astype(np.uint8)


def vertical(height, stops, width=4):
    """A gradient from the bottom up through (position 0..1, colour) stops."""
    t = 1 - (np.arange(height) + 0.5) / height  # the top row is t = 1
    positions = [p for p, _ in stops]
    channels = [np.interp(t, positions, [pngs.hex_colour(c)[k] for _, c in stops])
                for k in range(3)]
    column = np.stack(channels + [np.full(height, 255.0)], axis=1)
    return np.repeat(column[:, None, :], width, axis=1).astype(np.uint8)


def sea(size=128):
    rng = np.random.default_rng(11)
    picture = vertical(size, [(0, "#3fb8c4"), (0.6, "#2a8fb8"), (1, "#1f6fa3")], size).astype(float)
    y, x = np.mgrid[0:size, 0:size]
    waves = np.sin(x / size * 2 * np.pi * 3 + np.sin(y / size * 2 * np.pi * 2) * 1.5)
    glint = (waves > 0.93) & (rng.random((size, size)) > 0.4)
    picture[glint, :3] = picture[glint, :3] * 0.5 + 255 * 0.5
    return picture.astype(np.uint8)


def bands(colours, width=64, height=4):
    """Vertical bands across u, one a colour, for props that pick their
    colour by texture coordinate."""
    picture = np.zeros((height, width, 4), np.uint8)
    for i, colour in enumerate(colours):
        picture[:, i * width // len(colours):(i + 1) * width // len(colours)] = \
            pngs.hex_colour(colour) + (255,)
    return picture


def towel_stripes(size=64):
    v = (np.arange(size) + 0.5) / size
    colours = [pngs.hex_colour(c) for c in ("#f7f1e3", "#2e8bc0", "#f7f1e3", "#f2a541")]
    index = (np.floor(v * 10).astype(int)) % 4
    column = np.array([colours[i] + (255,) for i in index], np.uint8)
    fringe = (v < 0.04) | (v > 0.96)
    column[fringe, :3] = pngs.hex_colour("#f7f1e3")
    return np.repeat(column[:, None, :], 8, axis=1)


def soft_disc(size, colour, falloff=2.0, core=0.0):
    c = (np.arange(size) + 0.5) / size * 2 - 1
    r = np.hypot(*np.meshgrid(c, c))
    a = np.clip(1 - (np.maximum(r - core, 0) / (1 - core)), 0, 1) ** falloff
    picture = np.zeros((size, size, 4), np.uint8)
    picture[..., :3] = pngs.hex_colour(colour)
    picture[..., 3] = np.round(a * 255).astype(np.uint8)
    return picture


def cream_label(width=64, height=64):
    # Left half: the bottle's front, a white label on orange; right half: the cap.
    picture = np.zeros((height, width, 4), np.uint8)
    picture[:] = pngs.hex_colour("#ff8c1a") + (255,)
    y, x = np.mgrid[0:height, 0:width]
    label = (x > 6) & (x < 26) & (y > 16) & (y < 48)
    picture[label] = pngs.hex_colour("#fff8ec") + (255,)
    sun = np.hypot(x - 16, y - 28) < 5
    picture[sun] = pngs.hex_colour("#ffc21a") + (255,)
    stripe = label & (y > 38) & (y < 42)
    picture[stripe] = pngs.hex_colour("#e0502a") + (255,)
    picture[:, width // 2:] = pngs.hex_colour("#ffffff") + (255,)
    return picture


PICTURES = {
    "umbrella": lambda: bands(["#f25c54", "#fff4e6"]),
    "ball": lambda: bands(["#e63946", "#ffd23f", "#2a9df4", "#3bb273", "#f77f00", "#8e44ad",
                           "#ffffff"], 70),
    "towel": towel_stripes,
    "sun_cream": cream_label,
    "glow": lambda: soft_disc(64, "#fff2b0", 1.6),
    "marker": lambda: soft_disc(32, "#ffffff", 1.2, 0.3),
    "sun": lambda: soft_disc(64, "#fff6d8", 1.0, 0.45),
    "skin": lambda: flat(1024, pngs.hex_colour("#eab38c")),
    "skin_male": lambda: flat(1024, pngs.hex_colour("#d49a72")),
    "face": face_palette,
    "sand": sand,
    "sea": sea,
    "sky": lambda: vertical(128, [(0, "#fde9c8"), (0.25, "#bfe3f2"), (1, "#5fb2e6")]),
    "white": lambda: flat(4, (255, 255, 255)),
}


def main():
    for name, make in PICTURES.items():
        pngs.write(os.path.join(TEXTURES, name + ".png"), make())


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Writes the "Happy" and "Sad" clips into the character templates.

Every visible part of the sunbather (body, face, hair, swimwear) gets the same
tracks, so the parts move as one: Happy is two bounces with a little sway,
Sad a slump that sinks and flattens the body, with a slow shake from side to
side. Only the Animator's "clips" list in each template is rewritten.
"""

import json
import os

TEMPLATES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content",
                         "templates", "characters")

PARTS = {
    "female.json": ["Body", "Face", "Hair", "SwimSuit", "FinishSwimSuit"],
    "male.json": ["Body", "Face", "Hair", "Trunks"],
}


def happy_tracks(path):
    hop = [(0, 0), (0.18, 0.13), (0.36, 0), (0.5, 0.03), (0.56, 0), (0.74, 0.13), (0.92, 0),
           (1.04, 0.02), (1.12, 0)]
    sway = [(0, 0), (0.18, -5), (0.36, 0), (0.74, 5), (0.92, 0), (1.12, 0)]
    return [
        {"path": path, "property": "Position",
         "keys": [{"time": t, "value": [0, y, 0]} for t, y in hop]},
        {"path": path, "property": "Rotation",
         "keys": [{"time": t, "value": [0, 0, a]} for t, a in sway]},
    ]


def sad_tracks(path):
    sink = [(0, 0), (0.5, -0.035), (2.0, -0.035)]
    shake = [(0, 0), (0.6, 0), (0.85, -4), (1.1, 4), (1.35, -4), (1.6, 3), (1.85, 0), (2.0, 0)]
    squash = [(0, 1), (0.5, 0.9), (2.0, 0.9)]
    return [
        {"path": path, "property": "Position",
         "keys": [{"time": t, "value": [0, y, -0.04 * (y / -0.035)]} for t, y in sink]},
        {"path": path, "property": "Rotation",
         "keys": [{"time": t, "value": [0, 0, a]} for t, a in shake]},
        {"path": path, "property": "Scale",
         "keys": [{"time": t, "value": [1, s, 1]} for t, s in squash]},
    ]


def clips(parts):
    return [
        {"name": "Happy", "trigger": "Happy", "loop": False,
         "tracks": [track for part in parts for track in happy_tracks(part)]},
        {"name": "Sad", "trigger": "Sad", "loop": False,
         "tracks": [track for part in parts for track in sad_tracks(part)]},
    ]


def replace_clips(text, new_clips):
    """Swaps the text of the "clips" list, leaving the rest of the file as written."""
    start = text.index('"clips": [')
    depth, i = 0, text.index("[", start)
    while True:
        depth += {"[": 1, "]": -1}.get(text[i], 0)
        if depth == 0:
            break
        i += 1
    pad = " " * (start - text.rindex("\n", 0, start) - 1)
    lines = []
    for clip in new_clips:
        head = {k: v for k, v in clip.items() if k != "tracks"}
        tracks = ",\n".join(pad + "      " + json.dumps(t) for t in clip["tracks"])
        lines.append(pad + "  " + json.dumps(head)[:-1] + ', "tracks": [\n' + tracks + "\n" +
                     pad + "  ]}")
    body = "[\n" + ",\n".join(lines) + "\n" + pad + "]"
    return text[:start] + '"clips": ' + body + text[i + 1:]


def main():
    for name, parts in PARTS.items():
        path = os.path.join(TEMPLATES, name)
        with open(path) as f:
            text = f.read()
        with open(path, "w") as f:
            f.write(replace_clips(text, clips(parts)))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Makes the docs/ pictures of the win page's Share with `suntan --screenshot`:

docs/share-button.png: the first level won by
tests/data/levels/female_level0.json, its win page a moment after the player
pressed Share, saying where the picture went.

docs/share-picture.png: the picture that press saved, as a player shares it.

Run from anywhere; needs a display (tools/with-display.sh gives one):
    tools/with-display.sh tools/make_share_pictures.py [path/to/suntan]
"""

import json
import pathlib
import shutil
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
SUNTAN = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else ROOT / "build/src/app/suntan"
DOCS = ROOT / "docs"
SCREEN = (540, 960)


def find(node, name):
    if node.get("name") == name:
        return node
    for child in node.get("children", []) + node.get("objects", []):
        found = find(child, name)
        if found:
            return found
    return None


def share_button_point():
    """The middle of the Share button on a 540 x 960 screen, from the scene:
    the button is anchored to the middle of the screen."""
    scene = json.loads((ROOT / "content/scenes/game.json").read_text())
    button = find({"children": scene["objects"]}, "ShareButton")
    rect = next(c for c in button["components"] if c["type"] == "RectTransform")["fields"]
    x, y = rect["anchoredPosition"]
    return round(SCREEN[0] / 2 + x), round(SCREEN[1] / 2 + y)


def main():
    script = json.loads((ROOT / "tests/data/levels/female_level0.json").read_text())
    # The script's last press is on Next; Share is pressed 12 frames before it.
    press = max(e["frame"] for e in script if e["pointer"] == "down") - 12
    x, y = share_button_point()
    script = [e for e in script if e["frame"] < press]
    script += [{"frame": press, "pointer": "down", "x": x, "y": y},
               {"frame": press + 3, "pointer": "up"}]
    with tempfile.TemporaryDirectory(prefix="share-", dir="/tmp") as scratch:
        work = pathlib.Path(scratch)
        (work / "input.json").write_text(json.dumps(script))
        subprocess.run([str(SUNTAN), "--screenshot", str(DOCS / "share-button.png"),
                        "--frames", str(press + 10), "--content", str(ROOT / "content"),
                        "--save-dir", str(work / "save"), "--input", str(work / "input.json")],
                       check=True, stdout=subprocess.DEVNULL)
        shutil.copy(work / "save" / "suntan-level-1.png", DOCS / "share-picture.png")
    if shutil.which("optipng"):
        subprocess.run(["optipng", "-quiet", "-o2", str(DOCS / "share-picture.png"),
                        str(DOCS / "share-button.png")], check=True)


if __name__ == "__main__":
    main()

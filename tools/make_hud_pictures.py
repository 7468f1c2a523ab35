#!/usr/bin/env python3
"""Makes the README pictures of the HUD with `suntan --screenshot`.

docs/tutorial-swimsuit.png: the first level on a fresh save, with the
swimsuit tutorial's hand on its way down.

docs/win-page.png: the win page with its stars. Until a level can be won by
scripted play, this one comes from a copy of the content whose game scene has
one more control, a full-screen button over the canvas that ends the level as
a win at 87 % accuracy; a press on it opens the finish panel as a won level
would.

Run from anywhere; needs a display (tools/with-display.sh gives one):
    tools/with-display.sh tools/make_hud_pictures.py [path/to/suntan]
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


def screenshot(out, frames, content, work, script=None):
    args = [str(SUNTAN), "--screenshot", str(out), "--frames", str(frames),
            "--content", str(content), "--save-dir", str(work / "save")]
    if script is not None:
        path = work / "input.json"
        path.write_text(json.dumps(script))
        args += ["--input", str(path)]
    shutil.rmtree(work / "save", ignore_errors=True)
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL)


def win_content(work):
    content = work / "content"
    shutil.copytree(ROOT / "content", content)
    scene_path = content / "scenes/game.json"
    scene = json.loads(scene_path.read_text())
    canvas = next(o for o in scene["objects"] if o["name"] == "Canvas")
    controller = next(c for c in canvas["components"] if c["type"] == "CanvasController")
    controller["fields"]["accuracyRate"] = 87
    controller["fields"]["isVideoRecord"] = True  # no tutorial over the panel
    canvas["children"].append({
        "name": "WinNow",
        "components": [
            {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1],
                                                 "sizeDelta": [0, 0]}},
            {"type": "Image", "fields": {"color": [0, 0, 0, 0]}},
            {"type": "Button", "fields": {"onClick": [
                {"target": "EventManager", "component": "EventManager",
                 "method": "FinishLevel", "argument": True}]}},
        ],
    })
    scene_path.write_text(json.dumps(scene))
    return content


def main():
    DOCS.mkdir(exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        work = pathlib.Path(tmp)
        # 0.5 s hidden, then a third of the way down.
        screenshot(DOCS / "tutorial-swimsuit.png", 75, ROOT / "content", work)
        # Pressed at frame 10: the page opens a second later and the bar
        # fills 87 % in about 1.5 s; the pops have settled by frame 200.
        screenshot(DOCS / "win-page.png", 200, win_content(work), work,
                   [{"frame": 10, "pointer": "down", "x": 270, "y": 480},
                    {"frame": 11, "pointer": "up"}])


if __name__ == "__main__":
    main()

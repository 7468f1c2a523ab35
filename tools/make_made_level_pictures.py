#!/usr/bin/env python3
"""Makes the docs/ pictures of a made level with `suntan --screenshot`, at
the phone's 540 x 960: level 203 of a fresh save, six stencils on the strip
and three of them asked for, played by the autoplay.

docs/made-level-strip.png   its stencil stage: the strip of six, "1/3" and the
                            three reference pictures the game drew for it
docs/made-level-hint.png    the same with the one-time slide hint over it
docs/made-level-cream.png   the third stencil creamed ("3/3")
docs/made-level-win.png     its win page, just before the autoplay presses Next

The frames come from a headless run of the same autoplay with a trace.
Run from anywhere; needs a display (tools/with-display.sh gives one):
    tools/with-display.sh tools/make_made_level_pictures.py [path/to/suntan]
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
LEVEL = 203  # as a fresh save numbers it: content index 202


def save(work, hint_seen):
    folder = work / "save"
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir()
    prefs = {"level": {"int": LEVEL - 1}, "currentLevel": {"int": LEVEL - 1}}
    if hint_seen:
        prefs["SwipeStencil"] = {"int": 1}
    (folder / "prefs.json").write_text(json.dumps(prefs))
    return folder


def frames_of_interest(work):
    """The strip's first frames, the third stencil creamed, and the last frame
    before the win page's Next."""
    trace = work / "trace.jsonl"
    out = subprocess.run(
        [str(SUNTAN), "--headless", "--autoplay", "--levels", "1", "--save-dir",
         str(save(work, True)), "--trace", str(trace), "--watch",
         "LevelController.currentGameState", "--watch", "CanvasController.stageText",
         "--watch", "CanvasController.sliderValue"],
        check=True, capture_output=True, text=True).stdout
    report = next(line for line in out.splitlines() if line.startswith(f"level {LEVEL} "))
    played = int(report.split(" frames,")[0].rsplit(" ", 1)[1])
    strip = cream = None
    for line in trace.read_text().splitlines():
        frame = json.loads(line)
        watch = frame.get("watch", {})
        state = watch.get("LevelController.currentGameState")
        if strip is None and state == "StencilPuzzle":
            strip = frame["frame"] + 60
        if (cream is None and watch.get("CanvasController.stageText") == "3/3" and
                (watch.get("CanvasController.sliderValue") or 0) > 0.6):
            cream = frame["frame"]
    return strip, cream, played - 3


def main():
    with tempfile.TemporaryDirectory() as scratch:
        work = pathlib.Path(scratch)
        strip, cream, win = frames_of_interest(work)
        for name, frames, hint_seen in (("strip", strip, True), ("hint", strip, False),
                                        ("cream", cream, True), ("win", win, True)):
            subprocess.run(
                [str(SUNTAN), "--screenshot", str(DOCS / f"made-level-{name}.png"), "--frames",
                 str(frames), "--autoplay", "--save-dir", str(save(work, hint_seen))],
                check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            print(f"docs/made-level-{name}.png: frame {frames}")


if __name__ == "__main__":
    main()

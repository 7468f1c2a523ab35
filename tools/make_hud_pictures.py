#!/usr/bin/env python3
"""Makes the docs/ pictures of the HUD with `suntan --screenshot`.

docs/tutorial-swimsuit.png: the first level on a fresh save, with the
swimsuit tutorial's hand on its way down.

docs/win-page.png: the first level won by tests/data/levels/female_level0.json,
its win page over the lower part of the screen, the revealed tan above it and
the reference picture beside a picture of the pattern made.

docs/fail-page.png: the first level lost by the autoplay, which lays a wrong
stencil on purpose (`--fail-every 1`); its pointer is recorded headless and
replayed for the picture. The page says why the level failed.

docs/wrong-stencil-laid.png: the same replay a moment after the wrong stencil
lies on the body: marked red and shaking, before the cream.

docs/pause-menu.png, docs/settings.png: the pause button pressed in the first
level's stencil stage, then the menu's Settings.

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


def before_next(script):
    """A frame of the win page with its bar done: 20 before the script's last
    press, which is on Next."""
    return max(e["frame"] for e in script if e["pointer"] == "down") - 20


def screenshot(out, frames, content, work, script=None):
    args = [str(SUNTAN), "--screenshot", str(out), "--frames", str(frames),
            "--content", str(content), "--save-dir", str(work / "save")]
    if script is not None:
        path = work / "input.json"
        path.write_text(json.dumps(script))
        args += ["--input", str(path)]
    shutil.rmtree(work / "save", ignore_errors=True)
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL)


def replay_of_failed_level(work):
    """The pointer of the autoplay losing the first level, and the frame its
    fail page has settled at."""
    save, record, trace = work / "fail-save", work / "fail.json", work / "fail.jsonl"
    shutil.rmtree(save, ignore_errors=True)
    subprocess.run([str(SUNTAN), "--headless", "--content", str(ROOT / "content"), "--autoplay",
                    "--fail-every", "1", "--levels", "1",
                    "--save-dir", str(save), "--record", str(record), "--trace", str(trace),
                    "--watch", "LevelController.currentGameState"],
                   check=True, stdout=subprocess.DEVNULL)
    lines = [json.loads(line) for line in trace.read_text().splitlines()]
    finish = next(line["frame"] for line in lines
                  if line["watch"]["LevelController.currentGameState"] == "Finish")
    laid = next(line["frame"] for line in lines
                if line["watch"]["LevelController.currentGameState"] == "SunCreamPaint")
    return json.loads(record.read_text()), finish + 25, laid + 12


def main():
    DOCS.mkdir(exist_ok=True)
    content = ROOT / "content"
    female_play = json.loads((ROOT / "tests/data/levels/female_level0.json").read_text())
    stencil_stage = json.loads((ROOT / "tests/data/stencils/level0_input.json").read_text())
    pause = [e for e in stencil_stage if e["frame"] < 200] + [
        {"frame": 205, "pointer": "up"},
        {"frame": 210, "pointer": "down", "x": 484, "y": 904}, {"frame": 212, "pointer": "up"},
        {"frame": 240, "pointer": "down", "x": 270, "y": 350}, {"frame": 242, "pointer": "up"}]
    with tempfile.TemporaryDirectory() as tmp:
        work = pathlib.Path(tmp)
        # 0.5 s hidden, then a third of the way down.
        screenshot(DOCS / "tutorial-swimsuit.png", 75, content, work)
        # The script presses Next once the bar and the stars are done: just before it.
        screenshot(DOCS / "win-page.png", before_next(female_play), content, work, female_play)
        failed, settled, marked = replay_of_failed_level(work)
        screenshot(DOCS / "fail-page.png", settled, content, work, failed)
        screenshot(DOCS / "wrong-stencil-laid.png", marked, content, work, failed)
        screenshot(DOCS / "pause-menu.png", 230, content, work, pause)
        screenshot(DOCS / "settings.png", 260, content, work, pause)


if __name__ == "__main__":
    main()

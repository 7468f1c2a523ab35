#!/usr/bin/env python3
"""Makes the README pictures of a female and a male level with
`suntan --screenshot`, at the phone's 540 x 960:

docs/level-start.png         the first level at load, the swimsuit on
docs/swimsuit-coming-off.png the swimsuit coming off after the swipe (frame 42)
docs/stencil-stage.png       its stencil stage with the strip
                             (tests/data/stencils/level0_input.json, frame 200)
docs/play-carrying.png       the first level played by tests/data/levels/female_level0.json
docs/play-painting.png       on a fresh save: the heart carried (frame 375), creamed
docs/play-reveal-half.png    (frame 930), the reveal half done (frame 1663) and the
docs/play-revealed-tan.png   revealed tan with the win's confetti (frame 1792)
docs/male-level-start.png    level 4, a male one, as it loads
docs/male-level.png          its stencil stage with the strip
docs/male-win-page.png       its win page, level 4 played to the win (frame 1650)
docs/male-carrying.png       level 4 played by tests/data/levels/male_level.json:
docs/male-painting.png       the moon carried (frame 140), creamed (frame 800),
docs/male-reveal-half.png    the reveal half done (frame 1362) and the revealed
docs/male-revealed-tan.png   tan with the win's confetti (frame 1540)

The female win page is tools/make_hud_pictures.py's docs/win-page.png.
Run from anywhere; needs a display (tools/with-display.sh gives one):
    tools/with-display.sh tools/make_level_pictures.py [path/to/suntan]
"""

import json
import pathlib
import shutil
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import make_hud_pictures as hud  # noqa: E402

ROOT = hud.ROOT
DOCS = hud.DOCS
MALE_LEVEL = 4


def saved_level(work, level):
    """A save that resumes at content index `level`, past the tutorials."""
    save = work / "save"
    shutil.rmtree(save, ignore_errors=True)
    save.mkdir()
    (save / "prefs.json").write_text(json.dumps(
        {"level": {"int": level}, "currentLevel": {"int": level}}))


def screenshot_at(out, frames, content, work, level, script=None):
    args = [str(hud.SUNTAN), "--screenshot", str(out), "--frames", str(frames),
            "--content", str(content), "--save-dir", str(work / "save")]
    if script is not None:
        path = work / "input.json"
        path.write_text(json.dumps(script))
        args += ["--input", str(path)]
    saved_level(work, level)
    hud.subprocess.run(args, check=True, stdout=hud.subprocess.DEVNULL)


def main():
    DOCS.mkdir(exist_ok=True)
    content = ROOT / "content"
    level0 = json.loads((ROOT / "tests/data/stencils/level0_input.json").read_text())
    female_play = json.loads((ROOT / "tests/data/levels/female_level0.json").read_text())
    male_play = json.loads((ROOT / "tests/data/levels/male_level.json").read_text())
    with tempfile.TemporaryDirectory() as tmp:
        work = pathlib.Path(tmp)
        hud.screenshot(DOCS / "level-start.png", 30, content, work)
        hud.screenshot(DOCS / "swimsuit-coming-off.png", 42, content, work, level0)
        hud.screenshot(DOCS / "stencil-stage.png", 200, content, work, level0)
        for name, frames in (("play-carrying", 375), ("play-painting", 930),
                             ("play-reveal-half", 1663), ("play-revealed-tan", 1792)):
            hud.screenshot(DOCS / f"{name}.png", frames, content, work, female_play)
        screenshot_at(DOCS / "male-level-start.png", 20, content, work, MALE_LEVEL)
        screenshot_at(DOCS / "male-level.png", 100, content, work, MALE_LEVEL)
        # Finish at frame 1491, its win page a second later, the bar done by 1650.
        screenshot_at(DOCS / "male-win-page.png", 1650, content, work, MALE_LEVEL, male_play)
        for name, frames in (("male-carrying", 140), ("male-painting", 800),
                             ("male-reveal-half", 1362), ("male-revealed-tan", 1540)):
            screenshot_at(DOCS / f"{name}.png", frames, content, work, MALE_LEVEL, male_play)


if __name__ == "__main__":
    main()

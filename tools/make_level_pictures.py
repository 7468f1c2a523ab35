#!/usr/bin/env python3
"""Makes the docs/ pictures of a female and a male level with
`suntan --screenshot`, at the phone's 540 x 960:

docs/level-start.png         the first level at load, the swimsuit on
docs/swimsuit-coming-off.png the swimsuit coming off after the swipe (frame 42)
docs/stencil-stage.png       its stencil stage with the strip
                             (tests/data/stencils/level0_input.json, frame 170)
docs/tutorial-stencil.png    the stencil tutorial's hand pressing the raised stencil
docs/tutorial-cream.png      the cream tutorial's hand rubbing over the laid stencil
docs/tutorial-slide.png      the one-time slide hint on the second level
docs/strip-four.png          the strip of a four-stencil level (content index 5)
docs/play-carrying.png       the first level played by tests/data/levels/female_level0.json
docs/play-painting.png       on a fresh save: the heart carried (frame 230), creamed
docs/play-reveal-half.png    with the bar part-filled, the reveal half done and the
docs/play-revealed-tan.png   revealed tan with the win's confetti (frames found by a
                             headless run of the script: see stage_frames)
docs/male-level-start.png    level 4, a male one, as it loads
docs/male-level.png          its stencil stage with the strip
docs/male-win-page.png       its win page, level 4 played to the win (just before Next)
docs/male-carrying.png       level 4 played by tests/data/levels/male_level.json:
docs/male-painting.png       the moon carried (frame 130), creamed, the reveal half
docs/male-reveal-half.png    done and the revealed tan with the win's confetti
docs/male-revealed-tan.png   (found as the female level's)

docs/two-stencil-win-page.png  the first two-stencil level (content index 2) won by
                             tests/data/levels/two_stencil_level.json: its two tans
                             apart on the belly, "You made" showing both
docs/ticked-card.png         the same level between its stencils: the star done, its
                             card ticked and its strip stencil greyed, the moon laid
docs/carried-under-finger.png  the heart carried in the first level, settled under the
                             finger, the finger marked with a ring (frame 241)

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
TWO_STENCIL_LEVEL = 2


def saved_level(work, level):
    """A save that resumes at content index `level`, past the tutorials."""
    save = work / "save"
    shutil.rmtree(save, ignore_errors=True)
    save.mkdir()
    (save / "prefs.json").write_text(json.dumps(
        {"level": {"int": level}, "currentLevel": {"int": level}}))


def stage_frames(content, work, level, script):
    """The frames of a scripted level worth a picture, from a headless run of
    it: the bar about half-filled, the reveal half done, the revealed tan
    under the win's confetti. The reveal shows four texture rows a frame, so
    it takes the 128 frames before Finish for its second half."""
    path, trace = work / "stage-input.json", work / "stage.jsonl"
    path.write_text(json.dumps(script))
    if level is None:
        shutil.rmtree(work / "save", ignore_errors=True)
    else:
        saved_level(work, level)
    hud.subprocess.run([str(hud.SUNTAN), "--headless", "--frames", "2000", "--content",
                        str(content), "--save-dir", str(work / "save"), "--input", str(path),
                        "--trace", str(trace), "--watch", "LevelController.currentGameState",
                        "--watch", "CanvasController.sliderValue"],
                       check=True, stdout=hud.subprocess.DEVNULL, stderr=hud.subprocess.DEVNULL)
    lines = [json.loads(line)["watch"] for line in trace.read_text().splitlines()]
    painting = next(i + 1 for i, w in enumerate(lines)
                    if w["LevelController.currentGameState"] == "SunCreamPaint"
                    and w["CanvasController.sliderValue"] >= 0.45)
    finish = next(i + 1 for i, w in enumerate(lines)
                  if w["LevelController.currentGameState"] == "Finish")
    return painting, finish - 132, finish + 9


def screenshot_at(out, frames, content, work, level, script=None):
    args = [str(hud.SUNTAN), "--screenshot", str(out), "--frames", str(frames),
            "--content", str(content), "--save-dir", str(work / "save")]
    if script is not None:
        path = work / "input.json"
        path.write_text(json.dumps(script))
        args += ["--input", str(path)]
    saved_level(work, level)
    hud.subprocess.run(args, check=True, stdout=hud.subprocess.DEVNULL)


def first_done(content, work, level, script):
    """The frame a scripted level hands its first stencil on."""
    path, trace = work / "done-input.json", work / "done.jsonl"
    path.write_text(json.dumps(script))
    saved_level(work, level)
    hud.subprocess.run([str(hud.SUNTAN), "--headless", "--frames", "3000", "--content",
                        str(content), "--save-dir", str(work / "save"), "--input", str(path),
                        "--trace", str(trace), "--watch", "LevelCreater.usedStencilCount"],
                       check=True, stdout=hud.subprocess.DEVNULL, stderr=hud.subprocess.DEVNULL)
    return next(json.loads(line)["frame"] for line in trace.read_text().splitlines()
                if json.loads(line)["watch"]["LevelCreater.usedStencilCount"] == 1)


def mark_finger(path, at, screen_height=960):
    """A ring where the finger is, drawn into the picture (rows from the top)."""
    import numpy as np  # noqa: PLC0415 (only this picture needs it)
    import png_pixels  # noqa: PLC0415

    pixels = png_pixels.read_png(path)
    rows, cols = np.mgrid[0:pixels.shape[0], 0:pixels.shape[1]]
    distance = np.hypot(cols + 0.5 - at[0], rows + 0.5 - (screen_height - at[1]))
    ring = (distance >= 22) & (distance <= 27)
    pixels[ring, :3] = (230, 30, 120)
    dot = distance <= 3
    pixels[dot, :3] = (230, 30, 120)
    png_pixels.write_png(path, pixels)


def finger_at(script, frame):
    moves = [e for e in script if e["frame"] <= frame and "x" in e]
    return moves[-1]["x"], moves[-1]["y"]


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
        hud.screenshot(DOCS / "stencil-stage.png", 170, content, work, level0)
        swipe = level0[:3]
        hud.screenshot(DOCS / "tutorial-stencil.png", 165, content, work, swipe)
        laid = [e for e in female_play if e["frame"] <= 251]
        hud.screenshot(DOCS / "tutorial-cream.png", 440, content, work, laid)
        screenshot_at(DOCS / "tutorial-slide.png", 225, content, work, 1, swipe)
        screenshot_at(DOCS / "strip-four.png", 200, content, work, 5, swipe)
        painting, half, revealed = stage_frames(content, work, None, female_play)
        for name, frames in (("play-carrying", 230), ("play-painting", painting),
                             ("play-reveal-half", half), ("play-revealed-tan", revealed)):
            hud.screenshot(DOCS / f"{name}.png", frames, content, work, female_play)
        screenshot_at(DOCS / "male-level-start.png", 20, content, work, MALE_LEVEL)
        screenshot_at(DOCS / "male-level.png", 100, content, work, MALE_LEVEL)
        screenshot_at(DOCS / "male-win-page.png", hud.before_next(male_play), content, work,
                      MALE_LEVEL, male_play)
        two_play = json.loads((ROOT / "tests/data/levels/two_stencil_level.json").read_text())
        screenshot_at(DOCS / "two-stencil-win-page.png", hud.before_next(two_play), content,
                      work, TWO_STENCIL_LEVEL, two_play)
        screenshot_at(DOCS / "ticked-card.png",
                      first_done(content, work, TWO_STENCIL_LEVEL, two_play) + 130, content,
                      work, TWO_STENCIL_LEVEL, two_play)
        # 45 frames after the press that lifts the heart: the drag is over and
        # the copy has settled under the still finger.
        lift = [e["frame"] for e in female_play if e["pointer"] == "down"][1]
        hud.screenshot(DOCS / "carried-under-finger.png", lift + 45, content, work, female_play)
        mark_finger(DOCS / "carried-under-finger.png", finger_at(female_play, lift + 45))
        painting, half, revealed = stage_frames(content, work, MALE_LEVEL, male_play)
        for name, frames in (("male-carrying", 130), ("male-painting", painting),
                             ("male-reveal-half", half), ("male-revealed-tan", revealed)):
            screenshot_at(DOCS / f"{name}.png", frames, content, work, MALE_LEVEL, male_play)


if __name__ == "__main__":
    main()

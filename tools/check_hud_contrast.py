#!/usr/bin/python3
"""Checks that every HUD text can be read against what is behind it.

Plays levels headless with the autoplay (one run won, one failed on purpose),
replays the recorded pointer with `suntan --screenshot` at each stage of the
level (its start, the strip, the cream, the reveal's timer, the win page, the
fail page) and on the pause menu and the settings, and for every text the
frame draws compares the text's colour with the pixels just around its
glyphs. Prints the lowest contrast found and fails below 4.5 : 1.

    tools/with-display.sh tools/check_hud_contrast.py [path/to/suntan] [--keep DIR]
"""

import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

import numpy as np

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from png_pixels import read_png  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parent.parent
# Content indices: the first level on a fresh save, female levels with two and
# three stencils, male levels, one past the point where look-alikes join.
LEVELS = [0, 2, 4, 9, 14]
WANT = 4.5
NO_WINDOW = 1  # suntan's status when --screenshot finds no display
SKIPPED = 77   # what CTest is told when there is no display to draw on
STATE = "LevelController.currentGameState"
PAUSE_BUTTON = (484, 904)
SETTINGS_BUTTON = (270, 350)


def luminance(rgb):
    c = np.asarray(rgb, np.float64)
    c = np.where(c <= 0.04045, c / 12.92, ((c + 0.055) / 1.055) ** 2.4)
    return c[..., 0] * 0.2126 + c[..., 1] * 0.7152 + c[..., 2] * 0.0722


def contrast(a, b):
    hi, lo = np.maximum(a, b), np.minimum(a, b)
    return (hi + 0.05) / (lo + 0.05)


def dilate(mask, steps):
    out = mask.copy()
    for _ in range(steps):
        grown = out.copy()
        grown[1:] |= out[:-1]
        grown[:-1] |= out[1:]
        grown[:, 1:] |= out[:, :-1]
        grown[:, :-1] |= out[:, 1:]
        out = grown
    return out


def text_contrast(image, text):
    """The contrast of a text with the pixels around its glyphs (their darkest
    or lightest tenth, whichever is worse), or None when no glyph shows."""
    height = image.shape[0]
    x, y, w, h = text["rect"]
    x0, x1 = max(int(x) - 3, 0), min(int(x + w) + 3, image.shape[1])
    top, bottom = max(int(height - (y + h)) - 3, 0), min(int(height - y) + 3, height)
    patch = image[top:bottom, x0:x1, :3].astype(np.float64) / 255
    colour = np.asarray(text["color"][:3])
    glyph = np.linalg.norm(patch - colour, axis=2) < 0.12
    if glyph.sum() < 4:
        return None
    # Skip the glyphs' anti-aliased edges, keep what lies just beyond them.
    around = dilate(glyph, 6) & ~dilate(glyph, 2)
    if around.sum() < 4:
        return None
    ratios = contrast(luminance(patch[around]), luminance(colour))
    return float(np.percentile(ratios, 10))


def measure(image, texts, name, results, missing):
    for text in texts:
        # A text fading in is read once it has settled; one under a menu's
        # backdrop is not meant to be read then.
        if not text["text"].strip() or text["color"][3] < 0.99 or text["covered"]:
            continue
        x, y, w, h = text["rect"]
        if not (0 <= x + w / 2 < image.shape[1] and 0 <= y + h / 2 < image.shape[0]):
            continue  # off the screen, as the bar is before it slides in
        value = text_contrast(image, text)
        if value is None:
            missing.append((name, text["text"]))
        else:
            results.append((value, name, text["text"]))


class NoWindow(Exception):
    pass


class Player:
    def __init__(self, suntan, work):
        self.suntan = suntan
        self.work = work

    def save(self, name, level):
        folder = self.work / name
        shutil.rmtree(folder, ignore_errors=True)
        folder.mkdir(parents=True)
        if level:
            (folder / "prefs.json").write_text(json.dumps(
                {"level": {"int": level}, "currentLevel": {"int": level}}))
        return folder

    def autoplay(self, level, fail):
        name = f"level{level}-{'fail' if fail else 'win'}"
        save = self.save(name + "-save", level)
        record, trace = self.work / f"{name}.input.json", self.work / f"{name}.jsonl"
        args = [str(self.suntan), "--headless", "--content", str(ROOT / "content"),
                "--autoplay", "--levels", "1",
                "--save-dir", str(save), "--record", str(record), "--trace", str(trace),
                "--watch", STATE, "--frames", "20000"]
        if fail:
            args += ["--fail-every", "1"]
        subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        states = [(line["frame"], line["watch"][STATE])
                  for line in map(json.loads, trace.read_text().splitlines())]
        return record, states

    def shot(self, name, level, frame, script):
        save = self.save(name + "-save", level)
        picture, texts = self.work / f"{name}.png", self.work / f"{name}.texts.json"
        done = subprocess.run([str(self.suntan), "--content", str(ROOT / "content"),
                               "--screenshot", str(picture),
                               "--screenshot-texts", str(texts), "--frames", str(frame),
                               "--input", str(script), "--save-dir", str(save)],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if done.returncode == NO_WINDOW:
            raise NoWindow()
        done.check_returncode()
        return picture, json.loads(texts.read_text())


def first(states, state, after=0):
    return next((f for f, s in states if s == state and f > after), None)


def stage_frames(states, fail):
    """The frames to look at, by what the trace says the level was doing."""
    puzzle = first(states, "StencilPuzzle")
    cream = first(states, "SunCreamPaint")
    finish = first(states, "Finish")
    # The last stencil stage ends where the reveal starts; its timer shows then.
    last_puzzle = max(f for f, s in states if s == "StencilPuzzle" and f < finish)
    frames = {"start": 20, "strip": puzzle + 90, "cream": cream + 150,
              "reveal": (last_puzzle + finish) // 2}
    frames["fail page" if fail else "win page"] = finish + (5 if fail else 100)
    return frames


def main():
    args = sys.argv[1:]
    keep = None
    if "--keep" in args:
        keep = pathlib.Path(args[args.index("--keep") + 1])
        del args[args.index("--keep"):args.index("--keep") + 2]
    suntan = pathlib.Path(args[0]) if args else ROOT / "build/src/app/suntan"
    work = keep or pathlib.Path(tempfile.mkdtemp(prefix="suntan-contrast-"))
    work.mkdir(parents=True, exist_ok=True)
    player = Player(suntan.resolve(), work)
    jobs = int(os.environ.get("SUNTAN_CONTRAST_JOBS", "4"))
    runs = [(level, fail) for level in LEVELS for fail in (False, True)]
    with ThreadPoolExecutor(jobs) as pool:
        played = list(pool.map(lambda run: player.autoplay(*run), runs))
    shots = []  # (name, level, frame, script)
    for (level, fail), (record, states) in zip(runs, played):
        for stage, frame in stage_frames(states, fail).items():
            if fail and stage != "fail page":
                continue  # the won run has shown those
            shots.append((f"level{level}-{stage.replace(' ', '-')}", level, frame, record))
    # The pause menu and the settings, over a level in play.
    pause = work / "pause.input.json"
    pause.write_text(json.dumps([
        {"frame": 150, "pointer": "down", "x": PAUSE_BUTTON[0], "y": PAUSE_BUTTON[1]},
        {"frame": 152, "pointer": "up"},
        {"frame": 170, "pointer": "down", "x": SETTINGS_BUTTON[0], "y": SETTINGS_BUTTON[1]},
        {"frame": 172, "pointer": "up"}]))
    for level in (0, 4):
        shots += [(f"level{level}-pause", level, 165, pause),
                  (f"level{level}-settings", level, 185, pause)]
    try:
        with ThreadPoolExecutor(jobs) as pool:
            taken = list(pool.map(lambda shot: player.shot(*shot), shots))
    except NoWindow:
        print("hud contrast: skipped, no display to draw on")
        return SKIPPED
    results = []  # (contrast, picture, text)
    missing = []
    for (name, _, _, _), (picture, texts) in zip(shots, taken):
        measure(read_png(picture), texts, name, results, missing)
    results.sort()
    pictures = len({name for _, name, _ in results})
    print(f"hud contrast: {len(results)} texts on {pictures} pictures of levels "
          f"{', '.join(str(level + 1) for level in LEVELS)}")
    for value, name, text in results[:5]:
        print(f"  {value:5.2f} : 1  {name}: {text!r}")
    for name, text in missing:
        print(f"  not found on the picture: {name}: {text!r}")
    lowest = results[0][0] if results else 0
    print(f"lowest contrast {lowest:.2f} : 1 (want at least {WANT})")
    if not keep:
        shutil.rmtree(work, ignore_errors=True)
    return 0 if results and lowest >= WANT and not missing else 1


if __name__ == "__main__":
    sys.exit(main())

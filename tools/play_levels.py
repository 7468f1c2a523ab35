#!/usr/bin/python3
"""Plays every level of the content headless, by pointer events alone, the
way a careful player would, and prints whether each is won:

    tools/play_levels.py [path/to/suntan] [--levels N] [--keep DIR]

For each level it starts from a save that resumes there (past the
tutorials), swipes the swimsuit off a female, and for each correct stencil in
strip order slides the strip until that stencil is the active one, lifts it,
carries it onto the drop target, creams it with the bottle until the progress
bar is full and lets go. The events of each step are placed after what the
trace of the run so far shows (the stage open again, the bar full), so the
script grows one step per run. The screen points are those of the shipped
scene at 540 x 960; `--keep DIR` writes each level's script there.
"""

import argparse
import json
import pathlib
import shutil
import subprocess
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent

STATE = "LevelController.currentGameState"
SLIDER = "CanvasController.sliderValue"
ACCURACY = "CanvasController.accuracyRate"
ACTIVE = "InteractionController.currentStencil"
WATCHES = [STATE, SLIDER, ACCURACY, ACTIVE]

# The zoomed-in camera: screen pixels per world unit along x, on the strip
# (about 2.85 in front of the camera) and at the carry depth of 1.1.
STRIP_Y = 56
STRIP_PX = 303.0
CARRY_PX = 756.0
CENTRE_X = 270
TARGET_X = -0.05  # the drop target's world x
CARRY_Y = 800  # the finger height that steers a copy onto the target's depth
BOTTLE = (370, 395)
PAINT_X = (283, 363)
PAINT_Y = (468, 548)
PAINT_ROW = 6


def down(frame, x, y):
    return {"frame": frame, "pointer": "down", "x": int(round(x)), "y": int(round(y))}


def move(frame, x, y):
    return {"frame": frame, "pointer": "move", "x": int(round(x)), "y": int(round(y))}


def up(frame):
    return {"frame": frame, "pointer": "up"}


class Level:
    def __init__(self, index, record, strip_scale):
        self.index = index
        self.male = record["isMale"]
        self.n = len(record["stencils"])
        self.d = record["stencilDistance"] * strip_scale  # world spacing
        self.correct = [i for i, s in enumerate(record["stencils"]) if s["isCorrectStencil"]]
        self.names = [s["stencilPref"]["template"].split("/")[-1][:-5] for s in record["stencils"]]
        self.slide_max = 0.15 if self.n == 3 else 0.23

    def x(self, a, container=0.0):
        return container + (a - (self.n - 1) / 2) * self.d

    def container_for(self, k):
        """A strip position that makes stencil k the one nearest x = 0,
        well inside the slide limit."""
        best, best_margin = 0.0, -1.0
        for step in range(-220, 221):
            c = step / 1000.0 * self.slide_max / 0.23
            if abs(c) >= self.slide_max * 0.97:
                continue
            dist = [abs(self.x(a, c)) for a in range(self.n)]
            nearest = min(range(self.n), key=lambda a: (dist[a], a))
            if nearest != k:
                continue
            others = [dist[a] for a in range(self.n) if a != k]
            margin = (min(others) if others else 1.0) - dist[k]
            if margin > best_margin:
                best, best_margin = c, margin
        return best


def run(suntan, content, level, events, frames, work):
    save = work / "save"
    shutil.rmtree(save, ignore_errors=True)
    save.mkdir(parents=True)
    (save / "prefs.json").write_text(json.dumps(
        {"level": {"int": level.index}, "currentLevel": {"int": max(level.index, 1)}}))
    script = work / "input.json"
    script.write_text(json.dumps(events))
    trace = work / "trace.jsonl"
    args = [str(suntan), "--headless", "--frames", str(frames), "--content", str(content),
            "--input", str(script), "--save-dir", str(save), "--trace", str(trace)]
    for watch in WATCHES:
        args += ["--watch", watch]
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return [json.loads(line)["watch"] | {"frame": json.loads(line)["frame"]}
            for line in trace.read_text().splitlines() if line]


def first(lines, test, after=0):
    for line in lines:
        if line["frame"] > after and test(line):
            return line["frame"]
    return None


def play(suntan, content, level, work):
    events = []
    frame = 5
    if not level.male:
        events += [down(10, 270, 700), move(12, 280, 400), up(14)]
    container = 0.0  # where the strip stands, as this script has left it
    for stage, k in enumerate(level.correct):
        # Wait for the stage: the state back at StencilPuzzle with the strip in.
        lines = run(suntan, content, level, events, frame + 400, work)
        ready = first(lines, lambda w: w[STATE] == "StencilPuzzle", frame)
        if ready is None:
            return False, f"stage {stage + 1} never opened", events
        start = ready + 40
        # The strip is back at its centre once a stencil is laid (2 s later).
        container = 0.0 if stage else container
        target = level.container_for(k)
        # Press on the active stencil, slide slowly to the target position.
        active = min(range(level.n), key=lambda a: (abs(level.x(a, container)), a))
        px = CENTRE_X + level.x(active, container) * STRIP_PX
        events.append(down(start, px, STRIP_Y))
        f = start + 2
        shift = (target - container) * STRIP_PX
        steps = 30
        for i in range(1, steps + 1):
            events.append(move(f, px + shift * i / steps, STRIP_Y))
            f += 2
        f += 30  # the strip settles on the finger
        events.append(up(f))
        container = target
        # Lift the stencil now active and carry it onto the drop target.
        sx = CENTRE_X + level.x(k, container) * STRIP_PX
        f += 10
        events.append(down(f, sx, STRIP_Y))
        copy_x = level.x(k, container)
        carry_x = sx + (TARGET_X - copy_x) * CARRY_PX
        events.append(move(f + 15, carry_x, CARRY_Y))
        f += 65
        events.append(up(f))
        lines = run(suntan, content, level, events, f + 60, work)
        if lines[-1][ACTIVE] is None or first(lines, lambda w: w[STATE] == "SunCreamPaint", f - 1) is None:
            return False, f"stage {stage + 1}: the {level.names[k]} was not laid", events
        # Cream it: sweep until the bar is full, then let go.
        f += 70
        events.append(down(f, *BOTTLE))
        sweep_start = f + 40
        g = sweep_start
        for _ in range(3):
            right = True
            for y in range(PAINT_Y[0], PAINT_Y[1] + 1, PAINT_ROW):
                a, b = PAINT_X if right else PAINT_X[::-1]
                events += [move(g, a, y), move(g + 2, (a + b) / 2, y), move(g + 6, b, y)]
                g += 10
                right = not right
        probe = events + [up(g + 400)]
        lines = run(suntan, content, level, probe, g + 420, work)
        full = first(lines, lambda w: w[SLIDER] is not None and w[SLIDER] >= 1.0, f)
        if full is None:
            return False, f"stage {stage + 1}: the cream never filled the bar", probe
        release = max(full + 10, sweep_start + 10)
        events = [e for e in events if e["frame"] < release] + [up(release)]
        frame = release
    lines = run(suntan, content, level, events, frame + 1200, work)
    finished = first(lines, lambda w: w[STATE] == "Finish", frame)
    if finished is None:
        return False, "the level never finished", events
    accuracy = next(w[ACCURACY] for w in lines if w["frame"] >= finished)
    return accuracy > 0, f"accuracy {accuracy:.0f} %", events


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("suntan", nargs="?", default=str(ROOT / "build/src/app/suntan"))
    parser.add_argument("--levels", type=int, default=None)
    parser.add_argument("--keep", default=None)
    options = parser.parse_args()
    content = ROOT / "content"
    scene = json.loads((content / "scenes/game.json").read_text())

    def find(objects, kind):
        for o in objects:
            for c in o.get("components", []):
                if c["type"] == kind:
                    return o, c
            found = find(o.get("children", []), kind)
            if found:
                return found
        return None

    props = next(o for o in scene["objects"] if o["name"] == "Props")
    board = next(o for o in props["children"] if o["name"] == "StencilBG")
    strip = next(o for o in board["children"] if o["name"] == "StencilContainer")
    strip_scale = strip.get("scale", [1, 1, 1])[0]
    records = json.loads((content / "levels/levels.json").read_text())["levels"][:options.levels]
    won = 0
    with tempfile.TemporaryDirectory() as tmp:
        work = pathlib.Path(tmp)
        for index, record in enumerate(records):
            level = Level(index, record, strip_scale)
            ok, note, events = play(options.suntan, content, level, work)
            won += ok
            strip_text = " ".join(n + ("+" if i in level.correct else "")
                                  for i, n in enumerate(level.names))
            print(f"level {index:2d} {'male  ' if level.male else 'female'} {strip_text:32s} "
                  f"{'won' if ok else 'NOT WON'}: {note}")
            if options.keep:
                keep = pathlib.Path(options.keep)
                keep.mkdir(parents=True, exist_ok=True)
                (keep / f"level{index:02d}.json").write_text(json.dumps(events, indent=0))
    print(f"{won} of {len(records)} levels won")
    return 0 if won == len(records) else 1


if __name__ == "__main__":
    raise SystemExit(main())

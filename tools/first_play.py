#!/usr/bin/python3
"""Plays one level headless as someone who has never seen the game would, by
pointer events alone, and says whether it was won:

    tools/first_play.py [path/to/suntan] [--level N] [--keep FILE]

Without --level it plays the first level on a fresh save, tutorials and all;
with --level N it plays level index N from a save that resumes there. The
player swipes the swimsuit down, presses the raised stencil and drags it onto
the body (sliding the strip first only when the wanted stencil is not the
raised one), presses the bottle and rubs in a zigzag over the stencil and a
little past its edges, and lets go as soon as the bar shows full. No screen
point is written down here: each step is aimed at where the trace of the run
so far shows the objects (`--watch-object`), and the carry and the rub are
steered by what the trace shows of the carried copy and of the cream marker,
as a player steers by eye.

    tools/first_play.py --bar [path/to/suntan]

plays the first level with `suntan --autoplay` and prints how many frames
after the cream starts the bar first reads above 0 and reads full.
"""

import argparse
import json
import math
import pathlib
import shutil
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent

STATE = "LevelController.currentGameState"
SLIDER = "CanvasController.sliderValue"
ACCURACY = "CanvasController.accuracyRate"
ACTIVE = "InteractionController.currentStencil"
USED = "LevelCreater.usedStencilCount"
WATCHES = [STATE, SLIDER, ACCURACY, ACTIVE, USED]
TARGET = "TargetStencilPoint"
BOTTLE = "Props/SunCreamSpace/SunCream"
MARKER = "CreamMarker"
STRIP = "Props/StencilBG/StencilContainer/"
LAID = "TargetStencilContainer/"
REACTION = 20  # frames a player takes to act on what they see
RUB_PAST_EDGES = 1.4  # the zigzag's width over the laid stencil's width on screen


RUB_ON_AFTER_FULL = 120  # frames


def down(frame, p):
    return {"frame": frame, "pointer": "down", "x": round(p[0]), "y": round(p[1])}


def move(frame, p):
    return {"frame": frame, "pointer": "move", "x": round(p[0]), "y": round(p[1])}


def up(frame):
    return {"frame": frame, "pointer": "up"}


def glide(events, frame, a, b, frames):
    """The finger moving from a to b over `frames` frames; returns the last frame."""
    for i in range(1, frames + 1):
        t = i / frames
        events.append(move(frame + i, (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t)))
    return frame + frames


class Game:
    def __init__(self, suntan, level, work, names):
        self.suntan, self.level, self.work = suntan, level, work
        self.objects = [TARGET, BOTTLE, MARKER]
        for name in names:
            self.objects += [STRIP + name, LAID + name, name]

    def run(self, events, frames):
        save = self.work / "save"
        shutil.rmtree(save, ignore_errors=True)
        save.mkdir(parents=True)
        if self.level is not None:
            (save / "prefs.json").write_text(json.dumps(
                {"level": {"int": self.level}, "currentLevel": {"int": self.level}}))
        script = self.work / "input.json"
        script.write_text(json.dumps(sorted(events, key=lambda e: e["frame"])))
        trace = self.work / "trace.jsonl"
        args = [str(self.suntan), "--headless", "--frames", str(frames), "--content",
                str(ROOT / "content"), "--input", str(script), "--save-dir", str(save),
                "--trace", str(trace)]
        for watch in WATCHES:
            args += ["--watch", watch]
        for path in self.objects:
            args += ["--watch-object", path]
        subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return [json.loads(line) for line in trace.read_text().splitlines() if line]


def screen(line, path):
    seen = line["objects"].get(path)
    return tuple(seen["screen"]) if seen and seen["active"] else None


def first(lines, test, after=0):
    return next((l["frame"] for l in lines if l["frame"] > after and test(l)), None)


def on_screen(point):
    return point is not None and 0 <= point[0] <= 540 and 0 <= point[1] <= 960


def settled(lines, paths, after):
    """The first frame past `after` from which the objects have stood still on
    the screen for 10 frames."""
    still = 0
    last = None
    for line in lines:
        if line["frame"] <= after:
            continue
        now = [screen(line, p) for p in paths]
        if all(on_screen(p) for p in now) and now == last:
            still += 1
            if still >= 10:
                return line["frame"]
        else:
            still = 0
        last = now
    return None


def at(lines, frame):
    return next(l for l in lines if l["frame"] == frame)


def template_names(record):
    names = []
    for stencil in record["stencils"]:
        template = json.loads((ROOT / "content" / stencil["stencilPref"]["template"]).read_text())
        names.append(template["name"])
    return names


def level_records():
    return json.loads((ROOT / "content/levels/levels.json").read_text())["levels"]


def play(suntan, level, work):
    records = level_records()
    record = records[level or 0]
    names = template_names(record)
    game = Game(suntan, level, work, names)
    events = []
    frame = 0
    if not record["isMale"]:
        lines = game.run(events, 120)
        look = settled(lines, [TARGET], 0) + REACTION
        belly = screen(at(lines, look), TARGET)
        events.append(down(look, (belly[0], belly[1] + 120)))
        frame = glide(events, look, (belly[0], belly[1] + 120), (belly[0], belly[1] - 120), 12)
        events.append(up(frame + 1))
    wanted = [i for i, s in enumerate(record["stencils"]) if s["isCorrectStencil"]]
    for stage in range(record["correctStencilCount"]):
        k = wanted[stage % len(wanted)]
        strip_path = STRIP + names[k]
        lines = game.run(events, frame + 400)
        ready = first(lines, lambda l: l["watch"][STATE] == "StencilPuzzle", frame)
        if ready is None:
            return False, f"stage {stage + 1} never opened", events
        frame = settled(lines, [strip_path], ready)
        if frame is None:
            return False, f"stage {stage + 1}: the strip never came to rest", events
        frame += REACTION
        # Not the raised one: drag the strip until the wanted stencil stands in the raised slot.
        for _ in range(4):
            line = at(lines, frame)
            active = line["watch"][ACTIVE]["id"]
            if active == k:
                break
            mine = screen(line, strip_path)
            slot = screen(line, STRIP + names[active])
            events.append(down(frame, mine))
            end = glide(events, frame, mine, (slot[0], mine[1]), 30)
            events.append(up(end + 10))
            lines = game.run(events, end + 100)
            frame = end + 10 + REACTION
        else:
            return False, f"stage {stage + 1}: the {names[k]} never became the raised stencil", events
        # Press the raised stencil and drag it onto the body, steering by the copy.
        line = at(lines, frame)
        start = screen(line, strip_path)
        target = screen(line, TARGET)
        lift = frame
        aim = target
        for _ in range(6):
            trial = events + [down(lift, start)]
            end = glide(trial, lift, start, aim, 25) + 30
            lines = game.run(trial, end + 1)
            copy = screen(at(lines, end), names[k])
            if copy is None:
                return False, f"stage {stage + 1}: the {names[k]} did not lift", trial
            miss = (target[0] - copy[0], target[1] - copy[1])
            if math.hypot(*miss) < 15:
                break
            aim = (aim[0] + miss[0] * 0.8, aim[1] + miss[1] * 0.8)
        events = trial + [up(end)]
        frame = end
        lines = game.run(events, frame + 200)
        if first(lines, lambda l: screen(l, LAID + names[k]) is not None, frame - 1) is None:
            return False, f"stage {stage + 1}: the {names[k]} was not laid", events
        frame = settled(lines, [BOTTLE, LAID + names[k]], frame) + REACTION
        # Press the bottle, bring it over the stencil, see where the cream lands.
        line = at(lines, frame)
        bottle = screen(line, BOTTLE)
        laid = screen(line, LAID + names[k])
        events.append(down(frame, bottle))
        over = glide(events, frame, bottle, laid, 20) + 50
        lines = game.run(events, over + 1)
        marker = screen(at(lines, over), MARKER)
        if marker is None:
            return False, f"stage {stage + 1}: no cream came out of the bottle", events
        # Bring the cream onto the middle of the sheet by eye, a few tries:
        # where the cream lands off the skin no mark shows, and the bottle's
        # nozzle, seen on the screen, is the guide instead.
        last = None
        centre = laid
        for _ in range(5):
            seen = at(lines, over)
            marker = screen(seen, MARKER)
            if marker is None or marker == last:
                marker = screen(seen, BOTTLE)
            last = screen(seen, MARKER)
            miss = (laid[0] - marker[0], laid[1] - marker[1])
            if math.hypot(*miss) < 6:
                break
            goal = (round(centre[0] + miss[0]), round(centre[1] + miss[1]))
            over = glide(events, over, centre, goal, 12) + 30
            centre = goal
            lines = game.run(events, over + 1)
        # A zigzag over the whole stencil and a little past its edges, row by
        # row, until the bar shows full: the bar is full before the last of
        # the opening is, so a zigzag only as wide as the sheet leaves its
        # rim bare. A player who sees the bar stop short rubs wider.
        rect = at(lines, over)["objects"][LAID + names[k]]["rect"]
        reach = round(max(rect[2], rect[3]) * RUB_PAST_EDGES / 2)
        rub = []
        f = over
        here = centre
        full = None
        for half in (reach, reach + 15, reach + 30):
            for sweep in range(4):
                rows = list(range(half, -half - 1, -6)) if sweep % 2 == 0 else list(range(-half, half + 1, 6))
                for r, dy in enumerate(rows):
                    for dx in ((-half, half) if r % 2 == 0 else (half, -half)):
                        goal = (centre[0] + dx, centre[1] + dy)
                        steps = max(2, round(math.hypot(goal[0] - here[0], goal[1] - here[1]) / 8))
                        f = glide(rub, f, here, goal, steps)
                        here = goal
            lines = game.run(events + rub, f + 60)
            full = first(lines, lambda l: l["watch"][SLIDER] == 1, over)
            if full is not None:
                break
        if full is None:
            return False, f"stage {stage + 1}: the bar never showed full", events + rub
        # The bar is full at 95 % of the opening: a careful player rubs on a
        # moment (up to two seconds, along the same zigzag) before letting go.
        release = min(full + RUB_ON_AFTER_FULL, max(e["frame"] for e in rub))
        events = events + [e for e in rub if e["frame"] < release] + [up(release)]
        frame = release
        lines = game.run(events, frame + 300)
        if first(lines, lambda l: l["watch"][USED] == stage + 1, frame) is None:
            return False, f"stage {stage + 1}: the stencil was not sent on", events
    lines = game.run(events, frame + 1500)
    finished = first(lines, lambda l: l["watch"][STATE] == "Finish", frame)
    if finished is None:
        return False, "the level never finished", events
    won = any(e["status"] == "Complete" for l in lines for e in l["analytics"])
    accuracy = at(lines, finished)["watch"][ACCURACY]
    return won, f"accuracy {accuracy:.1f} %, finished at frame {finished}", events


def bar_figure(suntan, work):
    trace = work / "autoplay.jsonl"
    save = work / "save"
    shutil.rmtree(save, ignore_errors=True)
    save.mkdir(parents=True)
    subprocess.run([str(suntan), "--autoplay", "--levels", "1", "--headless", "--save-dir",
                    str(save), "--trace", str(trace), "--watch", SLIDER, "--watch-object",
                    MARKER], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    lines = [json.loads(line) for line in trace.read_text().splitlines() if line]
    cream = first(lines, lambda l: screen(l, MARKER) is not None)
    if cream is None:
        raise SystemExit("the cream never showed")
    reading = first(lines, lambda l: (l["watch"][SLIDER] or 0) > 0, cream)
    full = first(lines, lambda l: l["watch"][SLIDER] == 1, cream)
    print(f"bar: cream from frame {cream}; first reading {reading - cream} frames later, "
          f"full {full - cream} frames later")
    return reading - cream <= 30


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("suntan", nargs="?", default=str(ROOT / "build/src/app/suntan"))
    parser.add_argument("--level", type=int, default=None)
    parser.add_argument("--keep", default=None)
    parser.add_argument("--bar", action="store_true")
    options = parser.parse_args()
    with tempfile.TemporaryDirectory() as folder:
        work = pathlib.Path(folder)
        if options.bar:
            sys.exit(0 if bar_figure(options.suntan, work) else 1)
        won, how, events = play(options.suntan, options.level, work)
    name = "the first level on a fresh save" if options.level is None else f"level index {options.level}"
    print(f"{name}: {'won' if won else 'not won'}, {how}")
    if options.keep:
        pathlib.Path(options.keep).write_text(json.dumps(sorted(events, key=lambda e: e["frame"])) + "\n")
    sys.exit(0 if won else 1)


if __name__ == "__main__":
    main()

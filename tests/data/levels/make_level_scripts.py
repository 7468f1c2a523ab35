#!/usr/bin/python3
"""Writes the pointer scripts that play a whole level headless, each played
as a first-time player would by tools/first_play.py (which aims every step at
where the trace shows the objects), then the win page's next control:

  female_level0.json  the first level on a fresh save, tutorials and all;
  male_level.json     the first male level whose strip is a correct stencil
                      and a wrong one (the save folder's prefs.json names it);
  two_stencil_level.json  the first female level past the tutorials that
                      needs the first two of its three stencils.

    tests/data/levels/make_level_scripts.py [path/to/suntan]

Run it again when the scene's layout moves, and check the pictures with
`suntan --screenshot`.
"""

import json
import pathlib
import sys
import tempfile

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent.parent.parent / "tools"))
import first_play  # noqa: E402

NEXT_BUTTON = (270, 70)  # the win page's next control
NEXT_AFTER_FINISH = 200  # frames: the bar has counted up and the stars have popped


def first_level(shape):
    for index, record in enumerate(first_play.level_records()):
        correct = [s["isCorrectStencil"] for s in record["stencils"]]
        if index > 0 and (record["isMale"], correct, record["correctStencilCount"]) == shape:
            return index
    raise SystemExit(f"no level of the shape {shape}")


def write(name, suntan, level):
    with tempfile.TemporaryDirectory() as folder:
        won, how, events = first_play.play(suntan, level, pathlib.Path(folder))
    if not won:
        raise SystemExit(f"{name}: {how}")
    finished = int(how.rsplit(" ", 1)[1])
    tap = finished + NEXT_AFTER_FINISH
    events = sorted(events, key=lambda e: e["frame"])
    events += [first_play.down(tap, NEXT_BUTTON), first_play.up(tap + 3)]
    lines = ",\n".join("  " + json.dumps(event) for event in events)
    (HERE / name).write_text("[\n" + lines + "\n]\n")
    print(f"{name}: {how}, next at frame {tap}")


suntan = sys.argv[1] if len(sys.argv) > 1 else str(first_play.ROOT / "build/src/app/suntan")
write("female_level0.json", suntan, None)
write("male_level.json", suntan, first_level((True, [True, False], 1)))
write("two_stencil_level.json", suntan, first_level((False, [True, True, False], 2)))

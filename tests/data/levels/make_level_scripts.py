#!/usr/bin/python3
"""Writes the pointer scripts that play a whole level headless:

  female_level0.json  the first level on a fresh save, tutorials and all: the
                      swimsuit swipe, a slide and a lift, a drop too far from
                      the target, a second slide that changes the active
                      stencil and back, the laying, the cream, and the win
                      page's next control;
  male_level.json     a male level (the save folder's prefs.json names it):
                      a slide, the laying, the cream, the next control;
  two_stencil_level.json  a female level of two stencils past the tutorials
                      (prefs.json names it): two layings, two creams.

The screen points are those of the shipped scene at 540 x 960 (origin at the
bottom left); change the numbers below when the scene's layout moves, run
this again and check the pictures with `suntan --screenshot`.
"""

import json
import pathlib

HERE = pathlib.Path(__file__).resolve().parent

# Where things are on the screen once the camera has zoomed in.
STRIP_FIRST = (238, 56)  # the strip's first stencil, the active one at the start
STRIP_SECOND_X = 302  # the second stencil of the strip
BOTTLE = (370, 395)  # the sun-cream bottle at rest
CARRY_ONTO_TARGET = (353, 800)  # a finger point that steers a copy onto the target
CARRY_TOO_FAR = (540, 500)
# A strip of three: its y, the space between stencils, and the finger point
# that lays a copy of the middle one.
STRIP3_Y = 50
STRIP3_SPACING = 64
CARRY_FROM_MIDDLE = (240, 800)
STRIP3_FIRST_SLID = (249, STRIP3_Y)  # the first stencil once slid to its limit
CARRY_FROM_FIRST_SLID = (290, 800)
# The finger's sweep while painting, rows across the torso: the bottle's
# stream lands a little left of the bottle.
PAINT_X = (282, 356)
PAINT_Y = (420, 572)
PAINT_ROW = 3
PAINT_STEPS = 6
NEXT_BUTTON = (270, 70)  # the win page's next control


def down(frame, point):
    return {"frame": frame, "pointer": "down", "x": point[0], "y": point[1]}


def move(frame, point):
    return {"frame": frame, "pointer": "move", "x": point[0], "y": point[1]}


def up(frame):
    return {"frame": frame, "pointer": "up"}


def slide_and_lift(frame, start_x, end_x, carry_to, carry_frames=50):
    """A slide along the strip, a press on the active stencil and a carry."""
    y = STRIP_FIRST[1]
    events = [
        down(frame, (start_x, y)),
        move(frame + 10, (end_x, y)),
        up(frame + 25),
        down(frame + 35, (end_x, y)),
        move(frame + 50, carry_to),
        up(frame + 50 + carry_frames),
    ]
    return events, frame + 50 + carry_frames


def paint(frame, release):
    """Presses on the bottle, sweeps the stream over the laid stencil row by
    row, then holds the bottle still until `release`, long enough for the
    measurement to see the cream and fill the slider."""
    events = [down(frame, BOTTLE)]
    f = frame + 40
    rightwards = True
    for y in range(PAINT_Y[0], PAINT_Y[1] + 1, PAINT_ROW):
        a, b = PAINT_X if rightwards else PAINT_X[::-1]
        # Small steps, so that the stream stays on the body from frame to frame.
        for k in range(PAINT_STEPS + 1):
            events.append(move(f + k, (a + (b - a) * k // PAINT_STEPS, y)))
        f += PAINT_STEPS + 2
        rightwards = not rightwards
    assert f < release, "the sweep runs past the release"
    events.append(up(release))
    return events


def tap(frame, point):
    return [down(frame, point), up(frame + 2)]


def female_level0():
    events = [down(10, (270, 700)), move(12, (280, 400)), up(14)]  # the swimsuit swipe
    # A lift dropped too far away; then a slide to the second stencil and
    # back to the first (two ticks), and the carry that lays the first.
    lifted, _ = slide_and_lift(180, STRIP_FIRST[0], STRIP_FIRST[0] + 2, CARRY_TOO_FAR, 45)
    events += lifted
    y = STRIP_FIRST[1]
    events += [down(280, (240, y)), move(290, (200, y)), move(310, (280, y)), up(325)]
    # The strip now stands 40 pixels to the right, and so does the copy it makes.
    events += [down(335, (280, y)), move(350, (CARRY_ONTO_TARGET[0] - 104, CARRY_ONTO_TARGET[1])), up(400)]
    events += paint(460, 1400)
    events += tap(2150, NEXT_BUTTON)
    return events


def male_level():
    events, laid = slide_and_lift(60, STRIP_FIRST[0], STRIP_FIRST[0] + 2, CARRY_ONTO_TARGET)
    events += paint(laid + 70, 1100)
    events += tap(1850, NEXT_BUTTON)
    return events


def two_stencil_level():
    """A female level past the tutorials whose strip holds three stencils,
    the middle one active at the start: the first two are to be laid."""
    y = STRIP3_Y
    events = [down(10, (270, 700)), move(12, (280, 400)), up(14)]  # the swimsuit swipe
    # The middle stencil: a short slide, the lift, the laying and the cream.
    events += [down(100, (270, y)), move(110, (272, y)), up(125)]
    events += [down(135, (272, y)), move(150, CARRY_FROM_MIDDLE), up(200)]
    events += paint(260, 1150)
    # The strip is back: slide the first stencil to the middle, lift it, lay
    # it and cream it.
    # The strip stops short of its limit, with the first stencil a little
    # left of the middle.
    events += [down(1300, (270, y)), move(1310, (270 + STRIP3_SPACING + 6, y)), up(1330)]
    events += [down(1340, STRIP3_FIRST_SLID), move(1355, CARRY_FROM_FIRST_SLID), up(1400)]
    events += paint(1460, 2400)
    events += tap(3050, NEXT_BUTTON)
    return events


def write(name, events):
    lines = ",\n".join("  " + json.dumps(event) for event in events)
    (HERE / name).write_text("[\n" + lines + "\n]\n")


write("female_level0.json", female_level0())
write("male_level.json", male_level())
write("two_stencil_level.json", two_stencil_level())

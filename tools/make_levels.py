#!/usr/bin/python3
"""Writes content/levels/levels.json whole: the level list (LevelCreater.levels)
and where the level counter loops (CanvasController's maxLevel and
loopStartLevel). The game scene takes each in with an include, such as
{"$include": "levels/levels.json#/levels"}, so this never edits the scene.

The first levels are female, where the tutorials run; then female and male
levels mix, with one to three correct stencils among two to four on the strip,
and later levels offer wrong stencils that look close to a right one (a sun
beside a star, a seven beside a bolt). Past the list the game makes levels
from `levelMaker` (its switch, seed and designs) when makeLevels is true. Each level names one reference picture
per correct stencil, textures/refs/DESIGN_BODY.png; `suntan --bake-references`
draws them from the content, so run it after this script.
"""

import json
import os

CONTENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
LEVEL_FILE = os.path.join(CONTENT, "levels", "levels.json")

# Body, then the strip from left to right; a trailing "+" marks a correct one.
LEVELS = [
    ("female", "heart+ star"),
    ("female", "circle+ heart star"),
    ("female", "star+ moon+ circle"),
    ("female", "heart moon sun+"),
    ("male", "moon+ star"),
    ("female", "flower+ bolt heart+ note"),
    ("female", "anchor butterfly+ crown"),
    ("male", "anchor+ heart star+"),
    ("female", "crown+ moon paw+"),
    ("female", "seven bolt+ star"),
    ("male", "sun star+ circle+"),
    ("female", "note+ anchor paw+ moon+"),
    ("female", "heart+ butterfly flower+"),
    ("male", "bolt+ seven anchor+"),
    ("female", "star sun+ flower"),
    ("female", "moon+ circle crown+ paw"),
    ("male", "heart+ circle moon+"),
    ("female", "bolt seven+ note+"),
    ("female", "paw+ flower butterfly+ sun"),
    ("male", "star flower sun+"),
    ("female", "crown+ star heart+ moon+"),
    ("male", "moon circle+ anchor+ star+"),
    ("female", "flower butterfly+ star+"),
    ("male", "seven+ bolt heart+"),
]
# After the last level the counter goes back to the first level past the
# tutorials' early ones, so the content repeats without them.
LOOP_START = 4
STENCIL_DISTANCE = 0.22
# Where the stencils of a level of two or three lie, in the order they are
# laid: offsets from the game scene's drop target (world units, x across the
# body, z towards the head), so that each tan keeps its own shape. Each body
# has its own: any correct stencil may be laid at any of its level's spots,
# so every spot keeps the widest opening on skin the cream can reach. The
# male's skin runs out sooner on the +x side of the target, where his arm
# lies close to the waist, and his waist is too narrow for two of the wider
# designs, so his first spot lies a little higher, where the chest is wider;
# the female's skin ends sooner below the target, at her bikini, so her third
# stencil lies above the other two.
DROP_SPOTS = {
    "female": {
        2: [[-0.08, 0, 0], [0.08, 0, 0]],
        3: [[-0.085, 0, -0.035], [0.085, 0, -0.035], [0, 0, 0.1]],
    },
    "male": {
        2: [[-0.08, 0, 0.04], [0.06, 0, 0]],
        3: [[-0.09, 0, 0.05], [0.055, 0, 0.05], [-0.015, 0, -0.1]],
    },
}

# Past the last level the game makes levels from these designs and this seed
# (LevelCreater.levelMaker); with makeLevels false the list loops as above.
MAKE_LEVELS = True
MAKER_DROP_SPOTS = True
MAKER_SEED = 33
MAKER_DESIGNS = ["heart", "star", "circle", "moon", "sun", "flower", "bolt", "note", "anchor",
                 "butterfly", "crown", "paw", "seven",
                 # Made levels only (the browser gets them after the first frame).
                 "drop", "leaf", "fish", "cloud", "diamond", "triangle", "cross", "ring", "arrow",
                 "apple", "cat", "house", "tree", "mushroom", "clover", "bell", "mug", "umbrella",
                 "bone", "candy", "rocket", "boat", "eight", "kite", "cherry", "rainbow",
                 "glasses", "tshirt"]


def level(body, strip):
    stencils, pictures = [], []
    for word in strip.split():
        name = word.rstrip("+")
        correct = word.endswith("+")
        stencils.append({"isCorrectStencil": correct,
                         "stencilPref": {"template": f"templates/stencils/{name}.json"}})
        if correct:
            pictures.append(f"textures/refs/{name}_{body}.png")
    assert 1 <= len(pictures) <= 3 and 2 <= len(stencils) <= 4, strip
    record = {"correctStencilCount": len(pictures), "stencils": stencils, "refImages": pictures,
              "stencilDistance": STENCIL_DISTANCE,
              "characterType": "male_01" if body == "male" else "female_01",
              "isMale": body == "male"}
    if len(pictures) in DROP_SPOTS[body]:
        record["dropSpots"] = DROP_SPOTS[body][len(pictures)]
    return record


def dump(value, indent):
    """One level a block, short lists and records on one line."""
    flat = json.dumps(value)
    if len(flat) + indent <= 96 or not isinstance(value, (dict, list)):
        return flat
    pad = " " * (indent + 2)
    if isinstance(value, list):
        return ("[\n" + ",\n".join(pad + dump(v, indent + 2) for v in value) + "\n" +
                " " * indent + "]")
    return ("{\n" + ",\n".join(pad + json.dumps(k) + ": " + dump(v, indent + 2)
                              for k, v in value.items()) + "\n" + " " * indent + "}")


def main():
    assert LEVELS[0][0] == "female", "the tutorials run on the first level, a female one"
    levels = [level(body, strip) for body, strip in LEVELS]
    maker = {"makeLevels": MAKE_LEVELS, "seed": MAKER_SEED, "stencilDistance": STENCIL_DISTANCE,
             "stencils": [{"template": f"templates/stencils/{name}.json"}
                          for name in MAKER_DESIGNS]}
    # Made levels lay two or three correct stencils on the same spots: one
    # {"characterType", "two", "three"} a body.
    if MAKER_DROP_SPOTS:
        maker["dropSpots"] = [{"characterType": "male_01" if body == "male" else "female_01",
                               "two": spots[2], "three": spots[3]}
                              for body, spots in DROP_SPOTS.items()]
    document = {"maxLevel": len(LEVELS) - 1, "loopStartLevel": LOOP_START, "levels": levels,
                "levelMaker": maker}
    os.makedirs(os.path.dirname(LEVEL_FILE), exist_ok=True)
    with open(LEVEL_FILE, "w") as f:
        f.write(dump(document, 0) + "\n")


if __name__ == "__main__":
    main()

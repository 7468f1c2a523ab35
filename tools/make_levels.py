#!/usr/bin/python3
"""Writes the level list of content/scenes/game.json (LevelCreater.levels)
and where the level counter loops (CanvasController's maxLevel and
loopStartLevel), leaving the rest of the file as it is.

The first levels are female, where the tutorials run; then female and male
levels mix, with one to three correct stencils among two to four on the strip,
and later levels offer wrong stencils that look close to a right one (a sun
beside a star, a seven beside a bolt). Each level names one reference picture
per correct stencil, textures/refs/DESIGN_BODY.png; `suntan --bake-references`
draws them from the content, so run it after this script.
"""

import json
import os
import re

CONTENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
SCENE = os.path.join(CONTENT, "scenes", "game.json")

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
    return {"correctStencilCount": len(pictures), "stencils": stencils, "refImages": pictures,
            "stencilDistance": STENCIL_DISTANCE,
            "characterType": "male_01" if body == "male" else "female_01",
            "isMale": body == "male"}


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


def matching_bracket(text, start):
    depth = 0
    for i in range(start, len(text)):
        if text[i] == "[":
            depth += 1
        elif text[i] == "]":
            depth -= 1
            if depth == 0:
                return i
    raise ValueError("unbalanced list")


def main():
    assert LEVELS[0][0] == "female", "the tutorials run on the first level, a female one"
    with open(SCENE) as f:
        text = f.read()
    key = text.index('"levels": [')
    start = text.index("[", key)
    end = matching_bracket(text, start)
    indent = key - text.rindex("\n", 0, key) - 1
    levels = [level(body, strip) for body, strip in LEVELS]
    text = text[:start] + dump(levels, indent) + text[end + 1:]
    text = re.sub(r'"maxLevel": \d+', f'"maxLevel": {len(LEVELS) - 1}', text, count=1)
    text = re.sub(r'"loopStartLevel": \d+', f'"loopStartLevel": {LOOP_START}', text, count=1)
    json.loads(text)
    with open(SCENE, "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Splits the content folder for the browser into what the first level needs
and what may come after the first frame.

    tools/split_content.py CONTENT OUT TEMPLATE...

Writes OUT/first (every file of CONTENT but the late ones), OUT/late (the
late ones) and OUT/late.txt (their paths, a line each). The late files are
the meshes and pictures that only the named templates reach, through the
JSON files they name: the game stands an empty asset in for each until the
browser has them (AssetStore::ExpectLate). JSON files always stay in the
first part, since building a scene reads them all. The stencil designs that
only made levels lay out (those of levels/levels.json's levelMaker that no
authored level names) are late as well: the first made level is far past the
first frame.
"""
import json
import os
import shutil
import sys

LATE_KINDS = (".glb", ".png")


def named_files(content, relative, seen):
    """Every content file `relative` names, and what those name, depth first."""
    if relative in seen:
        return
    seen.add(relative)
    if not relative.endswith(".json"):
        return
    with open(os.path.join(content, relative), encoding="utf-8") as f:
        document = json.load(f)
    stack = [document]
    while stack:
        value = stack.pop()
        if isinstance(value, dict):
            stack.extend(value.values())
        elif isinstance(value, list):
            stack.extend(value)
        elif isinstance(value, str):
            path = os.path.normpath(value.split("#")[0])
            if os.path.isfile(os.path.join(content, path)):
                named_files(content, path, seen)


def made_level_designs(content):
    """The stencil templates the level maker may use and no authored level does."""
    path = os.path.join(content, "levels", "levels.json")
    if not os.path.isfile(path):
        return []
    with open(path, encoding="utf-8") as f:
        levels = json.load(f)
    authored = {os.path.normpath(s["stencilPref"]["template"])
                for level in levels.get("levels", []) for s in level.get("stencils", [])}
    maker = levels.get("levelMaker", {})
    return sorted({os.path.normpath(t["template"]) for t in maker.get("stencils", [])} - authored)


def main():
    content, out, roots = sys.argv[1], sys.argv[2], [os.path.normpath(r) for r in sys.argv[3:]]
    roots += [r for r in made_level_designs(content) if r not in roots]
    with open(os.path.join(content, "game.json"), encoding="utf-8") as f:
        scenes = json.load(f)["scenes"]
    first = set(roots)  # marked seen, so the walk from the scenes stops at them
    for scene in ["game.json"] + scenes:
        named_files(content, os.path.normpath(scene), first)
    first -= set(roots)
    reached = set()
    for root in roots:
        named_files(content, root, reached)
    late = sorted(f for f in reached - first if f.endswith(LATE_KINDS))

    shutil.rmtree(out, ignore_errors=True)
    for folder, _, names in os.walk(content):
        for name in names:
            source = os.path.join(folder, name)
            relative = os.path.relpath(source, content)
            target = os.path.join(out, "late" if relative in late else "first", relative)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            shutil.copy2(source, target)
    os.makedirs(os.path.join(out, "late"), exist_ok=True)
    with open(os.path.join(out, "late.txt"), "w", encoding="utf-8") as f:
        f.write("".join(path + "\n" for path in late))
    # The packager takes a folder in the order the disk lists it; named one by
    # one in the order of their paths, like files sit side by side and
    # compress better.
    for part in ("first", "late"):
        files = []
        for folder, _, names in os.walk(os.path.join(out, part)):
            files += [os.path.relpath(os.path.join(folder, n), os.path.join(out, part)) for n in names]
        with open(os.path.join(out, part + ".files"), "w", encoding="utf-8") as f:
            f.write("".join("--preload-file %s@/content/%s\n" % (os.path.join(out, part, p), p)
                            for p in sorted(files)))


if __name__ == "__main__":
    main()

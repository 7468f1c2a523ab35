#!/usr/bin/python3
"""Splits the content folder for the browser into what the first level needs
and what may come after the first frame.

    tools/split_content.py CONTENT OUT [--after-start FILE]... [--first FILE]... TEMPLATE...

Writes OUT/first (every file of CONTENT but the late ones), OUT/late (the
late ones) and OUT/late.txt (their paths, a line each). The first part holds
what the first level's first seconds need; the late files are
- the meshes and pictures that only the named templates reach, through the
  JSON files they name;
- the meshes and sounds that only the levels after the first name (a level
  list is a JSON list "levels" of objects), and the pictures they name
  themselves (their reference pictures, shown whole): every level but the
  first waits for the late part before its first frame;
- the music (the clip of an AudioSource in the group "Music"): the browser
  holds every sound until the player's first touch, and a loop asked for
  before its clip is in starts when the clip comes;
- each sound, mesh or picture named with --after-start: what the first
  level names but shows or plays only well after its first frame (the sounds
  and the card of its end, the looks of the levels after it). A one-shot
  asked for before its clip is in is not heard, a loop starts when its clip
  comes, a mesh is drawn once it is filled in, and a picture shown whole
  takes its size when it comes (none that a sprite file cuts a rect from);
- the pictures the scenes name only below objects that start hidden (the
  pause menu's dim, the ribbon of the end): none is on the first screen, and
  a sprite of a whole picture takes its size when the picture comes;
- the one-shot sounds of the game scene that no button plays: the first
  level's first seconds play only what a tap of a button plays (a tap may
  come at once) and what its first stage plays, named with --first.
Each file named with --first stays in the first part whatever the rules say:
what the first screen shows although its object starts hidden (the swipe
tutorial's hand), what a tap may open at once with a sliced picture (the
pause menu's card), or what the first stage plays.
The game stands an empty asset in for each until the browser has them
(AssetStore::ExpectLate). JSON files always stay in the first part, since
building a scene reads them all. Pictures stay there unless a named template
alone reaches them: a picture shown as a sprite takes its size from the file.
The stencil designs that only made levels lay out (those of
levels/levels.json's levelMaker that no authored level names) are late as
well: the first made level is far past the first frame.
"""
import json
import os
import shutil
import sys

LATE_KINDS = (".glb", ".png")
# What later levels and the music may hold back: these fill in place whole.
LEVEL_LATE_KINDS = (".glb", ".ogg")
AFTER_START_KINDS = LEVEL_LATE_KINDS + (".png",)


def strings_in(value):
    """Every string of the JSON value, at any depth."""
    stack = [value]
    while stack:
        value = stack.pop()
        if isinstance(value, dict):
            stack.extend(value.values())
        elif isinstance(value, list):
            stack.extend(value)
        elif isinstance(value, str):
            yield value


def names_in(content, value, seen):
    """Every content file the JSON value names, and what those name."""
    for text in strings_in(value):
        path = os.path.normpath(text.split("#")[0])
        if os.path.isfile(os.path.join(content, path)):
            named_files(content, path, seen)


def pictures_named(content, value):
    """The pictures the JSON value names itself, not through other files:
    shown whole, they take their size when they come (a sprite file with a
    rect of its own needs its picture at once)."""
    out = set()
    for text in strings_in(value):
        if text.endswith(".png"):
            path = os.path.normpath(text)
            if os.path.isfile(os.path.join(content, path)):
                out.add(path)
    return out


def held_back(content):
    """The files only later levels name, and the music's clips."""
    later, first, music, pictures = set(), set(), set(), set()
    for folder, _, names in os.walk(content):
        for name in sorted(names):
            if not name.endswith(".json"):
                continue
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8") as f:
                document = json.load(f)
            stack = [document]
            while stack:
                value = stack.pop()
                if isinstance(value, list):
                    stack.extend(value)
                if not isinstance(value, dict):
                    continue
                stack.extend(value.values())
                levels = value.get("levels")
                if isinstance(levels, list) and levels and all(isinstance(l, dict) for l in levels):
                    names_in(content, levels[0], first)
                    for level in levels[1:]:
                        names_in(content, level, later)
                        pictures |= pictures_named(content, level)
                fields = value.get("fields")
                if value.get("type") == "AudioSource" and isinstance(fields, dict) and \
                        fields.get("group") == "Music" and isinstance(fields.get("clip"), str):
                    music.add(os.path.normpath(fields["clip"]))
    return {f for f in (later - first) | music if f.endswith(LEVEL_LATE_KINDS)} | \
        (pictures - first)


def hidden_pictures(content, scenes):
    """The pictures the scenes name only below objects that start hidden."""
    hidden, shown = set(), set()
    def walk(value, out):
        if isinstance(value, dict):
            if value.get("active") is False:
                out = hidden
            for v in value.values():
                walk(v, out)
        elif isinstance(value, list):
            for v in value:
                walk(v, out)
        elif isinstance(value, str) and value.endswith(".png"):
            out.add(os.path.normpath(value))
    for scene in scenes:
        with open(os.path.join(content, scene), encoding="utf-8") as f:
            walk(json.load(f), shown)
    return {p for p in hidden - shown if os.path.isfile(os.path.join(content, p))}


def unbuttoned_sounds(content, scene):
    """The clips of the scene's one-shot sounds that no button's click plays."""
    with open(os.path.join(content, scene), encoding="utf-8") as f:
        document = json.load(f)
    clips, tapped = {}, set()
    def walk(value, path):
        if isinstance(value, list):
            for v in value:
                walk(v, path)
            return
        if not isinstance(value, dict):
            return
        if isinstance(value.get("name"), str) and ("components" in value or "children" in value):
            path = path + [value["name"]]
            for component in value.get("components", []):
                fields = component.get("fields", {})
                if component.get("type") == "AudioSource" and isinstance(fields.get("clip"), str) \
                        and not fields.get("loop"):
                    clips["/".join(path)] = os.path.normpath(fields["clip"])
                if component.get("type") == "Button":
                    for call in fields.get("onClick", []):
                        if call.get("component") == "AudioSource":
                            tapped.add(call.get("target"))
        for v in value.values():
            walk(v, path)
    walk(document, [])
    kept = {clips[t] for t in tapped if t in clips}
    return {c for c in clips.values() if c not in kept}


def named_files(content, relative, seen):
    """Every content file `relative` names, and what those name, depth first."""
    if relative in seen:
        return
    seen.add(relative)
    if not relative.endswith(".json"):
        return
    with open(os.path.join(content, relative), encoding="utf-8") as f:
        names_in(content, json.load(f), seen)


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
    content, out, args = sys.argv[1], sys.argv[2], sys.argv[3:]
    after_start, keep = set(), set()
    while args[:1] in (["--after-start"], ["--first"]) and len(args) > 1:
        (after_start if args[0] == "--after-start" else keep).add(os.path.normpath(args[1]))
        args = args[2:]
    missing = sorted(f for f in after_start
                     if not os.path.isfile(os.path.join(content, f)) or not f.endswith(AFTER_START_KINDS))
    missing += sorted(f for f in keep if not os.path.isfile(os.path.join(content, f)))
    if missing:
        raise SystemExit("split_content: --after-start or --first names no sound, mesh or picture of the content: " +
                         ", ".join(missing))
    roots = [os.path.normpath(r) for r in args]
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
    late = {f for f in reached - first if f.endswith(LATE_KINDS)}
    # Held back whatever else names them, unless the first level's own
    # templates reach them too.
    scene_files = [os.path.normpath(s) for s in scenes]
    late |= hidden_pictures(content, scene_files)
    late |= {c for s in scene_files for c in unbuttoned_sounds(content, s)}
    late = sorted((late | held_back(content) | after_start) - keep)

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
    # one, files of a kind side by side and then in the order of their paths,
    # like files sit together and compress better.
    for part in ("first", "late"):
        files = []
        for folder, _, names in os.walk(os.path.join(out, part)):
            files += [os.path.relpath(os.path.join(folder, n), os.path.join(out, part)) for n in names]
        with open(os.path.join(out, part + ".files"), "w", encoding="utf-8") as f:
            f.write("".join("--preload-file %s@/content/%s\n" % (os.path.join(out, part, p), p)
                            for p in sorted(files, key=lambda p: (os.path.splitext(p)[1], p))))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""How tangled the game folders are: prints the include lines that cross from
one game folder into another, the ordered folder pairs they link, the
`X::instance` look-ups, the include loops between the folders' files (a file
here is a header and its source together), and how often each small helper
that used to be copied per file is defined.

    tools/folder_links.py [SOURCE_ROOT]    (default: src/ of this checkout)
    tools/folder_links.py --list            also names every crossing line
"""

import collections
import os
import re
import sys

GAME_FOLDERS = ("character", "flow", "hud", "stencils", "suncream")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
INSTANCE = re.compile(r"\b([A-Z]\w*)::instance\b")
# The helpers that were once written again in each file that needed them, each
# with the pattern of its definition (not of its calls).
HELPERS = {
    "SetActive": r"^\s*(?:inline\s+)?void\s+SetActive\s*\((?:GameObject\*|const\s+Ref<GameObject>&)[^;]*\{",
    "SliderValue": r"^\s*(?:inline\s+)?float\s+SliderValue\s*\(\s*\)\s*\{",
    "CurrentLevel": r"^\s*(?:inline\s+)?(?:const\s+)?(?:Level\*|int)\s+CurrentLevel\s*\(\s*\)\s*\{",
    "kStencilTag": r"\bconstexpr\b.*\bkStencilTag\s*=",
    "kLaidContainerName": r"\bconstexpr\b.*\bkLaidContainerName\s*=",
}


def game_files(root):
    for folder in GAME_FOLDERS:
        base = os.path.join(root, folder)
        if not os.path.isdir(base):
            continue
        for name in sorted(os.listdir(base)):
            if name.endswith((".h", ".cpp")):
                yield folder, f"{folder}/{name}"


def unit(path):
    return os.path.splitext(path)[0]


def loops(edges):
    """Strongly connected sets of more than one unit (Tarjan)."""
    index, low, stack, on, found = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in sorted(edges.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                found.append(sorted(group))

    sys.setrecursionlimit(10000)
    for v in sorted(edges):
        if v not in index:
            visit(v)
    return found


def main(argv):
    listing = "--list" in argv
    args = [a for a in argv if not a.startswith("--")]
    root = args[0] if args else os.path.join(os.path.dirname(__file__), "..", "src")

    crossing, pairs = [], collections.Counter()
    edges = collections.defaultdict(set)
    lookups, lookup_files, lookup_classes = 0, set(), set()
    helpers = collections.Counter()
    for folder, path in game_files(root):
        text = open(os.path.join(root, path), encoding="utf-8").read()
        for line_no, line in enumerate(text.splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            target = m.group(1)
            to = target.split("/")[0]
            if to not in GAME_FOLDERS:
                continue
            if unit(target) != unit(path):
                edges[unit(path)].add(unit(target))
            if to != folder:
                crossing.append(f"{path}:{line_no}: {target}")
                pairs[(folder, to)] += 1
        for m in INSTANCE.finditer(text):
            lookups += 1
            lookup_files.add(path)
            lookup_classes.add(m.group(1))
        for name, pattern in HELPERS.items():
            helpers[name] += len(re.findall(pattern, text, re.M))

    possible = len(GAME_FOLDERS) * (len(GAME_FOLDERS) - 1)
    print(f"include lines between game folders: {len(crossing)}")
    print(f"ordered folder pairs linked: {len(pairs)} of {possible}")
    for (a, b), n in sorted(pairs.items()):
        print(f"  {a} -> {b}: {n}")
    print(
        f"::instance look-ups: {lookups} in {len(lookup_files)} files, "
        f"over {len(lookup_classes)} classes"
    )
    found = loops(edges)
    print(f"include loops: {len(found)}")
    for group in found:
        print(f"  {len(group)} files: {' '.join(group)}")
    print("definitions of once-copied helpers:")
    for name in HELPERS:
        print(f"  {name}: {helpers[name]}")
    if listing:
        print("crossing include lines:")
        for line in crossing:
            print(f"  {line}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

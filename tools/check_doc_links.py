#!/usr/bin/python3
"""Checks the README and the docs/ pages: every relative link and picture
names a file that exists, every docs/*.md page is linked from the README, and
the README stays short enough to read at once.
  tools/check_doc_links.py [root]"""
import pathlib
import re
import sys

MAX_README_LINES = 260

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent)
pages = [root / "README.md"] + sorted((root / "docs").glob("*.md"))
# Markdown links and pictures, [text](target) and ![alt](target), and <img src="target">.
targets = re.compile(r"\]\(([^)\s]+)\)|<img\s[^>]*src=\"([^\"]+)\"")
faults = []
for page in pages:
    text = page.read_text(encoding="utf-8")
    # Code spans and blocks hold commands and JSON, not links.
    prose = re.sub(r"```.*?```", "", text, flags=re.S)
    prose = re.sub(r"`[^`\n]*`", "", prose)
    for match in targets.finditer(prose):
        target = match.group(1) or match.group(2)
        if re.match(r"[a-z]+:", target) or target.startswith("#"):
            continue
        path = (page.parent / target.split("#")[0]).resolve()
        if not path.exists():
            faults.append(f"{page.relative_to(root)}: broken link '{target}'")

readme = (root / "README.md").read_text(encoding="utf-8")
for page in pages[1:]:
    if f"](docs/{page.name})" not in readme:
        faults.append(f"README.md: no link to docs/{page.name}")
lines = readme.count("\n")
if lines >= MAX_README_LINES:
    faults.append(f"README.md: {lines} lines, want fewer than {MAX_README_LINES}")

for fault in faults:
    print(fault, file=sys.stderr)
print(f"{len(pages)} pages, README {lines} lines, {len(faults)} faults")
sys.exit(1 if faults else 0)

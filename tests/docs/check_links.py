#!/usr/bin/env python3
"""The README stays a newcomer's page and every note it points to is there.

Checks README.md and docs/*.md: each relative link (a file, with or without a #fragment) names a
file of the tree, each #fragment a heading of that file; every note under docs/ is reachable from
the README; the README fits on two screens."""
import re
import sys
from pathlib import Path

README_MAX_LINES = 120
LINK = re.compile(r"\]\(([^)\s]+)\)")


def anchor(heading):
    text = re.sub(r"[^\w\- ]", "", heading.strip().lower())
    return text.replace(" ", "-")


def anchors_of(path):
    return {anchor(line.lstrip("#")) for line in path.read_text(encoding="utf-8").splitlines()
            if line.startswith("#")}


def main(root):
    root = Path(root)
    readme = root / "README.md"
    pages = [readme] + sorted((root / "docs").glob("*.md"))
    faults = []
    linked = set()
    for page in pages:
        for target in LINK.findall(page.read_text(encoding="utf-8")):
            if re.match(r"[a-z]+:", target):
                continue
            name, _, fragment = target.partition("#")
            dest = (page.parent / name).resolve() if name else page.resolve()
            if not dest.exists():
                faults.append(f"{page.relative_to(root)}: link to a missing file: {target}")
                continue
            linked.add(dest)
            if fragment and dest.suffix == ".md" and fragment not in anchors_of(dest):
                faults.append(f"{page.relative_to(root)}: link to a missing heading: {target}")
    readme_links = {(readme.parent / t.partition("#")[0]).resolve()
                    for t in LINK.findall(readme.read_text(encoding="utf-8"))}
    for note in pages[1:]:
        if note.resolve() not in readme_links:
            faults.append(f"docs/{note.name} is not linked from the README")
    lines = len(readme.read_text(encoding="utf-8").splitlines())
    if lines > README_MAX_LINES:
        faults.append(f"README.md has {lines} lines; keep it to {README_MAX_LINES} and move the rest to docs/")
    for fault in faults:
        print(fault)
    print(f"{len(pages)} pages checked, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parents[2]))

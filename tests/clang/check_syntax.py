#!/usr/bin/env python3
"""Every C++ source of the project also compiles with clang: each is checked with
`clang++ -fsyntax-only` and the flags of its own compile command, so that a construct only g++
takes (such as a lambda capturing a structured binding) cannot land while the fuzz targets
(scripts/fuzz.sh) are built with clang.

usage: check_syntax.py CLANG++ SOURCE_DIR BUILD_DIR [JOBS]

Reads BUILD_DIR/compile_commands.json, checks each source file under SOURCE_DIR once (generated
files in the build folder are not the project's), JOBS at a time, and prints clang's errors for
each file that fails. Warnings are not its business. Exit 0 when every file passed, 1 when one
failed, 2 when it cannot run (no clang, no compile commands).
"""
import concurrent.futures
import json
import os
import pathlib
import shlex
import shutil
import subprocess
import sys


def clang_command(clang, entry):
    """The entry's compile command for clang, checking the syntax only."""
    args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    kept = [clang]
    skip = False
    for arg in args[1:]:
        if skip:
            skip = False
        elif arg == "-o":
            skip = True
        elif arg != "-c" and arg != entry["file"]:
            kept.append(arg)
    return kept + ["-fsyntax-only", "-w", entry["file"]]


def main():
    if len(sys.argv) not in (4, 5):
        print(next(line for line in __doc__.splitlines() if line.startswith("usage:")), file=sys.stderr)
        return 2
    clang, source, build = sys.argv[1], pathlib.Path(sys.argv[2]).resolve(), pathlib.Path(sys.argv[3]).resolve()
    jobs = int(sys.argv[4]) if len(sys.argv) == 5 else max(1, (os.cpu_count() or 2) // 2)
    if not shutil.which(clang):
        print(f"check_syntax: no clang++ here ({clang!r}); scripts/setup.sh installs it", file=sys.stderr)
        return 2
    database = build / "compile_commands.json"
    if not database.is_file():
        print(f"check_syntax: {database} is missing (CMAKE_EXPORT_COMPILE_COMMANDS)", file=sys.stderr)
        return 2
    entries = {}
    for entry in json.loads(database.read_text(encoding="utf-8")):
        path = (pathlib.Path(entry["directory"]) / entry["file"]).resolve()
        if path.is_relative_to(build) or not path.is_relative_to(source):
            continue
        entries.setdefault(path, entry)

    def check(item):
        path, entry = item
        result = subprocess.run(clang_command(clang, entry), cwd=entry["directory"],
                                capture_output=True, text=True)
        return path, result.returncode, result.stderr

    failed = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for path, code, errors in pool.map(check, sorted(entries.items())):
            if code != 0:
                failed += 1
                print(f"--- {path.relative_to(source)} does not compile with {clang}:\n{errors}")
    print(f"{len(entries) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

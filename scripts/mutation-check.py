#!/usr/bin/env python3
"""Puts small, realistic faults into the program one at a time and says which the tests catch.

    scripts/mutation-check.py [--only N,N...] [--list] [--check] [--with-e2e] [--scratch DIR]
                              [-j JOBS]

A developer's tool, not part of the test suite. It copies the work tree (tracked files and new
ones git does not ignore, as they are on disk) into a scratch folder (build-mutants/ unless told,
kept between runs so that a second run rebuilds only what changed) with a build folder of its
own, builds it, runs every named test once as it is (a test already red there proves nothing),
then for each fault: changes one place of the copy, builds, runs only the tests named for that
fault, and puts the place back. Last comes a table: "caught" when a named test went red,
"MISSED" when all stayed green, "does not build" when the changed code does not compile.
Exit 0 when every fault checked was caught.

The window's end-to-end tests (ctest e2e_*) take about 11 minutes a run each, so they are left
out unless --with-e2e asks for them: a fault that only they name is then listed as left out, and
the whole list runs in an afternoon.

Each fault is a regular expression that must match exactly once in its file, so that edits
near it do not stop it from applying. A fault whose place is no longer in the code (moved,
renamed, rewritten) is an error: the run names it and its file under scripts/mutations/ and
stops before building anything, exit 2. `--check` does only that (the test suite runs it). The scratch copy's tests run in network namespaces of
their own, so they may run while the work tree's own build runs its tests.
"""
import argparse
import os
import pathlib
import re
import shutil
import subprocess
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent

# Each file in mutations/ holds a list FAULTS of (what goes wrong, file, pattern, replacement,
# ctest names); a change adds its faults to the file of its area. Faults are numbered in file order.
MUTATIONS = pathlib.Path(__file__).resolve().parent / "mutations"


def load_faults():
    """The faults with the mutations/ file each comes from: (fault, area file) pairs."""
    faults = []
    for path in sorted(MUTATIONS.glob("*.py")):
        scope = {}
        exec(compile(path.read_text(encoding="utf-8"), str(path), "exec"), scope)
        faults.extend((fault, path.relative_to(ROOT)) for fault in scope["FAULTS"])
    return faults


FAULTS = load_faults()

# The tests that drive the real window on a display of their own: minutes each.
WINDOW_E2E = re.compile(r"e2e_")


def tests_to_run(tests, with_e2e):
    """The named tests a fault is checked with: the window's end-to-end ones only when asked."""
    return [t for t in tests if with_e2e or not WINDOW_E2E.match(t)]


def say(text):
    print(text, flush=True)


def run(args, cwd, log):
    with open(log, "a", encoding="utf-8") as out:
        out.write(f"\n$ {' '.join(map(str, args))}\n")
        out.flush()
        return subprocess.run(args, cwd=cwd, stdout=out, stderr=subprocess.STDOUT).returncode


def copy_tree(scratch):
    files = subprocess.run(["git", "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
                           cwd=ROOT, check=True, capture_output=True).stdout.split(b"\0")
    for name in filter(None, files):
        source = ROOT / os.fsdecode(name)
        if not source.is_file():
            continue  # deleted in the work tree
        target = scratch / os.fsdecode(name)
        target.parent.mkdir(parents=True, exist_ok=True)
        # Only a file that differs is written, with a fresh time: a run stopped with a fault in
        # place leaves its object files newer than the copy's own, which a kept time would hide.
        if not target.is_file() or target.read_bytes() != source.read_bytes():
            shutil.copy(source, target)
    # The service double's npm packages are installed, not tracked: the copy uses the tree's.
    for modules in ROOT.glob("tests/**/node_modules"):
        if modules.is_dir() and "node_modules" not in modules.parent.parts:
            link = scratch / modules.relative_to(ROOT)
            if not link.exists():
                link.symlink_to(modules)


def apply(path, pattern, replacement):
    """The file's text with the fault in it, or None when the pattern does not match exactly
    once."""
    text = path.read_text(encoding="utf-8")
    changed, count = re.subn(pattern, replacement, text)
    return changed if count == 1 and len(re.findall(pattern, text)) == 1 else None


def stale(chosen, tree):
    """The faults that no longer apply to the tree, each with why."""
    found = []
    for n, ((what, file, pattern, replacement, _), origin) in chosen:
        path = tree / file
        if not path.is_file():
            found.append((n, what, origin, f"{file} does not exist"))
            continue
        matches = len(re.findall(pattern, path.read_text(encoding="utf-8")))
        if matches != 1:
            found.append((n, what, origin, f"its pattern matches {matches} times in {file}, not once"))
        elif apply(path, pattern, replacement) == path.read_text(encoding="utf-8"):
            found.append((n, what, origin, f"its replacement leaves {file} as it is"))
    return found


def ctest(build, names, jobs, log):
    regex = "^(" + "|".join(re.escape(n) for n in names) + ")$"
    return run(["ctest", "-R", regex, "-j", str(jobs), "--output-on-failure", "--timeout", "600"],
               build, log)


def first_failure(log, since):
    with open(log, encoding="utf-8", errors="replace") as f:
        f.seek(since)
        for line in f:
            if line.startswith("FAIL!") or "Compared values" in line or line.startswith("no French"):
                return line.strip()
    return ""


def fault_numbers(text):
    """--only's value: fault numbers, comma-separated."""
    try:
        return {int(n) for n in text.split(",")}
    except ValueError:
        raise argparse.ArgumentTypeError(f"not a list of fault numbers: {text!r}") from None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--only", type=fault_numbers, help="comma-separated fault numbers")
    parser.add_argument("--list", action="store_true", help="list the faults and stop")
    parser.add_argument("--check", action="store_true",
                        help="only check that every fault still applies to the work tree")
    parser.add_argument("--with-e2e", action="store_true",
                        help="also run the window's end-to-end tests (e2e_*, ~11 min a run each)")
    parser.add_argument("--scratch", default=str(ROOT / "build-mutants"), help="scratch folder")
    parser.add_argument("-j", "--jobs", type=int, default=os.cpu_count() or 2)
    args = parser.parse_args()

    chosen = list(enumerate(FAULTS, 1))
    if args.only:
        # Checked before anything is copied or built.
        unknown = sorted(args.only - {n for n, _ in chosen})
        if unknown:
            parser.error(f"no fault {', '.join(map(str, unknown))}: the faults are numbered 1 to {len(chosen)}"
                         " (--list names them)")
        chosen = [(n, f) for n, f in chosen if n in args.only]
    if args.list:
        for n, ((what, file, _, _, tests), _) in chosen:
            run_with = tests_to_run(tests, args.with_e2e)
            say(f"{n:2}  {what}  [{file}]  → {', '.join(run_with) or 'left out (--with-e2e)'}")
        return 0
    # A fault that no longer applies would be silently not checked: it stops the run instead.
    gone = stale(chosen, ROOT)
    for n, what, origin, why in gone:
        say(f"fault {n} no longer applies ({origin}): {what} — {why}")
    if gone:
        say(f"{len(gone)} of {len(chosen)} faults no longer apply: point them at where the code is now")
        return 2
    if args.check:
        say(f"all {len(chosen)} faults apply")
        return 0

    scratch = pathlib.Path(args.scratch).resolve()
    scratch.mkdir(parents=True, exist_ok=True)
    source, build, log = scratch / "src", scratch / "build", scratch / "mutants.log"
    say(f"mutation check in {scratch} (log: {log})")
    started = time.monotonic()
    log.write_text("", encoding="utf-8")
    if source.exists():
        shutil.rmtree(source)
    copy_tree(source)
    say("building the unchanged copy…")
    if run(["cmake", "-S", source, "-B", build, "-G", "Ninja"], scratch, log) != 0 \
            or run(["cmake", "--build", build, "-j", str(args.jobs)], scratch, log) != 0:
        say("the unchanged copy does not build; see the log")
        return 2

    names = sorted({t for _, (f, _) in chosen for t in tests_to_run(f[4], args.with_e2e)})
    say(f"running the {len(names)} named tests on the unchanged copy…")
    red = set()
    if ctest(build, names, args.jobs, log) != 0:
        for name in names:
            if ctest(build, [name], args.jobs, log) != 0:
                red.add(name)
        say(f"red before any fault: {', '.join(sorted(red)) or 'none on a second run'}")

    results = []
    for n, ((what, file, pattern, replacement, named), _) in chosen:
        tests = tests_to_run(named, args.with_e2e)
        if not tests:
            results.append((n, what, named, "left out", ""))
            continue
        path = source / file
        original = path.read_text(encoding="utf-8")
        faulty = apply(path, pattern, replacement)
        say(f"fault {n}: {what}…")
        try:
            path.write_text(faulty, encoding="utf-8")
            if run(["cmake", "--build", build, "-j", str(args.jobs)], scratch, log) != 0:
                results.append((n, what, tests, "does not build", ""))
                continue
            usable = [t for t in tests if t not in red]
            if not usable:
                results.append((n, what, tests, "tests red anyway", ""))
                continue
            since = log.stat().st_size
            caught = ctest(build, usable, args.jobs, log) != 0
            results.append((n, what, usable, "caught" if caught else "MISSED",
                            first_failure(log, since) if caught else ""))
        finally:
            path.write_text(original, encoding="utf-8")
    # The copy is left built as it was copied, for the next run.
    run(["cmake", "--build", build, "-j", str(args.jobs)], scratch, log)

    width = max(len(r[1]) for r in results)
    say("")
    say(f" #  {'fault'.ljust(width)}  result          tests")
    for n, what, tests, result, _ in results:
        say(f"{n:2}  {what.ljust(width)}  {result.ljust(14)}  {', '.join(tests)}")
    for n, _, _, result, failure in results:
        if failure:
            say(f"{n:2}: {failure[:160]}")
    caught = sum(1 for r in results if r[3] == "caught")
    left_out = sum(1 for r in results if r[3] == "left out")
    say(f"\n{caught} of {len(results) - left_out} faults caught in {int(time.monotonic() - started)} s"
        + (f"; {left_out} left out, named only with the window's end-to-end tests (--with-e2e)"
           if left_out else ""))
    return 0 if caught + left_out == len(results) else 1


if __name__ == "__main__":
    sys.exit(main())

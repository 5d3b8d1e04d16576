#!/usr/bin/env python3
"""ZTL_TEST_TIME_FACTOR reaches ctest's own limits and the tests' scripts: ctest, asked to list a
SIP rig case, gives its TIMEOUT times the factor, and the shell scripts and the window checks
stretch their limits alike; a value that is not a number of at least 1 leaves every limit as it
is. (The native tests' waits: tst_testtime.)

Usage: check_time_factor.py SOURCE_DIR BUILD_DIR"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

# (factor given, what a limit of 120 s becomes)
CASES = [(None, 120), ("1", 120), ("2.5", 300), ("3", 360), ("1.01", 122), ("0.5", 120),
         ("slow", 120), ("", 120)]
RIG_CASE = "tst_sip_rig_registration"  # TIMEOUT 120 in tests/sip/CMakeLists.txt


def environment(factor):
    env = dict(os.environ)
    env.pop("ZTL_TEST_TIME_FACTOR", None)
    if factor is not None:
        env["ZTL_TEST_TIME_FACTOR"] = factor
    return env


def test_lists(build, into):
    """The build's test lists alone: ctest writes its logs where it lists, and the build's own
    are the running suite's."""
    for folder, _, files in os.walk(build):
        if "CTestTestfile.cmake" in files:
            target = os.path.join(into, os.path.relpath(folder, build))
            os.makedirs(target, exist_ok=True)
            shutil.copy(os.path.join(folder, "CTestTestfile.cmake"), target)


def ctest_limit(lists, factor):
    listed = subprocess.run(["ctest", "--show-only=json-v1"], cwd=lists, env=environment(factor),
                            capture_output=True, text=True, check=True)
    (test,) = [t for t in json.loads(listed.stdout)["tests"] if t["name"] == RIG_CASE]
    return next(float(p["value"]) for p in test["properties"] if p["name"] == "TIMEOUT")


def shell_limit(source, factor):
    script = os.path.join(source, "tests", "support", "time-factor.sh")
    said = subprocess.run(["bash", "-c", '. "$0" && stretched 120', script],
                          env=environment(factor), capture_output=True, text=True, check=True)
    return float(said.stdout)


def python_limit(source, factor):
    said = subprocess.run([sys.executable, "-c", "import timefactor; print(timefactor.stretched(120))"],
                          cwd=os.path.join(source, "tests", "e2e"), env=environment(factor),
                          capture_output=True, text=True, check=True)
    return float(said.stdout)


def main(source, build):
    faults = []
    lists = tempfile.mkdtemp()
    test_lists(build, lists)
    for factor, expected in CASES:
        for where, limit in (("ctest", ctest_limit(lists, factor)),
                             ("the shell scripts", shell_limit(source, factor)),
                             ("the window checks", python_limit(source, factor))):
            # The Python checks keep fractions of a second; the others round up to whole ones.
            if not expected - 1 < limit <= expected:
                faults.append(f"ZTL_TEST_TIME_FACTOR={factor!r}: {where} make 120 s {limit:g} s, "
                              f"not {expected} s")
    shutil.rmtree(lists)
    for fault in faults:
        print(fault)
    print(f"{len(CASES)} factors checked, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))

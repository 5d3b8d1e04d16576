"""ZTL_TEST_TIME_FACTOR for the window checks: their time limits stretched as the native tests
stretch theirs (tests/support/TestTime.h) on a machine far busier than its processors."""
import os
import re


def stretched(seconds):
    """The limit times the factor (a number, at least 1; 1 when unset or not such a number)."""
    given = os.environ.get("ZTL_TEST_TIME_FACTOR", "")
    factor = float(given) if re.fullmatch(r"[0-9]+(\.[0-9]*)?", given) else 1.0
    return seconds * max(factor, 1.0)

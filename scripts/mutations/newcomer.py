"""Faults of a newcomer's first commands: the package set-up beside another package manager, the
run command's own checks before it builds, a self-test's password read before the SIP stack, and
the program's refusal of a stray argument."""

FAULTS = [
    ("the set-up gives up at once while another package manager holds apt's lock",
     "scripts/setup.sh",
     r"! grep -q 'Could not get lock' \"\$errors\"",
     r"true",
     ["script_commands"]),
    ("the mutation check copies and builds the tree before finding no fault of the number asked for",
     "scripts/mutation-check.py",
     r"if unknown:",
     r"if False:",
     ["script_commands"]),
]

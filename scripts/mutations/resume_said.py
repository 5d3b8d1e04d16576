"""Faults of the start's resumption of a stored session it cannot use."""

FAULTS = [
    ("the start resumes only a usable stored session, so the sign-in page never says why another was not",
     "app/main.cpp",
     r'\n    root\.auth\(\)->resumeFromSession\(\);',
     r'\n    if (!email.isEmpty())\n        root.auth()->resumeFromSession();',
     ["tst_startup"]),
]

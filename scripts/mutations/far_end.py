"""Faults of what a caller meets: a second caller refused during a call."""

FAULTS = [
    ("a second incoming call refused during a call stays behind as a call object until the sign-out",
     "viewmodels/CallVM.cpp",
     r'(rejected — already in call";\n        call->hangup\(\);\n)        call->deleteLater\(\);\n',
     r'\1',
     ["tst_authvm"]),
]

"""Faults of the end the program makes when its window cannot be drawn."""

FAULTS = [
    ("a window that cannot be drawn is left to Qt, which aborts",
     "app/main.cpp",
     r'\n    ztl::DrawingFailure::watch\(engine\);',
     r'',
     ["tst_startup"]),
    ("a window that cannot be drawn is only logged: the program runs on without a picture",
     "app/DrawingFailure.cpp",
     r'QCoreApplication::exit\(kExitStatus\);',
     r'',
     ["tst_startup"]),
    ("a window that cannot be drawn ends the program as a success",
     "app/DrawingFailure.h",
     r'kExitStatus = 1;',
     r'kExitStatus = 0;',
     ["tst_startup"]),
]

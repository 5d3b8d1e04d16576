"""Faults of the wait for an X display that is resetting when the window starts."""

FAULTS = [
    ("the display is asked once: one being reset as the window starts still makes Qt abort",
     "app/DisplayHold.cpp",
     r'if \(deadline\.hasExpired\(\)\)',
     r'if (true)',
     ["tst_startup"]),
    ("the connection that answered is let go before Qt opens its own: the display may reset "
     "in between",
     "app/main.cpp",
     r'\n    QGuiApplication app\(argc, argv\);\n    display\.release\(\);',
     r'\n    display.release();\n    QGuiApplication app(argc, argv);',
     ["tst_startup"]),
    ("a display that never answers is left to Qt, which aborts",
     "app/main.cpp",
     r'\n            return ztl::DisplayHold::kExitStatus;',
     r'',
     ["tst_startup"]),
    ("Qt's platform named xcb outright is taken for another one: the display is not waited for",
     "app/DisplayHold.cpp",
     r'!platform\.isEmpty\(\) && !platform\.startsWith\("xcb"\)',
     r'!platform.isEmpty()',
     ["tst_startup"]),
    ("a connection is held on its answer alone: one the server takes just before it resets is "
     "closed with the others, and Qt's own is refused",
     "app/DisplayHold.cpp",
     r'std::free\(xcb_get_input_focus_reply\(connection, xcb_get_input_focus\(connection\), nullptr\)\);\n    return !xcb_connection_has_error\(connection\);',
     r'return true;',
     ["tst_startup"]),
]

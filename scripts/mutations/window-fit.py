"""Faults of the window's fit at every size, the call screen's keyboard and caller ID's reset."""

FAULTS = [
    ("the dialler's keys stay full size at any height, pushing Call out of a 620-high window",
     "qml/pages/DialerPage.qml",
     r'return Math\.max\(44, Math\.min\(60, Math\.floor\(room\)\)\)',
     r'return 60',
     ["qml_windowfit"]),
    ("opening the call's keypad scrolls its own focused button under the Hang up strip",
     "qml/pages/CallPage.qml",
     r'if \(inBody\)\n(\s*)y = _scrolledTo\(focused, y\)',
     r'if (inBody)\n\1y = y',
     ["qml_windowfit"]),
    ("a call that rings in after one with the keypad open meets the user on the keypad",
     "qml/pages/CallPage.qml",
     r'dtmfPad\.visible = false\n',
     r'',
     ["qml_callpage"]),
    ("after a confirmed caller ID change the number stays in its field, ready to request again",
     "qml/pages/SettingsPage.qml",
     r'(function onCallerIdConfirmed\(\) \{\n)(\s*)cidField\.clear\(\)\n',
     r'\1',
     ["qml_settingspage"]),
]

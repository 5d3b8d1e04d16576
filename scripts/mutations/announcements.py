"""Faults of what a screen reader is told at once: a call's state and errors, as alerts."""

FAULTS = [
    ("a new text of an announcement is only renamed, not shown afresh: the reader says nothing",
     "qml/components/Announcement.qml",
     r'onTextChanged: \{\n        _said = ""\n        _said = text\n    \}',
     r'onTextChanged: _said = text',
     ["qml_callpage", "qml_dialerpage"]),
    ("an announcement reads as plain text, which no reader says unasked",
     "qml/components/Announcement.qml",
     r'Accessible\.role: Accessible\.AlertMessage',
     r'Accessible.role: Accessible.StaticText',
     ["qml_callpage", "qml_dialerpage", "qml_focusafter"]),
    ("an announcement's first text is never given: the call's state at opening is neither shown nor said",
     "qml/components/Announcement.qml",
     r'\n    Component\.onCompleted: _said = text',
     r'',
     ["qml_callpage"]),
]

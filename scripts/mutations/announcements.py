"""Faults of what a screen reader is told at once: a call's state and errors, as alerts."""

FAULTS = [
    ("a new text of an announcement is only renamed, not shown afresh: the reader says nothing",
     "qml/components/Announcement.qml",
     r'onTextChanged: \{\n        _said = ""\n        _said = text\n    \}',
     r'onTextChanged: _said = text',
     ["qml_callpage", "qml_dialerpage"]),
    ("an announcement's first text is never given: the call's state at opening is neither shown nor said",
     "qml/components/Announcement.qml",
     r'\n    Component\.onCompleted: _said = text',
     r'',
     ["qml_callpage"]),
]

"""Faults of what a screen reader is told at once: a call's state and errors, as alerts."""

FAULTS = [
    ("a new text of an announcement is only renamed, not shown afresh: the reader says nothing",
     "qml/components/Announcement.qml",
     r'onTextChanged: \{\n        _said = ""\n        _said = text\n    \}',
     r'onTextChanged: _said = text',
     ["qml_callpage", "qml_dialerpage"]),
]

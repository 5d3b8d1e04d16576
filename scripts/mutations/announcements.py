"""Faults of what a screen reader is told on the call screen and at once: a call's state and errors,
as alerts, and Mute as a toggle."""

FAULTS = [
    ("a new text of an announcement is only renamed, not shown afresh: the reader says nothing",
     "qml/components/Announcement.qml",
     r'(return\n        \}\n)        _said = ""\n        _said = text\n',
     r'\1        _said = text\n',
     ["qml_callpage", "qml_dialerpage"]),
    ("Mute's toggle lives on the attached Accessible alone: a reader listening before the call screen is made reads a plain button",
     "qml/pages/CallPage.qml",
     r'checkable: true\n                        checked: root\.call \? root\.call\.muted : false\n',
     r'',
     ["qml_callpage"]),
    ("a mute the microphone refuses leaves Mute turned on to the eye of a screen reader",
     "qml/pages/CallPage.qml",
     r'\n                            checked = Qt\.binding\(\(\) => root\.call \? root\.call\.muted : false\)',
     r'',
     ["qml_callpage"]),
]

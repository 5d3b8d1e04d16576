"""Faults of the window's own vCard picker."""

FAULTS = [
    ("a file's row reads its name alone, without its kind, size and date",
     "qml/components/VCardPicker.qml",
     r': qsTr\("file %1"\)\.arg\(fileName \+ ", " \+ details\)',
     r': fileName',
     ["qml_contactspage"]),
    ("a vCard whose suffix is upper case is not listed",
     "qml/components/VCardPicker.qml",
     r'caseSensitive: false',
     r'caseSensitive: true',
     ["qml_contactspage"]),
    ("the page beneath the picker stays reachable and reported showing",
     "qml/components/VCardPicker.qml",
     r'    modal: true\n',
     r'    modal: false\n',
     ["qml_windowlayers", "qml_contactspage"]),
    ("going up lands on the first row, not on the folder left",
     "qml/components/VCardPicker.qml",
     r'list\.moveTo\(Math\.max\(0, back\)\)',
     r'list.moveTo(0)',
     ["qml_contactspage"]),
]

"""Faults of the keyboard lists' rule for a lower window."""

FAULTS = [
    ("a list scrolled away from its current row jumps back on every resize, keyboard or not",
     "qml/components/KeyboardListView.qml",
     r'if \(activeFocus && currentIndex >= 0\)',
     r'if (currentIndex >= 0)',
     ["qml_longlists"]),
    ("the row with the keyboard drops out of sight when the list gets lower",
     "qml/components/KeyboardListView.qml",
     r'(onHeightChanged: \{\n\s+if \(activeFocus && currentIndex )>= 0\)',
     r'\1< 0)',
     ["qml_longlists"]),
    ("the focus comes back to a row scrolled out of sight",
     "qml/components/KeyboardListView.qml",
     r'(else\n\s+)positionViewAtIndex\(currentIndex, ListView\.Contain\)',
     r'\1currentIndex = currentIndex',
     ["qml_longlists"]),
]

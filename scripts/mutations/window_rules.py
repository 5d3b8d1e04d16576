"""Faults of the window's rules for every page: an empty list is no Tab stop, every error reads as
an alert, Call follows one rule while the account is not registered, and numbers read in the
window's language."""

FAULTS = [
    ("an empty list is a Tab stop again: the focus lands on nothing anyone sees or hears",
     "qml/components/KeyboardListView.qml",
     r'activeFocusOnTab: count > 0',
     r'activeFocusOnTab: true',
     ["qml_contactspage", "qml_historypage"]),
    ("the last row gone, the empty list keeps the keyboard",
     "qml/components/KeyboardListView.qml",
     r'onCountChanged: _passFocusIfEmpty\(\)\n',
     r'',
     ["qml_contactspage"]),
    ("a combo box with nothing to choose is a Tab stop that opens an empty list",
     "qml/components/ThemedComboBox.qml",
     r'\n    enabled: count > 0\n',
     r'\n',
     ["qml_themedcombobox"]),
]

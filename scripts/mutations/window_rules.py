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
    ("the history's load error is a plain label: a screen reader never says it",
     "qml/pages/HistoryPage.qml",
     r'FormError \{\n(\s+)objectName: "errorLine"\n\s+text: App\.history\.lastError\n',
     r'Label {\n\1objectName: "errorLine"\n\1visible: text !== ""\n\1text: App.history.lastError\n'
     r'\1color: Theme.accentRedText\n',
     ["qml_historypage", "qml_lint_errors"]),
    ("an error in the credit overlay is a plain label in the body's place",
     "qml/pages/BuyCreditPage.qml",
     r'FormError \{\n(\s+)objectName: "errorLine"',
     r'Label {\n\1objectName: "errorLine"\n\1color: Theme.accentRedText',
     ["qml_buycreditpage", "qml_lint_errors"]),
    ("the silent far end's warning is said again at every second it counts",
     "qml/pages/CallPage.qml",
     r'\n\s+sayEachChange: false\n',
     r'\n',
     ["qml_callpage"]),
]

"""Faults of the window's alerts against the call's screen, and of the settings notice's fit."""

FAULTS = [
    ("an alert said during a call opens beneath the call's screen and takes its keys",
     "qml/components/AlertDialog.qml",
     r'readonly property bool _callOn: App\.call\.currentCall !== null',
     r'readonly property bool _callOn: false',
     ["qml_settingsnotsaved_call"]),
    ("an alert that waited for the call's end never opens",
     "qml/components/AlertDialog.qml",
     r'if \(!_callOn && pending\)\n(\s*)turn\.restart\(\)',
     r'if (false)\n\1turn.restart()',
     ["qml_settingsnotsaved_call"]),
    ("an alert's text is not held to the dialog's width and runs out of it on one line",
     "qml/components/AlertDialog.qml",
     r'        width: alert\.availableWidth\n',
     r'',
     ["qml_windowfit"]),
]

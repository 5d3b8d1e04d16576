"""Faults of the window's alerts against the call's screen, of the settings notice's fit and of the
pushed pop-up's colours."""

FAULTS = [
    ("an alert or a pushed pop-up asked for during a call opens beneath the call's screen and "
     "takes its keys",
     "qml/components/OpensOutsideACall.qml",
     r'readonly property bool callOn: App\.call\.currentCall !== null',
     r'readonly property bool callOn: false',
     ["qml_settingsnotsaved_call", "qml_main"]),
    ("an alert or a pushed pop-up that waited for the call's end never opens",
     "qml/components/OpensOutsideACall.qml",
     r'if \(!callOn && pending\)\n(\s*)restart\(\)',
     r'if (false)\n\1restart()',
     ["qml_settingsnotsaved_call", "qml_main"]),
    ("an alert's text is not held to the dialog's width and runs out of it on one line",
     "qml/components/AlertDialog.qml",
     r'        width: alert\.availableWidth\n',
     r'',
     ["qml_windowfit"]),
    ("an alert does not cover the window: a screen reader still reads the page beneath as shown",
     "qml/components/AlertDialog.qml",
     r'    modal: true\n',
     r'    modal: false\n',
     ["e2e_accessibility"]),
    ("the settings notice leaves out the path of the file to move aside",
     "qml/Main.qml",
     r'move this file elsewhere: %1"\)\.arg\(path\)',
     r'move this file elsewhere: %1")',
     ["qml_settingsnotsaved", "e2e_accessibility"]),
    ("the pushed pop-up's text takes the style's colour, the old palette's after a switch while "
     "it is open",
     "qml/components/ServerPopup.qml",
     r'(            wrapMode: Text\.Wrap\n)            color: Theme\.text\n',
     r'\1',
     ["qml_windowfit"]),
    ("the pushed pop-up's title takes the style's colour, the old palette's after a switch while "
     "it is open",
     "qml/components/ServerPopup.qml",
     r'        color: Theme\.text\n(        font\.pixelSize: Theme\.fontSizeM\n)',
     r'\1',
     ["qml_windowfit"]),
]

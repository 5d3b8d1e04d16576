"""Faults of the window's layers under dialogs, the row sheet's focus, failed row calls and keys."""

FAULTS = [
    ("a dialog leaves the window beneath it showing to a screen reader",
     "qml/components/WindowLayers.qml",
     r'opacity: underDialog \? 0 : 1',
     r'opacity: 1',
     ["qml_windowlayers"]),
    ("a row sheet opens on the action the last opening used",
     "qml/components/ContactActionsPopup.qml",
     r'\n    onOpened: smsTile\.forceActiveFocus\(Qt\.TabFocusReason\)',
     r'',
     ["qml_contactactionspopup"]),
    ("a call from a row sheet that the far side refuses says nothing on that page",
     "qml/Main.qml",
     r'if \(App\.call\.currentCall === null\)\n                window\._rowCallOver\(\)',
     r'if (App.call.currentCall === null)\n                window.rowCallNumber = ""',
     ["qml_main"]),
    ("Return on a focused main button does nothing",
     "app/WindowKeys.cpp",
     r'if \(key->isAutoRepeat\(\)\)\n        return true;',
     r'if (!key->isAutoRepeat())\n        return true;',
     ["qml_contactformdialog", "qml_buttonkeys", "tst_windowkeys"]),
]

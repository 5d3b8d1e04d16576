#!/usr/bin/env python3
"""The error-text check finds an error shown by a plain item wherever the QML puts it, and lets
the error component, what is made of it and a stated exception pass."""
import pathlib
import sys
import tempfile
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from check_error_texts import faults  # noqa: E402

# (case, QML, [(line, element type), ...])
CASES = [
    ('a red label', 'Item {\n    Label {\n        color: Theme.accentRedText\n    }\n}\n', [(3, 'Label')]),
    ('an error text in a label',
     'Item {\n    Label {\n        text: App.history.lastError\n    }\n}\n', [(3, 'Label')]),
    ('the colour chosen by a binding, in a one-line element',
     'Item {\n    Text { color: ok ? Theme.text : Theme.accentRedText }\n}\n', [(2, 'Text')]),
    ('the error component and an alert',
     'Item {\n    FormError {\n        text: App.sms.lastError\n    }\n    Announcement {\n'
     '        color: Theme.accentRedText\n    }\n}\n', []),
    ('an inline component made of the error component',
     'Item {\n    component Hint: FormError {\n        pixelSize: 10\n    }\n    Hint {\n'
     '        text: App.auth.errorMessage\n    }\n}\n', []),
    ('an object given to a property',
     'Popup {\n    contentItem: FormError {\n        text: App.buyCredit.lastError\n    }\n}\n', []),
    ('a label given to a property',
     'Popup {\n    contentItem: Label {\n        text: App.buyCredit.lastError\n    }\n}\n', [(3, 'Label')]),
    ('the element closed, its parent holds the line',
     'Label {\n    Item {\n    }\n    color: Theme.accentRedText\n}\n', [(4, 'Label')]),
    ('stated exceptions',
     'Item {\n    Label {\n        color: Theme.accentRedText // not an error: points lost\n    }\n'
     '    Button {\n        // not an error: a destructive action\n        textColor: Theme.accentRedText\n'
     '    }\n}\n', []),
    ('commented out', 'Item {\n    Label {\n        // color: Theme.accentRedText\n    }\n}\n', []),
]


class ErrorTexts(unittest.TestCase):
    def test_cases(self):
        with tempfile.TemporaryDirectory() as folder:
            for case, qml, expected in CASES:
                with self.subTest(case):
                    path = pathlib.Path(folder) / 'Case.qml'
                    path.write_text(qml, encoding='utf-8')
                    self.assertEqual([(line, kind) for line, kind, _ in faults(path)], expected)


if __name__ == '__main__':
    unittest.main()

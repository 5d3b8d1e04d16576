#!/usr/bin/env python3
"""A page shows an error only through the error component (FormError, or the Announcement it is
made of, or the AlertDialog that says its text through it), which a screen reader meets as an alert: a text item coloured in the error colour, or
showing one of the view models' error texts, is a plain label a reader never speaks.

An item of another type in the error colour that is no error (a missed call's arrow, points
lost) says so on its line or the line above: "// not an error: why".

usage: check_error_texts.py QML_DIR
"""
import pathlib
import re
import sys

ALERTS = {'FormError', 'Announcement', 'AlertDialog'}
# An element, an inline component's declaration, or an object given to a property
# ("contentItem: FormError {").
ELEMENT = re.compile(r'^\s*(?:component\s+(\w+)\s*:\s*|[a-z][\w.]*\s*:\s*)?([A-Z][\w.]*)\s*\{')
# A property of the element the line is in: its colour, or the text it shows.
ERROR_COLOUR = re.compile(r'(?:^|[{;])\s*(?:color|textColor)\s*:.*\bTheme\.accentRedText\b')
ERROR_TEXT = re.compile(r'(?:^|[{;])\s*text\s*:.*\b(?:lastError|errorMessage|callError)\b')
EXEMPT = '// not an error:'


def faults(path):
    """(line number, element type, line) of each error shown outside the error component."""
    alerts = set(ALERTS)
    found = []
    stack = []  # (element type, depth of its brace)
    depth = 0
    previous = ''
    for number, line in enumerate(path.read_text(encoding='utf-8').splitlines(), 1):
        code = line.split('//', 1)[0]
        element = ELEMENT.match(code)
        if element:
            declared, kind = element.groups()
            if declared and kind in alerts:
                alerts.add(declared)
            stack.append((kind, depth))
            # What a one-line element sets follows its brace.
            code = code[element.end() - 1:]
        if stack and (ERROR_COLOUR.search(code) or ERROR_TEXT.search(code)):
            kind = stack[-1][0]
            if kind not in alerts and EXEMPT not in line and EXEMPT not in previous:
                found.append((number, kind, line.strip()))
        previous = line
        depth += code.count('{') - code.count('}')
        while stack and depth <= stack[-1][1]:
            stack.pop()
    return found


def main(root):
    failures = 0
    for path in sorted(pathlib.Path(root).rglob('*.qml')):
        for number, kind, line in faults(path):
            print(f'{path}:{number}: an error shown by a {kind}, not the error component: {line}')
            failures += 1
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else 'qml'))

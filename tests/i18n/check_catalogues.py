#!/usr/bin/env python3
"""Every qsTr text of the QML module has a French translation in its document's context, and the
Arabic, Spanish and Portuguese catalogues are well-formed and still empty.

usage: check_catalogues.py SOURCE_DIR
"""
import pathlib
import re
import sys
import xml.etree.ElementTree as ET

QSTR = re.compile(r'qsTr\(\s*"((?:[^"\\]|\\.)*)"')
ESCAPES = {'"': '"', "'": "'", '\\': '\\', 'n': '\n', 't': '\t'}


def unescape(text):
    return re.sub(r'\\(.)', lambda m: ESCAPES.get(m.group(1), m.group(1)), text)


def catalogue(path):
    contexts = {}
    for context in ET.parse(path).getroot().iter('context'):
        messages = contexts.setdefault(context.findtext('name'), {})
        for message in context.iter('message'):
            translation = message.find('translation')
            done = translation is not None and translation.get('type') not in ('unfinished', 'obsolete')
            messages[message.findtext('source')] = (translation.text or '') if done else ''
    return contexts


def main(root):
    root = pathlib.Path(root)
    french = catalogue(root / 'i18n' / 'zentaloop_fr.ts')
    missing = []
    count = 0
    for document in sorted((root / 'qml').rglob('*.qml')):
        context = document.stem
        for match in QSTR.finditer(document.read_text(encoding='utf-8')):
            source = unescape(match.group(1))
            count += 1
            if not french.get(context, {}).get(source):
                missing.append(f'{document.relative_to(root)}: {context}: "{source}"')
    for line in missing:
        print('no French translation:', line)
    failures = len(missing)
    for language in ('ar', 'es', 'pt'):
        path = root / 'i18n' / f'zentaloop_{language}.ts'
        try:
            contexts = catalogue(path)
        except (OSError, ET.ParseError) as error:
            print(f'{path.name}: {error}')
            failures += 1
            continue
        if any(contexts.values()):
            print(f'{path.name}: expected an empty catalogue')
            failures += 1
    print(f'{count} texts in qml/, {len(missing)} without French')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else '.'))

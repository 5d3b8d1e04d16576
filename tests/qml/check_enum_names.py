#!/usr/bin/env python3
"""Every enumeration value the QML documents name on a native type (AuthVM.Registering) is one the
type declares, as the module's type information lists it, and a document that names one imports
the module by name.

qmllint checks such a name only while it knows the expression's type up to it; in
"App.auth.state === AuthVM.Registering" it stops at the context property "App", and an unknown
name reads as undefined at run time: a comparison that is silently always false. It also takes
the module's folder, which a document in it imports implicitly, for the module, while at run
time that import holds the module's documents but not its native types.

usage: check_enum_names.py QMLTYPES_FILE QML_FOLDER
"""
import pathlib
import re
import sys

COMPONENT = re.compile(r'^    Component \{$(.*?)^    \}$', re.M | re.S)
EXPORT = re.compile(r'exports: \["Zentaloop/(\w+) ')
ENUM_VALUES = re.compile(r'Enum \{.*?values: \[(.*?)\]', re.S)
LINE_COMMENT = re.compile(r'//.*$', re.M)
MODULE_IMPORT = re.compile(r'^import Zentaloop\s*$', re.M)


def native_enums(qmltypes):
    """{QML type name: set of enumeration value names} of the module's native types."""
    types = {}
    for component in COMPONENT.finditer(qmltypes):
        body = component.group(1)
        export = EXPORT.search(body)
        if export:
            types[export.group(1)] = {value for values in ENUM_VALUES.findall(body)
                                      for value in re.findall(r'"(\w+)"', values)}
    return types


def unknown_names(document, types):
    """(line, fault) of every capitalised member of a native type its declaration lacks, and of
    the first native type named without the module imported."""
    uses = re.compile(r'\b(' + '|'.join(map(re.escape, types)) + r')\.([A-Z]\w*)')
    text = LINE_COMMENT.sub('', document)
    imported = MODULE_IMPORT.search(text) is not None
    for use in uses.finditer(text):
        line = text.count('\n', 0, use.start()) + 1
        if use.group(2) not in types[use.group(1)]:
            yield line, f'{use.group(0)} is not declared'
        elif not imported:
            yield line, f'{use.group(1)} is named without "import Zentaloop"'
            imported = True


def main(qmltypes_path, qml_folder):
    types = native_enums(pathlib.Path(qmltypes_path).read_text(encoding='utf-8'))
    if not any(types.values()):
        print(f'{qmltypes_path}: no native type with an enumeration')
        return 1
    faults = [f'{path}:{line}: {fault}'
              for path in sorted(pathlib.Path(qml_folder).rglob('*.qml'))
              for line, fault in unknown_names(path.read_text(encoding='utf-8'), types)]
    print('\n'.join(faults) or f'every enumeration name is declared ({len(types)} native types)')
    return 1 if faults else 0


if __name__ == '__main__':
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2]))

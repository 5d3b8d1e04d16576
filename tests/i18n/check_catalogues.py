#!/usr/bin/env python3
"""Every translated text of the program has a French translation in its context, and the Arabic,
Spanish and Portuguese catalogues are well-formed and still empty.

The translated texts are the qsTr texts of the QML module (context: the document's type name) and
the texts the native code passes through Qt's translation in app/, api/, sip/, viewmodels/ and
selftest/: tr() with the class's qualified name as context ("ztl::AuthVM"), or the name a class
without Q_OBJECT gives in Q_DECLARE_TR_FUNCTIONS, X::tr() with X's,
QCoreApplication::translate() and QT_TRANSLATE_NOOP() with the context they name, QT_TR_NOOP()
with the enclosing class's.

usage: check_catalogues.py SOURCE_DIR
"""
import pathlib
import re
import sys
import xml.etree.ElementTree as ET

QML_CALL = re.compile(r'\bqsTr\(\s*("(?:[^"\\]|\\.)*"|\'(?:[^\'\\]|\\.)*\')'
                      r'|\bqsTranslate\(\s*"((?:[^"\\]|\\.)*)"\s*,\s*("(?:[^"\\]|\\.)*")')
ESCAPES = {'"': '"', "'": "'", '\\': '\\', 'n': '\n', 't': '\t', 'r': '\r', '?': '?',
           'a': '\a', 'b': '\b', 'f': '\f', 'v': '\v'}
CPP_FOLDERS = ('app', 'api', 'sip', 'viewmodels', 'selftest')
APPLICATION_CLASSES = ('QCoreApplication', 'QGuiApplication', 'QApplication')


def unescape(text):
    def one(match):
        escape = match.group(1)
        if escape[0] == 'x':
            return chr(int(escape[1:], 16))
        if escape[0] in 'uU':
            return chr(int(escape[1:], 16))
        if escape[0].isdigit():
            return chr(int(escape, 8))
        return ESCAPES.get(escape, escape)
    return re.sub(r'\\(x[0-9a-fA-F]+|u[0-9a-fA-F]{4}|U[0-9a-fA-F]{8}|[0-7]{1,3}|.)', one, text)


def catalogue(path):
    contexts = {}
    for context in ET.parse(path).getroot().iter('context'):
        messages = contexts.setdefault(context.findtext('name'), {})
        for message in context.iter('message'):
            translation = message.find('translation')
            done = translation is not None and translation.get('type') not in ('unfinished', 'obsolete')
            messages[message.findtext('source')] = (translation.text or '') if done else ''
    return contexts


def qml_texts(root):
    """(file, context, source) of every qsTr and qsTranslate text of the QML module."""
    for document in sorted((root / 'qml').rglob('*.qml')):
        for match in QML_CALL.finditer(document.read_text(encoding='utf-8')):
            if match.group(1):
                yield document, document.stem, unescape(match.group(1)[1:-1])
            else:
                yield document, unescape(match.group(2)), unescape(match.group(3)[1:-1])


# ---- C++ -------------------------------------------------------------------------------------

PREPROCESSOR = re.compile(r'^[ \t]*#(?:[^\n]*\\\n)*[^\n]*', re.M)
TOKEN = re.compile(r'''
    (?P<space>\s+|//[^\n]*|/\*.*?\*/)
  | (?P<raw>(?:u8|u|U|L)?R"(?P<delim>[^(\s]*)\((?P<rawtext>.*?)\)(?P=delim)")
  | (?P<string>(?:u8|u|U|L)?"(?:[^"\\\n]|\\.)*")
  | (?P<char>(?:u8|u|U|L)?'(?:[^'\\\n]|\\.)*')
  | (?P<ident>[A-Za-z_]\w*)
  | (?P<scope>::|->)
  | (?P<other>.)
''', re.S | re.M | re.X)


def tokens(code):
    """(kind, text, line) of the code's tokens, comments and preprocessor lines left out; a
    string's text is its decoded content."""
    code = PREPROCESSOR.sub(lambda m: '\n' * m.group(0).count('\n'), code)
    line = 1
    for match in TOKEN.finditer(code):
        kind = match.lastgroup
        if match.group('raw') is not None:
            yield 'string', match.group('rawtext'), line
        elif match.group('string') is not None:
            literal = match.group('string')
            yield 'string', unescape(literal[literal.index('"') + 1:-1]), line
        elif kind != 'space':
            yield kind, match.group(0), line
        line += match.group(0).count('\n')


def literal_run(toks, i):
    """The text of the adjacent string literals from toks[i] on (C++ joins them), and the index
    after them; None when toks[i] is not a literal."""
    if i >= len(toks) or toks[i][0] != 'string':
        return None, i
    text = ''
    while i < len(toks) and toks[i][0] == 'string':
        text += toks[i][1]
        i += 1
    return text, i


def qualifier(toks, i):
    """The names joined by '::' just before toks[i] (which follows a '::'), outermost first."""
    names = []
    while i >= 2 and toks[i - 1][1] == '::' and toks[i - 2][0] == 'ident':
        names.insert(0, toks[i - 2][1])
        i -= 2
    return names


DECLARED_CONTEXT = re.compile(r'\b(?:class|struct)\s+(\w+)[^;{]*\{[^{}]*?'
                              r'\bQ_DECLARE_TR_FUNCTIONS\(\s*([\w:]+)\s*\)')


def declared_contexts(paths):
    """The context each class without Q_OBJECT names for its tr() (Q_DECLARE_TR_FUNCTIONS)."""
    contexts = {}
    for path in paths:
        for match in DECLARED_CONTEXT.finditer(path.read_text(encoding='utf-8')):
            contexts[match.group(1)] = match.group(2)
    return contexts


def cpp_texts(path, declared=None):
    """(line, context, source) of every translated text of one C++ file; context is None where
    the file does not show whose it is. declared: the classes' own contexts, by class name."""
    declared = declared or {}
    toks = list(tokens(path.read_text(encoding='utf-8')))
    # Scopes: ('namespace', name or ''), ('class', name), ('function', [qualifiers]), ('block',).
    scopes = []
    pending_function = None   # the qualifiers of a function head seen at namespace level
    pending_class = None
    out = []

    def namespaces():
        return [scope[1] for scope in scopes if scope[0] == 'namespace' and scope[1]]

    def at_namespace_level():
        return all(scope[0] == 'namespace' for scope in scopes)

    def qualified(names):
        # A class of this program is named with the namespaces it is used in; Qt's own are not.
        if names[-1] in declared:
            return declared[names[-1]]
        if names[0].startswith('Q') or names[0] in namespaces():
            return '::'.join(names)
        return '::'.join(namespaces() + names)

    def enclosing_class():
        classes = [scope[1] for scope in scopes if scope[0] == 'class']
        if classes:
            return declared.get(classes[-1], '::'.join(namespaces() + classes))
        for scope in reversed(scopes):
            if scope[0] == 'function' and scope[1]:
                return qualified(scope[1])
        return None

    i = 0
    while i < len(toks):
        kind, text, line = toks[i]
        prev = toks[i - 1][1] if i else ''
        if kind == 'ident' and text == 'namespace' and i + 1 < len(toks):
            j = i + 1
            name = ''
            while toks[j][0] == 'ident' or toks[j][1] == '::':
                name += toks[j][1]
                j += 1
            if toks[j][1] == '{':
                scopes.append(('namespace', name))
                i = j + 1
                continue
        if kind == 'ident' and text in ('class', 'struct') and prev != 'enum' \
                and (at_namespace_level() or scopes[-1][0] == 'class') \
                and i + 1 < len(toks) and toks[i + 1][0] == 'ident':
            pending_class = toks[i + 1][1]
        if kind == 'ident' and text not in ('tr', 'translate') and at_namespace_level() \
                and pending_function is None and prev == '::' and i + 1 < len(toks) \
                and toks[i + 1][1] == '(':
            pending_function = qualifier(toks, i)
        if text == '{':
            if pending_class is not None:
                scopes.append(('class', pending_class))
            elif at_namespace_level():
                scopes.append(('function', pending_function or []))
            else:
                scopes.append(('block',))
            pending_class = pending_function = None
        elif text == '}':
            if scopes:
                scopes.pop()
            pending_class = pending_function = None
        elif text == ';':
            pending_class = None
            if at_namespace_level():
                pending_function = None

        if kind == 'ident' and i + 1 < len(toks) and toks[i + 1][1] == '(' and prev not in ('.', '->'):
            after = i + 2
            if text in ('tr', 'QT_TR_NOOP'):
                names = qualifier(toks, i) if prev == '::' else []
                context = qualified(names) if names else enclosing_class()
                source, _ = literal_run(toks, after)
                if source is not None:
                    out.append((line, context, source))
            elif (text == 'translate' and prev == '::' and toks[i - 2][1] in APPLICATION_CLASSES) \
                    or (text == 'translate' and prev == '->' and toks[i - 2][1] == 'qApp') \
                    or text in ('QT_TRANSLATE_NOOP', 'QT_TRANSLATE_NOOP3'):
                context, after = literal_run(toks, after)
                if context is not None and after < len(toks) and toks[after][1] == ',':
                    source, _ = literal_run(toks, after + 1)
                    if source is not None:
                        out.append((line, context, source))
        i += 1
    return out


def native_texts(root):
    """(file, context, source) of every translated text of the native code."""
    paths = [path for folder in CPP_FOLDERS for path in sorted((root / folder).rglob('*'))
             if path.suffix in ('.cpp', '.h')]
    declared = declared_contexts(paths)
    for path in paths:
        for line, context, source in cpp_texts(path, declared):
            yield path, line, context, source


def main(root):
    root = pathlib.Path(root)
    french = catalogue(root / 'i18n' / 'zentaloop_fr.ts')
    missing = []
    counts = {'qml/': 0, 'the native code': 0}
    for document, context, source in qml_texts(root):
        counts['qml/'] += 1
        if not french.get(context, {}).get(source):
            missing.append(f'{document.relative_to(root)}: {context}: "{source}"')
    for path, line, context, source in native_texts(root):
        counts['the native code'] += 1
        if context is None:
            missing.append(f'{path.relative_to(root)}:{line}: no class to name the context of "{source}"')
        elif not french.get(context, {}).get(source):
            missing.append(f'{path.relative_to(root)}:{line}: {context}: "{source}"')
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
    print(', '.join(f'{n} texts in {where}' for where, n in counts.items())
          + f'; {len(missing)} without French')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else '.'))

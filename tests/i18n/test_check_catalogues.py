#!/usr/bin/env python3
"""The catalogue check finds the translated texts of the native code in each way the code writes
them, with the context Qt looks them up under, and nothing else: a text it missed would never be
checked."""
import pathlib
import sys
import tempfile
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from check_catalogues import cpp_texts, declared_contexts  # noqa: E402

# (case, C++ source, [(context, text), ...] in order)
CASES = [
    ('member function', 'namespace ztl {\nvoid AuthVM::login()\n{\n    set(tr("Signing in…"));\n}\n}\n',
     [('ztl::AuthVM', 'Signing in…')]),
    ('lambda in a member function',
     'namespace ztl {\nvoid SmsVM::send()\n{\n    auto f = [this](int) { return tr("Sent"); };\n}\n}\n',
     [('ztl::SmsVM', 'Sent')]),
    ('qualified outside the namespace', 'void ztl::BuyCreditVM::open() { tr("No URL"); }\n',
     [('ztl::BuyCreditVM', 'No URL')]),
    ('constructor with initialisers',
     'namespace ztl {\nFoo::Foo(QObject* parent)\n    : QObject(parent)\n    , m(std::make_unique<Bar>(1))\n{\n'
     '    tr("Ready");\n}\n}\n',
     [('ztl::Foo', 'Ready')]),
    ('literals joined over lines, escapes',
     'namespace ztl {\nvoid A::f()\n{\n    tr("Say \\"hi\\" "\n       "twice.\\n" "%1");\n}\n}\n',
     [('ztl::A', 'Say "hi" twice.\n%1')]),
    ('a second text in the same line',
     'namespace ztl {\nvoid A::f() { x(ok ? tr("Yes") : tr("No")); }\n}\n',
     [('ztl::A', 'Yes'), ('ztl::A', 'No')]),
    ('named context', 'namespace ztl {\nQString f() { return QCoreApplication::translate("QObject",\n'
     '    "Network " "error."); }\n}\n',
     [('QObject', 'Network error.')]),
    ('table of texts to translate later',
     'namespace ztl {\nnamespace {\nconst char* const kReasons[] = {\n'
     '    QT_TRANSLATE_NOOP("ztl::SipCall", "Busy"),\n    QT_TRANSLATE_NOOP("ztl::SipCall", "Declined"),\n};\n}\n}\n',
     [('ztl::SipCall', 'Busy'), ('ztl::SipCall', 'Declined')]),
    ('class named at the call', 'namespace ztl {\nnamespace {\nQString reason() { return SipCall::tr("Busy here"); }\n}\n}\n',
     [('ztl::SipCall', 'Busy here')]),
    ('inline in a class', 'namespace ztl {\nclass Bar : public QObject\n{\n    Q_OBJECT\npublic:\n'
     '    enum class Kind { A, B };\n    QString text() const { return tr("Inline"); }\n};\n}\n',
     [('ztl::Bar', 'Inline')]),
    ('class that names its own context',
     'namespace ztl {\nclass Reasons\n{\n    Q_DECLARE_TR_FUNCTIONS(Reasons)\npublic:\n    static QString busy();\n};\n'
     'QString Reasons::busy() { return tr("Busy"); }\n}\n',
     [('Reasons', 'Busy')]),
    ('not translations',
     '#include "tr(\\"no\\").h"\nnamespace ztl {\nvoid A::f()\n{\n    // tr("commented")\n'
     '    /* tr("commented too") */\n    log(QStringLiteral("tr(\\"quoted\\")"));\n'
     '    attr("x"); other.tr("member"); p->tr("pointer"); tr(variable);\n}\n}\n',
     []),
]


class NativeTexts(unittest.TestCase):
    def test_cases(self):
        with tempfile.TemporaryDirectory() as folder:
            for case, source, expected in CASES:
                with self.subTest(case):
                    path = pathlib.Path(folder) / 'case.cpp'
                    path.write_text(source, encoding='utf-8')
                    declared = declared_contexts([path])
                    found = [(context, text) for _, context, text in cpp_texts(path, declared)]
                    self.assertEqual(found, expected)


if __name__ == '__main__':
    unittest.main()

/*
 * Tests VCardParser::parse and VCardParser::unescapeValue with Qt Test data-driven cases. Each
 * *_data slot adds named rows of input and expected output, and the matching slot fetches a row
 * and checks it with QCOMPARE. Real exports are read from fixture files and parsed three times: as
 * stored, with every line ending made LF, and with every line ending made CRLF. The hand-built
 * cards each pin down one rule, such as which of FN and N names a contact, how folding and
 * quoted-printable decode, and which cards are dropped.
 */
#include "viewmodels/VCardParser.h"

#include <QFile>
#include <QTest>

namespace ztl {
// QTest finds this overload for Contact values, so a failing QCOMPARE prints each card as {name |
// phones joined by commas | email}.
char* toString(const Contact& contact)
{
    return QTest::toString(QStringLiteral("{%1 | %2 | %3}")
                               .arg(contact.name, contact.phones.join(u','), contact.email));
}
} // namespace ztl

using ztl::Contact;
using ztl::VCardParser;
using Contacts = QList<Contact>;

namespace {

// The path is fixed at build time from ZTL_SOURCE_DIR. A missing or unreadable fixture ends the
// whole run with qFatal rather than failing one row.
QString fixture(const QString& name)
{
    QFile file(QStringLiteral(ZTL_SOURCE_DIR "/tests/viewmodels/vcards/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return QString::fromUtf8(file.readAll());
}

// Wraps property lines into one card, LF-terminated.
QString card(const QStringList& lines)
{
    // For example, card({"FN:A"}) gives the lines BEGIN:VCARD, VERSION:3.0, FN:A and END:VCARD.
    return QStringLiteral("BEGIN:VCARD\nVERSION:3.0\n") + lines.join(u'\n')
        + QStringLiteral("\nEND:VCARD\n");
}

} // namespace

class TestVCard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void realWorldFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<Contacts>("expected");

        // The expected rows include a card with no name, which takes its only phone as its name,
        // and a named card with no phone, which is kept with an empty list.
        QTest::newRow("phone export, vCard 2.1, CRLF, quoted-printable")
            << "android-2.1.vcf"
            << Contacts{
                   {QStringLiteral("René Lefèvre"),
                    {"+33612345678", "0123456789", "5550109999"},
                    "rene@example.org"},
                   {QStringLiteral("Пётр Иванов Сергеевич"), {"+79123456789"}, ""},
                   {"0698765432", {"0698765432"}, ""},
                   {"Pizzeria Napoli", {}, ""},
               };
        QTest::newRow("address book export, vCard 3.0 and 4.0, LF, folded and escaped")
            << "apple-3.0.vcf"
            << Contacts{
                   {QStringLiteral("Seán O'Brien, Jr."),
                    {"+14155550100", "+14155550101", "+14155550102"},
                    "sean.obrien@acme.example"},
                   {"Given Family;Name", {"+442079460958"}, ""},
                   {"Solo", {}, "solo@example.net"},
                   {"Ada Lovelace", {"tel:+442079460000"}, ""},
               };
    }

    void realWorldFiles()
    {
        QFETCH(QString, file);
        QFETCH(Contacts, expected);
        const QString text = fixture(file);

        QCOMPARE(VCardParser::parse(text), expected);

        // The other line ending gives the same cards.
        QString lf = text;
        // The text is made LF first so that CRLF input does not turn into CR CR LF when every LF
        // is widened below.
        lf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QString crlf = lf;
        crlf.replace(u'\n', QStringLiteral("\r\n"));
        QCOMPARE(VCardParser::parse(lf), expected);
        QCOMPARE(VCardParser::parse(crlf), expected);
    }

    void cardRules_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Contacts>("expected");

        QTest::newRow("FN wins over a later N")
            << card({"FN:Full Name", "N:Family;Given;;;", "TEL:0611111111"})
            << Contacts{{"Full Name", {"0611111111"}, ""}};
        QTest::newRow("FN replaces an earlier N")
            << card({"N:Family;Given;;;", "FN:Full Name"}) << Contacts{{"Full Name", {}, ""}};
        // The empty FN still replaces the name built from N, so the contact is named after its
        // first phone, 0611111111.
        QTest::newRow("empty FN after N falls back to the phone")
            << card({"N:Family;Given;;;", "FN:", "TEL:0611111111"})
            << Contacts{{"0611111111", {"0611111111"}, ""}};
        QTest::newRow("N with family part only") << card({"N:Family;;;;"})
                                                  << Contacts{{"Family", {}, ""}};
        QTest::newRow("N with an escaped backslash before a separator")
            << card({"N:Back\\\\;Slash;;;"}) << Contacts{{"Slash Back\\", {}, ""}};
        QTest::newRow("first EMAIL kept")
            << card({"FN:A", "EMAIL:first@example.org", "EMAIL:second@example.org"})
            << Contacts{{"A", {}, "first@example.org"}};
        // A value of only spaces, brackets and a dash yields no phone, while the next TEL still
        // counts.
        QTest::newRow("blank-only TEL adds nothing")
            << card({"FN:A", "TEL: ( ) - ", "TEL:0611111111"})
            << Contacts{{"A", {"0611111111"}, ""}};
        QTest::newRow("duplicate TEL lines kept in order")
            << card({"FN:A", "TEL:0611111111", "TEL:0622222222", "TEL:0611111111"})
            << Contacts{{"A", {"0611111111", "0622222222", "0611111111"}, ""}};
        // Only a bare TEL name counts: a group prefix, an X- prefix and a longer name starting
        // with TEL all give no phone.
        QTest::newRow("grouped and unknown properties ignored")
            << card({"FN:A", "home.TEL:0611111111", "X-TEL:0622222222", "TELX:0633333333"})
            << Contacts{{"A", {}, ""}};
        QTest::newRow("colons after the first stay in the value")
            << card({"FN:Meeting: 10:30"}) << Contacts{{"Meeting: 10:30", {}, ""}};
        QTest::newRow("property name trimmed and upper-cased, parameters ignored")
            << card({"fn ;LANGUAGE=en:A", "tel;type=cell;pref=1:0611111111"})
            << Contacts{{"A", {"0611111111"}, ""}};
        QTest::newRow("card with neither name nor phone dropped")
            << card({"EMAIL:x@example.org", "NOTE:n"}) << Contacts{};
        QTest::newRow("unclosed card dropped")
            << QStringLiteral("BEGIN:VCARD\nFN:A\nTEL:0611111111\n") << Contacts{};
        QTest::newRow("a new BEGIN abandons the open card")
            << QStringLiteral("BEGIN:VCARD\nFN:Lost\nBEGIN:VCARD\nFN:Kept\nEND:VCARD\n")
            << Contacts{{"Kept", {}, ""}};
        // Only the exact line BEGIN:VCARD opens a card, so FN and END here fall outside any card.
        QTest::newRow("BEGIN with a trailing blank opens nothing")
            << QStringLiteral("BEGIN:VCARD \nFN:A\nEND:VCARD\n") << Contacts{};
        QTest::newRow("lines outside cards ignored")
            << QStringLiteral("FN:Outside\nEND:VCARD\nBEGIN:VCARD\nFN:In\nEND:VCARD\nTEL:1\n")
            << Contacts{{"In", {}, ""}};
        // The tab-led line continues FN with the tab removed, giving Jo plus hn, which is John;
        // after the empty line, the space-led Smith line no longer joins it.
        QTest::newRow("folding with a tab, an empty line in between")
            << QStringLiteral("BEGIN:VCARD\nFN:Jo\n\thn\n\n Smith\nEND:VCARD\n")
            << Contacts{{"John", {}, ""}};
        // =C3=A9 decodes as UTF-8 to é, and the trailing = joins the next line. =3D becomes =,
        // while =ZZ and a lone =4 are not hex pairs and stay as written.
        QTest::newRow("quoted-printable soft break and invalid escape")
            << card({"FN;ENCODING=QUOTED-PRINTABLE:Caf=C3=A9 =", "=3D Bar =ZZ=4"})
            << Contacts{{QStringLiteral("Café = Bar =ZZ=4"), {}, ""}};
        // =41 is A, giving Ada, and =20 is a space, which the phone 06 12 loses, giving 0612.
        QTest::newRow("bare QUOTED-PRINTABLE parameter and a quoted-printable phone")
            << card({"FN;QUOTED-PRINTABLE:=41da", "TEL;ENCODING=QUOTED-PRINTABLE:06=2012"})
            << Contacts{{"Ada", {"0612"}, ""}};
        // A soft break on the last property line must not swallow END:VCARD, so the card still
        // closes.
        QTest::newRow("stray soft break before the end of the card")
            << QStringLiteral("BEGIN:VCARD\nFN;QUOTED-PRINTABLE:Ada=\nEND:VCARD\n")
            << Contacts{{"Ada", {}, ""}};
        // A trailing = is a soft break only in quoted-printable values; in a plain value it is
        // data.
        QTest::newRow("equals sign at the end of a plain value is kept")
            << card({"FN:A=", "TEL:0611111111"}) << Contacts{{"A=", {"0611111111"}, ""}};
        QTest::newRow("no cards at all") << QStringLiteral("Name,Phone\nA,0611111111\n")
                                          << Contacts{};
        QTest::newRow("empty text") << QString() << Contacts{};
    }

    void cardRules()
    {
        QFETCH(QString, text);
        QFETCH(Contacts, expected);
        QCOMPARE(VCardParser::parse(text), expected);
    }

    void unescape_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");

        QTest::newRow("line breaks") << "a\\nb\\Nc" << "a\nb\nc";
        QTest::newRow("comma, semicolon, backslash") << "a\\,b\\;c\\\\d" << "a,b;c\\d";
        // The value backslash, backslash, n becomes backslash, n, not a line break, because the
        // produced backslash is not read again.
        QTest::newRow("decoded once") << "\\\\n" << "\\n";
        QTest::newRow("other escape kept") << "\\t\\x" << "\\t\\x";
        QTest::newRow("trailing backslash kept") << "end\\" << "end\\";
        QTest::newRow("plain") << "plain text" << "plain text";
    }

    void unescape()
    {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QCOMPARE(VCardParser::unescapeValue(value), expected);
    }
};

QTEST_GUILESS_MAIN(TestVCard)
#include "tst_vcard.moc"

/*
 * Checks the dial-prefix table that maps international calling codes to two-letter country codes,
 * and the lookup that turns a typed number into a "prefix+ISO" key. The table test pins the row
 * count and the ordering the lookup relies on. The data-driven test traces numbers through
 * countryForNumber. A last test shows that digitsOnly keeps digits of any script.
 */
#include "api/DialPrefixTable.h"

#include <QSet>
#include <QTest>

class TestDialPrefix : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Longer prefixes come first, so the first row that fits is the longest one.
    void tableIsOrderedLongestFirst()
    {
        // The count is fixed at 199, so adding or removing a row means updating this line.
        QCOMPARE(int(ztl::dialPrefixTable.size()), 199);
        QSet<QString> seen;
        // Starting at 3 makes any prefix longer than three digits fail, so three digits is the
        // longest a row may have.
        int previousLength = 3;
        QString previous;
        for (const ztl::DialPrefix& row : ztl::dialPrefixTable) {
            const QString prefix = QString::fromLatin1(row.dialPrefix);
            const QString iso = QString::fromLatin1(row.iso2);
            QVERIFY2(!seen.contains(prefix), qPrintable(prefix));
            seen.insert(prefix);
            QCOMPARE(iso.size(), 2);
            QCOMPARE(iso, iso.toUpper());
            // Lengths never grow down the table, so the first row that fits is the longest.
            QVERIFY(prefix.size() <= previousLength);
            // Within one length the rows must be strictly ascending as strings, so "33" then "34"
            // passes, while a repeat or a reversal fails.
            if (prefix.size() == previousLength)
                QVERIFY2(previous < prefix, qPrintable(prefix));
            previousLength = prefix.size();
            previous = prefix;
        }
        // The first row "212" and the last row's "RU" pin both ends of the order.
        QCOMPARE(QString::fromLatin1(ztl::dialPrefixTable.front().dialPrefix),
                 QStringLiteral("212"));
        QCOMPARE(QString::fromLatin1(ztl::dialPrefixTable.back().iso2), QStringLiteral("RU"));
    }

    void keysForNumbers_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("key");

        // An expected key is the prefix, a '+' and the ISO code; an empty key means no row
        // matched.
        QTest::newRow("three-digit code") << "+212 612 345 678" << "212+MA";
        QTest::newRow("00 form") << "0033 6 12 34 56 78" << "33+FR";
        QTest::newRow("one-digit 7") << "+7 999 000 00 00" << "7+RU";
        QTest::newRow("one-digit 1 with punctuation") << "+1 (555) 010-9999" << "1+US";
        // At least one digit has to follow the prefix, so "+44" alone matches nothing while "+441"
        // matches.
        QTest::newRow("digits equal to the prefix") << "+44" << "";
        QTest::newRow("one digit past the prefix") << "+441" << "44+GB";
        QTest::newRow("lone 1") << "+1" << "";
        QTest::newRow("national number") << "06 12 34 56 78" << "";
        // A leading "00" is dropped even after a '+' or inside brackets.
        QTest::newRow("00 after the plus sign") << "+00 33 1" << "33+FR";
        QTest::newRow("00 found among the digits") << "(00) 212 5" << "212+MA";
        QTest::newRow("three digits win over two") << "+2125" << "212+MA";
        QTest::newRow("Reunion before 26x") << "+262 1" << "262+RE";
        // The table has no three- or two-digit row for "124" or "12" here, so the one-digit "1"
        // row is the one that fits.
        QTest::newRow("missing code falls through to 1") << "+1242 555" << "1+US";
        QTest::newRow("letters between digits") << "+33 (0) 1-23" << "33+FR";
        QTest::newRow("blanks around") << "  +49 30 1234  " << "49+DE";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("only blanks") << "   " << "";
        QTest::newRow("plus without digits") << "+" << "";
        QTest::newRow("unknown code") << "+888 123" << "";
        // These digits survive digitsOnly, but no prefix row written in ASCII digits matches them.
        QTest::newRow("Arabic-Indic digits never match")
            << QString::fromUtf8("+\u0663\u0663 1 23") << "";
        QTest::newRow("last three-digit row") << "+998 90" << "998+UZ";
        QTest::newRow("last two-digit row") << "+98 21" << "98+IR";
    }

    void keysForNumbers()
    {
        QFETCH(QString, number);
        QFETCH(QString, key);
        QCOMPARE(ztl::countryForNumber(number), key);
    }

    void digitsOnlyKeepsEveryScriptsDigits()
    {
        QCOMPARE(ztl::digitsOnly(QStringLiteral("+33 (0)1-23 x")), QStringLiteral("330123"));
        QCOMPARE(ztl::digitsOnly(QString::fromUtf8("+\u0663\u0664")),
                 QString::fromUtf8("\u0663\u0664"));
    }
};

QTEST_GUILESS_MAIN(TestDialPrefix)
#include "tst_dialprefix.moc"

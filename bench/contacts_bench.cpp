// Times the contacts path with 10 000 cards: parsing a vCard file, importing it into the model
// (cache write, sort, model reset), reading the cache back, filtering as a user types a prefix,
// and naming numbers. Prints the median of each.
#include "Timing.h"
#include "viewmodels/ContactsModel.h"
#include "viewmodels/VCardParser.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int kContacts = 10000;
constexpr int kRuns = 15;

const QStringList kFirst{"Marie", "Mario", "Marc", "Martha", "Jean", "Joanne", "Ana", "Anna",
                         "Pedro", "Paul", "Fatou", "Amadou", "Chen", "Olga", "Sean", "Zoé",
                         "Ibrahim", "Léa", "Nadia", "Kofi"};
const QStringList kLast{"Martin", "Dubois", "Diallo", "Silva", "Traoré", "Nguyen", "Smith",
                        "Ivanova", "Garcia", "Okafor", "Rossi", "Haddad", "Kowalski", "Mensah"};

QString phone(QRandomGenerator& random)
{
    const quint32 a = random.bounded(100, 1000), b = random.bounded(100, 1000);
    const quint32 c = random.bounded(1000, 10000);
    return QStringLiteral("+%1 (%2) %3-%4").arg(random.bounded(1, 99)).arg(a).arg(b).arg(c);
}

QByteArray makeVCards(int count)
{
    QRandomGenerator random(42);
    QString text;
    QTextStream out(&text);
    for (int i = 0; i < count; ++i) {
        const QString first = kFirst.at(random.bounded(int(kFirst.size())));
        const QString last = kLast.at(random.bounded(int(kLast.size())));
        out << "BEGIN:VCARD\r\nVERSION:3.0\r\n"
            << "N:" << last << ';' << first << ";;;\r\n"
            << "FN:" << first << ' ' << last << ' ' << i << "\r\n";
        const int phones = 1 + int(random.bounded(3));
        for (int p = 0; p < phones; ++p)
            out << "TEL;TYPE=CELL:" << phone(random) << "\r\n";
        if (i % 3 == 0)
            out << "EMAIL;TYPE=INTERNET:" << first.toLower() << '.' << i << "@example.org\r\n";
        if (i % 5 == 0)
            out << "NOTE:A note long enough to be folded by the writer\\, as address books do\r\n"
                   " when a line passes seventy-five octets\r\n";
        out << "END:VCARD\r\n";
    }
    out.flush();
    return text.toUtf8();
}

using bench::timeMs;
using bench::medianMs;

void report(const char* what, double ms)
{
    std::printf("%-44s median %9.3f ms\n", what, ms);
}

} // namespace

int main(int argc, char** argv)
{
    // Keep the cache away from the user's own data folder.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("ZentaloopBench"));
    QLoggingCategory::setFilterRules(QStringLiteral("ztl.contacts.info=false"));

    const QByteArray bytes = makeVCards(kContacts);
    const QString path = home.filePath(QStringLiteral("contacts.vcf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return 1;
    file.close();
    std::printf("contacts: %d cards, %lld bytes of vCard, %d runs each\n", kContacts,
                static_cast<long long>(bytes.size()), kRuns);

    const QString text = QString::fromUtf8(bytes);
    qsizetype parsed = 0;
    report("parse (VCardParser::parse)",
           timeMs(kRuns, [&] { parsed = ztl::VCardParser::parse(text).size(); }));
    if (parsed != kContacts)
        return 1;

    ztl::ContactsModel model;
    report("import (read, parse, cache, sort, reset)",
           timeMs(kRuns, [&] { model.importVCard(path); }));
    report("load cache (constructor)", timeMs(kRuns, [] { ztl::ContactsModel loaded; }));

    const QString prefix = QStringLiteral("mari");
    QList<qint64> keystrokes;
    const double typed = timeMs(kRuns, [&] {
        model.setFilterText(QString());
        for (qsizetype n = 1; n <= prefix.size(); ++n) {
            QElapsedTimer timer;
            timer.start();
            model.setFilterText(prefix.left(n));
            keystrokes << timer.nsecsElapsed();
        }
    });
    std::printf("filter \"%s\" leaves %d rows\n", qPrintable(prefix), model.count());
    report("filter, one keystroke", medianMs(keystrokes));
    report("filter, typing the 4-letter prefix", typed);
    QList<qint64> clears;
    for (int i = 0; i < kRuns; ++i) {
        model.setFilterText(prefix);
        QElapsedTimer timer;
        timer.start();
        model.setFilterText(QString());
        clears << timer.nsecsElapsed();
    }
    report("filter cleared (all rows back)", medianMs(clears));

    const QString hit = model.contactAt(kContacts - 1).value(QStringLiteral("phones"))
                            .toStringList().value(0);
    report("displayNameFor, number of the last row", timeMs(kRuns * 10, [&] {
               model.displayNameFor(hit);
           }));
    report("displayNameFor, unknown number", timeMs(kRuns * 10, [&] {
               model.displayNameFor(QStringLiteral("+999 000 000 0000"));
           }));
    return 0;
}

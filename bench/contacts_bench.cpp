// Times the contacts path with 10 000 cards: parsing a vCard file, importing it into the model
// (cache write, sort, model reset), reading the cache back, filtering as a user types a prefix,
// and naming numbers. Prints the median of each. Then, each in a fresh process of its own, a
// start with a cache of 100, 10 000, 100 000 and 435 133 contacts (the last about 50 MB): how
// long the model's constructor holds the thread that builds the window, how long until the list
// is filled, the most memory the process held by then and what it holds after.
//
//   contacts_bench                       everything above
//   contacts_bench --start COUNT         one start with a cache of COUNT contacts
//   contacts_bench --write COUNT FILE    writes such a cache (bench/startup.sh --stored)
#include "Timing.h"
#include "viewmodels/ContactsModel.h"
#include "viewmodels/VCardParser.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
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

// A contacts cache as the program writes it: about 95 bytes a contact (a user's 50 MB file of
// 435 133 contacts has about 115).
QByteArray makeCache(int count)
{
    QRandomGenerator random(42);
    QByteArray text = "[";
    text.reserve(qsizetype(count) * 120);
    for (int i = 0; i < count; ++i) {
        const QString first = kFirst.at(random.bounded(int(kFirst.size())));
        const QString last = kLast.at(random.bounded(int(kLast.size())));
        QStringList phones;
        for (int p = 1 + int(random.bounded(3)); p > 0; --p)
            phones << ztl::ContactsModel::normalizePhones({phone(random)});
        const QString email = i % 3 ? QString()
                                    : QStringLiteral("%1.%2.%3@example.org")
                                          .arg(first.toLower(), last.toLower())
                                          .arg(i);
        if (i > 0)
            text += ',';
        text += "{\"email\":\"" + email.toUtf8() + "\",\"name\":\""
            + QStringLiteral("%1 %2 %3").arg(first, last).arg(i).toUtf8() + "\",\"phones\":[\""
            + phones.join(QStringLiteral("\",\"")).toUtf8() + "\"]}";
    }
    return text + ']';
}

// A figure of /proc/self/status, in KiB.
qint64 statusKiB(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

qint64 writeCache(int count, const QString& path)
{
    const QByteArray cache = makeCache(count);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(cache) != cache.size())
        return -1;
    return cache.size();
}

// Returns once the model has read its cache, however it does it.
void waitUntilRead(const ztl::ContactsModel& model)
{
    QEventLoop loop;
    QObject::connect(&model, &ztl::ContactsModel::loadingChanged, &loop, &QEventLoop::quit);
    if (model.loading())
        loop.exec();
}

int startWithCache(int count)
{
    const qint64 bytes = writeCache(count, ztl::ContactsModel::cacheFilePath());
    if (bytes < 0)
        return 1;
    // The peak counts from here: writing the cache is no part of the start.
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (!clearRefs.open(QIODevice::WriteOnly) || clearRefs.write("5") != 1)
        return 1;
    clearRefs.close();
    const qint64 before = statusKiB("VmRSS:");

    QElapsedTimer timer;
    timer.start();
    ztl::ContactsModel model;
    const double constructed = timer.nsecsElapsed() / 1e6;
    // The first rows shown: by the constructor itself where it reads the whole cache.
    double firstRows = model.count() > 0 ? constructed : -1;
    QObject::connect(&model, &ztl::ContactsModel::countChanged, &model, [&] {
        if (firstRows < 0 && model.count() > 0)
            firstRows = timer.nsecsElapsed() / 1e6;
    });
    waitUntilRead(model);
    const double filled = timer.nsecsElapsed() / 1e6;
    if (model.count() != count)
        return 1;
    std::printf("%7d contacts, %6.1f MB: constructor %9.1f ms, first rows after %9.1f ms, "
                "filled after %9.1f ms, peak %+7.1f MiB, then %+7.1f MiB\n",
                count, bytes / 1e6, constructed, firstRows, filled,
                (statusKiB("VmHWM:") - before) / 1024.0, (statusKiB("VmRSS:") - before) / 1024.0);
    return 0;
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
    if (argc == 3 && qstrcmp(argv[1], "--start") == 0)
        return startWithCache(QByteArray(argv[2]).toInt());
    if (argc == 4 && qstrcmp(argv[1], "--write") == 0)
        return writeCache(QByteArray(argv[2]).toInt(), QString::fromLocal8Bit(argv[3])) < 0 ? 1 : 0;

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
    report("load cache (until the list is filled)", timeMs(kRuns, [] {
               ztl::ContactsModel loaded;
               waitUntilRead(loaded);
           }));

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

    std::printf("a start with the cache, each in a process of its own "
                "(memory counted from just before the model is made):\n");
    std::fflush(stdout);
    for (const int count : {100, 10000, 100000, 435133}) {
        QProcess start;
        start.setProcessChannelMode(QProcess::ForwardedChannels);
        start.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--start"), QString::number(count)});
        if (!start.waitForFinished(-1) || start.exitCode() != 0)
            return 1;
    }
    return 0;
}

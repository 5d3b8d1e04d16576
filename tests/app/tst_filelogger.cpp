/*
 * Checks the file log from the formatting of one line to a full disk. A fixed timestamp drives
 * formatLogLine() directly, while the other slots log through Qt and read the app.log file back.
 * consoleHandler is installed first, so the file log finds it as the handler before its own, and
 * g_console records what that handler receives. The slots share one log file and depend on their
 * order: the second slot expects the file not to exist yet, and later slots read only its last
 * lines.
 */
#include "app/App.h"
#include "app/FileLogger.h"
#include "tests/support/SmallDisk.h"
#include "viewmodels/SupportController.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

namespace {
// The "ztl.net" category, used to check that named categories appear in brackets, where
// uncategorised messages show "default".
Q_LOGGING_CATEGORY(lcNet, "ztl.net")

QStringList readLines(const QString& path)
{
    // A missing or unreadable file reads as no lines, so a later count or last() fails rather than
    // throwing.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Dropping empty parts removes the empty piece after the final newline, so the count equals
    // the number of written lines.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The handler the file log finds installed before it, as the console's would be: it keeps what
// reaches it and hands it on to the test's own.
QStringList g_console;
// Whatever handler was installed before consoleHandler, kept so that messages still reach the
// test's output; it may be null.
QtMessageHandler g_testHandler = nullptr;

// Stands in for a console handler: it records each message exactly as it arrives, after any
// masking the file log applies.
void consoleHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    g_console << message;
    if (g_testHandler)
        g_testHandler(type, context, message);
}
} // namespace

class TestFileLogger : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Installing this before installFileLogger() is what puts consoleHandler behind the file log.
    void initTestCase()
    {
        // The handler returned is the previous one, which consoleHandler chains to.
        g_testHandler = qInstallMessageHandler(consoleHandler);
    }

    void formatsLines_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("category");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");

        const QString t = QStringLiteral("2026-01-31T08:15:42.123Z");
        QTest::newRow("debug") << int(QtDebugMsg) << QByteArray("ztl.app") << "a"
                               << t + " DBG [ztl.app] a\n";
        QTest::newRow("info") << int(QtInfoMsg) << QByteArray("ztl.sip") << "b"
                              << t + " INF [ztl.sip] b\n";
        QTest::newRow("warning") << int(QtWarningMsg) << QByteArray("ztl.net") << "offline"
                                 << t + " WRN [ztl.net] offline\n";
        QTest::newRow("critical") << int(QtCriticalMsg) << QByteArray("ztl.sip") << "c"
                                  << t + " ERR [ztl.sip] c\n";
        // QtFatalMsg is only formatted here, never logged, so the test process survives.
        QTest::newRow("fatal") << int(QtFatalMsg) << QByteArray("x") << "d" << t + " FTL [x] d\n";
        QTest::newRow("unknown type") << 42 << QByteArray("x") << "e" << t + " ??? [x] e\n";
        QTest::newRow("no category") << int(QtInfoMsg) << QByteArray() << "f"
                                     << t + " INF [default] f\n";
        QTest::newRow("placeholders kept") << int(QtInfoMsg) << QByteArray("c") << "%1 %2"
                                           << t + " INF [c] %1 %2\n";
        QTest::newRow("multi-line") << int(QtInfoMsg) << QByteArray("c") << "one\ntwo"
                                    << t + " INF [c] one\ntwo\n";
    }

    void formatsLines()
    {
        QFETCH(int, type);
        QFETCH(QByteArray, category);
        QFETCH(QString, message);
        QFETCH(QString, expected);
        // A null array becomes a nullptr category, which the "no category" row uses; an empty but
        // non-null array would pass an empty string instead.
        const QString line = ztl::formatLogLine(QtMsgType(type),
                                                category.isNull() ? nullptr : category.constData(),
                                                message, QStringLiteral("2026-01-31T08:15:42.123Z"));
        QCOMPARE(line, expected);
        // The timestamp is 24 characters, so after it and its space the level tag sits at offset
        // 25; for "debug", mid(25, 3) is "DBG".
        QCOMPARE(line.mid(25, 3), expected.mid(25, 3));
    }

    void writesSessionAndMessageLines()
    {
        // The file must not exist yet, so no earlier slot may have written to it.
        const QString path = ztl::appLogPath();
        QVERIFY(path.endsWith(QLatin1String("/logs/app.log")));
        QVERIFY(!QFile::exists(path));

        // A second call must add neither a second session header nor doubled lines; the count of
        // five below depends on that.
        ztl::installFileLogger();
        ztl::installFileLogger();
        qCWarning(lcNet) << "link down";
        // With no category, the line shows "default".
        qInfo() << "plain";
        // A message with a newline becomes two lines in the file, and only the first carries the
        // prefix.
        qInfo("two\nlines");

        const QStringList lines = readLines(path);
        // Five lines: the session header, three prefixed lines and "lines".
        QCOMPARE(lines.size(), 5);
        QVERIFY(QRegularExpression(QStringLiteral(
                    R"(^----- session start \d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z -----$)"))
                    .match(lines[0])
                    .hasMatch());
        const QRegularExpression prefix(
            QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z (INF|WRN) \[)"));
        QVERIFY(prefix.match(lines[1]).hasMatch());
        QCOMPARE(lines[1].mid(25), QStringLiteral("WRN [ztl.net] link down"));
        QCOMPARE(lines[2].mid(25), QStringLiteral("INF [default] plain"));
        QCOMPARE(lines[3].mid(25), QStringLiteral("INF [default] two"));
        QCOMPARE(lines[4], QStringLiteral("lines"));
    }

    // Qt's own warnings name whole addresses; a payment page's carries a one-time token.
    void masksTheQueryOfAddressesInQtsOwnLines()
    {
        // A query and a fragment, both of which must vanish from the masked line.
        const QString url = QStringLiteral("https://pay.example.net/checkout?token=s3cr3t&u=9#f");
        // Logged in the default category, as Qt's own warnings are, so everything after the "?"
        // must be replaced with "<redacted>".
        qWarning("Unable to detect a web browser to launch '%s'", qPrintable(url));
        // The same address in one of the program's own categories is kept whole.
        qCWarning(lcNet).noquote() << "own line keeps" << url;

        const QStringList lines = readLines(ztl::appLogPath());
        QVERIFY(lines.size() >= 2);
        // The next-to-last line is the masked one; the last is the program's own.
        QCOMPARE(lines[lines.size() - 2].mid(25),
                 QStringLiteral("WRN [default] Unable to detect a web browser to launch "
                                "'https://pay.example.net/checkout?<redacted>'"));
        QCOMPARE(lines.last().mid(25), QStringLiteral("WRN [ztl.net] own line keeps ") + url);
        // The console (the handler before the file log's) gets the same masked text.
        const QStringList console = g_console.filter(QStringLiteral("Unable to detect a web browser"));
        // Exactly one console message, and it is already masked.
        QCOMPARE(console, QStringList{QStringLiteral("Unable to detect a web browser to launch "
                                                     "'https://pay.example.net/checkout?<redacted>'")});
    }

    // Standard error, which a desktop session's journal keeps after a sign-out has wiped the
    // log, takes warnings and worse only, without any e-mail address; the file takes every
    // line as it was.
    void standardErrorTakesWarningsWithoutAddresses_data()
    {
        // "console" is the exact text the console must receive, or a null string when nothing may
        // reach it.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("console"); // null: nothing reaches it

        const QString line = QStringLiteral("connecting Socket.IO as \"ann.lee+x@example.test\"");
        // Info messages never reach the console, addresses or not.
        QTest::newRow("info naming the account") << int(QtInfoMsg) << line << QString();
        QTest::newRow("warning naming the account")
            << int(QtWarningMsg) << QStringLiteral("stored session for ann.lee+x@example.test not resumed")
            << QStringLiteral("stored session for <address> not resumed");
        // Everything after "sip:" is replaced, user part and domain alike, and a quoted address is
        // replaced inside its quotes.
        QTest::newRow("critical naming a SIP identity and a quoted address")
            << int(QtCriticalMsg) << QStringLiteral("account sip:1000@rig.test refused (\"bob@b.test\")")
            << QStringLiteral("account sip:<address> refused (\"<address>\")");
        QTest::newRow("warning without an address")
            << int(QtWarningMsg) << QStringLiteral("link down: 30 s") << QStringLiteral("link down: 30 s");
    }
    void standardErrorTakesWarningsWithoutAddresses()
    {
        QFETCH(int, type);
        QFETCH(QString, message);
        QFETCH(QString, console);
        // Emptied first, so only this row's message is compared.
        g_console.clear();
        // noquote() keeps the text free of the quotes QDebug would add, so it can be compared
        // verbatim.
        if (type == QtInfoMsg)
            qCInfo(lcNet).noquote() << message;
        else if (type == QtWarningMsg)
            qCWarning(lcNet).noquote() << message;
        else
            qCCritical(lcNet).noquote() << message;
        // The console must get the masked text and nothing else.
        QCOMPARE(g_console, console.isNull() ? QStringList() : QStringList{console});
        // The file keeps the message unmasked.
        QVERIFY(readLines(ztl::appLogPath()).last().endsWith(QStringLiteral("[ztl.net] ") + message));
    }

    void keepsWritingAfterTheFolderIsWiped()
    {
        const QString dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        // Removing the whole data folder takes the log file and its folder with it.
        QVERIFY(QDir(dataDir).removeRecursively());
        // The log is opened again and its folder recreated; the single line below shows that
        // reopening writes no session header.
        ztl::reopenFileLog();
        qInfo() << "after wipe";
        const QStringList lines = readLines(ztl::appLogPath());
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0].mid(25), QStringLiteral("INF [default] after wipe"));
    }

    // A log that can no longer be written (a full disk) says so once, on the console and in the
    // support bundle's header, and goes on with what it can write once there is room again.
    void saysOnceWhenItCanNoLongerBeWritten()
    {
        // A 64 KiB filesystem is mounted over the logs folder; when it cannot be mounted, the slot
        // is skipped with the reason.
        SmallDisk disk(ztl::logsDirectory(), 64 * 1024);
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.failure()));
        // Installing and reopening put the log file on the small disk just mounted.
        ztl::installFileLogger();
        ztl::reopenFileLog();
        // Written while there is room; it must still be the file's first line at the end.
        qInfo() << "before the disk fills";
        QVERIFY(disk.fill());
        // Cleared so that only the notice caused by the full disk is counted.
        g_console.clear();
        // More than the page the log already has.
        for (int i = 0; i < 200; ++i)
            qInfo().noquote() << "lost" << i << QString(60, QLatin1Char('.'));
        const QString said = QStringLiteral("app.log can no longer be written (%1): No space left on device")
                                 .arg(ztl::appLogPath());
        // Two hundred failed writes yield exactly one notice, naming the path and the system's
        // error text.
        QCOMPARE(g_console.filter(QStringLiteral("can no longer be written")), QStringList{said});
        {
            // A fresh App reports the failure in its support bundle's header as the last line,
            // with the path and the time.
            ztl::App program;
            const QString header = program.support()->diagnosticsHeader();
            QVERIFY2(QRegularExpression(QStringLiteral(R"(\nLog not saved: app\.log \(%1\) at )"
                                                       R"(\d{4}-\d\d-\d\dT[\d:]{8}Z: No space left on device\n$)")
                                            .arg(QRegularExpression::escape(ztl::appLogPath())))
                         .match(header)
                         .hasMatch(),
                     qPrintable(header));
        }

        // With room again, the next line must be written.
        disk.empty();
        qInfo() << "room again";
        const QStringList lines = readLines(ztl::appLogPath());
        // The lines written before the disk filled are still at the start of the file.
        QCOMPARE(lines.first().mid(25), QStringLiteral("INF [default] before the disk fills"));
        QCOMPARE(lines.last().mid(25), QStringLiteral("INF [default] room again"));
        // Recovery brings no second notice.
        QCOMPARE(g_console.filter(QStringLiteral("can no longer be written")).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestFileLogger)
#include "tst_filelogger.moc"

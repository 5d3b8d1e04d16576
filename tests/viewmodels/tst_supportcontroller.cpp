/*
 * Checks how the support controller builds its diagnostics bundle and mail draft. In each case,
 * init first empties the logs directory and signs out. The case then writes the current, previous
 * and SIP log files, calls composeSupportEmail, diagnosticsHeader, logHighlights, readTail or
 * redact, and checks the result: the file written, the mailto and folder URLs caught, and the
 * controller's lastError, mailOpened and bundlePath state. DesktopCatcher takes over the mailto
 * and file URL schemes, so opened URLs are recorded and nothing is launched. One App and one
 * SupportController serve every case, and the last case installs the file logger for the rest of
 * the process.
 */
#include "viewmodels/SupportController.h"

#include "Deployment.h"
#include "api/SessionData.h"
#include "api/ZtlSession.h"
#include "app/App.h"
#include "app/FileLogger.h"
#include "sip/SipEndpoint.h"
#include "tests/support/FileMode.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SmallDisk.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSysInfo>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

namespace {
// Categories that the final case logs through once the file logger is installed, so its lines
// reach the current application log under these names.
Q_LOGGING_CATEGORY(lcAuth, "ztl.auth")
Q_LOGGING_CATEGORY(lcSip, "ztl.sip")
Q_LOGGING_CATEGORY(lcSipAccount, "ztl.sip.account")

const QString kTime = QStringLiteral("2026-01-31T08:15:42.123Z");

// Formats the line the same way the application's logger does, but with the fixed time, so the
// input matches what the controller parses.
QString logLine(QtMsgType type, const char* category, const QString& text)
{
    return ztl::formatLogLine(type, category, text, kTime);
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // QVERIFY2 returns from this helper only, so a failed open stops the write and records the
    // failure, while the caller goes on.
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    file.write(bytes);
}

QString readText(const QString& path)
{
    QFile file(path);
    // An unreadable or missing file reads as an empty string, so a bundle that was never written
    // compares like an empty one.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString sipLogPath()
{
    // The SIP log sits in the logs directory beside the application logs, so init clears it too.
    return ztl::logsDirectory() + QStringLiteral("/pjsip.log");
}

// "… INF [ztl.app] filler 000042 …\n" lines, up to exactly `size` bytes.
QByteArray fillerLog(qint64 size)
{
    QByteArray out;
    out.reserve(size);
    // Whole lines are appended until at least `size` bytes exist. The six-digit index keeps every
    // line distinct and of the same length.
    for (int i = 0; out.size() < size; ++i) {
        out += logLine(QtInfoMsg, "ztl.app",
                       QStringLiteral("filler %1 ").arg(i, 6, 10, QLatin1Char('0'))
                           + QString(40, QLatin1Char('x')))
                   .toUtf8();
    }
    // Cutting to size - 1 and adding a newline makes the result exactly `size` bytes and ends it
    // on a line break, even if the last line was cut short.
    out.truncate(size - 1);
    out += '\n';
    return out;
}

// Takes the place of the mail client and the file manager.
class DesktopCatcher : public QObject
{
    Q_OBJECT
public:
    // Registers this object for the mailto and file schemes, so QDesktopServices::openUrl calls
    // open() instead of starting a program. Each test declares one on the stack, so the handlers
    // last only for that test.
    DesktopCatcher()
    {
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), this, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open");
    }
    ~DesktopCatcher() override
    {
        // Unregisters on destruction, so a later case without a catcher does not deliver URLs to a
        // deleted object.
        QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    }

    // URLs in the order they were opened: the mail draft first, then the bundle's folder, as the
    // cases check with opened.at(1).
    QList<QUrl> opened;

    // The first mailto URL among those opened, or an empty URL when no draft was offered.
    QUrl mail() const
    {
        for (const QUrl& url : opened) {
            if (url.scheme() == QLatin1String("mailto"))
                return url;
        }
        return QUrl();
    }

    // The decoded value of one field of the draft address.
    QString mailField(const QString& name) const
    {
        // Works on the fully encoded form, so any '&', '=' or '?' inside a value stays
        // percent-encoded and cannot be taken for a separator. For
        // "mailto:a?subject=x%26y&body=z", the field "subject" yields "x&y".
        const QByteArray query = mail().toEncoded(QUrl::FullyEncoded);
        const QByteArray key = name.toLatin1() + '=';
        // The search starts at the '?', so the address part before the query is never matched as a
        // field.
        const qsizetype from = query.indexOf(key, query.indexOf('?'));
        if (from < 0)
            return QString();
        qsizetype end = query.indexOf('&', from);
        if (end < 0)
            end = query.size();
        const QByteArray encoded = query.mid(from + key.size(), end - from - key.size());
        return QString::fromUtf8(QByteArray::fromPercentEncoding(encoded));
    }

public Q_SLOTS:
    // setUrlHandler calls this slot by the name "open" with a QUrl argument, so its name and
    // signature must stay as they are.
    void open(const QUrl& url) { opened << url; }
};
} // namespace

// Qt Test runs these private slots in declaration order. This matters because the last case
// changes process-wide logging.
class TestSupportController : public QObject
{
    Q_OBJECT

private:
    // Created once in initTestCase and shared by every case. Per-case state is reset by init and
    // by dismiss.
    ztl::App* app = nullptr;
    ztl::SupportController* support = nullptr;

    // Saving a session record is how these cases sign in. The header's user email line is read
    // from it, as headerDescribesTheInstallation shows.
    void signIn(const QString& email, const QString& password, const QString& sipPassword)
    {
        ztl::SessionData record;
        record.email = email;
        record.password = password;
        record.sipUsername = QStringLiteral("1000");
        record.sipPassword = sipPassword;
        record.sipDomain = QStringLiteral("rig.test");
        app->session()->save(record);
    }

    // The bundle's section that follows the given title line.
    static QString section(const QString& bundle, const QString& title)
    {
        // A section title is a line of its own between "----- " markers, so the search includes
        // the newlines on both sides.
        const QString marker = QStringLiteral("\n----- ") + title + QStringLiteral(" -----\n");
        const qsizetype from = bundle.indexOf(marker);
        if (from < 0)
            return QString();
        const qsizetype start = from + marker.size();
        // The section ends at the next line starting with "----- ", or at the end of the bundle. A
        // log line of that shape would end it early, and the filler logs contain none. For
        // "…\n----- pjsip.log (tail) -----\n(no SIP log captured)\n", this returns "(no SIP log
        // captured)\n".
        const qsizetype next = bundle.indexOf(QStringLiteral("\n----- "), start);
        return bundle.mid(start, next < 0 ? -1 : next - start);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Both are parentless and are deleted by hand in cleanupTestCase.
        app = new ztl::App(nullptr);
        support = new ztl::SupportController(app, nullptr);
    }

    void cleanupTestCase()
    {
        // The controller is deleted before the App it was constructed with.
        delete support;
        delete app;
    }

    void init()
    {
        QDir logs(ztl::logsDirectory());
        // Subdirectories are removed as well, because unwritableBundleOpensNothing leaves
        // directories named like bundles.
        for (const QString& name : logs.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFileInfo info(logs.filePath(name));
            if (info.isDir())
                QDir(info.filePath()).removeRecursively();
            else
                QFile::remove(info.filePath());
        }
        // Clearing the session also resets the controller's reported outcome, as the later cases
        // show, so no case inherits a signed-in user or a leftover error.
        app->session()->clear();
    }

    void withoutLogsTheBundleSaysSo()
    {
        DesktopCatcher desktop;
        const QString path = support->composeSupportEmail();
        QVERIFY(!path.isEmpty());
        // The bundle is written into the logs directory itself.
        QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(ztl::logsDirectory()).absoluteFilePath());
        // The name carries a UTC date and time to the second. unwritableBundleOpensNothing depends
        // on this pattern.
        QVERIFY(QRegularExpression(QStringLiteral("/support-bundle-\\d{8}-\\d{6}\\.txt$"))
                    .match(path)
                    .hasMatch());
        // Both the bundle and the logs directory are owner-only.
        QCOMPARE(octalMode(path), QStringLiteral("600"));
        QCOMPARE(octalMode(ztl::logsDirectory()), QStringLiteral("700"));

        // The header as it is made now, which may be a second later than the bundle's.
        const auto timeless = [](QString text) {
            // MultilineOption lets ^ and $ match the Generated line wherever it falls in the text.
            static const QRegularExpression generated(QStringLiteral("^Generated: .*$"),
                                                      QRegularExpression::MultilineOption);
            return text.replace(generated, QStringLiteral("Generated: (time)"));
        };
        const QString bundle = timeless(readText(path));
        const QString header = timeless(support->diagnosticsHeader());
        // With no logs present, no previous-session section appears at all. The current and SIP
        // sections still appear, each with a placeholder line.
        QCOMPARE(bundle,
                 header + QStringLiteral("\n----- app.log (current session, tail) -----\n"
                                         "(no app log captured)\n"
                                         "\n----- pjsip.log (tail) -----\n"
                                         "(no SIP log captured)\n"));

        // Two URLs are expected: the draft, then the folder that holds the bundle, so the user can
        // attach it.
        QCOMPARE(desktop.opened.size(), 2);
        QCOMPARE(desktop.mail().path(), QString::fromUtf8(ztl::deployment::supportEmail));
        QCOMPARE(desktop.opened.at(1), QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
        const QString body = timeless(desktop.mailField(QStringLiteral("body")));
        // The body is a greeting, the same header, a highlights section and, last of all, the
        // bundle's path.
        QVERIFY(body.startsWith(QStringLiteral("Hello Zentaloop support,\n\n"
                                               "Please describe the issue here:\n\n\n---\n")
                                + header));
        QVERIFY(body.contains(QStringLiteral("\n----- Recent log highlights -----\n"
                                             "(no log highlights captured)\n")));
        QVERIFY(body.endsWith(QStringLiteral(
                                  "\n----- Full bundle (drag this file into the email if needed) "
                                  "-----\n")
                              + path + QLatin1Char('\n')));
    }

    void headerDescribesTheInstallation()
    {
        const QStringList lines = support->diagnosticsHeader().split(QLatin1Char('\n'));
        // The header ends with a newline, so splitting gives eleven lines plus an empty last
        // element.
        QCOMPARE(lines.size(), 12);
        QCOMPARE(lines.last(), QString());
        QCOMPARE(lines.at(0), QStringLiteral("Zentaloop support diagnostics"));
        QCOMPARE(lines.at(1), QString(32, QLatin1Char('=')));
        // Time is given to the second in UTC, with both a Z suffix and the word UTC.
        QVERIFY(QRegularExpression(QStringLiteral(
                                       "^Generated:     \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ UTC$"))
                    .match(lines.at(2))
                    .hasMatch());
        QCOMPARE(lines.at(3), QStringLiteral("App version:   0.1.0"));
        // The stack in use, never one the program does not contain.
        if (ztl::SipEndpoint::instance()) {
            QVERIFY2(QRegularExpression(QStringLiteral("^SIP stack:     liblinphone \\d+\\.\\d+"))
                         .match(lines.at(4))
                         .hasMatch(),
                     qPrintable(lines.at(4)));
        } else {
            QCOMPARE(lines.at(4), QStringLiteral("SIP stack:     unknown"));
        }
        QCOMPARE(lines.at(5), QStringLiteral("Qt runtime:    ") + QString::fromLatin1(qVersion()));
        QCOMPARE(lines.at(6), QStringLiteral("OS:            ") + QSysInfo::prettyProductName());
        QCOMPARE(lines.at(7), QStringLiteral("OS version:    ") + QSysInfo::productVersion());
        QCOMPARE(lines.at(8), QStringLiteral("Kernel:        ") + QSysInfo::kernelType()
                                  + QLatin1Char(' ') + QSysInfo::kernelVersion());
        QCOMPARE(lines.at(9),
                 QStringLiteral("Architecture:  ") + QSysInfo::currentCpuArchitecture());
        // Signed out, the email line shows a placeholder. After signIn, the same line carries the
        // saved address.
        QCOMPARE(lines.at(10), QStringLiteral("User email:    (not signed in)"));

        signIn(QStringLiteral("ann@zentaloop.test"), QStringLiteral("pw"), QString());
        QVERIFY(support->diagnosticsHeader().endsWith(
            QStringLiteral("User email:    ann@zentaloop.test\n")));
    }

    void readTailCutsAtALineBoundary_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QString>("expected");

        // Offsets: "first line\n" covers bytes 0–10, "second line\n" covers 11–22 and "third\n"
        // covers 23–28.
        const QByteArray lines = "first line\nsecond line\nthird\n"; // 29 bytes
        QTest::newRow("smaller than the limit") << lines << qint64(100) << QString::fromUtf8(lines);
        QTest::newRow("exactly the limit") << lines << qint64(29) << QString::fromUtf8(lines);
        // With limit 25 the window starts at byte 4, inside the first line. The text up to the
        // next newline is dropped. The marker reports 4, which is 29 minus 25, not counting the
        // dropped partial line.
        QTest::newRow("cut inside a line drops its rest")
            << lines << qint64(25) << QStringLiteral("...[truncated 4 bytes]...\nsecond line\nthird\n");
        // With limit 18 the window starts at byte 11, the start of "second line", yet that line is
        // still dropped. The tail is therefore cut after the first newline in the window, and the
        // marker again counts 29 minus 18, which is 11.
        QTest::newRow("cut at a line start drops that line")
            << lines << qint64(18) << QStringLiteral("...[truncated 11 bytes]...\nthird\n");
        QTest::newRow("utf-8 decoded") << QByteArray("zoé\n") << qint64(10) << QStringLiteral("zoé\n");
        // An empty file gives an empty string with no marker, the same as the missing file checked
        // below.
        QTest::newRow("empty file") << QByteArray() << qint64(10) << QString();
    }

    void readTailCutsAtALineBoundary()
    {
        QFETCH(QByteArray, content);
        QFETCH(qint64, limit);
        QFETCH(QString, expected);
        const QString path = ztl::logsDirectory() + QStringLiteral("/tail.txt");
        writeFile(path, content);
        QCOMPARE(ztl::SupportController::readTail(path, limit), expected);
        QCOMPARE(ztl::SupportController::readTail(path + QStringLiteral(".missing"), limit),
                 QString());
    }

    void largeLogsAreCutToTheirTails()
    {
        // The current log is 3 MiB, so the reported 1048576 truncated bytes show a 2 MiB tail
        // limit for it.
        writeFile(ztl::appLogPath(), fillerLog(3 * 1024 * 1024));
        writeFile(ztl::previousAppLogPath(), fillerLog(1048576));
        writeFile(sipLogPath(), fillerLog(3145728 + 10));
        DesktopCatcher desktop;
        const QString bundle = readText(support->composeSupportEmail());

        const QString current = section(bundle, QStringLiteral("app.log (current session, tail)"));
        QVERIFY(current.startsWith(QStringLiteral("...[truncated 1048576 bytes]...\n2026-")));
        // The filler is ASCII, so characters equal bytes. The 64 extra allow for the truncation
        // line.
        QVERIFY(current.size() <= 2097152 + 64);
        const QString previous = section(bundle, QStringLiteral("app.log (previous session, tail)"));
        // The previous log is exactly at its 1 MiB limit, so it appears whole. This matches the
        // readTail case of a file exactly at the limit.
        QCOMPARE(previous.size(), 1048576); // exactly the limit: whole, no truncation line
        QVERIFY(previous.startsWith(QStringLiteral("2026-")));
        const QString sip = section(bundle, QStringLiteral("pjsip.log (tail)"));
        // 3 MiB + 10 bytes reported as 10 truncated bytes shows a 3 MiB limit for the SIP log.
        QVERIFY(sip.startsWith(QStringLiteral("...[truncated 10 bytes]...\n2026-")));
    }

    void oversizedBundleIsCutAtFiveMiB()
    {
        // 2 + 1 + 3 MiB of tails exceed the bundle's 5 MiB.
        writeFile(ztl::appLogPath(), fillerLog(2097152));
        writeFile(ztl::previousAppLogPath(), fillerLog(1048576));
        writeFile(sipLogPath(), fillerLog(3145728));
        DesktopCatcher desktop;
        const QString bundle = readText(support->composeSupportEmail());
        const QString marker = QStringLiteral("\n[bundle truncated at 5 MiB]\n");
        QVERIFY(bundle.endsWith(marker));
        // The cut leaves exactly 5242880 characters, header included, before the marker. The
        // content is ASCII, so that is 5 MiB.
        QCOMPARE(bundle.size(), 5242880 + marker.size());
    }

    void highlightsPickTellingLines_data()
    {
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("expected");

        // Lines that are kept: info from a category under ztl.sip, any warning or worse, and
        // ztl.net, ztl.auth and ztl.support progress. ztl.balance info is dropped.
        const QString sipCall = logLine(QtInfoMsg, "ztl.sip.call", QStringLiteral("call confirmed"));
        const QString balance = logLine(QtInfoMsg, "ztl.balance", QStringLiteral("balance 3.20"));
        const QString warn = logLine(QtWarningMsg, "ztl.balance", QStringLiteral("bad push"));
        const QString err = logLine(QtCriticalMsg, "ztl.history", QStringLiteral("gone"));
        const QString fatal = logLine(QtFatalMsg, "default", QStringLiteral("abort"));
        const QString net = logLine(QtInfoMsg, "ztl.net", QStringLiteral("online"));
        // ztl.net is kept but ztl.network is not, so the category is not matched by a plain text
        // prefix.
        const QString netLookalike = logLine(QtInfoMsg, "ztl.network", QStringLiteral("x"));
        const QString auth = logLine(QtInfoMsg, "ztl.auth", QStringLiteral("registered"));
        const QString supportLine = logLine(QtInfoMsg, "ztl.support", QStringLiteral("wrote"));
        const QString session = QStringLiteral("----- session start %1 -----\n").arg(kTime);
        // A warning marker on a line without the full log-line layout is not taken, while
        // session-start markers always are.
        const QString shortWarn = QStringLiteral("2026 WRN short\n");

        QTest::newRow("sip info kept, other info dropped")
            << QString() << balance + sipCall + balance << sipCall;
        QTest::newRow("warnings, errors and fatals of any category")
            << QString() << warn + balance + err + fatal << warn + err + fatal;
        QTest::newRow("network, sign-in and support progress")
            << QString() << net + netLookalike + auth + supportLine << net + auth + supportLine;
        QTest::newRow("session lines always, short lines never")
            << QString() << session + shortWarn + sipCall << session + sipCall;
        // The previous session's highlights come before the current one's, each led by its own
        // session line.
        QTest::newRow("previous session first") << session + warn << session + err
                                                << session + warn + session + err;
        QTest::newRow("nothing telling") << QString() << balance + netLookalike << QString();
    }

    void highlightsPickTellingLines()
    {
        QFETCH(QString, previous);
        QFETCH(QString, current);
        QFETCH(QString, expected);
        // The previous log is written only when the row has one, so rows without it also cover a
        // missing previous file.
        if (!previous.isEmpty())
            writeFile(ztl::previousAppLogPath(), previous.toUtf8());
        writeFile(ztl::appLogPath(), current.toUtf8());
        QCOMPARE(support->logHighlights(6144), expected);
    }

    void highlightsKeepTheNewestThatFit()
    {
        QString log;
        QStringList warnings;
        // The zero-padded index keeps all 200 lines the same length, so the number that fit is a
        // whole quotient.
        for (int i = 0; i < 200; ++i) {
            warnings << logLine(QtWarningMsg, "ztl.sip",
                                QStringLiteral("warning %1 ").arg(i, 3, 10, QLatin1Char('0'))
                                    + QString(60, QLatin1Char('w')));
            log += warnings.last();
        }
        writeFile(ztl::appLogPath(), log.toUtf8());

        const QString highlights = support->logHighlights(6144);
        QVERIFY(highlights.size() <= 6144);
        QVERIFY(highlights.endsWith(warnings.last()));
        const qsizetype lineSize = warnings.first().size();
        // Only whole lines are kept, newest last. If a line were 100 characters, 61 lines would
        // fit: 6100 characters, starting at warning 139.
        QCOMPARE(highlights.size(), (6144 / lineSize) * lineSize);
        QVERIFY(highlights.startsWith(warnings.at(200 - 6144 / lineSize)));

        // A single newest line longer than the limit is cut to fit.
        const QString huge = logLine(QtCriticalMsg, "ztl.sip", QString(7000, QLatin1Char('e')));
        writeFile(ztl::appLogPath(), (log + huge).toUtf8());
        // An oversized newest line is cut to 6143 characters, and a newline is added, giving
        // exactly 6144.
        QCOMPARE(support->logHighlights(6144), huge.left(6143) + QLatin1Char('\n'));
    }

    void draftKeepsSpecialCharactersIntact()
    {
        // The address holds '&', '+', '?', '=' and a non-ASCII letter, all of which break a
        // naively built mailto query.
        const QString email = QStringLiteral("zoé&co+1?x=y@zentaloop.test");
        signIn(email, QStringLiteral("pw-one"), QStringLiteral("pw-two"));
        DesktopCatcher desktop;
        const QString path = support->composeSupportEmail();
        QVERIFY(!path.isEmpty());

        const QByteArray encoded = desktop.mail().toEncoded(QUrl::FullyEncoded);
        QVERIFY(encoded.startsWith(QByteArray("mailto:") + ztl::deployment::supportEmail
                                   + "?subject="));
        // Exactly one '&' (between subject and body) and one '?' in the encoded URL prove that the
        // address's own characters were percent-encoded.
        QCOMPARE(encoded.count('&'), 1);
        QCOMPARE(encoded.count('?'), 1);
        QCOMPARE(desktop.mailField(QStringLiteral("subject")),
                 QStringLiteral("Zentaloop support — ") + QSysInfo::prettyProductName());
        QVERIFY(desktop.mailField(QStringLiteral("body"))
                    .contains(QStringLiteral("User email:    ") + email + QLatin1Char('\n')));
        // The bundle file holds the address as plain text, not encoded.
        QVERIFY(readText(path).contains(QStringLiteral("User email:    ") + email));
    }

    void topUpPinsAreMasked_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected");
        // Each row is masked with no session secrets passed, so these patterns are found from the
        // text alone.
        QTest::newRow("delivery information")
            << "deliveryinfo: Cameroon - MTN Cameroon - PIN: 4417-2210"
            << "deliveryinfo: Cameroon - MTN Cameroon - PIN: [redacted]";
        QTest::newRow("PIN code, spaced digits") << "PIN code: 4417 2210 9981 (valid 30 days)"
                                                 << "PIN code: [redacted] (valid 30 days)";
        QTest::newRow("JSON key") << "{\"pin_code\":\"88120044\",\"status\":\"1\"}"
                                  << "{\"pin_code\":\"[redacted]\",\"status\":\"1\"}";
        // A history row whose JSON carries delivery information is replaced whole, not just the
        // number inside it.
        QTest::newRow("history dump row")
            << "INF [default]   row 2 JSON: {\"deliveryinfo\":\"x - y - Voucher 55321\"}"
            << "INF [default]   row 2 JSON: [redacted]";
        // "spin" ends in the letters "pin" but is left alone, so the match needs the whole word.
        QTest::newRow("spin is no PIN") << "spin: 12 rounds" << "spin: 12 rounds";
    }

    void topUpPinsAreMasked()
    {
        QFETCH(QString, line);
        QFETCH(QString, expected);
        QCOMPARE(ztl::SupportController::redact(line, {}), expected);
    }

    void unwritableBundleOpensNothing()
    {
        // Directories in the way of every name the bundle could take in the next seconds.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // Ten consecutive seconds are covered, so whichever second the controller stamps, the
        // bundle's name is already a directory and opening it fails.
        for (int s = 0; s < 10; ++s) {
            QDir(ztl::logsDirectory())
                .mkpath(QStringLiteral("support-bundle-%1.txt")
                            .arg(now.addSecs(s).toString(QStringLiteral("yyyyMMdd-HHmmss"))));
        }
        DesktopCatcher desktop;
        LogCapture log;
        QCOMPARE(support->composeSupportEmail(), QString());
        QVERIFY(desktop.opened.isEmpty());
        // Exactly one warning is logged, and it quotes the file error in double quotes.
        QCOMPARE(log.count(QStringLiteral("ztl.support: couldn't write bundle: \"")), 1);
        // The settings page says so.
        QCOMPARE(support->lastError(),
                 QStringLiteral("The support bundle could not be written: Filename refers to a directory"));
        QVERIFY(!support->mailOpened());

        // Told once: it goes when the user has seen it, and it is never left for the next user.
        QSignalSpy outcome(support, &ztl::SupportController::outcomeChanged);
        support->dismiss();
        QCOMPARE(support->lastError(), QString());
        // dismiss clears the error and signals once.
        QCOMPARE(outcome.size(), 1);
        signIn(QStringLiteral("first@zentaloop.test"), QStringLiteral("pw"), QStringLiteral("sip"));
        QCOMPARE(support->composeSupportEmail(), QString());
        // The directories are still in place, so the signed-in attempt fails again and sets the
        // error.
        QVERIFY(!support->lastError().isEmpty());
        app->session()->clear();
        QCOMPARE(support->lastError(), QString());
        // Three signals in all: the dismiss, plus two more across the sign-in, the failed compose
        // and the session clear. Clearing the session is what empties the error.
        QCOMPARE(outcome.size(), 3);
    }

    // A bundle that runs out of disk half-way is removed, not left cut short in the logs
    // folder, and nothing is offered but the reason; the next bundle that fits clears it.
    void bundleOnAFullDiskIsRemoved()
    {
        // A small filesystem is mounted over the logs directory. Where that is not possible, the
        // case is skipped with the reason.
        SmallDisk disk(ztl::logsDirectory(), 256 * 1024);
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.failure()));
        // A log larger than the room left, so the disk fills in the middle of the bundle.
        writeFile(ztl::appLogPath(), fillerLog(96 * 1024));
        QVERIFY(disk.fill(32 * 1024));
        // Hidden files are listed too, so a half-written temporary bundle would also fail the
        // check.
        const auto bundles = [] {
            return QDir(ztl::logsDirectory()).entryList({QStringLiteral("support-bundle-*")},
                                                        QDir::Files | QDir::Hidden);
        };
        DesktopCatcher desktop;
        LogCapture log;
        QCOMPARE(support->composeSupportEmail(), QString());
        QCOMPARE(bundles(), QStringList());
        QVERIFY(desktop.opened.isEmpty());
        QCOMPARE(log.count(QStringLiteral("ztl.support: couldn't write bundle: \"No space left on device\"")), 1);
        // No success line is logged for the removed bundle.
        QCOMPARE(log.count(QStringLiteral("wrote support bundle")), 0);
        QCOMPARE(support->lastError(),
                 QStringLiteral("The support bundle could not be written: No space left on device"));
        QVERIFY(!support->mailOpened());
        // On failure, bundlePath stays empty, so nothing points at a file that no longer exists.
        QCOMPARE(support->bundlePath(), QString());

        QSignalSpy outcome(support, &ztl::SupportController::outcomeChanged);
        // With room again, one compose succeeds, leaves exactly one bundle, clears the error and
        // signals once.
        disk.empty();
        const QString path = support->composeSupportEmail();
        QCOMPARE(bundles(), QStringList{QFileInfo(path).fileName()});
        QCOMPARE(support->lastError(), QString());
        QVERIFY(support->mailOpened());
        QCOMPARE(support->bundlePath(), path);
        QCOMPARE(outcome.size(), 1);
    }

    // Where the bundle went is told until the user has seen it, and never to the next user.
    void theBundlesPathGoesOnceSeenAndWithTheSession()
    {
        DesktopCatcher desktop;
        signIn(QStringLiteral("first@zentaloop.test"), QStringLiteral("pw"), QStringLiteral("sip"));
        // What the cases before left (a page left shows nothing).
        support->dismiss();
        QSignalSpy outcome(support, &ztl::SupportController::outcomeChanged);
        const QString path = support->composeSupportEmail();
        QVERIFY(!path.isEmpty());
        QCOMPARE(support->bundlePath(), path);
        support->dismiss();
        QCOMPARE(support->bundlePath(), QString());
        // Two signals: one for the new path, one for the dismiss.
        QCOMPARE(outcome.size(), 2);

        const QString again = support->composeSupportEmail();
        QVERIFY(!again.isEmpty());
        QCOMPARE(support->bundlePath(), again);
        // A session clear drops the path and the mail state as dismiss does. Four signals counted
        // in all.
        app->session()->clear();
        QCOMPARE(support->bundlePath(), QString());
        QVERIFY(!support->mailOpened());
        QCOMPARE(outcome.size(), 4);
    }

    // Without any program to take the draft, the bundle is still written and its path
    // returned, and the program knows the draft went nowhere (the settings page says so).
    void noMailProgramIsReported()
    {
        const QByteArray path = qgetenv("PATH");
        // With PATH pointing nowhere and no browser variables set, no helper program can be found
        // to take the draft.
        qputenv("PATH", "/nonexistent");
        qunsetenv("BROWSER");
        qunsetenv("DEFAULT_BROWSER");
        DesktopCatcher desktop;
        // Only the mailto handler is removed. The file handler stays, so the folder URL is the one
        // entry recorded.
        QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
        LogCapture log;
        const QString bundle = support->composeSupportEmail();
        // PATH is restored before any check can return early, so a failure does not leave later
        // cases without it.
        qputenv("PATH", path);
        QVERIFY(QFile::exists(bundle));
        QCOMPARE(desktop.opened.size(), 1);
        QVERIFY(!support->mailOpened());
        // A missing mail program is not an error for the settings page. It shows only in
        // mailOpened and in one log line naming the support address.
        QCOMPARE(support->lastError(), QString());
        QCOMPARE(log.count(QStringLiteral("ztl.support: no mail program could be started for the "
                                          "draft to \"%1\"")
                               .arg(support->supportEmail())),
                 1);
    }


    // Last: it installs the application's file log for the rest of the process.
    void scriptedSessionLeavesNoSecretInBundleOrDraft()
    {
        const QString password = QStringLiteral("Tr0ub4dor&3 \"x/y\"");
        const QString sipPassword = QStringLiteral("pw1000-Qz8vK2");
        const QString srtpKey = QStringLiteral("PS1uQCVeeCFCanVmcjkpPywjNWhcYD0mXXtxaVBR");
        const QString srtpKey2 = QStringLiteral("Zm9vYmFyYmF6cXV4cXV1eGNvcmdlZ3JhdWx0Z2FycA");
        const QString srtpKey3 = QStringLiteral("KmHgu34z4gpp2XQQTcMLSxSAFLXDDrNfw40K8t6g");
        const QString digestResponse = QStringLiteral("6629fae49393a05397450978507c4ef1");
        const QString proxyResponse = QStringLiteral("0a4f113b8f2d4b6c9e7d1a2b3c4d5e6f");
        const QString cnonce = QStringLiteral("0a4f113b");
        signIn(QStringLiteral("sam@zentaloop.test"), password, sipPassword);

        // An earlier run left its traces in the previous log.
        writeFile(ztl::previousAppLogPath(),
                  (logLine(QtWarningMsg, "ztl.auth",
                           QStringLiteral("sign-in form login=sam%40zentaloop.test&password=")
                               + QString::fromLatin1(QUrl::toPercentEncoding(password)))
                   + logLine(QtInfoMsg, "ztl.sip.account",
                             QStringLiteral("auth reply {\"Password\":\"") + sipPassword
                                 + QStringLiteral("\"}")))
                      .toUtf8());

        // The stack's log of a registration and a call.
        const QString register401 = QStringLiteral(
            "2026-01-31 08:15:42:123 belle-sip-message-Message: channel [0x1]: message sent to "
            "[TLS://127.0.0.1:5071]\nREGISTER sip:rig.test SIP/2.0\r\nVia: SIP/2.0/TLS "
            "10.0.0.2:5061\r\nFrom: <sip:1000@rig.test>;tag=1\r\nAuthorization: Digest "
            "realm=\"rig.test\", nonce=\"abc\", username=\"1000\", uri=\"sip:rig.test\", "
            "response=\"%1\", cnonce=\"%2\"\r\nContent-Length: 0\r\n\r\n")
                                          .arg(digestResponse, cnonce);
        // A call offer with a Proxy-Authorization digest and two crypto attribute lines, the
        // second with a lifetime suffix after '|'.
        const QString invite = QStringLiteral(
            "2026-01-31 08:15:43:001 belle-sip-message-Message: channel [0x1]: message sent\n"
            "INVITE sip:+33612345678@rig.test SIP/2.0\r\nProxy-Authorization: Digest "
            "username=\"1000\",\r\n response=\"%1\"\r\nContent-Type: application/sdp\r\n\r\n"
            "v=0\r\nm=audio 7078 RTP/SAVP 96\r\na=crypto:1 AES_CM_128_HMAC_SHA1_80 inline:%2\r\n"
            "a=crypto:2 AES_CM_128_HMAC_SHA1_32 inline:%3|2^31\r\n")
                                   .arg(proxyResponse, srtpKey, srtpKey2);
        // Stack lines that carry a media key, the SIP password, the deployment's TURN credentials
        // and a further master key.
        const QString keyLog = QStringLiteral(
            "2026-01-31 08:15:43:002 mediastreamer-Message: srtp: set key inline:%1\n"
            "2026-01-31 08:15:43:003 liblinphone-Message: auth info passwd=%2\n"
            "2026-01-31 08:15:43:004 liblinphone-Message: turn credentials %3:%4\n"
            "2026-01-31T08:15:43.005Z INFO liblinphone: Found crypto algorithm matching tag 1: "
            "algorithm 1 master key %5\n")
                                   .arg(srtpKey, sipPassword,
                                        QString::fromUtf8(ztl::deployment::turnUser),
                                        QString::fromUtf8(ztl::deployment::turnPassword), srtpKey3);
        writeFile(sipLogPath(), (register401 + invite + keyLog).toUtf8());

        // This run: the application's own log, with a careless line or two.
        ztl::installFileLogger();
        qCInfo(lcAuth) << "Signing in as" << "sam@zentaloop.test";
        qCWarning(lcAuth) << "sign-in retry with password" << password;
        qCWarning(lcSip).noquote() << "REGISTER failed:\n" + register401;
        qCInfo(lcSipAccount).noquote() << "offer:" << invite;
        // Careless lines: the password as a message argument, a whole REGISTER, the call offer and
        // a JSON credential.
        qCWarning(lcSipAccount) << "credentials" << QStringLiteral("{\"Password\":\"%1\"}").arg(sipPassword);

        DesktopCatcher desktop;
        const QString path = support->composeSupportEmail();
        QVERIFY(!path.isEmpty());
        const QString bundle = readText(path);
        const QString body = desktop.mailField(QStringLiteral("body"));
        // The warning line stays in the draft's highlights. Only the secret inside it is masked.
        QVERIFY(body.contains(QStringLiteral("sign-in retry with password")));
        // The JSON key remains and only its value is masked, so the line still shows what was
        // sent.
        QVERIFY(bundle.contains(QStringLiteral("auth reply {\"Password\":\"")));

        // Both the raw and the percent-encoded password are listed, plus the unescaped text before
        // the first escape, so a partial mask of the encoded value would also fail.
        const QStringList secrets = {
            password,
            QString::fromLatin1(QUrl::toPercentEncoding(password)),
            QStringLiteral("Tr0ub4dor"), // any part of the password before an escape
            sipPassword,
            srtpKey,
            srtpKey2,
            srtpKey3,
            digestResponse,
            proxyResponse,
            cnonce,
            QString::fromUtf8(ztl::deployment::turnPassword),
        };
        // Every secret is checked in both the bundle file and the mail body, since they are built
        // separately.
        for (const QString& secret : secrets) {
            QVERIFY2(!bundle.contains(secret), qPrintable(QStringLiteral("bundle holds ") + secret));
            QVERIFY2(!body.contains(secret), qPrintable(QStringLiteral("draft holds ") + secret));
        }

        // What is left around the masks still tells the story.
        QVERIFY(bundle.contains(QStringLiteral("REGISTER sip:rig.test SIP/2.0")));
        // Header masks keep the line endings around them, so the SIP message's layout stays
        // readable.
        QVERIFY(bundle.contains(QStringLiteral("\r\nAuthorization: [redacted]\r\nContent-Length: 0")));
        QVERIFY(bundle.contains(QStringLiteral("Proxy-Authorization: [redacted]\r\nContent-Type")));
        QVERIFY(bundle.contains(QStringLiteral("a=crypto:[redacted]\r\n")));
        QVERIFY(bundle.contains(QStringLiteral("srtp: set key inline:[redacted]")));
        QVERIFY(bundle.contains(QStringLiteral("m=audio 7078 RTP/SAVP 96")));
        // The user's email address is not treated as a secret and appears in the draft unmasked.
        QVERIFY(body.contains(QStringLiteral("[ztl.auth] Signing in as sam@zentaloop.test\n")));
    }
};

// QTEST_MAIN supplies main and the application object that the controller and QDesktopServices
// need, then runs the slots in declaration order.
QTEST_MAIN(TestSupportController)
#include "tst_supportcontroller.moc"

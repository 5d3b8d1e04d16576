#include "AppProcess.h"
#include "ResettingDisplay.h"
#include "app/DisplayHold.h"
#include "tests/support/FileMode.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/StoredSettings.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

namespace {

void writeFileOfSize(const QString& path, qint64 size, char fill)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QVERIFY(file.write(QByteArray(size, fill)) == size);
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int sessionStarts(const QString& log)
{
    return log.count(QStringLiteral("----- session start "));
}

// Where the SIP stack's database plug-in lies on this machine; empty when it is not found. The
// stack loads it as it starts and cannot start without it.
QString stackDatabasePlugin()
{
    void* plugin = ::dlopen("libsoci_sqlite3.so.4.0", RTLD_LAZY | RTLD_LOCAL);
    link_map* map = nullptr;
    if (!plugin || ::dlinfo(plugin, RTLD_DI_LINKMAP, &map) != 0 || !map)
        return {};
    return QFileInfo(QString::fromLocal8Bit(map->l_name)).canonicalFilePath();
}

const char* const kSipDidNotStart = "SIP could not start — this session runs without calls";
// A start that takes the lock, starts the SIP stack, registers nowhere and ends after a second.
const QStringList kShortSipTest{"--sip-test", "--sip-user", "1000", "--sip-pass", "pw",
                                "--sip-domain", "rig.invalid", "--sip-wait", "1"};
const char* const kAlreadyRunning = " WRN [default] Zentaloop is already running — exiting this instance.";

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

    // The program runs on with its window built (no QML error) and ends in order when asked.
    static void staysUpWithItsWindowUntilAsked(QProcess& p)
    {
        QTest::qWait(1500);
        QCOMPARE(p.state(), QProcess::Running);
        ::kill(pid_t(p.processId()), SIGTERM);
        QVERIFY(p.waitForFinished(ztl::test::stretched(10000)));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        const QString errors = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(!errors.contains(QLatin1String("qrc:/")), qPrintable(errors));
    }

private Q_SLOTS:
    void printsItsVersion()
    {
        AppProcess app;
        auto p = app.run({QStringLiteral("--version")});
        QCOMPARE(p->exitCode(), 0);
        QCOMPARE(QString::fromUtf8(p->readAllStandardOutput()).trimmed(),
                 QStringLiteral("zentaloop-desktop 0.1.0"));
    }

    // Its version printed to a pipe whose reader has gone: a write to a closed pipe or
    // connection is an error the program handles (an X display that closes as the window
    // starts is one), not a silent death by SIGPIPE.
    void outlivesAWriteToAClosedPipe()
    {
        int ends[2];
        QCOMPARE(::pipe2(ends, O_CLOEXEC), 0);
        ::close(ends[0]);
        AppProcess app;
        app.setOutputDescriptor(ends[1]);
        auto p = app.run({QStringLiteral("--version")});
        ::close(ends[1]);
        QVERIFY2(p->exitStatus() == QProcess::NormalExit,
                 qPrintable(QStringLiteral("ended by signal %1").arg(p->exitCode())));
        QCOMPARE(p->exitCode(), 0);
    }

    void listsTheElevenOptionsInOrder()
    {
        AppProcess app;
        auto p = app.run({QStringLiteral("--help")});
        QCOMPARE(p->exitCode(), 0);
        const QString help = QString::fromUtf8(p->readAllStandardOutput());
        const QStringList expected = {
            "--sip-test  +Run a one-shot SIP REGISTER and exit.",
            "--auth-test  +Run the full HTTP auth \\+ SIP REGISTER chain and exit.",
            "--history-test  +Dump /get_airtime.php response \\(first 20 rows\\) and\\s+exit.",
            "--email <email>  +User email \\(auth-test\\).",
            "--pass <pass>  +User password \\(auth-test\\)\\.\\s+\"-\"\\s+reads\\s+it\\s+from\\s+standard\\s+input",
            "--call <dest>  +Phone number to call after registration \\(auth-test\\s+only\\).",
            "--sip-user <user>  +SIP username.",
            "--sip-pass <pass>  +SIP password\\.\\s+\"-\"\\s+reads\\s+it\\s+from\\s+standard\\s+input",
            "--sip-domain <domain>  +SIP domain.",
            "--sip-proxy <proxy>  +SIP outbound proxy \\(e.g. tls://host:port\\).",
            "--sip-wait <sec>  +Seconds to wait before exiting \\(default 15\\).",
        };
        qsizetype from = 0;
        for (const QString& pattern : expected) {
            const auto match = QRegularExpression(pattern).match(help, from);
            QVERIFY2(match.hasMatch(), qPrintable(pattern));
            from = match.capturedEnd();
        }
    }

    void rejectsBadOptions_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("otherCopy"); // another copy holds the single-instance lock
        QTest::addColumn<bool>("display");
        const QString program = QStringLiteral("zentaloop-desktop: ");
        QTest::newRow("sip-wait without value")
            << QStringList{"--sip-wait"} << program + "Missing value after '--sip-wait'." << false << true;
        QTest::newRow("unknown option")
            << QStringList{"--no-such-option"} << program + "Unknown option 'no-such-option'." << false << true;
        QTest::newRow("unknown option of a self-test")
            << QStringList{"--sip-test", "--sip-usr", "1000"} << program + "Unknown option 'sip-usr'." << false << true;
        QTest::newRow("unknown option while another copy runs")
            << QStringList{"--no-such-option"} << program + "Unknown option 'no-such-option'." << true << true;
        QTest::newRow("stray argument while another copy runs")
            << QStringList{"--sip-test", "--sip-user", "1000", "pw", "--sip-domain", "rig.test"}
            << program + "Unexpected argument 'pw'." << true << true;
        QTest::newRow("unknown option without a display")
            << QStringList{"--no-such-option"} << program + "Unknown option 'no-such-option'." << false << false;
        QTest::newRow("a self-test's wrong option while another copy runs")
            << QStringList{"--auth-test", "--mail", "a@b.test"} << program + "Unknown option 'mail'." << true << true;
        // Qt's own options: Qt aborted on them.
        QTest::newRow("Qt's platform without its value")
            << QStringList{"-platform"} << program + "Missing value after '-platform'." << false << true;
        QTest::newRow("Qt's display without its value, no display")
            << QStringList{"--display"} << program + "Missing value after '--display'." << false << false;
        QTest::newRow("a platform Qt has no plug-in for")
            << QStringList{"-platform", "bogus"}
            << program + "Qt has no platform plug-in \"bogus\" (installed: " << false << true;
        QTest::newRow("a platform Qt has no plug-in for, self-test")
            << QStringList{"--sip-test", "-platform", "bogus"}
            << program + "Qt has no platform plug-in \"bogus\"" << true << false;
        // A self-test's own options are part of its command line.
        QTest::newRow("sip-test without its domain")
            << QStringList{"--sip-test", "--sip-user", "1000", "--sip-pass", "pw"}
            << "--sip-test requires --sip-user, --sip-pass, --sip-domain" << false << true;
        QTest::newRow("auth-test without its password while another copy runs")
            << QStringList{"--auth-test", "--email", "a@b.test"}
            << "--auth-test requires --email and --pass" << true << true;
        QTest::newRow("history-test without a stored session while another copy runs")
            << QStringList{"--history-test"}
            << "[history-test] no persisted session — log in via the UI first" << true << true;
    }

    // A wrong command line is a usage error, status 2, as for a self-test's missing options,
    // told before anything needs the lock or a display, and before the SIP stack starts.
    void rejectsBadOptions()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, error);
        QFETCH(bool, otherCopy);
        QFETCH(bool, display);
        AppProcess app;
        QDir().mkpath(QFileInfo(app.lockPath()).absolutePath());
        QLockFile lock(app.lockPath());
        if (otherCopy)
            QVERIFY(lock.tryLock(0));
        if (!display) {
            for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
                app.unsetEnv(QLatin1String(name));
        }
        auto p = app.run(args);
        const QString errors = QString::fromUtf8(p->readAllStandardError());
        QVERIFY2(p->exitCode() == 2, qPrintable(QString::number(p->exitCode()) + QLatin1Char(' ') + errors));
        QVERIFY2(errors.contains(error), qPrintable(errors));
        QVERIFY(!errors.contains(QLatin1String("already running")));
        QVERIFY(!app.log().contains(QStringLiteral("starting up")));
    }

    // A password given as "-" comes from standard input: asked for and typed unseen on a
    // terminal, and a missing one is named as such, not as a missing option. Both before the
    // SIP stack starts, so that nothing of it comes before the prompt or the refusal.
    void readsAPasswordGivenAsADash_data()
    {
        QTest::addColumn<bool>("terminal");
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<bool>("read");
        QTest::newRow("typed on a terminal") << true << QByteArray("pw-typed-unseen\n") << true;
        QTest::newRow("only Return on a terminal") << true << QByteArray("\n") << false;
        QTest::newRow("standard input ends empty") << false << QByteArray() << false;
    }

    void readsAPasswordGivenAsADash()
    {
        QFETCH(bool, terminal);
        QFETCH(QByteArray, typed);
        QFETCH(bool, read);
        AppProcess app;
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
        QVERIFY(master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0);
        const QByteArray slave = ::ptsname(master);
        QProcess p;
        p.setProcessEnvironment(app.environment());
        if (terminal) {
            p.setChildProcessModifier([slave] {
                const int fd = ::open(slave.constData(), O_RDWR | O_NOCTTY);
                ::dup2(fd, STDIN_FILENO);
                ::close(fd);
            });
        }
        // The registration goes nowhere: the mode only has to start with the password.
        p.start(QStringLiteral(ZTL_APP_BINARY),
                {"--sip-test", "--sip-user", "1000", "--sip-pass", "-", "--sip-domain",
                 "rig.invalid", "--sip-wait", "1"});
        QVERIFY(p.waitForStarted());
        QByteArray errors;
        const QString stackLog = QFileInfo(app.logPath()).absolutePath() + QStringLiteral("/pjsip.log");
        if (terminal) {
            QTRY_VERIFY_WITH_TIMEOUT(
                (errors += p.readAllStandardError()).contains("Password for --sip-pass: "), 30000);
            QVERIFY2(errors.startsWith("Password for --sip-pass: "), errors.constData());
            QVERIFY2(!QFileInfo::exists(stackLog), "the SIP stack started before the password was asked for");
            QCOMPARE(::write(master, typed.constData(), size_t(typed.size())), ssize_t(typed.size()));
        } else {
            p.closeWriteChannel();
        }
        QVERIFY(p.waitForFinished(ztl::test::stretched(30000)));
        errors += p.readAllStandardError();
        ::fcntl(master, F_SETFL, O_NONBLOCK);
        char echoed[256] = {};
        const ssize_t n = ::read(master, echoed, sizeof echoed - 1);
        ::close(master);

        const QString log = app.log();
        QVERIFY2(!QByteArray(echoed, n > 0 ? int(n) : 0).contains("pw-typed"), echoed);
        QVERIFY2(!log.contains(QStringLiteral("pw-typed")), qPrintable(log));
        QVERIFY2(terminal || !errors.contains("Password for"), errors.constData());
        if (read) {
            QVERIFY2(log.contains(QStringLiteral("INF [default] [sip-test] user= \"1000\"")), qPrintable(log));
        } else {
            QCOMPARE(p.exitCode(), 2);
            QVERIFY2(log.contains(QStringLiteral(
                         "WRN [default] --sip-pass -: no password came on standard input")),
                     qPrintable(log));
            QVERIFY(!log.contains(QStringLiteral("requires")));
            QVERIFY2(!QFileInfo::exists(stackLog), "the SIP stack started before the refusal");
            // Nothing but the prompt before the refusal on the terminal.
            const QByteArray refusal = "--sip-pass -: no password came on standard input";
            QVERIFY2(errors.contains(refusal), errors.constData());
            QVERIFY2(errors.left(errors.indexOf(refusal)).replace("Password for --sip-pass: ", "").trimmed().isEmpty(),
                     errors.constData());
            QVERIFY2(!log.contains(QStringLiteral("PJSIP")), qPrintable(log));
        }
    }

    // The SIP stack's own warnings of an ordinary run (a registrar out of reach, no sound card)
    // go to its log, not to the terminal, which keeps the program's own lines.
    void keepsTheStacksWarningsInItsLog()
    {
        AppProcess app;
        auto p = app.run(kShortSipTest, 60000);
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QFile stackLog(QFileInfo(app.logPath()).absolutePath() + QStringLiteral("/pjsip.log"));
        QVERIFY(stackLog.open(QIODevice::ReadOnly));
        const QRegularExpression stackLine(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\S+ (FATAL|ERROR|WARN|INFO) "),
                                           QRegularExpression::MultilineOption);
        const QString stack = QString::fromUtf8(stackLog.readAll());
        QVERIFY2(stack.contains(QStringLiteral(" WARN ")), qPrintable(stack));
        const QString errors = QString::fromUtf8(p->readAllStandardError());
        QVERIFY2(!stackLine.match(errors).hasMatch(), qPrintable(errors));
    }

    // Without a session runtime folder (root on a server) the sound server's client library
    // would make a folder in the temporary folder and a link to it in the user's configuration
    // at the first start, and leave both behind, empty; and Qt would say at every start that it
    // chose a runtime folder of its own.
    void aFirstStartWithoutARuntimeFolderLeavesNothingBehindAndSaysNothing()
    {
        AppProcess app;
        QTemporaryDir temporary;
        for (const char* name : {"XDG_RUNTIME_DIR", "PULSE_RUNTIME_PATH", "PULSE_SERVER", "PULSE_CONFIG_PATH"})
            app.unsetEnv(QLatin1String(name));
        app.setEnv(QStringLiteral("TMPDIR"), temporary.path());
        auto p = app.run(kShortSipTest, 60000);
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QVERIFY2(app.log().contains(QStringLiteral("PJSIP started")), qPrintable(app.log()));
        const QString errors = QString::fromUtf8(p->readAllStandardError());
        QVERIFY2(!errors.contains(QLatin1String("XDG_RUNTIME_DIR")), qPrintable(errors));
        QVERIFY(!app.log().contains(QLatin1String("XDG_RUNTIME_DIR")));

        const QString config = app.environment().value(QStringLiteral("XDG_CONFIG_HOME"));
        QVERIFY2(!QFileInfo::exists(config + QStringLiteral("/pulse")),
                 qPrintable(QDir(config + QStringLiteral("/pulse")).entryList(QDir::AllEntries | QDir::System).join(' ')));
        QCOMPARE(QDir(temporary.path()).entryList({QStringLiteral("pulse-*")}, QDir::AllEntries | QDir::System), QStringList());
    }

    void opensTheWindowAndQuitsCleanlyWhenAsked()
    {
        AppProcess app;
        auto p = app.start();
        QVERIFY(app.waitForLog(QStringLiteral("INF [ztl.app] Zentaloop \"0.1.0\" starting up")));
        staysUpWithItsWindowUntilAsked(*p);
        QVERIFY(!app.log().contains(QString::fromUtf8(kSipDidNotStart)));
    }

    // A stored session the start cannot resume (here one missing its SIP account) leaves the
    // program signed out, and the sign-in page it opens on says why.
    void saysWhyAStoredSessionWasNotResumed()
    {
        AppProcess app;
        QDir().mkpath(app.homePath(QStringLiteral("config/Zentaloop")));
        QFile settings(app.homePath(QStringLiteral("config/Zentaloop/zentaloop-desktop.conf")));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("[session]\nemail=kept@zentaloop.test\n");
        settings.close();
        auto p = app.start();
        QVERIFY(app.waitForLog(QStringLiteral("WRN [ztl.app] stored session for "
                                              "kept@zentaloop.test not resumed:")));
        QVERIFY(app.waitForLog(QStringLiteral("INF [ztl.auth] the sign-in page says why the "
                                              "stored session was not resumed")));
        QVERIFY(!app.log().contains(QLatin1String("Found persisted session")));
        ::kill(pid_t(p->processId()), SIGTERM);
        QVERIFY(p->waitForFinished(ztl::test::stretched(10000)));
        QCOMPARE(p->exitCode(), 0);
    }

    // A settings file that no longer reads as settings is left as it is by a whole run, window
    // and all (the window's own values included), for its owner to move aside: the start says
    // so once, and the window says it too (tests/qml/tst_settingsnotsaved.qml).
    void leavesADamagedSettingsFileAsItIs()
    {
        AppProcess app;
        const QString path = app.homePath(QStringLiteral("config/Zentaloop/zentaloop-desktop.conf"));
        const QByteArray damage = ztl::test::noise(300);
        QVERIFY(ztl::test::putFile(path, damage));
        auto p = app.start();
        QVERIFY(app.waitForLog(QStringLiteral("INF [ztl.app] Zentaloop \"0.1.0\" starting up")));
        staysUpWithItsWindowUntilAsked(*p);
        QCOMPARE(ztl::test::fileContent(path), damage);
        QCOMPARE(app.log().count(QStringLiteral("WRN [ztl.app] settings not saved: the settings "
                                                "file %1 is damaged").arg(path)), 1);
    }

    // The program accepts no SIP connection (calls come over the registrar's connection), so
    // another program holding the SIP ports keeps nothing from starting.
    void startsWhateverHoldsTheSipPorts()
    {
        QTcpServer tls;
        QVERIFY(tls.listen(QHostAddress::Any, 5061));
        QTcpServer tcp;
        QVERIFY(tcp.listen(QHostAddress::Any, 5060));
        AppProcess app;
        auto p = app.start();
        QVERIFY(app.waitForLog(QStringLiteral("INF [ztl.sip] PJSIP started")));
        QCOMPARE(p->state(), QProcess::Running);
        QVERIFY(!app.log().contains(QString::fromUtf8(kSipDidNotStart)));
        ::kill(pid_t(p->processId()), SIGTERM);
        QVERIFY(p->waitForFinished(ztl::test::stretched(10000)));
        QCOMPARE(p->exitCode(), 0);
    }

    // The SIP stack that cannot start (its database plug-in damaged, as on a broken install)
    // leaves the program running without calls: it says so, opens its window, and ends as
    // asked.
    void runsWithoutCallsWhenSipCannotStart()
    {
        const QString plugin = stackDatabasePlugin();
        QVERIFY2(!plugin.isEmpty(), ::dlerror());
        AppProcess app;
        app.setEmptied(plugin);
        auto p = app.start();
        if (p->waitForFinished(500) && p->exitCode() == AppProcess::kCannotEmpty)
            QSKIP("no right to mount here");
        QVERIFY2(app.waitForLog(QString::fromUtf8(kSipDidNotStart)), qPrintable(app.log()));
        QVERIFY(app.log().contains(QStringLiteral("ERR [ztl.sip] PJSIP start failed:")));
        QVERIFY(!app.log().contains(QStringLiteral("PJSIP started")));
        staysUpWithItsWindowUntilAsked(*p);
    }

    // Where OpenGL gives no context the window cannot be drawn: the program says so and what
    // to do, and ends in order with status 1, where Qt would abort.
    void endsInOrderWhenItsWindowCannotBeDrawn()
    {
        AppProcess app;
        // The offscreen platform, without a display, has no OpenGL: asking for it anyway fails
        // as a missing or broken driver does.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
            app.unsetEnv(QLatin1String(name));
        app.setEnv(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("rhi"));
        app.setEnv(QStringLiteral("QSG_RHI_BACKEND"), QStringLiteral("opengl"));
        auto p = app.run({}, 60000);
        const QString errors = QString::fromUtf8(p->readAllStandardError());
        QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 1,
                 qPrintable(QStringLiteral("status %1: ").arg(p->exitCode()) + errors));
        const QString said = QStringLiteral("The window cannot be drawn: ");
        QVERIFY2(errors.contains(said) && errors.contains(QLatin1String("QT_QUICK_BACKEND=software")),
                 qPrintable(errors));
        QVERIFY2(app.log().contains(QStringLiteral("ERR [ztl.app] ") + said), qPrintable(app.log()));
        QVERIFY2(!errors.contains(QLatin1String("fatal signal")), qPrintable(errors));
    }

    // An X server resets once its last client has left (the window a moment ago) and closes
    // the connections opened meanwhile; Qt aborts when its first one is closed on it. The
    // program asks again until the display answers and holds that connection until Qt has its
    // own, or, when the display never answers, says so and ends in order.
    // Only a window that goes to an X display waits for one; where Qt may choose another
    // platform, or is told which display on its command line, it decides alone.
    void waitsOnlyForTheXDisplayTheWindowGoesTo_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("platform");
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<QByteArray>("wayland");
        QTest::addColumn<bool>("toX");
        QTest::addColumn<QByteArray>("awaited");
        const QStringList none{QStringLiteral("zentaloop-desktop")};
        const QByteArray unset;
        QTest::newRow("X session") << none << unset << QByteArray(":1") << unset << true << QByteArray(":1");
        QTest::newRow("xcb asked in a Wayland session")
            << none << QByteArray("xcb") << QByteArray(":1") << QByteArray("wayland-0") << true << QByteArray(":1");
        QTest::newRow("xcb first of a list")
            << none << QByteArray("xcb;wayland") << QByteArray(":1") << unset << true << QByteArray(":1");
        QTest::newRow("no display at all") << none << unset << unset << unset << true << unset;
        QTest::newRow("xcb asked, no display") << none << QByteArray("xcb") << unset << unset << true << unset;
        QTest::newRow("Wayland session") << none << unset << QByteArray(":1") << QByteArray("wayland-0") << false
                                         << unset;
        QTest::newRow("another platform first")
            << none << QByteArray("wayland;xcb") << QByteArray(":1") << unset << false << unset;
        QTest::newRow("offscreen") << none << QByteArray("offscreen") << unset << unset << false << unset;
        QTest::newRow("Qt's -platform")
            << QStringList{none.first(), QStringLiteral("-platform"), QStringLiteral("offscreen")} << unset
            << unset << unset << false << unset;
        // Qt's own options win over the environment, as in Qt.
        QTest::newRow("Qt's --display")
            << QStringList{none.first(), QStringLiteral("--display"), QStringLiteral(":2")} << unset
            << QByteArray(":1") << unset << true << QByteArray(":2");
        QTest::newRow("Qt's -platform xcb, no display")
            << QStringList{none.first(), QStringLiteral("-platform"), QStringLiteral("xcb")}
            << QByteArray("offscreen") << unset << unset << true << unset;
        QTest::newRow("Qt's -platform xcb in a Wayland session")
            << QStringList{none.first(), QStringLiteral("-platform"), QStringLiteral("xcb")} << unset
            << QByteArray(":1") << QByteArray("wayland-0") << true << QByteArray(":1");
        QTest::newRow("Qt's --display to another platform")
            << QStringList{none.first(), QStringLiteral("--display"), QStringLiteral(":2")}
            << QByteArray("offscreen") << QByteArray(":1") << unset << false << unset;
    }

    void waitsOnlyForTheXDisplayTheWindowGoesTo()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, platform);
        QFETCH(QByteArray, display);
        QFETCH(QByteArray, wayland);
        QFETCH(bool, toX);
        QFETCH(QByteArray, awaited);
        const std::optional<QByteArray> found = ztl::DisplayHold::displayFor(arguments, platform, display, wayland);
        QCOMPARE(found.has_value(), toX);
        QCOMPARE(found.value_or(QByteArray()), awaited);
    }

    // With no display named at all (a start from a text console or a remote shell) Qt aborts;
    // the program says so and ends in order, also where Qt's own option sends a mode without a
    // window to X.
    void endsInOrderWithNoDisplayToShowTheWindowOn_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("the window") << QStringList{};
        QTest::newRow("a self-test told -platform xcb")
            << QStringList{"--sip-test", "--sip-user", "1000", "--sip-pass", "pw", "--sip-domain",
                           "rig.invalid", "-platform", "xcb"};
    }

    void endsInOrderWithNoDisplayToShowTheWindowOn()
    {
        QFETCH(QStringList, args);
        AppProcess app;
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            app.unsetEnv(QLatin1String(name));
        auto p = app.run(args, 60000);
        const QString errors = QString::fromUtf8(p->readAllStandardError());
        QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 1,
                 qPrintable(QStringLiteral("status %1: ").arg(p->exitCode()) + errors));
        QVERIFY2(errors.contains(QLatin1String("no display to show the window on")), qPrintable(errors));
    }

    void waitsForAnXDisplayThatIsResetting_data()
    {
        QTest::addColumn<int>("refusals");
        QTest::addColumn<int>("drops");
        QTest::addColumn<int>("silences");
        QTest::addColumn<int>("status");
        QTest::newRow("answers after a reset") << 3 << 0 << 0 << 0;
        QTest::newRow("takes one, closes it, then resets") << 1 << 1 << 0 << 0;
        QTest::newRow("takes one it never answers") << 0 << 0 << 1 << 0;
        QTest::newRow("closes one, resets, then takes one it never answers") << 1 << 1 << 1 << 0;
        QTest::newRow("never answers") << int(ResettingDisplay::kForever) << 0 << 0 << 1;
    }

    void waitsForAnXDisplayThatIsResetting()
    {
        QFETCH(int, refusals);
        QFETCH(int, drops);
        QFETCH(int, silences);
        QFETCH(int, status);
        ResettingDisplay display(refusals, drops, silences);
        QVERIFY(!display.name().isEmpty());
        AppProcess app;
        app.setEnv(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        app.setEnv(QStringLiteral("DISPLAY"), display.name());
        app.unsetEnv(QStringLiteral("WAYLAND_DISPLAY"));
        // What goes through the stand-in is the X protocol alone: no descriptors, no OpenGL.
        app.setEnv(QStringLiteral("QT_XCB_NO_MITSHM"), QStringLiteral("1"));
        app.setEnv(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
        auto p = app.start();
        // The stand-in is served by this event loop.
        const auto ended = [&p] { return p->state() == QProcess::NotRunning; };
        if (status == 0) {
            QVERIFY(app.waitForLog(QStringLiteral("starting up"), 60000) || ended());
            QVERIFY2(!ended(), qPrintable(QString::fromUtf8(p->readAllStandardError())));
            ::kill(pid_t(p->processId()), SIGTERM);
        }
        QVERIFY(ztl::test::waitFor(ended, 60000));
        const QString errors = QString::fromUtf8(p->readAllStandardError());
        QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == status,
                 qPrintable(QStringLiteral("status %1: ").arg(p->exitCode()) + errors));
        QVERIFY2(display.refused() >= (refusals == ResettingDisplay::kForever ? 1 : refusals + drops),
                 qPrintable(errors));
        QVERIFY2(display.unanswered() >= silences, qPrintable(errors));
        if (status != 0) {
            QVERIFY2(errors.contains(QStringLiteral("the X display %1 does not answer").arg(display.name())),
                     qPrintable(errors));
        }
        QVERIFY2(!errors.contains(QLatin1String("fatal signal")), qPrintable(errors));
    }

    void secondInstanceExitsAtOnceAndLeavesTheLogAlone()
    {
        AppProcess app;
        auto first = app.start();
        QVERIFY(app.waitForLog(QStringLiteral("starting up")));

        // The running instance's log has grown past the rotation size meanwhile.
        {
            QFile log(app.logPath());
            QVERIFY(log.open(QIODevice::Append));
            log.write(QByteArray(3 * 1024 * 1024, 'x') + '\n');
        }
        const qint64 sizeBefore = QFileInfo(app.logPath()).size();

        auto second = app.run({}, 30000);
        QCOMPARE(second->exitCode(), 0);
        QVERIFY(second->readAllStandardOutput().isEmpty());
        QCOMPARE(first->state(), QProcess::Running);
        QVERIFY(!QFile::exists(app.previousLogPath()));

        // The running instance may log meanwhile; the second one adds exactly its two lines.
        const QString tail = QString::fromUtf8(readAll(app.logPath()).mid(sizeBefore));
        const QStringList lines = tail.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(sessionStarts(tail), 1);
        QCOMPARE(tail.count(QString::fromUtf8(kAlreadyRunning)), 1);
        qsizetype start = -1, warning = -1;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines[i].startsWith(QLatin1String("----- session start ")))
                start = i;
            if (lines[i].endsWith(QString::fromUtf8(kAlreadyRunning)))
                warning = i;
        }
        QVERIFY(start >= 0 && warning > start);

        // Help and version start nothing: they are printed while the other copy runs.
        auto version = app.run({QStringLiteral("--version")}, 30000);
        QCOMPARE(version->exitCode(), 0);
        QCOMPARE(QString::fromUtf8(version->readAllStandardOutput()).trimmed(),
                 QStringLiteral("zentaloop-desktop 0.1.0"));
        QVERIFY(!QFile::exists(app.previousLogPath()));

        ::kill(pid_t(first->processId()), SIGTERM);
        QVERIFY(first->waitForFinished(ztl::test::stretched(10000)));
        QCOMPARE(first->exitCode(), 0);
    }

    // A lock that cannot be made (a full disk, a read-only folder, a file where the folder
    // should be) is no other copy running: the start says what cannot be written and where,
    // and ends with status 1, the window's and a self-test's alike.
    void aLockThatCannotBeWrittenIsNoOtherCopy_data()
    {
        QTest::addColumn<QString>("cache"); // "full", "read-only" or "a file"
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("why");
        QTest::newRow("full disk") << "full" << QStringList{} << "No space left on device";
        QTest::newRow("read-only folder") << "read-only" << QStringList{} << "Read-only file system";
        QTest::newRow("a file in the folder's place")
            << "a file" << QStringList{} << "cannot be made";
        QTest::newRow("full disk, self-test") << "full" << kShortSipTest << "No space left on device";
    }

    void aLockThatCannotBeWrittenIsNoOtherCopy()
    {
        QFETCH(QString, cache);
        QFETCH(QStringList, args);
        QFETCH(QString, why);
        AppProcess app;
        const QString folder = QFileInfo(app.lockPath()).path();
        std::unique_ptr<SmallDisk> disk;
        if (cache == QLatin1String("a file")) {
            writeFileOfSize(folder, 10, 'f');
        } else {
            QVERIFY(QDir().mkpath(folder));
            disk = std::make_unique<SmallDisk>(folder, 64 * 1024);
            if (!disk->isMounted())
                QSKIP(qPrintable(disk->failure()));
            QVERIFY(cache == QLatin1String("full") ? disk->fill() : disk->makeReadOnly());
        }

        auto p = app.run(args, 60000);
        const QString errors = QString::fromUtf8(p->readAllStandardError());
        QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 1,
                 qPrintable(QStringLiteral("status %1: ").arg(p->exitCode()) + errors));
        const QString said = QStringLiteral("Zentaloop cannot start: its single-instance lock %1 "
                                            "cannot be written: ").arg(app.lockPath());
        QVERIFY2(errors.contains(said) && errors.contains(why), qPrintable(errors));
        QVERIFY2(!errors.contains(QLatin1String("already running")), qPrintable(errors));
        QVERIFY2(app.log().contains(QStringLiteral(" ERR [default] ") + said), qPrintable(app.log()));
        QVERIFY(!app.log().contains(QStringLiteral("starting up")));
    }

    // Only a running copy's lock reads as another copy running. A lock file nobody holds (left
    // by a copy that ended, empty, garbled, copied from another machine) is taken over at once,
    // not after its stale time; where it cannot be (a read-only or full file system, another
    // user's folder) the start says why and ends with status 1.
    void onlyARunningCopysLockIsAnotherCopy_data()
    {
        QTest::addColumn<QString>("lock");   // "running", "ended", "empty", "random", "elsewhere"
        QTest::addColumn<QString>("folder"); // "", "read-only", "full", "another user's"
        QTest::addColumn<QString>("said");   // empty where the lock is taken
        const QString running = QStringLiteral("Zentaloop is already running");
        const QString replaced = QStringLiteral("no running copy holds it, and it cannot be replaced: ");
        QTest::newRow("a running copy's") << "running" << "" << running;
        QTest::newRow("a running copy's, another user's folder") << "running" << "another user's" << running;
        QTest::newRow("a copy's that ended") << "ended" << "" << "";
        QTest::newRow("empty") << "empty" << "" << "";
        QTest::newRow("random bytes") << "random" << "" << "";
        QTest::newRow("another machine's") << "elsewhere" << "" << "";
        QTest::newRow("a copy's that ended, read-only folder")
            << "ended" << "read-only" << replaced + "Read-only file system";
        // Removing it makes the room the new one takes.
        QTest::newRow("a copy's that ended, full disk") << "ended" << "full" << "";
        QTest::newRow("empty, full disk")
            << "empty" << "full" << "cannot be written: No space left on device";
        QTest::newRow("a copy's that ended, another user's folder")
            << "ended" << "another user's" << replaced + "Permission denied";
    }

    void onlyARunningCopysLockIsAnotherCopy()
    {
        QFETCH(QString, lock);
        QFETCH(QString, folder);
        QFETCH(QString, said);
        AppProcess app;
        const QString cache = QFileInfo(app.lockPath()).path();
        QVERIFY(QDir().mkpath(cache));
        std::unique_ptr<SmallDisk> disk;
        if (folder == QLatin1String("read-only") || folder == QLatin1String("full")) {
            disk = std::make_unique<SmallDisk>(cache, 64 * 1024);
            if (!disk->isMounted())
                QSKIP(qPrintable(disk->failure()));
        }

        QLockFile held(app.lockPath());
        if (lock == QLatin1String("running")) {
            QVERIFY(held.tryLock(0));
        } else {
            QByteArray content;
            if (lock == QLatin1String("ended")) {
                QProcess ended;
                ended.start(QStringLiteral("true"), {});
                QVERIFY(ended.waitForStarted());
                content = QByteArray::number(ended.processId()) + "\nzentaloop-desktop\n"
                    + QSysInfo::machineHostName().toUtf8() + '\n';
                QVERIFY(ended.waitForFinished());
            } else if (lock == QLatin1String("random")) {
                for (int i = 0; i < 64; ++i)
                    content += char(QRandomGenerator::global()->bounded(256));
            } else if (lock == QLatin1String("elsewhere")) {
                // A process that runs here, named by a file from another machine.
                content = QByteArray::number(QCoreApplication::applicationPid())
                    + "\nzentaloop-desktop\nelsewhere.invalid\n";
            }
            QFile file(app.lockPath());
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
        }
        if (folder == QLatin1String("read-only"))
            QVERIFY(disk->makeReadOnly());
        if (folder == QLatin1String("full"))
            QVERIFY(disk->fill());
        if (folder == QLatin1String("another user's")) {
            const uid_t nobody = 65534;
            for (const QString& path : {cache, app.lockPath()})
                QCOMPARE(::chown(QFile::encodeName(path).constData(), nobody, nobody), 0);
            QVERIFY(QFile::setPermissions(app.lockPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                          | QFileDevice::ReadGroup | QFileDevice::ReadOther));
            QProcess probe;
            probe.setChildProcessModifier(&AppProcess::dropOverridingModes);
            probe.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral(": > \"$0\"/probe"), cache});
            QVERIFY(probe.waitForFinished());
            if (probe.exitCode() == 0)
                QSKIP("root keeps its right to write into another user's folder here");
            app.setWithoutOverridingModes();
        }

        auto p = app.run(kShortSipTest, 60000);
        const QString errors = QString::fromUtf8(p->readAllStandardError());
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        const QString why = QStringLiteral("status %1: ").arg(p->exitCode()) + errors;
        // Taken: the self-test runs (and fails to register nowhere).
        if (said.isEmpty()) {
            QVERIFY2(app.log().contains(QStringLiteral("[sip-test] user=")), qPrintable(why));
            QVERIFY2(!errors.contains(QLatin1String("already running"))
                         && !errors.contains(QLatin1String("cannot start")), qPrintable(why));
            return;
        }
        // A self-test that cannot run has failed, whether another copy runs or not.
        QVERIFY2(p->exitCode() == 1 && errors.contains(said), qPrintable(why));
        const bool another = lock == QLatin1String("running");
        QVERIFY2(errors.contains(QLatin1String("already running")) == another, qPrintable(why));
        if (!another)
            QVERIFY2(errors.contains(QStringLiteral("Zentaloop cannot start: its single-instance lock %1 ")
                                         .arg(app.lockPath())), qPrintable(why));
        QVERIFY(!app.log().contains(QStringLiteral("[sip-test] user=")));
    }

    // A log that can no longer be written is said once, on standard error (and in the
    // application log where that one still takes lines); the log rotation does not leave an
    // empty log where the fresh one cannot be written.
    void saysOnceWhenALogCannotBeWritten_data()
    {
        QTest::addColumn<QString>("log");
        QTest::addColumn<bool>("fullDisk");
        QTest::newRow("app.log due for rotation on a full disk") << "app.log" << true;
        QTest::newRow("pjsip.log that cannot be opened") << "pjsip.log" << false;
    }

    void saysOnceWhenALogCannotBeWritten()
    {
        QFETCH(QString, log);
        QFETCH(bool, fullDisk);
        AppProcess app;
        const QString logs = app.dataDir() + QStringLiteral("/logs");
        QVERIFY(QDir().mkpath(logs));
        std::unique_ptr<SmallDisk> disk;
        const qint64 oldSize = 3 * 1024 * 1024;
        if (fullDisk) {
            disk = std::make_unique<SmallDisk>(logs, 4 * 1024 * 1024);
            if (!disk->isMounted())
                QSKIP(qPrintable(disk->failure()));
            writeFileOfSize(app.logPath(), oldSize, 'a');
            QVERIFY(disk->fill());
        } else {
            // A folder where the file should be: it cannot be opened, not even by root.
            QVERIFY(QDir().mkpath(logs + QLatin1Char('/') + log));
        }

        auto p = app.run(kShortSipTest, 60000);
        const QString errors = QString::fromUtf8(p->readAllStandardError());
        QVERIFY2(p->exitStatus() == QProcess::NormalExit, qPrintable(errors));
        const QString said = QStringLiteral("%1 can no longer be written (%2/%1): ").arg(log, logs);
        QVERIFY2(errors.count(said) == 1, qPrintable(errors));
        if (fullDisk) {
            QVERIFY2(errors.contains(said + QStringLiteral("No space left on device")), qPrintable(errors));
            // Not moved away for an empty one: the log holds what it held.
            QVERIFY(readAll(app.logPath()).startsWith(QByteArray(oldSize, 'a')));
            QVERIFY(!QFile::exists(app.previousLogPath()));
        } else {
            QCOMPARE(app.log().count(QStringLiteral(" WRN [ztl.sip] ") + said), 1);
        }
    }

    void rotatesOnlyAboveTwoMebibytes_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("rotated");
        QTest::newRow("exactly 2 MiB") << qint64(2097152) << false;
        QTest::newRow("one byte more") << qint64(2097153) << true;
    }

    void rotatesOnlyAboveTwoMebibytes()
    {
        QFETCH(qint64, size);
        QFETCH(bool, rotated);
        AppProcess app;
        writeFileOfSize(app.logPath(), size, 'a');
        writeFileOfSize(app.previousLogPath(), 10, 'p');

        // An instance that takes the lock and ends.
        QCOMPARE(app.run(kShortSipTest, 60000)->exitStatus(), QProcess::NormalExit);

        const QByteArray current = readAll(app.logPath());
        const QByteArray previous = readAll(app.previousLogPath());
        if (rotated) {
            QCOMPARE(previous, QByteArray(size, 'a'));
            QVERIFY(current.startsWith("----- session start "));
            QCOMPARE(sessionStarts(QString::fromUtf8(current)), 1);
        } else {
            QCOMPARE(previous, QByteArray(10, 'p'));
            QCOMPARE(current.left(size), QByteArray(size, 'a'));
            QVERIFY(current.mid(size).startsWith("----- session start "));
        }
    }

    // The data folder and its logs are the user's alone, also where an older version left them
    // readable by everybody.
    void keepsItsDataFolderPrivate()
    {
        AppProcess app;
        const QString logs = app.dataDir() + QStringLiteral("/logs");
        writeFileOfSize(app.logPath(), 3 * 1024 * 1024, 'a');
        writeFileOfSize(logs + QStringLiteral("/pjsip.log"), 10, 's');
        const QFileDevice::Permissions everybody = QFileDevice::ReadOwner | QFileDevice::WriteOwner
            | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::ExeGroup
            | QFileDevice::ReadOther | QFileDevice::ExeOther;
        for (const QString& folder : {app.dataDir(), logs})
            QVERIFY(QFile::setPermissions(folder, everybody));
        for (const QString& file : {app.logPath(), logs + QStringLiteral("/pjsip.log")})
            QVERIFY(QFile::setPermissions(file, everybody & ~QFileDevice::ExeOwner));

        auto p = app.start();
        QVERIFY(app.waitForLog(QStringLiteral("INF [ztl.sip] PJSIP started")));
        ::kill(pid_t(p->processId()), SIGTERM);
        QVERIFY(p->waitForFinished(ztl::test::stretched(10000)));

        QCOMPARE(octalMode(app.dataDir()), QStringLiteral("700"));
        QCOMPARE(octalMode(logs), QStringLiteral("700"));
        for (const QString& name : QDir(logs).entryList(QDir::Files))
            QCOMPARE(name + QLatin1Char(' ') + octalMode(logs + QLatin1Char('/') + name),
                     name + QStringLiteral(" 600"));
        QVERIFY(QFile::exists(app.previousLogPath()));
    }

    // Settings, key, logs and caches are the user's alone whatever the umask, and what an older
    // version left readable (the key above all) is narrowed at start. The trust folder's links
    // are not followed: the files they point to are not the program's.
    void keepsEveryFilePrivateWhateverTheUmask_data()
    {
        QTest::addColumn<int>("umask");
        QTest::newRow("umask 022") << 022;
        QTest::newRow("umask 000") << 0;
    }

    void keepsEveryFilePrivateWhateverTheUmask()
    {
        QFETCH(int, umask);
        AppProcess app;
        app.setUmask(umask);
        const QString config = app.homePath(QStringLiteral("config/Zentaloop"));
        const QString key = config + QStringLiteral("/zentaloop-desktop/secret.key");
        const QString settings = config + QStringLiteral("/zentaloop-desktop.conf");
        const QString trust =
            app.homePath(QStringLiteral("cache/Zentaloop/zentaloop-desktop/sip/trust"));
        const QString linked = app.homePath(QStringLiteral("home/shared.pem"));
        writeFileOfSize(key, 32, 'k');
        writeFileOfSize(settings, 0, ' ');
        writeFileOfSize(linked, 10, 'c');
        QVERIFY(QDir().mkpath(trust));
        QVERIFY(QFile::link(linked, trust + QStringLiteral("/old.pem")));
        const auto everybody = QFileDevice::Permissions(0x7777);
        for (const QString& path : {config, QFileInfo(key).path(), trust})
            QVERIFY(QFile::setPermissions(path, everybody));
        for (const QString& path : {key, settings, linked})
            QVERIFY(QFile::setPermissions(path, everybody & ~QFileDevice::Permissions(0x1111)));

        auto p = app.start();
        QVERIFY(app.waitForLog(QStringLiteral("INF [ztl.sip] PJSIP started")));
        QCOMPARE(app.notPrivate(), QStringList());
        ::kill(pid_t(p->processId()), SIGTERM);
        QVERIFY(p->waitForFinished(ztl::test::stretched(10000)));
        QCOMPARE(p->exitCode(), 0);
        QCOMPARE(app.notPrivate(), QStringList());
        QCOMPARE(octalMode(linked), QStringLiteral("666"));
    }

    void resolvesTheSystemLanguage_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("fr_FR") << "fr_FR.UTF-8" << "INF [ztl.i18n] loaded translator for \"fr\"";
        QTest::newRow("en_GB") << "en_GB.UTF-8" << "INF [ztl.i18n] language = en (source) — no translator";
        QTest::newRow("de_DE")
            << "de_DE.UTF-8"
            << "INF [ztl.i18n] no translation file at \":/i18n/zentaloop_de.qm\" — falling back to source";
    }

    void resolvesTheSystemLanguage()
    {
        QFETCH(QString, lang);
        QFETCH(QString, logLine);
        AppProcess app;
        app.setEnv(QStringLiteral("LANG"), lang);
        auto p = app.start();
        QVERIFY2(app.waitForLog(logLine), qPrintable(app.log()));
        ::kill(pid_t(p->processId()), SIGTERM);
        QVERIFY(p->waitForFinished(ztl::test::stretched(10000)));
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"

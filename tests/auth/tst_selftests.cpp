// The three command-line self-test modes, run as the real program against the service double
// and the SIP rig; they report through the log and their exit status.
#include "app/App.h"
#include "tests/api/ServiceDouble.h"
#include "tests/app/AppProcess.h"
#include "tests/sip/FarEnd.h"
#include "tests/support/DesktopSink.h"
#include "viewmodels/SupportController.h"

#include <QDir>
#include <QJsonArray>
#include <QLockFile>
#include <QtTest>

#include <csignal>

namespace {

QJsonObject rigCredentials()
{
    return {{"sipUsername", "1000"},
            {"sipPassword", "pw1000"},
            {"sipDomain", "rig.test"},
            {"sipProxy", "sip:localhost:5071;transport=tls"}};
}

// Starts the program with the password on standard input ("-"), so it never shows in the
// process list.
std::unique_ptr<QProcess> startWithSecret(const AppProcess& app, const QStringList& args,
                                          const QString& secret)
{
    auto process = app.start(args);
    process->write(secret.toUtf8() + '\n');
    process->closeWriteChannel();
    return process;
}

// The same, run to its end.
std::unique_ptr<QProcess> runWithSecret(const AppProcess& app, const QStringList& args,
                                        const QString& secret, int timeoutMs = 60000)
{
    auto process = startWithSecret(app, args, secret);
    if (!process->waitForFinished(ztl::test::stretched(timeoutMs))) {
        process->kill();
        process->waitForFinished();
    }
    return process;
}

// How a run ended and what it said on standard error, for a failure message.
QString endOf(QProcess& process)
{
    const QString errors = QString::fromUtf8(process.readAllStandardError()).right(2000);
    return process.exitStatus() == QProcess::CrashExit
        ? QStringLiteral("crashed (signal %1): %2").arg(process.exitCode()).arg(errors)
        : QStringLiteral("status %1: %2").arg(process.exitCode()).arg(errors);
}

// Signs in with the auth-test, which leaves the account's session stored for the next start.
bool signsIn(const AppProcess& app, const QString& email, const QString& password)
{
    return runWithSecret(app, {"--auth-test", "--email", email, "--pass", "-", "--sip-wait", "20"},
                         password)
               ->exitCode()
           == 0;
}

// The support bundle the program would write from the logs it left in the given home.
QString supportBundleOf(const AppProcess& app)
{
    const QProcessEnvironment env = app.environment();
    const QString oldData = qEnvironmentVariable("XDG_DATA_HOME");
    const QString oldOrganization = QCoreApplication::organizationName();
    const QString oldName = QCoreApplication::applicationName();
    qputenv("XDG_DATA_HOME", env.value(QStringLiteral("XDG_DATA_HOME")).toUtf8());
    QCoreApplication::setOrganizationName(QStringLiteral("Zentaloop"));
    QCoreApplication::setApplicationName(QStringLiteral("zentaloop-desktop"));
    QString bundle;
    {
        DesktopSink desktop;
        ztl::App program;
        QFile file(program.support()->composeSupportEmail());
        if (file.open(QIODevice::ReadOnly))
            bundle = QString::fromUtf8(file.readAll());
    }
    QCoreApplication::setOrganizationName(oldOrganization);
    QCoreApplication::setApplicationName(oldName);
    qputenv("XDG_DATA_HOME", oldData.toUtf8());
    return bundle;
}

} // namespace

class TestSelfTests : public QObject
{
    Q_OBJECT

private:
    ServiceDouble service;

private Q_SLOTS:
    void authTestSignsInRegistersAndOpensThePushChannel()
    {
        const QString email = service.createAccount(QStringLiteral("authtest"), rigCredentials());
        AppProcess app;
        auto p = runWithSecret(app,
                               {"--auth-test", "--email", email, "--pass", "-", "--sip-wait", "20"},
                               QStringLiteral("pw-authtest"));
        const QString log = app.log();
        QVERIFY2(p->exitCode() == 0, qPrintable(log));
        // The first line follows the wipe of the last session's logs; the console, which a
        // desktop journal keeps, has neither it nor the address.
        QVERIFY(log.contains(QStringLiteral("[auth-test] starting full auth + SIP register chain for "
                                            "\"%1\" \"\"").arg(email)));
        const QString console = QString::fromUtf8(p->readAllStandardError());
        QVERIFY2(!console.contains(QLatin1String("[auth-test]")) && !console.contains(email),
                 qPrintable(console));
        // Each state line shows the status text of the moment the state changed.
        QVERIFY(log.contains(QStringLiteral(
            "INF [default] [auth-test] state -> Authenticating | sipStatus: \"\" | error: \"\"")));
        QVERIFY(log.contains(QStringLiteral(
            "[auth-test] state -> Registered | sipStatus: \"Contacting rig.test…\" | error: \"\"")));
        QVERIFY(log.contains(QStringLiteral("[auth-test] profile: sipUser= \"1000\"  domain= \"rig.test\"")));
        QVERIFY(log.contains(QStringLiteral("connecting Socket.IO as \"%1\"").arg(email)));
        QVERIFY(!log.contains(QStringLiteral("pw-authtest")));
    }

    // What a signed-in start writes (settings with the sealed passwords, the key, logs, the SIP
    // stack's folders) is the user's alone even under umask 000.
    void aSignInLeavesNothingReadableByOthers()
    {
        const QString email = service.createAccount(QStringLiteral("umask"), rigCredentials());
        AppProcess app;
        app.setUmask(0);
        auto p = runWithSecret(app,
                               {"--auth-test", "--email", email, "--pass", "-", "--sip-wait", "20"},
                               QStringLiteral("pw-umask"));
        QVERIFY2(p->exitCode() == 0, qPrintable(endOf(*p)));
        QVERIFY(QFile::exists(app.homePath(QStringLiteral("config/Zentaloop/zentaloop-desktop.conf"))));
        QVERIFY(QFile::exists(
            app.homePath(QStringLiteral("config/Zentaloop/zentaloop-desktop/secret.key"))));
        QCOMPARE(app.notPrivate(), QStringList());
    }

    void authTestCallsTheFarEnd_data()
    {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("remote");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<bool>("hangUp"); // the far end hangs up once the call is up
        QTest::newRow("answered") << "1001" << 0 << "sip:1001@rig.test"
                                  << "[auth-test] call state -> Confirmed" << true;
        // The call is still up when the time limit ends the mode; the program hangs it up on
        // its way out, after the mode has returned.
        QTest::newRow("up at the time limit") << "1001" << 0 << "sip:1001@rig.test"
                                              << "INF [default] [auth-test] time limit reached, exiting"
                                              << false;
        // 1003 exists but is not registered: the registrar rejects the call.
        QTest::newRow("rejected") << "1003" << 1 << "sip:1003@rig.test"
                                  << "[auth-test] call disconnected, sipStatus= 404" << false;
        QTest::newRow("refused by the stack")
            << "sip:1001 x@rig.test" << 1 << "sip:1001 x@rig.test"
            << "WRN [ztl.sip.call] makeCall failed: \"invalid destination URI\"" << false;
    }

    void authTestCallsTheFarEnd()
    {
        QFETCH(QString, destination);
        QFETCH(int, status);
        QFETCH(QString, remote);
        QFETCH(QString, outcome);
        QFETCH(bool, hangUp);
        FarEnd farEnd(QStringLiteral("1001"));
        QVERIFY(farEnd.isConnected());
        const QString email = service.createAccount(QStringLiteral("authcall"), rigCredentials());
        AppProcess app;
        auto p = startWithSecret(
            app, {"--auth-test", "--email", email, "--pass", "-", "--call", destination, "--sip-wait", "12"},
            QStringLiteral("pw-authcall"));
        // The far end answers; hanging up once the call is up ends the mode soon after the
        // call instead of at its time limit.
        if (status == 0)
            QTRY_COMPARE_WITH_TIMEOUT(farEnd.events(QStringLiteral("CALL_ESTABLISHED")).size(), 1, 20000);
        if (hangUp) {
            QVERIFY(farEnd.calls().value(0).contains(QStringLiteral("sip:1000@rig.test")));
            QTest::qWait(500);
            farEnd.command(QStringLiteral("hangup"));
        }
        QVERIFY(p->waitForFinished(ztl::test::stretched(25000)));
        const QString log = app.log();
        QVERIFY2(p->exitCode() == status, qPrintable(log));
        QVERIFY(log.contains(QStringLiteral("[auth-test] placing test call → \"%1\"").arg(destination)));
        QVERIFY2(log.contains(QStringLiteral("[auth-test] call started, remote= \"%1\"").arg(remote)),
                 qPrintable(log));
        QVERIFY2(log.contains(outcome), qPrintable(log.right(3000)));
        // A call that went through is no time-out, whenever the mode ends; and nothing of the
        // mode runs once it has returned.
        if (status == 0)
            QVERIFY2(!log.contains(QStringLiteral("global timeout")), qPrintable(log.right(3000)));
        const qsizetype end = log.indexOf(QStringLiteral("[auth-test] time limit reached"));
        if (end >= 0)
            QVERIFY2(!log.mid(end + 1).contains(QStringLiteral("[auth-test]")), qPrintable(log.mid(end)));
    }

    void authTestWithAWrongPasswordFails()
    {
        const QString email = service.createAccount(QStringLiteral("authwrong"), rigCredentials());
        AppProcess app;
        auto p = runWithSecret(app, {"--auth-test", "--email", email, "--pass", "-"},
                               QStringLiteral("not-the-password"));
        QCOMPARE(p->exitCode(), 1);
        QVERIFY(app.log().contains(
            QStringLiteral("[auth-test] state -> Failed | sipStatus: \"Signing in…\" | error: \"Wrong password.\"")));
    }

    void sipTestRegistersOverTls_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("lastState");
        QTest::newRow("right password") << "pw1000" << 0 << "Registered";
        QTest::newRow("wrong password") << "wrong" << 1 << "Failed";
    }

    void sipTestRegistersOverTls()
    {
        QFETCH(QString, password);
        QFETCH(int, status);
        QFETCH(QString, lastState);
        AppProcess app;
        auto p = runWithSecret(app,
                               {"--sip-test", "--sip-user", "1000", "--sip-pass", "-", "--sip-domain",
                                "rig.test", "--sip-proxy", "sip:localhost:5071;transport=tls",
                                "--sip-wait", "4"},
                               password);
        const QString log = app.log();
        QVERIFY2(p->exitCode() == status, qPrintable(log));
        QVERIFY(log.contains(QStringLiteral(
            "INF [default] [sip-test] user= \"1000\"  domain= \"rig.test\"  proxy= "
            "\"sip:localhost:5071;transport=tls\"  wait= 4 s")));
        QVERIFY(log.contains(QStringLiteral("[sip-test] registration state -> Registering")));
        QVERIFY(log.contains(QStringLiteral("[sip-test] registration state -> ") + lastState));
        QVERIFY(log.contains(QStringLiteral("[sip-test] timeout reached, exiting")));
        QVERIFY(!log.contains(password == QLatin1String("wrong") ? QStringLiteral("\"wrong\"") : password));
    }

    void missingOptionsExitWithTwo_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("warning");
        QTest::newRow("sip-test") << QStringList{"--sip-test", "--sip-user", "1000"}
                                  << "--sip-test requires --sip-user, --sip-pass, --sip-domain";
        QTest::newRow("auth-test") << QStringList{"--auth-test", "--email", "a@b.test"}
                                   << "--auth-test requires --email and --pass";
        QTest::newRow("history-test without a session")
            << QStringList{"--history-test"} << "[history-test] no persisted session — log in via the UI first";
    }

    void missingOptionsExitWithTwo()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, warning);
        AppProcess app;
        auto p = app.run(args);
        QCOMPARE(p->exitCode(), 2);
        QVERIFY(app.log().contains(QStringLiteral("WRN [default] ") + warning));
    }

    void historyTestDumpsTheStoredSessionsTopUps()
    {
        // The third top-up carries a voucher PIN in its delivery information, one that no number,
        // time stamp or identifier of the SIP stack can hold by chance.
        const QString pin = QStringLiteral("QXZJ-WKVF-7731");
        // The log's own masking rule hides a PIN under any name that holds "pin".
        const QString voucherPin = QStringLiteral("RTGB-UKLM-5518");
        QJsonObject fields = rigCredentials();
        fields.insert(QStringLiteral("airtime"), QJsonArray{
            QJsonObject{{"id", 8001}, {"date", "2024-04-28 10:00:00"}, {"number", "33612345678"},
                        {"montant", "10.00"}, {"status", "1"},
                        {"deliveryinfo", "France - Orange France - Reference: TX-558210"}},
            QJsonObject{{"id", 8002}, {"date", "2024-04-29 16:30:12"}, {"number", "221771234567"},
                        {"montant", "5.00"}, {"status", "0"}, {"deliveryinfo", "Operator unavailable"}},
            QJsonObject{{"id", 8003}, {"date", "2024-04-30 11:12:13"}, {"number", "237650001122"},
                        {"montant", "20.00"}, {"status", "1"},
                        {"deliveryinfo", "Cameroon - MTN Cameroon - PIN: " + pin},
                        {"voucher_pin", voucherPin}, {"voucher_code", voucherPin}}});
        const QString email = service.createAccount(QStringLiteral("history"), fields);
        AppProcess app;
        QVERIFY(signsIn(app, email, QStringLiteral("pw-history")));

        auto p = app.run({"--history-test"});
        const QString log = app.log();
        QVERIFY2(p->exitCode() == 0, qPrintable(log));
        QVERIFY(log.contains(QStringLiteral("[history-test] dumping /get_airtime.php for \"%1\"").arg(email)));
        QVERIFY(log.contains(QStringLiteral("[history-test] total entries: 3")));
        QVERIFY(log.contains(QStringLiteral("[history-test] successes: 2  failures: 1")));
        QVERIFY(log.contains(QStringLiteral("INF [default]   row 0 keys: ")));
        QVERIFY(log.contains(QStringLiteral("INF [default]   row 2 JSON: {")));
        QVERIFY(!log.contains(QStringLiteral("  row 3 ")));

        QVERIFY(log.contains(QStringLiteral("Cameroon - MTN Cameroon - PIN: ***")));
        QVERIFY2(!log.contains(pin), qPrintable(log));
        QVERIFY2(!log.contains(voucherPin), qPrintable(log));
        QVERIFY(log.contains(QStringLiteral("\"voucher_pin\":\"***\"")));
        const QString bundle = supportBundleOf(app);
        QVERIFY(bundle.contains(QStringLiteral("[history-test] total entries: 3")));
        QVERIFY2(!bundle.contains(pin), qPrintable(bundle));
    }

    // The history dump reports a failed request as a failure, not as a dump of nothing.
    void historyTestFailsWhenItsRequestFails_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("warning");
        QTest::newRow("refused") << QJsonObject{{"body", "KO"}} << "[history-test] failed: \"KO\"";
        QTest::newRow("connection reset") << QJsonObject{{"reset", true}}
                                          << "[history-test] failed: \"network\"";
    }

    void historyTestFailsWhenItsRequestFails()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(QString, warning);
        const QString email = service.createAccount(QStringLiteral("historyko"), rigCredentials());
        AppProcess app;
        QVERIFY(signsIn(app, email, QStringLiteral("pw-historyko")));
        service.force(email, QStringLiteral("get_airtime.php"), reply);

        auto p = app.run({"--history-test"});
        const QString log = app.log();
        QVERIFY2(log.contains(QStringLiteral("WRN [default] ") + warning), qPrintable(log.right(3000)));
        QCOMPARE(p->exitCode(), 1);
        QVERIFY(!log.contains(QStringLiteral("[history-test] total entries:")));
    }

    // Another copy holds the lock: a self-test that could not run has failed, and says why on
    // standard error; a second window start is what it always was, nothing to report. (One
    // that lacks what it needs is a usage error before that, as the start tests show.)
    void aSelfTestThatCannotTakeTheLockFails_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::newRow("sip-test") << QStringList{"--sip-test", "--sip-user", "1000", "--sip-pass", "pw1000",
                                                 "--sip-domain", "rig.test"}
                                  << 1;
        QTest::newRow("auth-test") << QStringList{"--auth-test", "--email", "a@b.test", "--pass", "pw"} << 1;
        QTest::newRow("history-test with a stored session") << QStringList{"--history-test"} << 1;
        QTest::newRow("the window") << QStringList{} << 0;
    }

    void aSelfTestThatCannotTakeTheLockFails()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        AppProcess app;
        if (args.contains(QStringLiteral("--history-test"))) {
            const QString email = service.createAccount(QStringLiteral("historylock"), rigCredentials());
            QVERIFY(signsIn(app, email, QStringLiteral("pw-historylock")));
        }
        QVERIFY(QDir().mkpath(QFileInfo(app.lockPath()).absolutePath()));
        QLockFile otherCopy(app.lockPath());
        QVERIFY(otherCopy.tryLock(0));

        auto p = app.run(args);
        const QString end = endOf(*p);
        QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == status, qPrintable(end));
        QVERIFY2(end.contains(QStringLiteral("Zentaloop is already running — exiting this instance.")),
                 qPrintable(end));
        const QString log = app.log().mid(app.log().lastIndexOf(QLatin1String("----- session start")));
        QVERIFY2(!log.contains(QStringLiteral("starting up")), qPrintable(log));
    }

    // The modes that show no window run where there is no display at all.
    void runsWithoutADisplay_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("output"); // on standard output, or else in the log
        QTest::newRow("help") << QStringList{"--help"} << 0 << "--sip-wait <sec>";
        QTest::newRow("version") << QStringList{"--version"} << 0 << "zentaloop-desktop 0.1.0";
        QTest::newRow("sip-test")
            << QStringList{"--sip-test", "--sip-user", "1000", "--sip-pass", "pw1000", "--sip-domain",
                           "rig.test", "--sip-proxy", "sip:localhost:5071;transport=tls", "--sip-wait", "3"}
            << 0 << "[sip-test] registration state -> Registered";
        QTest::newRow("auth-test") << QStringList{"--auth-test", "--email", "", "--pass", "pw-nodisplay"}
                                   << 0 << "[auth-test] state -> Registered";
        QTest::newRow("history-test") << QStringList{"--history-test"} << 2
                                      << "[history-test] no persisted session";
    }

    void runsWithoutADisplay()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, output);
        if (args.contains(QStringLiteral("--email")))
            args[args.indexOf(QStringLiteral("--email")) + 1] =
                service.createAccount(QStringLiteral("nodisplay"), rigCredentials());
        AppProcess app;
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            app.unsetEnv(QLatin1String(name));

        auto p = app.run(args, 60000);
        QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == status, qPrintable(endOf(*p)));
        const QString seen = QString::fromUtf8(p->readAllStandardOutput()) + app.log();
        QVERIFY2(seen.contains(output), qPrintable(seen.right(3000)));
    }

    // A start that resumes the session an auth-test stored names the account in the log and
    // writes neither of the two stored passwords there.
    void aResumedStartLogsNoStoredPassword()
    {
        const QString email = service.createAccount(QStringLiteral("resumed"), rigCredentials());
        AppProcess app;
        QVERIFY(signsIn(app, email, QStringLiteral("pw-resumed")));

        auto p = app.start();
        const QString found = QStringLiteral("INF [default] Found persisted session for \"%1\"").arg(email);
        QVERIFY2(app.waitForLog(found), qPrintable(app.log().right(3000)));
        // Registered again with the stored SIP password, and the push channel opened.
        QVERIFY2(app.waitForLog(QStringLiteral("connecting Socket.IO as \"%1\"").arg(email)),
                 qPrintable(app.log().right(3000)));
        ::kill(pid_t(p->processId()), SIGTERM);
        QVERIFY(p->waitForFinished(ztl::test::stretched(10000)));
        const QStringList lines = app.log().split(QLatin1Char('\n'));
        for (const char* password : {"pw-resumed", "pw1000"}) {
            for (const QString& line : lines)
                QVERIFY2(!line.contains(QLatin1String(password)),
                         qPrintable(QStringLiteral("a stored password in the log: ") + line));
        }
        QCOMPARE(lines.filter(found).value(0).section(QLatin1Char(']'), 1),
                 QStringLiteral(" Found persisted session for \"%1\" → resuming").arg(email));
    }
};

QTEST_GUILESS_MAIN(TestSelfTests)
#include "tst_selftests.moc"

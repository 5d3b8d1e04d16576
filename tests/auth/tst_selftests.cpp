// The three command-line self-test modes, run as the real program against the service double
// and the SIP rig; they report through the log and their exit status.
#include "app/App.h"
#include "tests/api/ServiceDouble.h"
#include "tests/app/AppProcess.h"
#include "tests/sip/FarEnd.h"
#include "tests/support/DesktopSink.h"
#include "viewmodels/SupportController.h"

#include <QJsonArray>
#include <QtTest>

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
    if (!process->waitForFinished(timeoutMs)) {
        process->kill();
        process->waitForFinished();
    }
    return process;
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
        // Clearing the session at the start wipes the logs folder, so the first line is only
        // on the console.
        QVERIFY(QString::fromUtf8(p->readAllStandardError())
                    .contains(QStringLiteral("[auth-test] starting full auth + SIP register chain for "
                                             "\"%1\" \"\"").arg(email)));
        // Each state line shows the status text of the moment the state changed.
        QVERIFY(log.contains(QStringLiteral(
            "INF [default] [auth-test] state -> Authenticating | sipStatus: \"\" | error: \"\"")));
        QVERIFY(log.contains(QStringLiteral(
            "[auth-test] state -> Registered | sipStatus: \"Contacting rig.test…\" | error: \"\"")));
        QVERIFY(log.contains(QStringLiteral("[auth-test] profile: sipUser= \"1000\"  domain= \"rig.test\"")));
        QVERIFY(log.contains(QStringLiteral("connecting Socket.IO as \"%1\"").arg(email)));
        QVERIFY(!log.contains(QStringLiteral("pw-authtest")));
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
                                              << "[auth-test] global timeout — exiting" << false;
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
        QVERIFY(p->waitForFinished(25000));
        const QString log = app.log();
        QVERIFY2(p->exitCode() == status, qPrintable(log));
        QVERIFY(log.contains(QStringLiteral("[auth-test] placing test call → \"%1\"").arg(destination)));
        QVERIFY2(log.contains(QStringLiteral("[auth-test] call started, remote= \"%1\"").arg(remote)),
                 qPrintable(log));
        QVERIFY2(log.contains(outcome), qPrintable(log.right(3000)));
        // Nothing of the mode runs once it has returned.
        const qsizetype end = log.indexOf(QStringLiteral("[auth-test] global timeout"));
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
        const QString email = service.createAccount(QStringLiteral("history"), rigCredentials());
        AppProcess app;
        QCOMPARE(runWithSecret(app, {"--auth-test", "--email", email, "--pass", "-", "--sip-wait", "20"},
                               QStringLiteral("pw-history"))
                     ->exitCode(),
                 0);

        auto p = app.run({"--history-test"});
        const QString log = app.log();
        QVERIFY2(p->exitCode() == 0, qPrintable(log));
        QVERIFY(log.contains(QStringLiteral("[history-test] dumping /get_airtime.php for \"%1\"").arg(email)));
        QVERIFY(log.contains(QStringLiteral("[history-test] total entries: 3")));
        QVERIFY(log.contains(QStringLiteral("[history-test] successes: 2  failures: 1")));
        QVERIFY(log.contains(QStringLiteral("INF [default]   row 0 keys: ")));
        QVERIFY(log.contains(QStringLiteral("INF [default]   row 2 JSON: {")));
        QVERIFY(!log.contains(QStringLiteral("  row 3 ")));

        // The double's third top-up carries a PIN in its delivery information.
        const QString pin = QStringLiteral("4417");
        QVERIFY(log.contains(QStringLiteral("Cameroon - MTN Cameroon - PIN: ***")));
        QVERIFY2(!log.contains(pin), qPrintable(log));
        const QString bundle = supportBundleOf(app);
        QVERIFY(bundle.contains(QStringLiteral("[history-test] total entries: 3")));
        QVERIFY2(!bundle.contains(pin), qPrintable(bundle));
    }
};

QTEST_GUILESS_MAIN(TestSelfTests)
#include "tst_selftests.moc"

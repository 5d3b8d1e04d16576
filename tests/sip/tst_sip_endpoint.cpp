// The endpoint without peers: start-up, the not-started results, the network observer's
// rules, the sound-device count, the stack log file, and the stack's rest while signed out.
#include "app/FileLogger.h"
#include "sip/SipAccount.h"
#include "sip/SipCall.h"
#include "sip/SipEndpoint.h"
#include "tests/support/LogCapture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryFile>
#include <QtTest>

#include <openssl/x509.h>

#include <linphone++/core.hh>
#include <linphone++/logging_service.hh>
#include <linphone++/transports.hh>

#include <memory>

using namespace ztl;

namespace {

// Nothing here may look a name up beyond this machine.
SipEndpoint::Settings localSettings()
{
    SipEndpoint::Settings settings = SipEndpoint::Settings::fromDeployment();
    settings.nameservers = {QStringLiteral("127.0.0.1")};
    return settings;
}

} // namespace

class TestSipEndpoint : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void notStartedResults()
    {
        LogCapture capture;
        SipEndpoint endpoint(localSettings());
        QCOMPARE(SipEndpoint::instance(), &endpoint);
        QVERIFY(!endpoint.isStarted());
        endpoint.forceReconnect();
        QCOMPARE(capture.count("forceReconnect: endpoint not started, skipping"), 1);
        QVERIFY(endpoint.audioDevices().isEmpty());
        QVERIFY(!endpoint.setInputDevice(0));
        QVERIFY(!endpoint.setOutputDevice(0));
        QCOMPARE(endpoint.currentInputDeviceId(), -1);
        QCOMPARE(endpoint.currentOutputDeviceId(), -1);
        endpoint.acquireAudio();
        endpoint.releaseAudio();
        QCOMPARE(capture.count("audio device"), 0);

        // An account on a stack that is not running fails at once and keeps its watchdog.
        SipAccount* account = endpoint.createAccount("1000", "pw", "rig.test", "", "", 0, 60);
        QCOMPARE(account->parent(), &endpoint);
        QVERIFY(!account->unregisterFromServer());
        QCOMPARE(capture.count("unregister failed:"), 1);
        QSignalSpy states(account, &SipAccount::registrationStateChanged);
        QVERIFY(!account->registerToServer());
        QCOMPARE(account->registrationState(), SipAccount::Failed);
        QCOMPARE(states.count(), 2);
        QCOMPARE(capture.count("create() failed:"), 1);

        // The proxy's scheme decides the transport of the next registration's URIs.
        SipAccount* viaTcp =
            endpoint.createAccount("1000", "pw", "rig.test", "tcp://127.0.0.1:5070", "", 0, 60);
        QCOMPARE(viaTcp->registrarUri(), QStringLiteral("sip:rig.test;transport=tls"));
        QVERIFY(!viaTcp->registerToServer());
        QCOMPARE(viaTcp->transport(), int(SipEndpoint::Transport::Tcp));
        QCOMPARE(viaTcp->registrarUri(), QStringLiteral("sip:rig.test;transport=tcp"));

        // A call the stack cannot place still announces its end, through the event loop.
        SipCall* call = account->makeCall("sip:1001@rig.test");
        QCOMPARE(call->state(), SipCall::Disconnected);
        QCOMPARE(call->remoteUri(), QStringLiteral("sip:1001@rig.test"));
        QSignalSpy ended(call, &SipCall::disconnected);
        QTRY_COMPARE(ended.count(), 1);
        QTest::qWait(50);
        QCOMPARE(ended.count(), 1);
        QCOMPARE(capture.count("makeCall failed:"), 1);
        QCOMPARE(capture.count("create() failed:"), 2);
    }

    void observerRules_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("reconnects");
        QTest::newRow("Local -> Online") << "reachability" << 2 << 4 << 1;
        QTest::newRow("Unknown -> Online") << "reachability" << 0 << 4 << 1;
        QTest::newRow("Online -> Online") << "reachability" << 4 << 4 << 0;
        QTest::newRow("Online -> Disconnected") << "reachability" << 4 << 1 << 0;
        QTest::newRow("WiFi -> Ethernet") << "medium" << 3 << 1 << 1;
        QTest::newRow("Unknown -> WiFi") << "medium" << 0 << 3 << 0;
        QTest::newRow("WiFi -> Unknown") << "medium" << 3 << 0 << 0;
        QTest::newRow("WiFi -> WiFi") << "medium" << 3 << 3 << 0;
    }
    void observerRules()
    {
        QFETCH(QString, kind);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, reconnects);
        SipEndpoint endpoint(localSettings());
        if (kind == "reachability")
            endpoint.onReachabilityChanged(from);
        else
            endpoint.onTransportMediumChanged(from);
        LogCapture capture;
        if (kind == "reachability")
            endpoint.onReachabilityChanged(to);
        else
            endpoint.onTransportMediumChanged(to);
        QCOMPARE(capture.count("forceReconnect: endpoint not started, skipping"), reconnects);
    }

    void startsOnceWithCodecsAndStackLog()
    {
        LogCapture capture;
        auto endpoint = std::make_unique<SipEndpoint>(localSettings());
        QSignalSpy started(endpoint.get(), &SipEndpoint::startedChanged);
        QVERIFY(endpoint->start());
        QVERIFY(endpoint->start());
        QCOMPARE(started.count(), 1);
        QCOMPARE(capture.count("PJSIP started, version"), 1);
        QVERIFY(capture.count("codec \"opus/48000/2\" prio= 255") == 1);
        QVERIFY(capture.count("codec \"PCMA/8000/1\" prio= 200") == 1);
        QCOMPARE(capture.count("codec \"L16/44100/2\" prio= 0"), 1);
        QVERIFY(!SipEndpoint::stackVersion().isEmpty());

        // Sound-device count: opened on the first holder, closed after the last.
        endpoint->acquireAudio();
        endpoint->acquireAudio();
        endpoint->releaseAudio();
        QCOMPARE(capture.count("audio device acquired (refcount=1)"), 1);
        QCOMPARE(capture.count("audio device released"), 0);
        endpoint->releaseAudio();
        endpoint->releaseAudio();
        QCOMPARE(capture.count("audio device released (refcount=0, back to null)"), 1);
        QVERIFY(endpoint->setInputDevice(0));

        // The stack log is found again after the logs folder was wiped under it.
        const QString path = logsDirectory() + QStringLiteral("/pjsip.log");
        QTRY_VERIFY(QFileInfo(path).size() > 0);
        QVERIFY(QDir(logsDirectory()).removeRecursively());
        endpoint->reopenLog();
        endpoint->forceReconnect();
        QTest::qWait(200);
        QTRY_VERIFY(QFileInfo(path).size() > 0);

        endpoint.reset();
        QCOMPARE(SipEndpoint::instance(), nullptr);
    }

    // Signed out, nothing turns the stack; an account wakes it, and it goes on being turned a
    // while after the account has gone, so that the unregistration can finish.
    void restsWithoutAnAccountAndWakesForOne()
    {
        SipEndpoint endpoint(localSettings());
        QVERIFY(endpoint.start());
        QVERIFY(endpoint.isIterating());
        QTRY_VERIFY_WITH_TIMEOUT(!endpoint.isIterating(), 5000);

        // Nobody listens there: the registration reaches Failed only if the stack is turned.
        SipAccount* account =
            endpoint.createAccount("1000", "pw", "rig.test", "tcp://127.0.0.1:9", "", 0, 60);
        QVERIFY(account->registerToServer());
        QVERIFY(endpoint.isIterating());
        QTRY_COMPARE_WITH_TIMEOUT(account->registrationState(), SipAccount::Failed, 15000);
        QCOMPARE(account->failureReason(), QStringLiteral("registrar unreachable"));

        delete account;
        QTest::qWait(2000);
        QVERIFY(endpoint.isIterating());
    }

    // A registrar that takes the connection and never answers: the registering watchdog gives
    // up and says so.
    void aSilentRegistrarIsNamedWhenTheWatchdogGivesUp()
    {
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        SipEndpoint endpoint(localSettings());
        QVERIFY(endpoint.start());
        LogCapture capture;
        SipAccount* account = endpoint.createAccount(
            "1000", "pw", "rig.test", QStringLiteral("tcp://127.0.0.1:%1").arg(silent.serverPort()),
            "", 0, 60);
        account->setWatchdogIntervals(1500, 30000);
        QVERIFY(account->registerToServer());
        QTRY_VERIFY_WITH_TIMEOUT(silent.hasPendingConnections(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(account->registrationState(), SipAccount::Failed, 5000);
        QCOMPARE(account->failureReason(), QStringLiteral("no answer from the registrar"));
        QCOMPARE(capture.count("registration failed: 0 \"no answer from the registrar\""), 1);
    }

    // The TLS layer's verdict is the endpoint's, whichever connection it came from: it names
    // only a failure the registrar did not answer, never a refusal the registrar answered.
    void aRegistrarsAnswerIsNotLabelledByAnotherConnectionsTlsFailure()
    {
        SipEndpoint endpoint(localSettings());
        QVERIFY(endpoint.start());
        SipAccount* account =
            endpoint.createAccount("1000", "pw", "rig.test", "tcp://127.0.0.1:9", "", 0, 60);
        // As the TLS layer reports a refused server, on some other connection.
        linphone::LoggingService::get()->error(
            "Found certificate depth=[0], flags=[not-trusted], subject=[CN=elsewhere]");

        account->onStackRegistration(403, false, QStringLiteral("Wrong password"));
        QCOMPARE(account->failure(), SipAccount::Failure::Refused);
        QCOMPARE(account->failureReason(), QStringLiteral("403 Wrong password"));

        account->onStackRegistration(503, false);
        QCOMPARE(account->failure(), SipAccount::Failure::Tls);
        QCOMPARE(account->failureReason(), QStringLiteral("certificate not trusted"));
        delete account;
    }

    // With an extra CA the stack reads a folder of links to the trusted roots; when they cannot
    // be made, it says so and trusts the system bundle rather than an empty folder.
    void unlinkableTrustFolderFallsBackToTheSystemBundle()
    {
        const QString stackDir =
            QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/sip");
        QDir(stackDir + QStringLiteral("/trust")).removeRecursively();
        QVERIFY(QDir().mkpath(stackDir));
        QFile blocker(stackDir + QStringLiteral("/trust"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QTemporaryFile extraCa;
        QVERIFY(extraCa.open());

        SipEndpoint::Settings settings = localSettings();
        settings.extraCaFile = extraCa.fileName();
        LogCapture capture;
        {
            SipEndpoint endpoint(settings);
            QVERIFY(endpoint.start());
            const QByteArray fromEnvironment = qgetenv(X509_get_default_cert_file_env());
            const QString bundle = QFile::decodeName(
                fromEnvironment.isEmpty() ? QByteArray(X509_get_default_cert_file())
                                          : fromEnvironment);
            QCOMPARE(QString::fromStdString(endpoint.core()->getRootCa()), bundle);
            QCOMPARE(capture.count(QStringLiteral("couldn't link the trusted roots into")), 1);
        }
        QVERIFY(blocker.remove());

        // Once the folder can be made, the stack reads it.
        SipEndpoint endpoint(settings);
        QVERIFY(endpoint.start());
        QCOMPARE(QString::fromStdString(endpoint.core()->getRootCa()),
                 stackDir + QStringLiteral("/trust"));
        QVERIFY(QFileInfo(stackDir + QStringLiteral("/trust/extra.pem")).isSymLink());
    }

    // The stack accepts no connection but on its TCP port: TLS goes out to the registrar only.
    void listensOnNoTlsPort()
    {
        SipEndpoint endpoint(localSettings());
        QVERIFY(endpoint.start());
        QProcess ss;
        ss.start(QStringLiteral("ss"), {"-Hltn"});
        QVERIFY(ss.waitForFinished(ztl::test::stretched(5000)));
        QStringList ports;
        for (const QString& line : QString::fromUtf8(ss.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
            ports << line.split(u' ', Qt::SkipEmptyParts).value(3).section(u':', -1);
        ports.removeDuplicates();
        QCOMPARE(ports, QStringList{QString::number(endpoint.core()->getTransportsUsed()->getTcpPort())});
    }

    void aSharedPasswordStaysMaskedWhileAnAccountUsesIt()
    {
        SipEndpoint endpoint(localSettings());
        QVERIFY(endpoint.start());
        const QString password = QStringLiteral("Sh4red-pw-71");
        auto* older = endpoint.createAccount("1000", password, "rig.test", "", "", 0, 60);
        auto* newer = endpoint.createAccount("1000", password, "rig.test", "", "", 0, 60);
        QVERIFY(older->registerToServer());
        QVERIFY(older->registerToServer());
        QVERIFY(newer->registerToServer());
        const QString path = logsDirectory() + QStringLiteral("/pjsip.log");
        const auto logged = [&path](const QString& probe) {
            linphone::LoggingService::get()->warning((probe + QStringLiteral(" pw=")).toStdString()
                                                     + "Sh4red-pw-71");
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            const QString text = QString::fromUtf8(file.readAll());
            const qsizetype at = text.indexOf(probe);
            return at < 0 ? QString() : text.mid(at).section(QLatin1Char('\n'), 0, 0);
        };

        // The old sign-in's account goes; the new one still signs in with the password.
        delete older;
        QCOMPARE(logged(QStringLiteral("probe-1")), QStringLiteral("probe-1 pw=<redacted>"));
        delete newer;
        QCOMPARE(logged(QStringLiteral("probe-2")), QStringLiteral("probe-2 pw=") + password);
    }
};

QTEST_GUILESS_MAIN(TestSipEndpoint)
#include "tst_sip_endpoint.moc"

// The offline verdict against the service double: one request lost to a reset must not leave
// the window offline while the network works. Whatever shows the network again clears it.
#include "api/SocketIoClient.h"
#include "api/ZtlApiClient.h"
#include "app/App.h"
#include "app/NetworkStatus.h"
#include "tests/api/ServiceDouble.h"
#include "tests/support/LogCapture.h"

#include <QJsonObject>
#include <QtTest>

using ztl::App;

class TestNetworkRecovery : public QObject
{
    Q_OBJECT

private:
    ServiceDouble service;

    // Offline after one request to the service was reset, with nothing else asked of it.
    static bool offlineAfterAReset(App& app, ServiceDouble& service, const QString& email)
    {
        service.force(QJsonObject{{"script", "get_calls.php"}, {"login", email}, {"reset", true}});
        bool answered = false;
        app.api()->getCalls(email, QStringLiteral("pw-") + email.section('@', 0, 0),
                            [&answered](const ztl::ZtlResult&) { answered = true; });
        return ztl::test::waitFor([&] { return answered; }, 10000) && !app.network()->online();
    }

private Q_SLOTS:
    // The re-check finds the service answering: online again, without any request of the
    // user's, and the re-check never shows as a request in flight.
    void aReCheckClearsTheVerdict()
    {
        const QString email = service.createAccount(QStringLiteral("recheck"));
        App app;
        app.network()->applyReachability(QNetworkInformation::Reachability::Online);
        // Nobody is signed in: the sign-in page shows the banner.
        app.network()->setBannerOnScreen(true);
        app.network()->setRecheckDelays(300, 1200);
        // Counted as this program asks them: the shared double also takes other tests' re-checks.
        QSignalSpy rechecks(app.network(), &ztl::NetworkStatus::recheckRequested);
        LogCapture log;
        QVERIFY(offlineAfterAReset(app, service, email));

        QSignalSpy inFlight(app.api(), &ztl::ZtlApiClient::inFlightCountChanged);
        QTRY_VERIFY_WITH_TIMEOUT(app.network()->online(), 10000);
        QVERIFY(log.count(QStringLiteral("ztl.net: still offline -- re-checking the service")) >= 1);
        QCOMPARE(log.count(QStringLiteral("ztl.net: API request succeeded -- clearing offline flag")),
                 1);
        QCOMPARE(inFlight.size(), 0);
        QVERIFY(!rechecks.isEmpty());

        // Online again, the re-checks stop.
        const qsizetype asked = rechecks.size();
        QTest::qWait(2000);
        QCOMPARE(rechecks.size(), asked);
    }

    // The push channel connecting is a sign of the network too.
    void thePushChannelClearsTheVerdict()
    {
        const QString email = service.createAccount(QStringLiteral("pushsign"));
        App app;
        app.network()->applyReachability(QNetworkInformation::Reachability::Online);
        app.network()->setRecheckDelays(600000, 600000);
        QVERIFY(offlineAfterAReset(app, service, email));
        LogCapture log;
        app.socket()->connectAs(email);
        QTRY_COMPARE_WITH_TIMEOUT(app.socket()->state(), ztl::SocketIoClient::Connected, 10000);
        QVERIFY(app.network()->online());
        QCOMPARE(log.count(QStringLiteral(
                     "ztl.net: network seen (push channel connected) -- clearing offline flag")),
                 1);
        app.socket()->disconnectFromHost();
    }
};

QTEST_GUILESS_MAIN(TestNetworkRecovery)
#include "tst_networkrecovery.moc"

#include "app/NetworkStatus.h"

#include "tests/support/LogCapture.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

using Reach = QNetworkInformation::Reachability;

// Stands in for the API client's two network signals.
class FakeApi : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void networkError(const QString& message);
    void networkOk();
};

class TestNetworkStatus : public QObject
{
    Q_OBJECT

private:
    struct Fixture
    {
        FakeApi api;
        ztl::NetworkStatus status;
        QSignalSpy changed{&status, &ztl::NetworkStatus::onlineChanged};
        Fixture()
        {
            status.attachApi(&api, SIGNAL(networkError(QString)), SIGNAL(networkOk()));
            status.applyReachability(Reach::Online);
            changed.clear();
        }
    };

private Q_SLOTS:
    void apiFailuresDriveTheIndicator()
    {
        Fixture f;
        LogCapture log;
        QVERIFY(f.status.online());

        for (int i = 0; i < 10; ++i)
            Q_EMIT f.api.networkError(QStringLiteral("timeout"));
        QVERIFY(!f.status.online());
        QCOMPARE(f.changed.size(), 1);
        QCOMPARE(log.count(QStringLiteral("ztl.net: API network failure -- marking offline")), 1);

        Q_EMIT f.api.networkOk();
        Q_EMIT f.api.networkOk();
        QVERIFY(f.status.online());
        QCOMPARE(f.changed.size(), 2);
        QCOMPARE(log.count(QStringLiteral("API request succeeded -- clearing offline flag")), 1);
    }

    // Offline, the service is re-checked on a doubling delay up to a cap, until a sign of the
    // network comes; online, signs change nothing.
    void reChecksBackOffUntilASignOfTheNetwork()
    {
        Fixture f;
        f.status.setRecheckDelays(40, 160);
        QElapsedTimer clock;
        QList<qint64> at;
        connect(&f.status, &ztl::NetworkStatus::recheckRequested, this,
                [&] { at << clock.elapsed(); });
        clock.start();
        Q_EMIT f.api.networkError(QStringLiteral("reset"));
        QTRY_VERIFY_WITH_TIMEOUT(at.size() >= 4, 10000);
        // Timers may come late under load, never much before their time.
        const QList<qint64> least{40, 80, 160, 160};
        for (int i = 0; i < least.size(); ++i) {
            const qint64 waited = at.at(i) - (i ? at.at(i - 1) : 0);
            QVERIFY2(waited >= least.at(i) * 9 / 10,
                     qPrintable(QStringLiteral("re-check %1 after %2 ms").arg(i).arg(waited)));
        }

        LogCapture log;
        f.status.networkSeen(QStringLiteral("SIP registered"));
        QVERIFY(f.status.online());
        QCOMPARE(f.changed.size(), 2);
        QCOMPARE(log.lines(), QStringList{QStringLiteral(
                                  "ztl.net: network seen (SIP registered) -- clearing offline flag")});
        const qsizetype rechecks = at.size();
        QTest::qWait(400);
        QCOMPARE(at.size(), rechecks);

        log.clear();
        f.status.networkSeen(QStringLiteral("push channel connected"));
        QVERIFY(log.lines().isEmpty());
        QCOMPARE(f.changed.size(), 2);
    }

    void okWhileHealthyIsSilent()
    {
        Fixture f;
        LogCapture log;
        Q_EMIT f.api.networkOk();
        QCOMPARE(f.changed.size(), 0);
        QVERIFY(log.lines().isEmpty());
    }

    void reachabilityVerdicts_data()
    {
        QTest::addColumn<int>("reachability");
        QTest::addColumn<bool>("online");
        QTest::newRow("online") << int(Reach::Online) << true;
        QTest::newRow("unknown") << int(Reach::Unknown) << false;
        QTest::newRow("disconnected") << int(Reach::Disconnected) << false;
        QTest::newRow("local") << int(Reach::Local) << false;
        QTest::newRow("site") << int(Reach::Site) << false;
    }

    void reachabilityVerdicts()
    {
        QFETCH(int, reachability);
        QFETCH(bool, online);
        Fixture f;
        f.status.applyReachability(Reach(reachability));
        Q_EMIT f.api.networkOk();
        QCOMPARE(f.status.online(), online);
        QCOMPARE(f.changed.size(), online ? 0 : 1);
    }

    void osReturningOnlineClearsAnApiFailure()
    {
        Fixture f;
        f.status.applyReachability(Reach::Disconnected);
        Q_EMIT f.api.networkError(QString());
        LogCapture log;
        f.status.applyReachability(Reach::Online);
        QVERIFY(f.status.online());
        QCOMPARE(log.lines(),
                 QStringList{QStringLiteral(
                     "ztl.net: OS online = true (reachability= 4 ) apiFailing= false")});
    }

    void unchangedVerdictLogsNothing()
    {
        Fixture f;
        f.status.applyReachability(Reach::Disconnected);
        f.changed.clear();
        LogCapture log;
        f.status.applyReachability(Reach::Local);
        QVERIFY(log.lines().isEmpty());
        QCOMPARE(f.changed.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestNetworkStatus)
#include "tst_networkstatus.moc"

/*
 * Drives ztl::NetworkStatus through a fake API's failure and success signals, OS reachability
 * values and sign-in and banner flags, then checks its online verdict, its onlineChanged count,
 * its log lines and its re-check timing. Each test builds a fresh Fixture that wires the fake's
 * signals in and starts from Reach::Online. LogCapture is made after setup wherever only the lines
 * of the step under test should be counted.
 */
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
            // Connected by old-style SIGNAL() signatures, which are matched only at run time, so
            // these strings must match the fake's signals exactly.
            status.attachApi(&api, SIGNAL(networkError(QString)), SIGNAL(networkOk()));
            status.applyReachability(Reach::Online);
            // Clears the spy so the setup's own transition is never counted by a test.
            changed.clear();
        }
    };

private Q_SLOTS:
    void apiFailuresDriveTheIndicator()
    {
        Fixture f;
        LogCapture log;
        QVERIFY(f.status.online());

        // Ten failures in a row give one offline transition and one log line: repeats while
        // already offline are absorbed.
        for (int i = 0; i < 10; ++i)
            Q_EMIT f.api.networkError(QStringLiteral("timeout"));
        QVERIFY(!f.status.online());
        QCOMPARE(f.changed.size(), 1);
        QCOMPARE(log.count(QStringLiteral("ztl.net: API network failure -- marking offline")), 1);

        // Two successes give one transition back, so changed goes from 1 to 2, and one clearing
        // line.
        Q_EMIT f.api.networkOk();
        Q_EMIT f.api.networkOk();
        QVERIFY(f.status.online());
        QCOMPARE(f.changed.size(), 2);
        QCOMPARE(log.count(QStringLiteral("API request succeeded -- clearing offline flag")), 1);
    }

    // Offline with someone signed in, the service is re-checked on a delay that starts at its
    // first step and doubles up to the cap, and no further, until a sign of the network comes;
    // online, signs change nothing.
    void reChecksBackOffUntilASignOfTheNetwork()
    {
        Fixture f;
        // Signed in, re-checks run without the banner being on screen.
        f.status.setSignedIn(true);
        f.status.setRecheckDelays(40, 200);
        QElapsedTimer clock;
        QList<qint64> at;
        QList<int> armed;
        connect(&f.status, &ztl::NetworkStatus::recheckRequested, this, [&] {
            at << clock.elapsed();
            armed << f.status.recheckDelayMs();
        });
        clock.start();
        Q_EMIT f.api.networkError(QStringLiteral("reset"));
        // The first delay is armed on the failure itself, before any re-check fires.
        QCOMPARE(f.status.recheckDelayMs(), 40);
        // Each re-check records the delay armed for the next one: 40 doubles to 80 and 160, then
        // 320 is held to the 200 cap.
        QTRY_VERIFY_WITH_TIMEOUT(at.size() >= 5, 10000);
        // Each delay as it was armed, one after each re-check.
        QCOMPARE(armed.mid(0, 5), (QList<int>{80, 160, 200, 200, 200}));
        // Timers may come late under load, never much before their time.
        const QList<qint64> least{40, 80, 160, 200, 200};
        for (int i = 0; i < least.size(); ++i) {
            // The gap since the previous re-check, the first measured from the failure; the 10%
            // allowance (200 * 9 / 10 = 180 ms) still catches an early fire.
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
        // Twice the cap: any re-check left armed would have fired by now.
        QTest::qWait(400);
        QCOMPARE(at.size(), rechecks);

        log.clear();
        f.status.networkSeen(QStringLiteral("push channel connected"));
        // Already online, a second sign neither logs nor emits.
        QVERIFY(log.lines().isEmpty());
        QCOMPARE(f.changed.size(), 2);
    }

    // With nobody signed in, the service is re-checked only while the banner can be seen (the
    // sign-in page shows it); a re-check that becomes wanted again starts from the first step.
    void reChecksOnlyWhileTheyMatter()
    {
        Fixture f;
        f.status.setRecheckDelays(40, 200);
        QSignalSpy rechecks(&f.status, &ztl::NetworkStatus::recheckRequested);
        Q_EMIT f.api.networkError(QStringLiteral("reset"));
        QVERIFY(!f.status.online());
        // Signed out with the banner hidden, no re-check is armed, which reads as a delay of 0.
        QCOMPARE(f.status.recheckDelayMs(), 0);

        f.status.setBannerOnScreen(true);
        QCOMPARE(f.status.recheckDelayMs(), 40);
        QTRY_VERIFY_WITH_TIMEOUT(rechecks.size() >= 2, 10000);
        // Hiding the banner disarms at once; the 300 ms wait, longer than the cap, shows no timer
        // is left running.
        f.status.setBannerOnScreen(false);
        QCOMPARE(f.status.recheckDelayMs(), 0);
        const qsizetype seen = rechecks.size();
        QTest::qWait(300);
        QCOMPARE(rechecks.size(), seen);

        // Wanted again, the back-off restarts at 40 rather than where it had reached.
        f.status.setSignedIn(true);
        QCOMPARE(f.status.recheckDelayMs(), 40);
        f.status.setSignedIn(false);
        QCOMPARE(f.status.recheckDelayMs(), 0);

        // Once the failure is over nothing is re-checked, whoever looks.
        f.status.setBannerOnScreen(true);
        // The banner is still shown, yet success stops the re-checks.
        Q_EMIT f.api.networkOk();
        QVERIFY(f.status.online());
        QCOMPARE(f.status.recheckDelayMs(), 0);
    }

    void okWhileHealthyIsSilent()
    {
        Fixture f;
        LogCapture log;
        Q_EMIT f.api.networkOk();
        // Success while already online is neither a transition nor a log line.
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
        // An API success cannot override an OS verdict: only the Online row ends online, and every
        // other row shows one change from the fixture's Online start.
        Q_EMIT f.api.networkOk();
        QCOMPARE(f.status.online(), online);
        QCOMPARE(f.changed.size(), online ? 0 : 1);
    }

    void osReturningOnlineClearsAnApiFailure()
    {
        Fixture f;
        f.status.applyReachability(Reach::Disconnected);
        // The API failure arrives while the OS already reports the network as down.
        Q_EMIT f.api.networkError(QString());
        LogCapture log;
        // Coming back online also clears the API failure, as the logged apiFailing= false shows; 4
        // is the logged numeric value of Reach::Online.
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
        // Disconnected to Local keeps the verdict offline, so there is nothing to log or signal.
        f.status.applyReachability(Reach::Local);
        QVERIFY(log.lines().isEmpty());
        QCOMPARE(f.changed.size(), 0);
    }
};

// Runs under a QCoreApplication, which is enough for the timers and signals these tests use.
QTEST_GUILESS_MAIN(TestNetworkStatus)
#include "tst_networkstatus.moc"

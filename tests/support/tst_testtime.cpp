#include <QElapsedTimer>
#include <QTest>

// The tests' time factor as ctest runs this test (ZTL_TEST_TIME_FACTOR=10): a limit of 100 ms
// lasts a second, so a condition that holds only after 600 ms is still met, by every kind of
// wait the tests use; a wait still ends when its condition holds, not at its limit.
class TestTestTime : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void limitsAreStretched()
    {
        QCOMPARE(ztl::test::timeFactor(), 10.0);
        QCOMPARE(ztl::test::stretched(100), 1000);
        QCOMPARE(ztl::test::stretched(-1), -1);
        QCOMPARE(ztl::test::stretched(300000000), INT_MAX);
    }

    void everyKindOfWaitOutlastsItsOwnLimit()
    {
        QElapsedTimer clock;
        clock.start();
        QTRY_VERIFY_WITH_TIMEOUT(clock.elapsed() >= 600, 100);
        clock.restart();
        QTRY_COMPARE_WITH_TIMEOUT(clock.elapsed() >= 600, true, 100);
        clock.restart();
        QVERIFY(ztl::test::waitFor([&] { return clock.elapsed() >= 600; }, 100));
    }

    void aWaitEndsWhenItsConditionHolds()
    {
        QElapsedTimer clock;
        clock.start();
        QTRY_VERIFY_WITH_TIMEOUT(clock.elapsed() >= 50, 3000);
        QVERIFY(ztl::test::waitFor([&] { return clock.elapsed() >= 100; }, 3000));
        QCOMPARE_LT(clock.elapsed(), 15000);
    }
};

QTEST_GUILESS_MAIN(TestTestTime)
#include "tst_testtime.moc"

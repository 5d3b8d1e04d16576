// The offline banner against a service double of its own, on the port the build's API origin
// names, in a network namespace of its own: the double is stopped (its port refuses) and
// started again as a service that goes down and comes back. However long the outage, the
// banner goes within 15 s of the service's return; with nobody signed in, the service is
// re-checked only while the banner can be seen.
#include "Deployment.h"
#include "api/SessionData.h"
#include "api/ZtlApiClient.h"
#include "api/ZtlSession.h"
#include "app/App.h"
#include "app/NetworkStatus.h"
#include "tests/api/ServiceDouble.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

using ztl::App;
using ztl::NetworkStatus;

namespace {

const QString kControl = QStringLiteral(ZTL_SOURCE_DIR "/tests/service/ctl.sh");

int servicePort()
{
    return QUrl(QString::fromUtf8(ztl::deployment::apiUrl)).port(443);
}

QString runDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/service");
}

// Runs "ctl.sh start|stop"; the double's own limits bound it (15 s to answer, 5 s to stop).
bool control(const QString& command)
{
    QProcess ctl;
    ctl.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZTL_TEST_PKI"), QStringLiteral(ZTL_TEST_PKI_DIR));
    ctl.setProcessEnvironment(environment);
    QStringList args{command, runDir()};
    if (command == QLatin1String("start"))
        args << QString::number(servicePort()) << QStringLiteral("--quiet");
    ctl.start(kControl, args);
    return ctl.waitForFinished(ztl::test::stretched(60000)) && ctl.exitStatus() == QProcess::NormalExit
        && ctl.exitCode() == 0;
}

int probesReceived()
{
    return int(ServiceDouble(servicePort()).requests({}, QStringLiteral("discover_services.php")).size());
}

} // namespace

class TestOfflineRecheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QVERIFY(control(QStringLiteral("start"))); }
    void cleanup() { QVERIFY(control(QStringLiteral("stop"))); }

    // Signed in, through an outage long enough for the back-off to reach its cap.
    void bannerGoesWithinSecondsOfTheServicesReturn()
    {
        App app;
        app.network()->applyReachability(QNetworkInformation::Reachability::Online);
        ztl::SessionData record;
        record.email = QStringLiteral("away@zentaloop.test");
        app.session()->save(record);

        QVERIFY(control(QStringLiteral("stop")));
        app.api()->checkReachable();
        QTRY_VERIFY_WITH_TIMEOUT(!app.network()->online(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(app.network()->recheckDelayMs(), NetworkStatus::kMaxRecheckMs,
                                  40000);

        QVERIFY(control(QStringLiteral("start")));
        QElapsedTimer sinceReturn;
        sinceReturn.start();
        QTRY_VERIFY_WITH_TIMEOUT(app.network()->online(), 30000);
        const qint64 clearedMs = sinceReturn.elapsed();
        QVERIFY2(clearedMs <= 15000,
                 qPrintable(QStringLiteral("online %1 ms after the service was back").arg(clearedMs)));
        QVERIFY(probesReceived() >= 1);
    }

    // Signed out: nobody looks while the window is minimised, and nothing is sent; once the
    // sign-in page shows the banner again, the service is re-checked at once.
    void signedOutReChecksOnlyWhileTheBannerCanBeSeen()
    {
        App app;
        app.network()->applyReachability(QNetworkInformation::Reachability::Online);
        QVERIFY(control(QStringLiteral("stop")));
        app.api()->checkReachable();
        QTRY_VERIFY_WITH_TIMEOUT(!app.network()->online(), 10000);
        QCOMPARE(app.network()->recheckDelayMs(), 0);
        QVERIFY(control(QStringLiteral("start")));
        // Longer than the first two steps of the back-off: no re-check has gone out.
        QTest::qWait(NetworkStatus::kFirstRecheckMs * 3 + 500);
        QVERIFY(!app.network()->online());
        QCOMPARE(probesReceived(), 0);

        app.network()->setBannerOnScreen(true);
        QTRY_VERIFY_WITH_TIMEOUT(app.network()->online(), 10000);
        QCOMPARE(probesReceived(), 1);
    }
};

QTEST_GUILESS_MAIN(TestOfflineRecheck)
#include "tst_offlinerecheck.moc"

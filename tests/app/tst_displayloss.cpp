#include "AppProcess.h"
#include "XvfbDisplay.h"

#include <QFile>
#include <QTest>

#include <csignal>

// The X server ends under the window (a desktop session that ends), at varied moments of its
// start and its drawing, with either renderer: the program ends with status 1 and says so, never
// by a signal. It ends at once, destroying nothing while its threads still draw: its lock file
// stays behind, held by nobody, and the next start takes it over.
class TestDisplayLoss : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void endsInOrderWhenItsDisplayEnds_data()
    {
        QTest::addColumn<QString>("renderer"); // QT_QUICK_BACKEND, empty: Qt's default
        QTest::newRow("software renderer") << "software";
        QTest::newRow("default renderer") << "";
    }

    void endsInOrderWhenItsDisplayEnds()
    {
        QFETCH(QString, renderer);
        constexpr int kKills = 5;
        for (int kill = 0; kill < kKills; ++kill) {
            XvfbDisplay display;
            if (!display.start())
                QSKIP("Xvfb cannot be started here");
            AppProcess app;
            app.setEnv(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            app.setEnv(QStringLiteral("DISPLAY"), display.name());
            app.unsetEnv(QStringLiteral("WAYLAND_DISPLAY"));
            if (renderer.isEmpty())
                app.unsetEnv(QStringLiteral("QT_QUICK_BACKEND"));
            else
                app.setEnv(QStringLiteral("QT_QUICK_BACKEND"), renderer);
            auto p = app.start();
            QVERIFY(app.waitForLog(QStringLiteral("starting up"), 60000));
            // From just after the start to a window long drawn.
            QTest::qWait(300 + kill * 400);
            display.end();
            QVERIFY(p->waitForFinished(ztl::test::stretched(30000)));

            const QString errors = QString::fromUtf8(p->readAllStandardError());
            const QString round = QStringLiteral("kill %1: ").arg(kill + 1);
            QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 1,
                     qPrintable(round + QStringLiteral("status %1, ").arg(p->exitCode()) + errors));
            QVERIFY2(!errors.contains(QLatin1String("fatal signal")), qPrintable(round + errors));
            QVERIFY2(errors.contains(QStringLiteral("the X display is gone — Zentaloop ends")),
                     qPrintable(round + errors));
            QVERIFY2(app.log().contains(QLatin1String(" ERR [ztl.app] the X display is gone: Zentaloop ends")),
                     qPrintable(round + app.log()));
            QVERIFY2(QFile::exists(app.lockPath()), qPrintable(round + QStringLiteral("the lock file was removed")));

            // Only once: the next start is not kept out by what this one left.
            if (kill == 0) {
                auto selfTest = app.run({"--sip-test", "--sip-user", "1000", "--sip-pass", "pw",
                                         "--sip-domain", "rig.invalid", "--sip-wait", "1"},
                                        60000);
                QVERIFY2(app.log().contains(QStringLiteral("[sip-test] user=")),
                         qPrintable(QString::fromUtf8(selfTest->readAllStandardError())));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestDisplayLoss)
#include "tst_displayloss.moc"

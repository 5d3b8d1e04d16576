// The window's thread while a long history loads: the real history page over the real view
// model, fed by the service double (an account with ROWS calls and as many top-ups). A probe
// thread posts an event to the window's thread every 2 ms, one at a time, and notes how long
// each waited: the longest wait is the longest a click on another tab would have gone
// unanswered; after each load, the same over a sign-out. Run inside the service double's
// namespace, with bench/history_load.sh.
//
//   history_load_bench ROWS [RUNS]
#include "api/ZtlSession.h"
#include "app/App.h"
#include "viewmodels/HistoryVM.h"

#include "tests/api/ServiceDouble.h"

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <cstdio>
#include <thread>

namespace {

// Posts to the window's thread and notes each post's wait, the longest kept.
class StallProbe
{
public:
    StallProbe()
        : m_thread([this] { run(); })
    {
    }
    ~StallProbe()
    {
        m_stop = true;
        m_thread.join();
    }
    void reset()
    {
        m_longestNs = 0;
        m_over50 = 0;
        m_over100 = 0;
    }
    double longestMs() const { return m_longestNs / 1e6; }
    int over50() const { return m_over50; }
    int over100() const { return m_over100; }

private:
    void run()
    {
        QElapsedTimer clock;
        clock.start();
        while (!m_stop) {
            // Shared with the event, which may still be on its way when the probe stops.
            const auto answered = std::make_shared<std::atomic<bool>>(false);
            const qint64 posted = clock.nsecsElapsed();
            QMetaObject::invokeMethod(qApp, [answered] { *answered = true; }, Qt::QueuedConnection);
            while (!*answered && !m_stop)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            const qint64 waited = clock.nsecsElapsed() - posted;
            m_longestNs = std::max<qint64>(m_longestNs, waited);
            m_over50 += waited > 50'000'000;
            m_over100 += waited > 100'000'000;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_longestNs{0};
    std::atomic<int> m_over50{0};
    std::atomic<int> m_over100{0};
    std::thread m_thread;
};

bool loaded(ztl::HistoryVM* history, int rows)
{
    return !history->loadingCalls() && !history->loadingAirtime()
        && history->callsModel()->rowCount() == rows && history->airtimeModel()->rowCount() == rows;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    const int runs = argc > 2 ? QByteArray(argv[2]).toInt() : 3;

    ztl::App root;
    ServiceDouble service;
    ztl::SessionData session;
    session.email = service.createAccount(QStringLiteral("historyload"),
                                          QJsonObject{{"historyRows", rows}});
    session.password = QStringLiteral("pw-historyload");
    root.session()->save(session);
    ztl::HistoryVM* history = root.history();

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.rootContext()->setContextProperty(QStringLiteral("App"), &root);
    // The page starts hidden; showing it is what opening the History tab does.
    engine.loadData(R"(
        import QtQuick
        import Zentaloop
        Window {
            width: 900; height: 700; visible: true
            HistoryPage { objectName: "page"; anchors.fill: parent; visible: false }
        })");
    if (engine.rootObjects().isEmpty())
        return 1;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
    QObject* page = window->findChild<QObject*>(QStringLiteral("page"));
    QCoreApplication::processEvents();

    std::printf("%d calls and %d top-ups, %d runs\n", rows, rows, runs);
    std::printf("%-4s %14s %14s %16s %10s %10s %18s\n", "run", "first rows ms", "whole list ms",
                "longest stall ms", "stalls>50", "stalls>100", "sign-out stall ms");
    StallProbe probe;
    for (int run = 1; run <= runs; ++run) {
        // A fresh session each run, as a sign-in is: the lists are empty and fetched on show.
        root.session()->clear();
        root.session()->save(session);
        page->setProperty("visible", false);
        QCoreApplication::processEvents();
        probe.reset();
        QElapsedTimer clock;
        clock.start();
        qint64 firstRows = -1;
        QEventLoop wait;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &wait, [&] {
            if (firstRows < 0 && history->callsModel()->rowCount() > 0)
                firstRows = clock.elapsed();
            if (loaded(history, rows) || clock.elapsed() > 120000)
                wait.quit();
        });
        poll.start(5);
        page->setProperty("visible", true);
        wait.exec();
        const qint64 whole = clock.elapsed();
        if (!loaded(history, rows)) {
            std::fprintf(stderr, "the lists were not filled within 120 s\n");
            return 1;
        }
        const double loadStall = probe.longestMs();
        const int over50 = probe.over50();
        const int over100 = probe.over100();

        // The sign-out: the lists show nothing from its turn on; the longest stall is over the
        // second that follows, while what they held is let go of.
        probe.reset();
        root.session()->clear();
        if (history->callsModel()->rowCount() != 0 || history->airtimeModel()->rowCount() != 0) {
            std::fprintf(stderr, "the lists still showed rows after the sign-out\n");
            return 1;
        }
        QTest::qWait(1000);
        std::printf("%-4d %14lld %14lld %16.1f %10d %10d %18.1f\n", run,
                    static_cast<long long>(firstRows), static_cast<long long>(whole), loadStall,
                    over50, over100, probe.longestMs());
        std::fflush(stdout);
    }
    return 0;
}

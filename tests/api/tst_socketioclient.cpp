#include "api/SocketIoClient.h"

#include "tests/api/ServiceDouble.h"
#include "tests/api/TlsTestServer.h"
#include "tests/support/LogCapture.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUuid>

using ztl::SocketIoClient;

namespace {

QString uniqueLogin(const QString& tag)
{
    const QString unique = QUuid::createUuid().toString(QUuid::Id128).left(12);
    return QStringLiteral("%1-%2@push.test").arg(tag, unique);
}

// Every state the client passes through, with the time it entered it.
struct StateLog
{
    explicit StateLog(SocketIoClient& client)
    {
        clock.start();
        QObject::connect(&client, &SocketIoClient::stateChanged, &context, [this, &client] {
            entries.append({client.state(), clock.elapsed()});
        });
    }
    QList<qint64> times(SocketIoClient::State state) const
    {
        QList<qint64> out;
        for (const auto& entry : entries) {
            if (entry.first == state)
                out << entry.second;
        }
        return out;
    }
    QElapsedTimer clock;
    QList<QPair<SocketIoClient::State, qint64>> entries;
    QObject context; // ends the recording when the log goes
};

// How far behind this process's event loop has fallen: the most a 10 ms ticker was late. The
// bounds on the client's timers allow for it, so a machine that stops running the test for a
// while does not fail it, while on one that keeps running it a timer off by a step still shows.
class LoopLag
{
public:
    LoopLag()
    {
        ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticker, &QTimer::timeout, &ticker, [this] {
            const qint64 now = clock.elapsed();
            worst = qMax(worst, now - last - kTickMs);
            last = now;
        });
        clock.start();
        ticker.start(kTickMs);
    }

    // A wait measured around a timer of `ms`: Qt's default timers fire up to 5 % early or late;
    // `extraMs` is work around the timer that takes time of its own (a closing handshake).
    bool onTime(qint64 measured, int ms, int extraMs = 0) const
    {
        return measured >= ms * 94 / 100
               && measured <= ms * 105 / 100 + worst + kSlackMs + extraMs;
    }
    QString report(qint64 measured, int ms) const
    {
        return QStringLiteral("%1 ms for a %2 ms timer, with the loop up to %3 ms late")
            .arg(measured)
            .arg(ms)
            .arg(worst);
    }

private:
    static constexpr int kTickMs = 10;
    // Between a timer's expiry and the state change that records it.
    static constexpr int kSlackMs = 100;
    QTimer ticker;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 worst = 0;
};

} // namespace

class TestSocketIoClient : public QObject
{
    Q_OBJECT

private:
    ServiceDouble push{ServiceDouble::portFromRunDir(QStringLiteral(ZTL_BINARY_DIR "/push-run"))};

    QUrl origin() const
    {
        return QUrl(push.origin().replace(QLatin1String("https:"), QLatin1String("wss:")));
    }

    void settings(const QJsonObject& patch)
    {
        QJsonObject all{{"silent", false}, {"serverPings", false}, {"refuse", false},
                        {"pingInterval", 25000}, {"pingTimeout", 5000}};
        for (auto it = patch.begin(); it != patch.end(); ++it)
            all.insert(it.key(), it.value());
        push.post(QStringLiteral("push/settings"), all);
    }

    // The server's record of the connection that joined as this login.
    QJsonObject connectionOf(const QString& login)
    {
        const QJsonArray connections = push.get(QStringLiteral("push/connections")).toArray();
        for (const QJsonValue& connection : connections) {
            if (connection[QStringLiteral("logins")].toArray().contains(login))
                return connection.toObject();
        }
        return {};
    }

    QStringList framesFrom(const QString& sid)
    {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("kind"), QStringLiteral("in"));
        query.addQueryItem(QStringLiteral("sid"), sid);
        QStringList frames;
        for (const QJsonValue& entry : push.get(QStringLiteral("push/log"), query).toArray())
            frames << entry[QStringLiteral("frame")].toString();
        return frames;
    }

    void sendRaw(const QString& login, const QString& frame)
    {
        push.post(QStringLiteral("push/raw"), {{"frame", frame}, {"login", login}});
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(push.origin().section(':', -1).toInt() > 0, "no push double"); }
    void init() { settings({}); }

    // Open frame -> "40" -> the "system" event naming the user, escaped as JSON.
    void joinsAsTheUserAfterTheOpenFrame()
    {
        LogCapture log;
        const QString login = QStringLiteral("say\"hi\\") + uniqueLogin(QStringLiteral("join"));
        SocketIoClient client(origin(), nullptr);
        constexpr int backOff = 200;
        client.setBackOffMs(backOff, backOff);
        client.connectAs(login);
        QCOMPARE(client.state(), SocketIoClient::Connecting);
        QTRY_COMPARE_WITH_TIMEOUT(client.state(), SocketIoClient::Connected, 10000);
        QTRY_VERIFY(!connectionOf(login).isEmpty());

        const QString sid = connectionOf(login).value(QStringLiteral("sid")).toString();
        const QStringList frames = framesFrom(sid);
        QVERIFY(frames.size() >= 2);
        QCOMPARE(frames.at(0), QStringLiteral("40"));
        QCOMPARE(frames.at(1),
                 QStringLiteral("42[\"system\",{\"login\":\"say\\\"hi\\\\%1\"}]")
                     .arg(login.mid(7)));
        QTRY_COMPARE(log.count(QStringLiteral("ztl.socketio: Socket.IO connect ack")), 1);
        QCOMPARE(log.count(QStringLiteral(
                     "EIO open (pingInterval= 25000 , pingTimeout= 5000 ), sent connect + system")),
                 1);

        // A deliberate disconnection is final: no reconnection after the back-off, or later.
        client.disconnectFromHost();
        QCOMPARE(client.state(), SocketIoClient::Disconnected);
        QTRY_VERIFY(connectionOf(login).isEmpty());
        QTest::qWait(3 * backOff);
        QCOMPARE(client.state(), SocketIoClient::Disconnected);
    }

    void dispatchesOnlyTheUsersOwnEvents()
    {
        LogCapture log;
        const QString login = uniqueLogin(QStringLiteral("events"));
        SocketIoClient client(origin(), nullptr);
        QSignalSpy balance(&client, &SocketIoClient::balanceUpdated);
        QSignalSpy popup(&client, &SocketIoClient::popupReceived);
        QSignalSpy logout(&client, &SocketIoClient::forceLogout);
        client.connectAs(login);
        QTRY_VERIFY_WITH_TIMEOUT(!connectionOf(login).isEmpty(), 10000);

        // Someone else's events, and a name that differs only in case, go to nobody.
        const QString popupPayload =
            QStringLiteral("{\"action\":\"show_popup\",\"title\":\"x\",\"body\":\"x\"}");
        sendRaw(login, QStringLiteral("42[\"other@push.test\",%1]").arg(popupPayload));
        sendRaw(login, QStringLiteral("42[\"force_logout_other@push.test\",{}]"));
        sendRaw(login, QStringLiteral("42[\"%1\",%2]").arg(login.toUpper(), popupPayload));
        sendRaw(login, QStringLiteral("42[\"%1\",\"{not json\"]").arg(login));
        sendRaw(login, QStringLiteral("42{\"broken\""));
        push.post(QStringLiteral("push/raw"),
                  {{"frame", QStringLiteral("42[\"%1\",%2]").arg(login, popupPayload)},
                   {"login", login},
                   {"binary", true}});

        const QList<QJsonObject> updates = {
            {{"balance", "12.50"}, {"currency", "EUR"}, {"pass", "1"}, {"minused", 12},
             {"maxused", 60}},
            {{"balance", 3}, {"currency", 7}, {"pass", 2}, {"minused", "5"}, {"maxused", 1.5}},
            {{"balance", "lots"}, {"pass", "yes"}, {"minused", "x"}, {"maxused", 1e12}},
        };
        for (const QJsonObject& payload : updates) {
            push.post(QStringLiteral("push/event"),
                      {{"email", login}, {"event", "update_balance"}, {"payload", payload}});
        }
        push.post(QStringLiteral("push/event"),
                  {{"email", login},
                   {"event", "show_popup"},
                   {"payload", QJsonObject{{"title", "Hi"}, {"body", "Text"}}},
                   {"asString", true}});
        push.post(QStringLiteral("push/event"), {{"email", login}, {"event", "force_logout"}});

        QTRY_COMPARE_WITH_TIMEOUT(logout.size(), 1, 10000);
        QCOMPARE(popup.size(), 1);
        QCOMPARE(popup.at(0), (QVariantList{"Hi", "Text"}));
        QCOMPARE(balance.size(), 3);
        QCOMPARE(balance.at(0), (QVariantList{12.5, "EUR", true, 12, 60}));
        QCOMPARE(balance.at(1), (QVariantList{3.0, "", false, 5, 0}));
        QCOMPARE(balance.at(2), (QVariantList{0.0, "", false, 0, 0}));
        QCOMPARE(log.count(QStringLiteral("inner payload not parseable: \"{not json\"")), 1);
        QCOMPARE(log.count(QStringLiteral("malformed event:")), 1);
    }

    // A channel on which nothing arrives any more is closed and opened again.
    void watchdogClosesASilentChannel()
    {
        LogCapture log;
        // The double's own limit of silence (pingInterval + pingTimeout) stays far beyond the
        // client's ping pace, so that only the client ends this channel.
        constexpr int pingInterval = 300;
        constexpr int pingTimeout = 1200;
        constexpr int grace = 200;
        constexpr int period = pingInterval + pingTimeout + grace; // 5000 ms grace in the program
        constexpr int backOff = 500;
        settings({{"pingInterval", pingInterval}, {"pingTimeout", pingTimeout}, {"silent", true}});
        const QString login = uniqueLogin(QStringLiteral("watchdog"));
        SocketIoClient client(origin(), nullptr);
        client.setWatchdogGraceMs(grace);
        client.setBackOffMs(backOff, backOff);
        StateLog states(client);
        LoopLag lag;
        client.connectAs(login);
        QTRY_COMPARE_WITH_TIMEOUT(client.state(), SocketIoClient::Connected, 10000);
        const qint64 connectedAt = states.times(SocketIoClient::Connected).value(0);
        // An attempt made from now on may take one watchdog period.
        QCOMPARE(client.attemptLimitMs(), period);

        QTRY_COMPARE_WITH_TIMEOUT(states.times(SocketIoClient::Disconnected).size(), 1, 12000);
        const qint64 idle = states.times(SocketIoClient::Disconnected).at(0) - connectedAt;
        // The closing handshake waits for the double, which may run late on a busy machine.
        QVERIFY2(lag.onTime(idle, period, 2000), qPrintable(lag.report(idle, period)));
        QCOMPARE(log.count(QStringLiteral("watchdog timeout — server idle, reconnecting")), 1);

        settings({{"pingInterval", pingInterval}, {"pingTimeout", pingTimeout}});
        QTRY_COMPARE_WITH_TIMEOUT(states.times(SocketIoClient::Connected).size(), 2, 5000);
        const qint64 wait = states.times(SocketIoClient::Connecting).at(1)
                            - states.times(SocketIoClient::Disconnected).at(0);
        QVERIFY2(lag.onTime(wait, backOff), qPrintable(lag.report(wait, backOff)));
    }

    void backsOffWhileTheServerRefuses()
    {
        settings({{"refuse", "http"}});
        const QString login = uniqueLogin(QStringLiteral("backoff"));
        SocketIoClient client(origin(), nullptr);
        // 1 s doubling up to 30 s in the program; the same doubling, shorter, here.
        constexpr int backOff = 250;
        client.setBackOffMs(backOff, 4 * backOff);
        StateLog states(client);
        LoopLag lag;
        client.connectAs(login);
        QTRY_VERIFY_WITH_TIMEOUT(states.times(SocketIoClient::Connecting).size() >= 5, 15000);
        const auto connecting = states.times(SocketIoClient::Connecting);
        const auto disconnected = states.times(SocketIoClient::Disconnected);
        const QList<int> expected{backOff, 2 * backOff, 4 * backOff, 4 * backOff};
        for (int i = 0; i < expected.size(); ++i) {
            const qint64 wait = connecting.at(i + 1) - disconnected.at(i);
            QVERIFY2(lag.onTime(wait, expected.at(i)),
                     qPrintable(QStringLiteral("wait %1: ").arg(i)
                                + lag.report(wait, expected.at(i))));
        }

        // An open frame brings the next wait back to the first one.
        client.disconnectFromHost();
        settings({});
        client.connectAs(login);
        QTRY_COMPARE_WITH_TIMEOUT(client.state(), SocketIoClient::Connected, 10000);
        QTRY_VERIFY(!connectionOf(login).isEmpty());
        const int before = states.times(SocketIoClient::Disconnected).size();
        push.post(QStringLiteral("push/drop"), {{"mode", "close"}});
        QTRY_COMPARE_WITH_TIMEOUT(client.state(), SocketIoClient::Connected, 10000);
        const qint64 wait = states.times(SocketIoClient::Connecting).last()
                            - states.times(SocketIoClient::Disconnected).at(before);
        QVERIFY2(lag.onTime(wait, backOff), qPrintable(lag.report(wait, backOff)));
    }

    // A server whose certificate nobody vouches for is a failed attempt like any other.
    void refusesAnUntrustedServer()
    {
        QTemporaryDir dir;
        QString certFile;
        QString keyFile;
        QVERIFY(TlsTestServer::makeSelfSigned(dir.path(), &certFile, &keyFile));
        TlsTestServer server(certFile, keyFile, QHostAddress(QStringLiteral("127.0.0.1")));
        QVERIFY(server.listening());
        const QUrl url(QStringLiteral("wss://localhost:%1").arg(server.port()));
        SocketIoClient client(url, nullptr);
        client.setBackOffMs(100, 100);
        StateLog states(client);
        // Every failed attempt says why, at warning level.
        for (int attempt = 0; attempt < 2; ++attempt) {
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("^TLS errors: .*self-signed")));
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("^connection attempt failed: .+")));
        }
        client.connectAs(uniqueLogin(QStringLiteral("untrusted")));
        QTRY_COMPARE_WITH_TIMEOUT(states.times(SocketIoClient::Connecting).size(), 3, 10000);
        QCOMPARE(states.times(SocketIoClient::Connected).size(), 0);
        client.disconnectFromHost();
    }

    // A peer that accepts the connection and then says nothing: the attempt ends after its time
    // limit (the first watchdog period in the program) and is retried with the back-off.
    void anAttemptThatNeverOpensIsRetried()
    {
        LogCapture log;
        QTcpServer silent;
        QList<QTcpSocket*> held;
        connect(&silent, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket* peer = silent.nextPendingConnection())
                held << peer;
        });
        QVERIFY(silent.listen(QHostAddress(QStringLiteral("127.0.0.1"))));
        SocketIoClient client(QUrl(QStringLiteral("wss://127.0.0.1:%1").arg(silent.serverPort())),
                              nullptr);
        // 25000 + 5000 + 5000 ms, the watchdog period of an open frame with default values.
        QCOMPARE(client.attemptLimitMs(), 35000);
        constexpr int limit = 500;
        constexpr int backOff = 300;
        client.setAttemptLimitMs(limit);
        client.setBackOffMs(backOff, backOff);
        StateLog states(client);
        LoopLag lag;
        client.connectAs(uniqueLogin(QStringLiteral("silent")));
        QTRY_VERIFY(!held.isEmpty());

        QTRY_COMPARE_WITH_TIMEOUT(states.times(SocketIoClient::Connecting).size(), 2, 10000);
        const qint64 endedAt = states.times(SocketIoClient::Disconnected).value(0);
        const qint64 took = endedAt - states.times(SocketIoClient::Connecting).at(0);
        QVERIFY2(lag.onTime(took, limit), qPrintable(lag.report(took, limit)));
        const qint64 wait = states.times(SocketIoClient::Connecting).at(1) - endedAt;
        QVERIFY2(lag.onTime(wait, backOff), qPrintable(lag.report(wait, backOff)));
        QCOMPARE(log.count(QStringLiteral("connection attempt timed out after %1 ms").arg(limit)),
                 1);
        // The retry reaches the peer on a later turn of the loop.
        QTRY_COMPARE(held.size(), 2);
        client.disconnectFromHost();
        qDeleteAll(held);
    }

    // Registration may start the channel again while a reconnection waits; that wait must not
    // later reopen the socket and drop the fresh connection.
    void connectingCancelsAPendingReconnection()
    {
        settings({{"refuse", "http"}});
        const QString login = uniqueLogin(QStringLiteral("rearm"));
        SocketIoClient client(origin(), nullptr);
        constexpr int backOff = 400;
        client.setBackOffMs(backOff, 4 * backOff);
        StateLog states(client);
        client.connectAs(login);
        // Two failures: the pending reconnection waits twice the back-off.
        QTRY_COMPARE_WITH_TIMEOUT(states.times(SocketIoClient::Disconnected).size(), 2, 10000);
        settings({});
        client.connectAs(login);
        QCOMPARE(client.state(), SocketIoClient::Connecting);
        QTRY_COMPARE_WITH_TIMEOUT(client.state(), SocketIoClient::Connected, 10000);
        QTRY_VERIFY(!connectionOf(login).isEmpty());
        const QString sid = connectionOf(login).value(QStringLiteral("sid")).toString();

        // Well past the moment the pending reconnection was due.
        QTest::qWait(2 * 2 * backOff);
        QCOMPARE(states.times(SocketIoClient::Disconnected).size(), 2);
        QCOMPARE(client.state(), SocketIoClient::Connected);
        QCOMPARE(connectionOf(login).value(QStringLiteral("sid")).toString(), sid);
        QCOMPARE(framesFrom(sid).filter(QStringLiteral("\"system\"")).size(), 1);
        client.disconnectFromHost();
    }

    // The server closes a client it has not heard from for pingInterval + pingTimeout; the
    // client's own pings keep the channel up, and it still answers the server's pings.
    void staysConnectedByPinging()
    {
        // The double's pingTimeout is what a late ping may take beyond the pace: well above
        // anything a busy machine adds.
        constexpr int pingInterval = 250;
        constexpr int pingTimeout = 1500;
        settings({{"pingInterval", pingInterval}, {"pingTimeout", pingTimeout}});
        const QString login = uniqueLogin(QStringLiteral("pings"));
        SocketIoClient client(origin(), nullptr);
        client.connectAs(login);
        QTRY_COMPARE_WITH_TIMEOUT(client.state(), SocketIoClient::Connected, 10000);
        QTRY_VERIFY(!connectionOf(login).isEmpty());
        const QString sid = connectionOf(login).value(QStringLiteral("sid")).toString();
        QSignalSpy stateChanged(&client, &SocketIoClient::stateChanged);

        // The last of these pings arrives after the silence the double allows from the
        // client's frames before them: only the pings can have kept the channel open.
        constexpr int pings = (pingInterval + pingTimeout) / pingInterval + 2;
        QTRY_VERIFY_WITH_TIMEOUT(framesFrom(sid).count(QStringLiteral("2")) >= pings, 20000);
        QCOMPARE(stateChanged.size(), 0);
        QCOMPARE(connectionOf(login).value(QStringLiteral("sid")).toString(), sid);

        settings({{"pingInterval", pingInterval}, {"pingTimeout", pingTimeout},
                  {"serverPings", true}});
        QTRY_VERIFY_WITH_TIMEOUT(framesFrom(sid).contains(QStringLiteral("3")), 5000);
        QCOMPARE(stateChanged.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestSocketIoClient)
#include "tst_socketioclient.moc"

/*
 * Keeps one WebSocket connection to a push server and speaks Engine.IO 3 and Socket.IO frames over
 * it. connectAs stores the login and opens the socket. When the server's open frame arrives,
 * handleOpen arms a watchdog from the server's ping pace, joins with a "40" frame, announces the
 * login in a "system" event and starts the client's own pings. Every incoming frame re-arms the
 * watchdog; events named after the login become balance or popup signals, and "force_logout_" plus
 * the login becomes forceLogout. While a login is held, each disconnection schedules a retry with
 * a doubling delay, an attempt timer aborts attempts that never reach the open frame, and
 * disconnectFromHost clears the login to end all of this.
 */
#include "api/SocketIoClient.h"

#include "Deployment.h"
#include "api/ServiceTls.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QWebSocket>

#include <cmath>
#include <limits>

namespace ztl {

Q_LOGGING_CATEGORY(lcSocketIo, "ztl.socketio")

namespace {

constexpr int kInitialReconnectDelayMs = 1000;
constexpr int kMaxReconnectDelayMs = 30000;
constexpr int kDefaultPingInterval = 25000;
constexpr int kDefaultPingTimeout = 5000;
// The extra silence allowed beyond the server's interval plus timeout before the watchdog gives
// up.
constexpr int kWatchdogGraceMs = 5000;

// A JSON number as a positive whole number of milliseconds, or the fallback.
int wholeNumber(const QJsonValue& value, int fallback)
{
    // Example: 25000 passes through, while 2.5, -1, text or a missing member give the fallback; 0
    // also passes, and handleOpen deals with it.
    if (!value.isDouble())
        return fallback;
    const double number = value.toDouble();
    if (number != std::floor(number) || number < 0
        || number > std::numeric_limits<int>::max())
        return fallback;
    return static_cast<int>(number);
}

// The login as it stands between the quotes of a JSON string.
QString jsonEscaped(const QString& text)
{
    // Example: the login a"b becomes ["a\"b"] here, and stripping two characters at each end
    // leaves a\"b.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // "[\"…\"]" -> …
    return QString::fromUtf8(array.mid(2, array.size() - 4));
}

} // namespace

SocketIoClient::SocketIoClient(QObject* parent)
    : SocketIoClient(QUrl(QString::fromUtf8(deployment::pushUrl)), parent)
{
}

SocketIoClient::SocketIoClient(const QUrl& pushOrigin, QObject* parent)
    : QObject(parent)
    , url(pushOrigin.toString(QUrl::StripTrailingSlash)
          + QStringLiteral("/socket.io/?EIO=3&transport=websocket"))
    , socket(new QWebSocket(QString(), QWebSocketProtocol::Version13, nullptr))
    , initialReconnectDelayMs(kInitialReconnectDelayMs)
    , maxReconnectDelayMs(kMaxReconnectDelayMs)
    , reconnectDelayMs(kInitialReconnectDelayMs)
    , watchdogGraceMs(kWatchdogGraceMs)
{
    socket->setSslConfiguration(serviceTlsConfiguration());
    // One-shot timers; the watchdog and the client ping repeat until they are stopped.
    reconnectTimer.setSingleShot(true);
    attemptTimer.setSingleShot(true);
    connect(socket, &QWebSocket::connected, this, &SocketIoClient::onSocketConnected);
    connect(socket, &QWebSocket::disconnected, this, &SocketIoClient::onSocketDisconnected);
    connect(socket, &QWebSocket::textMessageReceived, this, &SocketIoClient::onTextMessage);
    connect(&pingTimer, &QTimer::timeout, this, &SocketIoClient::onPingTimer);
    connect(&reconnectTimer, &QTimer::timeout, this, &SocketIoClient::onReconnectTimer);
    connect(&clientPingTimer, &QTimer::timeout, this, &SocketIoClient::onClientPingTimer);
    connect(&attemptTimer, &QTimer::timeout, this, &SocketIoClient::onAttemptTimer);
    connect(socket, &QWebSocket::sslErrors, this, &SocketIoClient::onSslErrors);
}

// The current delay is reset too, so the new start value applies to the very next retry.
void SocketIoClient::setBackOffMs(int initialMs, int maxMs)
{
    initialReconnectDelayMs = initialMs;
    maxReconnectDelayMs = maxMs;
    reconnectDelayMs = initialMs;
}

SocketIoClient::~SocketIoClient()
{
    // The socket's last signals must not reach a half-destroyed object.
    socket->disconnect(this);
    // Stops every timer and closes the socket with the login cleared, so nothing gets rescheduled.
    disconnectFromHost();
    delete socket;
}

void SocketIoClient::setState(State state)
{
    // stateChanged fires only on a real change.
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged();
}

// Unless set: the watchdog's period, or the one the first open frame would give with the
// defaults.
int SocketIoClient::attemptLimitMs() const
{
    if (attemptLimitOverrideMs)
        return *attemptLimitOverrideMs;
    // QTimer's interval stays 0 until handleOpen first sets it, and it stays set after stop; with
    // the defaults this comes to 25000 + 5000 + 5000 = 35000.
    return pingTimer.interval() > 0
               ? pingTimer.interval()
               : kDefaultPingInterval + kDefaultPingTimeout + watchdogGraceMs;
}

// Every attempt, first or repeated: a pending reconnection would reopen the socket and drop
// the connection this one makes.
void SocketIoClient::openSocket()
{
    reconnectTimer.stop();
    // Started before the open, so a peer that accepts and then stays silent is still cut off.
    attemptTimer.start(attemptLimitMs());
    socket->open(url);
}

void SocketIoClient::connectAs(const QString& email)
{
    if (email.isEmpty())
        return;
    // The login is replaced even while a connection is live: events are matched against it at
    // once, while the "system" event carries it only from the next open frame.
    login = email;
    if (m_state == Connecting || m_state == Connected)
        return;
    setState(Connecting);
    qCInfo(lcSocketIo) << "connecting to" << url.toString();
    openSocket();
}

void SocketIoClient::disconnectFromHost()
{
    // Cleared first, so the disconnection the close causes, and any timer already queued, find no
    // login and schedule nothing.
    login.clear();
    pingTimer.stop();
    reconnectTimer.stop();
    clientPingTimer.stop();
    attemptTimer.stop();
    // An unconnected socket is not closed again.
    if (socket->state() != QAbstractSocket::UnconnectedState)
        socket->close(QWebSocketProtocol::CloseCodeNormal, QString());
    setState(Disconnected);
}

void SocketIoClient::onSocketConnected()
{
    qCInfo(lcSocketIo) << "websocket connected — waiting for EIO open frame";
}

void SocketIoClient::onSocketDisconnected()
{
    qCInfo(lcSocketIo) << "websocket disconnected:" << socket->closeReason();
    // Still Connecting means the socket closed before any open frame, that is, a failed attempt.
    if (m_state == Connecting)
        qCWarning(lcSocketIo) << "connection attempt failed:" << socket->errorString();
    pingTimer.stop();
    clientPingTimer.stop();
    attemptTimer.stop();
    setState(Disconnected);
    if (login.isEmpty())
        return;
    // Example with the defaults: retries wait 1, 2, 4, 8 and 16 s, then 30 s each time, since 32 s
    // is capped; handleOpen resets the delay.
    reconnectTimer.start(reconnectDelayMs);
    reconnectDelayMs = qMin(reconnectDelayMs * 2, maxReconnectDelayMs);
}

void SocketIoClient::onTextMessage(const QString& message)
{
    if (message.isEmpty())
        return;
    // Any frame counts as a sign of life, and start() restarts the countdown from zero. The
    // interval is 0 until the first open frame, so nothing is armed before it.
    if (pingTimer.interval() > 0)
        pingTimer.start();

    // Engine.IO types: 0 is open, and 2 is a server ping answered with 3. Type 4 is a message
    // whose next character is the Socket.IO packet type: 0 for connect ack, 2 for event. Other
    // frames, a server pong included, only re-arm the watchdog.
    const QChar type = message.at(0);
    if (type == QLatin1Char('0')) {
        handleOpen(message.mid(1));
    } else if (type == QLatin1Char('2')) {
        socket->sendTextMessage(QStringLiteral("3"));
    } else if (type == QLatin1Char('4') && message.size() > 1) {
        const QChar packet = message.at(1);
        if (packet == QLatin1Char('0'))
            qCInfo(lcSocketIo) << "Socket.IO connect ack";
        else if (packet == QLatin1Char('2'))
            handleEvent(message.mid(2));
    }
}

void SocketIoClient::handleOpen(const QString& json)
{
    int interval = kDefaultPingInterval;
    int timeout = kDefaultPingTimeout;
    // Unparseable or non-object JSON leaves both defaults in place.
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8());
    if (document.isObject()) {
        const QJsonObject object = document.object();
        interval = wholeNumber(object.value(QLatin1String("pingInterval")), kDefaultPingInterval);
        timeout = wholeNumber(object.value(QLatin1String("pingTimeout")), kDefaultPingTimeout);
    }
    // Summed in 64 bits because two values near the int limit would overflow an int; the result is
    // clamped to that limit before the timer takes it.
    const qint64 watchdog = qint64(interval) + timeout + watchdogGraceMs;
    // The attempt has reached its open frame, so its time limit no longer applies.
    attemptTimer.stop();
    pingTimer.start(int(qMin<qint64>(watchdog, std::numeric_limits<int>::max())));
    // Joins the default namespace before the "system" event is sent.
    socket->sendTextMessage(QStringLiteral("40"));
    setState(Connected);
    // A successful open restarts the back-off at its initial value.
    reconnectDelayMs = initialReconnectDelayMs;
    sendSystemEvent();
    // A zero interval would ping in a busy loop; such a server gets the default pace.
    clientPingTimer.start(interval > 0 ? interval : kDefaultPingInterval);
    qCInfo(lcSocketIo) << "EIO open (pingInterval=" << interval << ", pingTimeout=" << timeout
                       << "), sent connect + system";
}

void SocketIoClient::sendSystemEvent()
{
    // Escaping keeps quotes and backslashes in the login from breaking the JSON; the frame sent is
    // 42["system",{"login":"..."}].
    const QString payload = QStringLiteral("{\"login\":\"%1\"}").arg(jsonEscaped(login));
    socket->sendTextMessage(QStringLiteral("42[\"%1\",%2]").arg(QStringLiteral("system"), payload));
}

void SocketIoClient::handleEvent(const QString& json)
{
    QJsonParseError error;
    // The text after "42", expected to be a JSON array of an event name and a payload.
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        qCWarning(lcSocketIo) << "malformed event:" << json << error.errorString();
        return;
    }
    const QJsonArray array = document.array();
    if (array.isEmpty())
        return;
    // A name that is not a string reads as empty.
    const QString name = array.at(0).toString();
    const QJsonValue payload = array.size() > 1 ? array.at(1) : QJsonValue(QJsonValue::Null);

    // The payload may be an object or a string holding the JSON of one; any other kind is dropped
    // silently.
    if (name == login) {
        if (payload.isObject()) {
            handleUserEvent(payload.toObject());
        } else if (payload.isString()) {
            const QJsonDocument inner = QJsonDocument::fromJson(payload.toString().toUtf8());
            if (!inner.isObject()) {
                qCWarning(lcSocketIo) << "inner payload not parseable:" << payload.toString();
                return;
            }
            handleUserEvent(inner.object());
        }
        return;
    }
    // A forced sign-out arrives as a separate event whose name appends the login.
    if (name == QStringLiteral("force_logout_") + login)
        Q_EMIT forceLogout();
}

void SocketIoClient::handleUserEvent(const QJsonObject& payload)
{
    const QString action = payload.value(QLatin1String("action")).toString();
    if (action == QLatin1String("update_balance")) {
        const QJsonValue balanceValue = payload.value(QLatin1String("balance"));
        // The balance may arrive as a number or as text; text that does not read as a number gives
        // 0.
        const double balance = balanceValue.isDouble()
                                   ? balanceValue.toDouble()
                                   : balanceValue.toVariant().toString().toDouble();
        // pass is true only when the field reads as exactly 1.
        Q_EMIT balanceUpdated(balance, payload.value(QLatin1String("currency")).toString(),
                              intField(payload.value(QLatin1String("pass"))) == 1,
                              intField(payload.value(QLatin1String("minused"))),
                              intField(payload.value(QLatin1String("maxused"))));
    } else if (action == QLatin1String("show_popup")) {
        Q_EMIT popupReceived(payload.value(QLatin1String("title")).toString(),
                             payload.value(QLatin1String("body")).toString());
    }
}

int SocketIoClient::intField(const QJsonValue& value)
{
    // Example: 3 gives 3, while 2.5 or a value beyond the int range gives 0; the text "12" gives
    // 12, and "1.5" or a missing member gives 0.
    if (value.isDouble()) {
        const double number = value.toDouble();
        if (number != std::floor(number) || number < std::numeric_limits<int>::min()
            || number > std::numeric_limits<int>::max())
            return 0;
        return static_cast<int>(number);
    }
    bool ok = false;
    const int number = value.toVariant().toString().toInt(&ok, 10);
    return ok ? number : 0;
}

void SocketIoClient::onPingTimer()
{
    // Acts only on a live connection; the close leads to onSocketDisconnected, which schedules a
    // reconnect because the login is kept.
    if (m_state != Connected)
        return;
    qCWarning(lcSocketIo) << "watchdog timeout — server idle, reconnecting";
    // Stopped so that it cannot fire again while the socket closes.
    pingTimer.stop();
    socket->close(QWebSocketProtocol::CloseCodeNormal, QString());
}

void SocketIoClient::onClientPingTimer()
{
    // Pings go out only on an open channel.
    if (m_state == Connected)
        socket->sendTextMessage(QStringLiteral("2"));
}

// The TLS layer's reasons for refusing the server; the socket only reports that it closed.
void SocketIoClient::onSslErrors(const QList<QSslError>& errors)
{
    QStringList reasons;
    // Nothing here ignores the errors, so the handshake still fails; this only records why.
    for (const QSslError& error : errors)
        reasons << error.errorString();
    qCWarning(lcSocketIo) << "TLS errors:" << reasons.join(QStringLiteral("; "));
}

void SocketIoClient::onAttemptTimer()
{
    // A timeout that was already queued when the attempt ended is ignored.
    if (m_state != Connecting)
        return;
    qCWarning(lcSocketIo) << "connection attempt timed out after" << attemptTimer.interval()
                          << "ms";
    // abort drops the connection at once, without a closing handshake.
    socket->abort();
    // A socket still resolving or connecting ends without a disconnection of its own.
    if (m_state == Connecting)
        onSocketDisconnected();
}

void SocketIoClient::onReconnectTimer()
{
    // A sign-out between scheduling and firing leaves nothing to do.
    if (login.isEmpty())
        return;
    qCInfo(lcSocketIo) << "reconnecting…";
    setState(Connecting);
    openSocket();
}

} // namespace ztl

#pragma once

#include <QLoggingCategory>
#include <QList>
#include <QObject>
#include <QSslError>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <optional>

class QJsonObject;
class QJsonValue;
class QWebSocket;

namespace ztl {

Q_DECLARE_LOGGING_CATEGORY(lcSocketIo)

// The push channel: a Socket.IO (Engine.IO 3, WebSocket only) connection that joins as the
// signed-in user and turns the service's events into signals. A watchdog closes a channel that
// has gone silent, and it reconnects with a doubling delay while it has a login.
class SocketIoClient : public QObject
{
    Q_OBJECT
    Q_PROPERTY(State state READ state NOTIFY stateChanged)

public:
    enum State { Disconnected = 0, Connecting = 1, Connected = 2 };
    Q_ENUM(State)

    // Connects to the deployment's push host.
    explicit SocketIoClient(QObject* parent = nullptr);
    // Connects to the given origin ("wss://host:port"), e.g. a test server.
    SocketIoClient(const QUrl& pushOrigin, QObject* parent);
    ~SocketIoClient() override;

    State state() const { return m_state; }

    Q_INVOKABLE void connectAs(const QString& email);
    Q_INVOKABLE void disconnectFromHost();

    // The reconnection back-off (1 s doubling up to 30 s) and the silence allowed beyond the
    // server's ping pace (5 s); tests shorten them.
    void setBackOffMs(int initialMs, int maxMs);
    void setWatchdogGraceMs(int ms) { watchdogGraceMs = ms; }
    // How long an attempt may take to reach the open frame: one watchdog period unless set
    // (35 s before the first open frame with the program's values).
    void setAttemptLimitMs(int ms) { attemptLimitOverrideMs = ms; }
    int attemptLimitMs() const;

Q_SIGNALS:
    void stateChanged();
    void balanceUpdated(double balance, const QString& currency, bool pass, int minUsed,
                        int maxUsed);
    void popupReceived(const QString& title, const QString& body);
    void forceLogout();

private Q_SLOTS:
    void onSocketConnected();
    void onSocketDisconnected();
    void onTextMessage(const QString& message);
    void onPingTimer();
    void onReconnectTimer();
    void onClientPingTimer();
    void onAttemptTimer();
    void onSslErrors(const QList<QSslError>& errors);

private:
    void setState(State state);
    void openSocket();
    void handleOpen(const QString& json);
    void handleEvent(const QString& json);
    void handleUserEvent(const QJsonObject& payload);
    void sendSystemEvent();
    static int intField(const QJsonValue& value);

    QUrl url;
    QString login;
    QWebSocket* socket = nullptr;
    QTimer pingTimer;
    QTimer reconnectTimer;
    // Engine.IO 3 servers expect the client to ping; an unpinged server closes the channel.
    QTimer clientPingTimer;
    // Ends an attempt that never reaches the open frame (a peer that accepts and stays silent).
    QTimer attemptTimer;
    int initialReconnectDelayMs;
    int maxReconnectDelayMs;
    int reconnectDelayMs;
    int watchdogGraceMs;
    std::optional<int> attemptLimitOverrideMs;
    State m_state = Disconnected;
};

} // namespace ztl

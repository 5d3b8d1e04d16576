#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTcpSocket>

// One of the rig's far ends as the tests question it: its control socket, kept open so that no
// event it reports is missed (received DTMF digits in order, calls established and closed).
class FarEnd
{
public:
    explicit FarEnd(const QString& user);

    // Connected, and taken by the far end: every event it reports from now on reaches us.
    bool isConnected() const
    {
        return m_taken && m_socket.state() == QAbstractSocket::ConnectedState;
    }
    // Runs a menu command and returns its answer text; empty when refused or unanswered.
    QString command(const QString& command, const QString& params = {});
    // The "param" of every event of this type received so far, oldest first.
    QStringList events(const QString& type);

    // The calls the far end holds, one "[line N] ... STATE peer" line each.
    QStringList calls();
    // The media direction of its current call as it sees it ("sendrecv", "recvonly", ...).
    QString audioDirection();
    // The local port of its current call's audio (RTP), 0 without a call.
    int audioPort();
    // Packets the far end has received on its current call, from its jitter buffer.
    int receivedPackets();
    // Its statistics as of the last sender report it received: "rx" what it measured on our
    // stream ("jit", its receive jitter in µs), "tx" what our reports said of its stream.
    QJsonObject lastRtcpStats();

private:
    void read();
    // Sends a menu command; true once it is answered, with its text in ANSWER when accepted.
    bool ask(const QString& command, const QString& params, QString* answer);

    QTcpSocket m_socket;
    QByteArray m_buffer;
    QList<QJsonObject> m_messages;
    bool m_taken = false;
};

#include "FarEnd.h"

#include <QDebug>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>
#include <QUuid>

FarEnd::FarEnd(const QString& user)
{
    const int port = qEnvironmentVariableIntValue(qPrintable(QStringLiteral("RIG_CTL_") + user));
    m_socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    // The kernel completes a connection the far end has not taken yet, and the far end tells
    // its events only to connections it has taken: one stopped (SIGSTOP) before then would
    // tell its next event to no one. An answer to a command shows it has taken this one.
    m_taken = m_socket.waitForConnected(ztl::test::stretched(5000))
        && ask(QStringLiteral("listcalls"), {}, nullptr);
}

// The control socket speaks netstrings ("LEN:JSON,"), events and answers interleaved.
void FarEnd::read()
{
    m_buffer += m_socket.readAll();
    for (;;) {
        const qsizetype colon = m_buffer.indexOf(':');
        if (colon < 0)
            return;
        const qsizetype size = m_buffer.left(colon).toLongLong();
        if (m_buffer.size() < colon + 1 + size + 1)
            return;
        m_messages << QJsonDocument::fromJson(m_buffer.mid(colon + 1, size)).object();
        m_buffer.remove(0, colon + 1 + size + 1);
    }
}

QString FarEnd::command(const QString& command, const QString& params)
{
    QString answer;
    if (!ask(command, params, &answer))
        qWarning().noquote() << "far end: no answer to" << command << params << "within 30 s";
    return answer;
}

bool FarEnd::ask(const QString& command, const QString& params, QString* answer)
{
    const QString token = QUuid::createUuid().toString(QUuid::Id128);
    const QByteArray body = QJsonDocument(QJsonObject{{"command", command},
                                                      {"params", params},
                                                      {"token", token}})
                                .toJson(QJsonDocument::Compact);
    m_socket.write(QByteArray::number(body.size()) + ':' + body + ',');
    bool answered = false;
    return ztl::test::waitFor(
        [&] {
            read();
            for (const QJsonObject& message : std::as_const(m_messages)) {
                if (message.value("response").toBool() && message.value("token") == token) {
                    answered = true;
                    if (answer && message.value("ok").toBool())
                        *answer = message.value("data").toString();
                }
            }
            return answered;
        },
        30000);
}

QStringList FarEnd::events(const QString& type)
{
    read();
    QStringList params;
    for (const QJsonObject& message : std::as_const(m_messages)) {
        if (message.value("event").toBool() && message.value("type") == type)
            params << message.value("param").toString();
    }
    return params;
}

QStringList FarEnd::calls()
{
    QStringList lines;
    for (const QString& line : command(QStringLiteral("listcalls")).split('\n')) {
        if (line.contains(QStringLiteral("[line ")))
            lines << line.simplified();
    }
    return lines;
}

QString FarEnd::audioDirection()
{
    static const QRegularExpression direction(QStringLiteral("audio dir=(\\w+)"));
    return direction.match(command(QStringLiteral("audio_debug"))).captured(1);
}

int FarEnd::audioPort()
{
    static const QRegularExpression local(QStringLiteral(" local: [^ ]*:(\\d+),"));
    return local.match(command(QStringLiteral("audio_debug"))).captured(1).toInt();
}

int FarEnd::receivedPackets()
{
    static const QRegularExpression put(QStringLiteral("seq_put=(\\d+)"));
    return put.match(command(QStringLiteral("audio_debug"))).captured(1).toInt();
}

QJsonObject FarEnd::lastRtcpStats()
{
    read();
    for (auto it = m_messages.crbegin(); it != m_messages.crend(); ++it) {
        if (it->value("event").toBool() && it->value("type") == QLatin1String("CALL_RTCP"))
            return it->value("rtcp_stats").toObject();
    }
    return {};
}

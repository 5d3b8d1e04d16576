#pragma once

#include <QList>
#include <QMutex>
#include <QString>

#include <utility>

namespace ztl {

// The request URIs of the last INVITEs the SIP stack received, by Call-ID. The stack's API
// gives a call's From and To but not its request URI, which is what says whom the registrar
// meant the call for; the stack writes each message it reads to its log, at its message level,
// and that is where this reads it. Fed from every thread the stack logs on.
class ReceivedInvites
{
public:
    // How many INVITEs are remembered; an incoming call is looked up as it is reported, within
    // the same turn of the stack that read it.
    static constexpr int kKept = 16;

    // Notes the INVITEs of one stack log message that reports bytes read from the network.
    void note(const QString& logMessage);
    // The request URI of the INVITE with this Call-ID, or empty when none was seen; forgotten
    // once read.
    QString take(const QString& callId);

    // Each INVITE of a message read from the network: its Call-ID and its request URI.
    static QList<std::pair<QString, QString>> parse(const QString& logMessage);

private:
    QMutex m_mutex;
    QList<std::pair<QString, QString>> m_seen;
};

} // namespace ztl

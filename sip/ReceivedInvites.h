#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

namespace ztl {

// The request URIs of the last INVITEs the SIP stack received, by Call-ID. The stack's API
// gives a call's From and To but not its request URI, which is what says whom the registrar
// meant the call for; the stack writes each read from the network to its log, at its message
// level, and that is where this reads it. A read may hold part of a message, or several: the
// reads of each connection are put together again as the stack itself does. The log keeps only
// the first 7 KB or so of a long read; the rest is counted by its length, so the messages that
// follow are still found, and an INVITE whose Call-ID fell in the part not kept is known by
// its request URI alone. Fed from every thread the stack logs on.
class ReceivedInvites
{
public:
    // How many INVITEs are remembered; an incoming call is looked up as it is reported, within
    // the same turn of the stack that read it.
    static constexpr int kKept = 16;
    // An INVITE whose Call-ID was not seen stands for the call reported this soon after it.
    static constexpr qint64 kUnnamedLifeMs = 1000;
    // The most a connection holds of a message not yet complete; more is not a SIP message.
    static constexpr qsizetype kLargestMessage = 256 * 1024;

    // Notes one stack log message: a report of bytes read from the network, or of a channel
    // that starts a connection anew or ends one (what it held of a message is dropped).
    void note(const QByteArray& logMessage);
    // The request URI of the INVITE with this Call-ID; failing that, of the one INVITE just
    // read whose Call-ID was not seen, if there is exactly one; empty otherwise. Forgotten
    // once read.
    QString take(const QString& callId);

    // Each INVITE among the messages at the start of what a connection read (Call-ID, empty
    // when it was not seen, and request URI); the messages are taken out of it, an unfinished
    // one is left. Bytes the log did not keep are zero bytes here.
    static QList<std::pair<QString, QString>> takeMessages(QByteArray& stream);

private:
    struct Seen
    {
        QString callId;
        QString requestUri;
        QElapsedTimer age;
    };

    QMutex m_mutex;
    // By channel, what it read of a message not yet complete.
    QHash<QString, QByteArray> m_streams;
    QList<Seen> m_seen;
};

} // namespace ztl

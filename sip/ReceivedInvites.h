#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

namespace ztl {

// The request URIs of the last INVITEs the SIP stack received, each by its transaction (Call-ID
// and top Via branch: the branches of a forked call share their Call-ID). The stack's API gives
// a call's From and To but not its request URI, which is what says whom the registrar meant the
// call for; the stack writes each read from the network to its log, at its message level, and
// that is where this reads it. Where one message ends the stack says too ("N bytes parsed" for
// its header section, then its body read in full), so what a connection read is held until
// then, however long it takes. The log keeps only the first 7 KB or so of a read (the rest is
// counted by its length) and nothing of a first read of a message of 20 bytes or fewer: a
// header the log did not keep is not known, and a message whose start it did not keep is known
// from the rest of its request line. Fed from every thread the stack logs on.
class ReceivedInvites
{
public:
    // How many INVITEs are remembered; an incoming call is looked up as it is reported, within
    // the same turn of the stack that read it.
    static constexpr int kKept = 16;
    // An INVITE whose Call-ID and branch were both not seen stands for the call reported this
    // soon after the INVITE was complete.
    static constexpr qint64 kUnnamedLifeMs = 1000;
    // The most a connection holds of a message not yet complete; more is not a SIP message.
    static constexpr qsizetype kLargestMessage = 256 * 1024;

    // What was seen of a request URI: all of it, or only its end (the start of the message was
    // in a read the log left out).
    struct RequestUri
    {
        QString text;
        bool whole = false;

        // The value of one of its parameters ("line"), when the part seen holds it whole;
        // empty otherwise.
        QString parameter(const QString& name) const;
    };

    // The branch of a Via header's value (its first, when it holds several): what names a
    // transaction.
    static QString branchOf(const QString& via);

    // Notes one stack log message: a report of bytes read from the network, of a message the
    // stack framed, or of a channel that starts a connection anew or ends one (what it held of
    // a message is dropped).
    void note(const QByteArray& logMessage);
    // The request URI of the INVITE of this transaction. A Call-ID or branch not seen in the
    // INVITE matches any, as long as one INVITE alone matches; an INVITE whose Call-ID and
    // branch were both not seen stands for any call for kUnnamedLifeMs, if it is the only one.
    // Empty when none matches. Forgotten once read.
    RequestUri take(const QString& callId, const QString& branch);

private:
    struct Seen
    {
        QString callId;
        QString branch;
        RequestUri requestUri;
        QString channel;
        QElapsedTimer age;
    };
    // What a channel read that the stack has not framed yet, and whether the last message it
    // framed was an INVITE (the last one seen), which is complete once its body is.
    struct Stream
    {
        QByteArray bytes;
        bool inviteFramed = false;
    };

    void frame(const QString& channel, qsizetype headerSize);

    QMutex m_mutex;
    QHash<QString, Stream> m_streams;
    QList<Seen> m_seen;
};

} // namespace ztl

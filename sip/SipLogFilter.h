#pragma once

#include <QByteArray>
#include <QString>

namespace ztl {

// The rules of the SIP stack log "pjsip.log": which level the stack logs at, what reaches the
// console, and how a stack message is cleaned before it is written. Pure functions, so the
// rules hold on every thread the stack logs from.
class SipLogFilter
{
public:
    // Below fatal: nothing of the stack reaches the console.
    static constexpr int kSilent = -1;

    struct Levels
    {
        int file = 3;
        int console = kSilent;
    };

    // ZTL_PJSIP_LOG_LEVEL: a decimal 0..5 sets both levels, for a developer who asks to see the
    // stack at work. Anything else keeps 3 for the file and shows nothing on the console: the
    // stack's warnings of an ordinary run (no sound card, a missing ring file) are the log's,
    // and the terminal keeps the program's own lines.
    static Levels fromEnvironment(const QByteArray& value);

    // 0 fatal, 1 error, 2 warning, 3 message, 4 trace, 5 debug.
    static constexpr int kFatal = 0;
    static constexpr int kDebug = 5;

    // Below level 4 a multi-line message (a SIP message or SDP dump) keeps its first line only;
    // at every level SRTP keys and digest credentials are masked.
    // The stack reports each read from the network as one message, "channel [0x…]: received
    // [N] new bytes from […]:" and the bytes. A read may end anywhere in a SIP message, a key
    // included, and the log itself keeps only the first 7 KB or so of a read and none of 20
    // bytes or fewer: what came before a read that does not begin a message is unknown, so the
    // piece of a line it begins with is masked whole.
    static QString clean(const QString& message, int fileLevel);
    static QString redact(const QString& text);
    // A stack report of bytes read from the network: the channel it names, the number of bytes
    // read, and where they begin in the report (-1 for any other message).
    struct ReadReport
    {
        QString channel;
        qsizetype size = 0;
        qsizetype bytesAt = -1;
    };
    static ReadReport readReport(const QString& message);
    // Whether bytes read begin a SIP message (a request or status line, after any empty lines
    // of keep-alive).
    static bool beginsMessage(const QString& bytes);
    // Whether a stack message reports hearing from the network: bytes read, or a connection
    // the far side accepted.
    static bool heardFromNetwork(const QString& message);
    // Whether a stack message reports a connection the system gave up on because nothing came
    // back from the peer for too long (its user time-out).
    static bool connectionTimedOut(const QString& message);
    // The channel a stack message reports starting a connection anew or ending one; empty for
    // any other message. The stack reuses a channel's name for its next connection.
    static QString channelRestart(const QString& message);
    // A stack report of how it framed a message it read: the header section it parsed (the
    // start line to the empty line, in bytes; the message is complete unless a body follows)
    // or the body it then read in full. -1 for the part not reported.
    struct FramingReport
    {
        QString channel;
        qsizetype headerSize = -1;
        qsizetype bodySize = -1;
    };
    static FramingReport framingReport(const QString& message);
    // Masks SRTP key material in every form the stack prints it, with the given mask.
    static QString redactKeys(const QString& text, const QString& mask);

    // Why the stack's TLS layer refused a server, from one of its log messages ("certificate
    // not trusted", "host name mismatch", …); empty when the message tells no such thing.
    static QString tlsFailure(const QString& message);
};

} // namespace ztl

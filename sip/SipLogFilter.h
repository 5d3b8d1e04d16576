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
    struct Levels
    {
        int file = 3;
        int console = 2;
    };

    // ZTL_PJSIP_LOG_LEVEL: a decimal 0..5 sets both levels; anything else keeps 3 and 2.
    static Levels fromEnvironment(const QByteArray& value);

    // 0 fatal, 1 error, 2 warning, 3 message, 4 trace, 5 debug.
    static constexpr int kFatal = 0;
    static constexpr int kDebug = 5;

    // Below level 4 a multi-line message (a SIP message or SDP dump) keeps its first line only;
    // at every level SRTP keys and digest credentials are masked.
    static QString clean(const QString& message, int fileLevel);
    static QString redact(const QString& text);
    // Masks SRTP key material in every form the stack prints it, with the given mask.
    static QString redactKeys(const QString& text, const QString& mask);

    // Why the stack's TLS layer refused a server, from one of its log messages ("certificate
    // not trusted", "host name mismatch", …); empty when the message tells no such thing.
    static QString tlsFailure(const QString& message);
};

} // namespace ztl

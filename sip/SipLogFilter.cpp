#include "sip/SipLogFilter.h"

#include <QRegularExpression>

namespace ztl {

SipLogFilter::Levels SipLogFilter::fromEnvironment(const QByteArray& value)
{
    bool ok = false;
    const int level = value.trimmed().isEmpty() ? -1 : value.trimmed().toInt(&ok, 10);
    if (ok && level >= kFatal && level <= kDebug)
        return Levels{level, level};
    return Levels{};
}

QString SipLogFilter::redactKeys(const QString& text, const QString& mask)
{
    // Every spelling in which the stack prints SRTP key material, at any level: the SDES key of
    // an a=crypto line or capability ("inline:<base64>"), the master key named when a crypto
    // line is chosen or cannot be used ("… master key <base64>"), the first and last byte of
    // the key handed to the media streams ("…_key(): key 2a..a0"), and a crypto attribute the
    // stack could not parse, which it quotes whole.
    static const QRegularExpression patterns[] = {
        QRegularExpression(QStringLiteral("(inline:)[^\\s|\"]+"),
                           QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral("(master[ _]key[ \\t]*[:=]?[ \\t]*)[^\\s|\",;]+"),
                           QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral("(\\bkey[ \\t]+)[0-9a-f]{2}\\.\\.[0-9a-f]{2}\\b"),
                           QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral("(crypto argument value )[^\\r\\n]*"),
                           QRegularExpression::CaseInsensitiveOption),
    };
    QString out = text;
    for (const QRegularExpression& pattern : patterns)
        out.replace(pattern, QStringLiteral("\\1") + mask);
    return out;
}

QString SipLogFilter::redact(const QString& text)
{
    // SRTP keys and the digest answers of the Authorization headers may not reach a file that
    // support asks users to send.
    static const QRegularExpression digest(
        QStringLiteral("^((?:Proxy-)?Authorization[ \\t]*:)[^\\r\\n]*"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    QString out = redactKeys(text, QStringLiteral("<redacted>"));
    out.replace(digest, QStringLiteral("\\1 <redacted>"));
    return out;
}

QString SipLogFilter::tlsFailure(const QString& message)
{
    // The stack lists each certificate of the server's chain with its verification flags, then
    // reports the failed handshake.
    static const QRegularExpression flags(QStringLiteral("Found certificate depth=\\[\\d+\\], flags=\\[([^\\]]*)\\]"));
    const QRegularExpressionMatch match = flags.match(message);
    if (match.hasMatch()) {
        const QString found = match.captured(1).toLower();
        static const std::pair<const char*, const char*> reasons[] = {
            {"not-trusted", "certificate not trusted"},
            {"cn-mismatch", "host name mismatch"},
            {"expired", "certificate expired"},
            {"revoked", "certificate revoked"},
        };
        QStringList named;
        for (const auto& [flag, reason] : reasons) {
            if (found.contains(QLatin1String(flag)))
                named << QLatin1String(reason);
        }
        if (named.isEmpty() && !found.trimmed().isEmpty())
            named << QStringLiteral("certificate rejected (%1)").arg(found.trimmed());
        return named.join(QStringLiteral(", "));
    }
    if (message.contains(QLatin1String("SSL handshake failed")))
        return message.contains(QLatin1String("Certificate verification failed"))
            ? QStringLiteral("certificate verification failed")
            : QStringLiteral("TLS handshake failed");
    return QString();
}

QString SipLogFilter::clean(const QString& message, int fileLevel)
{
    QString text = message;
    if (fileLevel < 4) {
        const qsizetype newline = text.indexOf(QLatin1Char('\n'));
        if (newline >= 0)
            text.truncate(newline);
    }
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    const qsizetype bytesAt = readReport(text).bytesAt;
    if (bytesAt >= 0 && !beginsMessage(text.mid(bytesAt))) {
        static const QRegularExpression firstLine(QStringLiteral("[^\\r\\n]*"));
        const QRegularExpressionMatch piece = firstLine.match(
            text, bytesAt, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
        text.replace(bytesAt, piece.capturedLength(), QStringLiteral("<redacted>"));
    }
    return redact(text);
}

SipLogFilter::ReadReport SipLogFilter::readReport(const QString& message)
{
    static const QRegularExpression report(QStringLiteral(
        "^channel \\[([^\\]]+)\\]: received \\[(\\d+)\\] new bytes from [^\\n]*\\n"));
    const QRegularExpressionMatch match = report.match(message);
    if (!match.hasMatch())
        return {};
    return {match.captured(1), match.captured(2).toLongLong(), match.capturedEnd(0)};
}

bool SipLogFilter::beginsMessage(const QString& bytes)
{
    static const QRegularExpression startLine(
        QStringLiteral("^[\\r\\n]*(?:[A-Za-z]+ \\S+ SIP/2\\.0|SIP/2\\.0 \\d{3}(?: [^\\r\\n]*)?)\\r?(?:\\n|$)"),
        QRegularExpression::CaseInsensitiveOption);
    return startLine.match(bytes).hasMatch();
}

namespace {

// "channel[0x…]: entering state READY"
QRegularExpressionMatch channelState(const QString& message)
{
    static const QRegularExpression state(
        QStringLiteral("^channel ?\\[([^\\]]+)\\]: entering state (\\w+)"));
    return state.match(message);
}

} // namespace

bool SipLogFilter::heardFromNetwork(const QString& message)
{
    return readReport(message).bytesAt >= 0
        || channelState(message).captured(2) == QLatin1String("READY");
}

bool SipLogFilter::connectionTimedOut(const QString& message)
{
    // The stack names the error of a failed read or write in the system's words (ETIMEDOUT).
    return message.contains(QLatin1String("Connection timed out"));
}

QString SipLogFilter::channelRestart(const QString& message)
{
    const QRegularExpressionMatch match = channelState(message);
    static const QStringList restarts{QStringLiteral("RES_IN_PROGRESS"),
                                      QStringLiteral("DISCONNECTED"), QStringLiteral("ERROR")};
    return restarts.contains(match.captured(2)) ? match.captured(1) : QString();
}

SipLogFilter::FramingReport SipLogFilter::framingReport(const QString& message)
{
    // "channel [0x…] [1234] bytes parsed", "channel [0x…] read [310] bytes of body from [h:p]"
    static const QRegularExpression framing(QStringLiteral(
        "^channel \\[([^\\]]+)\\] (?:\\[(\\d+)\\] bytes parsed|read \\[(\\d+)\\] bytes of body from )"));
    const QRegularExpressionMatch match = framing.match(message);
    if (!match.hasMatch())
        return {};
    const auto size = [&match](int group) {
        return match.hasCaptured(group) ? match.captured(group).toLongLong() : qsizetype(-1);
    };
    return {match.captured(1), size(2), size(3)};
}

} // namespace ztl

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

QString SipLogFilter::redact(const QString& text)
{
    // SDES keys travel as "inline:<base64>" in a=crypto lines; digest answers in the
    // Authorization headers. Neither may reach a file that support asks users to send.
    static const QRegularExpression srtpKey(QStringLiteral("(inline:)[^\\s|\"]+"));
    static const QRegularExpression digest(
        QStringLiteral("^((?:Proxy-)?Authorization[ \\t]*:)[^\\r\\n]*"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    QString out = text;
    out.replace(srtpKey, QStringLiteral("\\1<redacted>"));
    out.replace(digest, QStringLiteral("\\1 <redacted>"));
    return out;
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
    return redact(text);
}

} // namespace ztl

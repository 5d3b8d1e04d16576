#include "sip/ReceivedInvites.h"

#include <QMutexLocker>
#include <QRegularExpression>

namespace ztl {

QList<std::pair<QString, QString>> ReceivedInvites::parse(const QString& logMessage)
{
    QList<std::pair<QString, QString>> found;
    // The stack's report of a read: "channel [0x…]: received [N] new bytes from [TLS://…]:"
    // and the bytes, which may hold more than one message. What it sent is reported as "message
    // sent to" and is not for us.
    const qsizetype firstLineEnd = logMessage.indexOf(QLatin1Char('\n'));
    if (firstLineEnd < 0 || !logMessage.left(firstLineEnd).contains(QLatin1String("received [")))
        return found;
    static const QRegularExpression requestLine(
        QStringLiteral("^INVITE (\\S+) SIP/2\\.0\\r?$"), QRegularExpression::MultilineOption);
    // "Call-ID" or its compact form "i", in any letter case, up to the end of the headers.
    static const QRegularExpression callId(
        QStringLiteral("^(?:call-id|i)[ \\t]*:[ \\t]*(\\S+)[ \\t]*\\r?$"),
        QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression headersEnd(QStringLiteral("\\r?\\n\\r?\\n"));
    QRegularExpressionMatchIterator requests = requestLine.globalMatch(logMessage, firstLineEnd + 1);
    while (requests.hasNext()) {
        const QRegularExpressionMatch request = requests.next();
        const QRegularExpressionMatch end = headersEnd.match(logMessage, request.capturedEnd());
        const qsizetype headersStop = end.hasMatch() ? end.capturedStart() : logMessage.size();
        const QRegularExpressionMatch id = callId.match(logMessage, request.capturedEnd());
        if (id.hasMatch() && id.capturedStart() < headersStop)
            found.append({id.captured(1), request.captured(1)});
    }
    return found;
}

void ReceivedInvites::note(const QString& logMessage)
{
    if (!logMessage.contains(QLatin1String("INVITE ")))
        return;
    const QList<std::pair<QString, QString>> found = parse(logMessage);
    if (found.isEmpty())
        return;
    QMutexLocker lock(&m_mutex);
    for (const auto& entry : found) {
        m_seen.removeIf([&entry](const auto& seen) { return seen.first == entry.first; });
        m_seen.append(entry);
    }
    while (m_seen.size() > kKept)
        m_seen.removeFirst();
}

QString ReceivedInvites::take(const QString& callId)
{
    QMutexLocker lock(&m_mutex);
    for (qsizetype i = m_seen.size() - 1; i >= 0; --i) {
        if (m_seen.at(i).first == callId)
            return m_seen.takeAt(i).second;
    }
    return QString();
}

} // namespace ztl

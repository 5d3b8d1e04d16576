#include "sip/ReceivedInvites.h"

#include "sip/SipLogFilter.h"

#include <QMutexLocker>
#include <QRegularExpression>

namespace ztl {
namespace {

// Connections whose unfinished message is kept; more are connections long gone.
constexpr qsizetype kChannelsKept = 64;

// Where the header section of the message at the start of the stream ends, and how long the
// empty line that ends it is; -1 while it has not come in full.
std::pair<qsizetype, qsizetype> headerEnd(const QByteArray& stream)
{
    const qsizetype crlf = stream.indexOf("\r\n\r\n");
    const qsizetype lf = stream.indexOf("\n\n");
    if (crlf >= 0 && (lf < 0 || crlf < lf))
        return {crlf, 4};
    return {lf, lf >= 0 ? 2 : 0};
}

} // namespace

QList<std::pair<QString, QString>> ReceivedInvites::takeMessages(QByteArray& stream)
{
    static const QRegularExpression requestLine(QStringLiteral("^([A-Za-z]+) (\\S+) SIP/2\\.0\\r?$"),
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression folding(QStringLiteral("\\r?\\n[ \\t]+"));
    QList<std::pair<QString, QString>> found;
    for (;;) {
        if (!SipLogFilter::beginsMessage(QString::fromUtf8(stream.left(stream.indexOf('\n') + 1)))) {
            // Not (yet) the start of a message: a first line not in full, or bytes the log did
            // not hold (a read of a few bytes it leaves out) put it out of step; the next
            // message that starts a read of its own brings it back.
            if (stream.contains('\n') || stream.contains('\0'))
                stream.clear();
            break;
        }
        const auto [headEnd, separator] = headerEnd(stream);
        // The end of the headers in a part the log did not keep: this message cannot be
        // framed, nor anything after it on this connection until a read begins a message.
        const bool lost = headEnd < 0 && stream.contains('\0');
        if (headEnd < 0 && !lost)
            break;
        const QStringList lines = QString::fromUtf8(lost ? stream : stream.left(headEnd))
                                      .replace(folding, QStringLiteral(" "))
                                      .split(QLatin1Char('\n'));
        qsizetype contentLength = 0;
        QString callId;
        for (const QString& line : lines.mid(1)) {
            const qsizetype colon = line.indexOf(QLatin1Char(':'));
            if (colon < 0 || line.contains(QChar(0)))
                continue;
            const QString name = line.left(colon).trimmed().toLower();
            const QString value = line.mid(colon + 1).trimmed();
            if (name == QLatin1String("content-length") || name == QLatin1String("l"))
                contentLength = qMax<qsizetype>(0, value.toLongLong());
            else if (name == QLatin1String("call-id") || name == QLatin1String("i"))
                callId = value;
        }
        const qsizetype messageEnd = headEnd + separator + contentLength;
        if (!lost && stream.size() < messageEnd)
            break;
        const QRegularExpressionMatch request = requestLine.match(lines.constFirst());
        if (request.captured(1).compare(QLatin1String("INVITE"), Qt::CaseInsensitive) == 0)
            found.append({callId, request.captured(2)});
        if (lost) {
            stream.clear();
            break;
        }
        stream.remove(0, messageEnd);
        // Keep-alives (empty lines) come between messages.
        while (stream.startsWith('\r') || stream.startsWith('\n'))
            stream.remove(0, 1);
        if (stream.isEmpty())
            break;
    }
    if (stream.size() > kLargestMessage)
        stream.clear();
    return found;
}

void ReceivedInvites::note(const QByteArray& logMessage)
{
    const qsizetype firstLineEnd = logMessage.indexOf('\n');
    const QString firstLine =
        QString::fromUtf8(firstLineEnd < 0 ? logMessage : logMessage.left(firstLineEnd + 1));
    const SipLogFilter::ReadReport read = SipLogFilter::readReport(firstLine);
    QMutexLocker lock(&m_mutex);
    if (read.bytesAt < 0) {
        m_streams.remove(SipLogFilter::channelRestart(firstLine));
        return;
    }
    if (m_streams.size() >= kChannelsKept && !m_streams.contains(read.channel))
        m_streams.clear();
    QByteArray& stream = m_streams[read.channel];
    const QByteArray bytes = logMessage.mid(firstLineEnd + 1);
    stream += bytes;
    // The log keeps only the start of a long read: the rest is held in its place.
    if (bytes.size() < read.size)
        stream += QByteArray(read.size - bytes.size(), '\0');
    const QList<std::pair<QString, QString>> found = takeMessages(stream);
    if (stream.isEmpty())
        m_streams.remove(read.channel);
    for (const auto& [callId, requestUri] : found) {
        if (!callId.isEmpty())
            m_seen.removeIf([&callId](const Seen& seen) { return seen.callId == callId; });
        m_seen.append({callId, requestUri, QElapsedTimer()});
        m_seen.last().age.start();
    }
    while (m_seen.size() > kKept)
        m_seen.removeFirst();
}

QString ReceivedInvites::take(const QString& callId)
{
    QMutexLocker lock(&m_mutex);
    for (qsizetype i = m_seen.size() - 1; i >= 0; --i) {
        if (m_seen.at(i).callId == callId)
            return m_seen.takeAt(i).requestUri;
    }
    const auto unnamed = [](const Seen& seen) {
        return seen.callId.isEmpty() && !seen.age.hasExpired(kUnnamedLifeMs);
    };
    if (std::count_if(m_seen.cbegin(), m_seen.cend(), unnamed) != 1)
        return QString();
    return m_seen.takeAt(std::find_if(m_seen.cbegin(), m_seen.cend(), unnamed) - m_seen.cbegin())
        .requestUri;
}

} // namespace ztl

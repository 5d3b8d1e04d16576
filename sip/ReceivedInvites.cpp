#include "sip/ReceivedInvites.h"

#include "sip/SipLogFilter.h"

#include <QMutexLocker>
#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace ztl {
namespace {

// Connections whose unfinished message is kept; more are connections long gone.
constexpr qsizetype kChannelsKept = 64;
// The log says nothing of a first read of a message this long or shorter.
constexpr qsizetype kUnloggedRead = 20;

// What the header section of one message tells of an INVITE.
struct Header
{
    bool invite = false;
    QString callId;
    QString branch;
    ReceivedInvites::RequestUri requestUri;
};

// Reads a header section as the log kept it: bytes it did not keep are zero bytes, and a
// header that holds any is not known. When the start of the message is missing (headLost),
// its first line is what is left of the start line, if anything; the method is then the
// CSeq's, which a request carries too.
Header readHeader(const QByteArray& bytes, bool headLost)
{
    static const QRegularExpression folding(QStringLiteral("\\r?\\n[ \\t]+"));
    static const QRegularExpression requestLine(QStringLiteral("^([A-Za-z]+) (\\S+) SIP/2\\.0$"),
                                                QRegularExpression::CaseInsensitiveOption);
    // Whatever is left of a request line: the end of its method and its URI, or the end of
    // its URI alone.
    static const QRegularExpression requestLineEnd(QStringLiteral("^(?:\\S* )?(\\S+) SIP/2\\.0$"),
                                                   QRegularExpression::CaseInsensitiveOption);
    const QStringList lines =
        QString::fromUtf8(bytes).replace(folding, QStringLiteral(" ")).split(QLatin1Char('\n'));
    Header header;
    QString first = lines.constFirst();
    if (first.endsWith(QLatin1Char('\r')))
        first.chop(1);
    QString method;
    if (!first.contains(QChar(0))) {
        if (!headLost) {
            const QRegularExpressionMatch request = requestLine.match(first);
            method = request.captured(1);
            header.requestUri = {request.captured(2), request.hasMatch()};
        } else if (const QRegularExpressionMatch end = requestLineEnd.match(first); end.hasMatch()) {
            // Only a request line ends so; with a space before it, the URI is there in full.
            header.requestUri = {end.captured(1), end.capturedStart(1) > 0};
        }
    }
    if (header.requestUri.text.isEmpty())
        return header;
    bool viaSeen = false;
    for (const QString& line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0 || line.contains(QChar(0)))
            continue;
        const QString name = line.left(colon).trimmed().toLower();
        const QString value = line.mid(colon + 1).trimmed();
        if ((name == QLatin1String("call-id") || name == QLatin1String("i")) && header.callId.isEmpty()) {
            header.callId = value;
        } else if ((name == QLatin1String("via") || name == QLatin1String("v")) && !viaSeen) {
            // The top Via: its branch names the transaction.
            viaSeen = true;
            header.branch = ReceivedInvites::branchOf(value);
        } else if (name == QLatin1String("cseq")) {
            method = value.section(QLatin1Char(' '), 1, 1, QString::SectionSkipEmpty);
        }
    }
    header.invite = method.compare(QLatin1String("INVITE"), Qt::CaseInsensitive) == 0;
    return header;
}

// Whether a start line begins at this position of the stream.
bool beginsMessageAt(const QByteArray& stream, qsizetype at)
{
    const qsizetype lineEnd = stream.indexOf('\n', at);
    return SipLogFilter::beginsMessage(
        QString::fromUtf8(stream.mid(at, lineEnd < 0 ? -1 : lineEnd + 1 - at)));
}

} // namespace

QString ReceivedInvites::branchOf(const QString& via)
{
    static const QRegularExpression branch(QStringLiteral("^[^,]*?;\\s*branch\\s*=\\s*([^;,\\s]+)"),
                                           QRegularExpression::CaseInsensitiveOption);
    return branch.match(via).captured(1);
}

QString ReceivedInvites::RequestUri::parameter(const QString& name) const
{
    // The parameters follow the host, which follows the user part and its "@"; a URI seen
    // only in part without an "@" was cut in its host or parameters. The first piece before a
    // ";" is the host, or a parameter cut at its start.
    QStringView rest(text);
    const qsizetype at = rest.lastIndexOf(QLatin1Char('@'));
    if (at >= 0)
        rest = rest.mid(at + 1);
    else if (whole)
        rest = rest.mid(rest.indexOf(QLatin1Char(':')) + 1);
    rest = rest.left(rest.indexOf(QLatin1Char('?')));
    const QList<QStringView> pieces = rest.split(QLatin1Char(';'));
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const qsizetype equals = pieces.at(i).indexOf(QLatin1Char('='));
        if (equals > 0 && pieces.at(i).left(equals).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return pieces.at(i).mid(equals + 1).trimmed().toString();
    }
    return QString();
}

void ReceivedInvites::note(const QByteArray& logMessage)
{
    const qsizetype firstLineEnd = logMessage.indexOf('\n');
    const QString firstLine =
        QString::fromUtf8(firstLineEnd < 0 ? logMessage : logMessage.left(firstLineEnd + 1));
    const SipLogFilter::ReadReport read = SipLogFilter::readReport(firstLine);
    QMutexLocker lock(&m_mutex);
    if (read.bytesAt < 0) {
        const SipLogFilter::FramingReport framing = SipLogFilter::framingReport(firstLine);
        if (framing.headerSize >= 0) {
            frame(framing.channel, framing.headerSize);
        } else if (framing.bodySize >= 0) {
            Stream& stream = m_streams[framing.channel];
            if (stream.bytes.size() < framing.bodySize)
                stream.bytes.clear();
            else
                stream.bytes.remove(0, framing.bodySize);
            // The INVITE is complete now: its time starts again.
            if (std::exchange(stream.inviteFramed, false)) {
                const auto last = std::find_if(m_seen.rbegin(), m_seen.rend(), [&framing](const Seen& seen) {
                    return seen.channel == framing.channel;
                });
                if (last != m_seen.rend())
                    last->age.start();
            }
        } else {
            m_streams.remove(SipLogFilter::channelRestart(firstLine));
        }
        return;
    }
    if (m_streams.size() >= kChannelsKept && !m_streams.contains(read.channel))
        m_streams.clear();
    QByteArray& stream = m_streams[read.channel].bytes;
    const QByteArray bytes = logMessage.mid(firstLineEnd + 1);
    stream += bytes;
    // The log keeps only the start of a long read: the rest is held in its place.
    if (bytes.size() < read.size)
        stream += QByteArray(read.size - bytes.size(), '\0');
    if (stream.size() > kLargestMessage)
        stream.clear();
}

void ReceivedInvites::frame(const QString& channel, qsizetype headerSize)
{
    Stream& framed = m_streams[channel];
    QByteArray& stream = framed.bytes;
    framed.inviteFramed = false;
    // Where the header section the stack parsed lies in what the log showed of the stream: from
    // a start line, after the empty lines the stack skips, unless bytes are missing there. Else
    // it ends at an empty line: one that leaves the section a start line is where the message
    // was, and the stack threw away what came before it (bytes that began no message); one that
    // leaves no room for a start line ends a message whose start was in a read the log left
    // out.
    qsizetype start = 0;
    while (start < stream.size() && (stream.at(start) == '\r' || stream.at(start) == '\n'))
        ++start;
    qsizetype end = -1;
    if (beginsMessageAt(stream, start)) {
        const QByteArray section = stream.mid(start, headerSize);
        if (section.size() < headerSize || section.contains('\0') || section.endsWith("\r\n\r\n"))
            end = start + headerSize;
    }
    qsizetype lostHeadEnd = -1;
    for (qsizetype at = stream.indexOf("\r\n\r\n"); end < 0 && at >= 0;
         at = stream.indexOf("\r\n\r\n", at + 1)) {
        const qsizetype from = at + 4 - headerSize;
        if (from >= 0 && beginsMessageAt(stream, from)) {
            start = from;
            end = at + 4;
        } else if (from < 0 && lostHeadEnd < 0) {
            lostHeadEnd = at + 4;
            // No more is ever missing than a first read the log leaves out: a section short by
            // that little is this message, even when a later one (a forked branch of the same
            // size) would fit the size too.
            if (-from <= kUnloggedRead)
                break;
        }
    }
    const bool headLost = end < 0 && lostHeadEnd >= 0;
    if (headLost) {
        start = 0;
        end = lostHeadEnd;
    }
    if (end < 0) {
        // Nothing here tells where the message was: what is held is out of step.
        stream.clear();
        return;
    }
    const Header header = readHeader(stream.mid(start, end - start), headLost);
    stream.remove(0, end);
    if (!header.invite)
        return;
    if (!header.callId.isEmpty() || !header.branch.isEmpty()) {
        m_seen.removeIf([&header](const Seen& seen) {
            return seen.callId == header.callId && seen.branch == header.branch;
        });
    }
    m_seen.append({header.callId, header.branch, header.requestUri, channel, QElapsedTimer()});
    m_seen.last().age.start();
    framed.inviteFramed = true;
    while (m_seen.size() > kKept)
        m_seen.removeFirst();
}

ReceivedInvites::RequestUri ReceivedInvites::take(const QString& callId, const QString& branch)
{
    QMutexLocker lock(&m_mutex);
    // How well each INVITE matches: the number of keys seen on both sides and equal; -1 when
    // one differs, or when an INVITE that named neither has outlived its time.
    const auto compare = [](const QString& mine, const QString& theirs) {
        return mine.isEmpty() || theirs.isEmpty() ? 0 : mine == theirs ? 1 : -1;
    };
    const auto score = [&](const Seen& seen) {
        const int byCallId = compare(seen.callId, callId);
        const int byBranch = compare(seen.branch, branch);
        if (byCallId < 0 || byBranch < 0)
            return -1;
        const int equal = byCallId + byBranch;
        if (equal == 0 && (!seen.callId.isEmpty() || !seen.branch.isEmpty()
                           || seen.age.hasExpired(kUnnamedLifeMs)))
            return -1;
        return equal;
    };
    int best = -1;
    qsizetype found = -1;
    bool alone = false;
    for (qsizetype i = 0; i < m_seen.size(); ++i) {
        const int matched = score(m_seen.at(i));
        if (matched > best) {
            best = matched;
            found = i;
            alone = true;
        } else if (matched == best && best >= 0) {
            alone = false;
        }
    }
    if (found < 0 || !alone)
        return RequestUri();
    return m_seen.takeAt(found).requestUri;
}

} // namespace ztl

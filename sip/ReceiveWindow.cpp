/*
 * Keeps the samples of the last kSpanMs plus one older sample as their base. It also records when
 * RTP last grew and when any media last grew. A counter that goes back discards the old samples.
 */
#include "sip/ReceiveWindow.h"

#include "sip/SipCall.h"

namespace ztl {

void ReceiveWindow::restart(qint64 nowMs)
{
    m_samples.clear();
    m_lastRtpMs = nowMs;
    m_lastMediaMs = nowMs;
}

void ReceiveWindow::add(qint64 nowMs, const Counters& counters)
{
    if (!m_samples.isEmpty()) {
        const Counters& last = m_samples.constLast().counters;
        // After the restart, the new sample becomes the base.
        if (counters.rtpReceived < last.rtpReceived || counters.rtcpReceived < last.rtcpReceived) {
            restart(nowMs);
        } else {
            if (counters.rtpReceived > last.rtpReceived)
                m_lastRtpMs = nowMs;
            if (counters.rtpReceived > last.rtpReceived || counters.rtcpReceived > last.rtcpReceived)
                m_lastMediaMs = nowMs;
        }
    }
    m_samples.append({nowMs, counters});
    // The oldest sample kept is the last one at or before the span's start: the base of the
    // differences.
    while (m_samples.size() > 2 && m_samples.at(1).atMs <= nowMs - kSpanMs)
        m_samples.removeFirst();
}

double ReceiveWindow::lossPercent(qint64 nowMs) const
{
    // For example, with the last RTP at 10000 ms, a query at 12000 ms already reports 100.
    if (nowMs - m_lastRtpMs >= kRtpSilenceMs)
        return 100.0;
    if (m_samples.size() < 2)
        return 0.0;
    const Counters& first = m_samples.constFirst().counters;
    const Counters& last = m_samples.constLast().counters;
    // The lost counter can fall between samples, so it is clamped at zero.
    const qint64 lost = qMax<qint64>(0, last.rtpLost - first.rtpLost);
    return SipCall::lossPercent(last.rtpReceived - first.rtpReceived, quint64(lost));
}

qint64 ReceiveWindow::msWithoutMedia(qint64 nowMs) const
{
    return nowMs - m_lastMediaMs;
}

} // namespace ztl

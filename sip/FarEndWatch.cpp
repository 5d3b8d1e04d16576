#include "sip/FarEndWatch.h"

namespace ztl {

void FarEndWatch::restart(qint64 nowMs, bool held)
{
    m_held = held;
    m_rtcpSeen = false;
    m_rtcpBase = -1;
    m_window.restart(nowMs);
}

void FarEndWatch::add(qint64 nowMs, const ReceiveWindow::Counters& counters)
{
    const auto rtcp = qint64(counters.rtcpReceived);
    // Reports counted before the restart, or on a stream that has since been replaced (its
    // counter went back), say nothing about the far end now.
    if (m_rtcpBase < 0 || rtcp < m_rtcpBase) {
        m_rtcpBase = rtcp;
        m_rtcpSeen = false;
    } else if (rtcp > m_rtcpBase) {
        m_rtcpSeen = true;
    }
    m_window.add(nowMs, counters);
}

int FarEndWatch::silentSec(qint64 nowMs) const
{
    if (!m_rtcpSeen)
        return 0;
    return int(m_window.msWithoutMedia(nowMs) / 1000);
}

FarEndWatch::Verdict FarEndWatch::verdict(qint64 nowMs) const
{
    const qint64 silentSec = m_window.msWithoutMedia(nowMs) / 1000;
    if (m_rtcpSeen)
        return silentSec >= timeoutSec() ? Verdict::Gone : Verdict::Present;
    const int askAfterSec = m_held ? m_quietSpellSec : m_connectedTimeoutSec;
    return silentSec >= askAfterSec ? Verdict::Ask : Verdict::Present;
}

} // namespace ztl

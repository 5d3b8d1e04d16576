#include "sip/FarEndWatch.h"

namespace ztl {

void FarEndWatch::restart(qint64 nowMs, bool held)
{
    m_held = held;
    m_window.restart(nowMs);
}

void FarEndWatch::add(qint64 nowMs, const ReceiveWindow::Counters& counters)
{
    if (counters.rtcpReceived > 0)
        m_rtcpSeen = true;
    m_window.add(nowMs, counters);
}

int FarEndWatch::silentSec(qint64 nowMs) const
{
    if (m_held && !m_rtcpSeen)
        return 0;
    return int(m_window.msWithoutMedia(nowMs) / 1000);
}

} // namespace ztl

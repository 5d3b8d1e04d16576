/*
 * Sums how late each turn came past its interval and slack, and stalledMs() adds the stall under
 * way.
 */
#include "sip/TurnClock.h"

namespace ztl {

void TurnClock::due(qint64 nowMs, int intervalMs)
{
    m_stalledMs += lateBy(nowMs);
    m_lastTurnMs = nowMs;
    m_intervalMs = intervalMs;
}

void TurnClock::rest()
{
    m_lastTurnMs = -1;
}

qint64 TurnClock::stalledMs(qint64 nowMs) const
{
    return m_stalledMs + lateBy(nowMs);
}

qint64 TurnClock::lateBy(qint64 nowMs) const
{
    if (m_lastTurnMs < 0)
        return 0;
    // Last turn at 1000, interval 200, now 1900: 700 late.
    const qint64 late = nowMs - m_lastTurnMs - m_intervalMs;
    return late > kSlackMs ? late : 0;
}

} // namespace ztl

#pragma once

#include <QtGlobal>

namespace ztl {

// How long the stack went without a turn it was due: the thread it runs on was busy elsewhere
// (the window loading its pages), so nothing the network brought meanwhile could be read. A
// limit on an answer counts only the time the stack could read. Times are milliseconds of one
// monotonic clock, given by the caller.
class TurnClock
{
public:
    // A turn this much later than its interval asked is not yet a stall (a loaded machine).
    static constexpr qint64 kSlackMs = 500;

    // The next turn is due intervalMs after nowMs (the stack was just turned, or woken).
    void due(qint64 nowMs, int intervalMs);
    // The stack rests: no turn is due until the next one.
    void rest();
    // The time lost to stalls since the clock began, the one under way included.
    qint64 stalledMs(qint64 nowMs) const;

private:
    qint64 lateBy(qint64 nowMs) const;

    qint64 m_lastTurnMs = -1;
    int m_intervalMs = 0;
    qint64 m_stalledMs = 0;
};

} // namespace ztl

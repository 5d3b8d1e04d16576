#pragma once

#include "sip/ReceiveWindow.h"

namespace ztl {

// Whether a call's far end is still there, from what its audio stream receives (the stack's
// cumulative counters, sampled about once a second). A connected call that receives neither RTP
// nor RTCP for the connected time-out has lost its far end. A held call, whichever side holds
// it, carries no audio, but a far end that is there goes on sending RTCP reports: once it has
// been seen to send them on this call, a held call that receives nothing for the held time-out
// has lost it too. (A far end that never sends RTCP says nothing while held.) Times are
// milliseconds of one monotonic clock, given by the caller.
class FarEndWatch
{
public:
    static constexpr int kConnectedTimeoutSec = 30;
    static constexpr int kHeldTimeoutSec = 60;

    // Counts afresh from now, held or not: when the call connects, when a hold begins or ends,
    // and when the stream is not there to be sampled.
    void restart(qint64 nowMs, bool held);
    void add(qint64 nowMs, const ReceiveWindow::Counters& counters);

    bool held() const { return m_held; }
    // The share of packets lost lately (meaningful while audio flows).
    double lossPercent(qint64 nowMs) const { return m_window.lossPercent(nowMs); }
    // Whole seconds of silence that count against the far end.
    int silentSec(qint64 nowMs) const;
    // The time-out that applies now.
    int timeoutSec() const { return m_held ? m_heldTimeoutSec : m_connectedTimeoutSec; }
    // The silence has reached the time-out, at its very second.
    bool gone(qint64 nowMs) const { return silentSec(nowMs) >= timeoutSec(); }

    // Tests shorten them.
    void setConnectedTimeoutSec(int seconds) { m_connectedTimeoutSec = seconds; }
    void setHeldTimeoutSec(int seconds) { m_heldTimeoutSec = seconds; }

private:
    ReceiveWindow m_window;
    bool m_held = false;
    // The far end has sent RTCP on this call (kept across holds and new streams).
    bool m_rtcpSeen = false;
    int m_connectedTimeoutSec = kConnectedTimeoutSec;
    int m_heldTimeoutSec = kHeldTimeoutSec;
};

} // namespace ztl

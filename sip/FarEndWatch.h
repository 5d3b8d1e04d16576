#pragma once

#include "sip/ReceiveWindow.h"

namespace ztl {

// Whether a call's far end is still there, from what its audio stream receives (the stack's
// cumulative counters, sampled about once a second). Media alone can only tell for a far end
// that reports on the stream: once it has sent RTCP since the stream (re)started, a connected
// call that receives neither RTP nor RTCP for the connected time-out, or a held call that
// receives nothing for the held time-out, has lost it. A far end that sends no RTCP (many
// gateways), whose talk may pause without a packet, and whose held call is quiet by design,
// has to be asked at the SIP level instead: after the connected time-out of silence, or after
// a quiet spell on hold. Times are milliseconds of one monotonic clock, given by the caller.
class FarEndWatch
{
public:
    static constexpr int kConnectedTimeoutSec = 30;
    static constexpr int kHeldTimeoutSec = 60;
    static constexpr int kQuietSpellSec = 15;

    enum class Verdict { Present, Ask, Gone };

    // Counts afresh from now, held or not, and forgets what the far end sent before: when the
    // call connects, when a hold begins or ends, when the media is negotiated again (it may
    // now come from elsewhere), when the far end answered a question, and when the stream is
    // not there to be sampled.
    void restart(qint64 nowMs, bool held);
    void add(qint64 nowMs, const ReceiveWindow::Counters& counters);

    bool held() const { return m_held; }
    // The far end has sent RTCP since the last restart.
    bool reports() const { return m_rtcpSeen; }
    // The share of packets lost lately (meaningful while audio flows).
    double lossPercent(qint64 nowMs) const { return m_window.lossPercent(nowMs); }
    // Whole seconds of silence towards the media time-out: always 0 for a far end that has not
    // reported since the restart, whose silence ends nothing (it is asked instead).
    int silentSec(qint64 nowMs) const;
    // The time-out that applies now.
    int timeoutSec() const { return m_held ? m_heldTimeoutSec : m_connectedTimeoutSec; }
    // What the silence says now, at its very second: nothing yet, ask the far end, or gone.
    Verdict verdict(qint64 nowMs) const;

    // Tests shorten them.
    void setConnectedTimeoutSec(int seconds) { m_connectedTimeoutSec = seconds; }
    void setHeldTimeoutSec(int seconds) { m_heldTimeoutSec = seconds; }
    void setQuietSpellSec(int seconds) { m_quietSpellSec = seconds; }

private:
    ReceiveWindow m_window;
    bool m_held = false;
    bool m_rtcpSeen = false;
    // The RTCP counter at the first sample since the restart; -1 before it.
    qint64 m_rtcpBase = -1;
    int m_connectedTimeoutSec = kConnectedTimeoutSec;
    int m_heldTimeoutSec = kHeldTimeoutSec;
    int m_quietSpellSec = kQuietSpellSec;
};

} // namespace ztl

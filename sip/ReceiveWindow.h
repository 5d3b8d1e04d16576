#pragma once

#include <QList>
#include <QtGlobal>

namespace ztl {

// What arrived lately on a call's audio stream, from the stack's cumulative receive counters
// sampled about once a second: the share of packets lost over the last few seconds, and how
// long nothing at all (neither RTP nor RTCP) has come. Times are milliseconds of one
// monotonic clock, given by the caller.
class ReceiveWindow
{
public:
    struct Counters
    {
        quint64 rtpReceived = 0;
        qint64 rtpLost = 0;
        quint64 rtcpReceived = 0;
    };

    // The loss shown covers this much of the stream's recent past.
    static constexpr qint64 kSpanMs = 5000;
    // RTP that stops for this long counts as a stream that is wholly lost.
    static constexpr qint64 kRtpSilenceMs = 2000;

    // Starts afresh (the stream starts, restarts, or is held): `nowMs` counts as the time of
    // the last arrival, so no silence is counted from before it.
    void restart(qint64 nowMs);
    // One sample of the counters. A counter that went back means the stack began a new stream.
    void add(qint64 nowMs, const Counters& counters);

    // Percent of the packets lost over the span; 100 while no RTP has come for kRtpSilenceMs.
    double lossPercent(qint64 nowMs) const;
    // Time since the last RTP or RTCP packet arrived (or since the restart).
    qint64 msWithoutMedia(qint64 nowMs) const;

private:
    struct Sample
    {
        qint64 atMs;
        Counters counters;
    };

    QList<Sample> m_samples;
    qint64 m_lastRtpMs = 0;
    qint64 m_lastMediaMs = 0;
};

} // namespace ztl

/*
 * Runs a piece of work several times under QElapsedTimer and reports the median of the nanosecond
 * samples in milliseconds, so a few slow runs do not move the figure.
 */
#pragma once

#include <QElapsedTimer>
#include <QList>

#include <algorithm>
#include <functional>

// Medians of repeated runs, for the benchmarks.
namespace bench {

inline double medianMs(QList<qint64> nanos)
{
    std::sort(nanos.begin(), nanos.end());
    // Index size/2 takes the upper middle: 4 sorted samples give index 2. At least one sample is
    // needed.
    return nanos.at(nanos.size() / 2) / 1e6;
}

inline double timeMs(int runs, const std::function<void()>& work)
{
    QList<qint64> nanos;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        nanos << timer.nsecsElapsed();
    }
    return medianMs(nanos);
}

} // namespace bench

#pragma once

#include <QString>

namespace ztl {

// The single-instance lock "zentaloop-desktop.lock" in the cache folder, held until the process
// ends. Another copy holding it is told from a lock that cannot be made at all (a full disk, a
// read-only folder, a file where the folder should be): the first is a second start, the
// second a start that cannot go on. A lock file no running copy holds is taken over at once,
// or, where it cannot be removed, is a start that cannot go on.
class InstanceLock
{
public:
    enum class Outcome { Taken, HeldByAnother, CannotWrite };

    // Takes the lock (stale after 30 s, waiting 100 ms at most). On CannotWrite, `problem`
    // says what cannot be written, where and why.
    static Outcome take(QString* problem);
    static QString path();

    // Exit status of a start that cannot make its lock.
    static constexpr int kCannotWriteStatus = 1;
};

} // namespace ztl

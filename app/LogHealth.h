#pragma once

#include <QString>
#include <QStringList>

namespace ztl {

// The logs that can no longer be written: a full disk, a folder made read-only, a file that
// cannot be opened. Each is said once by its writer, and kept for the support bundle's header,
// so that a log that stops short is not taken for a quiet session. From any thread.
class LogHealth
{
public:
    // Notes that the log (`name` its file name, "app.log", "pjsip.log") could not be written.
    // Returns the warning its writer gives on the console at the log's first failure, and an
    // empty text at every later one.
    static QString noteUnwritable(const QString& name, const QString& path, const QString& reason);
    // One line per log that could not be written: "<name> (<path>) at <UTC time>: <reason>",
    // the time of its first failure.
    static QStringList problems();
};

} // namespace ztl

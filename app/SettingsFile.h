#pragma once

#include <QString>

class QSettings;

namespace ztl {

// The settings store's file. QSettings reads a file changed on disk again before it writes, and
// writes back what it could read of it: a file damaged while the program runs (other bytes
// written over it) lost every key it could not read, the stored session among them, at the
// next write, and the next start found a sound file without them and said nothing. A file
// that no longer reads as settings is left as it is for the next start to say so.
class SettingsFile
{
public:
    // Why the settings' file does not read as settings (it cannot be read, it is not in the
    // format, or it is not the UTF-8 text QSettings writes); empty when it does, or is missing.
    static QString damage(const QSettings& settings);
    // Whether the settings may be written now: false where the file no longer reads as
    // settings, which the log then says, once per process.
    static bool writable();
};

} // namespace ztl

#pragma once

#include <QObject>
#include <QString>

class QSettings;

namespace ztl {

// The settings store's file. QSettings reads a file changed on disk again before it writes, and
// writes back what it could read of it: a file damaged while the program runs (other bytes
// written over it) lost every key it could not read, the stored session among them, at the
// next write, and the next start found a sound file without them and said nothing. A file
// that no longer reads as settings is left as it is for its owner to move aside, and the
// window says so (QML: App.settingsFile).
class SettingsFile : public QObject
{
    Q_OBJECT
    // The settings file found damaged, which nothing is written to until the program ends;
    // empty while it reads as settings.
    Q_PROPERTY(QString damagedPath READ damagedPath NOTIFY damagedPathChanged)

public:
    // Looks at the file at once: a start finds a damaged file before anything is written.
    explicit SettingsFile(QObject* parent = nullptr);

    QString damagedPath() const;

    // Why the settings' file does not read as settings (it cannot be read, it is not in the
    // format, or it is not the UTF-8 text QSettings writes); empty when it does, or is missing.
    static QString damage(const QSettings& settings);
    // Whether the settings may be written now: false where the file no longer reads as
    // settings, which the log then says, once per process, and damagedPath from then on.
    static bool writable();

Q_SIGNALS:
    void damagedPathChanged();
};

} // namespace ztl

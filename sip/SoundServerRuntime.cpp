/*
 * Sets PULSE_RUNTIME_PATH to the "pulse" subfolder of the given folder, and does so only when none
 * of the four variables checked is set and the user's pulse configuration folder holds no
 * "*-runtime" entry.
 */
#include "sip/SoundServerRuntime.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace ztl {

void SoundServerRuntime::keepInside(const QString& folder)
{
    for (const char* chosen : {"XDG_RUNTIME_DIR", "PULSE_RUNTIME_PATH", "PULSE_SERVER", "PULSE_CONFIG_PATH"}) {
        if (qEnvironmentVariableIsSet(chosen))
            return;
    }
    const QDir pulseHome(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                         + QStringLiteral("/pulse"));
    const QStringList links = pulseHome.entryList({QStringLiteral("*-runtime")},
                                                  QDir::AllEntries | QDir::System | QDir::Hidden);
    // QDir::System makes a broken link count too.
    if (!links.isEmpty())
        return;
    qputenv("PULSE_RUNTIME_PATH", QFile::encodeName(folder + QStringLiteral("/pulse")));
}

} // namespace ztl

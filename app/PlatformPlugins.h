#pragma once

#include <QStringList>

namespace ztl {

// The platform plug-ins Qt can start on, asked before the application object exists: Qt aborts
// when it is told to start on one it does not have.
class PlatformPlugins
{
public:
    // Their names, from where Qt looks for them: its own folder, QT_QPA_PLATFORM_PLUGIN_PATH, or
    // the folder Qt's -platformpluginpath option names.
    static QStringList installed(const QStringList& arguments);
};

} // namespace ztl

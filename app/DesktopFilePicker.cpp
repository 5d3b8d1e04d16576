#include "app/DesktopFilePicker.h"

#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
#include <link.h>
#endif

namespace ztl {

namespace {

// On Windows and macOS the platform itself draws Qt's file dialogs. Elsewhere a platform theme
// plug-in does (the GTK one, the portal one, the Plasma desktop's), which Qt loads at start only
// when the desktop has it; other theme plug-ins draw none. Without one, Qt Quick draws a dialog
// of its own, which the window can neither name nor colour nor keep modal.
bool platformDrawsFileDialogs()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    const auto dialogTheme = [](dl_phdr_info* info, size_t, void*) -> int {
        static const QRegularExpression plugin(
            QStringLiteral("/platformthemes/(libqgtk3|libqxdgdesktopportal|KDEPlasmaPlatformTheme\\d*)\\.so$"));
        return info->dlpi_name && plugin.match(QString::fromLocal8Bit(info->dlpi_name)).hasMatch();
    };
    return dl_iterate_phdr(dialogTheme, nullptr) != 0;
#else
    return true;
#endif
}

} // namespace

DesktopFilePicker::DesktopFilePicker(QObject* parent)
    : QObject(parent)
    , m_desktopDialog(platformDrawsFileDialogs())
{
}

QUrl DesktopFilePicker::startFolder()
{
    return QUrl::fromLocalFile(QStandardPaths::writableLocation(QStandardPaths::HomeLocation));
}

} // namespace ztl

#include "app/PlatformPlugins.h"

#include "app/CommandLine.h"

#include <QtGui/qpa/qplatformintegrationfactory_p.h>

namespace ztl {

QStringList PlatformPlugins::installed(const QStringList& arguments)
{
    const QString path = CommandLine::qtOption(arguments, QStringLiteral("platformpluginpath"))
                             .value_or(qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH"));
    return QPlatformIntegrationFactory::keys(path);
}

} // namespace ztl

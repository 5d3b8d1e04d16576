#include "api/ServiceTls.h"

#include "Deployment.h"

namespace ztl {

QSslConfiguration serviceTlsConfiguration()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    const QString caFile = QString::fromUtf8(deployment::extraCaFile);
    // Added by path, the extra CA joins the system's roots and leaves Qt's on-demand lookup of
    // those roots on (adding a list of certificates, or setting one, would switch it off and
    // leave the extra CA alone trusted).
    if (!caFile.isEmpty())
        configuration.addCaCertificates(caFile);
    return configuration;
}

} // namespace ztl

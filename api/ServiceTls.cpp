#include "api/ServiceTls.h"

#include "Deployment.h"

#include <QSslCertificate>

namespace ztl {

QSslConfiguration serviceTlsConfiguration()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    const QString caFile = QString::fromUtf8(deployment::extraCaFile);
    if (!caFile.isEmpty()) {
        const QList<QSslCertificate> extra = QSslCertificate::fromPath(caFile, QSsl::Pem);
        // Naming CA certificates switches off Qt's on-demand loading of the system store,
        // so the system's roots are named too.
        if (!extra.isEmpty())
            configuration.setCaCertificates(QSslConfiguration::systemCaCertificates() + extra);
    }
    return configuration;
}

} // namespace ztl

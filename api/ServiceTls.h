#pragma once

#include <QSslConfiguration>

namespace ztl {

// The TLS settings of every connection to the service: Qt's default verification against the
// system store, plus the deployment's own CA certificate when the build names one. Cheap: no
// store is read here; the system's roots are looked up during a handshake, one at a time.
QSslConfiguration serviceTlsConfiguration();

} // namespace ztl

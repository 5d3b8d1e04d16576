#pragma once

#include <QHostAddress>
#include <QSslServer>
#include <QString>

// A one-purpose HTTPS peer: presents the given certificate and answers any request with "OK".
class TlsTestServer : public QSslServer
{
public:
    TlsTestServer(const QString& certFile, const QString& keyFile, const QHostAddress& address);

    // Writes a self-signed certificate for "localhost" and its key into the folder (openssl);
    // false when openssl failed.
    static bool makeSelfSigned(const QString& folder, QString* certFile, QString* keyFile);

    bool listening() const { return isListening(); }
    int port() const { return serverPort(); }

private:
    void onPendingConnection();
};

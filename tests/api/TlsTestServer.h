#pragma once

#include <QHostAddress>
#include <QSslServer>
#include <QString>

// A one-purpose HTTPS peer: presents the given certificate and answers each request with "OK",
// or first drops a connection right after reading its request.
class TlsTestServer : public QSslServer
{
public:
    TlsTestServer(const QString& certFile, const QString& keyFile, const QHostAddress& address);

    // Writes a self-signed certificate for "localhost" and its key into the folder (openssl);
    // false when openssl failed.
    static bool makeSelfSigned(const QString& folder, QString* certFile, QString* keyFile);

    bool listening() const { return isListening(); }
    int port() const { return serverPort(); }

    // The first request is read whole and then its connection is dropped, unanswered.
    void dropFirstRequest() { m_dropFirst = true; }
    // How many whole requests have reached this peer.
    int requestsRead() const { return m_requestsRead; }

private:
    void onPendingConnection();
    static bool isWholeRequest(const QByteArray& received);

    bool m_dropFirst = false;
    int m_requestsRead = 0;
};

/*
 * Runs a small HTTPS peer for tests. The constructor loads the certificate chain and RSA key, asks
 * no certificate of clients and starts listening. Each connection buffers its bytes until
 * isWholeRequest sees a full head and body; it then answers a fixed 200 "OK" and closes, or aborts
 * the first request once dropFirstRequest was called. m_requestsRead counts whole requests over
 * all connections. makeSelfSigned has openssl write a one-day certificate and key.
 */
#include "tests/api/TlsTestServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>

#include <memory>

TlsTestServer::TlsTestServer(const QString& certFile, const QString& keyFile,
                             const QHostAddress& address)
{
    // Starts from the default configuration, so only the chain, key and verify mode differ; if the
    // key file cannot be opened, no private key is set.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificateChain(QSslCertificate::fromPath(certFile));
    QFile key(keyFile);
    if (key.open(QIODevice::ReadOnly))
        configuration.setPrivateKey(QSslKey(&key, QSsl::Rsa));
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    setSslConfiguration(configuration);
    connect(this, &QTcpServer::pendingConnectionAvailable, this,
            &TlsTestServer::onPendingConnection);
    // Port 0 lets the system pick a free port, which port() reads back; a failed listen shows
    // through listening().
    listen(address, 0);
}

void TlsTestServer::onPendingConnection()
{
    while (QTcpSocket* socket = nextPendingConnection()) {
        auto received = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
            received->append(socket->readAll());
            if (!isWholeRequest(*received))
                return;
            received->clear();
            // Every whole request is counted, dropped or answered, so a client that sends again
            // after the drop brings the count to 2.
            if (++m_requestsRead == 1 && m_dropFirst) {
                socket->abort();
                return;
            }
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nOK");
            socket->disconnectFromHost();
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

bool TlsTestServer::isWholeRequest(const QByteArray& received)
{
    // With "Content-Length: 5" and 2 bytes after the four separator bytes, 2 >= 5 is false and the
    // buffer keeps growing; a missing or unreadable length counts as 0.
    const qsizetype headEnd = received.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return false;
    qsizetype bodyLength = 0;
    for (const QByteArray& line : received.left(headEnd).split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length")
            bodyLength = line.mid(colon + 1).trimmed().toLongLong();
    }
    return received.size() - (headEnd + 4) >= bodyLength;
}

bool TlsTestServer::makeSelfSigned(const QString& folder, QString* certFile, QString* keyFile)
{
    *certFile = QDir(folder).filePath(QStringLiteral("self.pem"));
    *keyFile = QDir(folder).filePath(QStringLiteral("self.key"));
    // execute returns openssl's exit code, negative when it cannot start or crashes, so only a
    // clean run gives true; -nodes leaves the key unencrypted for the constructor to read.
    return QProcess::execute(QStringLiteral("openssl"),
                             {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                              "-subj", "/CN=localhost", "-addext",
                              "subjectAltName=DNS:localhost,IP:127.0.0.1", "-keyout", *keyFile,
                              "-out", *certFile})
           == 0;
}

#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUrlQuery>

// Steers a running service double through its control endpoint (synchronous calls).
class ServiceDouble
{
public:
    // The shared double on the deployment's API origin.
    ServiceDouble();
    // A double on this loopback port.
    explicit ServiceDouble(int port);

    // Reads the port of a double started with port 0 from its run folder.
    static int portFromRunDir(const QString& runDir);

    QString origin() const { return m_origin; }

    QJsonValue get(const QString& route, const QUrlQuery& query = {});
    QJsonValue post(const QString& route, const QJsonObject& body = {});

    // A fresh account that no other test uses.
    QString createAccount(const QString& tag, const QJsonObject& fields = {});
    void force(const QJsonObject& rule) { post(QStringLiteral("force"), rule); }
    QJsonArray requests(const QString& login, const QString& script = {});

private:
    QJsonValue call(const QByteArray& verb, const QString& route, const QUrlQuery& query,
                    const QByteArray& body);

    QString m_origin;
};

#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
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

    // A fresh account that no other test uses. This and force() fail the running test when the
    // double refuses or cannot be reached: a forced reply that never took effect would let a row
    // that expects the default reply pass for the wrong reason.
    QString createAccount(const QString& tag, const QJsonObject& fields = {});
    // What the double holds for the account; empty when it holds no such account.
    QJsonObject account(const QString& email);
    void force(const QJsonObject& rule);
    // A forced reply to one script, for one account only.
    void force(const QString& login, const QString& script, QJsonObject rule);
    QJsonArray requests(const QString& login, const QString& script = {});
    // Pushes an event to the account's connections; returns how many it reached.
    int pushEvent(const QString& email, const QString& event, const QJsonObject& payload = {});

    // The decoded form of one logged request, as key=value lines in the order sent.
    static QStringList form(const QJsonValue& request);

private:
    QJsonValue call(const QByteArray& verb, const QString& route, const QUrlQuery& query,
                    const QByteArray& body, bool* ok = nullptr);
    // A POST that must succeed, or the running test fails.
    QJsonValue postOrFail(const QString& route, const QJsonObject& body);

    QString m_origin;
};

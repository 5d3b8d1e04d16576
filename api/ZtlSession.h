#pragma once

#include "api/SessionData.h"

#include <QObject>
#include <QString>

namespace ztl {

// The signed-in session: kept in the settings store so a restart resumes it, wiped with the
// user's local data at sign-out, and the source of the per-machine device identifier.
// The two passwords are stored sealed and are never visible to QML.
class ZtlSession : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool authenticated READ isAuthenticated NOTIFY changed)
    Q_PROPERTY(QString email READ email NOTIFY changed)
    Q_PROPERTY(QString displayName READ displayName NOTIFY changed)
    Q_PROPERTY(QString sipUsername READ sipUsername NOTIFY changed)
    Q_PROPERTY(QString sipDomain READ sipDomain NOTIFY changed)
    Q_PROPERTY(QString sipProxy READ sipProxy NOTIFY changed)
    Q_PROPERTY(QString callerId READ callerId NOTIFY changed)
    Q_PROPERTY(double balance READ balance NOTIFY changed)
    Q_PROPERTY(QString currency READ currency NOTIFY changed)

public:
    explicit ZtlSession(QObject* parent = nullptr);

    const SessionData& data() const { return m_data; }
    void save(const SessionData& record);
    void load();
    Q_INVOKABLE void clear();
    Q_INVOKABLE bool isAuthenticated() const { return !m_data.email.isEmpty(); }

    QString email() const { return m_data.email; }
    QString displayName() const { return m_data.displayName; }
    QString sipUsername() const { return m_data.sipUsername; }
    QString sipDomain() const { return m_data.sipDomain; }
    QString sipProxy() const { return m_data.sipProxy; }
    QString callerId() const { return m_data.callerId; }
    double balance() const { return m_data.balance; }
    QString currency() const { return m_data.currency; }

    QString deviceId();
    static QString generateDeviceId();

    QString protectSecret(const QString& secret) const;
    QString unprotectSecret(const QString& stored) const;

Q_SIGNALS:
    void changed();

private:
    void wipeDataFolder() const;

    SessionData m_data;
    QString deviceIdCache;
};

} // namespace ztl

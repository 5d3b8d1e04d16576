#pragma once

#include "api/SessionData.h"

#include <QObject>
#include <QString>
#include <QStringList>

class QSettings;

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
    // The e-mail of a stored session that load() found but could not resume; empty otherwise.
    Q_PROPERTY(QString unresumedEmail READ unresumedEmail NOTIFY changed)

public:
    // Why load() did not resume the stored session, or why the service refused it later.
    // DeletionUnconfirmed: refused after a deletion of the account whose outcome was not known,
    // so most likely deleted.
    enum class Unresumed { No, SecretUnreadable, Incomplete, Refused, DeletionUnconfirmed };

    explicit ZtlSession(QObject* parent = nullptr);

    const SessionData& data() const { return m_data; }
    void save(const SessionData& record);
    void load();
    Q_INVOKABLE void clear();
    // The service refused the session's password (at a resume or later): the session ends as
    // one that could not be resumed, its record and local data kept for its owner's next
    // sign-in.
    void setAsideRefused();
    // The account's deletion went out and its outcome is not known: a refusal that follows is
    // most likely the deletion's, not a changed password's. Until the session ends.
    void noteDeletionUnconfirmed() { m_deletionUnconfirmed = true; }
    Q_INVOKABLE bool isAuthenticated() const { return !m_data.email.isEmpty(); }

    QString email() const { return m_data.email; }
    QString displayName() const { return m_data.displayName; }
    QString sipUsername() const { return m_data.sipUsername; }
    QString sipDomain() const { return m_data.sipDomain; }
    QString sipProxy() const { return m_data.sipProxy; }
    QString callerId() const { return m_data.callerId; }
    double balance() const { return m_data.balance; }
    QString currency() const { return m_data.currency; }
    Unresumed unresumed() const { return m_unresumed; }
    QString unresumedEmail() const { return m_unresumedEmail; }

    QString deviceId();
    static QString generateDeviceId();

    // The one form in which two ways of writing an account's address compare: the service does
    // not tell addresses apart by case or by the blanks around them.
    static QString accountKey(const QString& email);

    QString protectSecret(const QString& secret) const;
    // The secret, or an empty text when it cannot be had; `failure` then says why.
    QString unprotectSecret(const QString& stored, QString* failure = nullptr) const;

Q_SIGNALS:
    void changed();
    // The user's local data (the data folder with its logs, support bundles and contacts cache)
    // was wiped: at sign-out, or when another account signed in over a stored session that
    // could not be resumed. The logs open in that folder have to be opened again.
    void dataWiped();
    // The user of a stored session that could not be resumed signed in again: what this
    // machine keeps for them (the contacts cache) is theirs.
    void unresumedUserReturned();

private:
    // Whether the account signing in is the one whose stored session could not be resumed; any
    // other account finds everything that user left wiped first.
    bool settleUnresumed(const QString& email);
    // Removes the stored record and the device keys, and wipes the data folder.
    void forgetLocalData();
    void wipeDataFolder() const;
    // The keys without which a stored session cannot work once resumed.
    static QStringList missingKeys(const QSettings& settings);
    // Why the settings hold no e-mail that can be read: the file is damaged or unreadable, or
    // the e-mail is among the values that are not texts; empty when none was stored.
    static QString unreadableReason(const QSettings& settings, const QStringList& notText);

    SessionData m_data;
    QString deviceIdCache;
    Unresumed m_unresumed = Unresumed::No;
    bool m_deletionUnconfirmed = false;
    QString m_unresumedEmail;
};

} // namespace ztl

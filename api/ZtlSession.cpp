#include "api/ZtlSession.h"

#include "api/SecretBox.h"
#include "app/DataFolder.h"
#include "app/SettingsFile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QHostInfo>
#include <QLoggingCategory>
#include <QNetworkInterface>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QSysInfo>

namespace ztl {
namespace {

Q_LOGGING_CATEGORY(lcSession, "ztl.app")

const QString kEmail = QStringLiteral("session/email");
const QString kPassword = QStringLiteral("session/password");
const QString kSipUsername = QStringLiteral("session/sipUsername");
const QString kSipPassword = QStringLiteral("session/sipPassword");
const QString kSipDomain = QStringLiteral("session/sipDomain");
const QString kSipProxy = QStringLiteral("session/sipProxy");
const QString kDisplayName = QStringLiteral("session/displayName");
const QString kCallerId = QStringLiteral("session/callerId");
const QString kBalance = QStringLiteral("session/balance");
const QString kCurrency = QStringLiteral("session/currency");
// The service refused the stored session: it waits for its owner's password.
const QString kRefused = QStringLiteral("session/refused");
const QString kDeviceId = QStringLiteral("device/id");
const QString kDeviceSalt = QStringLiteral("device/salt");

// Only the application's own data folder may be wiped: one that ends with the organisation
// and application names, both set.
bool isOwnDataFolder(const QString& path)
{
    const QString organisation = QCoreApplication::organizationName();
    const QString application = QCoreApplication::applicationName();
    if (organisation.isEmpty() || application.isEmpty())
        return false;
    return QDir::cleanPath(path).endsWith(QLatin1Char('/') + organisation + QLatin1Char('/')
                                          + application);
}

} // namespace

ZtlSession::ZtlSession(QObject* parent)
    : QObject(parent)
{
}

void ZtlSession::save(const SessionData& record)
{
    const bool returning = settleUnresumed(record.email);
    if (record.email != m_data.email)
        m_deletionUnconfirmed = false;
    m_data = record;
    const QString password = protectSecret(m_data.password);
    const QString sipPassword = protectSecret(m_data.sipPassword);
    if (!SettingsFile::writable()) {
        // Kept for this run; the damaged file tells the next start what was lost.
        Q_EMIT changed();
        if (returning)
            Q_EMIT unresumedUserReturned();
        return;
    }
    QSettings settings;
    if (password.isEmpty() != m_data.password.isEmpty()
        || sipPassword.isEmpty() != m_data.sipPassword.isEmpty()) {
        // Stored without its passwords the session would resume signed in yet unable to sign
        // in or register; it is kept for this run only, and no older record outlives it.
        qCWarning(lcSession) << "the session is not stored: its passwords cannot be protected;"
                             << "it lasts until the program ends";
        settings.remove(QStringLiteral("session"));
    } else {
        settings.remove(kRefused);
        settings.setValue(kEmail, m_data.email);
        settings.setValue(kPassword, password);
        settings.setValue(kSipUsername, m_data.sipUsername);
        settings.setValue(kSipPassword, sipPassword);
        settings.setValue(kSipDomain, m_data.sipDomain);
        settings.setValue(kSipProxy, m_data.sipProxy);
        settings.setValue(kDisplayName, m_data.displayName);
        settings.setValue(kCallerId, m_data.callerId);
        settings.setValue(kBalance, m_data.balance);
        settings.setValue(kCurrency, m_data.currency);
    }
    Q_EMIT changed();
    if (returning)
        Q_EMIT unresumedUserReturned();
}

bool ZtlSession::settleUnresumed(const QString& email)
{
    if (m_unresumedEmail.isEmpty())
        return false;
    const bool same = email.trimmed().compare(m_unresumedEmail.trimmed(), Qt::CaseInsensitive) == 0;
    m_unresumed = Unresumed::No;
    m_unresumedEmail.clear();
    if (!same) {
        // Nothing of one user reaches the next, whether that user signed out or not.
        forgetLocalData();
        Q_EMIT dataWiped();
        qCInfo(lcSession) << "another account signed in over a stored session that was not resumed:"
                          << "what that session left on this computer was wiped";
    }
    return same;
}

void ZtlSession::load()
{
    QSettings settings;
    SessionData record;
    QString passwordFailure;
    QString sipPasswordFailure;
    // Every text a sign-in stores is stored as a text; a value of another type (a list, a
    // number written by hand or by another program) reads as empty.
    QStringList notText;
    const auto text = [&settings, &notText](const QString& key) {
        const QVariant value = settings.value(key);
        if (value.isValid() && value.typeId() != QMetaType::QString) {
            notText << key;
            return QString();
        }
        return value.toString();
    };
    record.email = text(kEmail);
    record.password = unprotectSecret(text(kPassword), &passwordFailure);
    record.sipUsername = text(kSipUsername);
    record.sipPassword = unprotectSecret(text(kSipPassword), &sipPasswordFailure);
    record.sipDomain = text(kSipDomain);
    record.sipProxy = text(kSipProxy);
    record.displayName = text(kDisplayName);
    record.callerId = text(kCallerId);
    record.balance = settings.value(kBalance, 0.0).toDouble();
    record.currency = text(kCurrency);

    // Without a readable e-mail there is no session to resume, nor anybody to tell but the log.
    if (record.email.isEmpty()) {
        const QString why = unreadableReason(settings, notText);
        if (!why.isEmpty())
            qCWarning(lcSession).noquote() << "no stored session can be resumed:" << why;
    }

    // Resumed without its passwords or its SIP account, a session looks signed in and works
    // nowhere (every request refused, no registration): it is not resumed, and the stored
    // record stays as it is until the next sign-in replaces it.
    m_unresumed = Unresumed::No;
    m_unresumedEmail.clear();
    QString why;
    if (!record.email.isEmpty()) {
        const QStringList missing = missingKeys(settings);
        if (settings.value(kRefused).toBool()) {
            m_unresumed = Unresumed::Refused;
            why = QStringLiteral("the service refused its password");
        } else if (!notText.isEmpty()) {
            m_unresumed = Unresumed::Incomplete;
            why = QStringLiteral("the record is damaged (%1 not a text)").arg(notText.join(u", "));
        } else if (!missing.isEmpty()) {
            m_unresumed = Unresumed::Incomplete;
            why = QStringLiteral("the record is incomplete (no %1)").arg(missing.join(u", "));
        } else if (!passwordFailure.isEmpty() || !sipPasswordFailure.isEmpty()) {
            m_unresumed = Unresumed::SecretUnreadable;
            why = passwordFailure.isEmpty()
                ? QStringLiteral("%1 cannot be opened: %2").arg(kSipPassword, sipPasswordFailure)
                : QStringLiteral("%1 cannot be opened: %2").arg(kPassword, passwordFailure);
        }
    }
    if (m_unresumed != Unresumed::No) {
        qCWarning(lcSession).noquote() << "stored session for" << record.email
                                       << "not resumed:" << why;
        m_unresumedEmail = record.email;
        record = SessionData();
    }
    m_data = record;
    Q_EMIT changed();
}

QString ZtlSession::unreadableReason(const QSettings& settings, const QStringList& notText)
{
    const QString damage = SettingsFile::damage(settings);
    if (!damage.isEmpty())
        return damage;
    return notText.contains(kEmail) ? QStringLiteral("%1 is not a text").arg(kEmail) : QString();
}

QStringList ZtlSession::missingKeys(const QSettings& settings)
{
    // The SIP password may be empty (the service may hand out none), but it is always stored.
    QStringList missing;
    for (const QString& key : {kPassword, kSipUsername, kSipDomain}) {
        if (settings.value(key).toString().isEmpty())
            missing << key;
    }
    if (!settings.contains(kSipPassword))
        missing << kSipPassword;
    return missing;
}

void ZtlSession::clear()
{
    forgetLocalData();
    m_data = SessionData();
    m_deletionUnconfirmed = false;
    m_unresumed = Unresumed::No;
    m_unresumedEmail.clear();
    Q_EMIT dataWiped();
    Q_EMIT changed();
}

void ZtlSession::setAsideRefused()
{
    if (m_data.email.isEmpty())
        return;
    {
        // A password the service refused is not kept: the next start must not resume with it.
        QSettings settings;
        settings.remove(kPassword);
        settings.remove(kSipPassword);
        settings.setValue(kRefused, true);
        settings.sync();
    }
    m_unresumed = m_deletionUnconfirmed ? Unresumed::DeletionUnconfirmed : Unresumed::Refused;
    m_deletionUnconfirmed = false;
    m_unresumedEmail = m_data.email;
    m_data = SessionData();
    Q_EMIT changed();
}

void ZtlSession::forgetLocalData()
{
    if (SettingsFile::writable()) {
        QSettings settings;
        settings.remove(QStringLiteral("session"));
        settings.remove(QStringLiteral("device"));
        settings.sync();
    }
    wipeDataFolder();
    deviceIdCache.clear();
}

void ZtlSession::wipeDataFolder() const
{
    const QString path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (path.isEmpty() || !QDir(path).exists())
        return;
    if (!isOwnDataFolder(path)) {
        qCWarning(lcSession) << "not wiping a data folder that is not the application's own:"
                             << path;
        return;
    }
    // The logs folder goes with it; the logs open in it write on into the removed files until
    // their owner opens them again.
    QDir(path).removeRecursively();
    privateFolder(path);
}

QString ZtlSession::deviceId()
{
    if (!deviceIdCache.isEmpty())
        return deviceIdCache;
    QSettings settings;
    deviceIdCache = settings.value(kDeviceId).toString();
    if (deviceIdCache.isEmpty()) {
        deviceIdCache = generateDeviceId();
        if (SettingsFile::writable())
            settings.setValue(kDeviceId, deviceIdCache);
    }
    return deviceIdCache;
}

QString ZtlSession::accountKey(const QString& email)
{
    return email.trimmed().toLower();
}

QString ZtlSession::generateDeviceId()
{
    QStringList parts{QHostInfo::localHostName(), QSysInfo::productType(),
                      QSysInfo::productVersion(), QSysInfo::machineHostName(),
                      QString::fromUtf8(QSysInfo::machineUniqueId())};
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& interface : interfaces) {
        const auto flags = interface.flags();
        if (flags.testFlag(QNetworkInterface::IsUp)
            && !flags.testFlag(QNetworkInterface::IsLoopBack)
            && !interface.hardwareAddress().isEmpty()) {
            parts << interface.hardwareAddress();
            break;
        }
    }
    return QString::fromLatin1(
        QCryptographicHash::hash(parts.join(QLatin1Char('|')).toUtf8(), QCryptographicHash::Sha256)
            .toHex());
}

QString ZtlSession::protectSecret(const QString& secret) const
{
    if (secret.isEmpty())
        return {};
    return SecretBox().seal(secret);
}

QString ZtlSession::unprotectSecret(const QString& stored, QString* failure) const
{
    if (stored.isEmpty())
        return {};
    if (SecretBox::isSealed(stored))
        return SecretBox().open(stored, failure);

    const QByteArray salt = QSettings().value(kDeviceSalt).toByteArray();
    if (salt.isEmpty() && failure)
        *failure = QStringLiteral("its salt (%1) is missing").arg(kDeviceSalt);
    return SecretBox::openSalted(stored, salt);
}

} // namespace ztl

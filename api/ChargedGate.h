#pragma once

#include "api/ZtlResult.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

namespace ztl {

// The error of a charged request the gate kept back: an earlier send of the same account to
// the same number had an unknown outcome, and the user has not confirmed sending over it.
// Nothing went out.
inline constexpr char kSendHeld[] = "send-held";

// What a charged request spends the account's credit on.
enum class ChargeKind { TopUp, DataPlan, Sms };

// One charged request: whose credit (the account's e-mail as the request carries it), what, to
// which number, and the held send the user confirmed sending over (0: none).
struct Charge
{
    QString account;
    ChargeKind kind = ChargeKind::TopUp;
    QString number;
    quint64 over = 0;
};

// A send as the user is told of it; an id of 0 is none.
struct SentCharge
{
    quint64 id = 0;
    ChargeKind kind = ChargeKind::TopUp;
    QString number; // as it went out
    QDateTime sentAt;

    bool operator==(const SentCharge& other) const = default;
};

// The point every charged request (a top-up, a data plan, an SMS) passes before it leaves. It
// keeps, per account, the sends whose outcome is unknown (the reply did not say, or the user
// signed out while it was on its way) for a week, whatever accounts sign in between; and it
// lets a further send of that account to such a number out only over the user's explicit
// confirmation of that very send, which the page asks for when the gate answers kSendHeld. A
// confirmed send releases the one it was confirmed over. Numbers compare however they are
// written (NumberMatch). The signed-in account's held sends are kept on disk as well, so that
// they outlive the program; those of an account whose local data was wiped (a sign-out) are
// kept in memory only, and go back to the disk when it signs in again.
class ChargedGate : public QObject
{
    Q_OBJECT

public:
    explicit ChargedGate(QObject* parent);

    // Keeps the resident account's held sends in the file at `path`, and holds again what it
    // holds now (a damaged file is said in the log, and what could be read of it is held).
    void keepIn(const QString& path);
    // The signed-in account (empty: none), whose held sends the file keeps, and the region its
    // numbers written without a country code are dialled from (empty: unknown).
    void setResident(const QString& account, const QString& region);

    // Whether the request may leave; when it may not, `callback` gets kSendHeld once the caller
    // has returned, as a reply would come.
    bool admit(const Charge& charge, const ResultCallback& callback);
    // The callback of an admitted request, which notes the send as held when its outcome is
    // unknown, before `callback` hears of it.
    ResultCallback watch(const Charge& charge, ResultCallback callback);

    // The latest send of the account to the number whose outcome is unknown (id 0: none).
    SentCharge heldFor(const QString& account, const QString& number) const;
    // The account's session ended with these sends on their way: their replies reach nobody,
    // so they are held whatever comes back. Returns them.
    QList<SentCharge> holdOnItsWay(const QString& account);

private:
    struct OnItsWay
    {
        QString account;
        SentCharge send;
    };

    void hold(const QString& account, const SentCharge& send);
    // Writes the account's held sends to the file when it is the resident account.
    void store(const QString& account);
    // A send held for less than a week.
    static bool isCurrent(const SentCharge& send);

    QHash<QString, QList<SentCharge>> m_held;
    QHash<quint64, OnItsWay> m_onItsWay;
    quint64 m_lastId = 0;
    QString m_path;
    QString m_resident;
    QString m_region;
};

} // namespace ztl

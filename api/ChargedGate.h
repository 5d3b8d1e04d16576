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
// keeps, per account and for as long as the program runs, the sends whose outcome is unknown
// (the reply did not say, or the user signed out while it was on its way), whatever accounts
// sign in between; and it lets a further send of that account to such a number out only over
// the user's explicit confirmation of that very send, which the page asks for when the gate
// answers kSendHeld. A confirmed send releases the one it was confirmed over. Numbers compare
// in one form (sameNumber).
class ChargedGate : public QObject
{
    Q_OBJECT

public:
    explicit ChargedGate(QObject* parent);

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

    // Whether two ways of writing a number name one number: the same digits once an
    // international "00" and a trunk "0" are left out, or one of them written with its country
    // code (1 to 3 digits) before the other's national number.
    static bool sameNumber(const QString& a, const QString& b);

private:
    struct OnItsWay
    {
        QString account;
        SentCharge send;
    };

    void hold(const QString& account, const SentCharge& send);

    QHash<QString, QList<SentCharge>> m_held;
    QHash<quint64, OnItsWay> m_onItsWay;
    quint64 m_lastId = 0;
};

} // namespace ztl

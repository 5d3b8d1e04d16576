#include "api/ChargedGate.h"

#include "api/DialPrefixTable.h"
#include "api/ZtlSession.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace ztl {
namespace {
Q_LOGGING_CATEGORY(lcGate, "ztl.net")

// The fewest digits a national number has: shorter ones are not compared by their end.
constexpr qsizetype kShortestNational = 6;
// The most digits a country calling code has.
constexpr qsizetype kLongestCountryCode = 3;

// The digits that tell a number, without an international "00" (a "+" leaves none) or a
// trunk "0".
QString keyOf(const QString& number)
{
    QString digits = digitsOnly(number);
    if (digits.startsWith(QLatin1String("00"))) {
        digits.remove(0, 2);
        return digits;
    }
    while (digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    return digits;
}
} // namespace

ChargedGate::ChargedGate(QObject* parent)
    : QObject(parent)
{
}

bool ChargedGate::sameNumber(const QString& a, const QString& b)
{
    const QString first = keyOf(a);
    const QString second = keyOf(b);
    if (first.isEmpty() || second.isEmpty())
        return false;
    if (first == second)
        return true;
    const QString& longer = first.size() > second.size() ? first : second;
    const QString& shorter = first.size() > second.size() ? second : first;
    return shorter.size() >= kShortestNational
           && longer.size() - shorter.size() <= kLongestCountryCode && longer.endsWith(shorter);
}

bool ChargedGate::admit(const Charge& charge, const ResultCallback& callback)
{
    const QString account = ZtlSession::accountKey(charge.account);
    for (SentCharge held = heldFor(account, charge.number); held.id != 0;
         held = heldFor(account, charge.number)) {
        if (held.id != charge.over) {
            qCInfo(lcGate) << "charged request held: an earlier send of the account to its number"
                              " had an unknown outcome";
            QTimer::singleShot(0, this, [callback] {
                ZtlResult result;
                result.error = QLatin1String(kSendHeld);
                if (callback)
                    callback(result);
            });
            return false;
        }
        // The user was shown this send and sends over it: it is not asked about again, nor
        // held again by a reply still to come.
        m_onItsWay.remove(held.id);
        QList<SentCharge>& sends = m_held[account];
        sends.erase(std::remove_if(sends.begin(), sends.end(),
                                   [id = held.id](const SentCharge& s) { return s.id == id; }),
                    sends.end());
    }
    return true;
}

ResultCallback ChargedGate::watch(const Charge& charge, ResultCallback callback)
{
    const QString account = ZtlSession::accountKey(charge.account);
    const SentCharge send{++m_lastId, charge.kind, charge.number, QDateTime::currentDateTime()};
    m_onItsWay.insert(send.id, {account, send});
    return [gate = QPointer<ChargedGate>(this), account, send,
            callback = std::move(callback)](const ZtlResult& result) {
        if (gate && gate->m_onItsWay.remove(send.id) > 0
            && result.error == QLatin1String(kOutcomeUnknown))
            gate->hold(account, send);
        if (callback)
            callback(result);
    };
}

SentCharge ChargedGate::heldFor(const QString& account, const QString& number) const
{
    const QList<SentCharge> sends = m_held.value(ZtlSession::accountKey(account));
    for (auto it = sends.crbegin(); it != sends.crend(); ++it) {
        if (sameNumber(it->number, number))
            return *it;
    }
    return {};
}

QList<SentCharge> ChargedGate::holdOnItsWay(const QString& account)
{
    const QString key = ZtlSession::accountKey(account);
    QList<SentCharge> sends;
    for (const OnItsWay& way : std::as_const(m_onItsWay)) {
        if (way.account == key)
            sends.append(way.send);
    }
    std::sort(sends.begin(), sends.end(),
              [](const SentCharge& a, const SentCharge& b) { return a.id < b.id; });
    for (const SentCharge& send : std::as_const(sends))
        hold(key, send);
    return sends;
}

// A send held at sign-out is held once, whatever its reply says later.
void ChargedGate::hold(const QString& account, const SentCharge& send)
{
    QList<SentCharge>& sends = m_held[account];
    const bool known = std::any_of(sends.cbegin(), sends.cend(),
                                   [&send](const SentCharge& s) { return s.id == send.id; });
    if (!known)
        sends.append(send);
}

} // namespace ztl

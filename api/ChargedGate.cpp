/*
 * Holds, per account, sends of unknown outcome and keeps back further charges to the same number
 * until the user confirms over them. watch tracks each admitted send in m_onItsWay under an id
 * from m_lastId and moves it to m_held when its reply says kOutcomeUnknown; holdOnItsWay does so
 * at sign-out. admit asks heldFor, which compares numbers through NumberMatch. Every change to a
 * held list goes through store, which writes only the resident account's list and only after
 * keepIn gave a path.
 */
#include "api/ChargedGate.h"

#include "api/HeldSendsFile.h"
#include "api/NumberMatch.h"
#include "api/ZtlSession.h"

#include <QFile>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace ztl {
namespace {
Q_LOGGING_CATEGORY(lcGate, "ztl.net")

// How long a send of unknown outcome holds its number: by then its outcome shows in History.
constexpr int kHeldDays = 7;
} // namespace

ChargedGate::ChargedGate(QObject* parent)
    : QObject(parent)
{
}

void ChargedGate::keepIn(const QString& path)
{
    m_path = path;
    const HeldSendsFile::Read found = HeldSendsFile::read(path);
    if (!found.damage.isEmpty())
        qCWarning(lcGate).noquote() << "damaged held sends file" << path << "(" + found.damage + "):"
                                    << found.sends.size() << "held sends recovered";
    const QString account = ZtlSession::accountKey(found.account);
    for (SentCharge send : found.sends) {
        if (!isCurrent(send))
            continue;
        // Ids are not kept in the file, so each read send gets a fresh one from the same counter
        // watch uses, and none clashes with another.
        send.id = ++m_lastId;
        // hold stores only the resident account's list, so nothing is written here unless
        // setResident already named the file's account.
        hold(account, send);
    }
}

void ChargedGate::setResident(const QString& account, const QString& region)
{
    const QString key = ZtlSession::accountKey(account);
    m_region = region;
    if (key == m_resident)
        return;
    m_resident = key;
    // A new resident's in-memory held sends replace the file's content, or the file is removed
    // when it has none; the former resident's sends stay in m_held.
    if (!key.isEmpty())
        store(key);
}

bool ChargedGate::admit(const Charge& charge, const ResultCallback& callback)
{
    const QString account = ZtlSession::accountKey(charge.account);
    // Loops because several held sends may match the number: with ids 3 and 5 held and over set to
    // 5, send 5 is released, then send 3 is found and the request is held.
    for (SentCharge held = heldFor(account, charge.number); held.id != 0;
         held = heldFor(account, charge.number)) {
        if (held.id != charge.over) {
            qCInfo(lcGate) << "charged request held: an earlier send of the account to its number"
                              " had an unknown outcome";
            // Deferred so the callback never runs inside the caller's own call.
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
        store(account);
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
        // remove() returns 0 once admit has released this send, so a send confirmed over is not
        // held again; with the gate gone the callback still runs.
        if (gate && gate->m_onItsWay.remove(send.id) > 0
            && result.error == QLatin1String(kOutcomeUnknown))
            gate->hold(account, send);
        if (callback)
            callback(result);
    };
}

SentCharge ChargedGate::heldFor(const QString& account, const QString& number) const
{
    const QString key = ZtlSession::accountKey(account);
    const QList<SentCharge> sends = m_held.value(key);
    // The region belongs to the signed-in account, so other accounts' numbers are compared without
    // one.
    const QString region = key == m_resident ? m_region : QString();
    for (auto it = sends.crbegin(); it != sends.crend(); ++it) {
        if (isCurrent(*it) && NumberMatch::same(it->number, number, region))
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
    // QHash iterates in no fixed order; sorting by id keeps the held list in sending order, which
    // heldFor relies on to find the latest.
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
    if (known)
        return;
    sends.append(send);
    store(account);
}

void ChargedGate::store(const QString& account)
{
    if (m_path.isEmpty() || account != m_resident)
        return;
    QList<SentCharge> current = m_held.value(account);
    current.erase(std::remove_if(current.begin(), current.end(),
                                 [](const SentCharge& send) { return !isCurrent(send); }),
                  current.end());
    QString failure;
    if (current.isEmpty()) {
        QFile file(m_path);
        if (file.exists() && !file.remove())
            failure = file.errorString();
    } else {
        HeldSendsFile::write(m_path, account, current, &failure);
    }
    if (!failure.isEmpty())
        qCWarning(lcGate) << "could not keep the held sends in" << m_path << ":" << failure;
}

bool ChargedGate::isCurrent(const SentCharge& send)
{
    // Example: a send at 10:00 on the 1st is current until just before 10:00 on the 8th.
    return send.sentAt.addDays(kHeldDays) > QDateTime::currentDateTime();
}

} // namespace ztl

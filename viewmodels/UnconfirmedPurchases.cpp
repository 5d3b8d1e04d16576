/*
 * Links the signed-in account to ChargedGate's record of sends whose outcome is unknown. Lookups
 * by number go to the gate under the session's email and return nothing while nobody is signed in.
 * On each session change, it first gives the gate the current account and region. If the account
 * changed, it has the gate hold what the leaving account still had on its way and builds the
 * sign-in notice from that. Texts are LocalText built from lambdas, so retranslate can rebuild
 * them in a new language.
 */
#include "viewmodels/UnconfirmedPurchases.h"

#include "api/NumberMatch.h"
#include "api/ZtlSession.h"
#include "app/DataFolder.h"

#include <QCoreApplication>
#include <QLocale>
#include <QStringList>

#include <algorithm>

namespace ztl {

UnconfirmedPurchases::UnconfirmedPurchases(ZtlSession* session, ChargedGate* gate,
                                           QObject* parent)
    : QObject(parent)
    , m_session(session)
    , m_gate(gate)
{
    connect(session, &ZtlSession::changed, this, &UnconfirmedPurchases::onSessionChanged);
    // Gives the gate the held-sends file in the data directory.
    m_gate->keepIn(dataDirectory() + QStringLiteral("/held-sends.json"));
}

QString UnconfirmedPurchases::region() const
{
    // Derived from the caller ID on each call, so it follows whichever account is signed in.
    return NumberMatch::regionOf(m_session->callerId());
}

bool UnconfirmedPurchases::sameNumber(const QString& a, const QString& b) const
{
    return NumberMatch::same(a, b, region());
}

SentCharge UnconfirmedPurchases::heldFor(const QString& number) const
{
    // Signed out, the answer is a default SentCharge, whose id 0 makes contains false.
    if (!m_session->isAuthenticated())
        return {};
    return m_gate->heldFor(m_session->email(), number);
}

LocalText UnconfirmedPurchases::questionOver(const SentCharge& held)
{
    return [held] {
        const QLocale locale;
        // A send from today shows only its time; an older one shows its date and time, both in the
        // current locale's short form.
        const QString at = held.sentAt.date() == QDate::currentDate()
                               ? locale.toString(held.sentAt.time(), QLocale::ShortFormat)
                               : locale.toString(held.sentAt, QLocale::ShortFormat);
        QString text;
        switch (held.kind) {
        case ChargeKind::TopUp:
            text = QCoreApplication::translate(
                "QObject", "The top-up you sent to %1 at %2 may have gone through: the service did "
                           "not confirm it. Check History first. Send this one all the same?");
            break;
        case ChargeKind::DataPlan:
            text = QCoreApplication::translate(
                "QObject", "The data plan you bought for %1 at %2 may have gone through: the "
                           "service did not confirm it. Check History first. Send this one all "
                           "the same?");
            break;
        case ChargeKind::Sms:
            text = QCoreApplication::translate(
                "QObject", "The SMS you sent to %1 at %2 may have gone out: the service did not "
                           "confirm it. Check the SMS list first. Send this one all the same?");
            break;
        }
        return text.arg(held.number, at);
    };
}

void UnconfirmedPurchases::retranslate()
{
    if (m_notice.retranslate())
        Q_EMIT signOutNoticeChanged();
}

void UnconfirmedPurchases::setNotice(const LocalText& notice)
{
    if (m_notice.replaceWith(notice))
        Q_EMIT signOutNoticeChanged();
}

// What was still on its way as the session ended is held, as its reply reaches no page; the
// notice tells the sign-in page so, and goes once someone signs in.
void UnconfirmedPurchases::onSessionChanged()
{
    const QString account = ZtlSession::accountKey(m_session->email());
    // Before the sends on their way are held: the account leaving keeps them in memory only,
    // as its local data was wiped.
    m_gate->setResident(account, region());
    // A repeated change signal for the same account, or a change from no account to no account,
    // does nothing further.
    if (account == m_account)
        return;
    const QList<SentCharge> left =
        m_account.isEmpty() ? QList<SentCharge>() : m_gate->holdOnItsWay(m_account);
    m_account = account;
    // Someone is signed in, whether freshly or by switching accounts, so the sign-out notice is
    // cleared.
    if (!account.isEmpty()) {
        setNotice(LocalText());
        return;
    }
    const auto any = [&left](bool sms) {
        return std::any_of(left.cbegin(), left.cend(), [sms](const SentCharge& send) {
            return (send.kind == ChargeKind::Sms) == sms;
        });
    };
    // Any send that is not an SMS, whether a top-up or a data plan, counts toward the top-up line.
    const bool topUp = any(false);
    const bool sms = any(true);
    if (!topUp && !sms) {
        setNotice(LocalText());
        return;
    }
    // Example: held sends of a data plan and an SMS give both lines, joined by a newline.
    setNotice([topUp, sms] {
        QStringList lines;
        if (topUp)
            lines << QCoreApplication::translate(
                "QObject", "A top-up was still on its way when you signed out, so it may have gone "
                           "through. Check History before buying it again.");
        if (sms)
            lines << QCoreApplication::translate(
                "QObject", "An SMS was still on its way when you signed out, so it may have been "
                           "sent. Check the SMS list before sending it again.");
        return lines.join(QLatin1Char('\n'));
    });
}

} // namespace ztl

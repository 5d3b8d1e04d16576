#include "viewmodels/UnconfirmedPurchases.h"

#include "api/DialPrefixTable.h"
#include "api/ZtlSession.h"
#include "viewmodels/SessionScope.h"

#include <QCoreApplication>
#include <QStringList>

namespace ztl {

UnconfirmedPurchases::UnconfirmedPurchases(ZtlSession* session, SessionScope* scope,
                                           QObject* parent)
    : QObject(parent)
    , m_session(session)
{
    // The account is remembered past its sign-out; only another account's sign-in forgets what
    // it left unconfirmed, as the scope tells accounts apart.
    connect(scope, &SessionScope::anotherAccountSignedIn, this, [this] { m_numbers.clear(); });
    connect(session, &ZtlSession::changed, this, &UnconfirmedPurchases::onSessionChanged);
}

QString UnconfirmedPurchases::keyOf(const QString& number)
{
    const QString digits = digitsOnly(number);
    return digits.startsWith(QLatin1String("00")) ? digits.mid(2) : digits;
}

void UnconfirmedPurchases::add(const QString& number)
{
    const QString key = keyOf(number);
    if (!key.isEmpty())
        m_numbers.insert(key);
}

bool UnconfirmedPurchases::contains(const QString& number) const
{
    return m_numbers.contains(keyOf(number));
}

void UnconfirmedPurchases::leftOnItsWay(Kind kind, const QString& number)
{
    add(number);
    (kind == Kind::TopUp ? m_topUpLeft : m_smsLeft) = true;
    const bool topUp = m_topUpLeft;
    const bool sms = m_smsLeft;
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

// The notice is for the sign-in page and goes once someone signs in.
void UnconfirmedPurchases::onSessionChanged()
{
    if (m_session->data().email.isEmpty())
        return;
    m_topUpLeft = false;
    m_smsLeft = false;
    setNotice(LocalText());
}

} // namespace ztl

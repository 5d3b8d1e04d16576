#pragma once

#include "app/LocalText.h"

#include "api/ChargedGate.h"

#include <QObject>
#include <QString>

namespace ztl {

class ZtlSession;

// What the window says of the signed-in account's purchases and SMS sends whose outcome is not
// known, which the gate every charged request passes keeps per account (ChargedGate): whether a
// number has one, the question that names it before one more send to that number, and, at
// sign-out with one still on its way, the notice on the sign-in page. Nothing of them is
// forgotten for a week, whoever signs in between; another account never sees them.
class UnconfirmedPurchases : public QObject
{
    Q_OBJECT
    // At sign-out with a purchase or an SMS still on its way: what the user should check.
    Q_PROPERTY(QString signOutNotice READ signOutNotice NOTIFY signOutNoticeChanged)

public:
    UnconfirmedPurchases(ZtlSession* session, ChargedGate* gate, QObject* parent);

    // The signed-in account's latest send to `number` of unknown outcome (id 0: none).
    SentCharge heldFor(const QString& number) const;
    bool contains(const QString& number) const { return heldFor(number).id != 0; }
    // Whether two ways of writing a number name one number for the signed-in account, whose
    // own number (its caller ID) tells where its national numbers are dialled from.
    bool sameNumber(const QString& a, const QString& b) const;
    // The question before a send over `held`, naming it.
    static LocalText questionOver(const SentCharge& held);

    QString signOutNotice() const { return m_notice.text(); }
    void retranslate();

Q_SIGNALS:
    void signOutNoticeChanged();

private:
    void onSessionChanged();
    QString region() const;
    void setNotice(const LocalText& notice);

    ZtlSession* m_session;
    ChargedGate* m_gate;
    // The account whose session runs; empty while none does.
    QString m_account;
    LocalText m_notice;
};

} // namespace ztl

#pragma once

#include "app/LocalText.h"

#include <QObject>
#include <QSet>
#include <QString>

namespace ztl {

class SessionScope;
class ZtlSession;

// The numbers of the account's purchases and SMS sends whose outcome is not known (no reply,
// a reply without a verdict, a sign-out while one was on its way). They are the account's: a
// sign-out keeps them for the same account signing in again, so the "may have gone through"
// warning is not lost with the session, and they are forgotten when another account signs in.
// Numbers are compared in one form (digits, an international "00" read as "+").
class UnconfirmedPurchases : public QObject
{
    Q_OBJECT
    // At sign-out with a purchase or an SMS still on its way: what the user should check.
    Q_PROPERTY(QString signOutNotice READ signOutNotice NOTIFY signOutNoticeChanged)

public:
    enum class Kind { TopUp, Sms };

    UnconfirmedPurchases(ZtlSession* session, SessionScope* scope, QObject* parent);

    // Notes a purchase to `number` whose outcome is unknown, for the account signed in (or
    // signing out).
    void add(const QString& number);
    bool contains(const QString& number) const;
    // A purchase of `kind` to `number` was still on its way as the session ended: noted, and
    // told in the sign-out notice.
    void leftOnItsWay(Kind kind, const QString& number);

    QString signOutNotice() const { return m_notice.text(); }
    void retranslate();

    // The one form in which two ways of writing a number compare.
    static QString keyOf(const QString& number);

Q_SIGNALS:
    void signOutNoticeChanged();

private:
    void onSessionChanged();
    void setNotice(const LocalText& notice);

    ZtlSession* m_session;
    QSet<QString> m_numbers;
    bool m_topUpLeft = false;
    bool m_smsLeft = false;
    LocalText m_notice;
};

} // namespace ztl

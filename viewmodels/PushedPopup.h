#pragma once

#include "viewmodels/SessionValue.h"

#include <QObject>
#include <QString>

namespace ztl {

class App;

// The pop-up the service pushed to the signed-in account: its title and text, and whether it is
// still to be read, open or waiting for a call's end. One pop-up: the next one replaces it. It
// is the session's: the session's end drops it, open or waiting, so nothing pushed to one
// account is shown to the next.
class PushedPopup : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool unread READ unread NOTIFY changed)

public:
    PushedPopup(App* app, QObject* parent);
    ~PushedPopup() override;

    // As pushed: empty when the service gave none.
    QString title() const { return m_account->title; }
    QString text() const { return m_account->text; }
    bool unread() const { return m_account->unread; }

    // The user has closed it.
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void changed();

private:
    struct AccountState
    {
        QString title;
        QString text;
        bool unread = false;
        bool operator==(const AccountState& other) const = default;
    };

    void onReceived(const QString& title, const QString& body);

    SessionValue<AccountState> m_account;
};

} // namespace ztl

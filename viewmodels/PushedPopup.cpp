/*
 * Keeps the last pop-up pushed over the socket in the session's value, replacing title, text and
 * unread flag together on each push; dismissing clears only the flag.
 */
#include "viewmodels/PushedPopup.h"

#include "api/SocketIoClient.h"
#include "app/App.h"
#include "viewmodels/SessionScope.h"

namespace ztl {

PushedPopup::PushedPopup(App* app, QObject* parent)
    : QObject(parent)
{
    app->sessionScope()->join(this, &PushedPopup::m_account);
    connect(app->socket(), &SocketIoClient::popupReceived, this, &PushedPopup::onReceived);
}

PushedPopup::~PushedPopup() = default;

void PushedPopup::dismiss()
{
    // Dismissing a second time emits nothing.
    if (!m_account->unread)
        return;
    m_account->unread = false;
    Q_EMIT changed();
}

void PushedPopup::onReceived(const QString& title, const QString& body)
{
    *m_account = {title, body, true};
    Q_EMIT changed();
}

} // namespace ztl

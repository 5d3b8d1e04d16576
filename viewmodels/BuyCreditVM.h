#pragma once

#include "app/LocalText.h"
#include "viewmodels/SessionValue.h"
#include "viewmodels/StaleReplyGuard.h"

#include <QObject>
#include <QString>

namespace ztl {

class App;
struct ZtlResult;

// Obtains the address of the service's payment page for the signed-in user and hands it out
// with creditUrlReady; the window then has it opened in the system browser.
class BuyCreditVM : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString lastError READ lastError NOTIFY lastErrorChanged)
    // The payment page the service gave last; empty while a new one is asked for.
    Q_PROPERTY(QString paymentUrl READ paymentUrl NOTIFY paymentUrlChanged)
    // The address no browser could be started for, for the user to copy; empty once one was.
    Q_PROPERTY(QString unopenedUrl READ unopenedUrl NOTIFY unopenedUrlChanged)
    Q_PROPERTY(QString webUrl READ webUrl CONSTANT)

public:
    BuyCreditVM(App* app, QObject* parent);
    ~BuyCreditVM() override;

    bool loading() const { return m_account->loading; }
    QString lastError() const { return m_account->lastError.text(); }
    QString paymentUrl() const { return m_account->paymentUrl; }
    QString unopenedUrl() const { return m_account->unopenedUrl; }
    // The service's public web site, a deployment setting: where a user who cannot pay is sent.
    static QString webUrl();

    Q_INVOKABLE void requestCreditUrl();
    // Hands a secure (https) address to the system browser; any other goes nowhere.
    Q_INVOKABLE void openInBrowser(const QString& url);

    // Makes the message shown again in the interface language now in force.
    void retranslate();

Q_SIGNALS:
    void loadingChanged();
    void lastErrorChanged();
    void paymentUrlChanged();
    void unopenedUrlChanged();
    void creditUrlReady(const QString& url);

private:
    // All the view model holds of the signed-in account: the session's end replaces it whole.
    struct AccountState
    {
        bool loading = false;
        LocalText lastError;
        QString paymentUrl;
        QString unopenedUrl;

        bool operator==(const AccountState& other) const = default;
    };

    void onCreditUrlReply(const ZtlResult& result);
    void setLastError(const LocalText& text);

    App* app;
    SessionValue<AccountState> m_account;
    const StaleReplyGuard m_replies;
};

} // namespace ztl

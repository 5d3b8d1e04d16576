#pragma once

#include "app/LocalText.h"
#include "viewmodels/StaleReplyGuard.h"

#include <QObject>
#include <QString>

namespace ztl {

class App;
struct ZtlResult;

// Obtains the address of the service's payment page for the signed-in user and hands it out
// with creditUrlReady; the page itself is opened by the window in the system browser.
class BuyCreditVM : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString lastError READ lastError NOTIFY lastErrorChanged)
    Q_PROPERTY(QString webUrl READ webUrl CONSTANT)

public:
    BuyCreditVM(App* app, QObject* parent);
    ~BuyCreditVM() override;

    bool loading() const { return m_account.loading; }
    QString lastError() const { return m_account.lastError.text(); }
    // The service's public web site, a deployment setting: where a user who cannot pay is sent.
    static QString webUrl();

    Q_INVOKABLE void requestCreditUrl();

    // Makes the message shown again in the interface language now in force.
    void retranslate();

Q_SIGNALS:
    void loadingChanged();
    void lastErrorChanged();
    void creditUrlReady(const QString& url);

private:
    // All the view model holds of the signed-in account: the session's end replaces it whole.
    struct AccountState
    {
        bool loading = false;
        LocalText lastError;

        bool operator==(const AccountState& other) const = default;
    };

    void onCreditUrlReply(const ZtlResult& result);
    void endSession();
    void setLastError(const LocalText& text);

    App* app;
    AccountState m_account;
    const StaleReplyGuard m_replies;
};

} // namespace ztl

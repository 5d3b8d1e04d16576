#pragma once

#include "viewmodels/SessionValue.h"
#include "viewmodels/StaleReplyGuard.h"

#include <QObject>
#include <QString>
#include <QTimer>

namespace ztl {

class App;
struct ZtlResult;

// The tariff of the country a number being dialled is for: derives the country key from the
// typed text, asks the service once the text has rested, and publishes the answer.
class PriceVM : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool hasResult READ hasResult NOTIFY changed)
    Q_PROPERTY(QString country READ country NOTIFY changed)
    Q_PROPERTY(QString priceCall READ priceCall NOTIFY changed)
    Q_PROPERTY(QString priceSms READ priceSms NOTIFY changed)
    Q_PROPERTY(bool passEnabled READ passEnabled NOTIFY changed)
    Q_PROPERTY(QString passPrice READ passPrice NOTIFY changed)
    Q_PROPERTY(QString flagAlpha2 READ flagAlpha2 NOTIFY changed)

public:
    PriceVM(App* app, QObject* parent);
    ~PriceVM() override;

    bool loading() const { return m_account->loading; }
    bool hasResult() const { return m_account->hasResult; }
    QString country() const { return m_account->country; }
    QString priceCall() const { return m_account->priceCall; }
    QString priceSms() const { return m_account->priceSms; }
    bool passEnabled() const { return m_account->passEnabled; }
    QString passPrice() const { return m_account->passPrice; }
    QString flagAlpha2() const { return m_account->flagAlpha2; }

    // Called by the dialler with the field's text on every change.
    Q_INVOKABLE void setQuery(const QString& phoneNumber);
    Q_INVOKABLE void clear();

    // How long the text must rest before it is looked up (600 ms); tests shorten it.
    int debounceMs() const { return debounce.interval(); }
    void setDebounceMs(int ms) { debounce.setInterval(ms); }

Q_SIGNALS:
    void changed();

private:
    // No lookup of the last query goes out any more.
    void stopAsking();
    void fire();
    void onPricesReply(const QString& key, const ZtlResult& result);

    // All the view model holds of the signed-in account: the session's end replaces it whole, a
    // number of no country all of it but the number.
    struct AccountState
    {
        QString query;
        QString lookupKey;
        QString lastKey;
        bool loading = false;
        bool hasResult = false;
        QString country;
        QString priceCall;
        QString priceSms;
        bool passEnabled = false;
        QString passPrice;
        QString flagAlpha2;

        bool operator==(const AccountState& other) const = default;
    };

    App* app;
    QTimer debounce;
    SessionValue<AccountState> m_account;
    // Only the answer for the country the number belongs to now is applied.
    StaleReplyGuard m_replies;
};

} // namespace ztl

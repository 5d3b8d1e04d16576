/*
 * Looks up call, SMS and pass prices for the country a phone number being typed belongs to.
 * setQuery maps the number to a country key and starts a single-shot 600 ms timer, so typing sends
 * one request rather than one per keystroke. fire sends that request, and onPricesReply stores the
 * reply's fields and emits changed. All state is one AccountState in a SessionValue. lastKey
 * records the country of the price shown, so further digits in the same country fetch nothing.
 * Pending replies are dropped when the key changes, when a new fetch starts, and when asking
 * stops.
 */
#include "viewmodels/PriceVM.h"

#include "api/DialPrefixTable.h"
#include "api/ZtlApiClient.h"
#include "api/ZtlSession.h"
#include "app/App.h"
#include "viewmodels/PropertySnapshot.h"
#include "viewmodels/SessionScope.h"

#include <QJsonObject>
#include <QLocale>
#include <QLoggingCategory>

#include <utility>

namespace ztl {
namespace {
Q_LOGGING_CATEGORY(lcPrice, "ztl.price")

constexpr int kDebounceMs = 600;

// A price as the service sent it: a number as its shortest decimal text, a text unchanged.
QString priceText(const QJsonValue& value)
{
    // For example, the number 0.05 gives "0.05", a text is kept as sent, and a missing member
    // gives empty text.
    return value.toVariant().toString();
}
}

PriceVM::PriceVM(App* app, QObject* parent)
    : QObject(parent)
    , app(app)
    , m_replies(app->sessionScope()->join(this, &PriceVM::m_account, &PriceVM::stopAsking))
{
    debounce.setSingleShot(true);
    debounce.setInterval(kDebounceMs);
    connect(&debounce, &QTimer::timeout, this, &PriceVM::fire);
}

PriceVM::~PriceVM() = default;

void PriceVM::setQuery(const QString& phoneNumber)
{
    // The number is stored on every call, even when no lookup follows.
    m_account->query = phoneNumber;
    const QString key = countryForNumber(phoneNumber);
    if (key != m_account->lookupKey) {
        // An answer on its way is for a country the number no longer belongs to.
        m_replies.dropPending();
        if (m_account->loading) {
            m_account->loading = false;
            Q_EMIT changed();
        }
    }
    m_account->lookupKey = key;
    // A number with no country stops any pending fetch. If something is showing, the state resets
    // to empty while keeping the typed number.
    if (m_account->lookupKey.isEmpty()) {
        debounce.stop();
        if (!m_account->hasResult && !m_account->loading)
            return;
        AccountState fresh;
        fresh.query = m_account->query;
        PropertySnapshot::replace(this, *m_account, std::move(fresh));
        return;
    }
    // Only a successful reply sets lastKey, so retyping digits within the shown country sends
    // nothing.
    if (m_account->lookupKey == m_account->lastKey)
        return;
    // Starting a running timer restarts it, so each keystroke pushes the fetch another 600 ms
    // away.
    debounce.start();
}

void PriceVM::clear()
{
    stopAsking();
    PropertySnapshot::replace(this, *m_account, AccountState());
}

void PriceVM::stopAsking()
{
    m_replies.dropPending();
    debounce.stop();
}

void PriceVM::fire()
{
    const SessionData& session = app->session()->data();
    // When signed out, nothing is sent and loading stays as it was.
    if (!app->session()->isAuthenticated() || m_account->lookupKey.isEmpty())
        return;
    const QString key = m_account->lookupKey;
    m_replies.dropPending();
    if (!m_account->loading) {
        m_account->loading = true;
        Q_EMIT changed();
    }
    // The first two letters of the system locale's BCP 47 name, for example "fr-FR" gives "fr".
    const QString language = QLocale::system().bcp47Name().left(2);
    app->api()->getPrices(session.email, session.password, key, language,
                          m_replies.current(
                              this,
                              [this, key](const ZtlResult& result) { onPricesReply(key, result); },
                              [key] {
                                  qCInfo(lcPrice) << "reply for" << key << "no longer current, dropped";
                              }));
}

void PriceVM::onPricesReply(const QString& key, const ZtlResult& result)
{
    if (m_account->loading) {
        m_account->loading = false;
        Q_EMIT changed();
    }
    // A failed lookup hides the price by clearing hasResult but leaves the old fields and lastKey
    // in place.
    if (!result.ok) {
        qCWarning(lcPrice) << "lookup failed:" << result.error << result.message;
        if (m_account->hasResult) {
            m_account->hasResult = false;
            Q_EMIT changed();
        }
        return;
    }

    const QJsonObject obj = result.data.object();
    m_account->country = obj.value(QLatin1String("countryName")).toString();
    if (m_account->country.isEmpty())
        m_account->country = obj.value(QLatin1String("country_name")).toString();
    m_account->priceCall = priceText(obj.value(QLatin1String("price")));
    m_account->priceSms = priceText(obj.value(QLatin1String("sms")));
    const QJsonValue passFlag = obj.value(QLatin1String("pass_is_enabled"));
    // The number 1 or the text "1" enables the pass. Anything else, including JSON true, does not,
    // since a boolean is neither a number nor a text here.
    m_account->passEnabled = passFlag.isDouble() ? passFlag.toInt(0) == 1
                                        : passFlag.toString() == QLatin1String("1");
    m_account->passPrice = priceText(obj.value(QLatin1String("pass_price")));
    QString flag = obj.value(QLatin1String("filename")).toString().trimmed();
    // "fr.PNG" becomes "fr", then "FR" after upper-casing.
    if (flag.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        flag.chop(4);
    m_account->flagAlpha2 = flag.toUpper();
    // Recorded only on success, so a failed country is tried again when it is typed next.
    m_account->lastKey = key;
    qCInfo(lcPrice) << key << "→" << m_account->country << "call=" << m_account->priceCall
                    << "sms=" << m_account->priceSms << "pass=" << m_account->passEnabled;
    m_account->hasResult = true;
    Q_EMIT changed();
}

} // namespace ztl

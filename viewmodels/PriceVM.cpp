#include "viewmodels/PriceVM.h"

#include "api/DialPrefixTable.h"
#include "api/ZtlApiClient.h"
#include "api/ZtlSession.h"
#include "app/App.h"
#include "viewmodels/SessionScope.h"

#include <QJsonObject>
#include <QLocale>
#include <QLoggingCategory>

namespace ztl {
namespace {
Q_LOGGING_CATEGORY(lcPrice, "ztl.price")

constexpr int kDebounceMs = 600;

// A price as the service sent it: a number as its shortest decimal text, a text unchanged.
QString priceText(const QJsonValue& value)
{
    return value.toVariant().toString();
}
}

PriceVM::PriceVM(App* app, QObject* parent)
    : QObject(parent)
    , app(app)
    , m_replies(app->sessionScope()->join(this, &PriceVM::clear))
{
    debounce.setSingleShot(true);
    debounce.setInterval(kDebounceMs);
    connect(&debounce, &QTimer::timeout, this, &PriceVM::fire);
}

PriceVM::~PriceVM() = default;

void PriceVM::setQuery(const QString& phoneNumber)
{
    query = phoneNumber;
    const QString key = countryForNumber(phoneNumber);
    if (key != lookupKey) {
        // An answer on its way is for a country the number no longer belongs to.
        m_replies.dropPending();
        if (m_loading) {
            m_loading = false;
            Q_EMIT changed();
        }
    }
    lookupKey = key;
    if (lookupKey.isEmpty()) {
        debounce.stop();
        if (!m_hasResult && !m_loading)
            return;
        m_loading = false;
        m_hasResult = false;
        m_country.clear();
        m_priceCall.clear();
        m_priceSms.clear();
        m_passPrice.clear();
        m_flagAlpha2.clear();
        lastKey.clear();
        m_passEnabled = false;
        Q_EMIT changed();
        return;
    }
    if (lookupKey == lastKey)
        return;
    debounce.start();
}

void PriceVM::clear()
{
    m_replies.dropPending();
    debounce.stop();
    query.clear();
    lookupKey.clear();
    lastKey.clear();
    m_loading = false;
    m_hasResult = false;
    m_country.clear();
    m_priceCall.clear();
    m_priceSms.clear();
    m_passPrice.clear();
    m_flagAlpha2.clear();
    m_passEnabled = false;
    Q_EMIT changed();
}

void PriceVM::fire()
{
    const SessionData& session = app->session()->data();
    if (!app->session()->isAuthenticated() || lookupKey.isEmpty())
        return;
    const QString key = lookupKey;
    m_replies.dropPending();
    if (!m_loading) {
        m_loading = true;
        Q_EMIT changed();
    }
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
    if (m_loading) {
        m_loading = false;
        Q_EMIT changed();
    }
    if (!result.ok) {
        qCWarning(lcPrice) << "lookup failed:" << result.error << result.message;
        if (m_hasResult) {
            m_hasResult = false;
            Q_EMIT changed();
        }
        return;
    }

    const QJsonObject obj = result.data.object();
    m_country = obj.value(QLatin1String("countryName")).toString();
    if (m_country.isEmpty())
        m_country = obj.value(QLatin1String("country_name")).toString();
    m_priceCall = priceText(obj.value(QLatin1String("price")));
    m_priceSms = priceText(obj.value(QLatin1String("sms")));
    const QJsonValue passFlag = obj.value(QLatin1String("pass_is_enabled"));
    m_passEnabled = passFlag.isDouble() ? passFlag.toInt(0) == 1
                                        : passFlag.toString() == QLatin1String("1");
    m_passPrice = priceText(obj.value(QLatin1String("pass_price")));
    QString flag = obj.value(QLatin1String("filename")).toString().trimmed();
    if (flag.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        flag.chop(4);
    m_flagAlpha2 = flag.toUpper();
    lastKey = key;
    qCInfo(lcPrice) << key << "→" << m_country << "call=" << m_priceCall << "sms=" << m_priceSms
                    << "pass=" << m_passEnabled;
    m_hasResult = true;
    Q_EMIT changed();
}

} // namespace ztl

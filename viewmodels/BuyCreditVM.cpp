/*
 * Asks the service for a payment page address for the signed-in user, checks it and publishes it,
 * and opens addresses in the system browser on request. requestCreditUrl marks the state as
 * loading and clears the last error and address. The reply then comes back through the stale-reply
 * guard to onCreditUrlReply, which ends loading and sets either an error or the address. Errors
 * are stored as functions so retranslate can render them again in the current language.
 */
#include "viewmodels/BuyCreditVM.h"

#include "Deployment.h"
#include "api/ZtlApiClient.h"
#include "api/ZtlSession.h"
#include "app/App.h"
#include "viewmodels/FailureText.h"
#include "viewmodels/PropertySnapshot.h"
#include "viewmodels/SessionScope.h"

#include <QDesktopServices>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QUrl>

#include <utility>

namespace ztl {
namespace {
Q_LOGGING_CATEGORY(lcBuyCredit, "ztl.buycredit")
}

BuyCreditVM::BuyCreditVM(App* app, QObject* parent)
    : QObject(parent)
    , app(app)
    , m_replies(app->sessionScope()->join(this, &BuyCreditVM::m_account))
{
}

BuyCreditVM::~BuyCreditVM() = default;

QString BuyCreditVM::webUrl()
{
    return QString::fromUtf8(deployment::webUrl);
}

void BuyCreditVM::requestCreditUrl()
{
    const SessionData& session = app->session()->data();
    // Nothing is asked while signed out, and a second press while a request is still out is
    // ignored.
    if (!app->session()->isAuthenticated() || m_account->loading)
        return;
    AccountState asking = *m_account;
    asking.loading = true;
    asking.lastError = LocalText();
    asking.paymentUrl.clear();
    // Loading, error and address change together from one edited copy of the state rather than
    // field by field.
    PropertySnapshot::replace(this, *m_account, std::move(asking));
    app->api()->buyCreditSendUrl(
        session.email, session.password,
        m_replies.current(
            this, [this](const ZtlResult& result) { onCreditUrlReply(result); },
            [] { qCInfo(lcBuyCredit) << "credit URL reply arrived after sign-out, dropped"; }));
}

void BuyCreditVM::onCreditUrlReply(const ZtlResult& result)
{
    // Loading ends first, so every return below leaves it false.
    if (m_account->loading) {
        m_account->loading = false;
        Q_EMIT loadingChanged();
    }
    if (!result.ok) {
        // The result is captured by value, so the message can be rebuilt in another language after
        // this call has returned.
        setLastError([result] {
            return FailureText::of(
                result, tr("The payment page could not be prepared. Please try again later."));
        });
        return;
    }
    const QString url = result.data.object().value(QLatin1String("url")).toString();
    if (url.isEmpty()) {
        setLastError([] { return tr("Server returned no URL"); });
        return;
    }
    // The link carries a one-time token for the user's payment session: only its host is logged,
    // and only an encrypted address is opened.
    const QUrl parsed(url, QUrl::StrictMode);
    // StrictMode rejects malformed text, and an address that is not https or has no host is
    // refused even though the service sent it.
    if (!parsed.isValid() || parsed.scheme() != QLatin1String("https") || parsed.host().isEmpty()) {
        qCWarning(lcBuyCredit) << "credit URL rejected: not an https address, scheme"
                               << parsed.scheme();
        setLastError([] { return tr("Server returned an invalid payment address"); });
        return;
    }
    qCInfo(lcBuyCredit) << "credit URL received for host" << parsed.host();
    m_account->paymentUrl = url;
    Q_EMIT paymentUrlChanged();
    Q_EMIT creditUrlReady(url);
}

void BuyCreditVM::openInBrowser(const QString& url)
{
    const QUrl address(url, QUrl::StrictMode);
    // Any address that is not https returns without touching unopenedUrl.
    if (address.scheme() != QLatin1String("https"))
        return;
    // unopenedUrl becomes the address when no browser could be started and empty when one was. Two
    // failed tries with the same address notify only once.
    const QString unopened = QDesktopServices::openUrl(address) ? QString() : url;
    if (unopened == m_account->unopenedUrl)
        return;
    m_account->unopenedUrl = unopened;
    Q_EMIT unopenedUrlChanged();
}

void BuyCreditVM::setLastError(const LocalText& text)
{
    if (m_account->lastError.replaceWith(text))
        Q_EMIT lastErrorChanged();
}

void BuyCreditVM::retranslate()
{
    if (m_account->lastError.retranslate())
        Q_EMIT lastErrorChanged();
}

} // namespace ztl

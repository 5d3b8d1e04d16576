/*
 * Keeps the account balance shown to the user in step with two sources: balance pushes from the
 * socket client and the stored session record. A push overwrites amount, currency, pass and usage,
 * recolours, and writes amount and currency back into the session. A session change while signed
 * in copies the session's amount and currency in and recolours using the pass state already held.
 * Each change is announced through the one changed signal that every property notifies with.
 */
#include "viewmodels/BalanceVM.h"

#include "api/SocketIoClient.h"
#include "api/ZtlSession.h"
#include "app/App.h"
#include "viewmodels/SessionScope.h"

#include <QLoggingCategory>

namespace ztl {
namespace {
Q_LOGGING_CATEGORY(lcBalance, "ztl.balance")
}

BalanceVM::BalanceVM(App* app, QObject* parent)
    : QObject(parent)
    , app(app)
{
    connect(app->socket(), &SocketIoClient::balanceUpdated, this,
            &BalanceVM::onSocketBalanceUpdated);
    app->sessionScope()->join(this, &BalanceVM::m_account);
    connect(app->session(), &ZtlSession::changed, this, [this, app] {
        if (app->session()->isAuthenticated())
            syncFromSession();
    });
    // Run once here so a view built after sign-in starts from the stored amount rather than the
    // zero AccountState begins with.
    syncFromSession();
}

BalanceVM::~BalanceVM() = default;

QString BalanceVM::formatted() const
{
    return format(m_account->balance, m_account->currency, QLocale::system());
}

QString BalanceVM::format(double balance, const QString& currency, const QLocale& locale)
{
    const QString code = currency.toUpper();
    // The amount always gets three decimals in the locale's digits. With an English locale 2.5
    // gives "2.500", so "usd" yields "$2.500", "chf" yields "CHF 2.500" and no currency yields
    // just "2.500".
    const QString number = locale.toString(balance, 'f', 3);
    if (code == QLatin1String("EUR"))
        return number + QStringLiteral(" \u20AC");
    if (code == QLatin1String("USD") || code == QLatin1String("CAD"))
        return QLatin1Char('$') + number;
    if (code == QLatin1String("GBP"))
        return QStringLiteral("\u00A3") + number;
    if (code.isEmpty())
        return number;
    return code + QLatin1Char(' ') + number;
}

BalanceVM::ColorStatus BalanceVM::colorFor(double balance, bool pass, int minUsed)
{
    // With a pass and more than 10 used, the amount plays no part. Otherwise 0.5 gives Red, 2
    // gives Orange and 5 gives Green, and the bounds 1.0 and 3.0 take the lower colour.
    if (pass && minUsed > 10)
        return minUsed <= 90 ? Orange : Green;
    if (balance <= 1.0)
        return Red;
    if (balance <= 3.0)
        return Orange;
    return Green;
}

void BalanceVM::onSocketBalanceUpdated(double balance, const QString& currency, bool pass,
                                       int minUsed, int maxUsed)
{
    qCInfo(lcBalance) << "update_balance =" << balance << currency << "pass=" << pass
                      << "min/max used=" << minUsed << maxUsed;
    m_account->balance = balance;
    // An empty currency in a push keeps the one already held, here and in the saved record below.
    if (!currency.isEmpty())
        m_account->currency = currency;
    m_account->pass = pass;
    m_account->minUsed = minUsed;
    m_account->maxUsed = maxUsed;
    m_account->colorStatus = colorFor(m_account->balance, m_account->pass, m_account->minUsed);

    // Only amount and currency go into the session record; pass and usage stay in the view model
    // alone.
    SessionData record = app->session()->data();
    record.balance = balance;
    if (!currency.isEmpty())
        record.currency = currency;
    app->session()->save(record);

    Q_EMIT changed();
}

void BalanceVM::syncFromSession()
{
    const SessionData& record = app->session()->data();
    // qFuzzyCompare cannot compare with zero, so both amounts are shifted by 1. An unchanged
    // amount and currency leave the state and the signal alone.
    if (qFuzzyCompare(m_account->balance + 1, record.balance + 1)
        && m_account->currency == record.currency)
        return;
    m_account->balance = record.balance;
    m_account->currency = record.currency;
    m_account->colorStatus = colorFor(m_account->balance, m_account->pass, m_account->minUsed);
    Q_EMIT changed();
}

} // namespace ztl

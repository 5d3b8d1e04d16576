#include "viewmodels/HistoryVM.h"

#include "api/ZtlApiClient.h"
#include "api/ZtlSession.h"
#include "app/App.h"
#include "viewmodels/FailureText.h"
#include "viewmodels/HistoryModel.h"
#include "viewmodels/PropertySnapshot.h"
#include "viewmodels/SessionScope.h"

#include <QLoggingCategory>

namespace ztl {
namespace {
Q_LOGGING_CATEGORY(lcHistory, "ztl.history")

LocalText failureText(const ZtlResult& result)
{
    return [result] {
        return FailureText::of(
            result, HistoryVM::tr("Your history could not be loaded. Please try again later."));
    };
}
} // namespace

HistoryVM::HistoryVM(App* app, QObject* parent)
    : QObject(parent)
    , app(app)
    , m_callsModel(new Model(this))
    , m_airtimeModel(new Model(this))
    , m_replies(app->sessionScope()->join(this, &HistoryVM::m_account, &HistoryVM::endSession))
{
}

QAbstractListModel* HistoryVM::callsModel() const
{
    return m_callsModel;
}

QAbstractListModel* HistoryVM::airtimeModel() const
{
    return m_airtimeModel;
}

void HistoryVM::setLastError(const LocalText& text)
{
    if (m_account.lastError.replaceWith(text))
        Q_EMIT lastErrorChanged();
}

void HistoryVM::retranslate()
{
    if (m_account.lastError.retranslate())
        Q_EMIT lastErrorChanged();
}

void HistoryVM::setLoadingCalls(bool value)
{
    if (m_account.loadingCalls == value)
        return;
    m_account.loadingCalls = value;
    Q_EMIT loadingCallsChanged();
}

void HistoryVM::setLoadingAirtime(bool value)
{
    if (m_account.loadingAirtime == value)
        return;
    m_account.loadingAirtime = value;
    Q_EMIT loadingAirtimeChanged();
}

void HistoryVM::loadCalls()
{
    if (!app->session()->isAuthenticated() || m_account.loadingCalls)
        return;
    setLoadingCalls(true);
    setLastError(QString());
    const SessionData& session = app->session()->data();
    app->api()->getCalls(session.email, session.password,
                         m_replies.current(this, [this](const ZtlResult& r) { onCallsReply(r); }));
}

void HistoryVM::loadAirtime()
{
    if (!app->session()->isAuthenticated() || m_account.loadingAirtime)
        return;
    setLoadingAirtime(true);
    setLastError(QString());
    const SessionData& session = app->session()->data();
    app->api()->getAirtime(session.email, session.password,
                           m_replies.current(this, [this](const ZtlResult& r) { onAirtimeReply(r); }));
}

void HistoryVM::onCallsReply(const ZtlResult& result)
{
    setLoadingCalls(false);
    if (!result.ok) {
        setLastError(failureText(result));
        return;
    }
    const QJsonArray records = Model::recordsOf(result.data, Model::Kind::Calls);
    qCInfo(lcHistory) << "loaded" << records.size() << "calls";
    m_account.calls = records;
    m_callsModel->fill(m_account.calls, Model::Kind::Calls);
}

void HistoryVM::onAirtimeReply(const ZtlResult& result)
{
    setLoadingAirtime(false);
    if (!result.ok) {
        setLastError(failureText(result));
        return;
    }
    const QJsonArray records = Model::recordsOf(result.data, Model::Kind::Airtime);
    qCInfo(lcHistory) << "loaded" << records.size() << "airtime entries";
    m_account.airtime = records;
    m_airtimeModel->fill(m_account.airtime, Model::Kind::Airtime);
}

// One user's history is never shown to whoever signs in next: the scope has dropped the replies
// still on their way, and the next user's own loads may start at once.
void HistoryVM::endSession()
{
    PropertySnapshot::replace(this, m_account, AccountState());
    m_callsModel->fill(m_account.calls, Model::Kind::Calls);
    m_airtimeModel->fill(m_account.airtime, Model::Kind::Airtime);
}

} // namespace ztl

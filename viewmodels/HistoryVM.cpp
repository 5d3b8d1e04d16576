#include "viewmodels/HistoryVM.h"

#include "api/FreeAside.h"
#include "api/ZtlApiClient.h"
#include "api/ZtlSession.h"
#include "app/App.h"
#include "viewmodels/FailureText.h"
#include "viewmodels/HistoryModel.h"
#include "viewmodels/SessionScope.h"

#include <QFutureWatcher>
#include <QLoggingCategory>
#include <QtConcurrent/QtConcurrentRun>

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
    , m_replies(app->sessionScope()->join(this, &HistoryVM::m_account, nullptr, &HistoryVM::sessionEnded))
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
    if (m_account->lastError.replaceWith(text))
        Q_EMIT lastErrorChanged();
}

void HistoryVM::retranslate()
{
    if (m_account->lastError.retranslate())
        Q_EMIT lastErrorChanged();
}

void HistoryVM::setLoadingCalls(bool value)
{
    if (m_account->loadingCalls == value)
        return;
    m_account->loadingCalls = value;
    Q_EMIT loadingCallsChanged();
}

void HistoryVM::setLoadingAirtime(bool value)
{
    if (m_account->loadingAirtime == value)
        return;
    m_account->loadingAirtime = value;
    Q_EMIT loadingAirtimeChanged();
}

void HistoryVM::loadCalls()
{
    if (!app->session()->isAuthenticated() || m_account->loadingCalls)
        return;
    setLoadingCalls(true);
    setLastError(QString());
    const SessionData& session = app->session()->data();
    app->api()->getCalls(session.email, session.password,
                         m_replies.current(this, [this](const ZtlResult& r) { onCallsReply(r); }));
}

void HistoryVM::loadAirtime()
{
    if (!app->session()->isAuthenticated() || m_account->loadingAirtime)
        return;
    setLoadingAirtime(true);
    setLastError(QString());
    const SessionData& session = app->session()->data();
    app->api()->getAirtime(session.email, session.password,
                           m_replies.current(this, [this](const ZtlResult& r) { onAirtimeReply(r); }));
}

void HistoryVM::ensureLoaded()
{
    if (!m_account->callsLoaded)
        loadCalls();
    if (!m_account->airtimeLoaded)
        loadAirtime();
}

void HistoryVM::onCallsReply(const ZtlResult& result)
{
    if (result.ok) {
        freeAside(std::exchange(m_account->calls, Model::recordsOf(result.data, Model::Kind::Calls)));
        showRows(result, true);
        return;
    }
    m_account->callsLoaded = false;
    setLoadingCalls(false);
    setLastError(failureText(result));
}

void HistoryVM::onAirtimeReply(const ZtlResult& result)
{
    if (result.ok) {
        freeAside(
            std::exchange(m_account->airtime, Model::recordsOf(result.data, Model::Kind::Airtime)));
        showRows(result, false);
        return;
    }
    m_account->airtimeLoaded = false;
    setLoadingAirtime(false);
    setLastError(failureText(result));
}

// The rows are read on a worker thread and shown a slice at a time, so the window answers
// however long the history; the list stays loading until its last row is in. A session that
// ends meanwhile makes the rows stale (its reset empties the list, dropping the slices to come).
void HistoryVM::showRows(const ZtlResult& result, bool calls)
{
    const Model::Kind kind = calls ? Model::Kind::Calls : Model::Kind::Airtime;
    auto* reading = new QFutureWatcher<QList<HistoryEntry>>(this);
    connect(reading, &QFutureWatcherBase::finished, this,
            [this, reading, calls, current = m_replies.ticket()] {
                reading->deleteLater();
                if (!current()) {
                    freeAside(reading->future().takeResult());
                    return;
                }
                // Taken, not copied: the rows are moved into the list from here.
                QList<HistoryEntry> rows = reading->future().takeResult();
                qCInfo(lcHistory) << "loaded" << rows.size() << (calls ? "calls" : "airtime entries");
                Model* model = calls ? m_callsModel : m_airtimeModel;
                model->replaceInSlices(std::move(rows), [this, calls] {
                    if (calls) {
                        m_account->callsLoaded = true;
                        setLoadingCalls(false);
                    } else {
                        m_account->airtimeLoaded = true;
                        setLoadingAirtime(false);
                    }
                });
            });
    reading->setFuture(QtConcurrent::run(&Model::entriesOf, result.data, kind));
}

// One user's history is never shown to whoever signs in next: the scope has dropped the replies
// still on their way and the session's value, and the next user's own loads may start at once.
// The lists show nothing from this turn on.
void HistoryVM::sessionEnded()
{
    m_callsModel->fill(m_account->calls, Model::Kind::Calls);
    m_airtimeModel->fill(m_account->airtime, Model::Kind::Airtime);
}

} // namespace ztl

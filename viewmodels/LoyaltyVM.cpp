/*
 * Loads the signed-in user's loyalty point total and points history, and submits referrals, each
 * through the API client with a callback wrapped by the stale-reply guard. Everything shown lives
 * in one AccountState held by a SessionValue joined to the session scope. Every reply handler
 * first clears its busy flag, then either stores a failure message or stores the reply's data and
 * notifies. Messages are kept as LocalText built from lambdas, so retranslate can produce them
 * again in the current language. The logs model keeps its own copy of entries, rebuilt whole from
 * a JSON array on each fill.
 */
#include "viewmodels/LoyaltyVM.h"

#include "api/ZtlApiClient.h"
#include "api/ZtlSession.h"
#include "app/App.h"
#include "viewmodels/FailureText.h"
#include "viewmodels/SessionScope.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QLoggingCategory>

namespace ztl {
namespace {
Q_LOGGING_CATEGORY(lcLoyalty, "ztl.loyalty")

// A point change as a whole number: a JSON number only when it is one, a text in base 10.
int pointsOf(const QJsonValue& value)
{
    // A number counts only when it is integral: 12 gives 12, 12.5 gives the default 0.
    if (value.isDouble())
        return value.toInt(0);
    bool ok = false;
    // Text parses in base 10 with an optional sign: "-20" gives -20, "abc" gives 0. Null or
    // missing values become empty text and also give 0.
    const int points = value.toString().toInt(&ok, 10);
    return ok ? points : 0;
}
}

LoyaltyVM::LogsModel::LogsModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

int LoyaltyVM::LogsModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat, so a valid parent (a request for child rows) always has none.
    return parent.isValid() ? 0 : int(entries.size());
}

QVariant LoyaltyVM::LogsModel::data(const QModelIndex& index, int role) const
{
    // Guards against an index left over from before a fill that shrank the list.
    if (!index.isValid() || index.row() >= entries.size())
        return {};
    const LoyaltyLogEntry& entry = entries.at(index.row());
    switch (role) {
    case DatetimeRole:
        return entry.datetime;
    case PointsRole:
        return entry.points;
    case ReasonRole:
        return entry.reason;
    default:
        return {};
    }
}

QHash<int, QByteArray> LoyaltyVM::LogsModel::roleNames() const
{
    // These names are the properties a QML delegate reads for each row.
    return {{DatetimeRole, "datetime"}, {PointsRole, "points"}, {ReasonRole, "reason"}};
}

QJsonArray LoyaltyVM::LogsModel::recordsOf(const QJsonDocument& reply)
{
    // In an object, an empty or missing "logs" falls through to "get_loyalty_logs". A document
    // that is neither array nor object yields no records.
    if (reply.isArray())
        return reply.array();
    if (!reply.isObject())
        return {};
    const QJsonObject obj = reply.object();
    const QJsonArray logs = obj.value(QLatin1String("logs")).toArray();
    return logs.isEmpty() ? obj.value(QLatin1String("get_loyalty_logs")).toArray() : logs;
}

void LoyaltyVM::LogsModel::fill(const QJsonArray& array)
{
    // The reset brackets the whole rebuild, so attached views drop every row and query again
    // rather than tracking single inserts.
    beginResetModel();
    entries.clear();
    entries.reserve(array.size());
    for (const QJsonValue& element : array) {
        // A non-object element becomes an empty object, giving a row with empty texts and 0
        // points, so the row count always equals the array's size.
        const QJsonObject obj = element.toObject();
        LoyaltyLogEntry entry;
        entry.datetime = obj.value(QLatin1String("Datetime")).toString();
        entry.points = pointsOf(obj.value(QLatin1String("pointsupdate")));
        // "reasonfr" wins. "reason" is used only when it is missing or empty.
        entry.reason = obj.value(QLatin1String("reasonfr")).toString();
        if (entry.reason.isEmpty())
            entry.reason = obj.value(QLatin1String("reason")).toString();
        entries.append(entry);
    }
    endResetModel();
}

LoyaltyVM::LoyaltyVM(App* app, QObject* parent)
    : QObject(parent)
    , app(app)
    , m_logsModel(new LogsModel(this))
    , m_replies(app->sessionScope()->join(this, &LoyaltyVM::m_account, nullptr, &LoyaltyVM::sessionEnded))
{
}

LoyaltyVM::~LoyaltyVM() = default;

void LoyaltyVM::loadInfo()
{
    const SessionData& session = app->session()->data();
    // Ignored when signed out or while a total request is still running; the caller gets no error
    // either way.
    if (!app->session()->isAuthenticated() || m_account->infoInFlight)
        return;
    // The flag is raised before the request, so a second call in the meantime returns early.
    setInFlight(m_account->infoInFlight, true);
    // The previous failure message disappears as soon as a new attempt starts.
    setLastError(QString());
    app->api()->getLoyalty(session.email, session.password,
                           m_replies.current(this, [this](const ZtlResult& r) { onInfoReply(r); }));
}

void LoyaltyVM::loadLogs()
{
    const SessionData& session = app->session()->data();
    if (!app->session()->isAuthenticated() || m_account->logsInFlight)
        return;
    setInFlight(m_account->logsInFlight, true);
    setLastError(QString());
    app->api()->getLoyaltyLogs(session.email, session.password,
                               m_replies.current(this, [this](const ZtlResult& r) { onLogsReply(r); }));
}

void LoyaltyVM::onInfoReply(const ZtlResult& result)
{
    // Cleared before the result is examined, so both failure and success end the loading state. On
    // failure the old total and expiry stay as they were.
    setInFlight(m_account->infoInFlight, false);
    if (!result.ok) {
        setFailure(result);
        return;
    }
    const QJsonObject obj = result.data.object();
    // Going through a variant accepts a number or a text: 150 becomes "150". A missing member
    // gives empty text, which the next step turns into "0".
    m_account->points = obj.value(QLatin1String("points")).toVariant().toString();
    m_account->expirationDate = obj.value(QLatin1String("expirationdate")).toString();
    if (m_account->points.isEmpty())
        m_account->points = QStringLiteral("0");
    Q_EMIT infoChanged();
}

void LoyaltyVM::onLogsReply(const ZtlResult& result)
{
    setInFlight(m_account->logsInFlight, false);
    if (!result.ok) {
        setFailure(result);
        return;
    }
    const QJsonArray array = LogsModel::recordsOf(result.data);
    qCInfo(lcLoyalty) << "loaded" << array.size() << "loyalty log entries";
    // The array is kept in the account state as well as shown, so the model can be rebuilt from
    // it.
    m_account->logs = array;
    m_logsModel->fill(m_account->logs);
}

void LoyaltyVM::submitReferral(const QString& sponsorEmail)
{
    const SessionData& session = app->session()->data();
    const QString sponsor = sponsorEmail.trimmed();
    // The sponsor is trimmed first. Blank input, or a submission already running, is ignored
    // silently.
    if (!app->session()->isAuthenticated() || m_account->submittingReferral || sponsor.isEmpty())
        return;
    setSubmittingReferral(true);
    // Any earlier outcome is cleared, so the page never shows a stale result next to a new
    // submission.
    setReferralResult(QString(), false);
    app->api()->submitReferral(
        session.email, session.password, sponsor,
        m_replies.current(this, [this](const ZtlResult& r) { onReferralReply(r); }));
}

void LoyaltyVM::onReferralReply(const ZtlResult& result)
{
    setSubmittingReferral(false);
    if (result.ok) {
        const QString message =
            result.data.object().value(QLatin1String("message")).toString();
        if (message.isEmpty())
            setReferralResult([] { return tr("Referral submitted successfully."); }, true);
        else
            setReferralResult(message, true);
        return;
    }
    // This case gets its own text because the referral may already be recorded, and sending it
    // again could duplicate it.
    if (result.error == QLatin1String(kOutcomeUnknown)) {
        setReferralResult(
            [result] {
                return FailureText::withServiceWords(
                    result, tr("The service's reply did not say whether your referral was "
                               "recorded. Check your points again later before sending it "
                               "again."));
            },
            false);
        return;
    }
    setReferralResult(
        [result] {
            // The lambda captures result by value and is evaluated again on each retranslate, so
            // it must not depend on state that may change later.
            if (result.error == QLatin1String("network"))
                return FailureText::network(result);
            return result.message.isEmpty()
                       ? tr("Referral submission failed. Check the email and try again.")
                       : result.message;
        },
        false);
}

void LoyaltyVM::clearReferralResult()
{
    setReferralResult(QString(), false);
}

// One user's points, messages and referral never reach whoever signs in next (the scope has
// dropped the replies still on their way and the session's value).
void LoyaltyVM::sessionEnded()
{
    // The model holds its own entries, so without this refill it would keep showing the rows it
    // was last filled with.
    m_logsModel->fill(m_account->logs);
}

void LoyaltyVM::setInFlight(bool& flag, bool value)
{
    // Compares the combined state: if info is in flight and logs start too, loading stays true and
    // no signal fires.
    const bool before = loading();
    flag = value;
    if (loading() != before)
        Q_EMIT loadingChanged();
}

void LoyaltyVM::setSubmittingReferral(bool value)
{
    if (m_account->submittingReferral == value)
        return;
    m_account->submittingReferral = value;
    Q_EMIT submittingReferralChanged();
}

void LoyaltyVM::setReferralResult(const LocalText& text, bool ok)
{
    // referralOk shares the result's signal, so one signal fires when either the text or the flag
    // changes.
    const bool okChanged = m_account->referralOk != ok;
    m_account->referralOk = ok;
    if (m_account->referralResult.replaceWith(text) || okChanged)
        Q_EMIT referralResultChanged();
}

void LoyaltyVM::setLastError(const LocalText& text)
{
    // The signal fires only when replaceWith reports a change.
    if (m_account->lastError.replaceWith(text))
        Q_EMIT lastErrorChanged();
}

void LoyaltyVM::setFailure(const ZtlResult& result)
{
    setLastError([result] {
        // The generic text is the fallback that FailureText::of falls back on.
        return FailureText::of(result,
                               tr("Your loyalty points could not be loaded. Please try again later."));
    });
}

void LoyaltyVM::retranslate()
{
    // Only the LocalText messages are redone. Points, dates and log reasons are service data and
    // stay as received.
    if (m_account->lastError.retranslate())
        Q_EMIT lastErrorChanged();
    if (m_account->referralResult.retranslate())
        Q_EMIT referralResultChanged();
}

} // namespace ztl

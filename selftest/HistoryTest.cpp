/*
 * Dumps the stored account's airtime history to the log, as a check that a resumed session can
 * reach the API. The can-start check only loads a fresh session and requires a stored email. The
 * run asks for the history with the session's own credentials, counts the rows, logs up to twenty
 * of them with PINs masked, and ends when the reply is handled or after 15 seconds. Exit status 0
 * needs a successful reply; a failure or the time limit gives 1.
 */
#include "selftest/SelfTests.h"

#include "api/ReplyClassifier.h"
#include "api/ZtlApiClient.h"
#include "api/ZtlSession.h"
#include "app/App.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <memory>

namespace {

// A top-level array is taken as it is. Otherwise the object's "airtime" array is used, falling
// back to "get_airtime" when "airtime" is missing or empty; any other document yields no entries.
QJsonArray entriesOf(const QJsonDocument& document)
{
    if (document.isArray())
        return document.array();
    if (!document.isObject())
        return {};
    const QJsonArray airtime = document.object().value(QStringLiteral("airtime")).toArray();
    return airtime.isEmpty() ? document.object().value(QStringLiteral("get_airtime")).toArray()
                             : airtime;
}

void dump(const QJsonArray& entries)
{
    qInfo() << "[history-test] total entries:" << entries.size();
    int successes = 0;
    for (const QJsonValue& entry : entries) {
        const QJsonValue status = entry.toObject().value(QStringLiteral("status"));
        // Only the string "1" counts as a success. For example, statuses "1", 1 and "0" give 1
        // success and 2 failures.
        successes += status.isString() && status.toString() == QLatin1String("1") ? 1 : 0;
    }
    qInfo() << "[history-test] successes:" << successes << " failures:" << entries.size() - successes;
    // At most the first 20 rows are printed in full, however many there are.
    for (int i = 0; i < qMin<int>(entries.size(), 20); ++i) {
        const QJsonObject row = entries.at(i).toObject();
        qInfo().noquote() << "  row" << i << "keys:" << row.keys().join(QLatin1Char(','));
        // Top-up rows can carry a voucher's PIN or code; the log's one masking rule hides them.
        qInfo().noquote() << "  row" << i << "JSON:"
                          << ztl::ReplyClassifier::maskPins(QString::fromUtf8(
                                 QJsonDocument(row).toJson(QJsonDocument::Compact)));
    }
}

} // namespace

bool historyTestCanStart()
{
    // Read as the start will read it, what cannot be resumed logged with its reason.
    ztl::ZtlSession stored;
    stored.load();
    if (stored.email().isEmpty()) {
        qWarning() << "[history-test] no persisted session — log in via the UI first";
        return false;
    }
    return true;
}

int runHistoryTest(ztl::App& app)
{
    const ztl::SessionData& session = app.session()->data();
    qInfo() << "[history-test] dumping /get_airtime.php for" << session.email;

    // The reply may still arrive while the program tears down after the time limit.
    auto dumped = std::make_shared<bool>(false);
    app.api()->getAirtime(session.email, session.password, [dumped](const ztl::ZtlResult& result) {
        if (!result.ok) {
            qWarning() << "[history-test] failed:" << result.error << result.message;
        } else {
            dump(entriesOf(result.data));
            *dumped = true;
        }
        // The quit is queued with no delay, so it runs from the event loop after this callback has
        // returned.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
    });
    QTimer::singleShot(15000, &app, [] {
        qWarning() << "[history-test] timeout — exiting";
        QCoreApplication::quit();
    });
    const int status = QCoreApplication::exec();
    if (status != 0)
        return status;
    // A reply that came but failed, and a run ended by the time limit, both leave the flag false
    // and give 1.
    return *dumped ? 0 : 1;
}

#pragma once

#include "app/LocalText.h"
#include "viewmodels/SessionValue.h"
#include "viewmodels/StaleReplyGuard.h"

#include <QAbstractListModel>
#include <QJsonArray>
#include <QObject>
#include <QString>

namespace ztl {

class App;
struct ZtlResult;

// The signed-in account's call and top-up history, as two read-only list models.
class HistoryVM : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QAbstractListModel* callsModel READ callsModel CONSTANT)
    Q_PROPERTY(QAbstractListModel* airtimeModel READ airtimeModel CONSTANT)
    Q_PROPERTY(bool loadingCalls READ loadingCalls NOTIFY loadingCallsChanged)
    Q_PROPERTY(bool loadingAirtime READ loadingAirtime NOTIFY loadingAirtimeChanged)
    Q_PROPERTY(QString lastError READ lastError NOTIFY lastErrorChanged)

public:
    class Model;

    HistoryVM(App* app, QObject* parent);

    QAbstractListModel* callsModel() const;
    QAbstractListModel* airtimeModel() const;
    bool loadingCalls() const { return m_account->loadingCalls; }
    bool loadingAirtime() const { return m_account->loadingAirtime; }
    QString lastError() const { return m_account->lastError.text(); }

    // Fetch one list again, unless its fetch is under way: the page's refresh.
    Q_INVOKABLE void loadCalls();
    Q_INVOKABLE void loadAirtime();
    // Fetches each list the session has not loaded yet, or whose last load failed: what
    // showing the page asks for, so the lists are fetched once a session however often it shows.
    Q_INVOKABLE void ensureLoaded();

    // Makes the message shown again in the interface language now in force.
    void retranslate();

Q_SIGNALS:
    void loadingCallsChanged();
    void loadingAirtimeChanged();
    void lastErrorChanged();

private:
    // All the view model holds of the signed-in account: the session's end replaces it whole.
    struct AccountState
    {
        // From the request until the list holds the reply's last row.
        bool loadingCalls = false;
        bool loadingAirtime = false;
        // The list's last load succeeded.
        bool callsLoaded = false;
        bool airtimeLoaded = false;
        LocalText lastError;
        // The records the two lists show.
        QJsonArray calls;
        QJsonArray airtime;

        bool operator==(const AccountState& other) const = default;
    };

    void setLastError(const LocalText& text);
    void setLoadingCalls(bool value);
    void setLoadingAirtime(bool value);
    void onCallsReply(const ZtlResult& result);
    void onAirtimeReply(const ZtlResult& result);
    void showRows(const ZtlResult& result, bool calls);
    void sessionEnded();

    App* app;
    Model* m_callsModel = nullptr;
    Model* m_airtimeModel = nullptr;
    SessionValue<AccountState> m_account;
    const StaleReplyGuard m_replies;
};

} // namespace ztl

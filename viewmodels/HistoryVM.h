#pragma once

#include "app/LocalText.h"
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
    bool loadingCalls() const { return m_account.loadingCalls; }
    bool loadingAirtime() const { return m_account.loadingAirtime; }
    QString lastError() const { return m_account.lastError.text(); }

    Q_INVOKABLE void loadCalls();
    Q_INVOKABLE void loadAirtime();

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
        bool loadingCalls = false;
        bool loadingAirtime = false;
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
    void endSession();

    App* app;
    Model* m_callsModel = nullptr;
    Model* m_airtimeModel = nullptr;
    AccountState m_account;
    const StaleReplyGuard m_replies;
};

} // namespace ztl

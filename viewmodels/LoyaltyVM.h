#pragma once

#include "app/LocalText.h"
#include "viewmodels/SessionValue.h"
#include "viewmodels/StaleReplyGuard.h"

#include <QAbstractListModel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QList>
#include <QObject>
#include <QString>

namespace ztl {

class App;
struct ZtlResult;

// One change of the loyalty point total.
struct LoyaltyLogEntry
{
    QString datetime;
    int points = 0;
    QString reason;
};

// The signed-in user's loyalty programme: point total with its expiry, the history of point
// changes, and the submission of a referral.
class LoyaltyVM : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString points READ points NOTIFY infoChanged)
    Q_PROPERTY(QString expirationDate READ expirationDate NOTIFY infoChanged)
    Q_PROPERTY(QAbstractListModel* logsModel READ logsModel CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool submittingReferral READ submittingReferral NOTIFY submittingReferralChanged)
    Q_PROPERTY(QString referralResult READ referralResult NOTIFY referralResultChanged)
    Q_PROPERTY(bool referralOk READ referralOk NOTIFY referralResultChanged)
    Q_PROPERTY(QString lastError READ lastError NOTIFY lastErrorChanged)

public:
    // The points history as QML reads it.
    class LogsModel : public QAbstractListModel
    {
    public:
        enum Role { DatetimeRole = Qt::UserRole + 1, PointsRole, ReasonRole };

        explicit LogsModel(QObject* parent);

        int rowCount(const QModelIndex& parent = QModelIndex()) const override;
        QVariant data(const QModelIndex& index, int role) const override;
        QHash<int, QByteArray> roleNames() const override;

        // The records of a history reply: a bare array, else the "logs" member's, else the
        // "get_loyalty_logs" member's.
        static QJsonArray recordsOf(const QJsonDocument& reply);
        void fill(const QJsonArray& array);

    private:
        QList<LoyaltyLogEntry> entries;
    };

    LoyaltyVM(App* app, QObject* parent);
    ~LoyaltyVM() override;

    QString points() const { return m_account->points; }
    QString expirationDate() const { return m_account->expirationDate; }
    QAbstractListModel* logsModel() const { return m_logsModel; }
    bool loading() const { return m_account->infoInFlight || m_account->logsInFlight; }
    bool submittingReferral() const { return m_account->submittingReferral; }
    QString referralResult() const { return m_account->referralResult.text(); }
    bool referralOk() const { return m_account->referralOk; }
    QString lastError() const { return m_account->lastError.text(); }

    Q_INVOKABLE void loadInfo();
    Q_INVOKABLE void loadLogs();
    Q_INVOKABLE void submitReferral(const QString& sponsorEmail);
    Q_INVOKABLE void clearReferralResult();

    // Makes the messages shown again in the interface language now in force.
    void retranslate();

Q_SIGNALS:
    void infoChanged();
    void loadingChanged();
    void submittingReferralChanged();
    void referralResultChanged();
    void lastErrorChanged();

private:
    // All the view model holds of the signed-in account: the session's end replaces it whole.
    struct AccountState
    {
        QString points;
        QString expirationDate;
        // The total and the history load independently; `loading` is true while either runs.
        bool infoInFlight = false;
        bool logsInFlight = false;
        bool submittingReferral = false;
        LocalText referralResult;
        bool referralOk = false;
        LocalText lastError;
        // The records of the points history, which the logs model shows.
        QJsonArray logs;

        bool operator==(const AccountState& other) const = default;
    };

    void onInfoReply(const ZtlResult& result);
    void onLogsReply(const ZtlResult& result);
    void onReferralReply(const ZtlResult& result);
    void sessionEnded();
    // Sets one load's flag, notifying when the combined `loading` changes.
    void setInFlight(bool& flag, bool value);
    void setSubmittingReferral(bool value);
    void setReferralResult(const LocalText& text, bool ok);
    void setLastError(const LocalText& text);
    void setFailure(const ZtlResult& result);

    App* app;
    LogsModel* m_logsModel = nullptr;
    SessionValue<AccountState> m_account;
    const StaleReplyGuard m_replies;
};

} // namespace ztl

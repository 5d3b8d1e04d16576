#pragma once

#include "api/ChargedGate.h"
#include "app/LocalText.h"
#include "viewmodels/SessionValue.h"
#include "viewmodels/StaleReplyGuard.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

class QJsonDocument;

namespace ztl {

class App;
struct ZtlResult;

// One sent SMS as the service lists it.
struct SmsItem
{
    QString id;
    QString destination;
    QString body;
    QString status;
    QString direction;
    QString date;
    QString price;

    bool operator==(const SmsItem& other) const = default;
};

// The account's sent SMS as a list model, the sending and deletion of SMS, and the hand-off
// of a destination number from another page.
class SmsVM : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)
    Q_PROPERTY(QString lastError READ lastError NOTIFY lastErrorChanged)
    Q_PROPERTY(QString draftDestination READ draftDestination WRITE setDraftDestination
                   NOTIFY draftDestinationChanged)
    // The recipient and the message as the page's fields hold them.
    Q_PROPERTY(QString typedDestination READ typedDestination WRITE setTypedDestination
                   NOTIFY typedChanged)
    Q_PROPERTY(QString typedMessage READ typedMessage WRITE setTypedMessage NOTIFY typedChanged)
    // Send found an earlier SMS (or purchase) to this number of unknown outcome: the question,
    // naming it, that the page asks before the SMS goes out (confirmHeld) or not (declineHeld);
    // empty otherwise.
    Q_PROPERTY(QString heldQuestion READ heldQuestion NOTIFY heldQuestionChanged)

public:
    enum Role {
        SmsIdRole = Qt::UserRole + 1,
        DestinationRole,
        BodyRole,
        StatusRole,
        DirectionRole,
        DateRole,
        PriceRole,
    };

    SmsVM(App* app, QObject* parent);
    ~SmsVM() override;

    bool loading() const { return m_account->loading; }
    bool sending() const { return m_account->sending; }
    QString lastError() const { return m_account->lastError.text(); }
    QString draftDestination() const { return m_account->draftDestination; }
    void setDraftDestination(const QString& value);
    QString heldQuestion() const { return m_account->heldQuestion.text(); }
    QString typedDestination() const { return m_typed.destination; }
    void setTypedDestination(const QString& value);
    QString typedMessage() const { return m_typed.message; }
    void setTypedMessage(const QString& value);

    Q_INVOKABLE void reload();
    Q_INVOKABLE void send(const QString& destination, const QString& message);
    // The answers to heldQuestion: send the SMS over the earlier send it names, or send nothing.
    Q_INVOKABLE void confirmHeld();
    Q_INVOKABLE void declineHeld();
    Q_INVOKABLE void remove(const QString& id);

    // The rows of a listing reply: a bare array, or the array under "get_sms".
    static QList<SmsItem> itemsOf(const QJsonDocument& reply);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Makes the message shown again in the interface language now in force.
    void retranslate();

Q_SIGNALS:
    void loadingChanged();
    void sendingChanged();
    void lastErrorChanged();
    void draftDestinationChanged();
    void heldQuestionChanged();
    void typedChanged();
    void sendCompleted(bool ok);

private:
    // All the view model holds of the signed-in account: the session's end replaces it whole.
    struct AccountState
    {
        QList<SmsItem> items;
        bool loading = false;
        bool sending = false;
        LocalText lastError;
        // The number another page handed over for the next SMS.
        QString draftDestination;
        // The SMS last sent, kept for a send over the earlier one heldQuestion names.
        QString sendingTo;
        QString sendingMessage;
        SentCharge held;
        LocalText heldQuestion;
        // A send's "may have been sent" warning is on screen: a failed reload does not replace it.
        bool warningStands = false;

        bool operator==(const AccountState& other) const = default;
    };

    // What the user typed for the account, kept across its sign-out (SessionScope::keepTyped).
    struct Typed
    {
        QString destination;
        QString message;

        bool operator==(const Typed& other) const = default;
    };

    void setLoading(bool value);
    void setSending(bool value);
    void startReload();
    void sendOver(const QString& destination, const QString& message, quint64 overHeld);
    void askOverHeld();
    void setHeldQuestion(const LocalText& question);
    void setLastError(const LocalText& text);
    void onReloadReply(const ZtlResult& result);
    void onSendReply(const ZtlResult& result);
    void onRemoveReply(const ZtlResult& result, const QString& id);
    void sessionEnding();
    void sessionEnded();
    void forgetTyped();

    App* app;
    SessionValue<AccountState> m_account;
    Typed m_typed;
    const StaleReplyGuard m_replies;
};

} // namespace ztl

#pragma once

#include "app/LocalText.h"

#include "api/ChargedGate.h"
#include "api/ZtlResult.h"
#include "viewmodels/SessionValue.h"
#include "viewmodels/StaleReplyGuard.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace ztl {

class App;

// The purchase of a mobile top-up (airtime or a data bundle) paid from the balance: list the
// offers for a number, estimate the chosen one, send it.
class AirtimeVM : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Kind kind READ kind WRITE setKind NOTIFY kindChanged)
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(bool inFlight READ inFlight NOTIFY inFlightChanged)
    Q_PROPERTY(QString phone READ phone NOTIFY phaseChanged)
    Q_PROPERTY(QStringList topupAmounts READ topupAmounts NOTIFY listingReady)
    Q_PROPERTY(QStringList topupDescriptions READ topupDescriptions NOTIFY listingReady)
    Q_PROPERTY(QVariantList dataBundleProducts READ dataBundleProducts NOTIFY listingReady)
    Q_PROPERTY(QString deliveredAmount READ deliveredAmount NOTIFY estimateReady)
    Q_PROPERTY(QString deliveredCurrency READ deliveredCurrency NOTIFY estimateReady)
    Q_PROPERTY(QString fees READ fees NOTIFY estimateReady)
    Q_PROPERTY(QString feesCurrency READ feesCurrency NOTIFY estimateReady)
    Q_PROPERTY(QString carrier READ carrier NOTIFY estimateReady)
    Q_PROPERTY(QString country READ country NOTIFY estimateReady)
    Q_PROPERTY(QString commissionPercent READ commissionPercent NOTIFY estimateReady)
    Q_PROPERTY(QString recipient READ recipient NOTIFY confirmationReady)
    Q_PROPERTY(QString deliveredFinalAmount READ deliveredFinalAmount NOTIFY confirmationReady)
    Q_PROPERTY(QString pinCode READ pinCode NOTIFY confirmationReady)
    Q_PROPERTY(QString lastError READ lastError NOTIFY phaseChanged)
    Q_PROPERTY(bool outcomeUnknown READ outcomeUnknown NOTIFY phaseChanged)
    Q_PROPERTY(QString reminder READ reminder NOTIFY estimateReady)
    // Confirm & send found an earlier purchase to this number of unknown outcome: the question,
    // naming it, that the page asks before the purchase goes out (confirmHeld) or not
    // (declineHeld); empty otherwise.
    Q_PROPERTY(QString heldQuestion READ heldQuestion NOTIFY heldQuestionChanged)
    Q_PROPERTY(QString draftPhone READ draftPhone WRITE setDraftPhone NOTIFY draftPhoneChanged)
    // The number as the page's field holds it.
    Q_PROPERTY(QString typedPhone READ typedPhone WRITE setTypedPhone NOTIFY typedPhoneChanged)

public:
    enum Kind { Airtime = 0, DataBundle = 1 };
    Q_ENUM(Kind)

    enum Phase { Idle = 0, Listing = 1, Estimating = 2, Confirming = 3, Sending = 4, Sent = 5, Failed = 6 };
    Q_ENUM(Phase)

    AirtimeVM(App* app, QObject* parent);

    Kind kind() const { return m_account->kind; }
    Phase phase() const { return m_account->phase; }
    bool inFlight() const { return m_account->inFlight; }
    QString phone() const { return m_account->phone; }
    QStringList topupAmounts() const { return m_account->topupAmounts; }
    QStringList topupDescriptions() const { return m_account->topupDescriptions; }
    QVariantList dataBundleProducts() const { return m_account->dataBundleProducts; }
    QString deliveredAmount() const { return m_account->deliveredAmount; }
    QString deliveredCurrency() const { return m_account->deliveredCurrency; }
    QString fees() const { return m_account->fees; }
    QString feesCurrency() const { return m_account->feesCurrency; }
    QString carrier() const { return m_account->carrier; }
    QString country() const { return m_account->country; }
    QString commissionPercent() const { return m_account->commissionPercent; }
    QString recipient() const { return m_account->recipient; }
    QString deliveredFinalAmount() const { return m_account->deliveredFinalAmount; }
    QString pinCode() const { return m_account->pinCode; }
    QString lastError() const { return m_account->lastError.text(); }
    // A purchase went out and its reply did not say how it went: until the user starts a new
    // top-up on purpose (reset(), or a lookup for another number), nothing is looked up,
    // estimated or bought again, and the warning stays.
    bool outcomeUnknown() const { return m_account->outcomeUnknown; }
    // At a confirmation for a number whose purchase had an unknown outcome earlier in the
    // session: the reminder to check History first.
    QString reminder() const { return m_account->reminder.text(); }
    QString heldQuestion() const { return m_account->heldQuestion.text(); }
    QString draftPhone() const { return m_account->draftPhone; }
    void setDraftPhone(const QString& value);
    QString typedPhone() const { return m_typed.phone; }
    void setTypedPhone(const QString& value);

    // Whether a lookup of `phone` is refused: the dialogue on screen bought it with an unknown
    // outcome (the number compared in one form, as typed or as the service wrote it back).
    Q_INVOKABLE bool holds(const QString& phone) const;
    Q_INVOKABLE void lookup(const QString& phone);
    Q_INVOKABLE void estimate(const QString& value, const QString& price);
    Q_INVOKABLE void estimate(const QString& value);
    Q_INVOKABLE void confirm();
    // The answers to heldQuestion: send over the earlier purchase it names, or send nothing.
    Q_INVOKABLE void confirmHeld();
    Q_INVOKABLE void declineHeld();
    Q_INVOKABLE void reset();
    Q_INVOKABLE void setKind(ztl::AirtimeVM::Kind k);

    // Makes the message shown again in the interface language now in force.
    void retranslate();

Q_SIGNALS:
    void kindChanged();
    void phaseChanged();
    void inFlightChanged();
    void listingReady();
    void estimateReady();
    void confirmationReady();
    void draftPhoneChanged();
    void typedPhoneChanged();
    void heldQuestionChanged();

private:
    // All the view model holds of the signed-in account: the session's end replaces it whole, a
    // new dialogue all of it but the kind chosen and the number handed over.
    struct AccountState
    {
        Kind kind = Airtime;
        Phase phase = Idle;
        bool inFlight = false;
        QString phone;
        // The number as the user looked it up; phone becomes the service's form of it.
        QString lookedUp;
        QString amount;
        QString productId;
        QStringList topupAmounts;
        QStringList topupDescriptions;
        QVariantList dataBundleProducts;
        QString deliveredAmount;
        QString deliveredCurrency;
        QString fees;
        QString feesCurrency;
        QString carrier;
        QString country;
        QString commissionPercent;
        QString recipient;
        QString deliveredFinalAmount;
        QString pinCode;
        LocalText lastError;
        // The number another page handed over for the next top-up.
        QString draftPhone;
        bool outcomeUnknown = false;
        LocalText reminder;
        // The earlier purchase heldQuestion names.
        SentCharge held;
        LocalText heldQuestion;

        bool operator==(const AccountState& other) const = default;
    };

    // What the user typed for the account, kept across its sign-out (SessionScope::keepTyped).
    struct Typed
    {
        QString phone;

        bool operator==(const Typed& other) const = default;
    };

    void setPhase(Phase p, const LocalText& error);
    void setInFlight(bool value);
    QString requestCurrency() const;
    LocalText errorText(const ZtlResult& result) const;
    static QString cleanServerMessage(const QString& text);
    ResultCallback replyTo(void (AirtimeVM::*handler)(const ZtlResult&));
    void clearDialogue();
    void replaceAccount(AccountState fresh);
    void send(quint64 overHeld);
    void askOverHeld();
    void setHeldQuestion(const LocalText& question);
    void failWithout(const QJsonObject& reply);
    bool acceptReply(const ZtlResult& result, QJsonObject& reply);
    void onAirtimeListReply(const ZtlResult& result);
    void onDataBundleListReply(const ZtlResult& result);
    void onEstimateReply(const ZtlResult& result);
    void onSentReply(const ZtlResult& result);
    void sessionEnding();
    void forgetTyped();

    App* app;
    // Before the guard, whose making joins it to the session.
    SessionValue<AccountState> m_account;
    // Only the reply to the newest step of the dialogue on screen is applied.
    StaleReplyGuard m_replies;
    Typed m_typed;
};

} // namespace ztl

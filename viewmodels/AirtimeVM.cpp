#include "viewmodels/AirtimeVM.h"

#include "api/ReplyClassifier.h"
#include "api/ZtlApiClient.h"
#include "api/ZtlSession.h"
#include "app/App.h"
#include "viewmodels/FailureText.h"
#include "viewmodels/PropertySnapshot.h"
#include "viewmodels/SessionScope.h"
#include "viewmodels/UnconfirmedPurchases.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QLoggingCategory>

#include <algorithm>
#include <utility>

namespace ztl {
namespace {
Q_LOGGING_CATEGORY(lcAirtime, "ztl.airtime")

// These texts have always lived in the catalogue's "QObject" context.
QString topupFailedText()
{
    return QCoreApplication::translate("QObject", "The top-up could not be completed. Insufficient "
                                                  "credit, invalid number, or operator unavailable.");
}

QString unexpectedReplyText()
{
    return QCoreApplication::translate("QObject", "Unexpected server response. Please try again.");
}

QString stringOf(const QJsonObject& object, const char* key)
{
    return object.value(QLatin1String(key)).toString();
}

// Numbers become their decimal text; the service sends some fields either way.
QString textOf(const QJsonValue& value)
{
    return value.toVariant().toString();
}

QString textOf(const QJsonObject& object, const char* key)
{
    return textOf(object.value(QLatin1String(key)));
}
} // namespace

AirtimeVM::AirtimeVM(App* app, QObject* parent)
    : QObject(parent)
    , app(app)
    , m_replies(app->sessionScope()->join(this, &AirtimeVM::m_account, &AirtimeVM::sessionEnding))
{
    app->sessionScope()->keepTyped(this, &AirtimeVM::m_typed, &AirtimeVM::forgetTyped);
}

void AirtimeVM::setTypedPhone(const QString& value)
{
    if (m_typed.phone == value)
        return;
    m_typed.phone = value;
    Q_EMIT typedPhoneChanged();
}

void AirtimeVM::forgetTyped()
{
    PropertySnapshot::replace(this, m_typed, Typed());
}

void AirtimeVM::setDraftPhone(const QString& value)
{
    if (m_account->draftPhone == value)
        return;
    m_account->draftPhone = value;
    Q_EMIT draftPhoneChanged();
}

void AirtimeVM::setPhase(Phase p, const LocalText& error)
{
    m_account->lastError = error;
    if (m_account->phase != p) {
        m_account->phase = p;
        Q_EMIT phaseChanged();
    } else if (!error.isEmpty()) {
        Q_EMIT phaseChanged();
    }
}

void AirtimeVM::retranslate()
{
    if (m_account->lastError.retranslate())
        Q_EMIT phaseChanged();
    if (m_account->reminder.retranslate())
        Q_EMIT estimateReady();
    if (m_account->heldQuestion.retranslate())
        Q_EMIT heldQuestionChanged();
}

void AirtimeVM::setInFlight(bool value)
{
    if (m_account->inFlight == value)
        return;
    m_account->inFlight = value;
    Q_EMIT inFlightChanged();
}

QString AirtimeVM::requestCurrency() const
{
    const QString currency = app->session()->data().currency;
    return currency.isEmpty() ? QStringLiteral("EUR") : currency;
}

QString AirtimeVM::cleanServerMessage(const QString& text)
{
    const QString trimmed = text.trimmed();
    static const QStringList meaningless = {QStringLiteral("0"), QStringLiteral("1"),
                                            QStringLiteral("false"), QStringLiteral("true")};
    if (trimmed.isEmpty() || meaningless.contains(trimmed)
        || trimmed.compare(QLatin1String("failed"), Qt::CaseInsensitive) == 0
        || trimmed.compare(QLatin1String("KO"), Qt::CaseInsensitive) == 0
        || trimmed.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
        return {};
    return trimmed;
}

LocalText AirtimeVM::errorText(const ZtlResult& result) const
{
    // The purchase went out and no reply came: it may have gone through.
    if (result.error == QLatin1String(kOutcomeUnknown) && result.httpStatus == 0) {
        if (m_account->kind == DataBundle) {
            return [] {
                return QCoreApplication::translate(
                    "QObject", "No reply came from the service, so this data plan may have been "
                               "bought. Check History before buying it again.");
            };
        }
        return [] {
            return QCoreApplication::translate(
                "QObject", "No reply came from the service, so this recharge may have gone "
                           "through. Check History before sending it again.");
        };
    }
    // A reply came and did not say how it went (an error page, a cut-off body, no verdict): it
    // may have gone through as well. The service's words, if it had some, come first.
    if (result.error == QLatin1String(kOutcomeUnknown)) {
        const bool dataPlan = m_account->kind == DataBundle;
        return [result, dataPlan] {
            const QString warning =
                dataPlan ? QCoreApplication::translate(
                               "QObject", "The service's reply did not confirm this data plan, so "
                                          "it may have been bought. Check History before buying "
                                          "it again.")
                         : QCoreApplication::translate(
                               "QObject", "The service's reply did not confirm this recharge, so "
                                          "it may have gone through. Check History before "
                                          "sending it again.");
            return FailureText::withServiceWords(result, warning);
        };
    }
    // A network failure's message is the network layer's own English text, not the service's.
    if (result.error == QLatin1String("network")) {
        return [] {
            return QCoreApplication::translate(
                "QObject", "Network error. Please check your connection and try again.");
        };
    }
    // A rate limiter's status line is said in the program's words.
    const QString message = result.httpStatus == 429 ? FailureText::serviceMessage(result)
                                                     : cleanServerMessage(result.message);
    if (!message.isEmpty())
        return message;
    if (result.error == QLatin1String("parse") || result.error == QLatin1String("unexpected")) {
        return [] { return unexpectedReplyText(); };
    }
    return [] { return topupFailedText(); };
}

// The callback of a request, which becomes the one request the dialogue waits for: every
// earlier reply goes stale. The reply to an estimate asked for again, to a step of a dialogue
// the user has left (cancelled, other kind, signed out) or to a step the purchase has moved
// past changes nothing, so a late estimate can never bring a confirmation back, and one user's
// numbers, offers and PIN codes never reach the next user.
ResultCallback AirtimeVM::replyTo(void (AirtimeVM::*handler)(const ZtlResult&))
{
    m_replies.dropPending();
    return m_replies.current(this, [this, handler](const ZtlResult& result) {
        (this->*handler)(result);
    });
}

bool AirtimeVM::holds(const QString& phone) const
{
    return m_account->outcomeUnknown
        && (app->unconfirmed()->sameNumber(phone, m_account->phone)
            || app->unconfirmed()->sameNumber(phone, m_account->lookedUp));
}

// A reply that should hold a step's figures and does not: the service's words where it gave
// some ({"error":"Amount not available for this operator"}), else the page's own text.
void AirtimeVM::failWithout(const QJsonObject& reply)
{
    const QString words = ReplyClassifier::wordsOf(reply);
    qCWarning(lcAirtime) << "reply without the figures asked for";
    if (!words.isEmpty()) {
        setPhase(Failed, words);
        return;
    }
    setPhase(Failed, [] { return unexpectedReplyText(); });
}

// The steps every reply starts with; false when the reply is a failure (already reported).
bool AirtimeVM::acceptReply(const ZtlResult& result, QJsonObject& reply)
{
    setInFlight(false);
    if (!result.ok) {
        // The purchase may have gone through: the same top-up is not one key away (the gate
        // has held its number for the account).
        if (result.error == QLatin1String(kOutcomeUnknown))
            m_account->outcomeUnknown = true;
        setPhase(Failed, errorText(result));
        return false;
    }
    reply = result.data.isObject() ? result.data.object() : QJsonObject();
    if (stringOf(reply, "status").toLower() == QLatin1String("failed")) {
        const QString message = cleanServerMessage(stringOf(reply, "message"));
        if (message.isEmpty())
            setPhase(Failed, [] { return topupFailedText(); });
        else
            setPhase(Failed, message);
        return false;
    }
    return true;
}

void AirtimeVM::lookup(const QString& phone)
{
    const QString trimmed = phone.trimmed();
    if (!app->session()->isAuthenticated() || trimmed.isEmpty() || m_account->phase == Sending)
        return;
    // After a purchase of unknown outcome, another number starts a new top-up; the same one
    // waits until the user starts over on purpose.
    if (holds(trimmed))
        return;
    clearDialogue();
    m_account->phone = trimmed;
    m_account->lookedUp = trimmed;
    setPhase(Listing, QString());
    setInFlight(true);
    const SessionData& session = app->session()->data();
    if (m_account->kind == DataBundle)
        app->api()->dataBundleTopups(session.email, session.password, m_account->phone,
                                     requestCurrency(), replyTo(&AirtimeVM::onDataBundleListReply));
    else
        app->api()->airtimeTopups(session.email, session.password, m_account->phone,
                                  requestCurrency(), replyTo(&AirtimeVM::onAirtimeListReply));
}

void AirtimeVM::onAirtimeListReply(const ZtlResult& result)
{
    QJsonObject reply;
    if (!acceptReply(result, reply))
        return;
    if (!reply.value(QLatin1String("topups_list")).isArray()) {
        failWithout(reply);
        return;
    }
    m_account->topupAmounts.clear();
    m_account->topupDescriptions.clear();
    for (const QJsonValue& value : reply.value(QLatin1String("topups_list")).toArray())
        m_account->topupAmounts.append(textOf(value));
    for (const QJsonValue& value : reply.value(QLatin1String("descr_topups_list")).toArray())
        m_account->topupDescriptions.append(textOf(value));
    while (m_account->topupDescriptions.size() < m_account->topupAmounts.size())
        m_account->topupDescriptions.append(
            m_account->topupAmounts.at(m_account->topupDescriptions.size()));
    qCInfo(lcAirtime) << "airtime list:" << m_account->topupAmounts.size() << "options";
    Q_EMIT listingReady();
}

void AirtimeVM::onDataBundleListReply(const ZtlResult& result)
{
    QJsonObject reply;
    if (!acceptReply(result, reply))
        return;
    m_account->dataBundleProducts.clear();
    QVariantList products;
    for (auto it = reply.constBegin(); it != reply.constEnd(); ++it) {
        if (it.key() == QLatin1String("status") || it.key() == QLatin1String("message")
            || !it.value().isObject())
            continue;
        const QJsonObject product = it.value().toObject();
        products.append(QVariantMap{
            {QStringLiteral("productId"), it.key()},
            {QStringLiteral("description"), stringOf(product, "description").simplified()},
            {QStringLiteral("price"), textOf(product, "price")},
        });
    }
    if (products.isEmpty() && !ReplyClassifier::wordsOf(reply).isEmpty()) {
        failWithout(reply);
        return;
    }
    std::sort(products.begin(), products.end(), [](const QVariant& a, const QVariant& b) {
        return a.toMap().value(QStringLiteral("price")).toDouble()
               < b.toMap().value(QStringLiteral("price")).toDouble();
    });
    m_account->dataBundleProducts = products;
    qCInfo(lcAirtime) << "data bundle list:" << m_account->dataBundleProducts.size() << "products";
    Q_EMIT listingReady();
}

void AirtimeVM::estimate(const QString& value)
{
    estimate(value, QString());
}

void AirtimeVM::estimate(const QString& value, const QString& price)
{
    const QString trimmed = value.trimmed();
    // Once the purchase is on its way, done or of unknown outcome, only a new dialogue buys again.
    if (m_account->phone.isEmpty() || trimmed.isEmpty() || m_account->phase == Sending
        || m_account->phase == Sent || m_account->outcomeUnknown)
        return;
    if (m_account->kind == DataBundle) {
        m_account->productId = trimmed;
        m_account->amount = price.trimmed();
    } else {
        m_account->amount = trimmed;
        m_account->productId.clear();
    }
    setPhase(Estimating, QString());
    setInFlight(true);
    const SessionData& session = app->session()->data();
    const ResultCallback callback = replyTo(&AirtimeVM::onEstimateReply);
    if (m_account->kind == DataBundle)
        app->api()->dataBundleEstimate(session.email, session.password, m_account->phone,
                                       m_account->productId, requestCurrency(), callback);
    else
        app->api()->airtimeEstimate(session.email, session.password, m_account->phone,
                                    m_account->amount, requestCurrency(), callback);
}

void AirtimeVM::onEstimateReply(const ZtlResult& result)
{
    QJsonObject reply;
    if (!acceptReply(result, reply))
        return;
    // A confirmation is never shown without what it confirms.
    const QString figures = m_account->kind == DataBundle
                                ? textOf(reply, "product_name") + textOf(reply, "validity")
                                : textOf(reply, "estimate_amount_delivered");
    if (figures.trimmed().isEmpty()) {
        failWithout(reply);
        return;
    }
    m_account->country = textOf(reply, "country");
    if (m_account->kind == DataBundle) {
        m_account->carrier = textOf(reply, "operator");
        const QString name = textOf(reply, "product_name").simplified();
        const QString validity = textOf(reply, "validity").simplified();
        if (!name.isEmpty() && !validity.isEmpty())
            m_account->deliveredAmount = QStringLiteral("%1 (%2)").arg(name, validity);
        else
            m_account->deliveredAmount = name.isEmpty() ? validity : name;
        m_account->deliveredCurrency.clear();
        m_account->fees.clear();
        m_account->feesCurrency.clear();
        m_account->commissionPercent.clear();
    } else {
        m_account->deliveredAmount = textOf(reply, "estimate_amount_delivered");
        m_account->deliveredCurrency = textOf(reply, "estimate_amount_delivered_currency");
        m_account->fees = textOf(reply, "regulatory_fees");
        m_account->feesCurrency = textOf(reply, "regulatory_fees_currency");
        m_account->carrier = textOf(reply, "carrier");
        m_account->commissionPercent = textOf(reply, "percentage_commission");
    }
    const QString normalised = stringOf(reply, "phonenumber");
    if (!normalised.isEmpty())
        m_account->phone = normalised;
    qCInfo(lcAirtime) << "estimate: deliver" << m_account->deliveredAmount
                      << m_account->deliveredCurrency << "fees=" << m_account->fees
                      << m_account->feesCurrency << "carrier=" << m_account->carrier;
    // The question at Confirm & send names an earlier SMS to the number; a purchase is
    // reminded of here too.
    SentCharge held = app->unconfirmed()->heldFor(m_account->phone);
    if (held.id == 0)
        held = app->unconfirmed()->heldFor(m_account->lookedUp);
    if (held.id != 0 && held.kind != ChargeKind::Sms) {
        m_account->reminder = [] {
            return QCoreApplication::translate(
                "QObject", "An earlier top-up to this number may have gone through. Check History "
                           "before you confirm.");
        };
    } else {
        m_account->reminder = LocalText();
    }
    Q_EMIT estimateReady();
    setPhase(Confirming, QString());
}

void AirtimeVM::confirm()
{
    send(0);
}

void AirtimeVM::confirmHeld()
{
    if (m_account->heldQuestion.isEmpty())
        return;
    const quint64 over = m_account->held.id;
    setHeldQuestion(LocalText());
    send(over);
}

void AirtimeVM::declineHeld()
{
    m_account->held = {};
    setHeldQuestion(LocalText());
}

void AirtimeVM::setHeldQuestion(const LocalText& question)
{
    if (m_account->heldQuestion.replaceWith(question))
        Q_EMIT heldQuestionChanged();
}

// Every purchase leaves through the gate, which holds it when an earlier one to the number had
// an unknown outcome and `overHeld` is not that one.
void AirtimeVM::send(quint64 overHeld)
{
    if (m_account->phase != Confirming || m_account->phone.isEmpty() || m_account->amount.isEmpty())
        return;
    setPhase(Sending, QString());
    setInFlight(true);
    const QString deviceId = app->session()->deviceId();
    const SessionData& session = app->session()->data();
    const ResultCallback callback = replyTo(&AirtimeVM::onSentReply);
    if (m_account->kind == DataBundle)
        app->api()->dataBundleSend(session.email, session.password, m_account->phone,
                                   m_account->productId, m_account->amount, requestCurrency(),
                                   deviceId, callback, overHeld);
    else
        app->api()->airtimeSend(session.email, session.password, m_account->phone,
                                m_account->amount, requestCurrency(), deviceId, callback, overHeld);
}

// The gate kept the purchase back, and nothing went out: the confirmation stays, and the user
// is asked whether to send over the earlier purchase, which the question names.
void AirtimeVM::askOverHeld()
{
    setInFlight(false);
    m_account->held = app->unconfirmed()->heldFor(m_account->phone);
    setPhase(Confirming, QString());
    if (m_account->held.id != 0)
        setHeldQuestion(UnconfirmedPurchases::questionOver(m_account->held));
}

void AirtimeVM::onSentReply(const ZtlResult& result)
{
    if (result.error == QLatin1String(kSendHeld)) {
        askOverHeld();
        return;
    }
    QJsonObject reply;
    if (!acceptReply(result, reply))
        return;
    m_account->deliveredFinalAmount = textOf(reply, "topup_delivered_amount");
    m_account->deliveredCurrency = textOf(reply, "currency_topup_delivered_amount");
    // Some operators' replies give the number and the PIN as JSON numbers.
    m_account->recipient = textOf(reply, "recipient");
    m_account->pinCode = textOf(reply, "pin_code");
    if (m_account->pinCode.isEmpty())
        qCInfo(lcAirtime) << "sent: delivered" << m_account->deliveredFinalAmount
                          << m_account->deliveredCurrency << "to" << m_account->recipient;
    else
        qCInfo(lcAirtime) << "sent: delivered" << m_account->deliveredFinalAmount
                          << m_account->deliveredCurrency << "to" << m_account->recipient
                          << "pin=***";
    Q_EMIT confirmationReady();
    setPhase(Sent, QString());
}

// Cancelling keeps the kind the user chose; only the dialogue starts over, also after a purchase
// of unknown outcome (the user starts a new top-up on purpose). A purchase on its way is not
// left: its reply (a PIN code, or why it failed) is what the user waits for.
void AirtimeVM::reset()
{
    if (m_account->phase == Sending)
        return;
    clearDialogue();
}

// Ends the dialogue: nothing of it is awaited any more, and its values are gone; the kind chosen
// and a number handed over stay.
void AirtimeVM::clearDialogue()
{
    AccountState fresh;
    fresh.kind = m_account->kind;
    fresh.draftPhone = m_account->draftPhone;
    replaceAccount(std::move(fresh));
}

// Takes `fresh` for all the account's value at once, and says what changed.
void AirtimeVM::replaceAccount(AccountState fresh)
{
    m_replies.dropPending();
    PropertySnapshot::replace(this, *m_account, std::move(fresh));
}

void AirtimeVM::setKind(Kind k)
{
    if (k == m_account->kind || m_account->phase == Sending || m_account->outcomeUnknown)
        return;
    AccountState fresh;
    fresh.kind = k;
    fresh.draftPhone = m_account->draftPhone;
    replaceAccount(std::move(fresh));
}

// The next user starts with no request of the last one waiting to go.
void AirtimeVM::sessionEnding()
{
    m_replies.dropPending();
}

} // namespace ztl

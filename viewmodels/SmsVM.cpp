/*
 * Presents the account's sent SMS as a list model and sends and deletes SMS through the API
 * client, using the session's e-mail and password. Per-account state sits in a per-session
 * AccountState that the session scope replaces at sign-out, between sessionEnding and
 * sessionEnded, which wrap it in one model reset. The typed recipient and message live apart in
 * m_typed, registered with the scope through keepTyped. Every reply arrives through
 * m_replies.current. A send held back by the gate becomes heldQuestion, and confirmHeld sends it
 * again over the held charge's id. An unknown send outcome sets warningStands so that a later
 * failed reload does not hide its warning.
 */
#include "viewmodels/SmsVM.h"

#include "api/ZtlApiClient.h"
#include "api/ZtlSession.h"
#include "app/App.h"
#include "viewmodels/FailureText.h"
#include "viewmodels/PropertySnapshot.h"
#include "viewmodels/SessionScope.h"
#include "viewmodels/UnconfirmedPurchases.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>

namespace ztl {
namespace {
Q_LOGGING_CATEGORY(lcSms, "ztl.sms")

QString textOf(const QJsonValue& value)
{
    // Converting through QVariant turns a JSON number into text, for example 12 into "12", where
    // QJsonValue::toString would give an empty string.
    return value.toVariant().toString();
}

SmsItem itemFrom(const QJsonObject& record)
{
    SmsItem item;
    item.id = textOf(record.value(QLatin1String("id")));
    item.destination = record.value(QLatin1String("destination")).toString();
    // The body is read from "contenu" first; when that is empty or absent, "message" is tried.
    item.body = record.value(QLatin1String("contenu")).toString();
    if (item.body.isEmpty())
        item.body = record.value(QLatin1String("message")).toString();
    item.status = record.value(QLatin1String("status")).toString();
    item.date = record.value(QLatin1String("date")).toString();
    item.price = textOf(record.value(QLatin1String("prix"))).trimmed();
    // The listing is of sent SMS, so every row is marked outgoing.
    item.direction = QStringLiteral("out");
    return item;
}

QJsonArray recordsOf(const QJsonDocument& document)
{
    // Any other document, such as an object without a "get_sms" array or an empty one, gives no
    // rows.
    if (document.isArray())
        return document.array();
    if (document.isObject())
        return document.object().value(QLatin1String("get_sms")).toArray();
    return {};
}
} // namespace

SmsVM::SmsVM(App* app, QObject* parent)
    : QAbstractListModel(parent)
    , app(app)
    , m_replies(app->sessionScope()->join(this, &SmsVM::m_account, &SmsVM::sessionEnding, &SmsVM::sessionEnded))
{
    // The typed fields follow their own rule at sign-out: forgetTyped is what the scope calls to
    // clear them.
    app->sessionScope()->keepTyped(this, &SmsVM::m_typed, &SmsVM::forgetTyped);
}

void SmsVM::setTypedDestination(const QString& value)
{
    // A signal is sent only for a real change, so a field writing back the same text does not
    // loop.
    if (m_typed.destination == value)
        return;
    m_typed.destination = value;
    Q_EMIT typedChanged();
}

void SmsVM::setTypedMessage(const QString& value)
{
    if (m_typed.message == value)
        return;
    m_typed.message = value;
    Q_EMIT typedChanged();
}

void SmsVM::forgetTyped()
{
    // The typed fields are reset to empty through PropertySnapshot::replace.
    PropertySnapshot::replace(this, m_typed, Typed());
}

SmsVM::~SmsVM() = default;

void SmsVM::setLoading(bool value)
{
    if (m_account->loading == value)
        return;
    m_account->loading = value;
    Q_EMIT loadingChanged();
}

void SmsVM::setSending(bool value)
{
    if (m_account->sending == value)
        return;
    m_account->sending = value;
    Q_EMIT sendingChanged();
}

QList<SmsItem> SmsVM::itemsOf(const QJsonDocument& reply)
{
    const QJsonArray records = recordsOf(reply);
    QList<SmsItem> rows;
    rows.reserve(records.size());
    for (const QJsonValue& record : records)
        rows.append(itemFrom(record.toObject()));
    return rows;
}

void SmsVM::setLastError(const LocalText& text)
{
    // replaceWith reports whether the shown text changed; the signal goes only then.
    if (m_account->lastError.replaceWith(text))
        Q_EMIT lastErrorChanged();
}

void SmsVM::retranslate()
{
    if (m_account->lastError.retranslate())
        Q_EMIT lastErrorChanged();
    if (m_account->heldQuestion.retranslate())
        Q_EMIT heldQuestionChanged();
}

void SmsVM::setHeldQuestion(const LocalText& question)
{
    if (m_account->heldQuestion.replaceWith(question))
        Q_EMIT heldQuestionChanged();
}

void SmsVM::setDraftDestination(const QString& value)
{
    if (m_account->draftDestination == value)
        return;
    m_account->draftDestination = value;
    Q_EMIT draftDestinationChanged();
}

void SmsVM::reload()
{
    // reload ignores calls while signed out or while a load is already running. startReload itself
    // checks neither, so its other caller checks loading first.
    if (!app->session()->isAuthenticated() || m_account->loading)
        return;
    startReload();
}

void SmsVM::startReload()
{
    setLoading(true);
    // A standing "may have been sent" warning survives the start of a reload.
    if (!m_account->warningStands)
        setLastError(QString());
    const SessionData& session = app->session()->data();
    app->api()->getSms(session.email, session.password,
                       m_replies.current(this, [this](const ZtlResult& r) { onReloadReply(r); }));
}

void SmsVM::onReloadReply(const ZtlResult& result)
{
    setLoading(false);
    if (!result.ok) {
        // The earlier warning matters more than this failure, so the list and the message stay as
        // they were.
        if (m_account->warningStands)
            return;
        setLastError([result] {
            return FailureText::of(result,
                                   tr("Your messages could not be loaded. Please try again later."));
        });
        return;
    }
    // The whole list is replaced in one reset rather than merged row by row.
    beginResetModel();
    m_account->items = itemsOf(result.data);
    endResetModel();
    qCInfo(lcSms) << "loaded" << m_account->items.size() << "SMS";
}

void SmsVM::send(const QString& destination, const QString& message)
{
    // An overHeld of 0 means the send goes over no earlier send; askOverHeld also treats id 0 as
    // nothing held.
    sendOver(destination, message, 0);
}

void SmsVM::confirmHeld()
{
    if (m_account->heldQuestion.isEmpty())
        return;
    // The id is read before the question is cleared. The resend reuses the stored number and
    // message, not the typed fields, which may have changed since.
    const quint64 over = m_account->held.id;
    setHeldQuestion(LocalText());
    sendOver(m_account->sendingTo, m_account->sendingMessage, over);
}

void SmsVM::declineHeld()
{
    m_account->held = {};
    setHeldQuestion(LocalText());
}

// Every SMS leaves through the gate, which holds it when an earlier send to the number had an
// unknown outcome and `overHeld` is not that one.
void SmsVM::sendOver(const QString& destination, const QString& message, quint64 overHeld)
{
    // While signed out, or while another send is on its way, the call is ignored.
    if (!app->session()->isAuthenticated() || m_account->sending)
        return;
    setSending(true);
    m_account->sendingTo = destination;
    m_account->sendingMessage = message;
    // A new send clears the earlier warning and error before anything goes out.
    m_account->warningStands = false;
    setLastError(QString());
    const SessionData& session = app->session()->data();
    app->api()->sendSms(session.email, session.password, destination, message,
                        m_replies.current(this, [this](const ZtlResult& r) { onSendReply(r); }),
                        overHeld);
}

// The gate kept the SMS back, and nothing went out: the user is asked whether to send it over
// the earlier send, which the question names.
void SmsVM::askOverHeld()
{
    m_account->held = app->unconfirmed()->heldFor(m_account->sendingTo);
    // If the lookup finds no held send (id 0), no question is asked.
    if (m_account->held.id != 0)
        setHeldQuestion(UnconfirmedPurchases::questionOver(m_account->held));
}

void SmsVM::onSendReply(const ZtlResult& result)
{
    setSending(false);
    // The held check comes before the ok check, so a kept-back SMS never counts as sent or failed.
    if (result.error == QLatin1String(kSendHeld)) {
        askOverHeld();
        return;
    }
    if (result.ok) {
        // The message has served; the recipient stays for the next one.
        setTypedMessage(QString());
        Q_EMIT sendCompleted(true);
        if (!m_account->loading)
            startReload();
        return;
    }
    // The SMS may have been sent (the gate has held its number for the account): the list the
    // warning points to is read again, and the error it may bring does not hide the warning.
    if (result.error == QLatin1String(kOutcomeUnknown)) {
        // The reload starts while warningStands is still false, so its start clears the old error.
        // The flag is set before the warning below, so a failing reload returns without replacing
        // it.
        if (!m_account->loading)
            startReload();
        m_account->warningStands = true;
    }
    setLastError([result] {
        // The code is lowercased, so "KO" from the service matches "ko".
        const QString code = result.error.toLower();
        if (code == QLatin1String("ko"))
            return tr("We couldn't send your SMS. Please check the recipient number and your "
                      "Zentaloop balance, then try again.");
        if (code == QLatin1String("network"))
            return tr("No internet connection — your SMS will need to be sent once you're back "
                      "online.");
        // An httpStatus of 0 means no HTTP reply arrived at all.
        if (code == QLatin1String(kOutcomeUnknown) && result.httpStatus == 0)
            return tr("No reply came from the service, so your SMS may have been sent. Check the "
                      "SMS list before sending it again.");
        if (code == QLatin1String(kOutcomeUnknown))
            return FailureText::withServiceWords(
                result, tr("The service's reply did not confirm your SMS, so it may have been "
                           "sent. Check the SMS list before sending it again."));
        const QString message = FailureText::serviceMessage(result);
        // Without a service message, a generic text is shown.
        return message.isEmpty() ? tr("Couldn't send the SMS. Please try again in a moment.")
                                 : message;
    });
    Q_EMIT sendCompleted(false);
}

void SmsVM::remove(const QString& id)
{
    if (!app->session()->isAuthenticated() || id.isEmpty())
        return;
    const SessionData& session = app->session()->data();
    app->api()->deleteSms(session.email, session.password, id,
                          m_replies.current(this, [this, id](const ZtlResult& r) {
                              onRemoveReply(r, id);
                          }));
}

void SmsVM::onRemoveReply(const ZtlResult& result, const QString& id)
{
    // When the service does not say whether the deletion happened, the row stays in the list and
    // the user is told to reload.
    if (result.error == QLatin1String(kOutcomeUnknown)) {
        setLastError([result] {
            return FailureText::withServiceWords(
                result, tr("The service did not say whether the message was deleted. Reload the "
                           "list to see whether it is still there."));
        });
        return;
    }
    if (!result.ok) {
        setLastError([result] {
            return FailureText::of(result, tr("The message could not be deleted. Please try again."));
        });
        return;
    }
    // The id was captured when the request was sent. If the row is gone, for example because a
    // reload replaced the list, nothing is removed.
    for (int i = 0; i < m_account->items.size(); ++i) {
        if (m_account->items.at(i).id == id) {
            beginRemoveRows(QModelIndex(), i, i);
            m_account->items.removeAt(i);
            endRemoveRows();
            return;
        }
    }
}

// One user's messages and results never reach whoever signs in next (the scope has dropped the
// replies still on their way and the session's value): the rows go in one reset.
void SmsVM::sessionEnding()
{
    // The reset starts before the scope replaces the account state and ends after, so views never
    // read rows that no longer exist.
    beginResetModel();
}

void SmsVM::sessionEnded()
{
    endResetModel();
}

int SmsVM::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent has no children.
    return parent.isValid() ? 0 : int(m_account->items.size());
}

QVariant SmsVM::data(const QModelIndex& index, int role) const
{
    // An index outside the list gives an empty QVariant rather than reading out of range.
    if (!index.isValid() || index.row() < 0 || index.row() >= m_account->items.size())
        return {};
    const SmsItem& item = m_account->items.at(index.row());
    switch (role) {
    case SmsIdRole: return item.id;
    case DestinationRole: return item.destination;
    case BodyRole: return item.body;
    case StatusRole: return item.status;
    case DirectionRole: return item.direction;
    case DateRole: return item.date;
    case PriceRole: return item.price;
    default: return {};
    }
}

QHash<int, QByteArray> SmsVM::roleNames() const
{
    // These are the names QML delegates use for the roles.
    return {
        {SmsIdRole, "smsId"},
        {DestinationRole, "destination"},
        {BodyRole, "body"},
        {StatusRole, "status"},
        {DirectionRole, "direction"},
        {DateRole, "date"},
        {PriceRole, "price"},
    };
}

} // namespace ztl

/*
 * Backs the settings page: audio devices through the SIP endpoint, the account's caller ID and its
 * change confirmed by an SMS code, and account deletion. The account's state lives in the
 * session's value, and every request's reply callback is wrapped by m_replies.current. A caller-ID
 * change moves through Idle, Requesting, AwaitingCode and Confirming, returning to AwaitingCode on
 * a failed confirmation and to Idle on success or cancel. Messages are given as text or as a
 * function producing it, and retranslate() asks each held message to redo itself, signalling only
 * where it reports a change.
 */
#include "viewmodels/SettingsVM.h"

#include "api/ZtlApiClient.h"
#include "api/ZtlSession.h"
#include "app/App.h"
#include "sip/SipEndpoint.h"
#include "viewmodels/FailureText.h"
#include "viewmodels/SessionScope.h"

#include <QJsonObject>
#include <QLoggingCategory>

namespace ztl {
namespace {
Q_LOGGING_CATEGORY(lcSettings, "ztl.settings")

QJsonObject replyObject(const ZtlResult& result)
{
    // A reply whose data is no JSON object reads as an empty object, so value() lookups give empty
    // strings.
    return result.data.isObject() ? result.data.object() : QJsonObject();
}

} // namespace

SettingsVM::SettingsVM(App* app, QObject* parent)
    : QObject(parent)
    , m_app(app)
    , m_replies(app->sessionScope()->join(this, &SettingsVM::m_account))
{
    readAudioDevices();
    Q_EMIT audioDevicesChanged();
    ZtlSession* session = m_app->session();
    connect(session, &ZtlSession::changed, this, &SettingsVM::followCallerId);
    // Set without a signal: during construction nothing is connected to this object yet.
    m_account->callerId = session->data().callerId;
}

QString SettingsVM::appVersion() const
{
    return App::version();
}

void SettingsVM::refreshAudioDevices()
{
    readAudioDevices();
    Q_EMIT audioDevicesChanged();
}

void SettingsVM::setInputDevice(int id)
{
    // The endpoint is asked first; if it refuses the device, the selection shown stays as it was.
    if (id == m_inputDeviceId || !m_app->sip()->setInputDevice(id))
        return;
    m_inputDeviceId = id;
    Q_EMIT audioDevicesChanged();
    qCInfo(lcSettings) << "input device →" << id;
}

void SettingsVM::setOutputDevice(int id)
{
    if (id == m_outputDeviceId || !m_app->sip()->setOutputDevice(id))
        return;
    m_outputDeviceId = id;
    Q_EMIT audioDevicesChanged();
    qCInfo(lcSettings) << "output device →" << id;
}

void SettingsVM::refreshCallerId()
{
    if (!m_app->session()->isAuthenticated())
        return;
    const SessionData& session = m_app->session()->data();
    // getCallerId takes email and password from the session record, whereas setCallerId sends the
    // device id instead.
    m_app->api()->getCallerId(
        session.email, session.password,
        m_replies.current(this, [this](const ZtlResult& r) { onCallerIdReply(r); }));
}

void SettingsVM::requestCallerIdChange(const QString& newCallerId)
{
    // One change at a time: while requesting, awaiting a code or confirming, a new request is
    // dropped.
    if (!m_app->session()->isAuthenticated() || m_account->callerIdState != Idle)
        return;
    // For example "  +33612345678 " goes out as "+33612345678"; whitespace alone sends nothing and
    // leaves the state Idle.
    const QString number = newCallerId.trimmed();
    if (number.isEmpty())
        return;
    enterCallerIdState(Requesting);
    setCallerIdMessage(QString(), false);
    setPendingCallerId(number);
    ZtlSession* session = m_app->session();
    m_app->api()->setCallerId(
        session->data().email, session->deviceId(), number,
        m_replies.current(this, [this, number](const ZtlResult& r) {
            onRequestCallerIdReply(r, number);
        }));
}

void SettingsVM::confirmCallerIdCode(const QString& code)
{
    const QString trimmed = code.trimmed();
    // Only while a code is awaited; a wrong code returns the step to AwaitingCode, so the user can
    // enter another.
    if (m_account->callerIdState != AwaitingCode || trimmed.isEmpty())
        return;
    enterCallerIdState(Confirming);
    setCallerIdMessage(QString(), false);
    // The number being confirmed is the one pending now, whatever happens to the pending number
    // before the reply arrives.
    const QString number = m_account->pendingCallerId;
    m_app->api()->confirmCallerId(
        m_app->session()->data().email, trimmed,
        m_replies.current(this, [this, number](const ZtlResult& r) {
            onConfirmCallerIdReply(r, number);
        }));
}

void SettingsVM::setTypedCallerId(const QString& value)
{
    if (m_account->typedCallerId == value)
        return;
    m_account->typedCallerId = value;
    Q_EMIT typedChanged();
}

void SettingsVM::setTypedCode(const QString& value)
{
    if (m_account->typedCode == value)
        return;
    m_account->typedCode = value;
    Q_EMIT typedChanged();
}

// The code typed for the change goes with it; the number stays to be corrected.
void SettingsVM::cancelCallerIdChange()
{
    setTypedCode(QString());
    setPendingCallerId(QString());
    enterCallerIdState(Idle);
    setCallerIdMessage(QString(), false);
}

void SettingsVM::dismissCallerIdMessage()
{
    // While a change is in progress the message belongs to the step, such as the code-sent prompt,
    // and stays.
    if (m_account->callerIdState == Idle)
        setCallerIdMessage(QString(), false);
}

void SettingsVM::deleteAccount()
{
    // A second press while a deletion is pending is ignored.
    if (!m_app->session()->isAuthenticated() || m_account->deletingAccount)
        return;
    setDeletingAccount(true);
    setDeleteResult(QString());
    const SessionData& session = m_app->session()->data();
    m_app->api()->deleteAccount(
        session.email, session.password,
        m_replies.current(this, [this](const ZtlResult& r) { onDeleteAccountReply(r); }));
}

void SettingsVM::followCallerId()
{
    const QString callerId = m_app->session()->callerId();
    // Signals only on a real difference, so repeated session changes with the same caller ID stay
    // quiet.
    if (callerId != m_account->callerId) {
        m_account->callerId = callerId;
        Q_EMIT callerIdChanged();
    }
}

void SettingsVM::onCallerIdReply(const ZtlResult& result)
{
    // A failed lookup leaves the caller ID shown as it was.
    if (!result.ok)
        return;
    // A reply without a string "cid" gives an empty string, which is stored if it differs.
    const QString cid = replyObject(result).value(QLatin1String("cid")).toString();
    if (cid != m_account->callerId)
        storeCallerId(cid);
}

void SettingsVM::onRequestCallerIdReply(const ZtlResult& result, const QString& number)
{
    if (result.ok) {
        enterCallerIdState(AwaitingCode);
        setCallerIdMessage(
            [number] {
                return tr("A confirmation code has been sent to %1 by SMS. Enter it below to "
                          "confirm.")
                    .arg(number);
            },
            true);
        return;
    }
    // The code may be on its way: the step stays open for it.
    if (result.error == QLatin1String(kOutcomeUnknown)) {
        enterCallerIdState(AwaitingCode);
        setCallerIdMessage(
            [result, number] {
                return FailureText::withServiceWords(
                    result, tr("The service's reply did not say whether a confirmation code was "
                               "sent to %1. If an SMS comes, enter its code below; if not, "
                               "cancel and try again.")
                                .arg(number));
            },
            false);
        return;
    }
    enterCallerIdState(Idle);
    if (result.error == QLatin1String("ko_num_exi")) {
        setCallerIdMessage([] { return tr("This number is already used by another account."); }, false);
        return;
    }
    // The service's own message is shown as given, except on a network failure or when it is
    // empty, "0" or "failed".
    const QString text = result.error == QLatin1String("network") ? QString() : result.message;
    if (!text.isEmpty() && text != QLatin1String("0") && text != QLatin1String("failed")) {
        setCallerIdMessage(text, false);
        return;
    }
    // The fallback is the network text for a network failure, else a generic sentence.
    setCallerIdMessage(
        [result] {
            return result.error == QLatin1String("network")
                       ? FailureText::network(result)
                       : tr("Invalid phone number or the operator is unavailable.");
        },
        false);
}

void SettingsVM::onConfirmCallerIdReply(const ZtlResult& result, const QString& number)
{
    if (result.ok) {
        // number was captured when the code was sent, so it is stored even if the pending number
        // has since changed.
        if (number != m_account->callerId)
            storeCallerId(number);
        setPendingCallerId(QString());
        enterCallerIdState(Idle);
        setCallerIdMessage([] { return tr("Caller ID confirmed. New calls will use this number."); }, true);
        // The next change starts clean: no number to request again, no code of the last one.
        setTypedCallerId(QString());
        setTypedCode(QString());
        Q_EMIT callerIdConfirmed();
        return;
    }
    // Any failure keeps the code step open: the user may retry the code or cancel.
    enterCallerIdState(AwaitingCode);
    if (result.error == QLatin1String(kOutcomeUnknown)) {
        setCallerIdMessage(
            [result] {
                return FailureText::withServiceWords(
                    result, tr("The service's reply did not say whether the code was accepted. "
                               "The caller ID shown above is the one in force once this page is "
                               "opened again."));
            },
            false);
        return;
    }
    setCallerIdMessage(
        [result] {
            return result.error == QLatin1String("network")
                       ? FailureText::network(result)
                       : tr("Invalid code — please double-check the SMS and retry.");
        },
        false);
}

void SettingsVM::onDeleteAccountReply(const ZtlResult& result)
{
    // Cleared before branching, so every outcome lets deletion be started again.
    setDeletingAccount(false);
    if (result.ok) {
        setDeleteResult([] { return tr("Account deleted."); });
        Q_EMIT accountDeleted();
        return;
    }
    // The service's word stays in the log; the user reads a sentence, with the service's words
    // where it gave some.
    if (result.error == QLatin1String(kOutcomeUnknown)) {
        // An unknown outcome is noted with the session, and the user is told to sign in again to
        // learn it.
        qCWarning(lcSettings) << "account deletion not confirmed: HTTP" << result.httpStatus;
        m_app->session()->noteDeletionUnconfirmed();
        setDeleteResult([result] {
            return FailureText::withServiceWords(
                result, tr("The service's reply did not say whether your account was deleted. "
                           "Sign out and sign in again to check: a deleted account can no longer "
                           "sign in."));
        });
        return;
    }
    qCWarning(lcSettings) << "account deletion not done: HTTP" << result.httpStatus << "reply"
                          << result.error;
    // Kept as a function so retranslate() can rebuild the sentence, the service's words included,
    // in a new language.
    setDeleteResult([result] {
        if (result.error == QLatin1String("network"))
            return FailureText::network(result);
        const QString message = FailureText::serviceMessage(result);
        return message.isEmpty() ? tr("Account deletion failed.")
                                 : tr("Account deletion failed: %1").arg(message);
    });
}

void SettingsVM::readAudioDevices()
{
    SipEndpoint* sip = m_app->sip();
    // Read fresh each time, so refreshAudioDevices shows the endpoint's current devices and
    // choices.
    m_audioDevices = sip->audioDevices();
    m_inputDeviceId = sip->currentInputDeviceId();
    m_outputDeviceId = sip->currentOutputDeviceId();
}

void SettingsVM::enterCallerIdState(CallerIdState state)
{
    // Both state setters emit callerIdStateChanged, and only on a real change.
    if (state == m_account->callerIdState)
        return;
    m_account->callerIdState = state;
    Q_EMIT callerIdStateChanged();
}

void SettingsVM::setPendingCallerId(const QString& number)
{
    if (number == m_account->pendingCallerId)
        return;
    m_account->pendingCallerId = number;
    Q_EMIT callerIdStateChanged();
}

void SettingsVM::setCallerIdMessage(const LocalText& text, bool ok)
{
    // okChanged is taken before the assignment; the signal fires when the text changes or only the
    // success flag flips, e.g. the same text turning from success to failure.
    const bool okChanged = ok != m_account->callerIdOk;
    m_account->callerIdOk = ok;
    if (m_account->callerIdMessage.replaceWith(text) || okChanged)
        Q_EMIT callerIdMessageChanged();
}

void SettingsVM::storeCallerId(const QString& callerId)
{
    m_account->callerId = callerId;
    ZtlSession* session = m_app->session();
    SessionData record = session->data();
    // The number is also written into the session's saved record, not just the account value.
    record.callerId = callerId;
    session->save(record);
    Q_EMIT callerIdChanged();
}

void SettingsVM::setDeletingAccount(bool deleting)
{
    if (deleting == m_account->deletingAccount)
        return;
    m_account->deletingAccount = deleting;
    Q_EMIT deletingAccountChanged();
}

void SettingsVM::setDeleteResult(const LocalText& text)
{
    if (m_account->deleteResult.replaceWith(text))
        Q_EMIT deleteResultChanged();
}

void SettingsVM::retranslate()
{
    // Each held message rebuilds itself for the current language; unchanged ones send no signal.
    if (m_account->callerIdMessage.retranslate())
        Q_EMIT callerIdMessageChanged();
    if (m_account->deleteResult.retranslate())
        Q_EMIT deleteResultChanged();
}

} // namespace ztl

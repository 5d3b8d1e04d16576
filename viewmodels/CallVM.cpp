/*
 * Runs at most one call at a time on the session's SIP account. It places outgoing calls after
 * checking registration and destination, adopts an incoming call or refuses it while busy, and
 * releases the call when it disconnects or the account is swapped. Dialled numbers become SIP URIs
 * on the session's domain, and a typed SIP address is dialled only when its host is the service's
 * domain or proxy. Error texts are kept as functions so retranslate can redo them, and the session
 * scope keeps the typed number across sign-out.
 */
#include "viewmodels/CallVM.h"

#include "api/ZtlSession.h"
#include "app/App.h"
#include "sip/SipAccount.h"
#include "sip/SipCall.h"
#include "viewmodels/FailureText.h"
#include "viewmodels/PropertySnapshot.h"
#include "viewmodels/SessionScope.h"

#include <QLoggingCategory>

namespace ztl {
namespace {
Q_LOGGING_CATEGORY(lcCall, "ztl.auth")

QString hostOf(const QString& address)
{
    // "sip:user@host:5060;transport=tls" loses "sip:", then ";transport=tls", then "user@", then
    // ":5060", giving "host". "[::1]:5061" gives "::1". The result is lower-cased so hosts compare
    // regardless of case.
    QString text = address.trimmed();
    // "sip:host:port;params", "sips:user@host", "tls://host:port" or a bare host.
    const qsizetype scheme = text.indexOf(QLatin1String("://"));
    if (scheme >= 0)
        text = text.mid(scheme + 3);
    else if (text.startsWith(QLatin1String("sip:"), Qt::CaseInsensitive))
        text = text.mid(4);
    else if (text.startsWith(QLatin1String("sips:"), Qt::CaseInsensitive))
        text = text.mid(5);
    text = text.section(QLatin1Char(';'), 0, 0).section(QLatin1Char('?'), 0, 0);
    text = text.section(QLatin1Char('@'), -1);
    if (text.startsWith(QLatin1Char('['))) // IPv6 literal
        return text.section(QLatin1Char(']'), 0, 0).mid(1).toLower();
    return text.section(QLatin1Char(':'), 0, 0).toLower();
}

} // namespace

CallVM::CallVM(App* app, QObject* parent)
    : QObject(parent)
    , app(app)
{
    // No request of its own goes to the service: the scope only says when the session ends.
    app->sessionScope()->join(this, &CallVM::m_account);
    app->sessionScope()->keepTyped(this, &CallVM::m_typed, &CallVM::forgetTyped);
}

CallVM::~CallVM() = default;

void CallVM::useAccount(SipAccount* account)
{
    if (account == m_sipAccount)
        return;
    // The call is hung up before the account changes, so it does not outlive its account.
    if (m_currentCall) {
        m_currentCall->hangup();
        // The stack may report the end at once, and onCallDisconnected has then released it.
        if (m_currentCall)
            releaseCall();
    }
    if (m_sipAccount)
        disconnect(m_sipAccount, nullptr, this, nullptr);
    // Read before the switch, so a change in registration caused by swapping accounts is reported
    // once.
    const bool wasRegistered = registered();
    m_sipAccount = account;
    if (account) {
        connect(account, &SipAccount::incomingCall, this, &CallVM::onIncomingCall);
        // Registration changes show up as a change of unavailableReason, whose text depends only
        // on registration.
        connect(account, &SipAccount::registrationStateChanged, this, &CallVM::unavailableReasonChanged);
    }
    if (registered() != wasRegistered)
        Q_EMIT unavailableReasonChanged();
}

bool CallVM::registered() const
{
    // QPointer turns null once the account object is destroyed, which makes this false.
    return m_sipAccount && m_sipAccount->registrationState() == SipAccount::Registered;
}

QString CallVM::notRegisteredText()
{
    return tr("Not connected to the call service.");
}

QString CallVM::unavailableReason() const
{
    return registered() ? QString() : notRegisteredText();
}

void CallVM::setTypedNumber(const QString& value)
{
    if (m_typed.number == value)
        return;
    m_typed.number = value;
    Q_EMIT typedNumberChanged();
}

void CallVM::forgetTyped()
{
    PropertySnapshot::replace(this, m_typed, Typed());
}

void CallVM::placeCall(const QString& destination)
{
    if (!registered()) {
        qCWarning(lcCall) << "placeCall: not registered, ignoring";
        setCallError(&CallVM::notRegisteredText);
        return;
    }
    if (m_currentCall) {
        qCWarning(lcCall) << "placeCall: another call is already active";
        return;
    }
    // Any earlier error is cleared before the destination is checked, so an empty destination ends
    // with no message at all.
    setCallError(QString());
    bool foreign = false;
    const QString uri = buildDestinationUri(destination, &foreign);
    if (foreign) {
        // The domain is captured by value when the call is refused, so a retranslated message
        // still names that domain.
        setCallError([domain = app->session()->data().sipDomain] {
            return tr("Only numbers and addresses of %1 can be called.").arg(domain);
        });
        return;
    }
    if (uri.isEmpty()) {
        qCWarning(lcCall) << "placeCall: empty/invalid destination" << destination;
        return;
    }
    qCInfo(lcCall) << "placing call to" << uri;
    adoptCall(m_sipAccount->makeCall(uri), true);
}

QString CallVM::buildDestinationUri(const QString& destination, bool* foreign) const
{
    const QString trimmed = destination.trimmed();
    if (trimmed.isEmpty())
        return QString();
    // The prefixes match regardless of case, and an address that passes is returned exactly as
    // typed.
    if (trimmed.startsWith(QLatin1String("sip:"), Qt::CaseInsensitive)
        || trimmed.startsWith(QLatin1String("sips:"), Qt::CaseInsensitive)) {
        // The account's credentials are offered to whoever answers: only the service's own
        // registrar or proxy may be dialled directly.
        const QString host = hostOf(trimmed);
        const SessionData& s = app->session()->data();
        if (host.isEmpty()
            || (host != hostOf(s.sipDomain) && (s.sipProxy.isEmpty() || host != hostOf(s.sipProxy)))) {
            qCWarning(lcCall) << "placeCall: refusing a destination outside the service's domain:"
                              << trimmed;
            if (foreign)
                *foreign = true;
            return QString();
        }
        return trimmed;
    }
    QString dial;
    // Digits, # and * are kept, + becomes 00 and everything else is dropped. "+1 555-0100" gives
    // "0015550100", which is dialled as sip:0015550100@ followed by the session's SIP domain.
    for (const QChar c : trimmed) {
        if (c.isDigit() || c == QLatin1Char('#') || c == QLatin1Char('*'))
            dial += c;
        else if (c == QLatin1Char('+'))
            dial += QLatin1String("00");
    }
    const QString domain = app->session()->data().sipDomain;
    if (dial.isEmpty() || domain.isEmpty())
        return QString();
    return QStringLiteral("sip:%1@%2").arg(dial, domain);
}

void CallVM::adoptCall(SipCall* call, bool placed)
{
    if (!call)
        return;
    m_currentCall = call;
    m_currentCallPlaced = placed;
    // Parented here, so the call is deleted with this view model if it was not released earlier.
    call->setParent(this);
    connect(call, &SipCall::disconnected, this, &CallVM::onCallDisconnected);
    Q_EMIT currentCallChanged();
    Q_EMIT callStarted();
    // A call the stack refused at once has already ended: release it like any other.
    if (m_currentCall == call && call->state() == SipCall::Disconnected) {
        if (placed)
            setCallError([] { return tr("The call could not be started."); });
        // Called directly with status 0 and no reason, because no disconnected signal will come
        // for this call.
        onCallDisconnected(0, QString());
    }
}

void CallVM::onIncomingCall(SipCall* call)
{
    if (!call)
        return;
    if (m_currentCall) {
        qCWarning(lcCall) << "incoming call rejected — already in call";
        // The second call is refused and deleted, and m_currentCall is left as it was.
        call->hangup();
        call->deleteLater();
        return;
    }
    qCInfo(lcCall) << "incoming call from" << call->remoteUri();
    adoptCall(call);
}

void CallVM::onCallDisconnected(int sipStatus, const QString& reason)
{
    qCInfo(lcCall) << "call disconnected:" << reason;
    // Also called directly from adoptCall; with no call held it only logs.
    if (m_currentCall) {
        const SipCall::EndCause cause = m_currentCall->endCause();
        const int seconds = m_currentCall->mediaTimeoutSec();
        // A call that ended as it should leaves the last words as they were (a failed start's).
        if (!FailureText::callEnd(cause, m_currentCallPlaced, sipStatus, reason, seconds).isEmpty()) {
            setCallError([cause, placed = m_currentCallPlaced, sipStatus, reason, seconds] {
                return FailureText::callEnd(cause, placed, sipStatus, reason, seconds);
            });
        }
        releaseCall();
    }
}

void CallVM::releaseCall()
{
    // Disconnected first so a late signal from the dying call cannot reach onCallDisconnected. A
    // call must be held when this runs.
    disconnect(m_currentCall, nullptr, this, nullptr);
    // deleteLater, because this may run inside the call's own disconnected signal.
    m_currentCall->deleteLater();
    m_currentCall = nullptr;
    m_currentCallPlaced = false;
    Q_EMIT currentCallChanged();
}

void CallVM::setCallError(const LocalText& text)
{
    if (m_account->callError.replaceWith(text))
        Q_EMIT callErrorChanged();
}

void CallVM::retranslate()
{
    if (m_account->callError.retranslate())
        Q_EMIT callErrorChanged();
    // The unavailable text is translated, so it is re-announced only while it is shown.
    if (!registered())
        Q_EMIT unavailableReasonChanged();
}

} // namespace ztl

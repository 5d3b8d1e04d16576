/*
 * Runs the account's sign-in, resumed session and sign-out on this device. login sends the
 * credentials, onLoginReply stores the SIP record in the session, and startSipRegistration creates
 * and registers a SIP account whose state changes come back through onRegistrationStateChanged.
 * Reaching Registered emits stateChanged, which opens the push socket. A resumed session skips the
 * sign-in but has its stored password checked, and a refusal reported by the API client or a
 * force_logout from the socket ends the session through leaveSession. Replies pass through the
 * session's reply guard, and the form texts live in a session-scoped value.
 */
#include "viewmodels/AuthVM.h"

#include "api/SocketIoClient.h"
#include "api/ZtlApiClient.h"
#include "api/ZtlSession.h"
#include "app/App.h"
#include "sip/SipAccount.h"
#include "sip/SipEndpoint.h"
#include "viewmodels/FailureText.h"
#include "viewmodels/ServiceReply.h"
#include "viewmodels/SessionScope.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QLoggingCategory>

namespace ztl {
namespace {
Q_LOGGING_CATEGORY(lcAuth, "ztl.auth")

double balanceOf(const QJsonValue& value)
{
    // Going through QVariant accepts both a JSON number and a numeric string; anything that does
    // not parse, or a missing key, gives 0.
    return value.toVariant().toDouble();
}

} // namespace

AuthVM::AuthVM(App* app, QObject* parent)
    : QObject(parent)
    , app(app)
    , m_replies(app->sessionScope()->join(this, &AuthVM::m_form))
{
    // Every state change tries the push connection; connectPushWhenRegistered itself ignores all
    // but Registered.
    connect(this, &AuthVM::stateChanged, this, &AuthVM::connectPushWhenRegistered);
    connect(app->socket(), &SocketIoClient::forceLogout, this, &AuthVM::onForceLogout);
    connect(app->api(), &ZtlApiClient::credentialsRefused, this, &AuthVM::onCredentialsRefused);
}

AuthVM::~AuthVM() = default;

// ---- sign-in, registration, sign-out -------------------------------------------------------

void AuthVM::setTypedPassword(const QString& value)
{
    if (value == m_form->typedPassword)
        return;
    m_form->typedPassword = value;
    Q_EMIT typedPasswordChanged();
}

void AuthVM::login(const QString& email, const QString& password)
{
    // A sign-in or registration already under way makes a second tap send nothing.
    if (m_state == Authenticating || m_state == Registering)
        return;
    // Another sign-in would drop the signed-in account without its un-REGISTER and leave its
    // data for the next user: signing out comes first.
    if (app->session()->isAuthenticated()) {
        qCWarning(lcAuth) << "sign-in refused: a session is signed in";
        return;
    }
    setErrorMessage(QString());
    setState(Authenticating);
    // Given as a function so retranslate() can produce the text again in another language.
    setSipStatusText([] { return tr("Signing in…"); });
    app->api()->authAccount(email, password, ServiceReply::language(),
                            m_replies.current(this, [this, email, password](const ZtlResult& r) {
                                onLoginReply(r, email, password);
                            }));
}

void AuthVM::onLoginReply(const ZtlResult& result, const QString& email, const QString& password)
{
    if (!result.ok) {
        qCWarning(lcAuth) << "auth failed:" << result.error << result.message;
        // The result is captured by value so the sentence can be rebuilt when the language
        // changes.
        setErrorMessage([result] { return signInFailureText(result); });
        setState(Failed);
        setSipStatusText(QString());
        return;
    }

    const QJsonObject o = ServiceReply::object(result);
    SessionData record;
    record.email = email;
    record.password = password;
    record.sipUsername = o.value(QStringLiteral("Username")).toString();
    record.sipPassword = o.value(QStringLiteral("Password")).toString();
    record.sipDomain = o.value(QStringLiteral("Domain")).toString();
    record.sipProxy = o.value(QStringLiteral("proxy")).toString();
    record.displayName = o.value(QStringLiteral("DisplayName")).toString();
    if (record.displayName.isEmpty())
        record.displayName = email;
    record.callerId = o.value(QStringLiteral("CallerId")).toString();
    // balance_raw is preferred, and a zero from it (absent, unreadable or zero) falls back to
    // Balance. For example, no balance_raw and Balance "7.5" give 7.5.
    record.balance = balanceOf(o.value(QStringLiteral("balance_raw")));
    if (record.balance == 0)
        record.balance = balanceOf(o.value(QStringLiteral("Balance")));
    record.currency = o.value(QStringLiteral("currency")).toString();

    // Without a username or domain no registration can start, so the session is not saved and the
    // log names the missing fields.
    if (record.sipUsername.isEmpty() || record.sipDomain.isEmpty()) {
        QStringList missing;
        if (record.sipUsername.isEmpty())
            missing << QStringLiteral("Username");
        if (record.sipDomain.isEmpty())
            missing << QStringLiteral("Domain");
        qCCritical(lcAuth).noquote()
            << "auth_account.php response missing SIP credentials:" << missing.join(QLatin1Char(' '));
        setErrorMessage([] { return tr("Server response is missing SIP credentials."); });
        setState(Failed);
        setSipStatusText(QString());
        return;
    }
    // Saved first because startSipRegistration reads its credentials back from the session.
    app->session()->save(record);
    startSipRegistration();
}

void AuthVM::startSipRegistration()
{
    const SessionData& s = app->session()->data();
    setState(Registering);
    setSipStatusText([domain = s.sipDomain] { return tr("Registering on %1…").arg(domain); });
    // A previous account is deleted on a later event-loop turn, not at once.
    if (account)
        account->deleteLater();
    SipAccount* next = app->sip()->createAccount(s.sipUsername, s.sipPassword, s.sipDomain,
                                                 s.sipProxy, s.displayName,
                                                 int(SipEndpoint::Transport::Tls), 3600);
    next->setParent(this);
    // Connected before registerToServer so that no state change from the first attempt is missed.
    connect(next, &SipAccount::registrationStateChanged, this,
            &AuthVM::onRegistrationStateChanged);
    // Listeners get the new account through accountChanged before it starts registering.
    setAccount(next);
    if (!account->registerToServer()) {
        setErrorMessage([] { return tr("Could not start SIP registration."); });
        setState(Failed);
    }
}

void AuthVM::onRegistrationStateChanged()
{
    // Nothing is shown for a state change once the session's account is gone.
    if (!account)
        return;
    switch (account->registrationState()) {
    case SipAccount::Unregistered:
        break;
    case SipAccount::Registering:
        setSipStatusText(
            [domain = account->domain()] { return tr("Contacting %1…").arg(domain); });
        break;
    case SipAccount::Registered:
        // A registration failure shown before is over.
        setErrorMessage(QString());
        setState(Registered);
        setSipStatusText([user = account->username(), domain = account->domain()] {
            return tr("Registered as %1@%2").arg(user, domain);
        });
        Q_EMIT registrationCompleted();
        break;
    case SipAccount::Failed:
        // Why, where the sign-in page shows errors: the registrar's answer, the refused server
        // certificate or the registrar out of reach (the account logged its own words).
        if (account->failure() != SipAccount::Failure::None) {
            setErrorMessage([cause = account->failure(), status = account->failureStatus(),
                             phrase = account->failurePhrase()] {
                return tr("Registration failed: %1")
                    .arg(FailureText::registration(cause, status, phrase));
            });
        }
        setState(Failed);
        setSipStatusText(QString());
        break;
    }
}

void AuthVM::checkRegistration(const QString& sign)
{
    // Only a registered account is tested; in any other state the sign is ignored.
    if (account && m_state == Registered)
        account->verifyRegistration(sign);
}

void AuthVM::connectPushWhenRegistered()
{
    const QString email = app->session()->email();
    if (m_state != Registered || email.isEmpty())
        return;
    qCInfo(lcAuth) << "connecting Socket.IO as" << email;
    app->socket()->connectAs(email);
}

void AuthVM::resumeFromSession()
{
    if (!app->session()->isAuthenticated()) {
        showWhyUnresumed();
        return;
    }
    setState(Registering);
    startSipRegistration();
    // The password check runs alongside the registration; a definite refusal ends the session.
    checkStoredPassword();
}

void AuthVM::checkStoredPassword()
{
    // One check at a time: the second callback clears the flag when the guard does not deliver the
    // reply, so later checks are not blocked.
    if (m_checkingPassword)
        return;
    m_checkingPassword = true;
    const SessionData& session = app->session()->data();
    app->api()->checkAuthentication(
        session.email, session.password,
        m_replies.current(
            this, [this](const ZtlResult& r) { onStoredPasswordReply(r); },
            [this] { m_checkingPassword = false; }));
}

void AuthVM::onStoredPasswordReply(const ZtlResult& result)
{
    m_checkingPassword = false;
    // Out of reach, or an answer that says neither yes nor no: the session goes on.
    if (result.ok || result.error == QLatin1String("network")
        || result.error == QLatin1String(kOutcomeUnknown))
        return;
    endRefusedSession();
}

void AuthVM::onCredentialsRefused(const QString& login, const QString& password, bool certain)
{
    // A request of another account, of a sign-in or of a password reset, or made with a password
    // this session no longer has. A request that carries no password (a caller-ID change) is
    // the session's by its account alone.
    const SessionData& session = app->session()->data();
    if (!app->session()->isAuthenticated() || login != session.email
        || (!password.isEmpty() && password != session.password))
        return;
    // A certain refusal ends the session now; an uncertain one only triggers a password check,
    // which ends it just if the service refuses.
    if (certain)
        endRefusedSession();
    else
        checkStoredPassword();
}

void AuthVM::endRefusedSession()
{
    qCWarning(lcAuth) << "the service refused the session's password:"
                      << "the session ends and the user signs in again";
    // Everything of the session stops first, then the record is set aside and the page reads the
    // reason from the session.
    leaveSession();
    app->session()->setAsideRefused();
    showWhyUnresumed();
}

void AuthVM::showWhyUnresumed()
{
    // Logged only; the switch below picks the text.
    if (app->session()->unresumed() != ZtlSession::Unresumed::No)
        qCInfo(lcAuth) << "the sign-in page says why the stored session was not resumed";
    switch (app->session()->unresumed()) {
    case ZtlSession::Unresumed::SecretUnreadable:
        setErrorMessage([] {
            return tr("Your saved sign-in could not be read on this computer (its key file "
                      "is missing or damaged). Please sign in again.");
        });
        break;
    case ZtlSession::Unresumed::Incomplete:
        setErrorMessage([] { return tr("Your saved sign-in is incomplete. Please sign in again."); });
        break;
    case ZtlSession::Unresumed::Refused:
        setErrorMessage([] {
            return tr("The service no longer accepts the password saved on this computer (it "
                      "may have been changed). Please sign in again.");
        });
        break;
    case ZtlSession::Unresumed::DeletionUnconfirmed:
        setErrorMessage([] {
            return tr("The service no longer accepts this account: it was most likely deleted. "
                      "Sign in again to check.");
        });
        break;
    // Nothing to explain: the current error text stays.
    case ZtlSession::Unresumed::No:
        break;
    }
}

void AuthVM::logout()
{
    signOut();
}

void AuthVM::onForceLogout()
{
    qCInfo(lcAuth) << "force_logout received from socket — logging out";
    signOut();
}

void AuthVM::signOut()
{
    leaveSession();
    // The scope ends the session for every view model.
    app->session()->clear();
}

void AuthVM::leaveSession()
{
    // Listeners see the null account before retire() runs, and the disconnect keeps its later
    // state changes away from onRegistrationStateChanged.
    if (SipAccount* leaving = account) {
        // The call on it is hung up first.
        setAccount(nullptr);
        disconnect(leaving, nullptr, this, nullptr);
        leaving->retire();
    }
    app->socket()->disconnectFromHost();
    // A check still waiting for its reply must not block the next session's check.
    m_checkingPassword = false;
    setState(Idle);
    setSipStatusText(QString());
}

void AuthVM::setAccount(SipAccount* next)
{
    account = next;
    Q_EMIT accountChanged(next);
}

void AuthVM::beginSignUpRequest(const LocalText& statusText)
{
    setErrorMessage(QString());
    // The sign-up shares the sign-in's state, so login() stays possible while SigningUp.
    setState(SigningUp);
    setSipStatusText(statusText);
}

void AuthVM::endSignUpRequest()
{
    setState(Idle);
    setSipStatusText(QString());
}

void AuthVM::showSignUpError(const LocalText& text)
{
    setErrorMessage(text);
}

void AuthVM::showSignUpStatus(const LocalText& text)
{
    setSipStatusText(text);
}

void AuthVM::leaveSignUp()
{
    setErrorMessage(QString());
    setSipStatusText(QString());
    // Only the sign-up's own state returns to Idle; leaving the page during a sign-in or
    // registration leaves that state alone.
    if (m_state == SigningUp)
        setState(Idle);
}

// ---- helpers --------------------------------------------------------------------------------

QString AuthVM::signInFailureText(const ZtlResult& result)
{
    if (result.error == QLatin1String("not_exist"))
        return tr("This account does not exist.");
    // The service's "exist" code means the account exists and the password was wrong.
    if (result.error == QLatin1String("exist"))
        return tr("Wrong password.");
    if (result.error == QLatin1String("disabled"))
        return tr("Phone number not yet validated.");
    if (result.error == QLatin1String("network"))
        return tr("Network error: %1").arg(FailureText::networkReason(result));
    if (result.error == QLatin1String("KO"))
        return tr("Sign-in failed. Please check your email and password and try again.");
    // A reply that could not be read (an error page, cut-off data) is no status of the service.
    if (!ServiceReply::isServerStatus(result))
        return tr("Sign-in failed: the service's answer could not be read. Please try again "
                  "later.");
    const QString message = FailureText::serviceMessage(result);
    // For example, error "x" with no readable message gives "Sign-in failed (x)".
    return message.isEmpty() ? tr("Sign-in failed (%1)").arg(result.error)
                             : tr("Sign-in failed: %1").arg(message);
}

void AuthVM::setState(State state)
{
    // No signal for an unchanged state, so the push connection is not attempted again for the same
    // state.
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged();
}

void AuthVM::setErrorMessage(const LocalText& text)
{
    // replaceWith reports whether the shown text changed, and only then are listeners told.
    if (m_form->errorMessage.replaceWith(text))
        Q_EMIT errorMessageChanged();
}

void AuthVM::setSipStatusText(const LocalText& text)
{
    if (m_sipStatusText.replaceWith(text))
        Q_EMIT sipStatusTextChanged();
}

void AuthVM::retranslate()
{
    // Each text signals only when retranslating changed what it shows.
    if (m_form->errorMessage.retranslate())
        Q_EMIT errorMessageChanged();
    if (m_sipStatusText.retranslate())
        Q_EMIT sipStatusTextChanged();
}

} // namespace ztl

#include "viewmodels/AuthVM.h"

#include "api/SocketIoClient.h"
#include "api/ZtlApiClient.h"
#include "api/ZtlSession.h"
#include "app/App.h"
#include "sip/SipAccount.h"
#include "sip/SipCall.h"
#include "sip/SipEndpoint.h"
#include "viewmodels/FailureText.h"
#include "viewmodels/SessionScope.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QLocale>
#include <QLoggingCategory>
#include <QUrl>

namespace ztl {
namespace {
Q_LOGGING_CATEGORY(lcAuth, "ztl.auth")

QJsonObject objectOf(const ZtlResult& result)
{
    return result.data.isObject() ? result.data.object() : QJsonObject();
}

// A failure that carries the service's own status (a JSON object whose status failed), as
// opposed to a transport, parsing or plain "KO" failure.
bool isServerStatus(const ZtlResult& result)
{
    static const QStringList transport = {QStringLiteral("network"), QStringLiteral("parse"),
                                          QStringLiteral("unexpected"), QStringLiteral("KO")};
    return !result.ok && !result.error.isEmpty() && !transport.contains(result.error);
}

// The reply's status, lower-cased: its "status" on success, the failing status otherwise.
QString statusOf(const ZtlResult& result)
{
    if (result.ok)
        return objectOf(result).value(QStringLiteral("status")).toVariant().toString().toLower();
    return isServerStatus(result) ? result.error.toLower() : QString();
}

double balanceOf(const QJsonValue& value)
{
    return value.toVariant().toDouble();
}

QString hostOf(const QString& address)
{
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

AuthVM::AuthVM(App* app, QObject* parent)
    : QObject(parent)
    , app(app)
    , m_sessionReplies(app->sessionScope()->join(this, &AuthVM::forgetSignUpAndReset))
    , m_signUpReplies(app->sessionScope()->guard())
    , m_resetReplies(app->sessionScope()->guard())
{
    connect(this, &AuthVM::stateChanged, this, &AuthVM::connectPushWhenRegistered);
    connect(app->socket(), &SocketIoClient::forceLogout, this, &AuthVM::onForceLogout);
}

AuthVM::~AuthVM() = default;

// ---- sign-in, registration, sign-out -------------------------------------------------------

void AuthVM::login(const QString& email, const QString& password)
{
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
    setSipStatusText([] { return tr("Signing in…"); });
    app->api()->authAccount(email, password, requestLanguage(),
                            m_sessionReplies.current(this, [this, email, password](const ZtlResult& r) {
                                onLoginReply(r, email, password);
                            }));
}

void AuthVM::onLoginReply(const ZtlResult& result, const QString& email, const QString& password)
{
    if (!result.ok) {
        qCWarning(lcAuth) << "auth failed:" << result.error << result.message;
        setErrorMessage([result] { return signInFailureText(result); });
        setState(Failed);
        setSipStatusText(QString());
        return;
    }

    const QJsonObject o = objectOf(result);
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
    record.balance = balanceOf(o.value(QStringLiteral("balance_raw")));
    if (record.balance == 0)
        record.balance = balanceOf(o.value(QStringLiteral("Balance")));
    record.currency = o.value(QStringLiteral("currency")).toString();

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
    app->session()->save(record);
    startSipRegistration();
}

void AuthVM::startSipRegistration()
{
    const SessionData& s = app->session()->data();
    setState(Registering);
    setSipStatusText([domain = s.sipDomain] { return tr("Registering on %1…").arg(domain); });
    if (account) {
        account->deleteLater();
        account = nullptr;
    }
    account = app->sip()->createAccount(s.sipUsername, s.sipPassword, s.sipDomain, s.sipProxy,
                                        s.displayName, int(SipEndpoint::Transport::Tls), 3600);
    account->setParent(this);
    connect(account, &SipAccount::registrationStateChanged, this,
            &AuthVM::onRegistrationStateChanged);
    connect(account, &SipAccount::incomingCall, this, &AuthVM::onIncomingCall);
    if (!account->registerToServer()) {
        setErrorMessage([] { return tr("Could not start SIP registration."); });
        setState(Failed);
    }
}

void AuthVM::onRegistrationStateChanged()
{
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
    checkStoredPassword();
}

void AuthVM::checkStoredPassword()
{
    const SessionData& session = app->session()->data();
    app->api()->checkAuthentication(
        session.email, session.password,
        m_sessionReplies.current(this, [this](const ZtlResult& r) { onStoredPasswordReply(r); }));
}

void AuthVM::onStoredPasswordReply(const ZtlResult& result)
{
    const bool accepted = result.ok && statusOf(result) == QLatin1String("ok");
    const bool answered = result.ok || isServerStatus(result) || result.error == QLatin1String("KO");
    // Out of reach, the service has not said no: the session goes on.
    if (accepted || !answered)
        return;
    qCWarning(lcAuth) << "the service refused the stored session's password:"
                      << "the session ends and the user signs in again";
    leaveSession();
    app->session()->setAsideRefused();
    showWhyUnresumed();
}

void AuthVM::showWhyUnresumed()
{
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
    // The scope forgets this user's sign-up and password reset as well.
    app->session()->clear();
}

void AuthVM::leaveSession()
{
    if (m_currentCall) {
        m_currentCall->hangup();
        // The stack may report the end at once, and onCallDisconnected has then released it.
        if (m_currentCall)
            releaseCall();
    }
    if (account) {
        disconnect(account, nullptr, this, nullptr);
        account->retire();
        account = nullptr;
    }
    app->socket()->disconnectFromHost();
    setState(Idle);
    setSipStatusText(QString());
    setCallError(QString());
}

// Nothing of this user's sign-up or password reset is left for the next one.
void AuthVM::forgetSignUpAndReset()
{
    signUpEmail.clear();
    signUpPassword.clear();
    signUpPhone.clear();
    signUpId.clear();
    resetEmail.clear();
    setRegisterStep(NoStep);
    setPasswordResetBusy(false);
}

// ---- calls ----------------------------------------------------------------------------------

void AuthVM::placeCall(const QString& destination)
{
    if (!account || account->registrationState() != SipAccount::Registered) {
        qCWarning(lcAuth) << "placeCall: not registered, ignoring";
        return;
    }
    if (m_currentCall) {
        qCWarning(lcAuth) << "placeCall: another call is already active";
        return;
    }
    setCallError(QString());
    bool foreign = false;
    const QString uri = buildDestinationUri(destination, &foreign);
    if (foreign) {
        setCallError([domain = app->session()->data().sipDomain] {
            return tr("Only numbers and addresses of %1 can be called.").arg(domain);
        });
        return;
    }
    if (uri.isEmpty()) {
        qCWarning(lcAuth) << "placeCall: empty/invalid destination" << destination;
        return;
    }
    qCInfo(lcAuth) << "placing call to" << uri;
    adoptCall(account->makeCall(uri), true);
}

QString AuthVM::buildDestinationUri(const QString& destination, bool* foreign) const
{
    const QString trimmed = destination.trimmed();
    if (trimmed.isEmpty())
        return QString();
    if (trimmed.startsWith(QLatin1String("sip:"), Qt::CaseInsensitive)
        || trimmed.startsWith(QLatin1String("sips:"), Qt::CaseInsensitive)) {
        // The account's credentials are offered to whoever answers: only the service's own
        // registrar or proxy may be dialled directly.
        const QString host = hostOf(trimmed);
        const SessionData& s = app->session()->data();
        if (host.isEmpty()
            || (host != hostOf(s.sipDomain) && (s.sipProxy.isEmpty() || host != hostOf(s.sipProxy)))) {
            qCWarning(lcAuth) << "placeCall: refusing a destination outside the service's domain:"
                              << trimmed;
            if (foreign)
                *foreign = true;
            return QString();
        }
        return trimmed;
    }
    QString dial;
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

void AuthVM::adoptCall(SipCall* call, bool placed)
{
    if (!call)
        return;
    m_currentCall = call;
    m_currentCallPlaced = placed;
    call->setParent(this);
    connect(call, &SipCall::disconnected, this, &AuthVM::onCallDisconnected);
    Q_EMIT currentCallChanged();
    Q_EMIT callStarted();
    // A call the stack refused at once has already ended: release it like any other.
    if (m_currentCall == call && call->state() == SipCall::Disconnected) {
        if (placed)
            setCallError([] { return tr("The call could not be started."); });
        onCallDisconnected(0, QString());
    }
}

void AuthVM::onIncomingCall(SipCall* call)
{
    if (!call)
        return;
    if (m_currentCall) {
        qCWarning(lcAuth) << "incoming call rejected — already in call";
        call->hangup();
        call->deleteLater();
        return;
    }
    qCInfo(lcAuth) << "incoming call from" << call->remoteUri();
    adoptCall(call);
}

void AuthVM::onCallDisconnected(int sipStatus, const QString& reason)
{
    qCInfo(lcAuth) << "call disconnected:" << reason;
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

void AuthVM::releaseCall()
{
    disconnect(m_currentCall, nullptr, this, nullptr);
    m_currentCall->deleteLater();
    m_currentCall = nullptr;
    m_currentCallPlaced = false;
    Q_EMIT currentCallChanged();
}

// ---- sign-up --------------------------------------------------------------------------------

void AuthVM::startSignUp(const QString& email, const QString& password)
{
    if (m_state == SigningUp)
        return;
    setErrorMessage(QString());
    signUpEmail = email.trimmed();
    signUpPassword = password;
    signUpPhone.clear();
    signUpId.clear();
    setState(SigningUp);
    setSipStatusText([] { return tr("Creating your account…"); });
    app->api()->simpleRegister(signUpEmail, signUpPassword, QString(), requestCountry(),
                               requestLanguage(),
                               m_signUpReplies.current(this, [this](const ZtlResult& r) {
                                   onSignUpReply(r);
                               }));
}

void AuthVM::onSignUpReply(const ZtlResult& result)
{
    setState(Idle);
    setSipStatusText(QString());
    if (!result.ok) {
        qCWarning(lcAuth) << "register step1 (simple_register) failed:" << result.error
                          << result.message;
        setErrorMessage([result] {
            return result.error == QLatin1String("network")
                       ? tr("Network error: %1").arg(FailureText::networkReason(result))
                       : tr("Sign-up failed. Please try again.");
        });
        setRegisterStep(EmailPasswordStep);
        return;
    }
    const QJsonObject o = objectOf(result);
    const QString id = o.value(QStringLiteral("id")).toVariant().toString();
    if (!id.isEmpty()) {
        signUpId = id;
        qCInfo(lcAuth) << "register step1 ok: id=" << id << "→ ask for phone";
        setRegisterStep(PhoneStep);
        return;
    }
    const auto flagged = [&o](const char* key) {
        return o.value(QLatin1String(key)).toString().toLower() == QLatin1String("ko");
    };
    QString text;
    if (flagged("CompteExiste"))
        text = tr("An account with this email already exists.");
    else if (flagged("AdresseMail"))
        text = tr("Please enter a valid email address.");
    else if (flagged("MotDePasse"))
        text = tr("Password is too weak or invalid.");
    else
        text = tr("Sign-up failed. Please check your details and try again.");
    qCWarning(lcAuth) << "register step1 rejected:" << text;
    setErrorMessage(text);
    setRegisterStep(EmailPasswordStep);
}

bool AuthVM::signUpExpired()
{
    if (!signUpId.isEmpty())
        return false;
    setErrorMessage([] { return tr("Sign-up session expired. Please start over."); });
    setRegisterStep(EmailPasswordStep);
    return true;
}

void AuthVM::submitSignUpPhone(const QString& phone)
{
    if (signUpExpired())
        return;
    if (m_state == SigningUp)
        return;
    signUpPhone = phone.trimmed();
    sendSignUpCode([] { return tr("Sending verification code…"); },
                   &AuthVM::onSendValidationCodeReply);
}

void AuthVM::sendSignUpCode(const LocalText& statusText,
                            void (AuthVM::*onReply)(const ZtlResult&))
{
    setErrorMessage(QString());
    setState(SigningUp);
    setSipStatusText(statusText);
    app->api()->sendValidationCode(signUpId, signUpPhone, app->session()->deviceId(),
                                   requestLanguage(),
                                   m_signUpReplies.current(this, [this, onReply](const ZtlResult& r) {
                                       (this->*onReply)(r);
                                   }));
}

void AuthVM::onSendValidationCodeReply(const ZtlResult& result)
{
    setState(Idle);
    setSipStatusText(QString());
    if (result.ok) {
        setRegisterStep(CodeStep);
        return;
    }
    qCWarning(lcAuth) << "sendValidationCode failed:" << result.error << result.message;
    const QString message = FailureText::serviceMessage(result);
    const bool sentence = message.size() >= 4 && message.size() <= 200
                          && message.contains(QLatin1Char(' '));
    if (sentence) {
        setErrorMessage(message);
        return;
    }
    setErrorMessage([] {
        return tr("We couldn't send the verification SMS. Please check the number and try "
                  "again.");
    });
}

void AuthVM::submitSignUpCode(const QString& code)
{
    if (signUpExpired())
        return;
    if (m_state == SigningUp)
        return;
    setErrorMessage(QString());
    setState(SigningUp);
    setSipStatusText([] { return tr("Verifying code…"); });
    app->api()->confirmValidationCode(signUpId, code.trimmed(), requestLanguage(),
                                      m_signUpReplies.current(this, [this](const ZtlResult& r) {
                                          onConfirmValidationCodeReply(r);
                                      }));
}

void AuthVM::onConfirmValidationCodeReply(const ZtlResult& result)
{
    if (!result.ok) {
        qCWarning(lcAuth) << "confirmValidationCode failed:" << result.error << result.message;
        setErrorMessage(
            [] { return tr("Wrong code. Please double-check the SMS and try again."); });
        setState(Idle);
        setSipStatusText(QString());
        return;
    }
    const QJsonObject o = objectOf(result);
    const QString newLogin = o.value(QStringLiteral("login")).toString();
    const QString newPassword = o.value(QStringLiteral("password")).toString();
    if (newLogin.isEmpty() || newPassword.isEmpty()) {
        qCWarning(lcAuth) << "confirmValidationCode: missing login/password in response";
        setErrorMessage([] {
            return tr("Verification succeeded but the server didn't return credentials. "
                      "Please sign in manually.");
        });
        setState(Idle);
        setSipStatusText(QString());
        setRegisterStep(NoStep);
        return;
    }
    qCInfo(lcAuth) << "register step3 ok — auto sign-in as" << newLogin;
    setRegisterStep(NoStep);
    signUpEmail.clear();
    signUpPassword.clear();
    signUpPhone.clear();
    signUpId.clear();
    login(newLogin, newPassword);
}

void AuthVM::resendSignUpCode()
{
    if (signUpId.isEmpty() || signUpPhone.isEmpty() || m_state == SigningUp)
        return;
    sendSignUpCode([] { return tr("Resending verification code…"); }, &AuthVM::onResendCodeReply);
}

void AuthVM::onResendCodeReply(const ZtlResult& result)
{
    setState(Idle);
    setSipStatusText(QString());
    if (result.ok)
        setSipStatusText([] { return tr("Verification code sent."); });
    else
        setErrorMessage(
            [] { return tr("We couldn't resend the verification SMS. Please try again."); });
}

void AuthVM::cancelSignUp()
{
    // A reply still on its way would move the steps again, or sign in the account left behind.
    m_signUpReplies.dropPending();
    signUpEmail.clear();
    signUpPassword.clear();
    signUpPhone.clear();
    signUpId.clear();
    setErrorMessage(QString());
    setSipStatusText(QString());
    if (m_state == SigningUp)
        setState(Idle);
    setRegisterStep(NoStep);
}

// ---- password reset ---------------------------------------------------------------------------

void AuthVM::requestPasswordReset(const QString& email)
{
    const QString trimmed = email.trimmed();
    if (trimmed.isEmpty()) {
        Q_EMIT passwordResetSent(false, tr("Please enter your email address."));
        return;
    }
    resetEmail = trimmed;
    setPasswordResetBusy(true);
    app->api()->getResetPassword(trimmed, app->session()->deviceId(),
                                 m_resetReplies.current(this, [this](const ZtlResult& r) {
                                     onResetRequestReply(r);
                                 }));
}

void AuthVM::onResetRequestReply(const ZtlResult& result)
{
    setPasswordResetBusy(false);
    if (!result.ok)
        qCWarning(lcAuth) << "password reset step1 failed:" << result.error << result.message;
    if (!result.ok && !isServerStatus(result)) {
        Q_EMIT passwordResetSent(false, tr("We couldn't start a password reset for this account. "
                                           "Please check the email address and try again."));
        return;
    }
    const QString status = statusOf(result);
    if (status == QLatin1String("account_must_be_verified")) {
        Q_EMIT passwordResetSent(false, tr("This account hasn't been verified yet. Finish the "
                                           "sign-up flow (enter the SMS code) before resetting "
                                           "your password."));
        resetEmail.clear();
        return;
    }
    if (status != QLatin1String("ok")) {
        Q_EMIT passwordResetSent(false, tr("We couldn't find a reset target for this address."));
        resetEmail.clear();
        return;
    }
    const QJsonObject o = objectOf(result);
    const QString maskedEmail = maskOrEmpty(o.value(QStringLiteral("email")).toString());
    const QString maskedPhone = maskOrEmpty(o.value(QStringLiteral("phonenumber")).toString());
    if (maskedEmail.isEmpty() && maskedPhone.isEmpty()) {
        Q_EMIT passwordResetSent(false, tr("This account has no email or phone on file to send a "
                                           "reset code to. Please contact support."));
        resetEmail.clear();
        return;
    }
    qCInfo(lcAuth) << "password reset step1 ok — channels:" << maskedEmail << "/" << maskedPhone;
    Q_EMIT passwordResetChoices(maskedEmail, maskedPhone);
}

void AuthVM::sendPasswordResetCode(const QString& method, const QString& data)
{
    if (resetEmail.isEmpty()) {
        Q_EMIT passwordResetCodeSent(false, tr("Reset session expired. Please start over."));
        return;
    }
    setPasswordResetBusy(true);
    app->api()->setResetPassword(method, data, app->session()->deviceId(),
                                 m_resetReplies.current(this, [this, method](const ZtlResult& r) {
                                     onResetCodeSentReply(r, method);
                                 }));
}

void AuthVM::onResetCodeSentReply(const ZtlResult& result, const QString& method)
{
    setPasswordResetBusy(false);
    if (result.ok && statusOf(result) == QLatin1String("ok")) {
        const QString channel = method == QLatin1String("mail") ? tr("by email") : tr("by SMS");
        Q_EMIT passwordResetCodeSent(true, tr("We sent you a verification code %1.").arg(channel));
    } else if (result.ok || isServerStatus(result)) {
        Q_EMIT passwordResetCodeSent(
            false, tr("We couldn't send the verification code. Please try the other channel."));
    } else {
        qCWarning(lcAuth) << "password reset step2 failed:" << result.error << result.message;
        Q_EMIT passwordResetCodeSent(
            false, tr("We couldn't send the verification code. Please try again."));
    }
}

void AuthVM::verifyPasswordResetCode(const QString& code)
{
    const QString trimmed = code.trimmed();
    if (resetEmail.isEmpty() || trimmed.isEmpty()) {
        Q_EMIT passwordResetVerified(false, tr("Please enter the verification code."));
        return;
    }
    setPasswordResetBusy(true);
    const QString email = resetEmail;
    app->api()->checkAuthentication(
        email, trimmed, m_resetReplies.current(this, [this, email, trimmed](const ZtlResult& r) {
            onResetVerifyReply(r, email, trimmed);
        }));
}

void AuthVM::onResetVerifyReply(const ZtlResult& result, const QString& email, const QString& code)
{
    setPasswordResetBusy(false);
    if (result.ok && statusOf(result) == QLatin1String("ok")) {
        qCInfo(lcAuth) << "password reset step3 ok — auto-signing in";
        resetEmail.clear();
        Q_EMIT passwordResetVerified(true, QString());
        Q_EMIT passwordResetLoginReady(email, code);
        login(email, code);
    } else if (result.ok || isServerStatus(result)) {
        Q_EMIT passwordResetVerified(false, tr("Wrong code. Please try again."));
    } else {
        qCWarning(lcAuth) << "password reset step3 failed:" << result.error << result.message;
        Q_EMIT passwordResetVerified(
            false, tr("Wrong code. Please double-check the email/SMS and try again."));
    }
}

void AuthVM::cancelPasswordReset()
{
    // A late verification would still sign in the account the user gave up on.
    m_resetReplies.dropPending();
    resetEmail.clear();
    setPasswordResetBusy(false);
}

// ---- helpers --------------------------------------------------------------------------------

QString AuthVM::signInFailureText(const ZtlResult& result)
{
    if (result.error == QLatin1String("not_exist"))
        return tr("This account does not exist.");
    if (result.error == QLatin1String("exist"))
        return tr("Wrong password.");
    if (result.error == QLatin1String("disabled"))
        return tr("Phone number not yet validated.");
    if (result.error == QLatin1String("network"))
        return tr("Network error: %1").arg(FailureText::networkReason(result));
    if (result.error == QLatin1String("KO"))
        return tr("Sign-in failed. Please check your email and password and try again.");
    // A reply that could not be read (an error page, cut-off data) is no status of the service.
    if (!isServerStatus(result))
        return tr("Sign-in failed: the service's answer could not be read. Please try again "
                  "later.");
    const QString message = FailureText::serviceMessage(result);
    return message.isEmpty() ? tr("Sign-in failed (%1)").arg(result.error)
                             : tr("Sign-in failed: %1").arg(message);
}

QString AuthVM::maskOrEmpty(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed == QLatin1String("0") || trimmed == QLatin1String("false")
        || trimmed == QLatin1String("null"))
        return QString();
    return trimmed;
}

QString AuthVM::requestLanguage()
{
    return QLocale::system().bcp47Name().left(2);
}

QString AuthVM::requestCountry()
{
    // The territory code ("US" for en_US); the short BCP 47 name drops it for a language's
    // default territory, so it cannot be taken from there.
    const QLocale system = QLocale::system();
    const QString code = QLocale::territoryToCode(system.territory());
    return code.isEmpty() ? system.bcp47Name().section(QLatin1Char('-'), -1) : code;
}

void AuthVM::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged();
}

void AuthVM::setRegisterStep(RegisterStep step)
{
    if (m_registerStep == step)
        return;
    m_registerStep = step;
    Q_EMIT registerStepChanged();
}

void AuthVM::setPasswordResetBusy(bool busy)
{
    if (m_passwordResetBusy == busy)
        return;
    m_passwordResetBusy = busy;
    Q_EMIT passwordResetBusyChanged();
}

void AuthVM::setErrorMessage(const LocalText& text)
{
    if (m_errorMessage.replaceWith(text))
        Q_EMIT errorMessageChanged();
}

void AuthVM::setCallError(const LocalText& text)
{
    if (m_callError.replaceWith(text))
        Q_EMIT callErrorChanged();
}

void AuthVM::setSipStatusText(const LocalText& text)
{
    if (m_sipStatusText.replaceWith(text))
        Q_EMIT sipStatusTextChanged();
}

void AuthVM::retranslate()
{
    if (m_errorMessage.retranslate())
        Q_EMIT errorMessageChanged();
    if (m_sipStatusText.retranslate())
        Q_EMIT sipStatusTextChanged();
    if (m_callError.retranslate())
        Q_EMIT callErrorChanged();
}

} // namespace ztl

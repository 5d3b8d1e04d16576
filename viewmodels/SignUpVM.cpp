/*
 * Drives a three-step account creation and the sign-in that ends it. startSignUp sends the e-mail
 * and password, and its reply stores the service's id and opens the phone step. submitSignUpPhone
 * (or resendSignUpCode) asks for an SMS code through sendCode, and submitSignUpCode confirms it; a
 * confirmation carrying a login and password forgets the sign-up and hands them to AuthVM::login.
 * The sign-up lives in one per-session SignUp value, and every change the page must see goes
 * through replace. Busy state and messages are shown through AuthVM, whose SigningUp state keeps a
 * second request from starting while one is on its way.
 */
#include "viewmodels/SignUpVM.h"

#include "api/ZtlApiClient.h"
#include "api/ZtlResult.h"
#include "api/ZtlSession.h"
#include "app/App.h"
#include "viewmodels/AuthVM.h"
#include "viewmodels/FailureText.h"
#include "viewmodels/PropertySnapshot.h"
#include "viewmodels/ServiceReply.h"
#include "viewmodels/SessionScope.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QLoggingCategory>

#include <utility>

namespace ztl {
namespace {
Q_LOGGING_CATEGORY(lcSignUp, "ztl.auth")
}

SignUpVM::SignUpVM(App* app, AuthVM* auth, QObject* parent)
    : QObject(parent)
    , app(app)
    , auth(auth)
    , m_replies(app->sessionScope()->join(this, &SignUpVM::m_signUp))
{
    // A sign-up left by its sign-in link keeps what was typed in its fields for a return to it,
    // but only until a session begins: one person's entries are not kept for the next, nor
    // a password beside another's session. The sign-up itself stays where it was until the
    // session's end.
    connect(app->session(), &ZtlSession::changed, this, [this, app] {
        // Only the start of an authenticated session clears the fields; a session change that
        // signs out leaves them as they are.
        if (!app->session()->isAuthenticated())
            return;
        // Step, e-mail, password, phone and id are copied unchanged; only the four typed fields
        // are emptied, so the page is told of just those that held text.
        SignUp kept = *m_signUp;
        kept.typedEmail.clear();
        kept.typedPassword.clear();
        kept.typedPhone.clear();
        kept.typedCode.clear();
        replace(std::move(kept));
    });
}

SignUpVM::~SignUpVM() = default;

void SignUpVM::forget()
{
    // A default SignUp has NoStep and every string empty, so the page sees the step and any
    // non-empty field change.
    replace(SignUp());
}

void SignUpVM::replace(SignUp next)
{
    const PropertySnapshot before(this);
    *m_signUp = std::move(next);
    before.notifyChanges(this);
}

// The entry is a pointer to a SignUp member, for example &SignUp::typedPhone from setTypedPhone;
// the copy is edited and passed to replace like any other change.
void SignUpVM::setTyped(QString SignUp::*entry, const QString& value)
{
    SignUp next = *m_signUp;
    next.*entry = value;
    replace(std::move(next));
}

void SignUpVM::startSignUp(const QString& email, const QString& password)
{
    // While a request is on its way, a second start is ignored rather than queued.
    if (auth->state() == AuthVM::SigningUp)
        return;
    // The e-mail is trimmed but the password is kept as typed. Phone and id are cleared so that an
    // id left by an earlier attempt cannot let the later steps run.
    m_signUp->email = email.trimmed();
    m_signUp->password = password;
    m_signUp->phone.clear();
    m_signUp->id.clear();
    // Every status and error text here is given as a function producing it, not as a finished
    // string.
    auth->beginSignUpRequest([] { return tr("Creating your account…"); });
    app->api()->simpleRegister(m_signUp->email, m_signUp->password, QString(), ServiceReply::country(),
                               ServiceReply::language(),
                               m_replies.current(this, [this](const ZtlResult& r) {
                                   onSignUpReply(r);
                               }));
}

// The busy state ends first, whatever the outcome.
void SignUpVM::onSignUpReply(const ZtlResult& result)
{
    auth->endSignUpRequest();
    if (result.ok) {
        // The id is read through a QVariant because QJsonValue::toString gives an empty string for
        // a number; a numeric id of 42 becomes "42" here.
        const QString id =
            ServiceReply::object(result).value(QStringLiteral("id")).toVariant().toString();
        m_signUp->id = id;
        qCInfo(lcSignUp) << "register step1 ok: id=" << id << "→ ask for phone";
        setRegisterStep(PhoneStep);
        return;
    }
    qCWarning(lcSignUp) << "register step1 (simple_register) failed:" << result.error
                        << result.message;
    // The reader names the flag that refused the details, the first of them that did.
    LocalText text;
    // The error code must match exactly; any code not listed falls to the last, generic message.
    if (result.error == QLatin1String("compteexiste"))
        text = [] { return tr("An account with this email already exists."); };
    else if (result.error == QLatin1String("adressemail"))
        text = [] { return tr("Please enter a valid email address."); };
    else if (result.error == QLatin1String("motdepasse"))
        text = [] { return tr("Password is too weak or invalid."); };
    else if (result.error == QLatin1String("KO"))
        text = [] { return tr("Sign-up failed. Please check your details and try again."); };
    else if (result.error == QLatin1String(kOutcomeUnknown))
        text = [result] {
            // An unknown outcome may mean the account exists, so the user is sent to sign in to
            // check rather than to sign up again.
            return FailureText::withServiceWords(
                result, tr("The service did not say whether your account was created. Sign in "
                           "with this email and password to check before signing up again."));
        };
    else if (result.error == QLatin1String("network"))
        text = [result] { return tr("Network error: %1").arg(FailureText::networkReason(result)); };
    else
        text = [] { return tr("Sign-up failed. Please try again."); };
    auth->showSignUpError(text);
    // The sign-up returns to its first step; the typed fields keep their text.
    setRegisterStep(EmailPasswordStep);
}

bool SignUpVM::expired()
{
    // Only a successful first step sets the id, and forget or cancelSignUp clears it. Without one,
    // the step cannot go on: the user is told and sent back, and true tells the caller to stop.
    if (!m_signUp->id.isEmpty())
        return false;
    auth->showSignUpError([] { return tr("Sign-up session expired. Please start over."); });
    setRegisterStep(EmailPasswordStep);
    return true;
}

void SignUpVM::submitSignUpPhone(const QString& phone)
{
    if (expired())
        return;
    if (auth->state() == AuthVM::SigningUp)
        return;
    // The trimmed number is stored so that a resend goes to the same one.
    m_signUp->phone = phone.trimmed();
    sendCode([] { return tr("Sending verification code…"); }, &SignUpVM::onSendValidationCodeReply);
}

void SignUpVM::sendCode(const LocalText& statusText, void (SignUpVM::*onReply)(const ZtlResult&))
{
    auth->beginSignUpRequest(statusText);
    // The same request serves the first send and the resend; only the member function called with
    // the reply differs.
    app->api()->sendValidationCode(m_signUp->id, m_signUp->phone, app->session()->deviceId(),
                                   ServiceReply::language(),
                                   m_replies.current(this, [this, onReply](const ZtlResult& r) {
                                       (this->*onReply)(r);
                                   }));
}

void SignUpVM::onSendValidationCodeReply(const ZtlResult& result)
{
    auth->endSignUpRequest();
    if (result.ok) {
        setRegisterStep(CodeStep);
        return;
    }
    qCWarning(lcSignUp) << "sendValidationCode failed:" << result.error << result.message;
    // The code may be on its way: its step opens for it.
    if (result.error == QLatin1String(kOutcomeUnknown)) {
        const QString phone = m_signUp->phone;
        auth->showSignUpError([result, phone] {
            return FailureText::withServiceWords(
                result, tr("The service did not say whether a code was sent to %1. If an SMS "
                           "comes, enter its code; if not, send it again.")
                            .arg(phone));
        });
        setRegisterStep(CodeStep);
        return;
    }
    // The service's own words are shown only when they look like a sentence: 4 to 200 characters
    // with a space. "Invalid number" passes; "ERR12" gets the generic text. Either way the step
    // stays on the phone.
    const QString message = FailureText::serviceMessage(result);
    const bool sentence = message.size() >= 4 && message.size() <= 200
                          && message.contains(QLatin1Char(' '));
    if (sentence) {
        auth->showSignUpError(message);
        return;
    }
    auth->showSignUpError([] {
        return tr("We couldn't send the verification SMS. Please check the number and try "
                  "again.");
    });
}

void SignUpVM::submitSignUpCode(const QString& code)
{
    if (expired())
        return;
    if (auth->state() == AuthVM::SigningUp)
        return;
    auth->beginSignUpRequest([] { return tr("Verifying code…"); });
    app->api()->confirmValidationCode(m_signUp->id, code.trimmed(), ServiceReply::language(),
                                      m_replies.current(this, [this](const ZtlResult& r) {
                                          onConfirmValidationCodeReply(r);
                                      }));
}

void SignUpVM::onConfirmValidationCodeReply(const ZtlResult& result)
{
    // A failed confirmation leaves the code step open so the code can be typed again.
    if (!result.ok) {
        qCWarning(lcSignUp) << "confirmValidationCode failed:" << result.error << result.message;
        if (result.error == QLatin1String(kOutcomeUnknown)) {
            auth->showSignUpError([result] {
                return FailureText::withServiceWords(
                    result, tr("The service did not say whether the code was accepted. Sign in "
                               "with your email and password to check; if that fails, enter the "
                               "code again."));
            });
        } else {
            auth->showSignUpError(
                [] { return tr("Wrong code. Please double-check the SMS and try again."); });
        }
        auth->endSignUpRequest();
        return;
    }
    const QJsonObject o = ServiceReply::object(result);
    const QString newLogin = o.value(QStringLiteral("login")).toString();
    const QString newPassword = o.value(QStringLiteral("password")).toString();
    // Both a login and a password are needed; if either is missing, the sign-up ends with NoStep
    // and the user signs in by hand.
    if (newLogin.isEmpty() || newPassword.isEmpty()) {
        qCWarning(lcSignUp) << "confirmValidationCode: missing login/password in response";
        auth->showSignUpError([] {
            return tr("Verification succeeded but the server didn't return credentials. "
                      "Please sign in manually.");
        });
        auth->endSignUpRequest();
        setRegisterStep(NoStep);
        return;
    }
    qCInfo(lcSignUp) << "register step3 ok — auto sign-in as" << newLogin;
    // Forgetting comes before the sign-in, so nothing typed for the sign-up is still held when the
    // new session begins.
    forget();
    auth->login(newLogin, newPassword);
}

void SignUpVM::resendSignUpCode()
{
    // Unlike submit, resend does not call expired: without an id or phone it does nothing and
    // shows no message.
    if (m_signUp->id.isEmpty() || m_signUp->phone.isEmpty() || auth->state() == AuthVM::SigningUp)
        return;
    sendCode([] { return tr("Resending verification code…"); }, &SignUpVM::onResendCodeReply);
}

void SignUpVM::onResendCodeReply(const ZtlResult& result)
{
    auth->endSignUpRequest();
    // The step stays as it is on either outcome.
    if (result.ok)
        auth->showSignUpStatus([] { return tr("Verification code sent."); });
    else
        auth->showSignUpError(
            [] { return tr("We couldn't resend the verification SMS. Please try again."); });
}

void SignUpVM::cancelSignUp()
{
    // A reply still on its way would move the steps again, or sign in the account left behind.
    m_replies.dropPending();
    // Pending replies are dropped before the sign-in page takes over.
    auth->leaveSignUp();
    // What was typed stays in the fields for the user who comes back to it.
    SignUp typed;
    // A fresh SignUp has NoStep and no e-mail, password, phone or id; only the typed fields carry
    // over.
    typed.typedEmail = m_signUp->typedEmail;
    typed.typedPassword = m_signUp->typedPassword;
    typed.typedPhone = m_signUp->typedPhone;
    typed.typedCode = m_signUp->typedCode;
    replace(typed);
}

void SignUpVM::setRegisterStep(RegisterStep step)
{
    // A change of step goes through replace like every other change, so registerStepChanged
    // reaches the page.
    SignUp next = *m_signUp;
    next.step = step;
    replace(std::move(next));
}

} // namespace ztl

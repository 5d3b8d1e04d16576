/*
 * Runs a three-step password reset: ask by e-mail, have a code sent over a chosen channel, then
 * verify the code, which on success goes to AuthVM's login as the password. Each step reports its
 * outcome through signals rather than stored properties. The only state is one Reset value (the
 * trimmed e-mail from step one, the busy flag and the typed code) held in a SessionValue joined to
 * the session scope. The stored e-mail ties the steps together: the later steps refuse to run
 * without it. It is cleared on refusals in step one, after a successful verification, and on
 * cancel.
 */
#include "viewmodels/PasswordResetVM.h"

#include "api/ZtlApiClient.h"
#include "api/ZtlSession.h"
#include "app/App.h"
#include "viewmodels/AuthVM.h"
#include "viewmodels/PropertySnapshot.h"
#include "viewmodels/ServiceReply.h"
#include "viewmodels/SessionScope.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QLoggingCategory>

#include <utility>

namespace ztl {
namespace {
Q_LOGGING_CATEGORY(lcReset, "ztl.auth")

// The service said no in its words (the reader of its account requests tells them apart from a
// reply that said nothing).
bool refused(const ZtlResult& result)
{
    // For example, an ok result gives false, and so do "network" and kOutcomeUnknown, while
    // "account_must_be_verified" gives true.
    return !result.ok && result.error != QLatin1String("network")
           && result.error != QLatin1String(kOutcomeUnknown);
}
} // namespace

PasswordResetVM::PasswordResetVM(App* app, AuthVM* auth, QObject* parent)
    : QObject(parent)
    , app(app)
    , auth(auth)
    , m_replies(app->sessionScope()->join(this, &PasswordResetVM::m_reset))
{
}

PasswordResetVM::~PasswordResetVM() = default;

void PasswordResetVM::replace(Reset next)
{
    PropertySnapshot::replace(this, *m_reset, std::move(next));
}

void PasswordResetVM::setTypedCode(const QString& value)
{
    // Nothing is emitted for an unchanged value, so a two-way binding writing back the same text
    // does not loop.
    if (value == m_reset->typedCode)
        return;
    m_reset->typedCode = value;
    Q_EMIT typedCodeChanged();
}

void PasswordResetVM::requestPasswordReset(const QString& email)
{
    const QString trimmed = email.trimmed();
    // A blank address fails at once, with no request sent and no busy state.
    if (trimmed.isEmpty()) {
        Q_EMIT passwordResetSent(false, tr("Please enter your email address."));
        return;
    }
    // The address is stored before the reply arrives. The network and unknown-outcome branch below
    // returns without clearing it, so it survives those failures.
    m_reset->email = trimmed;
    setBusy(true);
    app->api()->getResetPassword(trimmed, app->session()->deviceId(),
                                 m_replies.current(this, [this](const ZtlResult& r) {
                                     onResetRequestReply(r);
                                 }));
}

void PasswordResetVM::onResetRequestReply(const ZtlResult& result)
{
    // Busy is cleared first, so it ends on every path below.
    setBusy(false);
    if (!result.ok)
        qCWarning(lcReset) << "password reset step1 failed:" << result.error << result.message;
    // Only a failure that is not the service's refusal reaches this branch: a network error or an
    // unknown outcome.
    if (!result.ok && !refused(result)) {
        Q_EMIT passwordResetSent(false, tr("We couldn't start a password reset for this account. "
                                           "Please check the email address and try again."));
        return;
    }
    // An ok result has no error text to match here, so this matches only a refusal. The address is
    // cleared, so steps two and three refuse until the user starts over.
    if (result.error == QLatin1String("account_must_be_verified")) {
        Q_EMIT passwordResetSent(false, tr("This account hasn't been verified yet. Finish the "
                                           "sign-up flow (enter the SMS code) before resetting "
                                           "your password."));
        m_reset->email.clear();
        return;
    }
    if (!result.ok) {
        Q_EMIT passwordResetSent(false, tr("We couldn't find a reset target for this address."));
        m_reset->email.clear();
        return;
    }
    const QJsonObject o = ServiceReply::object(result);
    // maskOrEmpty turns placeholders such as "0" or "null" into empty text, so they count as no
    // channel.
    const QString maskedEmail = maskOrEmpty(o.value(QStringLiteral("email")).toString());
    const QString maskedPhone = maskOrEmpty(o.value(QStringLiteral("phonenumber")).toString());
    // Step two needs at least one channel, so a reply with neither ends the reset here.
    if (maskedEmail.isEmpty() && maskedPhone.isEmpty()) {
        Q_EMIT passwordResetSent(false, tr("This account has no email or phone on file to send a "
                                           "reset code to. Please contact support."));
        m_reset->email.clear();
        return;
    }
    qCInfo(lcReset) << "password reset step1 ok — channels:" << maskedEmail << "/" << maskedPhone;
    // Either value may be empty when only one channel is on file.
    Q_EMIT passwordResetChoices(maskedEmail, maskedPhone);
}

void PasswordResetVM::sendPasswordResetCode(const QString& method, const QString& data)
{
    // Without the address from a successful step one, or after it was cleared, no code request is
    // sent.
    if (m_reset->email.isEmpty()) {
        Q_EMIT passwordResetCodeSent(false, tr("Reset session expired. Please start over."));
        return;
    }
    setBusy(true);
    app->api()->setResetPassword(method, data, app->session()->deviceId(),
                                 m_replies.current(this, [this, method](const ZtlResult& r) {
                                     onResetCodeSentReply(r, method);
                                 }));
}

void PasswordResetVM::onResetCodeSentReply(const ZtlResult& result, const QString& method)
{
    setBusy(false);
    // Exactly "mail" gives "by email"; every other method, "sms" included, gives "by SMS".
    const QString channel = method == QLatin1String("mail") ? tr("by email") : tr("by SMS");
    if (result.ok) {
        Q_EMIT passwordResetCodeSent(true, tr("We sent you a verification code %1.").arg(channel));
    } else if (refused(result)) {
        Q_EMIT passwordResetCodeSent(
            false, tr("We couldn't send the verification code. Please try the other channel."));
    } else if (result.error == QLatin1String(kOutcomeUnknown)) {
        // The code may well be on its way: not a failure to retry, and its step opens for it.
        qCWarning(lcReset) << "password reset step2 not confirmed: HTTP" << result.httpStatus;
        Q_EMIT passwordResetCodeUnconfirmed(
            tr("The service did not say whether a code was sent %1. If it comes, enter it "
               "here; if not, cancel and ask for a new one.")
                .arg(channel));
    } else {
        // Only a "network" error reaches this branch, because every other failure is either a
        // refusal or the unknown outcome.
        qCWarning(lcReset) << "password reset step2 failed:" << result.error << result.message;
        Q_EMIT passwordResetCodeSent(
            false, tr("We couldn't send the verification code. Please try again."));
    }
}

void PasswordResetVM::verifyPasswordResetCode(const QString& code)
{
    const QString trimmed = code.trimmed();
    // A missing address and a blank code get the same message, since either way there is nothing
    // to verify.
    if (m_reset->email.isEmpty() || trimmed.isEmpty()) {
        Q_EMIT passwordResetVerified(false, tr("Please enter the verification code."));
        return;
    }
    setBusy(true);
    // A copy goes into the callback, so the reply signs in with the address that was checked even
    // if cancel clears the stored one.
    const QString email = m_reset->email;
    app->api()->checkAuthentication(
        email, trimmed,
        m_replies.current(this,
                          [this, email, trimmed](const ZtlResult& r) {
                              onResetVerifyReply(r, email, trimmed);
                          }),
        ZtlApiClient::Flow::PasswordReset);
}

void PasswordResetVM::onResetVerifyReply(const ZtlResult& result, const QString& email, const QString& code)
{
    setBusy(false);
    if (result.ok) {
        qCInfo(lcReset) << "password reset step3 ok — auto-signing in";
        // Cleared before signing in, so the finished reset cannot be continued with the same code.
        m_reset->email.clear();
        Q_EMIT passwordResetVerified(true, QString());
        // Both signals go out before login starts, so the dialog can react before AuthVM's own
        // work begins.
        Q_EMIT passwordResetLoginReady(email, code);
        auth->login(email, code);
    } else if (refused(result)) {
        Q_EMIT passwordResetVerified(false, tr("Wrong code. Please try again."));
    } else if (result.error == QLatin1String(kOutcomeUnknown)) {
        qCWarning(lcReset) << "password reset step3 not confirmed: HTTP" << result.httpStatus;
        Q_EMIT passwordResetVerified(false, tr("The service did not say whether the code was "
                                               "accepted. Try signing in with the code as your "
                                               "password."));
    } else {
        // As in step two, only a "network" error lands here.
        qCWarning(lcReset) << "password reset step3 failed:" << result.error << result.message;
        Q_EMIT passwordResetVerified(
            false, tr("Wrong code. Please double-check the email/SMS and try again."));
    }
}

void PasswordResetVM::cancelPasswordReset()
{
    // A late verification would still sign in the account the user gave up on.
    m_replies.dropPending();
    // The code typed stays in the dialog, as its e-mail does, until the session's end.
    Reset typed;
    // A fresh Reset also resets busy to false. That matters because dropped replies never reach
    // the handlers that would clear it.
    typed.typedCode = m_reset->typedCode;
    replace(typed);
}

QString PasswordResetVM::maskOrEmpty(const QString& text)
{
    const QString trimmed = text.trimmed();
    // For example, "  null " and "false" become empty text, while " a***@b.c " becomes "a***@b.c".
    if (trimmed == QLatin1String("0") || trimmed == QLatin1String("false")
        || trimmed == QLatin1String("null"))
        return QString();
    return trimmed;
}

void PasswordResetVM::setBusy(bool busy)
{
    // Emits only on a real change, so repeated setBusy(false) calls stay silent.
    if (m_reset->busy == busy)
        return;
    m_reset->busy = busy;
    Q_EMIT passwordResetBusyChanged();
}

} // namespace ztl

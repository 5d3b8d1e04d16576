#pragma once

#include "app/LocalText.h"
#include "viewmodels/SessionValue.h"
#include "viewmodels/StaleReplyGuard.h"

#include <QObject>
#include <QString>

namespace ztl {

class App;
class AuthVM;
struct ZtlResult;

// Creating an account in three steps (e-mail and password, a mobile number, the SMS code sent to
// it), then signing the new account in. Its progress and failures are shown where the sign-in's
// are, through the session.
class SignUpVM : public QObject
{
    Q_OBJECT
    Q_PROPERTY(RegisterStep registerStep READ registerStep NOTIFY registerStepChanged)
    // What is typed in the sign-up page's fields: it goes with the sign-up, and when a session
    // begins.
    Q_PROPERTY(QString typedEmail READ typedEmail WRITE setTypedEmail NOTIFY typedEmailChanged)
    Q_PROPERTY(QString typedPassword READ typedPassword WRITE setTypedPassword NOTIFY typedPasswordChanged)
    Q_PROPERTY(QString typedPhone READ typedPhone WRITE setTypedPhone NOTIFY typedPhoneChanged)
    Q_PROPERTY(QString typedCode READ typedCode WRITE setTypedCode NOTIFY typedCodeChanged)

public:
    enum RegisterStep { NoStep = 0, EmailPasswordStep = 1, PhoneStep = 2, CodeStep = 3 };
    Q_ENUM(RegisterStep)

    SignUpVM(App* app, AuthVM* auth, QObject* parent);
    ~SignUpVM() override;

    RegisterStep registerStep() const { return m_signUp->step; }
    QString typedEmail() const { return m_signUp->typedEmail; }
    void setTypedEmail(const QString& value) { setTyped(&SignUp::typedEmail, value); }
    QString typedPassword() const { return m_signUp->typedPassword; }
    void setTypedPassword(const QString& value) { setTyped(&SignUp::typedPassword, value); }
    QString typedPhone() const { return m_signUp->typedPhone; }
    void setTypedPhone(const QString& value) { setTyped(&SignUp::typedPhone, value); }
    QString typedCode() const { return m_signUp->typedCode; }
    void setTypedCode(const QString& value) { setTyped(&SignUp::typedCode, value); }

    Q_INVOKABLE void startSignUp(const QString& email, const QString& password);
    Q_INVOKABLE void submitSignUpPhone(const QString& phone);
    Q_INVOKABLE void submitSignUpCode(const QString& code);
    Q_INVOKABLE void resendSignUpCode();
    Q_INVOKABLE void cancelSignUp();

Q_SIGNALS:
    void registerStepChanged();
    void typedEmailChanged();
    void typedPasswordChanged();
    void typedPhoneChanged();
    void typedCodeChanged();

private:
    // All the sign-up holds: what was typed, and what the service gave for it.
    struct SignUp
    {
        RegisterStep step = NoStep;
        QString email;
        QString password;
        QString phone;
        QString id;
        // What the page's fields show.
        QString typedEmail;
        QString typedPassword;
        QString typedPhone;
        QString typedCode;

        bool operator==(const SignUp& other) const = default;
    };

    // Nothing of the sign-up is left: it ended in a sign-in, or the session ended.
    void forget();
    // Every change of the sign-up goes through here, which tells the page what changed.
    void replace(SignUp next);
    void setTyped(QString SignUp::*entry, const QString& value);
    // Without a sign-up id the later steps send the user back to the first one.
    bool expired();
    // The SMS code request of the phone step, first sent or sent again.
    void sendCode(const LocalText& statusText, void (SignUpVM::*onReply)(const ZtlResult&));
    void onSignUpReply(const ZtlResult& result);
    void onSendValidationCodeReply(const ZtlResult& result);
    void onConfirmValidationCodeReply(const ZtlResult& result);
    void onResendCodeReply(const ZtlResult& result);
    void setRegisterStep(RegisterStep step);

    App* app;
    AuthVM* auth;
    SessionValue<SignUp> m_signUp;
    // A sign-up the user left has no say any more.
    StaleReplyGuard m_replies;
};

} // namespace ztl

#pragma once

#include "app/LocalText.h"
#include "viewmodels/StaleReplyGuard.h"

#include <QObject>
#include <QString>

namespace ztl {

class App;
class SipAccount;
class SipCall;
struct ZtlResult;

// The account's life on this device: sign-in, the stored session, SIP registration, the push
// channel, sign-out; placing and adopting the one current call; sign-up and password reset.
class AuthVM : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("sip/SipCall.h")
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(RegisterStep registerStep READ registerStep NOTIFY registerStepChanged)
    Q_PROPERTY(bool passwordResetBusy READ passwordResetBusy NOTIFY passwordResetBusyChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(QString sipStatusText READ sipStatusText NOTIFY sipStatusTextChanged)
    Q_PROPERTY(ztl::SipCall* currentCall READ currentCall NOTIFY currentCallChanged)
    // Why the last call the user placed did not go through, or why a call ended by itself;
    // empty once a new one is placed.
    Q_PROPERTY(QString callError READ callError NOTIFY callErrorChanged)

public:
    enum State { Idle = 0, Authenticating = 1, Registering = 2, Registered = 3, Failed = 4, SigningUp = 5 };
    Q_ENUM(State)
    enum RegisterStep { NoStep = 0, EmailPasswordStep = 1, PhoneStep = 2, CodeStep = 3 };
    Q_ENUM(RegisterStep)

    AuthVM(App* app, QObject* parent);
    ~AuthVM() override;

    State state() const { return m_state; }
    RegisterStep registerStep() const { return m_registerStep; }
    bool passwordResetBusy() const { return m_passwordResetBusy; }
    QString errorMessage() const { return m_errorMessage.text(); }
    QString sipStatusText() const { return m_sipStatusText.text(); }
    SipCall* currentCall() const { return m_currentCall; }
    QString callError() const { return m_callError.text(); }

    Q_INVOKABLE void login(const QString& email, const QString& password);
    Q_INVOKABLE void startSignUp(const QString& email, const QString& password);
    Q_INVOKABLE void submitSignUpPhone(const QString& phone);
    Q_INVOKABLE void submitSignUpCode(const QString& code);
    Q_INVOKABLE void resendSignUpCode();
    Q_INVOKABLE void cancelSignUp();
    Q_INVOKABLE void requestPasswordReset(const QString& email);
    Q_INVOKABLE void sendPasswordResetCode(const QString& method, const QString& data);
    Q_INVOKABLE void verifyPasswordResetCode(const QString& code);
    Q_INVOKABLE void cancelPasswordReset();
    Q_INVOKABLE void resumeFromSession();
    Q_INVOKABLE void logout();
    Q_INVOKABLE void placeCall(const QString& destination);

    // Makes the texts shown again in the interface language now in force.
    void retranslate();
    // A sign that the network may be gone (named for the log): the SIP registration is put to
    // the test, and a registrar that does not answer turns the account Failed.
    void checkRegistration(const QString& sign);

Q_SIGNALS:
    void stateChanged();
    void registerStepChanged();
    void passwordResetBusyChanged();
    void errorMessageChanged();
    void sipStatusTextChanged();
    void currentCallChanged();
    void callErrorChanged();
    void registrationCompleted();
    void passwordResetChoices(const QString& maskedEmail, const QString& maskedPhone);
    void passwordResetSent(bool ok, const QString& message);
    void passwordResetCodeSent(bool ok, const QString& message);
    void passwordResetVerified(bool ok, const QString& message);
    void passwordResetLoginReady(const QString& email, const QString& tempPassword);
    void callStarted();

private Q_SLOTS:
    void onRegistrationStateChanged();
    void onIncomingCall(ztl::SipCall* call);
    void onCallDisconnected(int sipStatus, const QString& reason);
    void onForceLogout();

private:
    void onLoginReply(const ZtlResult& result, const QString& email, const QString& password);
    void startSipRegistration();
    void connectPushWhenRegistered();
    // A resumed session's password is put to the service once: one it refuses ends the session.
    void checkStoredPassword();
    void onStoredPasswordReply(const ZtlResult& result);
    // The sign-in page's reason for a stored session that is not (or no longer) resumed.
    void showWhyUnresumed();
    void signOut();
    // Hangs up, retires the SIP account and closes the push channel: nothing of the session runs.
    void leaveSession();
    void forgetSignUpAndReset();

    // Without a sign-up id the later steps send the user back to the first one.
    bool signUpExpired();
    // The SMS code request of the phone step, first sent or sent again.
    void sendSignUpCode(const LocalText& statusText, void (AuthVM::*onReply)(const ZtlResult&));
    void onSignUpReply(const ZtlResult& result);
    void onSendValidationCodeReply(const ZtlResult& result);
    void onConfirmValidationCodeReply(const ZtlResult& result);
    void onResendCodeReply(const ZtlResult& result);
    void onResetRequestReply(const ZtlResult& result);
    void onResetCodeSentReply(const ZtlResult& result, const QString& method);
    void onResetVerifyReply(const ZtlResult& result, const QString& email, const QString& code);

    // Empty when nothing can be dialled; foreign tells a SIP address of another service apart.
    QString buildDestinationUri(const QString& destination, bool* foreign = nullptr) const;
    void adoptCall(SipCall* call, bool placed = false);
    void releaseCall();

    // The sign-in page's sentence for a refused or failed sign-in.
    static QString signInFailureText(const ZtlResult& result);
    static QString maskOrEmpty(const QString& text);
    static QString requestLanguage();
    static QString requestCountry();

    void setState(State state);
    void setRegisterStep(RegisterStep step);
    void setPasswordResetBusy(bool busy);
    void setErrorMessage(const LocalText& text);
    void setSipStatusText(const LocalText& text);
    void setCallError(const LocalText& text);

    App* app;
    SipAccount* account = nullptr;
    SipCall* m_currentCall = nullptr;
    bool m_currentCallPlaced = false;
    LocalText m_callError;
    State m_state = Idle;
    RegisterStep m_registerStep = NoStep;
    LocalText m_errorMessage;
    LocalText m_sipStatusText;
    QString signUpEmail;
    QString signUpPassword;
    QString signUpPhone;
    QString signUpId;
    QString resetEmail;
    bool m_passwordResetBusy = false;
    // The replies of the session (sign-in, the check of a resumed one), of the sign-up and of the
    // password reset: a sign-up or reset the user left has no say any more.
    const StaleReplyGuard m_sessionReplies;
    StaleReplyGuard m_signUpReplies;
    StaleReplyGuard m_resetReplies;
};

} // namespace ztl

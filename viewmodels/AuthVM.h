#pragma once

#include "app/LocalText.h"
#include "viewmodels/SessionValue.h"
#include "viewmodels/StaleReplyGuard.h"

#include <QObject>
#include <QString>

namespace ztl {

class App;
class SipAccount;
struct ZtlResult;

// The account's life on this device: sign-in, the stored session, SIP registration, the push
// channel, sign-out. The call, sign-up and password reset have view models of their own; this one
// hands the call view model the SIP account and shows the sign-up's progress in its form texts.
class AuthVM : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("sip/SipAccount.h")
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(QString sipStatusText READ sipStatusText NOTIFY sipStatusTextChanged)
    // The password typed on the sign-in page; it goes at the session's end.
    Q_PROPERTY(QString typedPassword READ typedPassword WRITE setTypedPassword NOTIFY typedPasswordChanged)

public:
    enum State { Idle = 0, Authenticating = 1, Registering = 2, Registered = 3, Failed = 4, SigningUp = 5 };
    Q_ENUM(State)

    AuthVM(App* app, QObject* parent);
    ~AuthVM() override;

    State state() const { return m_state; }
    QString errorMessage() const { return m_form->errorMessage.text(); }
    QString sipStatusText() const { return m_sipStatusText.text(); }
    QString typedPassword() const { return m_form->typedPassword; }
    void setTypedPassword(const QString& value);

    Q_INVOKABLE void login(const QString& email, const QString& password);
    Q_INVOKABLE void resumeFromSession();
    Q_INVOKABLE void logout();

    // The sign-up shows its progress and failures where the sign-in does, and the session is
    // SigningUp while one of its requests runs: a request goes out, its reply has come, a text
    // for the user, and the user leaving the sign-up.
    void beginSignUpRequest(const LocalText& statusText);
    void endSignUpRequest();
    void showSignUpError(const LocalText& text);
    void showSignUpStatus(const LocalText& text);
    void leaveSignUp();

    // Makes the texts shown again in the interface language now in force.
    void retranslate();
    // A sign that the network may be gone (named for the log): the SIP registration is put to
    // the test, and a registrar that does not answer turns the account Failed.
    void checkRegistration(const QString& sign);

Q_SIGNALS:
    void stateChanged();
    void errorMessageChanged();
    void sipStatusTextChanged();
    void typedPasswordChanged();
    void registrationCompleted();
    // The session's SIP account, new, or null once it goes (before it is retired).
    void accountChanged(ztl::SipAccount* account);

private Q_SLOTS:
    void onRegistrationStateChanged();
    void onForceLogout();
    void onCredentialsRefused(const QString& login, const QString& password, bool certain);

private:
    // The sign-in page's form: what was typed there for the account, a secret that ends with
    // its session, and what the page says, which does not outlast the session it was said in.
    struct SignInForm
    {
        QString typedPassword;
        LocalText errorMessage;

        bool operator==(const SignInForm& other) const = default;
    };

    void onLoginReply(const ZtlResult& result, const QString& email, const QString& password);
    void startSipRegistration();
    void connectPushWhenRegistered();
    // The session's password is put to the service (once at a resume, and whenever a request
    // was refused in words that may mean it), one check at a time: one it refuses ends the
    // session.
    void checkStoredPassword();
    void onStoredPasswordReply(const ZtlResult& result);
    // The service no longer takes the session's password: the session ends as a resumed one it
    // refused does, its record kept for its owner, and the sign-in page says why.
    void endRefusedSession();
    // The sign-in page's reason for a stored session that is not (or no longer) resumed.
    void showWhyUnresumed();
    void signOut();
    // Hangs up, retires the SIP account and closes the push channel: nothing of the session runs.
    void leaveSession();
    void setAccount(SipAccount* next);

    // The sign-in page's sentence for a refused or failed sign-in.
    static QString signInFailureText(const ZtlResult& result);

    void setState(State state);
    void setErrorMessage(const LocalText& text);
    void setSipStatusText(const LocalText& text);

    App* app;
    SipAccount* account = nullptr;
    State m_state = Idle;
    LocalText m_sipStatusText;
    // Before the guard, whose making joins it to the session.
    SessionValue<SignInForm> m_form;
    // The replies of the session: the sign-in, the check of its password.
    const StaleReplyGuard m_replies;
    bool m_checkingPassword = false;
};

} // namespace ztl

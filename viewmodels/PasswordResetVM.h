#pragma once

#include "viewmodels/SessionValue.h"
#include "viewmodels/StaleReplyGuard.h"

#include <QObject>
#include <QString>

namespace ztl {

class App;
class AuthVM;
struct ZtlResult;

// A forgotten password in three steps: the e-mail, the channel (e-mail or SMS) that gets a code,
// then the code, which is at once the temporary password of a sign-in. The sign-in page's reset
// dialog follows the signals; the session's state is never touched.
class PasswordResetVM : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool passwordResetBusy READ passwordResetBusy NOTIFY passwordResetBusyChanged)
    // The code typed in the reset dialog, at once a temporary password: it goes with the reset.
    Q_PROPERTY(QString typedCode READ typedCode WRITE setTypedCode NOTIFY typedCodeChanged)

public:
    PasswordResetVM(App* app, AuthVM* auth, QObject* parent);
    ~PasswordResetVM() override;

    bool passwordResetBusy() const { return m_reset->busy; }
    QString typedCode() const { return m_reset->typedCode; }
    void setTypedCode(const QString& value);

    Q_INVOKABLE void requestPasswordReset(const QString& email);
    Q_INVOKABLE void sendPasswordResetCode(const QString& method, const QString& data);
    Q_INVOKABLE void verifyPasswordResetCode(const QString& code);
    Q_INVOKABLE void cancelPasswordReset();

Q_SIGNALS:
    void passwordResetBusyChanged();
    void typedCodeChanged();
    void passwordResetChoices(const QString& maskedEmail, const QString& maskedPhone);
    void passwordResetSent(bool ok, const QString& message);
    void passwordResetCodeSent(bool ok, const QString& message);
    // The code request was cut off after the service acted: the code may come all the same.
    void passwordResetCodeUnconfirmed(const QString& message);
    void passwordResetVerified(bool ok, const QString& message);
    void passwordResetLoginReady(const QString& email, const QString& tempPassword);

private:
    // All the reset holds.
    struct Reset
    {
        // The thread of the reset: the later steps refuse to run without it.
        QString email;
        bool busy = false;
        QString typedCode;

        bool operator==(const Reset& other) const = default;
    };

    void replace(Reset next);
    void onResetRequestReply(const ZtlResult& result);
    void onResetCodeSentReply(const ZtlResult& result, const QString& method);
    void onResetVerifyReply(const ZtlResult& result, const QString& email, const QString& code);
    void setBusy(bool busy);
    static QString maskOrEmpty(const QString& text);

    App* app;
    AuthVM* auth;
    SessionValue<Reset> m_reset;
    // A reset the user left has no say any more: a late verification signs nobody in.
    StaleReplyGuard m_replies;
};

} // namespace ztl

#pragma once

#include "sip/LinkProbe.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

namespace linphone {
class Account;
class AccountListener;
class AuthInfo;
class Call;
} // namespace linphone

namespace ztl {

class SipCall;

// One SIP identity of the user on the service's registrar: registers, keeps the registration
// alive with two watchdogs, reports its state, places calls and receives incoming ones.
class SipAccount : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("sip/SipCall.h")
    Q_PROPERTY(RegState registrationState READ registrationState NOTIFY registrationStateChanged)
    Q_PROPERTY(QString username READ username CONSTANT)
    Q_PROPERTY(QString domain READ domain CONSTANT)

public:
    enum RegState { Unregistered = 0, Registering = 1, Registered = 2, Failed = 3 };
    Q_ENUM(RegState)
    // What kind of failure the last one was.
    enum class Failure {
        None,
        CannotStart, // the account could not be put into the stack
        Refused,     // the registrar answered with a failure status
        Tls,         // the TLS layer refused the server
        Unreachable, // no answer came: connection refused or dropped, time-out
        NoAnswer,    // 30 s in Registering without any report
    };

    explicit SipAccount(QObject* parent = nullptr);
    ~SipAccount() override;

    void configure(const QString& username, const QString& password, const QString& domain,
                   const QString& proxy, const QString& displayName, int transport,
                   int regTimeoutSec);

    Q_INVOKABLE bool registerToServer();
    bool reRegister();
    Q_INVOKABLE bool unregisterFromServer();
    // A sign that the network may be gone (named for the log): a registered account renews its
    // registration, and if the registrar has not answered within a few seconds the account is
    // Failed ("registrar unreachable") and retries as after any failure.
    void verifyRegistration(const QString& sign);
    // Signs the account out for good: unregisters it and deletes it once the registrar has
    // answered (or the stack gave up), so that nothing of it happens in the stack afterwards;
    // an account that is not registered goes at once. It then takes no call and no
    // reconnection, and reports no state.
    void retire();
    bool isRetiring() const { return m_retiring; }
    Q_INVOKABLE ztl::SipCall* makeCall(const QString& destinationUri);

    RegState registrationState() const { return m_state; }
    QString username() const { return m_username; }
    QString domain() const { return m_domain; }
    int transport() const { return m_transport; }
    // Why the last registration failed: the registrar's status and reason phrase ("403
    // Forbidden"), the TLS layer's reason for refusing the server, or that no answer came.
    QString failureReason() const { return m_failureReason; }
    Failure failure() const { return m_failure; }
    // The registrar's status of a Refused failure; 0 otherwise.
    int failureStatus() const { return m_failureStatus; }
    // The registrar's reason phrase of a Refused failure, or the TLS layer's reason.
    QString failurePhrase() const { return m_failurePhrase; }

    void setRegState(RegState state);
    // Puts this account's digest credentials (back) into the stack.
    void installCredentials();
    // The two watchdog periods (30 s each by default); tests shorten them.
    void setWatchdogIntervals(int registeringMs, int watchdogMs);
    // A registration that was active and is being renewed (the stack lost its connection, or a
    // check or reconnection renews it) has this long to be answered before it counts as lost;
    // as long as the stack hears from the network meanwhile, the registrar is slow, not gone,
    // and it gets as long again (up to the 30 s of the Registering watchdog).
    static constexpr int kConfirmMs = 10000;

    // The identity as the stack writes it in From (display name quoted and escaped).
    QString identityUri() const;
    QString registrarUri() const;

    static QString transportSuffix(int transport);
    static QString normalizeProxyUri(const QString& proxy, int& transport);
    // The registration state for a registrar status code and whether the binding is active.
    static RegState stateForStatus(int regStatus, bool active);
    // Whether a failed registration is retried (time-outs, server failures, no answer).
    static bool isRetryable(int regStatus);

    // From the stack's reports (GUI thread); the phrase of the registrar's answer when a failure
    // is one.
    void onStackRegistration(int regStatus, bool active, const QString& answerPhrase = QString());
    // Whether the account is in the stack.
    bool inStack() const;
    // Whether a call for this account is taken: it is in the stack and not retiring.
    bool takesCalls() const { return !m_retiring && inStack(); }
    // The URI parameter of the contact every account registers with, and this account's value
    // of it: 16 random hexadecimal digits, drawn once per account (so once per sign-in). The registrar puts the
    // contact in the request URI of a call it routes to the binding, so the value tells which
    // account's binding a call came through, even when two accounts share a user name.
    static constexpr const char* kLineParameter = "line";
    QString line() const { return m_line; }
    void takeIncomingCall(const std::shared_ptr<linphone::Call>& call);

Q_SIGNALS:
    void registrationStateChanged();
    void incomingCall(ztl::SipCall* call);

private Q_SLOTS:
    void onRegisteringTimeout();
    void onWatchdogTimeout();
    void onRetryTimeout();
    void onConfirmTimeout();
    void onLinkBack();

private:
    void enterRegistering();
    // The registrar did not answer within this long: the account is Failed and retries.
    void loseRegistration(int silentMs);
    // Starts a limit that ran out again for the time the stack had no turn since it began
    // (stalledAtStart, moved on to now): nothing could be read meanwhile. Whether it did.
    bool putOffForStall(QTimer& limit, qint64& stalledAtStart);
    static qint64 stalledNow();
    void scheduleRetry();
    // Watches for the registrar's link to come back, after a failure without an answer.
    void watchLink();
    void removeFromStack();
    // A call of this account, watched for an end that says the link may be gone.
    SipCall* adopt(SipCall* call);
    // Keeps why the registration failed, with the status when the registrar answered, and logs
    // it (the registrar's phrase or the stack's reason; never a credential).
    void noteFailure(Failure kind, int regStatus, const QString& why);

    std::shared_ptr<linphone::Account> m_account;
    std::shared_ptr<linphone::AccountListener> m_listener;
    std::shared_ptr<linphone::AuthInfo> m_authInfo;
    QString m_username;
    QString m_password;
    QString m_domain;
    QString m_proxy;
    QString m_displayName;
    int m_transport = 0;
    int m_regTimeoutSec = 3600;
    RegState m_state = Unregistered;
    // The password is on the stack log's mask list (once per account).
    bool m_passwordMasked = false;
    QTimer m_watchdogTimer;
    QTimer m_registeringTimer;
    QTimer m_retryTimer;
    QTimer m_confirmTimer;
    int m_registeringMs = 0;
    // The endpoint's stalled time when each limit began.
    qint64 m_registeringStalledMs = 0;
    qint64 m_confirmStalledMs = 0;
    // When the confirmation began, on the stack log's clock of what it heard.
    qint64 m_confirmSinceMs = 0;
    LinkProbe m_linkProbe;
    int m_retries = 0;
    QString m_failureReason;
    Failure m_failure = Failure::None;
    int m_failureStatus = 0;
    QString m_failurePhrase;
    bool m_retiring = false;
    const QString m_line;
};

} // namespace ztl

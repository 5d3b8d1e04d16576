#pragma once

#include <QDeadlineTimer>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVariantList>

#include "sip/TurnClock.h"

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

class QNetworkInformation;

namespace linphone {
class Account;
class Call;
class Core;
class CoreListener;
} // namespace linphone

namespace ztl {

class SipAccount;
class SipLogSink;
class StackSockets;

// The one SIP user agent of the process: brings the stack up with the system's fixed
// configuration, creates accounts, reconnects them after network changes, owns the shared
// sound-device reference count and the local key tones, and tears the stack down.
// The stack has no thread of its own here: a timer on the GUI thread drives it, so every
// stack report arrives on the GUI thread. While no account and no call exist the timer rests;
// while registered with nothing under way it is quiet: the stack is turned when one of its
// sockets has something, and once a second for its own timers.
class SipEndpoint : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool started READ isStarted NOTIFY startedChanged)

public:
    enum class Transport { Tls = 0, Tcp = 1, Udp = 2 };
    Q_ENUM(Transport)

    // Where the endpoint reaches the network. The defaults are the build's deployment settings.
    struct Settings
    {
        QString stunHost;
        QString turnUser;
        QString turnPassword;
        QString extraCaFile;
        QStringList nameservers;
        static Settings fromDeployment();
    };

    explicit SipEndpoint(QObject* parent = nullptr);
    explicit SipEndpoint(const Settings& settings, QObject* parent = nullptr);
    ~SipEndpoint() override;

    // The one endpoint of the process, or null.
    static SipEndpoint* instance();
    // Version text of the SIP library, for logs and the support bundle.
    static QString stackVersion();
    // The STUN host as configured, without any port ("stun.example.net").
    static QString stunHostOnly(const QString& stunHost);
    // The relay: the STUN host on UDP port 8000.
    static QString turnServer(const QString& stunHost);
    // Priority of a codec id "mime/clock/channels"; 0 leaves it disabled.
    static int codecPriority(const QByteArray& codecId);

    bool start();
    bool isStarted() const { return m_started; }

    Q_INVOKABLE void forceReconnect();
    SipAccount* createAccount(const QString& username, const QString& password,
                              const QString& domain, const QString& proxy,
                              const QString& displayName, int transport, int regTimeoutSec);

    // Sound device and tones.
    void acquireAudio();
    void releaseAudio();
    bool setInputDevice(int id);
    bool setOutputDevice(int id);
    int currentInputDeviceId();
    int currentOutputDeviceId();
    QVariantList audioDevices();
    Q_INVOKABLE void playDtmfTone(const QString& digit);

    // Opens "pjsip.log" again after the logs folder was wiped.
    void reopenLog();
    // Runs the action once the stack has finished with every account being retired and every
    // call not yet released now, those already hung up included (their un-REGISTER and BYE
    // answered, or given up on), 40 s from now at the latest; at once when there is nothing to
    // finish. A context that is gone by then drops it.
    void afterSettling(QObject* context, std::function<void()> action);

    // For accounts and calls of this endpoint.
    std::shared_ptr<linphone::Core> core() const { return m_core; }
    // Drive the stack at the short interval now (an exchange with a peer has started), waking
    // it from rest.
    void wake();
    // Whether the timer drives the stack; false while it rests.
    bool isIterating() const { return m_iterateTimer.isActive(); }
    // How many times the stack has been turned since the endpoint was made.
    quint64 iterations() const { return m_iterations; }
    // Turns the quiet stack exactly this often instead of by its own rule; 0 brings that back.
    void setQuietInterval(int ms);
    void addSecret(const QString& secret);
    void removeSecret(const QString& secret);
    // Why the TLS layer refused the server just now ("certificate not trusted"), or empty.
    QString takeTlsFailure();
    // Whether the stack has heard from the network (read a message, or got a connection
    // accepted) since a time of heardClockMs().
    bool heardSince(qint64 clockMs) const;
    static qint64 heardClockMs();
    // Whether the system gave up on one of the stack's connections for silence (nothing came
    // back for StackSockets::kUnansweredMs) since a time of heardClockMs().
    bool timedOutSince(qint64 clockMs) const;
    // How long the stack has gone without a turn it was due, in all, on heardClockMs()'s scale:
    // the time its thread spent elsewhere (loading the window's pages), when nothing it was
    // sent could be read. A limit on an answer counts only the rest.
    qint64 stalledMs() const;
    void handleIncomingCall(const std::shared_ptr<linphone::Call>& call);
    // Every call the stack reports, until it reports it released.
    void noteCall(const std::shared_ptr<linphone::Call>& call, bool released);
    // Every live account but the leaving one puts its credentials back into the stack.
    void reinstateCredentials(const SipAccount* leaving);

public Q_SLOTS:
    void onReachabilityChanged(int reachability);
    void onTransportMediumChanged(int medium);

Q_SIGNALS:
    void startedChanged();

private:
    void shutdown();
    void iterate();
    // Whether the stack may be turned only for its sockets and its own timers: they are
    // watched, and nothing has happened or been asked of it for a while.
    bool canGoQuiet();
    // The timer's interval while quiet: a second, or less for a registration that lives briefly.
    int quietInterval(const std::list<std::shared_ptr<linphone::Account>>& accounts) const;
    void onSocketActivity();
    bool configureCore();
    void applyCodecPriorities();
    void applyAudioDevices();
    void startNetworkObserver();
    int currentDeviceId(bool input);
    bool setDevice(bool input, int id);
    QList<SipAccount*> liveAccounts();
    // The signed-in account of this user that takes calls (not retiring, in the stack), or null.
    SipAccount* accountTakingCallsFor(const QString& user);
    // The account whose contact carries this line, if it takes calls; null otherwise, also for
    // the line of an account that has gone.
    SipAccount* accountTakingCallsOn(const QString& line);
    // Runs the actions waiting for the stack to settle, when it has.
    void settle();

    Settings m_settings;
    bool m_started = false;
    std::shared_ptr<linphone::Core> m_core;
    std::shared_ptr<linphone::CoreListener> m_coreListener;
    std::shared_ptr<SipLogSink> m_logSink;
    QNetworkInformation* m_networkInfo = nullptr;
    int m_reachability = 0;
    int m_transportMedium = 0;
    int m_audioRefCount = 0;
    int m_inputDeviceId = -1;
    int m_outputDeviceId = -1;
    // Ids of the devices the system offered by default at start.
    std::string m_systemInputDevice;
    std::string m_systemOutputDevice;
    QMutex m_audioMutex;
    QTimer m_iterateTimer;
    TurnClock m_turns;
    QDeadlineTimer m_restAfter;
    std::unique_ptr<StackSockets> m_sockets;
    // Until when the stack counts as stirred: a socket had something, or an exchange began.
    QDeadlineTimer m_stirred;
    // Set only from outside; 0 while the stack's own rule holds.
    int m_quietIntervalMs = 0;
    // Whether the last turn left the stack quiet.
    bool m_quiet = false;
    quint64 m_iterations = 0;
    QList<QPointer<SipAccount>> m_accounts;
    QList<std::pair<QPointer<QObject>, std::function<void()>>> m_settlingActions;
    // The calls the stack has not released yet, those hung up included.
    std::vector<std::shared_ptr<linphone::Call>> m_unreleasedCalls;
    // The calls the actions wait for, and when they stop waiting.
    std::vector<std::shared_ptr<linphone::Call>> m_settlingCalls;
    QDeadlineTimer m_settleBy;
};

} // namespace ztl

#include "sip/SipAccount.h"

#include "sip/SipCall.h"
#include "sip/SipEndpoint.h"
#include "sip/StackSockets.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QRandomGenerator>

#include <linphone++/linphone.hh>

#include <utility>

namespace ztl {

Q_LOGGING_CATEGORY(lcSipAccount, "ztl.sip.account")

namespace {

constexpr int kRegisteringTimeoutMs = 30000;
constexpr int kWatchdogMs = 30000;
// Retries after a failed registration: the first after 5 s, then every 15 s, each put off by
// up to 5 s more at random so that clients cut off together do not come back together.
constexpr int kFirstRetryMs = 5000;
constexpr int kRetryMs = 15000;
constexpr int kRetryRandomMs = 5000;
// The stack reports the renewal that follows a failed connection within a turn or two of
// logging the failure.
constexpr qint64 kTimedOutRecentMs = 2000;
// An un-REGISTER that no answer ends has failed by then (a SIP transaction gives up after 32 s).
constexpr int kRetireMs = 40000;

// The reason phrase of the registrar's answer; empty when the stack made the status up itself
// because no answer came (transport error, time-out).
QString answerPhrase(const std::shared_ptr<const linphone::ErrorInfo>& error)
{
    if (!error || error->getProtocolCode() < 400)
        return QString();
    const linphone::Reason reason = error->getReason();
    if (reason == linphone::Reason::IOError || reason == linphone::Reason::NoResponse)
        return QString();
    const QString phrase = QString::fromStdString(error->getPhrase()).trimmed();
    return phrase.isEmpty() ? QStringLiteral("no reason given") : phrase;
}

class AccountReports : public linphone::AccountListener
{
public:
    explicit AccountReports(SipAccount* owner)
        : m_owner(owner)
    {
    }

    void onRegistrationStateChanged(const std::shared_ptr<linphone::Account>& account,
                                    linphone::RegistrationState state, const std::string&) override
    {
        if (!m_owner)
            return;
        // The registrar's own answer, in the terms of a status code and an active binding.
        const auto error = account->getErrorInfo();
        const int code = error ? error->getProtocolCode() : 0;
        switch (state) {
        case linphone::RegistrationState::Ok:
            m_owner->onStackRegistration(200, true);
            break;
        case linphone::RegistrationState::Progress:
            m_owner->onStackRegistration(100, false);
            break;
        case linphone::RegistrationState::Cleared:
            m_owner->onStackRegistration(200, false);
            break;
        case linphone::RegistrationState::Failed:
            m_owner->onStackRegistration(code >= 400 ? code : 0, false, answerPhrase(error));
            break;
        case linphone::RegistrationState::None:
            // Not an answer from the registrar (the account was reset locally): no report.
            break;
        }
    }

private:
    QPointer<SipAccount> m_owner;
};

} // namespace

SipAccount::SipAccount(QObject* parent)
    : QObject(parent)
    , m_line(QStringLiteral("%1").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0')))
{
    m_watchdogTimer.setInterval(kWatchdogMs);
    m_registeringMs = kRegisteringTimeoutMs;
    m_registeringTimer.setInterval(kRegisteringTimeoutMs);
    m_registeringTimer.setSingleShot(true);
    connect(&m_watchdogTimer, &QTimer::timeout, this, &SipAccount::onWatchdogTimeout);
    connect(&m_registeringTimer, &QTimer::timeout, this, &SipAccount::onRegisteringTimeout);
    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, &SipAccount::onRetryTimeout);
    m_confirmTimer.setInterval(kConfirmMs);
    m_confirmTimer.setSingleShot(true);
    connect(&m_confirmTimer, &QTimer::timeout, this, &SipAccount::onConfirmTimeout);
    connect(&m_linkProbe, &LinkProbe::linkBack, this, &SipAccount::onLinkBack);
}

SipAccount::~SipAccount()
{
    removeFromStack();
    SipEndpoint* endpoint = SipEndpoint::instance();
    if (endpoint && m_passwordMasked)
        endpoint->removeSecret(m_password);
}

void SipAccount::configure(const QString& username, const QString& password,
                           const QString& domain, const QString& proxy,
                           const QString& displayName, int transport, int regTimeoutSec)
{
    m_username = username;
    m_password = password;
    m_domain = domain;
    m_proxy = proxy;
    m_displayName = displayName;
    m_transport = transport;
    m_regTimeoutSec = regTimeoutSec;
}

QString SipAccount::transportSuffix(int transport)
{
    switch (transport) {
    case int(SipEndpoint::Transport::Tcp): return QStringLiteral(";transport=tcp");
    case int(SipEndpoint::Transport::Udp): return QString();
    default: return QStringLiteral(";transport=tls");
    }
}

QString SipAccount::normalizeProxyUri(const QString& proxy, int& transport)
{
    QString text = proxy.trimmed();
    if (text.isEmpty())
        return QString();
    static const std::pair<const char*, SipEndpoint::Transport> schemes[] = {
        {"tls://", SipEndpoint::Transport::Tls},
        {"tcp://", SipEndpoint::Transport::Tcp},
        {"udp://", SipEndpoint::Transport::Udp},
    };
    for (const auto& [scheme, kind] : schemes) {
        if (text.startsWith(QLatin1String(scheme), Qt::CaseInsensitive)) {
            text.remove(0, int(qstrlen(scheme)));
            transport = int(kind);
            break;
        }
    }
    if (text.startsWith(QLatin1String("sips:"), Qt::CaseInsensitive)) {
        text.remove(0, 5);
        transport = int(SipEndpoint::Transport::Tls);
    } else if (text.startsWith(QLatin1String("sip:"), Qt::CaseInsensitive)) {
        text.remove(0, 4);
    }
    const qsizetype semicolon = text.indexOf(QLatin1Char(';'));
    if (semicolon >= 0)
        text.truncate(semicolon);
    return QStringLiteral("sip:%1%2").arg(text, transportSuffix(transport));
}

SipAccount::RegState SipAccount::stateForStatus(int regStatus, bool active)
{
    if (active)
        return Registered;
    if (regStatus == 100)
        return Registering;
    if (regStatus == 0 || regStatus >= 400)
        return Failed;
    return Unregistered;
}

QString SipAccount::identityUri() const
{
    auto address = linphone::Factory::get()->createAddress(
        QStringLiteral("sip:%1@%2%3").arg(m_username, m_domain, transportSuffix(m_transport))
            .toStdString());
    if (!address)
        return QString();
    if (!m_displayName.isEmpty())
        address->setDisplayName(m_displayName.toStdString());
    return QString::fromStdString(address->asString());
}

QString SipAccount::registrarUri() const
{
    return QStringLiteral("sip:%1%2").arg(m_domain, transportSuffix(m_transport));
}

void SipAccount::enterRegistering()
{
    setRegState(Registering);
}

bool SipAccount::registerToServer()
{
    SipEndpoint* endpoint = SipEndpoint::instance();
    auto fail = [this](const QString& why) {
        qCCritical(lcSipAccount) << "create() failed:" << why;
        m_failureReason = why;
        m_failure = Failure::CannotStart;
        m_failureStatus = 0;
        m_failurePhrase.clear();
        setRegState(Failed);
        return false;
    };
    const int transportAtStart = m_transport;
    const QString identity = identityUri();
    const QString registrar = registrarUri();
    const QString proxy = normalizeProxyUri(m_proxy, m_transport);

    enterRegistering();
    if (!endpoint || !endpoint->isStarted())
        return fail(QStringLiteral("the SIP endpoint is not started"));
    removeFromStack();

    auto factory = linphone::Factory::get();
    auto core = endpoint->core();
    auto identityAddress = identity.isEmpty() ? nullptr : factory->createAddress(identity.toStdString());
    auto registrarAddress = factory->createAddress(registrar.toStdString());
    if (!identityAddress || !registrarAddress)
        return fail(QStringLiteral("invalid identity or registrar URI (transport %1)")
                        .arg(transportAtStart));

    auto params = core->createAccountParams();
    params->setIdentityAddress(identityAddress);
    params->setServerAddress(registrarAddress);
    if (!proxy.isEmpty()) {
        // With an outbound proxy the proxy is the stack's server address: every request goes
        // to it as the next hop, and REGISTER still names the domain in its Request-URI (the
        // stack adds no Route header for the proxy). Set as a route instead, the proxy would be
        // ignored for REGISTER.
        auto proxyAddress = factory->createAddress(proxy.toStdString());
        if (!proxyAddress)
            return fail(QStringLiteral("invalid proxy URI"));
        params->setServerAddress(proxyAddress);
        params->enableOutboundProxy(true);
    }
    params->setExpires(m_regTimeoutSec);
    params->enableRegister(true);
    params->setContactUriParameters(
        QStringLiteral("%1=%2").arg(QLatin1String(kLineParameter), m_line).toStdString());

    // The password answers challenges of the service's own realm and domain only.
    m_authInfo = factory->createAuthInfo(m_username.toStdString(), "", m_password.toStdString(),
                                         "", m_domain.toStdString(), m_domain.toStdString());
    core->addAuthInfo(m_authInfo);
    if (!m_passwordMasked) {
        endpoint->addSecret(m_password);
        m_passwordMasked = true;
    }

    m_account = core->createAccount(params);
    if (!m_account || core->addAccount(m_account) != 0) {
        m_account.reset();
        removeFromStack();
        return fail(QStringLiteral("the stack refused the account"));
    }
    m_listener = std::make_shared<AccountReports>(this);
    m_account->addListener(m_listener);
    endpoint->wake();
    return true;
}

bool SipAccount::reRegister()
{
    SipEndpoint* endpoint = SipEndpoint::instance();
    if (m_account && endpoint && endpoint->isStarted()) {
        enterRegistering();
        m_account->refreshRegister();
        endpoint->wake();
        return true;
    }
    if (!m_username.isEmpty()) {
        qCInfo(lcSipAccount) << "reRegister: account not yet valid, redoing full register flow";
        return registerToServer();
    }
    return false;
}

bool SipAccount::unregisterFromServer()
{
    SipEndpoint* endpoint = SipEndpoint::instance();
    if (!m_account || !endpoint || !endpoint->isStarted()) {
        qCWarning(lcSipAccount) << "unregister failed:" << "the account is not in the stack";
        return false;
    }
    auto params = m_account->getParams()->clone();
    params->enableRegister(false);
    if (m_account->setParams(params) != 0) {
        qCWarning(lcSipAccount) << "unregister failed:" << "the stack refused the change";
        return false;
    }
    endpoint->wake();
    return true;
}

void SipAccount::verifyRegistration(const QString& sign)
{
    SipEndpoint* endpoint = SipEndpoint::instance();
    if (m_state != Registered || m_retiring || !m_account || !endpoint || !endpoint->isStarted())
        return;
    qCInfo(lcSipAccount).noquote() << "checking the registration (" + sign + ")";
    enterRegistering();
    m_account->refreshRegister();
    endpoint->wake();
}

void SipAccount::retire()
{
    if (m_retiring)
        return;
    m_retiring = true;
    m_watchdogTimer.stop();
    m_registeringTimer.stop();
    m_retryTimer.stop();
    m_confirmTimer.stop();
    m_linkProbe.stop();
    if (SipEndpoint* endpoint = SipEndpoint::instance())
        setParent(endpoint);
    if (m_state != Registered || !unregisterFromServer()) {
        deleteLater();
        return;
    }
    QTimer::singleShot(kRetireMs, this, &QObject::deleteLater);
}

void SipAccount::removeFromStack()
{
    SipEndpoint* endpoint = SipEndpoint::instance();
    if (!endpoint || !endpoint->isStarted()) {
        m_account.reset();
        m_authInfo.reset();
        return;
    }
    auto core = endpoint->core();
    if (m_account) {
        if (m_listener)
            m_account->removeListener(m_listener);
        core->removeAccount(m_account);
        m_account.reset();
    }
    if (m_authInfo) {
        core->removeAuthInfo(m_authInfo);
        m_authInfo.reset();
        // The stack keys credentials by user, realm and domain: a newer account of the same
        // user (a second sign-in) just lost its own with ours.
        endpoint->reinstateCredentials(this);
    }
}

void SipAccount::installCredentials()
{
    SipEndpoint* endpoint = SipEndpoint::instance();
    if (m_authInfo && endpoint && endpoint->isStarted())
        endpoint->core()->addAuthInfo(m_authInfo);
}

bool SipAccount::isRetryable(int regStatus)
{
    return regStatus == 0 || regStatus == 408 || regStatus == 500 || regStatus == 502
        || regStatus == 503 || regStatus == 504 || regStatus >= 600;
}

void SipAccount::onStackRegistration(int regStatus, bool active, const QString& answerPhrase)
{
    const RegState state = stateForStatus(regStatus, active);
    qCInfo(lcSipAccount) << "onRegState regStatus=" << regStatus << "regIsActive=" << active
                         << "-> state=" << state;
    if (m_retiring) {
        // The registrar answered the un-REGISTER, or the stack could not deliver it (it reports
        // that as "in progress" with the failure's status, to try again later): either way
        // nothing is left to happen.
        const auto error = m_account ? m_account->getErrorInfo() : nullptr;
        const bool undelivered = state == Registering && error && error->getProtocolCode() >= 400;
        if (state == Unregistered || state == Failed || undelivered)
            deleteLater();
        return;
    }
    if (state == Failed) {
        // The registrar's own answer says why. Without one, a refused TLS server shows in the
        // stack only as a transport error; the TLS layer's log said why. That verdict is the
        // endpoint's, whichever connection it came from, so it may explain only a failure
        // without an answer.
        SipEndpoint* endpoint = SipEndpoint::instance();
        const QString tls =
            answerPhrase.isEmpty() && endpoint ? endpoint->takeTlsFailure() : QString();
        if (!answerPhrase.isEmpty())
            noteFailure(Failure::Refused, regStatus, answerPhrase);
        else if (!tls.isEmpty())
            noteFailure(Failure::Tls, regStatus, tls);
        else
            noteFailure(Failure::Unreachable, regStatus, QStringLiteral("registrar unreachable"));
    } else if (state == Registered) {
        m_failureReason.clear();
        m_failure = Failure::None;
        m_failureStatus = 0;
        m_failurePhrase.clear();
    }
    const bool wasRegistered = m_state == Registered;
    setRegState(state);
    // The stack renews a registration on its own when its connection failed. When the system
    // gave up on that connection because nothing came back for longer than a slow registrar
    // is given, the link is dead already: no second wait.
    SipEndpoint* endpoint = SipEndpoint::instance();
    if (state == Registering && wasRegistered && endpoint
        && endpoint->timedOutSince(SipEndpoint::heardClockMs() - kTimedOutRecentMs)) {
        loseRegistration(StackSockets::kUnansweredMs);
        return;
    }
    if (state == Failed && isRetryable(regStatus)) {
        scheduleRetry();
        if (m_failure == Failure::Unreachable)
            watchLink();
    }
}

void SipAccount::scheduleRetry()
{
    // The stack itself would only try again after a minute.
    if (!m_retryTimer.isActive()) {
        m_retryTimer.start((m_retries == 0 ? kFirstRetryMs : kRetryMs)
                           + int(QRandomGenerator::global()->bounded(kRetryRandomMs)));
    }
}

void SipAccount::watchLink()
{
    if (!m_account || m_linkProbe.isActive())
        return;
    const auto server = m_account->getParams()->getServerAddress();
    if (!server)
        return;
    const int port = server->getPort();
    const bool tls = server->getTransport() == linphone::TransportType::Tls;
    m_linkProbe.start(QString::fromStdString(server->getDomain()),
                      quint16(port > 0 ? port : (tls ? 5061 : 5060)));
}

void SipAccount::onLinkBack()
{
    // A retry may be under way, hanging on a connection that died with the link.
    if (m_state == Registered || m_retiring)
        return;
    qCInfo(lcSipAccount) << "the registrar can be reached again: registering at once";
    // The stack's connections went dead with the link: they are made anew.
    if (SipEndpoint* endpoint = SipEndpoint::instance())
        endpoint->forceReconnect();
}

void SipAccount::noteFailure(Failure kind, int regStatus, const QString& why)
{
    m_failure = kind;
    m_failureStatus = kind == Failure::Refused ? regStatus : 0;
    m_failurePhrase = kind == Failure::Refused || kind == Failure::Tls ? why : QString();
    m_failureReason = kind == Failure::Refused ? QStringLiteral("%1 %2").arg(regStatus).arg(why) : why;
    qCWarning(lcSipAccount) << "registration failed:" << regStatus << why;
}

void SipAccount::onRetryTimeout()
{
    SipEndpoint* endpoint = SipEndpoint::instance();
    if (m_state != Failed || !m_account || !endpoint || !endpoint->isStarted())
        return;
    ++m_retries;
    qCInfo(lcSipAccount) << "registration retry" << m_retries;
    m_account->refreshRegister();
    endpoint->wake();
}

void SipAccount::setRegState(RegState state)
{
    if (m_state == state)
        return;
    const bool wasRegistered = m_state == Registered;
    m_state = state;
    Q_EMIT registrationStateChanged();
    switch (state) {
    case Failed:
        if (!m_watchdogTimer.isActive())
            m_watchdogTimer.start();
        m_registeringTimer.stop();
        m_confirmTimer.stop();
        break;
    case Registered:
        m_watchdogTimer.stop();
        m_registeringTimer.stop();
        m_retryTimer.stop();
        m_confirmTimer.stop();
        m_linkProbe.stop();
        m_retries = 0;
        break;
    case Registering:
        m_registeringStalledMs = stalledNow();
        m_registeringTimer.start(m_registeringMs);
        // An active registration being renewed: the stack lost its connection to the
        // registrar (it reports the renewal on its own), or a check or reconnection renews it.
        if (wasRegistered && !m_confirmTimer.isActive()) {
            m_confirmSinceMs = SipEndpoint::heardClockMs();
            m_confirmStalledMs = stalledNow();
            m_confirmTimer.start(kConfirmMs);
        }
        break;
    case Unregistered:
        m_registeringTimer.stop();
        m_confirmTimer.stop();
        break;
    }
}

void SipAccount::setWatchdogIntervals(int registeringMs, int watchdogMs)
{
    m_registeringMs = registeringMs;
    m_registeringTimer.setInterval(registeringMs);
    m_watchdogTimer.setInterval(watchdogMs);
}

qint64 SipAccount::stalledNow()
{
    SipEndpoint* endpoint = SipEndpoint::instance();
    return endpoint ? endpoint->stalledMs() : 0;
}

bool SipAccount::putOffForStall(QTimer& limit, qint64& stalledAtStart)
{
    const qint64 stalled = stalledNow();
    const qint64 lost = stalled - std::exchange(stalledAtStart, stalled);
    if (lost <= 0)
        return false;
    qCInfo(lcSipAccount) << "the stack had no turn for" << lost << "ms of the limit: waiting that long more";
    limit.start(int(lost));
    return true;
}

void SipAccount::onRegisteringTimeout()
{
    if (m_state != Registering || putOffForStall(m_registeringTimer, m_registeringStalledMs))
        return;
    qCInfo(lcSipAccount) << "stuck in Registering for 30s, promoting to Failed";
    noteFailure(Failure::NoAnswer, 0, QStringLiteral("no answer from the registrar"));
    setRegState(Failed);
}

void SipAccount::onConfirmTimeout()
{
    if (m_state != Registering || putOffForStall(m_confirmTimer, m_confirmStalledMs))
        return;
    SipEndpoint* endpoint = SipEndpoint::instance();
    if (endpoint && endpoint->heardSince(m_confirmSinceMs)) {
        qCInfo(lcSipAccount) << "the registrar is slow to answer, but the network answers: waiting"
                             << kConfirmMs / 1000 << "s more";
        m_confirmSinceMs = SipEndpoint::heardClockMs();
        m_confirmStalledMs = stalledNow();
        m_confirmTimer.start(kConfirmMs);
        return;
    }
    loseRegistration(kConfirmMs);
}

void SipAccount::loseRegistration(int silentMs)
{
    qCWarning(lcSipAccount) << "registration lost: the registrar did not answer within"
                            << silentMs / 1000 << "s";
    noteFailure(Failure::Unreachable, 0, QStringLiteral("registrar unreachable"));
    setRegState(Failed);
    scheduleRetry();
    watchLink();
}

void SipAccount::onWatchdogTimeout()
{
    if (m_state != Failed) {
        m_watchdogTimer.stop();
        return;
    }
    qCInfo(lcSipAccount) << "watchdog: retrying via SipEndpoint::forceReconnect (state still Failed)";
    if (SipEndpoint* endpoint = SipEndpoint::instance())
        endpoint->forceReconnect();
    else
        reRegister();
}

SipCall* SipAccount::makeCall(const QString& destinationUri)
{
    auto* call = adopt(new SipCall(this));
    SipEndpoint* endpoint = SipEndpoint::instance();
    // Calls go out through this account (its route and credentials).
    if (m_account && endpoint && endpoint->isStarted())
        endpoint->core()->setDefaultAccount(m_account);
    call->startOutgoing(destinationUri);
    return call;
}

SipCall* SipAccount::adopt(SipCall* call)
{
    // Nothing more from the far end (no media, or no answer at all to a question, not even the
    // registrar's) may be the whole link gone silent: the registration is checked at once
    // rather than when the stack next hears or sends.
    connect(call, &SipCall::disconnected, this, [this, call](int sipStatus) {
        if (call->mediaTimedOut() || (call->farEndLost() && sipStatus == 408))
            verifyRegistration(QStringLiteral("the far end of a call fell silent"));
    });
    return call;
}

bool SipAccount::inStack() const
{
    return bool(m_account);
}

void SipAccount::takeIncomingCall(const std::shared_ptr<linphone::Call>& call)
{
    auto* sipCall = adopt(new SipCall(this));
    sipCall->bindIncoming(call);
    Q_EMIT incomingCall(sipCall);
}

} // namespace ztl

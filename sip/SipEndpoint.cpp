#include "sip/SipEndpoint.h"

#include "Deployment.h"
#include "sip/SipAccount.h"
#include "sip/SipLogFilter.h"
#include "sip/SipLogSink.h"
#include "sip/SoundServerRuntime.h"
#include "sip/StackSockets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutexLocker>
#include <QNetworkInformation>
#include <QStandardPaths>

#include <linphone++/linphone.hh>
#include <linphone/misc.h>
#include <openssl/x509.h>

#include <algorithm>

namespace ztl {

Q_LOGGING_CATEGORY(lcSip, "ztl.sip")

namespace {

SipEndpoint* g_instance = nullptr;

// The stack only needs quick turns while an exchange with a peer is under way; when idle a
// slower turn keeps the process near zero CPU.
constexpr int kBusyIterateMs = 20;
constexpr int kIdleIterateMs = 100;
// Registered with nothing under way, the stack is turned as soon as one of its sockets has
// something (a call, an answer, a closed connection), and otherwise only for its own timers
// (a registration's refresh, a keep-alive), which run seconds apart and may come this late.
// It goes quiet once nothing has happened for a while.
constexpr int kQuietIterateMs = 1000;
// A registration is renewed when about nine tenths of its life have gone; a quiet turn must not
// make that late by more than half the rest, however short a life the registrar granted.
constexpr int kQuietShareOfExpiry = 20;
constexpr int kQuietAfterMs = 2000;
// With no account and no call the stack has nothing to do of its own accord, and it is not
// turned at all. After the last account or call goes it is turned a while longer: an
// unregistration or a hang-up still has to finish, and a SIP transaction gives up after 32 s.
// A start, or a wake without an account, gets a short settling time.
constexpr int kWindDownMs = 40000;
constexpr int kSettleMs = 1000;

constexpr int kReachabilityUnknown = 0;
constexpr int kReachabilitySite = 3;
constexpr int kReachabilityOnline = 4;

// Bound on how long the stack lets a call ring unanswered or stay up without any media.
constexpr int kStackCallBoundSec = 3600;

class EndpointListener : public linphone::CoreListener
{
public:
    explicit EndpointListener(SipEndpoint* endpoint)
        : m_endpoint(endpoint)
    {
    }

    void onCallStateChanged(const std::shared_ptr<linphone::Core>&,
                            const std::shared_ptr<linphone::Call>& call, linphone::Call::State state,
                            const std::string&) override
    {
        if (!m_endpoint)
            return;
        m_endpoint->noteCall(call, state == linphone::Call::State::Released);
        if (state == linphone::Call::State::IncomingReceived)
            m_endpoint->handleIncomingCall(call);
    }

private:
    QPointer<SipEndpoint> m_endpoint;
};

QString codecId(const std::shared_ptr<linphone::PayloadType>& type)
{
    return QStringLiteral("%1/%2/%3")
        .arg(QString::fromStdString(type->getMimeType()))
        .arg(type->getClockRate())
        .arg(type->getChannels());
}

// The roots the stack verifies servers against, as a path that it reads only when it opens a
// TLS connection: OpenSSL's system CA bundle, or, with an extra CA, a folder of links to that
// bundle and to the extra file (given a folder, the stack reads every file in it). Nothing is
// parsed here.
QString trustedRootsPath(const QString& extraCaFile, const QString& stackDir)
{
    const QByteArray fromEnvironment = qgetenv(X509_get_default_cert_file_env());
    const QString bundle = QFile::decodeName(fromEnvironment.isEmpty()
                                                 ? QByteArray(X509_get_default_cert_file())
                                                 : fromEnvironment);
    const bool haveBundle = QFileInfo::exists(bundle);
    if (!haveBundle)
        qCWarning(lcSip) << "system CA bundle not found:" << bundle;
    if (extraCaFile.isEmpty())
        return bundle;

    const QString folder = stackDir + QStringLiteral("/trust");
    const QString systemLink = folder + QStringLiteral("/system.pem");
    const QString extraLink = folder + QStringLiteral("/extra.pem");
    QFile::remove(systemLink);
    QFile::remove(extraLink);
    // A dangling link would fail the whole folder, so only files that exist are linked. A
    // folder that misses a link would refuse every server its roots vouch for: without all of
    // them, the system bundle alone is used.
    const QFileInfo extra(extraCaFile);
    if (!extra.isReadable()) {
        qCWarning(lcSip) << "extra CA file not readable:" << extraCaFile;
        return bundle;
    }
    if (!QDir().mkpath(folder) || (haveBundle && !QFile::link(bundle, systemLink))
        || !QFile::link(extra.absoluteFilePath(), extraLink)) {
        qCWarning(lcSip) << "couldn't link the trusted roots into" << folder
                         << "— using the system CA bundle alone";
        return bundle;
    }
    return folder;
}

} // namespace

SipEndpoint::Settings SipEndpoint::Settings::fromDeployment()
{
    Settings settings;
    settings.stunHost = QString::fromUtf8(deployment::stunHost);
    settings.turnUser = QString::fromUtf8(deployment::turnUser);
    settings.turnPassword = QString::fromUtf8(deployment::turnPassword);
    settings.extraCaFile = QString::fromUtf8(deployment::extraCaFile);
    settings.nameservers = {QStringLiteral("1.1.1.1"), QStringLiteral("8.8.8.8"),
                            QStringLiteral("9.9.9.9")};
    return settings;
}

SipEndpoint::SipEndpoint(QObject* parent)
    : SipEndpoint(Settings::fromDeployment(), parent)
{
}

SipEndpoint::SipEndpoint(const Settings& settings, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
{
    m_iterateTimer.setInterval(kIdleIterateMs);
    m_stirred.setRemainingTime(kQuietAfterMs);
    connect(&m_iterateTimer, &QTimer::timeout, this, &SipEndpoint::iterate);
    g_instance = this;
}

SipEndpoint::~SipEndpoint()
{
    shutdown();
    if (g_instance == this)
        g_instance = nullptr;
}

SipEndpoint* SipEndpoint::instance()
{
    return g_instance;
}

QString SipEndpoint::stackVersion()
{
    return QString::fromStdString(linphone::Core::getVersion());
}

QString SipEndpoint::stunHostOnly(const QString& stunHost)
{
    const QString host = stunHost.trimmed();
    if (host.startsWith(QLatin1Char('['))) // [IPv6]:port
        return host.section(QLatin1Char(']'), 0, 0) + QLatin1Char(']');
    if (host.count(QLatin1Char(':')) == 1)
        return host.section(QLatin1Char(':'), 0, 0);
    return host;
}

QString SipEndpoint::turnServer(const QString& stunHost)
{
    const QString host = stunHostOnly(stunHost);
    if (host.isEmpty())
        return QString();
    return host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('['))
        ? QStringLiteral("[%1]:8000").arg(host)
        : host + QStringLiteral(":8000");
}

int SipEndpoint::codecPriority(const QByteArray& codecId)
{
    // Stereo L16 at 44.1 kHz crashes this build's packet-loss concealment on the media thread.
    if (codecId == "L16/44100/2")
        return 0;
    static const std::pair<const char*, int> table[] = {
        {"opus/", 255}, {"PCMA/", 200}, {"PCMU/", 200}, {"G722/", 180},
        {"speex/", 100}, {"GSM/", 80},
    };
    for (const auto& [prefix, priority] : table) {
        if (codecId.startsWith(prefix))
            return priority;
    }
    return 50;
}

bool SipEndpoint::start()
{
    if (m_started)
        return true;

    const SipLogFilter::Levels levels =
        SipLogFilter::fromEnvironment(qgetenv("ZTL_PJSIP_LOG_LEVEL"));
    m_logSink = std::make_shared<SipLogSink>(levels.file, levels.console);
    m_logSink->attach();
    m_logSink->addSecret(m_settings.turnPassword);
    // Before the stack opens any socket.
    m_sockets = std::make_unique<StackSockets>();
    connect(m_sockets.get(), &StackSockets::activity, this, &SipEndpoint::onSocketActivity);

    if (!configureCore()) {
        m_core.reset();
        m_sockets.reset();
        m_logSink->detach();
        m_logSink.reset();
        return false;
    }

    applyCodecPriorities();
    // The stack's start set up its listening sockets, which put the standard socket API back.
    m_sockets->claimNewSockets();

    m_started = true;
    Q_EMIT startedChanged();
    qCInfo(lcSip) << "PJSIP started, version" << stackVersion();

    startNetworkObserver();
    m_restAfter.setRemainingTime(kSettleMs);
    m_iterateTimer.start();
    m_turns.due(SipLogSink::clockMs(), m_iterateTimer.interval());
    return true;
}

bool SipEndpoint::configureCore()
{
    auto factory = linphone::Factory::get();
    // The stack's own folder lives outside the application data folder, which sign-out wipes:
    // the stack refuses to start when its folder is gone. The paths are prefixes, hence the "/".
    const QString dataDir =
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/sip");
    QDir().mkpath(dataDir);
    SoundServerRuntime::keepInside(dataDir);
    const std::string prefix = (dataDir + QLatin1Char('/')).toStdString();
    factory->setDataDir(prefix);
    factory->setConfigDir(prefix);
    factory->setDownloadDir(prefix);
    // The system's media plug-in folder holds only a video renderer built on Qt 5: loading it
    // into this Qt 6 process aborts it once QML starts. No plug-in is needed for audio.
    factory->setMspluginsDir(dataDir.toStdString());

    // An in-memory configuration: nothing, credentials least of all, is written to a file; the
    // stack's own stores (call history, key cache) stay in memory too, so no called number
    // outlives the process in a folder that sign-out does not clear.
    auto config = factory->createConfigFromString("");
    config->setInt("sip", "auto_net_state_mon", 0);
    config->setInt("sound", "ec_tail_len", 200);
    config->setString("storage", "uri", ":memory:");
    config->setString("storage", "call_logs_db_uri", ":memory:");
    config->setString("storage", "zrtp_secrets_db_uri", ":memory:");
    m_core = factory->createCoreWithConfig(config, nullptr);
    if (!m_core) {
        qCCritical(lcSip) << "PJSIP start failed:" << "the SIP core could not be created";
        return false;
    }
    m_coreListener = std::make_shared<EndpointListener>(this);
    m_core->addListener(m_coreListener);

    m_core->setUserAgent("Zentaloop", "0.1.0");
    std::list<std::string> servers;
    for (const QString& server : std::as_const(m_settings.nameservers))
        servers.push_back(server.toStdString());
    m_core->setDnsServers(servers);

    // The stack keeps one server for STUN and TURN: the relay, which answers STUN requests too.
    auto nat = m_core->createNatPolicy();
    nat->setStunServer(turnServer(m_settings.stunHost).toStdString());
    nat->setStunServerUsername(m_settings.turnUser.toStdString());
    nat->enableStun(true);
    nat->enableTurn(true);
    nat->enableUdpTurnTransport(true);
    nat->enableIce(true);
    m_core->setNatPolicy(nat);
    m_core->addAuthInfo(factory->createAuthInfo(m_settings.turnUser.toStdString(), "",
                                                m_settings.turnPassword.toStdString(), "", "", ""));

    m_core->enableEchoCancellation(true);
    m_core->setMediaEncryption(linphone::MediaEncryption::SRTP);
    m_core->setMediaEncryptionMandatory(true);
    m_core->setUseRfc2833ForDtmf(true);
    m_core->setUseInfoForDtmf(false);
    // No ring or ringback tones: the sound device stays closed until a call is answered.
    m_core->setRing("");
    m_core->setRingback("");
    m_core->setRemoteRingbackTone("");
    m_core->enableVideoCapture(false);
    m_core->enableVideoDisplay(false);
    // The stack declines a call unanswered for 30 s and ends one without media for 30 s. A
    // ringing call rings until the caller gives up; an hour is only a bound against a call the
    // caller's side forgot. A call without media ends only after an hour of silence.
    m_core->setIncTimeout(kStackCallBoundSec);
    m_core->setNortpTimeout(kStackCallBoundSec);

    auto transports = factory->createTransports();
    // TLS only towards the registrar: calls come over the connection it registered on, and a
    // client has no business accepting connections on every address.
    transports->setTlsPort(LC_SIP_TRANSPORT_DONTBIND);
    transports->setTcpPort(-1);
    transports->setUdpPort(0);
    transports->setDtlsPort(0);
    m_core->setTransports(transports);
    // The registrar's connection is kept alive by the system's TCP probes alone
    // (StackSockets): the stack's own ping every 30 s would cost a message and its answer,
    // and wake both programs, for what a probe already shows.
    m_core->enableKeepAlive(false);
    m_core->verifyServerCertificates(true);
    m_core->verifyServerCn(true);
    m_core->setRootCa(trustedRootsPath(m_settings.extraCaFile, dataDir).toStdString());

    const int status = m_core->start();
    if (status != 0) {
        qCCritical(lcSip) << "PJSIP start failed:" << "core start returned" << status;
        m_core->removeListener(m_coreListener);
        return false;
    }
    m_core->setNetworkReachable(true);
    // What the system offers by default, for a choice of -1 after a device was picked.
    if (auto device = m_core->getDefaultInputAudioDevice())
        m_systemInputDevice = device->getId();
    if (auto device = m_core->getDefaultOutputAudioDevice())
        m_systemOutputDevice = device->getId();
    return true;
}

void SipEndpoint::applyCodecPriorities()
{
    std::list<std::shared_ptr<linphone::PayloadType>> types = m_core->getAudioPayloadTypes();
    std::vector<std::pair<int, std::shared_ptr<linphone::PayloadType>>> ranked;
    for (const auto& type : types) {
        const QString id = codecId(type);
        const int priority = codecPriority(id.toUtf8());
        type->enable(priority > 0);
        if (priority > 0)
            qCInfo(lcSip) << "codec" << id << "prio=" << priority;
        else
            qCInfo(lcSip) << "codec" << id << "prio=" << priority
                          << "(left disabled: it crashes this build's media thread)";
        ranked.emplace_back(priority, type);
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::list<std::shared_ptr<linphone::PayloadType>> ordered;
    for (const auto& entry : ranked)
        ordered.push_back(entry.second);
    m_core->setAudioPayloadTypes(ordered);
}

void SipEndpoint::startNetworkObserver()
{
    if (!QNetworkInformation::loadDefaultBackend() || !QNetworkInformation::instance()) {
        qCWarning(lcSip) << "QNetworkInformation: no backend, network-change observer disabled "
                            "(SIP will rely on PJSIP retry timer only)";
        return;
    }
    m_networkInfo = QNetworkInformation::instance();
    m_reachability = int(m_networkInfo->reachability());
    m_transportMedium = int(m_networkInfo->transportMedium());
    connect(m_networkInfo, &QNetworkInformation::reachabilityChanged, this,
            [this](QNetworkInformation::Reachability r) { onReachabilityChanged(int(r)); });
    if (m_networkInfo->supports(QNetworkInformation::Feature::TransportMedium)) {
        connect(m_networkInfo, &QNetworkInformation::transportMediumChanged, this,
                [this](QNetworkInformation::TransportMedium m) { onTransportMediumChanged(int(m)); });
        qCInfo(lcSip).nospace() << "network observer ready, initial reachability="
                                << m_reachability << " transport=" << m_transportMedium;
    } else {
        qCInfo(lcSip).nospace() << "network observer ready, initial reachability="
                                << m_reachability
                                << " (transport-medium tracking unsupported by backend)";
    }
}

void SipEndpoint::onReachabilityChanged(int reachability)
{
    const int old = m_reachability;
    m_reachability = reachability;
    qCInfo(lcSip) << "reachability changed:" << old << "->" << reachability;
    if (reachability == kReachabilityOnline && old != reachability)
        forceReconnect();
    // The system says the network is gone (only this machine or its local link is left; an
    // unknown state says nothing): each registration is put to the test at once rather than
    // when the stack next sends.
    if (old == kReachabilityOnline && reachability != kReachabilityUnknown
        && reachability < kReachabilitySite) {
        for (SipAccount* account : liveAccounts())
            account->verifyRegistration(QStringLiteral("network lost"));
    }
}

void SipEndpoint::onTransportMediumChanged(int medium)
{
    const int old = m_transportMedium;
    m_transportMedium = medium;
    qCInfo(lcSip) << "transport medium changed:" << old << "->" << medium;
    if (old != 0 && medium != 0 && old != medium)
        forceReconnect();
}

void SipEndpoint::forceReconnect()
{
    if (!m_started) {
        qCInfo(lcSip) << "forceReconnect: endpoint not started, skipping";
        return;
    }
    qCInfo(lcSip) << "forceReconnect: resetDns + handleIpChange + reRegister all accounts";
    std::list<std::string> servers;
    for (const QString& server : std::as_const(m_settings.nameservers))
        servers.push_back(server.toStdString());
    m_core->setDnsServers(servers);
    // The stack reports no status for it.
    qCInfo(lcSip) << "DNS resolver reset";
    // Dropping and restoring reachability closes the old connections and rebinds, as an IP
    // change needs.
    m_core->setNetworkReachable(false);
    m_core->setNetworkReachable(true);
    // Listening again, the stack dropped the socket API that lets its connections be watched.
    m_sockets->claimNewSockets();
    for (SipAccount* account : liveAccounts()) {
        if (!account->isRetiring())
            account->reRegister();
    }
    wake();
}

void SipEndpoint::reinstateCredentials(const SipAccount* leaving)
{
    for (SipAccount* account : liveAccounts()) {
        if (account != leaving)
            account->installCredentials();
    }
}

QList<SipAccount*> SipEndpoint::liveAccounts()
{
    QList<SipAccount*> live;
    m_accounts.removeAll(QPointer<SipAccount>());
    for (const QPointer<SipAccount>& account : std::as_const(m_accounts))
        live.append(account.data());
    return live;
}

SipAccount* SipEndpoint::createAccount(const QString& username, const QString& password,
                                       const QString& domain, const QString& proxy,
                                       const QString& displayName, int transport,
                                       int regTimeoutSec)
{
    auto* account = new SipAccount(this);
    account->configure(username, password, domain, proxy, displayName, transport, regTimeoutSec);
    m_accounts.removeAll(QPointer<SipAccount>());
    m_accounts.append(account);
    return account;
}

SipAccount* SipEndpoint::accountTakingCallsFor(const QString& user)
{
    if (user.isEmpty())
        return nullptr;
    for (SipAccount* account : liveAccounts()) {
        if (account->username() == user && account->takesCalls())
            return account;
    }
    return nullptr;
}

SipAccount* SipEndpoint::accountTakingCallsOn(const QString& line)
{
    for (SipAccount* account : liveAccounts()) {
        if (account->line() == line)
            return account->takesCalls() ? account : nullptr;
    }
    return nullptr;
}

void SipEndpoint::handleIncomingCall(const std::shared_ptr<linphone::Call>& call)
{
    // A call belongs to the signed-in account it names. The registrar puts in the request URI
    // the contact it routed the call to, and every account's contact carries a line of its
    // own: that decides first, and alone, as it tells apart two accounts of one user and names
    // the binding of an account that has gone (whose call is declined rather than rung at
    // whoever is signed in now). Without a line, To decides when it holds an account's own
    // number; a gateway leaves the dialled number there, and a forwarded call the number first
    // called, so otherwise the user in the request URI does (when its start was seen). A call
    // for a user who signed out, whose account is retiring or whose registration outlived its
    // un-REGISTER at the registrar, is declined; so is a call whose account cannot be told.
    const std::shared_ptr<const linphone::CallLog> log = call->getCallLog();
    // The branch of its top Via names the transaction: forked branches of one call share
    // their Call-ID, not their request URI.
    const std::shared_ptr<const linphone::CallParams> remote = call->getRemoteParams();
    const ReceivedInvites::RequestUri requestUri = m_logSink && log
        ? m_logSink->takeRequestUri(
            QString::fromStdString(log->getCallId()),
            ReceivedInvites::branchOf(remote ? QString::fromStdString(remote->getCustomHeader("Via"))
                                             : QString()))
        : ReceivedInvites::RequestUri();
    const QString line = requestUri.parameter(QLatin1String(SipAccount::kLineParameter));
    SipAccount* target = nullptr;
    if (!line.isEmpty()) {
        target = accountTakingCallsOn(line);
        if (target)
            qCInfo(lcSip) << "incoming call: its request URI carries the line of the account";
    } else {
        const std::shared_ptr<const linphone::Address> to = call->getToAddress();
        target = accountTakingCallsFor(to ? QString::fromStdString(to->getUsername()) : QString());
        if (!target && !requestUri.whole)
            qCWarning(lcSip) << "incoming call: its request URI was not seen";
        const auto requestAddress = requestUri.whole
            ? linphone::Factory::get()->createAddress(requestUri.text.toStdString())
            : nullptr;
        if (!target && requestAddress)
            target = accountTakingCallsFor(QString::fromStdString(requestAddress->getUsername()));
    }
    if (target) {
        target->takeIncomingCall(call);
        return;
    }
    qCWarning(lcSip) << "incoming call declined (480): its request URI is not the signed-in"
                        " account's";
    call->decline(linphone::Reason::TemporarilyUnavailable);
}

void SipEndpoint::noteCall(const std::shared_ptr<linphone::Call>& call, bool released)
{
    const auto known = std::find(m_unreleasedCalls.begin(), m_unreleasedCalls.end(), call);
    if (released && known != m_unreleasedCalls.end())
        m_unreleasedCalls.erase(known);
    else if (!released && known == m_unreleasedCalls.end())
        m_unreleasedCalls.push_back(call);
}

void SipEndpoint::iterate()
{
    if (!m_core)
        return;
    m_sockets->claimNewSockets();
    m_core->iterate();
    ++m_iterations;
    settle();
    // A call hung up is out of the stack's list before its BYE is answered.
    const bool calls = m_core->getCallsNb() > 0 || !m_unreleasedCalls.empty();
    const std::list<std::shared_ptr<linphone::Account>> accounts = m_core->getAccountList();
    if (calls || !accounts.empty()) {
        m_restAfter.setRemainingTime(kWindDownMs);
    } else if (m_restAfter.hasExpired()) {
        m_iterateTimer.stop();
        m_turns.rest();
        return;
    }
    const bool busy = calls || std::any_of(accounts.begin(), accounts.end(), [](const auto& account) {
        return account->getState() == linphone::RegistrationState::Progress;
    });
    if (m_sockets->takeOpened())
        m_stirred.setRemainingTime(kQuietAfterMs);
    const bool mayGoQuiet = !busy && !accounts.empty() && canGoQuiet();
    // Only a quiet stack relies on its sockets alone: the connections it accepted meanwhile
    // are looked for then, not at every quick turn.
    if (mayGoQuiet) {
        const std::shared_ptr<const linphone::Transports> ports = m_core->getTransportsUsed();
        m_sockets->watchPorts({ports->getTcpPort()});
    }
    // Whatever the stack left unread is taken at its next turn, not by waking it at once.
    const bool pending = m_sockets->hasPending();
    if (!pending)
        m_sockets->rearm();
    m_quiet = mayGoQuiet && !pending;
    const int interval = busy ? kBusyIterateMs : m_quiet ? quietInterval(accounts) : kIdleIterateMs;
    if (m_iterateTimer.interval() != interval)
        m_iterateTimer.setInterval(interval);
    m_turns.due(SipLogSink::clockMs(), interval);
}

int SipEndpoint::quietInterval(const std::list<std::shared_ptr<linphone::Account>>& accounts) const
{
    if (m_quietIntervalMs > 0)
        return m_quietIntervalMs;
    int interval = kQuietIterateMs;
    for (const auto& account : accounts) {
        const int expiresSec = account->getParams()->getExpires();
        if (expiresSec > 0)
            interval = std::min(interval, expiresSec * 1000 / kQuietShareOfExpiry);
    }
    return std::max(interval, kIdleIterateMs);
}

bool SipEndpoint::canGoQuiet()
{
    if (!m_sockets || !m_sockets->isWatching() || !m_stirred.hasExpired()
        || !m_settlingActions.isEmpty())
        return false;
    const QList<SipAccount*> accounts = liveAccounts();
    return std::none_of(accounts.begin(), accounts.end(),
                        [](SipAccount* account) { return account->isRetiring(); });
}

void SipEndpoint::onSocketActivity()
{
    if (!m_iterateTimer.isActive())
        return;
    m_stirred.setRemainingTime(kQuietAfterMs);
    iterate();
}

void SipEndpoint::setQuietInterval(int ms)
{
    m_quietIntervalMs = ms;
    if (m_quiet && m_iterateTimer.isActive())
        m_iterateTimer.setInterval(quietInterval(m_core->getAccountList()));
}

void SipEndpoint::wake()
{
    if (!m_started)
        return;
    if (m_restAfter.remainingTime() < kSettleMs)
        m_restAfter.setRemainingTime(kSettleMs);
    m_stirred.setRemainingTime(kQuietAfterMs);
    if (m_iterateTimer.interval() != kBusyIterateMs)
        m_iterateTimer.setInterval(kBusyIterateMs);
    if (!m_iterateTimer.isActive())
        m_iterateTimer.start();
    m_turns.due(SipLogSink::clockMs(), kBusyIterateMs);
}

void SipEndpoint::addSecret(const QString& secret)
{
    if (m_logSink)
        m_logSink->addSecret(secret);
}

void SipEndpoint::removeSecret(const QString& secret)
{
    if (m_logSink)
        m_logSink->removeSecret(secret);
}

QString SipEndpoint::takeTlsFailure()
{
    return m_logSink ? m_logSink->takeTlsFailure() : QString();
}

bool SipEndpoint::heardSince(qint64 clockMs) const
{
    return m_logSink && m_logSink->lastHeardMs() > clockMs;
}

bool SipEndpoint::timedOutSince(qint64 clockMs) const
{
    return m_logSink && m_logSink->lastTimedOutMs() > clockMs;
}

qint64 SipEndpoint::stalledMs() const
{
    return m_turns.stalledMs(SipLogSink::clockMs());
}

qint64 SipEndpoint::heardClockMs()
{
    return SipLogSink::clockMs();
}

void SipEndpoint::reopenLog()
{
    if (m_logSink)
        m_logSink->reopen();
}

void SipEndpoint::afterSettling(QObject* context, std::function<void()> action)
{
    m_settlingActions.append({QPointer<QObject>(context), std::move(action)});
    // Calls already hung up count too: the stack still logs their ending (the BYE's answer or
    // its time-out) until they are released.
    m_settlingCalls.insert(m_settlingCalls.end(), m_unreleasedCalls.begin(), m_unreleasedCalls.end());
    m_settleBy.setRemainingTime(kWindDownMs);
    settle();
    if (!m_settlingActions.isEmpty())
        wake();
}

void SipEndpoint::settle()
{
    if (m_settlingActions.isEmpty())
        return;
    const auto released = [](const std::shared_ptr<linphone::Call>& call) {
        return call->getState() == linphone::Call::State::Released;
    };
    m_settlingCalls.erase(std::remove_if(m_settlingCalls.begin(), m_settlingCalls.end(), released),
                          m_settlingCalls.end());
    const QList<SipAccount*> accounts = liveAccounts();
    const bool retiring = std::any_of(accounts.begin(), accounts.end(),
                                      [](SipAccount* account) { return account->isRetiring(); });
    if (m_started && (retiring || !m_settlingCalls.empty()) && !m_settleBy.hasExpired())
        return;
    m_settlingCalls.clear();
    const auto actions = std::exchange(m_settlingActions, {});
    for (const auto& [context, action] : actions) {
        if (context)
            action();
    }
}

void SipEndpoint::shutdown()
{
    if (!m_started)
        return;
    if (m_networkInfo) {
        disconnect(m_networkInfo, nullptr, this, nullptr);
        m_networkInfo = nullptr;
    }
    const QList<SipAccount*> accounts = liveAccounts();
    for (SipAccount* account : accounts)
        delete account;
    m_settlingActions.clear();
    m_settlingCalls.clear();
    m_unreleasedCalls.clear();
    m_iterateTimer.stop();
    m_core->stop();
    m_core->removeListener(m_coreListener);
    m_systemInputDevice.clear();
    m_systemOutputDevice.clear();
    m_core.reset();
    m_sockets.reset();
    m_logSink->detach();
    m_started = false;
    Q_EMIT startedChanged();
}

// ---------------------------------------------------------------- sound device and tones

void SipEndpoint::acquireAudio()
{
    if (!m_started)
        return;
    QMutexLocker lock(&m_audioMutex);
    if (m_audioRefCount++ == 0) {
        applyAudioDevices();
        qCInfo(lcSip) << "audio device acquired (refcount=1)";
    }
}

void SipEndpoint::releaseAudio()
{
    if (!m_started)
        return;
    QMutexLocker lock(&m_audioMutex);
    if (m_audioRefCount == 0)
        return;
    if (--m_audioRefCount == 0) {
        // The stack closes the sound card itself once no call stream is left.
        qCInfo(lcSip) << "audio device released (refcount=0, back to null)";
    }
}

void SipEndpoint::applyAudioDevices()
{
    if (!m_started)
        return;
    const std::list<std::shared_ptr<linphone::AudioDevice>> devices =
        m_core->getExtendedAudioDevices();
    auto at = [&devices](int id) -> std::shared_ptr<linphone::AudioDevice> {
        if (id < 0 || id >= int(devices.size()))
            return nullptr;
        return *std::next(devices.begin(), id);
    };
    if (m_inputDeviceId >= 0) {
        if (auto device = at(m_inputDeviceId)) {
            m_core->setDefaultInputAudioDevice(device);
            m_core->setInputAudioDevice(device);
        } else {
            qCWarning(lcSip) << "setCaptureDev failed:" << "no device with id" << m_inputDeviceId;
        }
    }
    if (m_outputDeviceId >= 0) {
        if (auto device = at(m_outputDeviceId)) {
            m_core->setDefaultOutputAudioDevice(device);
            m_core->setOutputAudioDevice(device);
        } else {
            qCWarning(lcSip) << "setPlaybackDev failed:" << "no device with id" << m_outputDeviceId;
        }
    }
}

bool SipEndpoint::setInputDevice(int id)
{
    return setDevice(true, id);
}

bool SipEndpoint::setOutputDevice(int id)
{
    return setDevice(false, id);
}

bool SipEndpoint::setDevice(bool input, int id)
{
    if (!m_started)
        return false;
    (input ? m_inputDeviceId : m_outputDeviceId) = id;
    const auto devices = m_core->getExtendedAudioDevices();
    const bool known = id >= 0 && id < int(devices.size());
    std::shared_ptr<linphone::AudioDevice> device = known ? *std::next(devices.begin(), id) : nullptr;
    if (id < 0) {
        // The system's default device again.
        const std::string& systemId = input ? m_systemInputDevice : m_systemOutputDevice;
        for (const auto& candidate : devices) {
            if (candidate->getId() == systemId)
                device = candidate;
        }
    }
    // The default for the next call is set now; it opens nothing.
    if (device) {
        if (input)
            m_core->setDefaultInputAudioDevice(device);
        else
            m_core->setDefaultOutputAudioDevice(device);
    }
    QMutexLocker lock(&m_audioMutex);
    if (m_audioRefCount == 0)
        return true;
    if (!device) {
        if (id < 0)
            return true;
        qCWarning(lcSip) << (input ? "setCaptureDev failed:" : "setPlaybackDev failed:")
                         << "no device with id" << id;
        return false;
    }
    if (input)
        m_core->setInputAudioDevice(device);
    else
        m_core->setOutputAudioDevice(device);
    return true;
}

int SipEndpoint::currentInputDeviceId()
{
    return currentDeviceId(true);
}

int SipEndpoint::currentOutputDeviceId()
{
    return currentDeviceId(false);
}

int SipEndpoint::currentDeviceId(bool input)
{
    if (!m_started)
        return -1;
    const auto capability = input ? linphone::AudioDevice::Capabilities::CapabilityRecord
                                  : linphone::AudioDevice::Capabilities::CapabilityPlay;
    std::shared_ptr<const linphone::AudioDevice> current =
        input ? m_core->getInputAudioDevice() : m_core->getOutputAudioDevice();
    if (!current)
        current = input ? m_core->getDefaultInputAudioDevice()
                        : m_core->getDefaultOutputAudioDevice();
    const auto devices = m_core->getExtendedAudioDevices();
    int position = 0;
    int firstCapable = -1;
    for (const auto& device : devices) {
        if (current && device->getId() == current->getId())
            return position;
        if (firstCapable < 0 && device->hasCapability(capability))
            firstCapable = position;
        ++position;
    }
    return firstCapable;
}

QVariantList SipEndpoint::audioDevices()
{
    QVariantList list;
    if (!m_started)
        return list;
    int position = 0;
    for (const auto& device : m_core->getExtendedAudioDevices()) {
        list.append(QVariantMap{
            {QStringLiteral("id"), position++},
            {QStringLiteral("name"), QString::fromStdString(device->getDeviceName())},
            {QStringLiteral("input"),
             device->hasCapability(linphone::AudioDevice::Capabilities::CapabilityRecord)},
            {QStringLiteral("output"),
             device->hasCapability(linphone::AudioDevice::Capabilities::CapabilityPlay)},
            {QStringLiteral("driver"), QString::fromStdString(device->getDriverName())},
        });
    }
    return list;
}

void SipEndpoint::playDtmfTone(const QString& digit)
{
    if (!m_started || digit.isEmpty())
        return;
    const char key = digit.at(0).toLatin1();
    if (!((key >= '0' && key <= '9') || key == '*' || key == '#'))
        return;
    // The tone goes to the sound device only while a call holds it; with no call the device
    // stays closed and the key is silent.
    QMutexLocker lock(&m_audioMutex);
    if (m_audioRefCount == 0)
        return;
    m_core->playDtmf(key, 80);
}

} // namespace ztl

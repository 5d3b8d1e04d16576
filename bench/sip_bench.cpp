// SIP benchmarks against the loopback rig (run through bench/sip_bench.sh):
//  - call setup, INVITE to connected with mandatory SRTP, through SipAccount/SipCall and with
//    the bare SIP library: both in one process, calls alternating between the two, each call
//    started clean (a pause after the last one, so the relay has let its allocation go) and
//    both driven and watched alike (the core iterated every 20 ms from the Qt event loop, the
//    call's state looked at every 5 ms); medians, and the ratio of each pair with its spread;
//  - idle cost of the started endpoint with one registered account, and of the bare library
//    iterated at the endpoint's idle cadence: CPU share, RSS, wake-ups (the process's
//    voluntary context switches, every thread) and the endpoint's turns of the stack per
//    second;
//  - incoming calls to the idle registered endpoint: from the bare library's INVITE leaving
//    (its call in OutgoingProgress) to the endpoint's incoming call (ringing), after each
//    pause.
//
//   sip_bench [CALLS [PAUSE_MS]]     defaults: 15 calls each, 3000 ms between calls
#include "sip/SipAccount.h"
#include "sip/SipCall.h"
#include "sip/SipEndpoint.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <linphone++/linphone.hh>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace ztl;

namespace {

constexpr int kIdleSeconds = 10;
// The endpoint's cadences: while a registration or call is in progress, and otherwise.
constexpr int kBusyIterateMs = 20;
constexpr int kIdleIterateMs = 100;
const QString kProxy = QStringLiteral("tls://localhost:5071");
const QString kCallee = QStringLiteral("sip:1001@rig.test");

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec
        + usage.ru_stime.tv_usec / 1e6;
}

long wakeUps()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw;
}

long rssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// The value below which the given share of the sorted values lies (nearest rank).
double quantile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t rank = size_t(share * double(values.size() - 1) + 0.5);
    return values[std::min(rank, values.size() - 1)];
}

// Runs the event loop until done() holds (looked at every 5 ms) or the time is up.
bool waitFor(const std::function<bool()>& done, int timeoutMs)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    poll.start(5);
    loop.exec();
    return done();
}

// Runs the event loop for a while, doing nothing else.
void idleFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct IdleCost
{
    double cpuShare;
    double wakeUpsPerSecond;
    double turnsPerSecond;
};

IdleCost idleCost(const SipEndpoint* endpoint)
{
    const double cpu0 = cpuSeconds();
    const long wakeUps0 = wakeUps();
    const quint64 turns0 = endpoint ? endpoint->iterations() : 0;
    QElapsedTimer idle;
    idle.start();
    idleFor(kIdleSeconds * 1000);
    const double seconds = idle.nsecsElapsed() / 1e9;
    return {(cpuSeconds() - cpu0) / seconds * 100.0, (wakeUps() - wakeUps0) / seconds,
            endpoint ? (endpoint->iterations() - turns0) / seconds : 0.0};
}

SipEndpoint::Settings rigSettings()
{
    SipEndpoint::Settings settings;
    settings.stunHost = qEnvironmentVariable("ZTL_STUN_HOST");
    settings.turnUser = qEnvironmentVariable("ZTL_TURN_USER");
    settings.turnPassword = qEnvironmentVariable("ZTL_TURN_PASSWORD");
    settings.extraCaFile = qEnvironmentVariable("ZTL_EXTRA_CA_FILE");
    settings.nameservers = {QStringLiteral("127.0.0.1")};
    return settings;
}

// One call through the program's classes; its set-up time in ms, or a negative value.
double wrappedCall(SipEndpoint& endpoint, SipAccount* account)
{
    QElapsedTimer timer;
    timer.start();
    SipCall* call = account->makeCall(kCallee);
    const bool connected = waitFor([call] { return call->state() >= SipCall::Confirmed; }, 10000)
        && call->state() == SipCall::Confirmed;
    const double setup = connected ? timer.nsecsElapsed() / 1e6 : -1.0;
    call->hangup();
    waitFor([call] { return call->state() == SipCall::Disconnected; }, 10000);
    delete call;
    waitFor([&endpoint] { return endpoint.core()->getCallsNb() == 0; }, 5000);
    return setup;
}

// The same call with the bare library, as a second user of the rig (1003) on ports of its own:
// same transports, trust, NAT policy, codecs and SRTP rule; the core iterated by a timer of the
// endpoint's cadences.
class BareCore
{
public:
    explicit BareCore(const SipEndpoint::Settings& settings)
    {
        auto factory = linphone::Factory::get();
        const std::string prefix = (m_dir.path() + QLatin1Char('/')).toStdString();
        factory->setDataDir(prefix);
        factory->setConfigDir(prefix);
        factory->setMspluginsDir(m_dir.path().toStdString());
        auto config = factory->createConfigFromString("");
        config->setInt("sip", "auto_net_state_mon", 0);
        m_core = factory->createCoreWithConfig(config, nullptr);
        m_core->setDnsServers({"127.0.0.1"});
        auto nat = m_core->createNatPolicy();
        nat->setStunServer(SipEndpoint::turnServer(settings.stunHost).toStdString());
        nat->setStunServerUsername(settings.turnUser.toStdString());
        nat->enableStun(true);
        nat->enableTurn(true);
        nat->enableUdpTurnTransport(true);
        nat->enableIce(true);
        m_core->setNatPolicy(nat);
        m_core->addAuthInfo(factory->createAuthInfo(settings.turnUser.toStdString(), "",
                                                    settings.turnPassword.toStdString(), "", "",
                                                    ""));
        m_core->setMediaEncryption(linphone::MediaEncryption::SRTP);
        m_core->setMediaEncryptionMandatory(true);
        m_core->setRing("");
        m_core->setRingback("");
        m_core->setAudioPort(7278);
        auto transports = factory->createTransports();
        transports->setTlsPort(5063);
        transports->setTcpPort(-1);
        transports->setUdpPort(0);
        m_core->setTransports(transports);
        m_core->verifyServerCertificates(true);
        m_core->verifyServerCn(true);
        QFile ca(settings.extraCaFile);
        if (ca.open(QIODevice::ReadOnly))
            m_core->setRootCaData(ca.readAll().toStdString());
        m_core->start();
        m_core->setNetworkReachable(true);

        QObject::connect(&m_iterate, &QTimer::timeout, [this] {
            m_core->iterate();
            const bool busy = m_core->getCallsNb() > 0 || !m_account
                || m_account->getState() == linphone::RegistrationState::Progress;
            m_iterate.setInterval(busy ? kBusyIterateMs : kIdleIterateMs);
        });
        m_iterate.start(kBusyIterateMs);

        auto params = m_core->createAccountParams();
        params->setIdentityAddress(factory->createAddress("sip:1003@rig.test;transport=tls"));
        params->setServerAddress(factory->createAddress("sip:localhost:5071;transport=tls"));
        params->enableOutboundProxy(true);
        params->setExpires(60);
        params->enableRegister(true);
        m_core->addAuthInfo(factory->createAuthInfo("1003", "", "pw1003", "", "rig.test",
                                                    "rig.test"));
        m_account = m_core->createAccount(params);
        m_core->addAccount(m_account);
        m_core->setDefaultAccount(m_account);
    }

    ~BareCore()
    {
        m_core->removeAccount(m_account);
        waitFor([] { return false; }, 300);
        m_iterate.stop();
        m_core->stop();
    }

    // The codecs the endpoint offers, in its order, so both sides offer the same.
    void offerCodecsOf(const std::shared_ptr<linphone::Core>& endpointCore)
    {
        const auto key = [](const std::shared_ptr<linphone::PayloadType>& type) {
            return type->getMimeType() + '/' + std::to_string(type->getClockRate()) + '/'
                + std::to_string(type->getChannels());
        };
        const std::list<std::shared_ptr<linphone::PayloadType>> ours = m_core->getAudioPayloadTypes();
        std::list<std::shared_ptr<linphone::PayloadType>> ordered;
        for (const auto& wanted : endpointCore->getAudioPayloadTypes()) {
            for (const auto& type : ours) {
                if (key(type) == key(wanted)) {
                    type->enable(wanted->enabled());
                    ordered.push_back(type);
                }
            }
        }
        m_core->setAudioPayloadTypes(ordered);
    }

    bool registered() const
    {
        return m_account->getState() == linphone::RegistrationState::Ok;
    }

    // A call to the endpoint's account: ms from its INVITE leaving to the endpoint's ringing;
    // the endpoint declines it. Negative when it did not ring.
    double callInto(SipAccount* account)
    {
        using S = linphone::Call::State;
        SipCall* incoming = nullptr;
        const QMetaObject::Connection ringing = QObject::connect(
            account, &SipAccount::incomingCall, [&incoming](SipCall* call) { incoming = call; });
        auto params = m_core->createCallParams(nullptr);
        params->setMediaEncryption(linphone::MediaEncryption::SRTP);
        params->enableVideo(false);
        auto call = m_core->inviteAddressWithParams(
            linphone::Factory::get()->createAddress("sip:1000@rig.test"), params);
        if (!call)
            return -1.0;
        m_iterate.setInterval(kBusyIterateMs);
        QElapsedTimer sent;
        waitFor([&] { return call->getState() != S::OutgoingInit; }, 10000);
        sent.start();
        const bool rang = waitFor([&] { return incoming != nullptr; }, 10000);
        const double latency = rang ? sent.nsecsElapsed() / 1e6 : -1.0;
        QObject::disconnect(ringing);
        if (rang)
            incoming->hangup();
        waitFor([this] { return m_core->getCallsNb() == 0; }, 5000);
        return latency;
    }

    double call()
    {
        using S = linphone::Call::State;
        auto factory = linphone::Factory::get();
        QElapsedTimer timer;
        timer.start();
        auto params = m_core->createCallParams(nullptr);
        params->setMediaEncryption(linphone::MediaEncryption::SRTP);
        params->enableVideo(false);
        auto call =
            m_core->inviteAddressWithParams(factory->createAddress(kCallee.toStdString()), params);
        if (!call)
            return -1.0;
        // As the endpoint does for a new call: the busy cadence at once.
        if (m_iterate.interval() != kBusyIterateMs)
            m_iterate.setInterval(kBusyIterateMs);
        const auto ended = [&call] {
            const S s = call->getState();
            return s == S::End || s == S::Error || s == S::Released;
        };
        const bool connected = waitFor([&] {
            const S s = call->getState();
            return s == S::Connected || s == S::StreamsRunning || ended();
        }, 10000) && !ended();
        const double setup = connected ? timer.nsecsElapsed() / 1e6 : -1.0;
        call->terminate();
        waitFor([this] { return m_core->getCallsNb() == 0; }, 5000);
        return setup;
    }

private:
    QTemporaryDir m_dir;
    std::shared_ptr<linphone::Core> m_core;
    std::shared_ptr<linphone::Account> m_account;
    QTimer m_iterate;
};

void printSetups(const char* name, const std::vector<double>& setups)
{
    std::printf("  %-24s median %6.1f ms, middle half %6.1f-%6.1f, all %6.1f-%6.1f (%zu calls)\n",
                name, quantile(setups, 0.5), quantile(setups, 0.25), quantile(setups, 0.75),
                quantile(setups, 0.0), quantile(setups, 1.0), setups.size());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("RIG_RUN")) {
        std::printf("run through bench/sip_bench.sh (needs the SIP rig)\n");
        return 2;
    }
    const QStringList args = app.arguments();
    const int calls = args.size() > 1 ? args.at(1).toInt() : 15;
    const int pauseMs = args.size() > 2 ? args.at(2).toInt() : 3000;
    const SipEndpoint::Settings settings = rigSettings();

    auto endpoint = std::make_unique<SipEndpoint>(settings);
    if (!endpoint->start())
        return 1;
    SipAccount* account =
        endpoint->createAccount("1000", "pw1000", "rig.test", kProxy, "Bench", 0, 60);
    account->registerToServer();
    if (!waitFor([account] { return account->registrationState() == SipAccount::Registered; },
                 10000)) {
        std::printf("account did not register\n");
        return 1;
    }
    // Idle: registered, no call, nothing else in the process; let the stack settle first.
    idleFor(3000);
    const IdleCost cost = idleCost(endpoint.get());
    std::printf("idle, SipEndpoint + registered SipAccount: cpu %.3f %% of one core over %d s "
                "(target <= 0.3 %%), rss %ld kB, %.1f wake-ups/s, %.1f turns of the stack/s\n",
                cost.cpuShare, kIdleSeconds, rssKb(), cost.wakeUpsPerSecond, cost.turnsPerSecond);

    auto bare = std::make_unique<BareCore>(settings);
    bare->offerCodecsOf(endpoint->core());
    if (!waitFor([&bare] { return bare->registered(); }, 10000)) {
        std::printf("bare account did not register\n");
        return 1;
    }
    std::vector<double> ringing;
    for (int i = 0; i < calls; ++i) {
        idleFor(pauseMs);
        const double latency = bare->callInto(account);
        if (latency >= 0)
            ringing.push_back(latency);
    }
    std::printf("incoming call to the idle endpoint (INVITE sent -> ringing, %d ms before each):\n",
                pauseMs);
    printSetups("ringing", ringing);

    std::vector<double> wrapped;
    std::vector<double> library;
    std::vector<double> ratios;
    for (int i = 0; i < calls; ++i) {
        // Each pair starts with the other path in turn, so neither always comes first.
        double pair[2] = {-1.0, -1.0};
        for (int turn = 0; turn < 2; ++turn) {
            idleFor(pauseMs);
            if ((turn == 0) == (i % 2 == 0))
                pair[0] = wrappedCall(*endpoint, account);
            else
                pair[1] = bare->call();
        }
        std::printf("  pair %2d: SipAccount/SipCall %7.1f ms, bare library %7.1f ms\n", i + 1,
                    pair[0], pair[1]);
        if (pair[0] > 0)
            wrapped.push_back(pair[0]);
        if (pair[1] > 0)
            library.push_back(pair[1]);
        if (pair[0] > 0 && pair[1] > 0)
            ratios.push_back(pair[0] / pair[1]);
    }

    std::printf("call setup (INVITE -> connected, SRTP, %d calls each, %d ms before each):\n",
                calls, pauseMs);
    printSetups("SipAccount/SipCall", wrapped);
    printSetups("bare library", library);
    if (!ratios.empty())
        std::printf("  ratio per pair (program / bare): median %.2f, middle half %.2f-%.2f, "
                    "all %.2f-%.2f (target <= 1.2)\n",
                    quantile(ratios, 0.5), quantile(ratios, 0.25), quantile(ratios, 0.75),
                    quantile(ratios, 0.0), quantile(ratios, 1.0));

    // The bare library's own floor, alone in the process, iterated at the endpoint's idle
    // cadence.
    endpoint.reset();
    idleFor(2000);
    const IdleCost bareCost = idleCost(nullptr);
    std::printf("idle, bare library iterated every %d ms: cpu %.3f %% of one core, %.1f "
                "wake-ups/s\n",
                kIdleIterateMs, bareCost.cpuShare, bareCost.wakeUpsPerSecond);
    return 0;
}

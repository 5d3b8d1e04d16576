// SIP benchmarks against the loopback rig (run through bench/sip_bench.sh):
//  - call setup, INVITE to connected with mandatory SRTP, through SipAccount/SipCall and with
//    the bare SIP library in the same run: medians and their ratio;
//  - idle cost of the started endpoint with one registered account: CPU share and RSS.
#include "sip/SipAccount.h"
#include "sip/SipCall.h"
#include "sip/SipEndpoint.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <linphone++/linphone.hh>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace ztl;

namespace {

constexpr int kCalls = 10;
constexpr int kIdleSeconds = 10;
const QString kProxy = QStringLiteral("tls://localhost:5071");
const QString kCallee = QStringLiteral("sip:1001@rig.test");

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec
        + usage.ru_stime.tv_usec / 1e6;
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

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// Runs the event loop until done() holds (checked every 5 ms) or the time is up.
bool waitFor(const std::function<bool()>& done, int timeoutMs)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    if (done())
        return true;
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

// Through the product's classes.
std::vector<double> wrappedCallSetups(SipEndpoint& endpoint, SipAccount* account)
{
    std::vector<double> setups;
    for (int i = 0; i < kCalls; ++i) {
        QElapsedTimer timer;
        timer.start();
        SipCall* call = account->makeCall(kCallee);
        if (!waitFor([call] { return call->state() >= SipCall::Confirmed; }, 10000)
            || call->state() != SipCall::Confirmed) {
            std::printf("wrapped call %d did not connect\n", i);
            return setups;
        }
        setups.push_back(timer.nsecsElapsed() / 1e6);
        call->hangup();
        waitFor([call] { return call->state() == SipCall::Disconnected; }, 10000);
        delete call;
        waitFor([&endpoint] { return endpoint.core()->getCallsNb() == 0; }, 5000);
        idleFor(300);
    }
    return setups;
}

// The same call with the bare library: same transports, trust, NAT policy and SRTP rule.
std::vector<double> bareCallSetups(const SipEndpoint::Settings& settings)
{
    std::vector<double> setups;
    QTemporaryDir dir;
    auto factory = linphone::Factory::get();
    const std::string prefix = (dir.path() + QLatin1Char('/')).toStdString();
    factory->setDataDir(prefix);
    factory->setConfigDir(prefix);
    factory->setMspluginsDir(dir.path().toStdString());
    auto config = factory->createConfigFromString("");
    config->setInt("sip", "auto_net_state_mon", 0);
    auto core = factory->createCoreWithConfig(config, nullptr);
    core->setDnsServers({"127.0.0.1"});
    auto nat = core->createNatPolicy();
    nat->setStunServer(settings.stunHost.toStdString());
    nat->setStunServerUsername(settings.turnUser.toStdString());
    nat->enableStun(true);
    nat->enableTurn(true);
    nat->enableUdpTurnTransport(true);
    nat->enableIce(true);
    core->setNatPolicy(nat);
    core->addAuthInfo(factory->createAuthInfo(settings.turnUser.toStdString(), "",
                                              settings.turnPassword.toStdString(), "", "", ""));
    core->setMediaEncryption(linphone::MediaEncryption::SRTP);
    core->setMediaEncryptionMandatory(true);
    core->setRing("");
    core->setRingback("");
    auto transports = factory->createTransports();
    transports->setTlsPort(5061);
    transports->setTcpPort(-1);
    transports->setUdpPort(0);
    core->setTransports(transports);
    core->verifyServerCertificates(true);
    core->verifyServerCn(true);
    QFile ca(settings.extraCaFile);
    ca.open(QIODevice::ReadOnly);
    core->setRootCaData(ca.readAll().toStdString());
    core->start();
    core->setNetworkReachable(true);

    auto params = core->createAccountParams();
    params->setIdentityAddress(factory->createAddress("sip:1000@rig.test;transport=tls"));
    params->setServerAddress(factory->createAddress("sip:localhost:5071;transport=tls"));
    params->enableOutboundProxy(true);
    params->setExpires(60);
    params->enableRegister(true);
    auto account = core->createAccount(params);
    core->addAuthInfo(factory->createAuthInfo("1000", "", "pw1000", "", "rig.test", "rig.test"));
    core->addAccount(account);
    core->setDefaultAccount(account);

    auto spin = [&core](const std::function<bool()>& done, int timeoutMs) {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < timeoutMs) {
            core->iterate();
            QThread::msleep(20);
        }
        return done();
    };
    if (!spin([&] { return account->getState() == linphone::RegistrationState::Ok; }, 10000)) {
        std::printf("bare account did not register\n");
        return setups;
    }
    {
        // The library's own idle floor, driven at the endpoint's idle cadence.
        const double cpu0 = cpuSeconds();
        QElapsedTimer idle;
        idle.start();
        while (idle.elapsed() < kIdleSeconds * 1000) {
            core->iterate();
            QThread::msleep(100);
        }
        std::printf("idle, bare library iterated every 100 ms: cpu %.3f %% of one core\n",
                    (cpuSeconds() - cpu0) / (idle.nsecsElapsed() / 1e9) * 100.0);
    }
    for (int i = 0; i < kCalls; ++i) {
        QElapsedTimer timer;
        timer.start();
        auto callParams = core->createCallParams(nullptr);
        callParams->setMediaEncryption(linphone::MediaEncryption::SRTP);
        callParams->enableVideo(false);
        auto call = core->inviteAddressWithParams(factory->createAddress(kCallee.toStdString()),
                                                  callParams);
        using S = linphone::Call::State;
        auto connected = [&call] {
            const S s = call->getState();
            return s == S::Connected || s == S::StreamsRunning || s == S::End || s == S::Error
                || s == S::Released;
        };
        if (!call || !spin(connected, 10000) || call->getState() == S::End
            || call->getState() == S::Error || call->getState() == S::Released) {
            std::printf("bare call %d did not connect\n", i);
            break;
        }
        setups.push_back(timer.nsecsElapsed() / 1e6);
        call->terminate();
        spin([&core] { return core->getCallsNb() == 0; }, 5000);
        spin([] { return false; }, 300);
    }
    core->removeAccount(account);
    spin([] { return false; }, 300);
    core->stop();
    return setups;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("RIG_RUN")) {
        std::printf("run through bench/sip_bench.sh (needs the SIP rig)\n");
        return 2;
    }
    const SipEndpoint::Settings settings = rigSettings();
    std::vector<double> wrapped;
    {
        SipEndpoint endpoint(settings);
        if (!endpoint.start())
            return 1;
        SipAccount* account =
            endpoint.createAccount("1000", "pw1000", "rig.test", kProxy, "Bench", 0, 60);
        account->registerToServer();
        if (!waitFor([account] { return account->registrationState() == SipAccount::Registered; },
                     10000)) {
            std::printf("account did not register\n");
            return 1;
        }

        // Idle: registered, no call; let the stack settle first.
        idleFor(2000);
        const double cpu0 = cpuSeconds();
        QElapsedTimer idle;
        idle.start();
        idleFor(kIdleSeconds * 1000);
        const double cpuShare = (cpuSeconds() - cpu0) / (idle.nsecsElapsed() / 1e9) * 100.0;
        std::printf("idle, SipEndpoint + registered SipAccount: cpu %.3f %% of one core over %d s (target <= 0.3 %%), rss %ld kB\n",
                    cpuShare, kIdleSeconds, rssKb());

        wrapped = wrappedCallSetups(endpoint, account);
    }
    const std::vector<double> bare = bareCallSetups(settings);

    const double wrappedMedian = median(wrapped);
    const double bareMedian = median(bare);
    std::printf("call setup (INVITE -> connected, SRTP, %d calls each):\n", kCalls);
    std::printf("  SipAccount/SipCall median %.1f ms (%zu calls)\n", wrappedMedian, wrapped.size());
    std::printf("  bare library       median %.1f ms (%zu calls)\n", bareMedian, bare.size());
    if (bareMedian > 0)
        std::printf("  ratio %.2f (target <= 1.2)\n", wrappedMedian / bareMedian);
    return 0;
}

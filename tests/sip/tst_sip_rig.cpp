// The SIP user agent against real peers: the rig's registrar (TLS and TCP, digest auth) and
// its two auto-answering far ends with mandatory SRTP, audio on virtual sound devices.
#include "FarEnd.h"
#include "LinkCut.h"
#include "RigPeer.h"
#include "WireKeys.h"
#include "app/App.h"
#include "app/FileLogger.h"
#include "sip/FarEndWatch.h"
#include "sip/SipAccount.h"
#include "sip/SipCall.h"
#include "sip/SipEndpoint.h"
#include "tests/support/DesktopSink.h"
#include "tests/support/LogCapture.h"
#include "viewmodels/SupportController.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QObject>
#include <QProcess>
#include <QPointer>
#include <QRegularExpression>
#include <QtTest>

#include <linphone++/linphone.hh>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

using namespace ztl;

namespace {

constexpr int kQuickMs = 8000;
// Holds back the packets to and from the far end 1001's media ports (RTP and RTCP), or other
// ports, while it lives, through the rig's packet delayer (tests/siprig/tools/netdelay.py) in
// the rig's network namespace, which the rig cases have to themselves.
class DelayedMedia
{
public:
    explicit DelayedMedia(const QStringList& options,
                          const QString& ports = QStringLiteral("10000:10199"))
    {
        m_process.start(QStringLiteral(ZTL_SOURCE_DIR "/tests/siprig/tools/netdelay.py"),
                        QStringList{QStringLiteral("--ports"), ports} + options);
        // It answers "ready" once its rules are in place, and ends when its input closes. On a
        // busy machine that takes a while; only a hang reaches the limit.
        while (m_process.waitForReadyRead(ztl::test::stretched(120000))) {
            m_output += m_process.readAllStandardOutput();
            if (m_output.contains("ready\n"))
                return;
        }
    }
    ~DelayedMedia()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(ztl::test::stretched(5000))) {
            m_process.terminate();
            m_process.waitForFinished(ztl::test::stretched(3000));
        }
    }

    bool isActive() const { return m_output.contains("ready\n"); }
    QString failure()
    {
        const QString said = QString::fromUtf8(m_process.readAllStandardError()).trimmed();
        return said.isEmpty() ? QStringLiteral("netdelay.py: ") + m_process.errorString() : said;
    }

private:
    QProcess m_process;
    QByteArray m_output;
};

// The packets of this namespace to (and from) local ports, counted while it lives by iptables
// rules that only count (on loopback each packet passes OUTPUT once, whichever way it goes); and
// the established TCP connections to them. Each instance counts with rules of its own, so two
// can count at once (a port and one connection to it).
class PortTraffic
{
public:
    // TCP both ways on one port.
    explicit PortTraffic(int port)
        : PortTraffic(QStringLiteral("tcp"), QString::number(port), {QStringLiteral("--dport"), QStringLiteral("--sport")})
    {
    }
    // PORTS as iptables takes them ("5071", "10000:10199"), SIDES "--dport" and/or "--sport".
    PortTraffic(const QString& protocol, const QString& ports, const QStringList& sides)
        : m_protocol(protocol)
        , m_ports(ports)
        , m_sides(sides)
        , m_tag(QStringLiteral("ztl-port-traffic-%1").arg(++s_instances))
    {
        m_active = std::all_of(m_sides.cbegin(), m_sides.cend(),
                               [this](const QString& side) { return iptables(QStringLiteral("-I"), side); });
    }
    ~PortTraffic()
    {
        for (const QString& side : std::as_const(m_sides))
            iptables(QStringLiteral("-D"), side);
    }

    bool isActive() const { return m_active; }
    struct Count
    {
        qint64 packets = 0;
        qint64 bytes = 0; // IP headers included
    };
    // What was counted so far.
    Count counted() const
    {
        const QRegularExpression counts(QStringLiteral("--comment %1 -c (\\d+) (\\d+)").arg(m_tag));
        Count total;
        for (const QString& rule : run(QStringLiteral("iptables"), {"-w", "-v", "-S", "OUTPUT"}).split(u'\n')) {
            const QRegularExpressionMatch match = counts.match(rule);
            total.packets += match.captured(1).toLongLong();
            total.bytes += match.captured(2).toLongLong();
        }
        return total;
    }
    qint64 packets() const { return counted().packets; }
    // The local ends of the established connections to the port.
    QStringList connections() const
    {
        QStringList ends;
        const QString table = run(QStringLiteral("ss"), {"-Htn", "state", "established", "dport", "=",
                                                         QStringLiteral(":%1").arg(m_ports)});
        for (const QString& line : table.split(u'\n', Qt::SkipEmptyParts))
            ends << line.split(u' ', Qt::SkipEmptyParts).value(2);
        ends.sort();
        return ends;
    }

    // The segments with data the connection from local port PORT has sent and received so far
    // (the kernel's own counters); -1 when there is no such connection.
    static qint64 dataSegments(const QString& port)
    {
        static const QRegularExpression counters(QStringLiteral("data_segs_(?:out|in):(\\d+)"));
        const QString line = run(QStringLiteral("ss"), {"-Htni", QStringLiteral("( sport = :%1 )").arg(port)});
        qint64 total = -1;
        for (QRegularExpressionMatchIterator it = counters.globalMatch(line); it.hasNext();)
            total = std::max<qint64>(total, 0) + it.next().captured(1).toLongLong();
        return total;
    }
    // Every TCP socket on the port, whatever its state, with the kernel's counters.
    static QString sockets(int port)
    {
        return run(QStringLiteral("ss"), {"-Htnoia", QStringLiteral("( sport = :%1 or dport = :%1 )").arg(port)});
    }

private:
    static QString run(const QString& program, const QStringList& arguments)
    {
        QProcess process;
        process.start(program, arguments);
        process.waitForFinished(ztl::test::stretched(10000));
        return QString::fromUtf8(process.readAllStandardOutput());
    }
    bool iptables(const QString& action, const QString& side) const
    {
        return QProcess::execute(QStringLiteral("iptables"),
                                 {"-w", action, "OUTPUT", "-p", m_protocol, side, m_ports, "-m",
                                  "comment", "--comment", m_tag})
            == 0;
    }

    static inline int s_instances = 0;
    QString m_protocol;
    QString m_ports;
    QStringList m_sides;
    QString m_tag;
    bool m_active = false;
};

// The rig's hand-written far end (tests/siprig/tools/dialogpeer.py), registered as 1003 while it
// lives: it answers a call, sends no media at all, and answers the requests inside the call as
// told.
class DialogPeer
{
public:
    DialogPeer()
    {
        m_process.start(QStringLiteral(ZTL_SOURCE_DIR "/tests/siprig/tools/dialogpeer.py"), {});
        waitFor(QStringLiteral("registered"), 30000);
    }
    ~DialogPeer()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.write("quit\n");
        if (!m_process.waitForFinished(ztl::test::stretched(5000))) {
            m_process.kill();
            m_process.waitForFinished(ztl::test::stretched(3000));
        }
    }

    bool isRegistered() { return events().contains(QStringLiteral("registered")); }
    // Sends a command and waits until the peer has taken it.
    bool command(const QByteArray& line)
    {
        m_process.write(line + '\n');
        return waitFor(QStringLiteral("done ") + QString::fromUtf8(line), 10000);
    }
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished(ztl::test::stretched(3000));
    }
    // Every event it has reported so far, oldest first. The peer tells of a request before it
    // answers it, so what it told is read from the pipe now, not at the event loop's next turn:
    // once the client has seen an answer, the request's event is here too, and a count taken
    // then is not one short.
    QStringList events()
    {
        m_process.waitForReadyRead(0);
        m_output += m_process.readAllStandardOutput();
        return QString::fromUtf8(m_output).split('\n', Qt::SkipEmptyParts);
    }
    QStringList events(const QString& prefix) { return events().filter(QRegularExpression('^' + prefix)); }
    bool waitFor(const QString& event, int ms)
    {
        return ztl::test::waitFor([&] { return events().contains(event); }, ms);
    }

private:
    QProcess m_process;
    QByteArray m_output;
};

} // namespace

class TestSipRig : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SipEndpoint> endpoint;
    bool registrarStopped = false;
    QStringList farEndsDown;

    bool signalFarEnd(const QString& user, int signal)
    {
        const pid_t pid = RigPeer::pidOf(QStringLiteral("baresip-") + user);
        if (pid <= 0 || ::kill(pid, signal) != 0)
            return false;
        if (signal == SIGKILL || signal == SIGSTOP)
            farEndsDown << user;
        else if (signal == SIGCONT)
            farEndsDown.removeAll(user);
        return true;
    }

    SipAccount* registered(const QString& proxy = RigPeer::proxyTls(),
                           const QString& password = QStringLiteral("pw1000"))
    {
        SipAccount* account = endpoint->createAccount(QStringLiteral("1000"), password,
                                                      RigPeer::domain(), proxy,
                                                      QStringLiteral("Rig Tester"), 0, 60);
        account->registerToServer();
        return account;
    }

    // Whether the sound server has a stream of this process's kind on the named device.
    static bool pulseStreamOn(const char* streams, const char* devices, const char* deviceName)
    {
        auto lines = [](const QStringList& args) {
            QProcess pactl;
            pactl.start(QStringLiteral("pactl"), args);
            pactl.waitForFinished(ztl::test::stretched(5000));
            return QString::fromUtf8(pactl.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        };
        QString index;
        for (const QString& line : lines({"list", "short", devices})) {
            const QStringList fields = line.split('\t');
            if (fields.value(1) == QLatin1String(deviceName))
                index = fields.value(0);
        }
        for (const QString& line : lines({"list", "short", streams})) {
            if (!index.isEmpty() && line.split('\t').value(1) == index)
                return true;
        }
        return false;
    }

    // RMS of what this process plays on the rig's speaker, over the given time.
    static double speakerLevel(int ms)
    {
        QProcess parec;
        parec.start(QStringLiteral("parec"),
                    {"--device=rig_speaker.monitor", "--raw", "--format=s16le", "--rate=8000",
                     "--channels=1", "--latency-msec=20"});
        if (!parec.waitForStarted(ztl::test::stretched(3000)))
            return -1;
        QTest::qWait(ms);
        parec.kill();
        parec.waitForFinished(ztl::test::stretched(3000));
        const QByteArray data = parec.readAllStandardOutput();
        const auto* samples = reinterpret_cast<const qint16*>(data.constData());
        const qsizetype count = data.size() / 2;
        double sum = 0;
        for (qsizetype i = 0; i < count; ++i)
            sum += double(samples[i]) * samples[i];
        return count ? std::sqrt(sum / count) : -1;
    }

    // The far end's echo of the rig's tone is heard.
    static bool audible(double level) { return level > 100; }

    // The level of the far end's echo once it is heard; a failure text when it is not.
    static double echoLevel(QString* failure)
    {
        const double open = speakerLevelWithin(audible, 6000);
        if (!audible(open))
            *failure = QStringLiteral("the far end's echo was not heard: speaker RMS %1").arg(open);
        return open;
    }

    // Measures the speaker again and again until the level is as wanted or the time is up, and
    // returns the last level (-1 when nothing was recorded). The time is a real deadline: each
    // measurement itself takes its own length.
    static double speakerLevelWithin(const std::function<bool(double)>& wanted, int limitMs)
    {
        QElapsedTimer elapsed;
        elapsed.start();
        double level = -1;
        do {
            level = speakerLevel(800);
            if (wanted(level))
                break;
        } while (elapsed.elapsed() < limitMs);
        return level;
    }

    // The mean payload of the media packets counted in the next 1.5 s (IPv4 and UDP headers
    // taken off); -1 when none passed.
    static double payloadPerPacket(const PortTraffic& traffic)
    {
        constexpr int kIpAndUdpHeaders = 28;
        const PortTraffic::Count before = traffic.counted();
        QTest::qWait(1500);
        const PortTraffic::Count after = traffic.counted();
        const qint64 packets = after.packets - before.packets;
        return packets ? double(after.bytes - before.bytes) / packets - kIpAndUdpHeaders : -1;
    }

    SipCall* confirmedCallTo(SipAccount* account, const QString& uri)
    {
        SipCall* call = account->makeCall(uri);
        if (!ztl::test::waitFor([&] { return call->state() >= SipCall::Confirmed; }, kQuickMs))
            return nullptr;
        return call->state() == SipCall::Confirmed ? call : nullptr;
    }

    // Rows for a hold by either side.
    static void holdingSides()
    {
        QTest::addColumn<bool>("farEndHolds");
        QTest::newRow("we hold") << false;
        QTest::newRow("the far end holds") << true;
    }

    // A call to the far end 1001 held by this side or by the far end, once the far end sees
    // the hold in place; null otherwise.
    SipCall* heldCallTo1001(bool farEndHolds, FarEnd& farEnd)
    {
        SipAccount* account = registered();
        if (!ztl::test::waitFor([&] { return account->registrationState() == SipAccount::Registered; },
                             kQuickMs))
            return nullptr;
        SipCall* call = confirmedCallTo(account, QStringLiteral("sip:1001@rig.test"));
        if (!call || !farEnd.isConnected())
            return nullptr;
        const bool sent = farEndHolds ? !farEnd.command(QStringLiteral("hold")).isNull() : call->hold();
        const QString direction = farEndHolds ? QStringLiteral("sendonly") : QStringLiteral("recvonly");
        if (!sent || !ztl::test::waitFor([&] { return farEnd.audioDirection() == direction; }, kQuickMs))
            return nullptr;
        return call;
    }

    // A call from the far end 1001 to the given address, ringing at the registered client.
    SipCall* ringingCallFrom1001(const QString& dialled = QStringLiteral("sip:1000@rig.test"))
    {
        SipAccount* account = registered();
        if (!ztl::test::waitFor([&] { return account->registrationState() == SipAccount::Registered; },
                             kQuickMs))
            return nullptr;
        QSignalSpy incoming(account, &SipAccount::incomingCall);
        if (!RigPeer::ctl(QStringLiteral("1001"), {QStringLiteral("dial"), dialled})
            || !ztl::test::waitFor([&] { return incoming.count() == 1; }, kQuickMs))
            return nullptr;
        return incoming.at(0).at(0).value<SipCall*>();
    }

    // A call placed to the rig's hand-written far end (1003), on its way; null when the peer or
    // this side could not register.
    SipCall* callToDialogPeer(DialogPeer& peer)
    {
        if (!peer.isRegistered()) {
            qWarning().noquote() << peer.events().join('\n');
            return nullptr;
        }
        SipAccount* account = registered();
        if (!ztl::test::waitFor([&] { return account->registrationState() == SipAccount::Registered; },
                             kQuickMs))
            return nullptr;
        return account->makeCall(QStringLiteral("sip:1003@rig.test"));
    }

    // The rig's user 1004, registered, then signed out: its un-REGISTER is never answered, so
    // it retires (up to 40 s) and the registrar keeps its binding. Bindings of an earlier run
    // are removed first.
    QPointer<SipAccount> leavingAccountWithItsBindingKept()
    {
        QProcess::execute(QStringLiteral("kamcmd"),
                          {QStringLiteral("-s"),
                           QStringLiteral("unix:%1/kamailio.ctl").arg(qEnvironmentVariable("RIG_RUN")),
                           QStringLiteral("ul.rm"), QStringLiteral("location"), QStringLiteral("s:1004")});
        QPointer<SipAccount> account =
            endpoint->createAccount(QStringLiteral("1004"), QStringLiteral("pw1004"),
                                    RigPeer::domain(), RigPeer::proxyTls(),
                                    QStringLiteral("Leaving User"), 0, 3600);
        account->registerToServer();
        if (!ztl::test::waitFor(
                [&] { return account && account->registrationState() == SipAccount::Registered; },
                kQuickMs))
            return nullptr;
        account->retire();
        return account->isRetiring() ? account : nullptr;
    }

    // The rig's hand-written INVITE (tests/siprig/tools/rawinvite.py), sent straight to the
    // client's TCP port with these options; runs until the client's final answer. Its output:
    // "key KEY", then one line per response.
    struct RawInvite
    {
        std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
        QString output()
        {
            m_output += QString::fromUtf8(process->readAllStandardOutput());
            return m_output;
        }
        QString key() { return output().section(QLatin1Char('\n'), 0, 0).section(QLatin1Char(' '), 1); }
        QString m_output;
    };
    std::unique_ptr<RawInvite> sendRawInvite(const QString& requestUri, const QStringList& options)
    {
        auto invite = std::make_unique<RawInvite>();
        const int port = endpoint->core()->getTransportsUsed()->getTcpPort();
        invite->process->start(QStringLiteral(ZTL_SOURCE_DIR "/tests/siprig/tools/rawinvite.py"),
                               QStringList{QStringLiteral("--port"), QString::number(port),
                                           QStringLiteral("--ruri"), requestUri}
                                   + options);
        return invite->process->waitForStarted(ztl::test::stretched(5000)) ? std::move(invite) : nullptr;
    }
    // The client's final answer to a raw INVITE ("480 Temporarily Unavailable"), once it came.
    static QString finalAnswer(RawInvite& invite, int timeoutMs)
    {
        // The client answers from this thread's event loop: it turns while waiting.
        if (!ztl::test::waitFor([&] { return invite.process->state() == QProcess::NotRunning; },
                             timeoutMs))
            return QStringLiteral("no final answer: ") + invite.output();
        static const QRegularExpression final(QStringLiteral("^[2-6]\\d\\d .*$"),
                                              QRegularExpression::MultilineOption);
        const QRegularExpressionMatch match = final.match(invite.output());
        return match.hasMatch() ? match.captured(0) : invite.output();
    }

    // The calls of incomingInvitesOfAnyShapeFindTheirAccount, each INVITE sent with these
    // options; when the user of a request URI is not seen, a call that only its user names is
    // declined.
    void invitesFindTheirAccount(const QStringList& options, bool userSeen)
    {
        QPointer<SipAccount> leaving = leavingAccountWithItsBindingKept();
        QVERIFY(leaving);
        SipAccount* next = registered();
        QTRY_COMPARE_WITH_TIMEOUT(next->registrationState(), SipAccount::Registered, kQuickMs);
        SipAccount* notInStack = endpoint->createAccount(QStringLiteral("1003"), QStringLiteral("pw1003"),
                                                         RigPeer::domain(), RigPeer::proxyTls(),
                                                         QStringLiteral("Spare"), 0, 60);
        QSignalSpy incoming(next, &SipAccount::incomingCall);
        QSignalSpy leavingIncoming(leaving.data(), &SipAccount::incomingCall);
        QSignalSpy spareIncoming(notInStack, &SipAccount::incomingCall);
        // An INVITE to this user with this To (the dialled number when empty), carrying the
        // line when one is given.
        struct Invite
        {
            QString user;
            QString to;
            QString line;
        };
        auto send = [&](const Invite& sent) {
            QString requestUri = QStringLiteral("sip:%1@127.0.0.1:5061;transport=tls").arg(sent.user);
            if (!sent.line.isEmpty())
                requestUri += QStringLiteral(";line=") + sent.line;
            const QString to = sent.to.isEmpty() ? QStringLiteral("sip:5550100@rig.test") : sent.to;
            return sendRawInvite(requestUri, options + QStringList{QStringLiteral("--to"), to});
        };
        auto declined = [&](const Invite& sent) {
            auto invite = send(sent);
            const QString answer = invite ? finalAnswer(*invite, 20000) : QStringLiteral("not sent");
            return answer.startsWith(QLatin1String("480"))
                ? QString()
                : QStringLiteral("for %1 on line \"%2\": %3").arg(sent.user, sent.line, answer);
        };
        const QString leavingLine = leaving->line();
        const QString nextTo = QStringLiteral("sip:1000@rig.test");
        for (const Invite& sent : {Invite{"1004"}, Invite{"1003"}, Invite{"1000", nextTo, leavingLine}}) {
            const QString failure = declined(sent);
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
        }
        QCOMPARE(incoming.size() + leavingIncoming.size() + spareIncoming.size(), 0);
        QVERIFY(leaving && leaving->isRetiring());

        if (!userSeen) {
            const QString failure = declined(Invite{"1000"});
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
        }
        for (const Invite& sent : {Invite{"1000"}, Invite{"1004", "sip:1004@rig.test", next->line()}}) {
            if (!userSeen && sent.line.isEmpty())
                continue;
            incoming.clear();
            auto invite = send(sent);
            QVERIFY(invite);
            QVERIFY2(ztl::test::waitFor([&] { return incoming.size() == 1; }, kQuickMs),
                     qPrintable(sent.user + QLatin1String(": ") + invite->output()));
            auto* call = incoming.at(0).at(0).value<SipCall*>();
            QCOMPARE(call->state(), SipCall::Ringing);
            QVERIFY(call->hangup());
            QCOMPARE(finalAnswer(*invite, kQuickMs).left(3), QStringLiteral("603"));
        }

        delete leaving.data();
        incoming.clear();
        const QString failure = declined(Invite{"1000", nextTo, leavingLine});
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(incoming.size(), 0);
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!RigPeer::available())
            QSKIP("needs the SIP rig (ctest fixture sip_rig)");
    }

    void init()
    {
        endpoint = std::make_unique<SipEndpoint>(RigPeer::settings());
        QVERIFY(endpoint->start());
    }

    // Each case leaves the rig as it found it, also when it failed half-way: no call left up at
    // a far end, the registrar running.
    void cleanup()
    {
        endpoint.reset();
        for (const QString& user : std::exchange(farEndsDown, {}))
            QVERIFY(RigPeer::restartFarEnd(user));
        QVERIFY(RigPeer::rig({QStringLiteral("hangup-all")}));
        if (registrarStopped) {
            registrarStopped = false;
            QVERIFY(RigPeer::rig({QStringLiteral("start-one"), QStringLiteral("kamailio")}));
        }
    }

    void registration_data()
    {
        QTest::addColumn<QString>("proxy");
        QTest::newRow("tls") << RigPeer::proxyTls();
        QTest::newRow("tcp") << RigPeer::proxyTcp();
    }
    void registration()
    {
        QFETCH(QString, proxy);
        SipAccount* account = registered(proxy);
        QSignalSpy states(account, &SipAccount::registrationStateChanged);
        QTRY_COMPARE_WITH_TIMEOUT(account->registrationState(), SipAccount::Registered, kQuickMs);
        QVERIFY(account->unregisterFromServer());
        QTRY_COMPARE_WITH_TIMEOUT(account->registrationState(), SipAccount::Unregistered, kQuickMs);
    }

    // With an outbound proxy, REGISTER goes to the proxy as its next hop and names the domain
    // in its Request-URI, as the registrar received it.
    void registerNamesTheDomainThroughTheProxy()
    {
        QFile log(qEnvironmentVariable("RIG_RUN") + QStringLiteral("/kamailio.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        log.seek(log.size());
        SipAccount* account = registered(RigPeer::proxyTls());
        QTRY_COMPARE_WITH_TIMEOUT(account->registrationState(), SipAccount::Registered, kQuickMs);
        // The rig logs every request it receives: "rig: METHOD R-URI from ADDRESS/PROTOCOL".
        static const QRegularExpression received(
            QStringLiteral("rig: REGISTER (\\S+) from [^ ]+/tls"));
        QStringList requestUris;
        for (const QString& line : QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'))) {
            const QRegularExpressionMatch match = received.match(line);
            if (match.hasMatch())
                requestUris << match.captured(1);
        }
        QVERIFY2(!requestUris.isEmpty(), "the registrar received no REGISTER over TLS");
        for (const QString& uri : std::as_const(requestUris))
            QCOMPARE(uri, QStringLiteral("sip:%1;transport=tls").arg(RigPeer::domain()));
    }

    void wrongPasswordFailsAndTheWatchdogRetries()
    {
        LogCapture capture;
        SipAccount* account = registered(RigPeer::proxyTls(), QStringLiteral("wrong"));
        account->setWatchdogIntervals(5000, 500);
        QTRY_COMPARE_WITH_TIMEOUT(account->registrationState(), SipAccount::Failed, kQuickMs);
        // Refused by the registrar itself, not a registrar out of reach, and it said why.
        QVERIFY2(capture.count("onRegState regStatus= 403") >= 1,
                 qPrintable(capture.lines().join('\n')));
        QCOMPARE(account->failureReason(), QStringLiteral("403 Wrong password"));
        QVERIFY(capture.count("registration failed: 403 \"Wrong password\"") >= 1);
        QTRY_VERIFY_WITH_TIMEOUT(
            capture.count("watchdog: retrying via SipEndpoint::forceReconnect") >= 1, 3000);
        QTRY_VERIFY_WITH_TIMEOUT(capture.count("forceReconnect: resetDns") >= 1, 1000);
        QTRY_COMPARE_WITH_TIMEOUT(account->registrationState(), SipAccount::Failed, kQuickMs);
        QCOMPARE(capture.count("wrong"), 0);
    }

    void untrustedServerCertificateFails_data()
    {
        QTest::addColumn<bool>("trustRigCa");
        QTest::addColumn<QString>("proxy");
        QTest::addColumn<QString>("reason");
        QTest::newRow("untrusted") << false << RigPeer::proxyTls() << "certificate not trusted";
        // The TLS layer checks host names only, not IP addresses, against the certificate.
        QTest::newRow("host name") << true << "tls://127.0.0.1:5071" << "host name mismatch";
    }
    void untrustedServerCertificateFails()
    {
        QFETCH(bool, trustRigCa);
        QFETCH(QString, proxy);
        QFETCH(QString, reason);
        endpoint.reset();
        SipEndpoint::Settings settings = RigPeer::settings();
        if (!trustRigCa)
            settings.extraCaFile.clear();
        endpoint = std::make_unique<SipEndpoint>(settings);
        QVERIFY(endpoint->start());
        LogCapture capture;
        SipAccount* account = registered(proxy);
        QTRY_COMPARE_WITH_TIMEOUT(account->registrationState(), SipAccount::Failed, kQuickMs);
        QCOMPARE(account->failureReason(), reason);
        QCOMPARE(capture.count(QStringLiteral("registration failed: 503 \"%1\"").arg(reason)), 1);
    }

    void outgoingSrtpCallWithStatistics()
    {
        LogCapture capture;
        SipAccount* account = registered();
        QTRY_COMPARE_WITH_TIMEOUT(account->registrationState(), SipAccount::Registered, kQuickMs);
        SipCall* call = confirmedCallTo(account, QStringLiteral("sip:1001@rig.test"));
        QVERIFY(call);
        QCOMPARE(capture.count("audio device acquired (refcount=1)"), 1);
        QSignalSpy ended(call, &SipCall::disconnected);

        // The figures of a real call on loopback: our audio reaches the far end and keeps
        // coming, nothing is lost, the round trip is measured once RTCP reports have crossed.
        FarEnd farEnd(QStringLiteral("1001"));
        QVERIFY(farEnd.isConnected());
        QTRY_VERIFY_WITH_TIMEOUT(farEnd.receivedPackets() > 0, kQuickMs);
        const int firstPackets = farEnd.receivedPackets();
        QTRY_VERIFY_WITH_TIMEOUT(call->rttMs() > 0, 12000);
        QVERIFY2(farEnd.receivedPackets() > firstPackets + 50,
                 qPrintable(QString::number(farEnd.receivedPackets())));
        QVERIFY2(call->codec().contains(QRegularExpression(QStringLiteral("^\\w+/\\d+$"))),
                 qPrintable(call->codec()));
        QCOMPARE(call->packetLossPercent(), 0.0);
        QVERIFY2(call->rttMs() < 500, qPrintable(QString::number(call->rttMs())));
        QVERIFY2(call->jitterMs() < 100, qPrintable(QString::number(call->jitterMs())));
        QCOMPARE(call->qualityScore(), 5);
        QVERIFY(call->durationSec() >= 2);
        QVERIFY(call->hangup());
        QTRY_COMPARE_WITH_TIMEOUT(call->state(), SipCall::Disconnected, kQuickMs);
        QTest::qWait(300);
        QCOMPARE(ended.count(), 1);
        QCOMPARE(capture.count("audio device released (refcount=0, back to null)"), 1);

        // At the default level the stack log names messages but holds none of them.
        endpoint.reset();
        QFile log(logsDirectory() + QStringLiteral("/pjsip.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray text = log.readAll();
        QVERIFY(text.contains("INVITE"));
        QVERIFY(!text.contains("INVITE sip:1001@rig.test SIP/2.0"));
        QVERIFY(!text.contains("a=crypto"));
    }

    // The jitter shown is the one we measure on the stream we receive (the figure our own
    // reports carry), not the one the far end reports about the stream we send. The rig's packet
    // delayer holds back each packet we send to the far end by a random 0 to 150 ms, never out of
    // order: the far end measures heavy jitter on our stream, while the stream we receive from
    // it passes untouched.
    void jitterShownIsOurOwnReceiveJitter()
    {
        SipAccount* account = registered();
        QTRY_COMPARE_WITH_TIMEOUT(account->registrationState(), SipAccount::Registered, kQuickMs);
        FarEnd farEnd(QStringLiteral("1001"));
        QVERIFY(farEnd.isConnected());
        SipCall* call = confirmedCallTo(account, QStringLiteral("sip:1001@rig.test"));
        QVERIFY(call);
        QTRY_VERIFY_WITH_TIMEOUT(farEnd.receivedPackets() > 0, kQuickMs);
        DelayedMedia uneven({QStringLiteral("--delay-ms"), QStringLiteral("0"),
                             QStringLiteral("--jitter-ms"), QStringLiteral("150"),
                             QStringLiteral("--inbound-only")});
        QVERIFY2(uneven.isActive(), qPrintable(uneven.failure()));

        // The far end's statistics as of our latest sender report: what it measured on our
        // stream, and what our reports said of its stream; both in microseconds.
        int farEndMeasuredUs = 0;
        int ourReportUs = -1;
        auto readFarEnd = [&] {
            const QJsonObject stats = farEnd.lastRtcpStats();
            farEndMeasuredUs = stats.value("rx").toObject().value("jit").toInt();
            const QJsonObject ours = stats.value("tx").toObject();
            ourReportUs = ours.value("sent").toInt() > 0 ? ours.value("jit").toInt() : -1;
        };
        QElapsedTimer waited;
        waited.start();
        do {
            QTest::qWait(500);
            readFarEnd();
        } while ((farEndMeasuredUs < 15000 || ourReportUs < 0) && waited.elapsed() < 20000);
        QVERIFY2(ourReportUs >= 0, "no report of ours reached the far end");
        // Long enough for the far end's reports of that jitter to reach us (one every ~5 s).
        int shownMostMs = 0;
        int ourReportMostUs = ourReportUs;
        int farEndLeastUs = farEndMeasuredUs;
        // Our receive jitter moves between our report and the moment it is read (much so on a
        // busy machine), so it is enough that some reading matches the report of its second.
        bool shownAsReported = false;
        for (int second = 0; second < 12; ++second) {
            QTest::qWait(1000);
            readFarEnd();
            shownAsReported = shownAsReported || std::abs(call->jitterMs() - ourReportUs / 1000) <= 2;
            shownMostMs = qMax(shownMostMs, call->jitterMs());
            ourReportMostUs = qMax(ourReportMostUs, ourReportUs);
            farEndLeastUs = qMin(farEndLeastUs, farEndMeasuredUs);
        }
        const QString figures =
            QStringLiteral("shown %1 ms (at most %2), our report %3 us (at most %4), far end "
                           "measured %5 us (at least %6)")
                .arg(call->jitterMs())
                .arg(shownMostMs)
                .arg(ourReportUs)
                .arg(ourReportMostUs)
                .arg(farEndMeasuredUs)
                .arg(farEndLeastUs);
        qInfo().noquote() << figures;
        // The check means something only when the two figures part clearly; a machine too busy
        // for that says so instead of passing.
        if (ourReportMostUs / 1000 + 8 > farEndLeastUs / 1000)
            QSKIP(qPrintable(QStringLiteral("the far end's jitter did not stand clear of ours: ")
                             + figures));
        // Ours is the one shown, the far end's never was.
        QVERIFY2(shownAsReported, qPrintable(figures));
        QVERIFY2(shownMostMs + 4 < farEndLeastUs / 1000, qPrintable(figures));
    }

    // A far end that dies mid-call sends no BYE, and nothing more arrives from it: the quality
    // shown falls at once, and the call ends by itself once 30 s have passed without any RTP
    // or RTCP.
    void callEndsWhenTheFarEndDies()
    {
        LogCapture capture;
        SipAccount* account = registered();
        QTRY_COMPARE_WITH_TIMEOUT(account->registrationState(), SipAccount::Registered, kQuickMs);
        SipCall* call = confirmedCallTo(account, QStringLiteral("sip:1001@rig.test"));
        QVERIFY(call);
        QSignalSpy ended(call, &SipCall::disconnected);
        QTest::qWait(3000);
        QCOMPARE(call->qualityScore(), 5);
        QCOMPARE(call->noMediaSec(), 0);
        // The far end reports on its stream: the media rule judges it.
        QTRY_VERIFY_WITH_TIMEOUT(call->farEndReports(), 15000);

        QVERIFY(signalFarEnd(QStringLiteral("1001"), SIGKILL));
        QElapsedTimer sinceDeath;
        sinceDeath.start();
        QTRY_COMPARE_WITH_TIMEOUT(call->qualityScore(), 1, 5000);
        const qint64 scoreFellMs = sinceDeath.elapsed();
        QCOMPARE(call->packetLossPercent(), 100.0);
        QCOMPARE(call->state(), SipCall::Confirmed);
        QTRY_VERIFY_WITH_TIMEOUT(call->noMediaSec() >= 10, 15000);

        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 40000);
        const qint64 endedMs = sinceDeath.elapsed();
        const QString figures = QStringLiteral("score fell after %1 ms, call ended after %2 ms")
                                    .arg(scoreFellMs)
                                    .arg(endedMs);
        QVERIFY2(endedMs <= 35000 && endedMs >= 29000, qPrintable(figures));
        QVERIFY2(scoreFellMs < endedMs - 20000, qPrintable(figures));
        QCOMPARE(call->state(), SipCall::Disconnected);
        QVERIFY(call->mediaTimedOut());
        QCOMPARE(ended.at(0).at(1).toString(), QStringLiteral("no media received for 30 s"));
        QCOMPARE(capture.count("no RTP or RTCP received for 30 s — ending the call"), 1);
        QTRY_COMPARE_WITH_TIMEOUT(capture.count("audio device released"), 1, 1000);
        QTest::qWait(1000);
        QCOMPARE(ended.count(), 1);
    }

    // A held call is quiet by design, whichever side holds it: it outlives the connected call's
    // time-out (its own is longer), and after the resume the silence is counted afresh.
    void heldCallOutlivesTheMediaTimeout_data() { holdingSides(); }
    void heldCallOutlivesTheMediaTimeout()
    {
        QFETCH(bool, farEndHolds);
        FarEnd farEnd(QStringLiteral("1001"));
        SipCall* call = heldCallTo1001(farEndHolds, farEnd);
        QVERIFY(call);
        call->setMediaTimeoutSec(4);
        QTRY_COMPARE_WITH_TIMEOUT(call->mediaTimeoutSec(), FarEndWatch::kHeldTimeoutSec, kQuickMs);
        // Not a packet of any kind from the far end from here on.
        QVERIFY(signalFarEnd(QStringLiteral("1001"), SIGSTOP));
        QTest::qWait(7000);
        QCOMPARE(call->state(), SipCall::Confirmed);
        QVERIFY(!call->mediaTimedOut());
        QVERIFY2(call->noMediaSec() < FarEndWatch::kHeldTimeoutSec,
                 qPrintable(QString::number(call->noMediaSec())));
        QVERIFY(signalFarEnd(QStringLiteral("1001"), SIGCONT));

        if (farEndHolds)
            QVERIFY(!farEnd.command(QStringLiteral("resume")).isNull());
        else
            QVERIFY(call->resume());
        QTRY_COMPARE_WITH_TIMEOUT(farEnd.audioDirection(), QStringLiteral("sendrecv"), kQuickMs);
        QTRY_COMPARE_WITH_TIMEOUT(call->mediaTimeoutSec(), 4, kQuickMs);
        QElapsedTimer sinceResume;
        sinceResume.start();
        QTest::qWait(2000);
        QCOMPARE(call->state(), SipCall::Confirmed);
        QVERIFY2(call->noMediaSec() <= sinceResume.elapsed() / 1000,
                 qPrintable(QString::number(call->noMediaSec())));
        QVERIFY(call->hangup());
        QTRY_COMPARE_WITH_TIMEOUT(call->state(), SipCall::Disconnected, kQuickMs);
    }

    // A far end that dies while the call is held, whichever side holds it, stops its RTCP
    // reports: the held call ends by itself once the held time-out has passed without any,
    // and says why, as a connected one does.
    void heldCallEndsWhenTheFarEndDies_data() { holdingSides(); }
    void heldCallEndsWhenTheFarEndDies()
    {
        QFETCH(bool, farEndHolds);
        LogCapture capture;
        FarEnd farEnd(QStringLiteral("1001"));
        SipCall* call = heldCallTo1001(farEndHolds, farEnd);
        QVERIFY(call);
        call->setHeldMediaTimeoutSec(12);
        QSignalSpy ended(call, &SipCall::disconnected);
        QTRY_COMPARE_WITH_TIMEOUT(call->mediaTimeoutSec(), 12, kQuickMs);
        QTRY_COMPARE_WITH_TIMEOUT(call->onHold(), !farEndHolds, kQuickMs);
        // The far end's reports are counted on: the silence between two of them shows.
        QTRY_VERIFY_WITH_TIMEOUT(call->noMediaSec() >= 2, 20000);

        QVERIFY(signalFarEnd(QStringLiteral("1001"), SIGKILL));
        QElapsedTimer sinceDeath;
        sinceDeath.start();
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 40000);
        const QString figures = QStringLiteral("ended %1 ms after the far end died, silent for %2 s")
                                    .arg(sinceDeath.elapsed())
                                    .arg(call->noMediaSec());
        QCOMPARE(call->state(), SipCall::Disconnected);
        QVERIFY2(call->mediaTimedOut(), qPrintable(figures));
        QCOMPARE(ended.at(0).at(1).toString(), QStringLiteral("no media received for 12 s"));
        QCOMPARE(capture.count("no RTCP received for 12 s on the held call — ending the call"), 1);
        QTRY_COMPARE_WITH_TIMEOUT(capture.count("audio device released"), 1, 1000);
    }

    // A hold or resume sent to a far end that is gone: the registrar cannot pass the re-INVITE
    // on (477). The call keeps the state the stack restores until then (a resume that failed
    // leaves it held), and ends at once with the registrar's answer as its reason.
    void refusedReinviteEndsTheCallOfAGoneFarEnd_data()
    {
        QTest::addColumn<bool>("resuming");
        QTest::newRow("resume") << true;
        QTest::newRow("hold") << false;
    }
    void refusedReinviteEndsTheCallOfAGoneFarEnd()
    {
        QFETCH(bool, resuming);
        LogCapture capture;
        SipAccount* account = registered();
        QTRY_COMPARE_WITH_TIMEOUT(account->registrationState(), SipAccount::Registered, kQuickMs);
        SipCall* call = confirmedCallTo(account, QStringLiteral("sip:1001@rig.test"));
        QVERIFY(call);
        if (resuming) {
            QVERIFY(call->hold());
            QTRY_VERIFY_WITH_TIMEOUT(call->onHold(), kQuickMs);
        }
        QSignalSpy ended(call, &SipCall::disconnected);
        QSignalSpy holdChanges(call, &SipCall::onHoldChanged);
        farEndsDown << QStringLiteral("1001");
        QVERIFY(RigPeer::killFarEnd(QStringLiteral("1001"), kQuickMs));
        QVERIFY(resuming ? call->resume() : call->hold());
        QCOMPARE(call->onHold(), resuming);
        QVERIFY2(ztl::test::waitFor([&] { return ended.count() == 1; }, kQuickMs),
                 qPrintable(capture.lines().filter(QStringLiteral("ztl.sip")).join('\n')));
        QCOMPARE(call->state(), SipCall::Disconnected);
        QCOMPARE(call->onHold(), resuming);
        QVERIFY(call->farEndLost());
        QVERIFY(!call->mediaTimedOut());
        QCOMPARE(ended.at(0).at(0).toInt(), 477);
        const QString failed = resuming ? QStringLiteral("resume failed: the far end answered 477")
                                        : QStringLiteral("hold failed: the far end answered 477");
        QVERIFY2(capture.count(failed) == 1, qPrintable(capture.lines().join('\n')));
        QCOMPARE(capture.count("the far end can no longer be reached — ending the call"), 1);
        QTRY_COMPARE_WITH_TIMEOUT(capture.count("audio device released"), 1, 1000);
        QTest::qWait(500);
        QCOMPARE(ended.count(), 1);
    }

    // A far end that sends no media at all, neither RTP nor RTCP (many gateways): its silence
    // says nothing, so after a quiet spell on hold, or after the connected time-out, the call
    // asks it at the SIP level (a re-INVITE that changes nothing: a held call stays held). A far
    // end that answers keeps the call, however often asked; one that answers 481 (restarted),
    // whose connection is gone (the registrar answers 477) or that does not answer ends it
    // with a reason. Nothing counts down towards an end meanwhile; the question is shown while
    // it is out.
    void aFarEndWithoutMediaIsAskedAtTheSipLevel_data()
    {
        QTest::addColumn<bool>("held");
        QTest::addColumn<QByteArray>("farEnd");
        QTest::addColumn<int>("endStatus");
        QTest::newRow("held, answers") << true << QByteArray("reinvites 200") << 0;
        QTest::newRow("held, refuses with 488: still there") << true << QByteArray("reinvites 488") << 0;
        QTest::newRow("connected, silent, answers") << false << QByteArray("reinvites 200") << 0;
        QTest::newRow("held, restarted: 481") << true << QByteArray("reinvites 481") << 481;
        QTest::newRow("held, gone: 477") << true << QByteArray("kill") << 477;
        QTest::newRow("held, no answer") << true << QByteArray("reinvites 0") << 408;
        QTest::newRow("connected, gone: 477") << false << QByteArray("kill") << 477;
    }
    void aFarEndWithoutMediaIsAskedAtTheSipLevel()
    {
        QFETCH(bool, held);
        QFETCH(QByteArray, farEnd);
        QFETCH(int, endStatus);
        LogCapture capture;
        DialogPeer peer;
        SipCall* call = callToDialogPeer(peer);
        QVERIFY(call);
        call->setMediaTimeoutSec(4);
        call->setQuietSpellSec(3);
        call->setAnswerTimeoutMs(3000);
        QTRY_COMPARE_WITH_TIMEOUT(call->state(), SipCall::Confirmed, kQuickMs);
        if (held) {
            QVERIFY(call->hold());
            QTRY_VERIFY_WITH_TIMEOUT(call->onHold(), kQuickMs);
        }
        const int asked = peer.events(QStringLiteral("reinvite")).size();
        QSignalSpy ended(call, &SipCall::disconnected);
        QSignalSpy askedShown(call, &SipCall::askingFarEndChanged);
        int mostSilentSec = 0;
        QObject watching;
        connect(call, &SipCall::statsChanged, &watching,
                [&] { mostSilentSec = qMax(mostSilentSec, call->noMediaSec()); });
        if (farEnd == "kill")
            peer.kill();
        else
            QVERIFY(peer.command(farEnd));
        if (endStatus == 0) {
            // Asked twice (each answer starts the count afresh), and still up as it was.
            const QString direction = held ? QStringLiteral("sendonly") : QStringLiteral("sendrecv");
            QVERIFY2(ztl::test::waitFor(
                         [&] { return peer.events(QStringLiteral("reinvite ")).size() >= asked + 2; },
                         30000),
                     qPrintable(capture.lines().filter(QStringLiteral("ztl.sip.call")).join('\n')));
            QCOMPARE(peer.events(QStringLiteral("reinvite ")).mid(asked),
                     QStringList(2, QStringLiteral("reinvite %1 %2")
                                        .arg(direction, farEnd.split(' ').last())));
            QTest::qWait(500);
            QCOMPARE(call->state(), SipCall::Confirmed);
            QCOMPARE(call->onHold(), held);
            QCOMPARE(call->holdFailure(), SipCall::NoHoldFailure);
            QCOMPARE(ended.count(), 0);
            QCOMPARE(mostSilentSec, 0);
            // Nothing has come on the stream: no figures yet, not a call scored as all lost.
            QCOMPARE(call->qualityScore(), 0);
            QCOMPARE(call->packetLossPercent(), double(SipCall::kNotMeasured));
            QCOMPARE(call->rttMs(), SipCall::kNotMeasured);
            // Each question shown while out, and no longer once answered (the second answer may
            // still be on its way on a busy machine).
            QTRY_VERIFY_WITH_TIMEOUT(!call->askingFarEnd(), kQuickMs);
            QVERIFY2(askedShown.count() >= 4, qPrintable(QString::number(askedShown.count())));
            QVERIFY(call->hangup());
            QTRY_COMPARE_WITH_TIMEOUT(peer.events(QStringLiteral("bye")).size(), 1, kQuickMs);
            return;
        }
        QVERIFY2(ztl::test::waitFor([&] { return ended.count() == 1; }, 30000),
                 qPrintable(capture.lines().filter(QStringLiteral("ztl.sip")).join('\n')));
        QCOMPARE(call->state(), SipCall::Disconnected);
        QCOMPARE(call->endCause(), SipCall::FarEndUnreachable);
        QCOMPARE(ended.at(0).at(0).toInt(), endStatus);
        QCOMPARE(capture.count("asking whether it is still there"), 1);
        // A question nobody answered, not even the registrar, may be the whole link gone: the
        // registration is checked at once. An answer of any kind says the link carries.
        QCOMPARE(capture.count("checking the registration (the far end of a call fell silent)"),
                 endStatus == 408 ? 1 : 0);
        QCOMPARE(mostSilentSec, 0);
        QVERIFY(askedShown.count() >= 1);
        QTRY_COMPARE_WITH_TIMEOUT(capture.count("audio device released"), 1, 1000);
    }

    // How the call ends is said by how this call ended, not by what an earlier request met: a
    // hold or resume the far end refused (488) is said as such, and a call hung up afterwards
    // by either side ended normally, with no status. A 481 to a hold (the far end no longer
    // knows the call) ends it as unreachable. A resume refused while only the far end holds
    // leaves the call held by the far end, and is said as refused.
    void endsSayHowThisCallEnded_data()
    {
        QTest::addColumn<bool>("farEndHolds");
        QTest::addColumn<int>("refusal");
        QTest::addColumn<QByteArray>("ending");
        QTest::addColumn<SipCall::EndCause>("cause");
        QTest::addColumn<int>("status");
        QTest::newRow("hold refused, hung up here")
            << false << 488 << QByteArray("here") << SipCall::EndedHere << 0;
        QTest::newRow("hold refused, the far end hangs up")
            << false << 488 << QByteArray("bye") << SipCall::EndedByFarEnd << 0;
        QTest::newRow("resume refused while the far end holds, hung up here")
            << true << 488 << QByteArray("here") << SipCall::EndedHere << 0;
        QTest::newRow("hold answered 481")
            << false << 481 << QByteArray() << SipCall::FarEndUnreachable << 481;
    }
    void endsSayHowThisCallEnded()
    {
        QFETCH(bool, farEndHolds);
        QFETCH(int, refusal);
        QFETCH(QByteArray, ending);
        QFETCH(SipCall::EndCause, cause);
        QFETCH(int, status);
        LogCapture capture;
        DialogPeer peer;
        SipCall* call = callToDialogPeer(peer);
        QVERIFY(call);
        QTRY_COMPARE_WITH_TIMEOUT(call->state(), SipCall::Confirmed, kQuickMs);
        QSignalSpy ended(call, &SipCall::disconnected);
        if (farEndHolds) {
            QVERIFY(peer.command("hold"));
            QVERIFY(peer.waitFor(QStringLiteral("holding 200"), kQuickMs));
            // Held by the far end alone: not on hold here.
            QTest::qWait(300);
            QVERIFY(!call->onHold());
        }
        QVERIFY(peer.command("reinvites " + QByteArray::number(refusal)));
        QVERIFY(farEndHolds ? call->resume() : call->hold());
        if (cause == SipCall::FarEndUnreachable) {
            QVERIFY2(ztl::test::waitFor([&] { return ended.count() == 1; }, kQuickMs),
                     qPrintable(capture.lines().filter(QStringLiteral("ztl.sip.call")).join('\n')));
        } else {
            const SipCall::HoldFailure failure = farEndHolds ? SipCall::ResumeRefused : SipCall::HoldRefused;
            QTRY_COMPARE_WITH_TIMEOUT(call->holdFailure(), failure, kQuickMs);
            QCOMPARE(call->onHold(), false);
            QCOMPARE(call->state(), SipCall::Confirmed);
            QCOMPARE(capture.count(farEndHolds ? "resume failed: the far end answered 488"
                                               : "hold failed: the far end answered 488"),
                     1);
            if (ending == "bye")
                QVERIFY(peer.command("bye"));
            else
                QVERIFY(call->hangup());
            QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, kQuickMs);
        }
        QCOMPARE(call->state(), SipCall::Disconnected);
        QCOMPARE(call->endCause(), cause);
        QCOMPARE(ended.at(0).at(0).toInt(), status);
    }

    // A path that takes 150 ms each way: the round trip shown exceeds 250 ms and the quality
    // score falls to what that round trip gives, while the jitter stays low (the delay is even).
    void delayedPathRaisesTheRoundTripAndLowersTheScore()
    {
        SipAccount* account = registered();
        QTRY_COMPARE_WITH_TIMEOUT(account->registrationState(), SipAccount::Registered, kQuickMs);
        SipCall* call = confirmedCallTo(account, QStringLiteral("sip:1001@rig.test"));
        QVERIFY(call);
        DelayedMedia delayed({QStringLiteral("--delay-ms"), QStringLiteral("150")});
        QVERIFY2(delayed.isActive(), qPrintable(delayed.failure()));

        // The round trip is measured from RTCP reports, one every few seconds each way.
        QElapsedTimer waited;
        waited.start();
        while (call->rttMs() <= 250 && waited.elapsed() < 30000)
            QTest::qWait(500);
        const QString figures = QStringLiteral("round trip %1 ms, jitter %2 ms, loss %3 %, score %4")
                                    .arg(call->rttMs())
                                    .arg(call->jitterMs())
                                    .arg(call->packetLossPercent())
                                    .arg(call->qualityScore());
        qInfo().noquote() << figures;
        QVERIFY2(call->rttMs() > 250, qPrintable(figures));
        QVERIFY2(call->jitterMs() <= 50, qPrintable(figures));
        QVERIFY2(call->packetLossPercent() <= 2, qPrintable(figures));
        // With jitter and loss that low, the round trip alone sets the score: 3 above 250 ms,
        // 2 above 400 ms.
        QVERIFY2(call->qualityScore() == (call->rttMs() > 400 ? 2 : 3), qPrintable(figures));
        QVERIFY(call->hangup());
        QTRY_COMPARE_WITH_TIMEOUT(call->state(), SipCall::Disconnected, kQuickMs);
    }

    // What the far end saw: the call held and resumed, the digits in the order sent (a local
    // key tone sends nothing), and after the transfer a call between it and the target.
    void holdResumeMuteDtmfTransfer()
    {
        FarEnd farEnd(QStringLiteral("1001"));
        FarEnd target(QStringLiteral("1002"));
        QVERIFY(farEnd.isConnected() && target.isConnected());
        SipAccount* account = registered();
        QTRY_COMPARE_WITH_TIMEOUT(account->registrationState(), SipAccount::Registered, kQuickMs);
        SipCall* call = confirmedCallTo(account, QStringLiteral("sip:1001@rig.test"));
        QVERIFY(call);
        QTRY_COMPARE_WITH_TIMEOUT(farEnd.audioDirection(), QStringLiteral("sendrecv"), kQuickMs);
        // Muting silences what the far end gets: its echo of our tone goes quiet (checked apart
        // from the mute case below, so that one weak check cannot hide a mute that does nothing).
        // After a hold and resume the far end's echo no longer plays (a limit of the far end), so
        // there the size of the packets we send it tells: the tone takes far more bytes a packet
        // than the silence of a muted microphone.
        QString failure;
        const double open = echoLevel(&failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(call->setMuted(true));
        const auto silenced = [open](double level) { return level >= 0 && level * 10 < open; };
        const double muted = speakerLevelWithin(silenced, 6000);
        QVERIFY2(silenced(muted),
                 qPrintable(QStringLiteral("speaker RMS %1 muted, %2 before").arg(muted).arg(open)));
        QVERIFY(call->setVolume(150));
        QVERIFY(call->hold());
        QTRY_VERIFY_WITH_TIMEOUT(call->onHold(), kQuickMs);
        QTRY_COMPARE_WITH_TIMEOUT(farEnd.audioDirection(), QStringLiteral("recvonly"), kQuickMs);
        QCOMPARE(call->state(), SipCall::Confirmed);
        QVERIFY(call->resume());
        QTRY_VERIFY_WITH_TIMEOUT(!call->onHold(), kQuickMs);
        QTRY_COMPARE_WITH_TIMEOUT(farEnd.audioDirection(), QStringLiteral("sendrecv"), kQuickMs);
        QCOMPARE(call->state(), SipCall::Confirmed);
        // The re-INVITE restarted the streams: once they run, the far end still gets silence,
        // well under what the same stream carries unmuted.
        const int audioPort = farEnd.audioPort();
        QVERIFY(audioPort > 0);
        PortTraffic sent(QStringLiteral("udp"), QString::number(audioPort), {QStringLiteral("--dport")});
        QVERIFY(sent.isActive());
        const qint64 beforeResume = sent.packets();
        QTRY_VERIFY_WITH_TIMEOUT(sent.packets() > beforeResume + 10, kQuickMs);
        const double resumed = payloadPerPacket(sent);
        QVERIFY(call->muted());
        QVERIFY(call->setMuted(false));
        QTest::qWait(500);
        const double reopened = payloadPerPacket(sent);
        const QString sizes =
            QStringLiteral("bytes a packet after resuming: %1 muted, %2 unmuted").arg(resumed).arg(reopened);
        qInfo().noquote() << sizes;
        QVERIFY2(resumed >= 0 && resumed * 1.5 < reopened, qPrintable(sizes));
        QCOMPARE(call->volume(), 150);

        QVERIFY(call->sendDtmf(QStringLiteral("123#")));
        endpoint->playDtmfTone(QStringLiteral("5"));
        QTRY_COMPARE_WITH_TIMEOUT(farEnd.events(QStringLiteral("CALL_DTMF_START")).size(), 4,
                                  kQuickMs);
        QTest::qWait(500);
        QCOMPARE(farEnd.events(QStringLiteral("CALL_DTMF_START")),
                 QStringList({"1", "2", "3", "#"}));

        QSignalSpy ended(call, &SipCall::disconnected);
        QVERIFY(call->transfer(QStringLiteral("sip:1002@rig.test")));
        QTRY_COMPARE_WITH_TIMEOUT(call->state(), SipCall::Disconnected, kQuickMs);
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 1000);
        QTRY_VERIFY_WITH_TIMEOUT(target.events(QStringLiteral("CALL_ESTABLISHED")).size() == 1,
                                 kQuickMs);
        const QStringList targetCalls = target.calls();
        QCOMPARE(targetCalls.size(), 1);
        QVERIFY2(targetCalls.at(0).contains(QStringLiteral("ESTABLISHED"))
                     && targetCalls.at(0).contains(QStringLiteral("sip:1001@rig.test")),
                 qPrintable(targetCalls.at(0)));
    }

    void dtmfKeysInQuickSuccessionArriveInOrder()
    {
        SipAccount* account = registered();
        QTRY_COMPARE_WITH_TIMEOUT(account->registrationState(), SipAccount::Registered, kQuickMs);
        FarEnd farEnd(QStringLiteral("1001"));
        QVERIFY(farEnd.isConnected());
        SipCall* call = confirmedCallTo(account, QStringLiteral("sip:1001@rig.test"));
        QVERIFY(call);
        QTest::qWait(500);
        // Keys pressed faster than one telephone event lasts, one by one and several at once.
        for (const char* keys : {"1", "2", "3", "#*", "9", "0"})
            QVERIFY(call->sendDtmf(QString::fromLatin1(keys)));
        QTRY_COMPARE_WITH_TIMEOUT(farEnd.events(QStringLiteral("CALL_DTMF_START")).join(QString()),
                                  QStringLiteral("123#*90"), kQuickMs);
        QVERIFY(call->hangup());
        QTRY_COMPARE_WITH_TIMEOUT(call->state(), SipCall::Disconnected, kQuickMs);
    }

    void holdIsIdempotentAndResumeWorksWhenOnlyTheFarEndHolds()
    {
        SipAccount* account = registered();
        QTRY_COMPARE_WITH_TIMEOUT(account->registrationState(), SipAccount::Registered, kQuickMs);
        SipCall* call = confirmedCallTo(account, QStringLiteral("sip:1001@rig.test"));
        QVERIFY(call);
        FarEnd farEnd(QStringLiteral("1001"));
        QVERIFY(farEnd.isConnected());
        QSignalSpy holdChanges(call, &SipCall::onHoldChanged);
        // On hold once the far end has taken it, whatever number of requests.
        QVERIFY(call->hold());
        QVERIFY(call->hold());
        QVERIFY(!call->onHold());
        QTRY_VERIFY_WITH_TIMEOUT(call->onHold(), kQuickMs);
        QVERIFY(call->hold());
        QCOMPARE(holdChanges.count(), 1);
        QCOMPARE(farEnd.audioDirection(), QStringLiteral("recvonly"));
        QVERIFY(call->resume());
        QVERIFY(call->onHold());
        QTRY_VERIFY_WITH_TIMEOUT(!call->onHold(), kQuickMs);
        QCOMPARE(holdChanges.count(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(farEnd.audioDirection(), QStringLiteral("sendrecv"), kQuickMs);

        // The far end alone holds: resuming offers the media both ways again (the far end, still
        // holding, keeps sending only) and succeeds.
        QVERIFY(!farEnd.command(QStringLiteral("hold")).isNull());
        QTRY_COMPARE_WITH_TIMEOUT(farEnd.audioDirection(), QStringLiteral("sendonly"), kQuickMs);
        QVERIFY(call->resume());
        QTest::qWait(1000);
        QVERIFY(!call->onHold());
        QCOMPARE(call->holdFailure(), SipCall::NoHoldFailure);
        QCOMPARE(holdChanges.count(), 2);
        QCOMPARE(call->state(), SipCall::Confirmed);
        QVERIFY(call->hangup());
        QTRY_COMPARE_WITH_TIMEOUT(call->state(), SipCall::Disconnected, kQuickMs);
    }

    void incomingCallToADialledNumberReachesTheAccount()
    {
        SipCall* call = ringingCallFrom1001(QStringLiteral("sip:5550100@rig.test"));
        QVERIFY(call);
        QCOMPARE(call->state(), SipCall::Ringing);
        QVERIFY(call->answer());
        QTRY_COMPARE_WITH_TIMEOUT(call->state(), SipCall::Confirmed, kQuickMs);
        QVERIFY(call->hangup());
        QTRY_COMPARE_WITH_TIMEOUT(call->state(), SipCall::Disconnected, kQuickMs);
    }

    void forceReconnectReachesReparentedAccounts()
    {
        QObject owner;
        SipAccount* account = registered();
        account->setParent(&owner);
        QTRY_COMPARE_WITH_TIMEOUT(account->registrationState(), SipAccount::Registered, kQuickMs);
        QSignalSpy states(account, &SipAccount::registrationStateChanged);
        endpoint->forceReconnect();
        QCOMPARE(account->registrationState(), SipAccount::Registering);
        QTRY_COMPARE_WITH_TIMEOUT(account->registrationState(), SipAccount::Registered, kQuickMs);
    }

    void registrarRestartIsRecoveredByTheWatchdogs()
    {
        SipAccount* account = registered();
        account->setWatchdogIntervals(3000, 1000);
        QTRY_COMPARE_WITH_TIMEOUT(account->registrationState(), SipAccount::Registered, kQuickMs);
        registrarStopped = true;
        QVERIFY(RigPeer::rig({QStringLiteral("stop-one"), QStringLiteral("kamailio")}));
        endpoint->forceReconnect();
        QTRY_COMPARE_WITH_TIMEOUT(account->registrationState(), SipAccount::Failed, kQuickMs);
        QCOMPARE(account->failureReason(), QStringLiteral("registrar unreachable"));
        QVERIFY(RigPeer::rig({QStringLiteral("start-one"), QStringLiteral("kamailio")}));
        registrarStopped = false;
        QTRY_COMPARE_WITH_TIMEOUT(account->registrationState(), SipAccount::Registered, 10000);
        QVERIFY(account->failureReason().isEmpty());
    }

    // The network to the registrar goes dead: every packet is dropped, nothing refused; or
    // there is no route to it, and every attempt to connect fails at once. When the stack's
    // connection to it fails, when the system says the network is gone, or when a sign of a
    // dead network (the push channel lost) has the registration checked, the account is Failed
    // within a few seconds rather than after the 30 s watchdog; a registrar that answers the
    // check changes nothing. As soon as the network is back, the account registers again: soon
    // after the loss, and also once the first retry has come and gone, neither left to the
    // watchdog nor to the next retry, even when (without a route) nothing of the stack's own is
    // left waiting to notice the return and the system says nothing.
    void registrationLossIsSeenWithinSeconds_data()
    {
        QTest::addColumn<bool>("cut");
        QTest::addColumn<bool>("noRoute");
        QTest::addColumn<bool>("connectionDropped");
        QTest::addColumn<bool>("systemSaysSo");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<bool>("backAfterARetry");
        QTest::newRow("connection lost, network dead") << true << false << true << false << false << true;
        QTest::newRow("connection lost, no route") << true << true << true << false << false << true;
        QTest::newRow("network dead, the system says so") << true << false << false << true << false << true;
        QTest::newRow("network dead, checked") << true << false << false << false << true << false;
        QTest::newRow("registrar answers the check") << false << false << false << false << true << false;
    }
    void registrationLossIsSeenWithinSeconds()
    {
        QFETCH(bool, cut);
        QFETCH(bool, noRoute);
        QFETCH(bool, connectionDropped);
        QFETCH(bool, systemSaysSo);
        QFETCH(bool, checked);
        QFETCH(bool, backAfterARetry);
        LogCapture capture;
        constexpr int kOnline = 4;
        constexpr int kDisconnected = 1;
        endpoint->onReachabilityChanged(kOnline);
        SipAccount* account = registered();
        QTRY_COMPARE_WITH_TIMEOUT(account->registrationState(), SipAccount::Registered, kQuickMs);
        QList<SipAccount::RegState> states;
        connect(account, &SipAccount::registrationStateChanged, account,
                [&] { states << account->registrationState(); });
        std::optional<LinkCut> link;
        if (cut) {
            link.emplace(5071, noRoute ? LinkCut::Kind::NoRoute : LinkCut::Kind::Silent);
            QVERIFY(link->isActive());
        }
        QElapsedTimer sinceCut;
        sinceCut.start();
        if (connectionDropped)
            QVERIFY(link->dropConnections());
        if (systemSaysSo)
            endpoint->onReachabilityChanged(kDisconnected);
        if (checked)
            account->verifyRegistration(QStringLiteral("push channel lost"));
        if (!cut) {
            QTRY_COMPARE_WITH_TIMEOUT(account->registrationState(), SipAccount::Registered, kQuickMs);
            QTest::qWait(SipAccount::kConfirmMs + 1000);
            QCOMPARE(account->registrationState(), SipAccount::Registered);
            QVERIFY(!states.contains(SipAccount::Failed));
            return;
        }
        const bool failed = ztl::test::waitFor(
            [&] { return account->registrationState() == SipAccount::Failed; }, 15000);
        QVERIFY2(failed, qPrintable(QStringLiteral("state %1 after %2 ms")
                                        .arg(account->registrationState())
                                        .arg(sinceCut.elapsed())));
        QCOMPARE(account->failureReason(), QStringLiteral("registrar unreachable"));
        // Without a route the stack's own attempt fails at once. Over a silent link the system
        // gives up on the connection once what it sent goes unacknowledged for 4 s, so the
        // stack's own failure usually comes before the confirmation's limit; either tells.
        if (noRoute)
            QCOMPARE(capture.count("registration lost: the registrar did not answer within 5 s"), 0);
        // Without a route the retry fails too before the network comes back: it is no attempt
        // that the return could still carry through.
        if (backAfterARetry)
            QTRY_VERIFY_WITH_TIMEOUT(capture.count("registration retry 1") == 1
                                         && capture.count("registration failed:") >= (noRoute ? 2 : 1),
                                     15000);
        link.reset();
        if (systemSaysSo)
            endpoint->onReachabilityChanged(kOnline);
        QElapsedTimer sinceBack;
        sinceBack.start();
        // Sooner than the next retry (15 to 20 s after the first) and than the watchdog (30 s).
        const bool back = ztl::test::waitFor(
            [&] { return account->registrationState() == SipAccount::Registered; }, 10000);
        QVERIFY2(back, qPrintable(QStringLiteral("state %1 %2 ms after the network came back")
                                      .arg(account->registrationState())
                                      .arg(sinceBack.elapsed())));
    }

    // A link to the registrar that goes silent (every packet dropped, or refused without a
    // route) with nothing else to tell of it (no connection failing, no word from the system,
    // no check asked for) is seen within 15 s, idle or in a call: the registrar's connection is
    // kept alive and gives up when its keep-alives go unanswered.
    void aSilentLinkIsSeenWithinFifteenSeconds_data()
    {
        QTest::addColumn<bool>("inCall");
        QTest::addColumn<bool>("noRoute");
        QTest::newRow("idle, packets dropped") << false << false;
        QTest::newRow("idle, no route") << false << true;
        QTest::newRow("in a call, packets dropped") << true << false;
        QTest::newRow("in a call, no route") << true << true;
    }
    void aSilentLinkIsSeenWithinFifteenSeconds()
    {
        QFETCH(bool, inCall);
        QFETCH(bool, noRoute);
        LogCapture capture;
        SipAccount* account = registered();
        QTRY_COMPARE_WITH_TIMEOUT(account->registrationState(), SipAccount::Registered, kQuickMs);
        SipCall* call = inCall ? confirmedCallTo(account, QStringLiteral("sip:1001@rig.test")) : nullptr;
        QCOMPARE(call != nullptr, inCall);
        // Long enough idle for the connection to have settled into its keep-alives.
        QTest::qWait(3000);
        LinkCut link(5071, noRoute ? LinkCut::Kind::NoRoute : LinkCut::Kind::Silent);
        QVERIFY(link.isActive());
        QElapsedTimer sinceCut;
        sinceCut.start();
        const bool failed = ztl::test::waitFor(
            [&] { return account->registrationState() == SipAccount::Failed; }, 20000);
        const QString figures = QStringLiteral("state %1 after %2 ms:\n")
                                    .arg(account->registrationState())
                                    .arg(sinceCut.elapsed())
            + capture.lines().filter(QStringLiteral("ztl.sip")).join(u'\n');
        QVERIFY2(failed && sinceCut.elapsed() <= ztl::test::stretched(15000), qPrintable(figures));
        QCOMPARE(account->failureReason(), QStringLiteral("registrar unreachable"));
        if (call) {
            QVERIFY(call->hangup());
            QTRY_COMPARE_WITH_TIMEOUT(call->state(), SipCall::Disconnected, kQuickMs);
        }
    }

    // A slow or lossy link to the registrar is not a dead one: with a round trip of 3 or 5 s,
    // or a tenth of the packets lost, the registrar's connection outlives rounds of its
    // keep-alives and a check of the registration, and the account never shows Failed.
    void aSlowOrLossyLinkKeepsTheRegistration_data()
    {
        QTest::addColumn<QStringList>("link");
        QTest::newRow("3 s round trip") << QStringList{"--delay-ms", "1500"};
        QTest::newRow("5 s round trip") << QStringList{"--delay-ms", "2500"};
        QTest::newRow("a tenth of the packets lost") << QStringList{"--delay-ms", "0", "--loss-percent", "10"};
    }
    void aSlowOrLossyLinkKeepsTheRegistration()
    {
        QFETCH(QStringList, link);
        LogCapture capture;
        SipAccount* account = registered();
        QTRY_COMPARE_WITH_TIMEOUT(account->registrationState(), SipAccount::Registered, kQuickMs);
        PortTraffic registrar(5071);
        const QStringList connections = registrar.connections();
        QCOMPARE(connections.size(), 1);
        QList<SipAccount::RegState> states;
        connect(account, &SipAccount::registrationStateChanged, account,
                [&] { states << account->registrationState(); });
        DelayedMedia slow(QStringList{QStringLiteral("--tcp")} + link, QStringLiteral("5071:5071"));
        QVERIFY2(slow.isActive(), qPrintable(slow.failure()));
        const auto figures = [&] {
            return capture.lines().filter(QStringLiteral("ztl.sip.account")).join(u'\n');
        };
        // Rounds of keep-alives on the idle connection, then a renewal over it.
        QTest::qWait(40000);
        account->verifyRegistration(QStringLiteral("push channel lost"));
        QVERIFY2(ztl::test::waitFor([&] { return account->registrationState() == SipAccount::Registered; },
                                    20000),
                 qPrintable(figures()));
        QVERIFY2(!states.contains(SipAccount::Failed), qPrintable(figures()));
        QCOMPARE(registrar.connections(), connections);
    }

    // An idle registrar connection costs at most 16 packets a minute, the system's keep-alive
    // probes and their acknowledgements, with the hour-long registration the program asks for:
    // no message at all goes either way (the stack pings on its own every 30 s unless told not
    // to). Only the program's own connection is counted: the registrar may still hold
    // connections of earlier tests' clients.
    void anIdleRegistrarConnectionIsCheap()
    {
        SipAccount* account = endpoint->createAccount(QStringLiteral("1000"), QStringLiteral("pw1000"),
                                                      RigPeer::domain(), RigPeer::proxyTls(),
                                                      QStringLiteral("Rig Tester"), 0, 3600);
        account->registerToServer();
        QTRY_COMPARE_WITH_TIMEOUT(account->registrationState(), SipAccount::Registered, kQuickMs);
        PortTraffic registrar(5071);
        const QStringList ends = registrar.connections();
        QCOMPARE(ends.size(), 1);
        const QString localPort = ends.first().section(u':', -1);
        PortTraffic own(QStringLiteral("tcp"), localPort, {QStringLiteral("--dport"), QStringLiteral("--sport")});
        QVERIFY(registrar.isActive() && own.isActive());
        const qint64 dataBefore = PortTraffic::dataSegments(localPort);
        QVERIFY(dataBefore > 0);
        QTest::qWait(60000);
        const qint64 packets = own.packets();
        const qint64 messages = PortTraffic::dataSegments(localPort) - dataBefore;
        const QString figures = QStringLiteral("%1 packets, %2 with data, in a minute on %3 (%4 on the registrar's port)\n%5")
                                    .arg(packets)
                                    .arg(messages)
                                    .arg(ends.first())
                                    .arg(registrar.packets())
                                    .arg(PortTraffic::sockets(5071));
        qInfo().noquote() << figures;
        QVERIFY2(packets <= 16 && messages == 0, qPrintable(figures));
        QCOMPARE(registrar.connections(), ends);
        QCOMPARE(account->registrationState(), SipAccount::Registered);
    }

    // The thread the stack runs on busy elsewhere (the window loading its pages) right after a
    // REGISTER went out, for longer than the registration is given to be answered: the answer
    // read late is no silent registrar. The limits count only the time the stack could read.
    void aBusyThreadIsNoSilentRegistrar()
    {
        LogCapture capture;
        SipAccount* account = endpoint->createAccount(QStringLiteral("1000"), QStringLiteral("pw1000"),
                                                      RigPeer::domain(), RigPeer::proxyTls(),
                                                      QStringLiteral("Rig Tester"), 0, 60);
        account->setWatchdogIntervals(2000, 30000);
        QList<SipAccount::RegState> states;
        connect(account, &SipAccount::registrationStateChanged, account,
                [&] { states << account->registrationState(); });
        account->registerToServer();
        QTRY_VERIFY_WITH_TIMEOUT(capture.count("onRegState regStatus= 100"), kQuickMs);
        QThread::msleep(3000);
        QVERIFY2(ztl::test::waitFor([&] { return account->registrationState() == SipAccount::Registered; },
                                    kQuickMs),
                 qPrintable(capture.lines().filter(QStringLiteral("ztl.sip.account")).join(u'\n')));
        QVERIFY2(!states.contains(SipAccount::Failed),
                 qPrintable(capture.lines().filter(QStringLiteral("ztl.sip.account")).join(u'\n')));
    }

    // A call that ended because nothing more came from the far end has the registration
    // checked at once: the whole link may have gone. A registrar that answers keeps it. (A
    // question at the SIP level that nobody answered: aFarEndWithoutMediaIsAskedAtTheSipLevel.)
    void aCallEndedWithoutMediaChecksTheRegistration()
    {
        LogCapture capture;
        SipAccount* account = registered();
        QTRY_COMPARE_WITH_TIMEOUT(account->registrationState(), SipAccount::Registered, kQuickMs);
        SipCall* call = confirmedCallTo(account, QStringLiteral("sip:1001@rig.test"));
        QVERIFY(call);
        call->setMediaTimeoutSec(3);
        QTRY_VERIFY_WITH_TIMEOUT(call->farEndReports(), 15000);
        QList<SipAccount::RegState> states;
        connect(account, &SipAccount::registrationStateChanged, account,
                [&] { states << account->registrationState(); });
        QSignalSpy ended(call, &SipCall::disconnected);
        QVERIFY(signalFarEnd(QStringLiteral("1001"), SIGSTOP));
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 15000);
        QVERIFY(call->mediaTimedOut());
        QCOMPARE(capture.count("checking the registration (the far end of a call fell silent)"), 1);
        QCOMPARE(states.value(0), SipAccount::Registering);
        QTRY_COMPARE_WITH_TIMEOUT(account->registrationState(), SipAccount::Registered, kQuickMs);
        QVERIFY(!states.contains(SipAccount::Failed));
    }

    // A registrar that is slow but answers is not taken for one that is gone: over a link with
    // a long round trip, a reconnection (a new TLS connection, a digest challenge) takes longer
    // than the 10 s given to a renewal, and the account stays registered meanwhile.
    void aSlowRegistrarIsNotTakenForAGoneOne()
    {
        LogCapture capture;
        SipAccount* account = registered();
        QTRY_COMPARE_WITH_TIMEOUT(account->registrationState(), SipAccount::Registered, kQuickMs);
        QList<SipAccount::RegState> states;
        connect(account, &SipAccount::registrationStateChanged, account,
                [&] { states << account->registrationState(); });
        // About 2.5 s a round trip: connection, TLS handshake and two REGISTERs take 12 s or more.
        DelayedMedia slow({QStringLiteral("--tcp"), QStringLiteral("--delay-ms"), QStringLiteral("1250")},
                          QStringLiteral("5071:5071"));
        QVERIFY2(slow.isActive(), qPrintable(slow.failure()));
        QElapsedTimer sinceAsked;
        sinceAsked.start();
        endpoint->forceReconnect();
        QTRY_VERIFY_WITH_TIMEOUT(!states.isEmpty() && account->registrationState() == SipAccount::Registered,
                                 25000);
        QVERIFY2(!states.contains(SipAccount::Failed),
                 qPrintable(capture.lines().filter(QStringLiteral("ztl.sip.account")).join(u'\n')));
        QVERIFY2(sinceAsked.elapsed() > SipAccount::kConfirmMs,
                 qPrintable(QStringLiteral("registered again after %1 ms: not slow enough to tell")
                                .arg(sinceAsked.elapsed())));
    }

    // A retired account (the user signed out) leaves the stack once its un-REGISTER has an
    // answer, with its call's BYE answered too; whatever waits for the stack to settle (the
    // logs of the next user) runs only then, and at once when the registrar is out of reach.
    void retiredAccountLetsTheStackSettle_data()
    {
        QTest::addColumn<bool>("withCall");
        QTest::addColumn<bool>("registrarGone");
        QTest::newRow("registered") << false << false;
        QTest::newRow("in a call") << true << false;
        QTest::newRow("registrar gone") << false << true;
    }
    void retiredAccountLetsTheStackSettle()
    {
        QFETCH(bool, withCall);
        QFETCH(bool, registrarGone);
        LogCapture capture;
        QPointer<SipAccount> account = registered();
        QTRY_COMPARE_WITH_TIMEOUT(account->registrationState(), SipAccount::Registered, kQuickMs);
        SipCall* call = withCall ? confirmedCallTo(account, QStringLiteral("sip:1001@rig.test")) : nullptr;
        QCOMPARE(call != nullptr, withCall);
        if (registrarGone) {
            registrarStopped = true;
            QVERIFY(RigPeer::rig({QStringLiteral("stop-one"), QStringLiteral("kamailio")}));
        }
        if (call) {
            call->setParent(endpoint.get());
            QVERIFY(call->hangup());
            delete call;
        }
        QSignalSpy states(account.data(), &SipAccount::registrationStateChanged);
        account->retire();
        QVERIFY(account->isRetiring());
        bool settled = false;
        QObject context;
        endpoint->afterSettling(&context, [&settled] { settled = true; });
        QVERIFY(!settled);
        QTRY_VERIFY_WITH_TIMEOUT(settled, 10000);
        QVERIFY(account.isNull());
        QCOMPARE(states.size(), 0);
        // The registrar's answer, or the stack's report that it could not deliver it.
        const QStringList reports = capture.lines().filter(QStringLiteral("onRegState"));
        QVERIFY2(reports.last().contains(registrarGone ? QStringLiteral("regStatus= 100 regIsActive= false")
                                                       : QStringLiteral("regStatus= 200 regIsActive= false")),
                 qPrintable(reports.join('\n')));
        // Nothing waits any longer: a new wait ends at once.
        bool again = false;
        endpoint->afterSettling(&context, [&again] { again = true; });
        QVERIFY(again);
    }

    // A call hung up before the sign-out whose BYE gets no answer (the far end stalled) is
    // still the leaving user's: the stack settles only once it is released, so the lines of
    // its ending (the BYE's time-out, the release, at the highest level with the user's
    // display name and the number called) go to the log the sign-out wiped, none to the next
    // user's.
    void aCallHungUpBeforeTheSignOutEndsBeforeTheLogsReopen()
    {
        endpoint.reset();
        qputenv("ZTL_PJSIP_LOG_LEVEL", "5");
        endpoint = std::make_unique<SipEndpoint>(RigPeer::settings());
        qunsetenv("ZTL_PJSIP_LOG_LEVEL");
        QVERIFY(endpoint->start());
        QPointer<SipAccount> account = registered();
        QTRY_COMPARE_WITH_TIMEOUT(account->registrationState(), SipAccount::Registered, kQuickMs);
        SipCall* call = confirmedCallTo(account, QStringLiteral("sip:1001@rig.test"));
        QVERIFY(call);
        QVERIFY(signalFarEnd(QStringLiteral("1001"), SIGSTOP));
        QVERIFY(call->hangup());
        QTRY_COMPARE_WITH_TIMEOUT(call->state(), SipCall::Disconnected, kQuickMs);
        delete call;

        // The sign-out: the account retires, the logs folder goes, the next log opens once the
        // stack has settled.
        account->retire();
        const QString path = logsDirectory() + QStringLiteral("/pjsip.log");
        QFile wiped(path);
        QVERIFY(wiped.open(QIODevice::ReadOnly));
        QVERIFY(QFile::remove(path));
        bool settled = false;
        QObject context;
        endpoint->afterSettling(&context, [&] {
            settled = true;
            endpoint->reopenLog();
        });
        QFile next(path);
        QByteArray before;
        QByteArray after;
        // The call's release, in whichever file it was written.
        const QByteArray released("moving from state LinphoneCallEnd to LinphoneCallReleased");
        QTRY_VERIFY_WITH_TIMEOUT(
            (before += wiped.readAll()).contains(released)
                || (next.isOpen() || next.open(QIODevice::ReadOnly))
                       && (after += next.readAll()).contains(released),
            45000);
        QVERIFY(account.isNull());
        QTRY_VERIFY_WITH_TIMEOUT(settled, kQuickMs);
        after += next.isOpen() || next.open(QIODevice::ReadOnly) ? next.readAll() : QByteArray();
        for (const char* trace : {"1001@rig.test", "Rig Tester", "1000@rig.test", "Released"}) {
            const qsizetype at = after.indexOf(trace);
            QVERIFY2(at < 0, qPrintable(QStringLiteral("\"%1\" in the next user's log: %2")
                                            .arg(QLatin1String(trace),
                                                 QString::fromUtf8(after.mid(qMax(0, at - 300), 600)))));
        }
        QVERIFY2(before.contains("1001@rig.test"), "the call's lines are not in the wiped log");
    }

    // The last call hung up as the user signs out (the account retired in the same turn, the
    // call released): its BYE is on its way, its answer held back a few seconds by a far end
    // that stalls. The stack goes on being driven meanwhile, and takes the answer when it comes
    // (not the BYE's time-out, 32 s later): only then has it settled.
    void theStackRunsUntilTheByeOfASignOutIsAnswered()
    {
        QPointer<SipAccount> account = registered();
        QTRY_COMPARE_WITH_TIMEOUT(account->registrationState(), SipAccount::Registered, kQuickMs);
        SipCall* call = confirmedCallTo(account, QStringLiteral("sip:1001@rig.test"));
        QVERIFY(call);
        FarEnd farEnd(QStringLiteral("1001"));
        QVERIFY(farEnd.isConnected());
        QVERIFY(signalFarEnd(QStringLiteral("1001"), SIGSTOP));
        QVERIFY(call->hangup());
        delete call;
        account->retire();
        bool settled = false;
        QObject context;
        endpoint->afterSettling(&context, [&settled] { settled = true; });
        QElapsedTimer stalled;
        stalled.start();
        while (stalled.elapsed() < 4000) {
            QVERIFY2(endpoint->isIterating(), qPrintable(QStringLiteral("resting after %1 ms")
                                                             .arg(stalled.elapsed())));
            QVERIFY(!settled);
            QTest::qWait(100);
        }
        QVERIFY(signalFarEnd(QStringLiteral("1001"), SIGCONT));
        QTRY_COMPARE_WITH_TIMEOUT(farEnd.events(QStringLiteral("CALL_CLOSED")).size(), 1, kQuickMs);
        QTRY_VERIFY_WITH_TIMEOUT(settled, 5000);
        QVERIFY(account.isNull());
    }

    // Registered with nothing under way, the stack is turned about once a second rather than
    // ten times, still renews its registration in time however briefly the registrar grants it
    // (each renewal, challenged by the registrar, answered before the binding it renews lapses),
    // and a call still rings at once: the stack's sockets wake it, not its timer, whether the
    // call comes over its connection to the registrar or on a new connection.
    void aQuietStackStillRingsAtOnce_data()
    {
        QTest::addColumn<bool>("newConnection");
        QTest::addColumn<int>("expirySec");
        QTest::addColumn<int>("quietMs");
        QTest::newRow("through the registrar") << false << 60 << 0;
        QTest::newRow("on a connection of its own") << true << 60 << 0;
        // A binding renewed late would lapse at the registrar, and a call then find nobody.
        QTest::newRow("after renewals, through the registrar") << false << 8 << 25000;
    }
    void aQuietStackStillRingsAtOnce()
    {
        QFETCH(bool, newConnection);
        QFETCH(int, expirySec);
        QFETCH(int, quietMs);
        LogCapture capture;
        SipAccount* account = endpoint->createAccount(QStringLiteral("1000"), QStringLiteral("pw1000"),
                                                      RigPeer::domain(), RigPeer::proxyTls(),
                                                      QStringLiteral("Rig Tester"), 0, expirySec);
        QVERIFY(account->registerToServer());
        QTRY_COMPARE_WITH_TIMEOUT(account->registrationState(), SipAccount::Registered, kQuickMs);
        const auto turnsWithin = [this](int ms) {
            const quint64 before = endpoint->iterations();
            QTest::qWait(ms);
            return endpoint->iterations() - before;
        };
        // A second apart, or a twentieth of a short registration's life; a few more for the
        // registrar's answers.
        const int quietTurnMs = qMin(1000, expirySec * 50);
        quint64 turns = 0;
        QVERIFY2(ztl::test::waitFor(
                     [&] { return (turns = turnsWithin(3000)) <= 3000 / quietTurnMs + 3; }, 20000),
                 qPrintable(QStringLiteral("%1 turns in 3 s").arg(turns)));

        // Each renewal is answered before the binding it renews runs out at the registrar.
        const char* const renewed = "regStatus= 200 regIsActive= true";
        qsizetype answered = capture.count(renewed);
        QElapsedTimer quiet;
        quiet.start();
        QElapsedTimer sinceRenewed;
        qint64 longestGapMs = 0;
        int renewals = 0;
        while (quiet.elapsed() < quietMs) {
            QCOMPARE(account->registrationState(), SipAccount::Registered);
            QTest::qWait(50);
            if (capture.count(renewed) == answered)
                continue;
            answered = capture.count(renewed);
            if (sinceRenewed.isValid())
                longestGapMs = qMax(longestGapMs, sinceRenewed.elapsed());
            sinceRenewed.start();
            ++renewals;
        }
        QVERIFY2(renewals >= quietMs / 1000 / expirySec && longestGapMs < expirySec * 1000,
                 qPrintable(QStringLiteral("%1 renewals, %2 ms apart at most:\n").arg(renewals).arg(longestGapMs)
                            + capture.lines().filter(QStringLiteral("onRegState")).join('\n')));

        // With its timer all but stopped, only its sockets can wake it for the call; a short
        // registration keeps its quick turns, or its binding would lapse meanwhile.
        if (quietMs == 0)
            endpoint->setQuietInterval(600000);
        QSignalSpy incoming(account, &SipAccount::incomingCall);
        std::unique_ptr<RawInvite> invite;
        if (newConnection) {
            invite = sendRawInvite(QStringLiteral("sip:1000@127.0.0.1:5061;transport=tls"), {});
            QVERIFY(invite);
        } else {
            QVERIFY(RigPeer::ctl(QStringLiteral("1001"), {QStringLiteral("dial"), QStringLiteral("sip:1000@rig.test")}));
        }
        QTRY_COMPARE_WITH_TIMEOUT(incoming.count(), 1, kQuickMs);
        auto* call = incoming.at(0).at(0).value<SipCall*>();
        QCOMPARE(call->state(), SipCall::Ringing);
        QVERIFY(call->hangup());
        QTRY_COMPARE_WITH_TIMEOUT(call->state(), SipCall::Disconnected, kQuickMs);
    }

    // A call is for the account its request URI names. One for a user who signed out rings
    // nowhere: it is declined (480), not handed to the account signed in now, while the
    // leaving account retires (the registrar never answers its un-REGISTER) and once it has
    // left the stack with its binding still at the registrar. The account signed in still
    // takes its own calls, also those whose To holds the number dialled.
    void callsForTheUserWhoLeftAreDeclined()
    {
        QPointer<SipAccount> leaving = leavingAccountWithItsBindingKept();
        QVERIFY(leaving);
        SipAccount* next = registered();
        QTRY_COMPARE_WITH_TIMEOUT(next->registrationState(), SipAccount::Registered, kQuickMs);
        LogCapture capture;
        QSignalSpy incoming(next, &SipAccount::incomingCall);
        QSignalSpy leavingIncoming(leaving.data(), &SipAccount::incomingCall);
        FarEnd caller(QStringLiteral("1001"));
        QVERIFY(caller.isConnected());

        for (const bool retiring : {true, false}) {
            if (!retiring)
                delete leaving.data();
            const qsizetype closed = caller.events(QStringLiteral("CALL_CLOSED")).size();
            // Through its own control connection, which alone hears the far end's events.
            caller.command(QStringLiteral("dial"), QStringLiteral("sip:1004@rig.test"));
            const bool ended = ztl::test::waitFor(
                [&] { return caller.events(QStringLiteral("CALL_CLOSED")).size() > closed; }, kQuickMs);
            QVERIFY2(ended && incoming.isEmpty() && leavingIncoming.isEmpty(),
                     qPrintable(QStringLiteral("the call %1; it rang %2 time(s) at the account signed "
                                               "in, %3 at the leaving one")
                                    .arg(ended ? QStringLiteral("ended") : QStringLiteral("did not end"))
                                    .arg(incoming.size())
                                    .arg(leavingIncoming.size())));
            const QString why = caller.events(QStringLiteral("CALL_CLOSED")).constLast();
            QVERIFY2(why.contains(QLatin1String("480")), qPrintable(why));
            QCOMPARE(caller.events(QStringLiteral("CALL_RINGING")).size(), 0);
            QCOMPARE(leaving.isNull(), !retiring);
        }
        QCOMPARE(capture.count(QStringLiteral("incoming call declined (480): its request URI is not "
                                              "the signed-in account's")),
                 2);
        QCOMPARE(capture.count(QStringLiteral("1004")), 0);

        for (const QString& dialled :
             {QStringLiteral("sip:1000@rig.test"), QStringLiteral("sip:5550100@rig.test")}) {
            incoming.clear();
            caller.command(QStringLiteral("dial"), dialled);
            QTRY_COMPARE_WITH_TIMEOUT(incoming.size(), 1, kQuickMs);
            auto* call = incoming.at(0).at(0).value<SipCall*>();
            QCOMPARE(call->state(), SipCall::Ringing);
            QVERIFY(call->hangup());
            QTRY_COMPARE_WITH_TIMEOUT(call->state(), SipCall::Disconnected, kQuickMs);
        }
        // The registrar passed on the line each account registered with.
        QCOMPARE(capture.count(QStringLiteral("its request URI carries the line of the account")), 2);
    }

    // Whom a call is for holds for any INVITE the stack accepts, whatever its shape: one for the
    // user who left is declined, one for the user signed in rings there, with the dialled
    // number in To so that the request URI alone tells them apart. So is a call for an account
    // that exists but is not (or no longer) in the stack. The line in the request URI decides
    // over its user and over To: the leaving account's line is declined while it retires and
    // once it has gone, though To and the user name the account signed in, and the signed-in
    // account's line rings there though To and the user name the leaving one.
    void incomingInvitesOfAnyShapeFindTheirAccount_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::newRow("plain") << QStringList();
        QTest::newRow("7 KB of headers before the Call-ID") << QStringList{"--pad", "7000"};
        QTest::newRow("20 KB cut in two reads")
            << QStringList{"--pad", "20000", "--split-at", "X-Padding: xxxx"};
        QTest::newRow("Call-ID folded") << QStringList{"--fold"};
        QTest::newRow("compact forms") << QStringList{"--compact"};
    }
    void incomingInvitesOfAnyShapeFindTheirAccount()
    {
        QFETCH(QStringList, options);
        invitesFindTheirAccount(options, true);
    }

    // The same with reads the stack's log keeps in part: a first read of a message of 20 bytes
    // or fewer is not in it at all (a TLS record split 1/n-1 gives one of a byte), and a read
    // longer than 7 KB only in part, with the rest of its message read a while later. The first
    // byte lost leaves the request URI whole; 20 bytes lost leave only its end, whose line still
    // decides, while the user of a line-less URI is not known (its call is declined unless To
    // names the account).
    void invitesTheLogKeepsInPartFindTheirAccount_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("userSeen");
        QTest::newRow("a first read of 1 byte") << QStringList{"--first-read", "1"} << true;
        QTest::newRow("a first read of 20 bytes") << QStringList{"--first-read", "20"} << false;
        QTest::newRow("8 KB of headers and the Call-ID, the rest 1.5 s later")
            << QStringList{"--pad", "8000", "--split-at", "CSeq: 1 INVITE", "--gap", "1.5"} << true;
    }
    void invitesTheLogKeepsInPartFindTheirAccount()
    {
        QFETCH(QStringList, options);
        QFETCH(bool, userSeen);
        invitesFindTheirAccount(options, userSeen);
    }

    // A registrar forks a call to each binding of the user, a stale one included: the branches
    // share their Call-ID and From tag and differ in their Via branch and request URI. Each is
    // decided by its own request URI, whichever comes first, in one read or in two: the one on
    // the line of the account signed in rings there, the one on a gone account's line is
    // refused, whether To holds the number dialled or the user's own.
    void forkedBranchesOfOneCallEachFindTheirAccount_data()
    {
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("signedInFirst");
        QTest::addColumn<QStringList>("options");
        const QString dialled = QStringLiteral("sip:5550100@rig.test");
        const QString own = QStringLiteral("sip:1000@rig.test");
        const QStringList apart{QStringLiteral("--apart"), QStringLiteral("0.05")};
        QTest::newRow("To dialled, one write") << dialled << true << QStringList();
        QTest::newRow("To dialled, 50 ms apart, the gone line first") << dialled << false << apart;
        QTest::newRow("To the user's own, one write, the gone line first") << own << false << QStringList();
        QTest::newRow("To the user's own, 50 ms apart") << own << true << apart;
        // The log leaves out a first read of 20 bytes or fewer; the gone line's branch comes in
        // the read after it, with the rest of the first.
        for (const char* bytes : {"1", "5", "20"})
            QTest::addRow("To dialled, a first read of %s bytes", bytes)
                << dialled << true << QStringList{QStringLiteral("--first-read"), QLatin1String(bytes)};
    }
    void forkedBranchesOfOneCallEachFindTheirAccount()
    {
        QFETCH(QString, to);
        QFETCH(bool, signedInFirst);
        QFETCH(QStringList, options);
        SipAccount* next = registered();
        QTRY_COMPARE_WITH_TIMEOUT(next->registrationState(), SipAccount::Registered, kQuickMs);
        QString goneLine;
        {
            std::unique_ptr<SipAccount> gone(endpoint->createAccount(
                QStringLiteral("1000"), QStringLiteral("pw1000"), RigPeer::domain(),
                RigPeer::proxyTls(), QStringLiteral("Gone"), 0, 60));
            goneLine = gone->line();
        }
        QSignalSpy incoming(next, &SipAccount::incomingCall);
        const auto requestUri = [](const QString& line) {
            return QStringLiteral("sip:1000@127.0.0.1:5061;transport=tls;line=") + line;
        };
        const QString signedIn = requestUri(next->line());
        const QString stale = requestUri(goneLine);
        auto invite = sendRawInvite(signedInFirst ? signedIn : stale,
                                    options + QStringList{QStringLiteral("--to"), to,
                                                          QStringLiteral("--fork-ruri"),
                                                          signedInFirst ? stale : signedIn});
        QVERIFY(invite);
        const QString signedInBranch = signedInFirst ? QStringLiteral("1: ") : QStringLiteral("2: ");
        const QString staleBranch = signedInFirst ? QStringLiteral("2: ") : QStringLiteral("1: ");
        QVERIFY2(ztl::test::waitFor([&] { return incoming.size() == 1; }, kQuickMs), qPrintable(invite->output()));
        auto* call = incoming.at(0).at(0).value<SipCall*>();
        QCOMPARE(call->state(), SipCall::Ringing);
        // A branch that comes while another from the same caller rings is refused by the stack
        // itself, busy.
        QVERIFY2(ztl::test::waitFor([&] {
                     return invite->output().contains(staleBranch + QLatin1String("480"))
                         || invite->output().contains(staleBranch + QLatin1String("486"));
                 }, kQuickMs),
                 qPrintable(invite->output()));
        QVERIFY(call->hangup());
        QVERIFY2(ztl::test::waitFor([&] { return invite->process->state() == QProcess::NotRunning; }, kQuickMs)
                     && invite->output().contains(signedInBranch + QLatin1String("603")),
                 qPrintable(invite->output()));
        QCOMPARE(incoming.size(), 1);
    }

    // The messages a connection brings are told apart however their headers are spelled: after
    // an INVITE in compact forms (its Content-Length "l:") the next INVITE on the connection is
    // found too, in the same read or in the next.
    void theNextInviteOnAConnectionFindsItsAccount_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::newRow("compact forms, one read") << QStringList{"--compact"};
        QTest::newRow("compact forms, 50 ms apart") << QStringList{"--compact", "--apart", "0.05"};
        QTest::newRow("full forms, 50 ms apart") << QStringList{"--apart", "0.05"};
    }
    void theNextInviteOnAConnectionFindsItsAccount()
    {
        QFETCH(QStringList, options);
        SipAccount* account = registered();
        QTRY_COMPARE_WITH_TIMEOUT(account->registrationState(), SipAccount::Registered, kQuickMs);
        QSignalSpy incoming(account, &SipAccount::incomingCall);
        // The first for a user not signed in here, the second for the account by its line; the
        // dialled number in To.
        auto invite = sendRawInvite(
            QStringLiteral("sip:1003@127.0.0.1:5061;transport=tls"),
            options + QStringList{QStringLiteral("--to"), QStringLiteral("sip:5550100@rig.test"),
                                  QStringLiteral("--next-ruri"),
                                  QStringLiteral("sip:1000@127.0.0.1:5061;transport=tls;line=") + account->line()});
        QVERIFY(invite);
        QVERIFY2(ztl::test::waitFor([&] { return incoming.size() == 1; }, kQuickMs), qPrintable(invite->output()));
        auto* call = incoming.at(0).at(0).value<SipCall*>();
        QCOMPARE(call->state(), SipCall::Ringing);
        QVERIFY(call->hangup());
        QVERIFY2(ztl::test::waitFor([&] { return invite->process->state() == QProcess::NotRunning; }, kQuickMs)
                     && invite->output().contains(QLatin1String("1: 480"))
                     && invite->output().contains(QLatin1String("2: 603")),
                 qPrintable(invite->output()));
    }

    // A network change re-registers the accounts signed in, never one that is retiring: its
    // user has left, and a REGISTER would put its binding back at the registrar. (The change
    // drops the connection its un-REGISTER waits on, and with it the account.)
    void aRetiringAccountTakesNoReconnection()
    {
        QPointer<SipAccount> leaving = leavingAccountWithItsBindingKept();
        QVERIFY(leaving);
        SipAccount* next = registered();
        QTRY_COMPARE_WITH_TIMEOUT(next->registrationState(), SipAccount::Registered, kQuickMs);
        QSignalSpy leavingStates(leaving.data(), &SipAccount::registrationStateChanged);
        endpoint->forceReconnect();
        QCOMPARE(next->registrationState(), SipAccount::Registering);
        QCOMPARE(leavingStates.size(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(next->registrationState(), SipAccount::Registered, kQuickMs);
        QTRY_VERIFY_WITH_TIMEOUT(leaving.isNull(), kQuickMs);
        QCOMPARE(leavingStates.size(), 0);
    }

    void registrarRestartIsRecoveredByTheStacksRetries()
    {
        // The watchdogs keep their 30 s: the stack's own retries must bring the account back.
        SipAccount* account = registered();
        QTRY_COMPARE_WITH_TIMEOUT(account->registrationState(), SipAccount::Registered, kQuickMs);
        QVERIFY(RigPeer::rig({QStringLiteral("stop-one"), QStringLiteral("kamailio")}));
        QElapsedTimer sinceDown;
        sinceDown.start();
        QTest::qWait(2000);
        QVERIFY(RigPeer::rig({QStringLiteral("start-one"), QStringLiteral("kamailio")}));
        QElapsedTimer sinceBack;
        sinceBack.start();
        QTRY_COMPARE_WITH_TIMEOUT(account->registrationState(), SipAccount::Registered, 15000);
        qInfo() << "registered again" << sinceBack.elapsed() << "ms after the registrar and far ends"
                << "were back," << sinceDown.elapsed() << "ms after it stopped";
    }

    void incomingCallAnswered()
    {
        LogCapture capture;
        SipAccount* account = registered();
        QTRY_COMPARE_WITH_TIMEOUT(account->registrationState(), SipAccount::Registered, kQuickMs);
        QSignalSpy incoming(account, &SipAccount::incomingCall);
        QVERIFY(RigPeer::ctl(QStringLiteral("1001"), {QStringLiteral("dial"), QStringLiteral("sip:1000@rig.test")}));
        QTRY_COMPARE_WITH_TIMEOUT(incoming.count(), 1, kQuickMs);
        QPointer<SipCall> call = incoming.at(0).at(0).value<SipCall*>();
        QVERIFY(call);
        QCOMPARE(call->state(), SipCall::Ringing);
        QVERIFY(call->remoteUri().contains(QStringLiteral("1001@")));
        QTest::qWait(500);
        // A ringing call does not take the sound device.
        QCOMPARE(capture.count("audio device acquired"), 0);
        QVERIFY(call->answer());
        QTRY_COMPARE_WITH_TIMEOUT(call->state(), SipCall::Confirmed, kQuickMs);
        QCOMPARE(capture.count("audio device acquired (refcount=1)"), 1);
        QVERIFY(call->hangup());
        QTRY_COMPARE_WITH_TIMEOUT(call->state(), SipCall::Disconnected, kQuickMs);
    }

    void incomingCallCancelledByTheCaller()
    {
        SipCall* call = ringingCallFrom1001();
        QVERIFY(call);
        QSignalSpy ended(call, &SipCall::disconnected);
        QVERIFY(RigPeer::ctl(QStringLiteral("1001"), {QStringLiteral("hangup")}));
        QTRY_COMPARE_WITH_TIMEOUT(call->state(), SipCall::Disconnected, kQuickMs);
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 1000);
    }

    void incomingCallRefusedWhileRinging()
    {
        SipCall* call = ringingCallFrom1001();
        QVERIFY(call);
        QSignalSpy ended(call, &SipCall::disconnected);
        QVERIFY(call->hangup());
        QTRY_COMPARE_WITH_TIMEOUT(call->state(), SipCall::Disconnected, kQuickMs);
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 1000);
        QCOMPARE(ended.at(0).at(0).toInt(), 603);
    }

    void chosenSoundDevicesCarryTheCall()
    {
        // Device ids are positions in the list; the choice made before a call is what it opens.
        const QVariantList devices = endpoint->audioDevices();
        int headset = -1;
        int mic = -1;
        for (const QVariant& entry : devices) {
            const QVariantMap device = entry.toMap();
            if (device.value("name") == "RigHeadset" && device.value("output").toBool())
                headset = device.value("id").toInt();
            if (device.value("name") == "RigMic" && device.value("input").toBool())
                mic = device.value("id").toInt();
        }
        QVERIFY2(headset >= 0 && mic >= 0, qPrintable(QVariant(devices).toString()));
        QVERIFY(endpoint->setOutputDevice(headset));
        QVERIFY(endpoint->setInputDevice(mic));
        QVERIFY(!pulseStreamOn("sink-inputs", "sinks", "rig_headset"));

        SipAccount* account = registered();
        QTRY_COMPARE_WITH_TIMEOUT(account->registrationState(), SipAccount::Registered, kQuickMs);
        SipCall* call = confirmedCallTo(account, QStringLiteral("sip:1001@rig.test"));
        QVERIFY(call);
        QTRY_VERIFY_WITH_TIMEOUT(pulseStreamOn("sink-inputs", "sinks", "rig_headset"), 3000);
        QVERIFY(pulseStreamOn("source-outputs", "sources", "rig_mic"));
        QCOMPARE(endpoint->currentOutputDeviceId(), headset);
        QCOMPARE(endpoint->currentInputDeviceId(), mic);
        QVERIFY(call->hangup());
        QTRY_COMPARE_WITH_TIMEOUT(call->state(), SipCall::Disconnected, kQuickMs);
        QTRY_VERIFY_WITH_TIMEOUT(!pulseStreamOn("sink-inputs", "sinks", "rig_headset"), 3000);
    }

    void minusOneBringsBackTheSystemDefaultDevices()
    {
        const int speaker = endpoint->currentOutputDeviceId();
        const int microphone = endpoint->currentInputDeviceId();
        int headset = -1;
        int mic = -1;
        for (const QVariant& entry : endpoint->audioDevices()) {
            const QVariantMap device = entry.toMap();
            if (device.value("name") == "RigHeadset")
                headset = device.value("id").toInt();
            if (device.value("name") == "RigMic")
                mic = device.value("id").toInt();
        }
        QVERIFY(headset >= 0 && mic >= 0 && headset != speaker && mic != microphone);
        QVERIFY(endpoint->setOutputDevice(headset));
        QVERIFY(endpoint->setInputDevice(mic));
        QCOMPARE(endpoint->currentOutputDeviceId(), headset);
        QVERIFY(endpoint->setOutputDevice(-1));
        QVERIFY(endpoint->setInputDevice(-1));
        QCOMPARE(endpoint->currentOutputDeviceId(), speaker);
        QCOMPARE(endpoint->currentInputDeviceId(), microphone);
    }

    void incomingCallRingsUntilTheCallerGivesUp()
    {
        // Longer than the stack's own time-out for unanswered calls (30 s).
        SipCall* call = ringingCallFrom1001();
        QVERIFY(call);
        QSignalSpy ended(call, &SipCall::disconnected);
        QTest::qWait(34000);
        QCOMPARE(ended.count(), 0);
        QVERIFY(call->state() == SipCall::Ringing || call->state() == SipCall::EarlyMedia);
        QVERIFY(RigPeer::ctl(QStringLiteral("1001"), {QStringLiteral("hangup")}));
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, kQuickMs);
    }

    void muteAndVolumeReachTheAudio()
    {
        // The far end echoes what it receives: the rig's tone on the microphone comes back to
        // the speaker unless the call is muted, and the volume scales what the speaker gets.
        SipAccount* account = registered();
        QTRY_COMPARE_WITH_TIMEOUT(account->registrationState(), SipAccount::Registered, kQuickMs);
        SipCall* call = confirmedCallTo(account, QStringLiteral("sip:1001@rig.test"));
        QVERIFY(call);
        QString failure;
        const double open = echoLevel(&failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // Each change is given a few seconds to reach the speaker through the far end's echo
        // (a loaded machine delays it). The stack's echo canceller fades the echoed tone, so
        // the level after unmuting is compared with silence, not with the first measurement.
        const auto quiet = [open](double level) { return level >= 0 && level < open / 10; };
        const auto heard = [open](double level) { return level > open / 10; };
        const auto levels = [open](double level) {
            return QStringLiteral("speaker RMS %1, %2 at first").arg(level).arg(open);
        };
        QVERIFY(call->setMuted(true));
        const double muted = speakerLevelWithin(quiet, 6000);
        QVERIFY2(quiet(muted), qPrintable(levels(muted)));
        QVERIFY(call->setMuted(false));
        const double reopened = speakerLevelWithin(heard, 6000);
        QVERIFY2(heard(reopened), qPrintable(levels(reopened)));
        // The microphone muted in the stack rather than through the call: `muted` follows it.
        QSignalSpy muteShown(call, &SipCall::mutedChanged);
        SipEndpoint::instance()->core()->getCurrentCall()->setMicrophoneMuted(true);
        QTRY_VERIFY_WITH_TIMEOUT(call->muted(), 5000);
        QCOMPARE(muteShown.count(), 1);
        QVERIFY(call->setMuted(false));
        QVERIFY(!call->muted());
        QVERIFY(call->setVolume(0));
        const double silent = speakerLevelWithin(quiet, 6000);
        QVERIFY2(quiet(silent), qPrintable(levels(silent)));
        qInfo() << "speaker RMS open" << open << "muted" << muted << "unmuted" << reopened
                << "volume 0" << silent;
        QVERIFY(call->hangup());
        QTRY_COMPARE_WITH_TIMEOUT(call->state(), SipCall::Disconnected, kQuickMs);
    }

    // A message cut by the stack's reads is masked as if it were whole: the SDES key of an
    // INVITE whose second read begins inside its crypto line, or with the key itself, as a
    // 16 KB INVITE over TLS arrives (16384 bytes, then the rest), reaches no log at level 5.
    void keysCutByAReadAreMasked_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::newRow("cut after inline:") << QStringList{"--split-in-key", "0"};
        QTest::newRow("cut inside the key") << QStringList{"--split-in-key", "13"};
        QTest::newRow("cut inside the label") << QStringList{"--split-at", "AES_CM_128_HMAC_SHA1_80 inl"};
        QTest::newRow("16 KB, cut after inline:")
            << QStringList{"--sdp-pad", "16000", "--split-in-key", "0"};
    }
    void keysCutByAReadAreMasked()
    {
        QFETCH(QStringList, options);
        endpoint.reset();
        const QString sipLog = logsDirectory() + QStringLiteral("/pjsip.log");
        QFile::remove(sipLog);
        qputenv("ZTL_PJSIP_LOG_LEVEL", "5");
        endpoint = std::make_unique<SipEndpoint>(RigPeer::settings());
        const bool started = endpoint->start();
        qunsetenv("ZTL_PJSIP_LOG_LEVEL");
        QVERIFY(started);
        SipAccount* account = registered();
        QTRY_COMPARE_WITH_TIMEOUT(account->registrationState(), SipAccount::Registered, kQuickMs);
        auto invite = sendRawInvite(QStringLiteral("sip:1004@127.0.0.1:5061;transport=tls"), options);
        QVERIFY(invite);
        const QString answer = finalAnswer(*invite, 20000);
        QVERIFY2(answer.startsWith(QLatin1String("480")), qPrintable(answer));
        const QString key = invite->key();
        QCOMPARE(key.size(), 40);
        endpoint.reset();
        QFile file(sipLog);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        // The message was written whole: the check below means something.
        QVERIFY2(text.contains(QStringLiteral("m=audio 40000 RTP/SAVP 0")), qPrintable(text.right(3000)));
        for (qsizetype at = 0; at + 12 <= key.size(); ++at) {
            const qsizetype found = text.indexOf(key.mid(at, 12));
            QVERIFY2(found < 0, qPrintable(QStringLiteral("pjsip.log holds part of the key %1: …%2…")
                                               .arg(key, text.mid(found - 200, 400))));
        }
    }

    // No SRTP key of a call, the client's or the far end's, reaches the stack's log, the
    // application's log or a support bundle, in any spelling, at the default level or the
    // highest; nor does a password or a digest answer. The keys are read off the wire.
    void stackLogHoldsNoSecrets_data()
    {
        QTest::addColumn<QByteArray>("level");
        QTest::newRow("default level") << QByteArray();
        QTest::newRow("level 5, whole SIP messages") << QByteArray("5");
    }
    void stackLogHoldsNoSecrets()
    {
        QFETCH(QByteArray, level);
        installFileLogger();
        endpoint.reset();
        const QString sipLog = logsDirectory() + QStringLiteral("/pjsip.log");
        QFile::remove(sipLog);
        WireKeys wire;
        QVERIFY2(wire.isListening(), qPrintable(wire.failure()));
        if (level.isEmpty())
            qunsetenv("ZTL_PJSIP_LOG_LEVEL");
        else
            qputenv("ZTL_PJSIP_LOG_LEVEL", level);
        endpoint = std::make_unique<SipEndpoint>(RigPeer::settings());
        QVERIFY(endpoint->start());
        SipAccount* account = registered();
        QTRY_COMPARE_WITH_TIMEOUT(account->registrationState(), SipAccount::Registered, kQuickMs);
        SipCall* call = confirmedCallTo(account, QStringLiteral("sip:1001@rig.test"));
        QVERIFY(call);
        QVERIFY(call->hangup());
        QTRY_COMPARE_WITH_TIMEOUT(call->state(), SipCall::Disconnected, kQuickMs);
        endpoint.reset();
        qunsetenv("ZTL_PJSIP_LOG_LEVEL");

        // The client offers a key per suite, the far end answers with its own.
        const QStringList keys = wire.keys();
        QVERIFY2(keys.size() >= 2, qPrintable(QStringLiteral("keys on the wire: ") + keys.join(u' ')));

        QString bundlePath;
        {
            App app;
            DesktopSink desktop;
            bundlePath = app.support()->composeSupportEmail();
        }
        QVERIFY(!bundlePath.isEmpty());
        const auto read = [](const QString& path) {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        };
        const QString sipText = read(sipLog);
        const QList<std::pair<QString, QString>> files{
            {QStringLiteral("pjsip.log"), sipText},
            {QStringLiteral("app.log"), read(appLogPath())},
            {QStringLiteral("the support bundle"), read(bundlePath)},
        };
        for (const auto& [name, text] : files) {
            for (const QString& key : keys) {
                // Whole, in hexadecimal, and as the first and last byte the media layer names.
                const QByteArray bytes = QByteArray::fromBase64(key.toLatin1());
                const QString ends = QStringLiteral("key %1..%2")
                                         .arg(uchar(bytes.front()), 2, 16, QLatin1Char('0'))
                                         .arg(uchar(bytes.back()), 2, 16, QLatin1Char('0'));
                for (const QString& form : {key, QString::fromLatin1(bytes.toHex()), ends}) {
                    const qsizetype at = text.indexOf(form);
                    QVERIFY2(at < 0, qPrintable(QStringLiteral("%1 holds %2: …%3…")
                                                    .arg(name, form, text.mid(at - 80, 200))));
                }
            }
            for (const QString& secret : {QStringLiteral("pw1000"), QStringLiteral("rigturnpw")})
                QVERIFY2(!text.contains(secret), qPrintable(name + QStringLiteral(" holds ") + secret));
            QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("Authorization:\\s*Digest"),
                                                       QRegularExpression::CaseInsensitiveOption)),
                     qPrintable(name));
        }
        // The lines that named the keys are there, masked.
        QVERIFY2(sipText.contains(QStringLiteral("master key <redacted>")), qPrintable(sipText.right(2000)));
        if (!level.isEmpty()) {
            QVERIFY(sipText.contains(QStringLiteral("INVITE sip:1001@rig.test")));
            QVERIFY(sipText.contains(QStringLiteral("inline:<redacted>")));
        }
    }
};

QTEST_GUILESS_MAIN(TestSipRig)
#include "tst_sip_rig.moc"

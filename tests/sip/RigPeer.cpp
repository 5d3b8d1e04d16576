#include "RigPeer.h"

#include <QDebug>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <unistd.h>
#include <linux/close_range.h>

namespace {

// Whether a process still runs: a zombie (its files closed, not yet reaped) does not.
bool running(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray fields = stat.readAll();
    return fields.mid(fields.lastIndexOf(')') + 2, 1) != "Z";
}

// Whether the registrar holds a TCP connection that its peer has closed and that it has not
// read to its end yet: it does not know yet that the peer behind it is gone.
bool registrarBehindAClosedPeer()
{
    QProcess ss;
    ss.start(QStringLiteral("ss"), {"-Htn", "state", "close-wait", "sport", "=", ":5070"});
    ss.waitForFinished(ztl::test::stretched(5000));
    return !ss.readAllStandardOutput().trimmed().isEmpty();
}

} // namespace

bool RigPeer::rig(const QStringList& args)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    // The SIP stack's sockets are inheritable: a registrar restarted from here would keep the
    // client's port 5061 open after this test ends.
    process.setChildProcessModifier([] { close_range(3, ~0U, CLOSE_RANGE_CLOEXEC); });
    const QString script = QStringLiteral(ZTL_SOURCE_DIR "/tests/siprig/rig.sh");
    const QString command = args.value(0);
    process.start(script, QStringList{command, qEnvironmentVariable("RIG_RUN")} + args.mid(1));
    // rig.sh waits for the state it was asked for and ends a hang itself; a busy machine may
    // take its time.
    process.waitForFinished(-1);
    const bool done = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!done)
        qWarning().noquote() << "rig.sh" << args.join(QLatin1Char(' ')) << "failed with status"
                             << process.exitCode();
    return done;
}

bool RigPeer::ctl(const QString& user, const QStringList& command)
{
    return rig(QStringList{QStringLiteral("ctl"), user} + command);
}

pid_t RigPeer::pidOf(const QString& process)
{
    QFile file(qEnvironmentVariable("RIG_RUN") + QStringLiteral("/pids/%1.pid").arg(process));
    return file.open(QIODevice::ReadOnly) ? pid_t(file.readAll().trimmed().toInt()) : 0;
}

bool RigPeer::killFarEnd(const QString& user, int timeoutMs)
{
    const pid_t pid = pidOf(QStringLiteral("baresip-") + user);
    return pid > 0 && ::kill(pid, SIGKILL) == 0
        && ztl::test::waitFor([pid] { return !running(pid); }, timeoutMs)
        && ztl::test::waitFor([] { return !registrarBehindAClosedPeer(); }, timeoutMs);
}

bool RigPeer::restartFarEnd(const QString& user)
{
    const QString process = QStringLiteral("baresip-") + user;
    if (const pid_t pid = pidOf(process); pid > 0)
        ::kill(pid, SIGKILL);
    // A far end that died kept its binding at the registrar: calls for it would be forked to
    // the dead one as well, and fail once enough are left. (None left is fine.)
    QProcess::execute(QStringLiteral("kamcmd"),
                      {QStringLiteral("-s"),
                       QStringLiteral("unix:%1/kamailio.ctl").arg(qEnvironmentVariable("RIG_RUN")),
                       QStringLiteral("ul.rm"), QStringLiteral("location"),
                       QStringLiteral("%1@%2").arg(user, domain())});
    return rig({QStringLiteral("start-one"), process});
}

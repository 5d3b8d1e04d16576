#include "RigPeer.h"

#include <QProcess>

#include <unistd.h>
#include <linux/close_range.h>

bool RigPeer::rig(const QStringList& args, int timeoutMs)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    // The SIP stack's sockets are inheritable: a registrar restarted from here would keep the
    // client's port 5061 open after this test ends.
    process.setChildProcessModifier([] { close_range(3, ~0U, CLOSE_RANGE_CLOEXEC); });
    const QString script = QStringLiteral(ZTL_SOURCE_DIR "/tests/siprig/rig.sh");
    const QString command = args.value(0);
    process.start(script, QStringList{command, qEnvironmentVariable("RIG_RUN")} + args.mid(1));
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool RigPeer::ctl(const QString& user, const QStringList& command)
{
    return rig(QStringList{QStringLiteral("ctl"), user} + command);
}

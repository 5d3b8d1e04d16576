#include "RigPeer.h"

#include <QDebug>
#include <QProcess>

#include <unistd.h>
#include <linux/close_range.h>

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

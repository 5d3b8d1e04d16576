#include "app/InstanceLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryFile>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace ztl {
namespace {

constexpr int kAttemptMs = 100;

// QLockFile does not say why it could not make its file: a file made beside it the same way
// (created, then written) meets the same refusal, and names it.
QString whyNotWritable(const QString& folder)
{
    if (!QFileInfo(folder).isDir())
        return QStringLiteral("the folder %1 cannot be made").arg(folder);
    QTemporaryFile probe(folder + QStringLiteral("/zentaloop-desktop.lock.XXXXXX"));
    if (!probe.open())
        return probe.errorString();
    const QByteArray content(64, '\n');
    if (probe.write(content) != content.size() || !probe.flush())
        return probe.error() != QFileDevice::NoError ? probe.errorString() : qt_error_string();
    return QStringLiteral("the lock file cannot be made");
}

// Why a lock file no running copy holds stays in the way: its folder refuses a new file (a
// read-only or full file system, another user's folder), or the file itself cannot be opened
// for the lock QLockFile takes before it removes one.
QString whyNotReplaceable(const QString& path)
{
    const QString why = whyNotWritable(QFileInfo(path).path());
    if (why != QLatin1String("the lock file cannot be made"))
        return why;
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Append) ? why : file.errorString();
}

// Whether a running copy holds the lock: QLockFile keeps its file locked (flock) while it holds
// it, locally and on a network file system alike, which neither a file left by a copy that
// ended, nor one cut short, garbled or copied from another machine is. Where the file system
// takes no such locks, the process the file names must run on this machine.
enum class Holder { Running, None, Unknown };

Holder holderOf(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? Holder::None : Holder::Unknown;
    Holder holder = Holder::None;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        holder = errno == EWOULDBLOCK ? Holder::Running : Holder::Unknown;
    ::close(fd);
    return holder;
}

bool heldByRunningCopy(const QLockFile& lock, const QString& path)
{
    switch (holderOf(path)) {
    case Holder::Running:
        return true;
    case Holder::None:
        // A copy that has just made its file locks it a moment later.
        QThread::msleep(kAttemptMs);
        return holderOf(path) == Holder::Running;
    case Holder::Unknown:
        break;
    }
    qint64 pid = 0;
    QString host;
    QString application;
    if (!lock.getLockInfo(&pid, &host, &application))
        return false;
    return host == QSysInfo::machineHostName() && pid > 0
        && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

} // namespace

QString InstanceLock::path()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
        + QStringLiteral("/zentaloop-desktop.lock");
}

InstanceLock::Outcome InstanceLock::take(QString* problem)
{
    const QString file = path();
    const QString folder = QFileInfo(file).path();
    QDir().mkpath(folder);
    static QLockFile lock(file);
    lock.setStaleLockTime(30000);
    if (lock.tryLock(kAttemptMs))
        return Outcome::Taken;
    if (lock.error() == QLockFile::LockFailedError) {
        if (heldByRunningCopy(lock, file))
            return Outcome::HeldByAnother;
        // Nobody holds it: it is taken over at once, not after its stale time, and where it
        // cannot be, the start says why instead of taking it for a copy that runs.
        if (lock.removeStaleLockFile() || !QFileInfo::exists(file)) {
            if (lock.tryLock(kAttemptMs))
                return Outcome::Taken;
            // Another start took it in between.
            if (lock.error() == QLockFile::LockFailedError && heldByRunningCopy(lock, file))
                return Outcome::HeldByAnother;
        } else {
            if (problem)
                *problem = QStringLiteral("no running copy holds it, and it cannot be replaced: %1")
                               .arg(whyNotReplaceable(file));
            return Outcome::CannotWrite;
        }
    }
    if (problem)
        *problem = whyNotWritable(folder);
    return Outcome::CannotWrite;
}

} // namespace ztl

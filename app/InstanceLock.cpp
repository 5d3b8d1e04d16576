#include "app/InstanceLock.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace ztl {
namespace {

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

} // namespace

QString InstanceLock::path()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
        + QStringLiteral("/zentaloop-desktop.lock");
}

InstanceLock::Outcome InstanceLock::take(QString* problem)
{
    const QString folder = QFileInfo(path()).path();
    QDir().mkpath(folder);
    static QLockFile lock(path());
    lock.setStaleLockTime(30000);
    if (lock.tryLock(100))
        return Outcome::Taken;
    if (lock.error() == QLockFile::LockFailedError)
        return Outcome::HeldByAnother;
    if (problem)
        *problem = whyNotWritable(folder);
    return Outcome::CannotWrite;
}

} // namespace ztl

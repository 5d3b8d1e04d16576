#include "app/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <unistd.h>

namespace ztl {

QString dataDirectory()
{
    return privateFolder(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

QString privateFolder(const QString& path)
{
    QDir().mkpath(path);
    if (QFile::permissions(path) != kPrivateFolder)
        QFile::setPermissions(path, kPrivateFolder);
    return path;
}

bool openPrivate(QFile& file, QIODevice::OpenMode mode)
{
    if (!file.open(mode, kPrivateFile))
        return false;
    if (file.permissions() != kPrivateFile)
        file.setPermissions(kPrivateFile);
    return true;
}

void makePrivate(const QString& path)
{
    if (QFile::exists(path) && QFile::permissions(path) != kPrivateFile)
        QFile::setPermissions(path, kPrivateFile);
}

bool writeWhole(const QString& path, const QByteArray& bytes, QString* error)
{
    // Written beside the file and renamed over it only once it is complete and on the disk.
    // Unbuffered, so that a full disk shows at the write itself: a buffered write is flushed only
    // when the file is committed, and a failure there went unnoticed (the file was renamed into
    // place empty or cut short).
    QSaveFile file(path);
    QString failure;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        failure = file.errorString();
    } else {
        file.setPermissions(kPrivateFile);
        if (file.write(bytes) != bytes.size()) {
            // A short write (a file size limit, a quota) sets no error on the device.
            failure = file.error() != QFileDevice::NoError ? file.errorString() : qt_error_string();
        } else if (!file.flush()) {
            failure = file.errorString();
        } else if (::fsync(file.handle()) != 0 && errno != EINVAL) {
            // EINVAL: a file system that has nothing to synchronise.
            failure = qt_error_string(errno);
        }
        if (!failure.isEmpty())
            file.cancelWriting();
        else if (!file.commit())
            failure = file.errorString();
    }
    if (error)
        *error = failure;
    return failure.isEmpty();
}

} // namespace ztl

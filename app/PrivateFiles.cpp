#include "app/PrivateFiles.h"

#include "app/DataFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStandardPaths>

#include <pthread.h>
#include <sys/stat.h>

namespace ztl {
namespace {

mode_t g_userMask = 022;

void giveChildTheUserMask()
{
    ::umask(g_userMask);
}

void narrow(const QFileInfo& entry)
{
    const QFileDevice::Permissions wanted = entry.isDir() ? kPrivateFolder : kPrivateFile;
    if (entry.permissions() != wanted)
        QFile::setPermissions(entry.absoluteFilePath(), wanted);
}

// The organisation's folder above one of the application's locations, with all it holds.
void narrowTree(const QString& location)
{
    const QFileInfo root(QFileInfo(location).absolutePath());
    // Never a folder shared with other programs, such as the cache folder itself.
    if (root.fileName() != QCoreApplication::organizationName() || !root.exists()
        || root.isSymLink())
        return;
    narrow(root);
    QDirIterator it(root.absoluteFilePath(),
                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo entry = it.fileInfo();
        if (!entry.isSymLink())
            narrow(entry);
    }
}

} // namespace

void PrivateFiles::restrictNewFiles()
{
    g_userMask = ::umask(077);
    pthread_atfork(nullptr, nullptr, &giveChildTheUserMask);
}

void PrivateFiles::tightenExisting()
{
    for (const auto location : {QStandardPaths::AppConfigLocation, QStandardPaths::AppDataLocation,
                                QStandardPaths::CacheLocation})
        narrowTree(QStandardPaths::writableLocation(location));
}

} // namespace ztl

#pragma once

#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

// A small file system (tmpfs) mounted over a folder while it lives, which a test fills to see
// writes fail as they do on a full disk. It needs root and a mount namespace of the test's own
// (ctest starts such tests under "unshare -m"); in the namespace of the process that started
// the test it mounts nothing, so a test run by hand cannot leave a mount behind.
class SmallDisk
{
public:
    SmallDisk(const QString& folder, qint64 bytes)
        : m_folder(folder)
    {
        if (!ownMountNamespace()) {
            m_failure = QStringLiteral("not in a mount namespace of its own (run it through ctest)");
            return;
        }
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
        if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) != 0) {
            m_failure = QStringLiteral("mount: ") + QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        m_mounted = true;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }

    bool isMounted() const { return m_mounted; }
    QString failure() const { return m_failure; }

    // Takes up the free space but about `room` bytes (whole pages) with a file of its own.
    bool fill(qint64 room = 0)
    {
        struct statvfs info{};
        if (::statvfs(QFile::encodeName(m_folder).constData(), &info) != 0)
            return false;
        const qint64 take = qint64(info.f_bavail) * qint64(info.f_frsize) - room;
        QFile filler(fillerPath());
        if (!filler.open(QIODevice::WriteOnly))
            return false;
        const QByteArray block(4096, '\0');
        for (qint64 written = 0; written < take; written += block.size()) {
            if (filler.write(block) != block.size() || !filler.flush())
                break;
        }
        return true;
    }
    // Gives the space back.
    void empty() { QFile::remove(fillerPath()); }
    // Makes the file system read-only, as a folder on a read-only mount is, which root cannot
    // write either.
    bool makeReadOnly()
    {
        return m_mounted
            && ::mount(nullptr, QFile::encodeName(m_folder).constData(), nullptr,
                       MS_REMOUNT | MS_RDONLY, nullptr)
            == 0;
    }

private:
    static QByteArray mountNamespace(const QByteArray& process)
    {
        char target[64] = {};
        const ssize_t size = ::readlink("/proc/" + process + "/ns/mnt", target, sizeof target - 1);
        return size > 0 ? QByteArray(target, size) : QByteArray();
    }
    // Not the namespace of the process that started the test (ctest, or a shell).
    static bool ownMountNamespace()
    {
        const QByteArray own = mountNamespace("self");
        const QByteArray parent = mountNamespace(QByteArray::number(::getppid()));
        return !own.isEmpty() && !parent.isEmpty() && own != parent;
    }
    QString fillerPath() const { return m_folder + QStringLiteral("/.filler"); }

    QString m_folder;
    bool m_mounted = false;
    QString m_failure;
};

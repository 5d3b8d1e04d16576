#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

class QFile;

// The application data folder ("~/.local/share/Zentaloop/zentaloop-desktop") and what the
// program writes in it: logs, support bundles and the contacts cache hold e-mail addresses,
// numbers dialled and call details, so the folders are the user's alone (0700) and so is every
// file (0600), whatever the umask and whatever an older version left behind.
namespace ztl {

constexpr QFileDevice::Permissions kPrivateFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kPrivateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The data folder, created if missing; see privateFolder.
QString dataDirectory();

// Creates the folder (and its parents) when missing and narrows its own mode to 0700; returns
// the path.
QString privateFolder(const QString& path);

// Opens a file of the data folder: created 0600, an existing one narrowed to 0600.
bool openPrivate(QFile& file, QIODevice::OpenMode mode);

// Narrows an existing file's mode to 0600 (a file renamed into place keeps the mode it had).
void makePrivate(const QString& path);

// Writes the bytes as the file's whole content, 0600, or leaves the file as it was: every write
// and the flush to the disk are checked before the new content takes the old one's place. On
// failure, `error` says why.
bool writeWhole(const QString& path, const QByteArray& bytes, QString* error);

} // namespace ztl

#pragma once

#include <QFile>
#include <QString>

// A file's or folder's mode in octal, as ls shows it ("600", "755").
inline QString octalMode(const QString& path)
{
    const int flags = int(QFile::permissions(path));
    return QStringLiteral("%1%2%3").arg((flags >> 12) & 7).arg((flags >> 4) & 7).arg(flags & 7);
}

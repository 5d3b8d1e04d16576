#pragma once

#include "api/SessionData.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QString>

// What the tests of the settings store start from: a whole signed-in record, and files written
// behind the store's back.
namespace ztl::test {

// A whole record, its password holding the characters a form encodes.
inline SessionData sampleSession()
{
    SessionData d;
    d.email = QStringLiteral("anna@zentaloop.test");
    d.password = QStringLiteral("Pässwörd+ &=%41");
    d.sipUsername = QStringLiteral("1000");
    d.sipPassword = QStringLiteral("sip-s3cret");
    d.sipDomain = QStringLiteral("rig.test");
    d.sipProxy = QStringLiteral("sip:127.0.0.1:5071;transport=tls");
    d.displayName = QStringLiteral("Anna");
    d.callerId = QStringLiteral("+33600000001");
    d.balance = 12.75;
    d.currency = QStringLiteral("EUR");
    return d;
}

// Random bytes (the same at every run), as another program leaves a file it wrote over.
inline QByteArray noise(qsizetype size)
{
    QByteArray bytes(size, '\0');
    QRandomGenerator(47).fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

// Replaces the file's content, its folder made where missing.
inline bool putFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(content) == content.size();
}

inline QByteArray fileContent(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace ztl::test

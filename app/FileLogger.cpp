#include "app/FileLogger.h"

#include "app/DataFolder.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

#include <atomic>

namespace ztl {
namespace {

constexpr qint64 kRotateAboveBytes = 2 * 1024 * 1024;

std::atomic_bool g_installed{false};
QFile* g_logFile = nullptr;
QtMessageHandler g_previousHandler = nullptr;
bool g_handlerInstalled = false;
QMutex g_logMutex;
// Size of "app.log" before this process wrote to it: what a rotation moves away.
qint64 g_sizeBeforeSession = 0;

QString nowUtc()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

const char* levelCode(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return "DBG";
    case QtInfoMsg: return "INF";
    case QtWarningMsg: return "WRN";
    case QtCriticalMsg: return "ERR";
    case QtFatalMsg: return "FTL";
    }
    return "???";
}

// The program's own lines ("ztl." categories) never hold a secret. Qt and the libraries log
// whole addresses in their warnings ("Unable to detect a web browser to launch '<url>'"), and
// the payment page's address carries a one-time token in its query: their queries and
// fragments are masked.
QString maskForeignLine(const char* category, const QString& message)
{
    if (category && qstrncmp(category, "ztl.", 4) == 0)
        return message;
    static const QRegularExpression urlTail(
        QStringLiteral("(\\b[a-z][a-z0-9+.-]*://[^\\s'\"<>?#]*)[?#][^\\s'\"<>]*"),
        QRegularExpression::CaseInsensitiveOption);
    QString out = message;
    out.replace(urlTail, QStringLiteral("\\1?<redacted>"));
    return out;
}

// Standard error outlives the log: a desktop session keeps it in its journal after a sign-out
// has wiped the logs. Only warnings and worse go there, and no e-mail address (the account's,
// or the SIP identity's) with them.
void toStandardError(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (!g_previousHandler || type == QtDebugMsg || type == QtInfoMsg)
        return;
    static const QRegularExpression address(
        QStringLiteral("[^\\s\"'<>()\\[\\],;:]+@[^\\s\"'<>()\\[\\],;:@]+"));
    QString out = text;
    out.replace(address, QStringLiteral("<address>"));
    g_previousHandler(type, context, out);
}

bool openLogFile()
{
    auto* file = new QFile(appLogPath());
    if (!openPrivate(*file, QIODevice::WriteOnly | QIODevice::Append)) {
        delete file;
        return false;
    }
    g_logFile = file;
    return true;
}

} // namespace

QString logsDirectory()
{
    return privateFolder(dataDirectory() + QStringLiteral("/logs"));
}

QString appLogPath()
{
    return logsDirectory() + QStringLiteral("/app.log");
}

QString previousAppLogPath()
{
    return appLogPath() + QStringLiteral(".previous");
}

QString formatLogLine(QtMsgType type, const char* category, const QString& message,
                      const QString& isoUtcTime)
{
    const QString cat = (category && *category) ? QString::fromUtf8(category)
                                                : QStringLiteral("default");
    return QStringLiteral("%1 %2 [%3] %4\n")
        .arg(isoUtcTime, QLatin1String(levelCode(type)), cat, message);
}

void installFileLogger()
{
    bool expected = false;
    if (!g_installed.compare_exchange_strong(expected, true))
        return;

    QMutexLocker lock(&g_logMutex);
    g_sizeBeforeSession = QFileInfo(appLogPath()).size();
    if (!openLogFile())
        return;
    g_logFile->write(QStringLiteral("----- session start %1 -----\n").arg(nowUtc()).toUtf8());
    g_logFile->flush();
    g_previousHandler = qInstallMessageHandler(fileMessageHandler);
    g_handlerInstalled = true;
}

void rotateFileLogIfNeeded()
{
    QMutexLocker lock(&g_logMutex);
    if (!g_logFile || g_sizeBeforeSession <= kRotateAboveBytes)
        return;

    // Lines this process (or a second instance that gave up) wrote since start-up.
    QByteArray sessionLines;
    {
        QFile current(appLogPath());
        if (current.open(QIODevice::ReadOnly) && current.seek(g_sizeBeforeSession))
            sessionLines = current.readAll();
    }
    g_logFile->close();
    delete g_logFile;
    g_logFile = nullptr;

    QFile::remove(previousAppLogPath());
    if (QFile::rename(appLogPath(), previousAppLogPath())) {
        QFile::resize(previousAppLogPath(), g_sizeBeforeSession);
        makePrivate(previousAppLogPath());
    }
    g_sizeBeforeSession = 0;

    if (openLogFile()) {
        g_logFile->write(sessionLines);
        g_logFile->flush();
    }
}

void reopenFileLog()
{
    QMutexLocker lock(&g_logMutex);
    if (!g_handlerInstalled)
        return;
    if (g_logFile) {
        g_logFile->close();
        delete g_logFile;
        g_logFile = nullptr;
    }
    openLogFile();
}

void fileMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const QString text = maskForeignLine(context.category, message);
    toStandardError(type, context, text);

    QMutexLocker lock(&g_logMutex);
    if (!g_logFile || !g_logFile->isOpen())
        return;
    g_logFile->write(formatLogLine(type, context.category, text, nowUtc()).toUtf8());
    g_logFile->flush();
}

} // namespace ztl

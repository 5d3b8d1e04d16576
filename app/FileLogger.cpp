#include "app/FileLogger.h"

#include "app/DataFolder.h"
#include "app/DisplayLoss.h"
#include "app/LogHealth.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

#include <atomic>
#include <cstdio>

namespace ztl {
namespace {

Q_LOGGING_CATEGORY(lcLog, "ztl.app")

constexpr qint64 kRotateAboveBytes = 2 * 1024 * 1024;

std::atomic_bool g_installed{false};
std::atomic_bool g_handlerInstalled{false};
// The open log's descriptor, read without the mutex.
std::atomic_int g_descriptor{-1};

// Everything the handler reads, made once and never destroyed: threads still log while exit()
// destroys the statics, and a handler reading a destroyed one aborted the program.
struct LogState
{
    QBasicMutex mutex;
    QFile* file = nullptr;
    QtMessageHandler previousHandler = nullptr;
    // Whether the file log was installed; reopening is for an installed log only.
    bool fileLogInstalled = false;
    // Where the log was last opened, for a report made without the mutex.
    QString path;
    // Whether the last line reached the file only in part.
    bool lineCut = false;
    // Size of "app.log" before this process wrote to it: what a rotation moves away.
    qint64 sizeBeforeSession = 0;
    // This session's first line, which a rotation writes first where it could not be written.
    QByteArray startLine;
    bool startLineWritten = false;
};

LogState& state()
{
    static LogState* const made = new LogState;
    return *made;
}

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
    static const QRegularExpression* const urlTail = new QRegularExpression(
        QStringLiteral("(\\b[a-z][a-z0-9+.-]*://[^\\s'\"<>?#]*)[?#][^\\s'\"<>]*"),
        QRegularExpression::CaseInsensitiveOption);
    QString out = message;
    out.replace(*urlTail, QStringLiteral("\\1?<redacted>"));
    return out;
}

// Qt's notice that it made a runtime folder of its own because the session has none (root on
// a server, a shell without a login session): given at every start, it asks nothing of the
// user. Pointing XDG_RUNTIME_DIR elsewhere instead would reach the programs started from here
// and the sound library, which finds a sound server without a session by its absence.
bool saysNothing(QtMsgType type, const QString& message)
{
    return type == QtWarningMsg
        && message.startsWith(
            QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '"));
}

// Standard error outlives the log: a desktop session keeps it in its journal after a sign-out
// has wiped the logs. Only warnings and worse go there, and no e-mail address (the account's,
// or the SIP identity's) with them.
void toStandardError(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (!state().previousHandler || type == QtDebugMsg || type == QtInfoMsg)
        return;
    static const QRegularExpression* const address = new QRegularExpression(
        QStringLiteral("[^\\s\"'<>()\\[\\],;:]+@[^\\s\"'<>()\\[\\],;:@]+"));
    QString out = text;
    out.replace(*address, QStringLiteral("<address>"));
    state().previousHandler(type, context, out);
}

// Why the last write to the file did not take all it was given. A short write (a full disk
// met halfway) sets no error on the device.
QString writeFailure(const QFile& file)
{
    return file.error() != QFileDevice::NoError ? file.errorString() : qt_error_string();
}

// Writes straight to the file, so that a failed write is seen at once and dropped, not kept
// in a buffer that grows while the disk stays full.
QFile* openLog(const QString& path, QIODevice::OpenMode mode, QString* failure)
{
    auto* file = new QFile(path);
    if (!openPrivate(*file, mode | QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        *failure = file->errorString();
        delete file;
        return nullptr;
    }
    return file;
}

// With the log mutex held.
void setFile(QFile* file)
{
    state().file = file;
    g_descriptor = file ? file->handle() : -1;
}

// With the log mutex held; the failure is reported once the mutex is let go.
bool openLogFile(QString* failure)
{
    state().lineCut = false;
    state().path = appLogPath();
    setFile(openLog(state().path, QIODevice::Append, failure));
    return state().file;
}

bool writeLocked(const QByteArray& bytes, QString* failure)
{
    // A line cut short by a full disk is ended before the next one.
    const QByteArray line = state().lineCut ? '\n' + bytes : bytes;
    const qint64 written = state().file->write(line);
    if (written == line.size()) {
        state().lineCut = false;
        return true;
    }
    state().lineCut = state().lineCut || written > 0;
    *failure = writeFailure(*state().file);
    return false;
}

// Said where this log's lines still go when it fails: to the handler before it (the console),
// straight, as a message given from within the handler would not reach it.
void reportUnwritable(const QString& path, const QString& failure)
{
    if (failure.isEmpty())
        return;
    const QString notice = LogHealth::noteUnwritable(QStringLiteral("app.log"), path, failure);
    if (notice.isEmpty())
        return;
    if (state().previousHandler) {
        const QMessageLogContext context(nullptr, 0, nullptr, "ztl.app");
        state().previousHandler(QtWarningMsg, context, notice);
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(notice));
    }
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

void installLogHandler()
{
    bool expected = false;
    if (g_handlerInstalled.compare_exchange_strong(expected, true))
        state().previousHandler = qInstallMessageHandler(fileMessageHandler);
}

void installFileLogger()
{
    bool expected = false;
    if (!g_installed.compare_exchange_strong(expected, true))
        return;

    QString failure;
    QString path;
    {
        QMutexLocker lock(&state().mutex);
        state().sizeBeforeSession = QFileInfo(appLogPath()).size();
        if (openLogFile(&failure)) {
            state().fileLogInstalled = true;
            state().startLine = QStringLiteral("----- session start %1 -----\n").arg(nowUtc()).toUtf8();
            state().startLineWritten = writeLocked(state().startLine, &failure);
        }
        path = state().path;
    }
    installLogHandler();
    reportUnwritable(path, failure);
}

void rotateFileLogIfNeeded()
{
    QString failure;
    {
        QMutexLocker lock(&state().mutex);
        if (!state().file || state().sizeBeforeSession <= kRotateAboveBytes)
            return;

        // Lines this process (or a second instance that gave up) wrote since start-up, led by
        // this session's first line also when it could not be written.
        QByteArray sessionLines = state().startLineWritten ? QByteArray() : state().startLine;
        {
            QFile current(appLogPath());
            if (current.open(QIODevice::ReadOnly) && current.seek(state().sizeBeforeSession))
                sessionLines += current.readAll();
        }
        // The older previous log goes in any case, and makes room. The fresh log is written
        // beside the current one before anything is moved: where it cannot be (a disk still
        // full), the current log stays as it is and takes the next lines, rather than being
        // moved away for an empty one.
        QFile::remove(previousAppLogPath());
        const QString freshPath = appLogPath() + QStringLiteral(".new");
        QFile* fresh = openLog(freshPath, QIODevice::Truncate, &failure);
        if (fresh && fresh->write(sessionLines) != sessionLines.size())
            failure = writeFailure(*fresh);
        if (fresh && failure.isEmpty() && !QFile::rename(appLogPath(), previousAppLogPath()))
            failure = QStringLiteral("it cannot be renamed");
        if (!failure.isEmpty()) {
            delete fresh;
            QFile::remove(freshPath);
        } else {
            QFile::resize(previousAppLogPath(), state().sizeBeforeSession);
            makePrivate(previousAppLogPath());
            // The open file follows its name.
            QFile::rename(freshPath, appLogPath());
            QFile* const old = state().file;
            setFile(fresh);
            delete old;
            state().sizeBeforeSession = 0;
        }
    }
    if (!failure.isEmpty())
        qCWarning(lcLog).noquote() << "app.log is not rotated:" << failure
                                   << "— this session's lines are added to it";
}

void reopenFileLog()
{
    QString failure;
    QString path;
    {
        QMutexLocker lock(&state().mutex);
        if (!state().fileLogInstalled)
            return;
        QFile* const old = state().file;
        setFile(nullptr);
        delete old;
        openLogFile(&failure);
        path = state().path;
    }
    reportUnwritable(path, failure);
}

int fileLogDescriptor()
{
    return g_descriptor;
}

void fileMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (saysNothing(type, message))
        return;
    const QString text = maskForeignLine(context.category, message);
    toStandardError(type, context, text);

    QString failure;
    QString path;
    {
        QMutexLocker lock(&state().mutex);
        if (state().file
            && !writeLocked(formatLogLine(type, context.category, text, nowUtc()).toUtf8(), &failure))
            path = state().path;
    }
    // Qt's exit() would follow.
    if (DisplayLoss::isNotice(type, message))
        DisplayLoss::endAtOnce();
    reportUnwritable(path, failure);
}

} // namespace ztl

#pragma once

#include <QString>
#include <QtGlobal>

class QMessageLogContext;

// The application log "app.log": every message logged through Qt, from any thread, is
// appended as one line "<UTC time> <LVL> [<category>] <text>", the level code at offset 25.
namespace ztl {

QString logsDirectory();
QString appLogPath();
QString previousAppLogPath();

// Routes every message through fileMessageHandler from now on, before the file log is open:
// Qt gives notices while the application object is made, and one that tells the user nothing
// is dropped there. Once per process; installFileLogger does it when it was not done.
void installLogHandler();

// Opens "app.log" for appending, writes the session-start line and installs the handler.
// Once per process; later calls do nothing. A log that cannot be written is said (LogHealth).
void installFileLogger();

// Moves a log grown above 2 MiB to "app.log.previous" as it was before this process started
// writing, and carries this process's lines over to a fresh "app.log". Only the instance that
// holds the single-instance lock calls it, so a second instance never rotates the running
// instance's log away. Where the fresh log cannot be written, nothing is moved.
void rotateFileLogIfNeeded();

// Reopens "app.log" (creating the logs folder again) after the folder was removed under the
// open file, so no later line is lost.
void reopenFileLog();

// The open log's file descriptor, for a line written where Qt must not be called (a signal
// handler); -1 when none is open.
int fileLogDescriptor();

void fileMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);

// The line written for one message at the given UTC time; exposed for the support bundle and tests.
QString formatLogLine(QtMsgType type, const char* category, const QString& message,
                      const QString& isoUtcTime);

} // namespace ztl

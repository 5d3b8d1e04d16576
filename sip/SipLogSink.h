#pragma once

#include "sip/ReceivedInvites.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QHash>
#include <QString>

#include <linphone++/logging_service.hh>
#include <linphone++/logging_service_listener.hh>

#include <atomic>
#include <memory>

namespace ztl {

// Writes the stack's log to "pjsip.log" (appended) and, up to the console level, to stderr.
// The stack calls it from the GUI thread and from its media threads, so every write and the
// file swap of reopen() happen under one mutex. It keeps the logging service alive for as
// long as it listens: the stack's C-to-C++ log bridge needs a lasting owner of that object.
class SipLogSink : public linphone::LoggingServiceListener,
                   public std::enable_shared_from_this<SipLogSink>
{
public:
    SipLogSink(int fileLevel, int consoleLevel);

    // Attaches to the stack's logging service and opens the file.
    void attach();
    // Stops listening; the file is closed.
    void detach();
    // Opens "pjsip.log" again, after the logs folder was removed under the open file.
    void reopen();
    // A secret the stack might print (a password): masked wherever it appears, until each
    // holder that added it has removed it (two accounts may share one password).
    void addSecret(const QString& secret);
    void removeSecret(const QString& secret);

    // Why the TLS layer last refused a server, if it did so in the last few seconds; forgotten
    // once read.
    QString takeTlsFailure();
    // The request URI of the INVITE the stack read with this Call-ID and top Via branch, or
    // empty; forgotten once read.
    ReceivedInvites::RequestUri takeRequestUri(const QString& callId, const QString& branch);
    // When the stack last heard from the network, on clockMs(): a read, or a connection made.
    qint64 lastHeardMs() const { return m_lastHeardMs.load(); }
    // When the system last gave up on one of the stack's connections for silence, on clockMs().
    qint64 lastTimedOutMs() const { return m_lastTimedOutMs.load(); }
    static qint64 clockMs();

    void onLogMessageWritten(const std::shared_ptr<linphone::LoggingService>& logService,
                             const std::string& domain, linphone::LogLevel level,
                             const std::string& message) override;

    static linphone::LogLevel stackLevel(int level);
    static int levelNumber(linphone::LogLevel level);

private:
    void openLocked();
    // Says (once in the process) that "pjsip.log" can no longer be written.
    void reportUnwritable(const QString& reason);

    const int m_fileLevel;
    const int m_consoleLevel;
    std::shared_ptr<linphone::LoggingService> m_service;
    QMutex m_mutex;
    QFile m_file;
    QHash<QString, int> m_secrets;
    QString m_tlsFailure;
    QElapsedTimer m_tlsFailureAge;
    ReceivedInvites m_invites;
    std::atomic<qint64> m_lastHeardMs{0};
    std::atomic<qint64> m_lastTimedOutMs{0};
};

} // namespace ztl

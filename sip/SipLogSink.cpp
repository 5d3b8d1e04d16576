#include "sip/SipLogSink.h"

#include "app/DataFolder.h"
#include "app/FileLogger.h"
#include "app/LogHealth.h"
#include "sip/SipLogFilter.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QMutexLocker>

#include <cstdio>

namespace ztl {

Q_DECLARE_LOGGING_CATEGORY(lcSip)

namespace {

// A TLS refusal explains a registration failure reported within this time.
constexpr qint64 kTlsFailureLifeMs = 10000;
// The stack's message level, at which it reports what it reads and why a handshake failed.
constexpr int kReadLevel = 3;

const char* levelText(int level)
{
    static const char* const names[] = {"FATAL", "ERROR", "WARN", "INFO", "TRACE", "DEBUG"};
    return (level >= 0 && level <= 5) ? names[level] : "?";
}

} // namespace

SipLogSink::SipLogSink(int fileLevel, int consoleLevel)
    : m_fileLevel(fileLevel)
    , m_consoleLevel(consoleLevel)
{
}

linphone::LogLevel SipLogSink::stackLevel(int level)
{
    switch (level) {
    case 0: return linphone::LogLevel::Fatal;
    case 1: return linphone::LogLevel::Error;
    case 2: return linphone::LogLevel::Warning;
    case 3: return linphone::LogLevel::Message;
    case 4: return linphone::LogLevel::Trace;
    default: return linphone::LogLevel::Debug;
    }
}

int SipLogSink::levelNumber(linphone::LogLevel level)
{
    switch (level) {
    case linphone::LogLevel::Fatal: return 0;
    case linphone::LogLevel::Error: return 1;
    case linphone::LogLevel::Warning: return 2;
    case linphone::LogLevel::Message: return 3;
    case linphone::LogLevel::Trace: return 4;
    case linphone::LogLevel::Debug: return 5;
    }
    return 5;
}

void SipLogSink::attach()
{
    {
        QMutexLocker lock(&m_mutex);
        openLocked();
    }
    m_service = linphone::LoggingService::get();
    // The wider of the two levels decides what the stack produces, but never below its message
    // level: what the endpoint learns from the log (why a TLS server was refused, whom an
    // incoming call is for) is written there. Each output filters again.
    m_service->setLogLevel(stackLevel(qMax(kReadLevel, qMax(m_fileLevel, m_consoleLevel))));
    m_service->addListener(
        std::static_pointer_cast<linphone::LoggingServiceListener>(shared_from_this()));
}

void SipLogSink::detach()
{
    if (m_service)
        m_service->removeListener(
            std::static_pointer_cast<linphone::LoggingServiceListener>(shared_from_this()));
    QMutexLocker lock(&m_mutex);
    m_file.close();
}

void SipLogSink::reopen()
{
    QMutexLocker lock(&m_mutex);
    m_file.close();
    openLocked();
}

void SipLogSink::openLocked()
{
    m_file.setFileName(logsDirectory() + QStringLiteral("/pjsip.log"));
    // Unbuffered: a write the disk refuses is seen at once, and not kept to grow.
    if (!openPrivate(m_file, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        reportUnwritable(m_file.errorString());
}

void SipLogSink::reportUnwritable(const QString& reason)
{
    const QString notice =
        LogHealth::noteUnwritable(QStringLiteral("pjsip.log"), m_file.fileName(), reason);
    if (!notice.isEmpty())
        qCWarning(lcSip).noquote() << notice;
}

void SipLogSink::addSecret(const QString& secret)
{
    if (secret.isEmpty())
        return;
    QMutexLocker lock(&m_mutex);
    ++m_secrets[secret];
}

void SipLogSink::removeSecret(const QString& secret)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_secrets.find(secret);
    if (it != m_secrets.end() && --it.value() <= 0)
        m_secrets.erase(it);
}

ReceivedInvites::RequestUri SipLogSink::takeRequestUri(const QString& callId,
                                                       const QString& branch)
{
    return m_invites.take(callId, branch);
}

qint64 SipLogSink::clockMs()
{
    return QDeadlineTimer::current().deadline();
}

QString SipLogSink::takeTlsFailure()
{
    QMutexLocker lock(&m_mutex);
    const bool fresh = !m_tlsFailure.isEmpty() && !m_tlsFailureAge.hasExpired(kTlsFailureLifeMs);
    const QString failure = fresh ? m_tlsFailure : QString();
    m_tlsFailure.clear();
    return failure;
}

void SipLogSink::onLogMessageWritten(const std::shared_ptr<linphone::LoggingService>&,
                                     const std::string& domain, linphone::LogLevel level,
                                     const std::string& message)
{
    const int number = levelNumber(level);
    if (number <= kReadLevel) {
        const QString text = QString::fromStdString(message);
        m_invites.note(QByteArray::fromStdString(message));
        if (SipLogFilter::heardFromNetwork(text))
            m_lastHeardMs = clockMs();
        else if (SipLogFilter::connectionTimedOut(text))
            m_lastTimedOutMs = clockMs();
        const QString tls = SipLogFilter::tlsFailure(text);
        if (!tls.isEmpty()) {
            // The certificate's own flags say more than the handshake report that follows them.
            const bool handshakeReport = text.contains(QLatin1String("SSL handshake failed"));
            QMutexLocker lock(&m_mutex);
            if (!handshakeReport || m_tlsFailure.isEmpty()
                || m_tlsFailureAge.hasExpired(kTlsFailureLifeMs))
                m_tlsFailure = tls;
            m_tlsFailureAge.start();
        }
    }
    const bool toFile = number <= m_fileLevel;
    const bool toConsole = number <= m_consoleLevel;
    if (!toFile && !toConsole)
        return;
    QString text = SipLogFilter::clean(QString::fromStdString(message), m_fileLevel);
    const QString line = QStringLiteral("%1 %2 %3: ")
                             .arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs),
                                  QLatin1String(levelText(number)), QString::fromStdString(domain));
    QMutexLocker lock(&m_mutex);
    for (auto it = m_secrets.cbegin(); it != m_secrets.cend(); ++it)
        text.replace(it.key(), QStringLiteral("<redacted>"));
    const QByteArray bytes = (line + text + QLatin1Char('\n')).toUtf8();
    // A short write (a full disk met halfway) sets no error on the device.
    if (toFile && m_file.isOpen() && m_file.write(bytes) != bytes.size())
        reportUnwritable(m_file.error() != QFileDevice::NoError ? m_file.errorString()
                                                                : qt_error_string());
    if (toConsole)
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
}

} // namespace ztl

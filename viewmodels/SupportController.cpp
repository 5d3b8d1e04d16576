/*
 * Builds a support request in three steps. composeSupportEmail reads the tails of the current and
 * previous application logs and the SIP log, masks secrets in each, joins them under a diagnostics
 * header and writes the result to a timestamped file in the logs folder. Only after that write
 * succeeds does it open a mail draft, which quotes the header and the newest notable log lines,
 * and then open the folder holding the bundle. Every log text goes through readTail and then
 * redact, and the session and relay passwords are read again on each read. What became of the last
 * attempt is kept per session in m_account and cleared by dismiss.
 */
#include "viewmodels/SupportController.h"

#include "Deployment.h"
#include "api/ZtlSession.h"
#include "app/App.h"
#include "app/DataFolder.h"
#include "app/FileLogger.h"
#include "app/LogHealth.h"
#include "sip/SipEndpoint.h"
#include "sip/SipLogFilter.h"
#include "viewmodels/PropertySnapshot.h"
#include "viewmodels/SessionScope.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSysInfo>
#include <QUrl>

#include <algorithm>

#include <utility>

namespace ztl {
namespace {
// Its name is one of the tags isHighlight looks for in INF lines.
Q_LOGGING_CATEGORY(lcSupport, "ztl.support")

constexpr qint64 kAppLogTailBytes = 2097152;
// Byte budgets for each tail read into the bundle; the previous session's log gets the least room.
constexpr qint64 kPreviousLogTailBytes = 1048576;
constexpr qint64 kSipLogTailBytes = 3145728;
// Counted in QString characters, not bytes, because the bundle is checked before it is encoded as
// UTF-8.
constexpr qsizetype kBundleMaxChars = 5242880;
// Character budget for the log lines quoted in the mail body. logHighlights reads five times this
// much of the current log, and a quarter more than this of the previous log, to find them.
constexpr qint64 kHighlightChars = 6144;
// The offset at which isHighlight expects a line's three-letter level; lines shorter than
// kMinLevelLineLength are not checked for one.
constexpr qsizetype kLevelOffset = 25;
constexpr qsizetype kMinLevelLineLength = 30;

// Every masked value becomes this text, so the bundle shows where something was taken out.
const QString kRedacted = QStringLiteral("[redacted]");

// The SIP log, read as the last section of the bundle.
QString sipLogPath()
{
    return logsDirectory() + QStringLiteral("/pjsip.log");
}

// The text as it stands inside a quoted string: Qt's debug stream and JSON escape quotes and
// backslashes; some JSON writers escape slashes too.
QString backslashEscaped(const QString& text, bool slashes)
{
    QString out;
    out.reserve(text.size() * 2);
    for (const QChar c : text) {
        // Example: a"b/c gives a\"b/c, or a\"b\/c when slashes are escaped too.
        if (c == QLatin1Char('"') || c == QLatin1Char('\\') || (slashes && c == QLatin1Char('/')))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

// Keeps session-start markers, every WRN, ERR or FTL line, and INF lines only from the ztl.sip,
// ztl.net, ztl.auth and ztl.support categories; every other line is dropped.
bool isHighlight(const QString& line)
{
    if (line.startsWith(QLatin1String("----- session")))
        return true;
    // Guards the mid() below: a line too short to reach the level column cannot carry a level.
    if (line.size() < kMinLevelLineLength)
        return false;
    const QStringView level = QStringView(line).mid(kLevelOffset, 3);
    if (level == QLatin1String("WRN") || level == QLatin1String("ERR")
        || level == QLatin1String("FTL"))
        return true;
    return level == QLatin1String("INF")
        && (line.contains(QLatin1String("[ztl.sip")) || line.contains(QLatin1String("[ztl.net]"))
            || line.contains(QLatin1String("[ztl.auth"))
            || line.contains(QLatin1String("[ztl.support]")));
}
} // namespace

SupportController::SupportController(App* app, QObject* parent)
    : QObject(parent)
    , m_app(app)
{
    // What one user's support request came to is not left for the next one.
    app->sessionScope()->join(this, &SupportController::m_account);
}

QString SupportController::supportEmail() const
{
    return QString::fromUtf8(deployment::supportEmail);
}

QString SupportController::diagnosticsHeader() const
{
    // Without a SipEndpoint instance the version is not queried, and the line reads unknown.
    const QString sipStack = SipEndpoint::instance()
        ? QStringLiteral("liblinphone ") + SipEndpoint::stackVersion()
        : QStringLiteral("unknown");
    // An empty email, as when nobody is signed in, is printed as (not signed in) below.
    const QString email = m_app->session()->data().email;
    QString header;
    header += QStringLiteral("Zentaloop support diagnostics\n");
    header += QStringLiteral("================================\n");
    header += QStringLiteral("Generated:     ")
        + QDateTime::currentDateTimeUtc().toString(Qt::ISODate) + QStringLiteral(" UTC\n");
    header += QStringLiteral("App version:   ") + App::version() + QLatin1Char('\n');
    header += QStringLiteral("SIP stack:     ") + sipStack + QLatin1Char('\n');
    header += QStringLiteral("Qt runtime:    ") + QString::fromLatin1(qVersion()) + QLatin1Char('\n');
    header += QStringLiteral("OS:            ") + QSysInfo::prettyProductName() + QLatin1Char('\n');
    header += QStringLiteral("OS version:    ") + QSysInfo::productVersion() + QLatin1Char('\n');
    header += QStringLiteral("Kernel:        ") + QSysInfo::kernelType() + QLatin1Char(' ')
        + QSysInfo::kernelVersion() + QLatin1Char('\n');
    header += QStringLiteral("Architecture:  ") + QSysInfo::currentCpuArchitecture()
        + QLatin1Char('\n');
    header += QStringLiteral("User email:    ")
        + (email.isEmpty() ? QStringLiteral("(not signed in)") : email) + QLatin1Char('\n');
    // The logs below stop short where one of them could no longer be written.
    const QStringList unwritten = LogHealth::problems();
    for (const QString& problem : unwritten)
        header += QStringLiteral("Log not saved: ") + problem + QLatin1Char('\n');
    return header;
}

QString SupportController::readTail(const QString& path, qint64 maxBytes)
{
    QFile file(path);
    // A missing or unreadable file gives an empty string, which callers treat as no log.
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return QString();
    const qint64 size = file.size();
    if (size <= maxBytes)
        return QString::fromUtf8(file.readAll());
    // Example: for a 3000-byte file and maxBytes 1000, reading starts at byte 2000. readLine then
    // skips the partial line there, and the tail is headed by ...[truncated 2000 bytes]...
    const qint64 cut = size - maxBytes;
    file.seek(cut);
    file.readLine();
    return QStringLiteral("...[truncated %1 bytes]...\n").arg(cut)
        + QString::fromUtf8(file.readAll());
}

// The pattern masks run first and then each literal form of each secret. Each pattern keeps the
// label it matched on (capture 1) and replaces only what follows it.
QString SupportController::redact(const QString& text, const QStringList& secrets)
{
    // SDES master keys: the whole crypto attribute, and the key in every other form the SIP
    // stack prints it (a log written by an older version may hold them unmasked).
    static const QRegularExpression cryptoAttribute(QStringLiteral("(a=crypto:)[^\\r\\n]*"),
                                                    QRegularExpression::CaseInsensitiveOption);
    // Digest answers, wherever the header stands on a line, with any folded continuation lines.
    static const QRegularExpression digest(
        QStringLiteral("((?:Proxy-)?Authorization[ \\t]*:)[^\\r\\n]*(?:\\r?\\n[ \\t]+[^\\r\\n]*)*"),
        QRegularExpression::CaseInsensitiveOption);

    // Top-up PINs: a "PIN:" value wherever it stands, and the rows the history self-test dumps
    // (written by versions that did not mask them yet).
    static const QRegularExpression pinValue(
        QStringLiteral("(\\bPIN(?:[ _]?code)?\"?[ \\t]*[:=][ \\t]*\"?)[^\\s\"',;}]+(?:[ -][0-9][^\\s\"',;}]*)*"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression historyRow(QStringLiteral("(\\brow \\d+ JSON:)[^\\r\\n]*"));

    QString out = text;
    // Example: "PIN: 1234 5678" becomes "PIN: [redacted]", because digit groups joined by a space
    // or hyphen count as one value; "pin":"9" in JSON becomes "pin":"[redacted]".
    out.replace(pinValue, QStringLiteral("\\1") + kRedacted);
    // Keeps "row N JSON:" and masks the rest of that line.
    out.replace(historyRow, QStringLiteral("\\1 ") + kRedacted);
    out.replace(cryptoAttribute, QStringLiteral("\\1") + kRedacted);
    // Runs after the a=crypto pass, so only key forms outside those attribute lines are left for
    // it.
    out = SipLogFilter::redactKeys(out, kRedacted);
    // The header name and colon stay. The whole value, with any folded continuation lines, becomes
    // a single [redacted].
    out.replace(digest, QStringLiteral("\\1 ") + kRedacted);

    // A password may have been logged as typed, form-encoded or inside JSON.
    QStringList forms;
    for (const QString& secret : secrets) {
        // Empty secrets, such as a password the session does not have, add no form to search for.
        if (secret.isEmpty())
            continue;
        // Five forms per secret: as given, fully percent-encoded, form-encoded with spaces as '+',
        // and backslash-escaped without and with slashes. Example: "a b" gives "a b", "a%20b",
        // "a+b", and "a b" twice more.
        forms << secret << QString::fromLatin1(QUrl::toPercentEncoding(secret))
              << QString::fromLatin1(QUrl::toPercentEncoding(secret, QByteArrayLiteral(" ")))
                     .replace(QLatin1Char(' '), QLatin1Char('+'))
              << backslashEscaped(secret, false) << backslashEscaped(secret, true);
    }
    // A secret with no special characters yields five equal forms, and one replace covers them
    // all.
    forms.removeDuplicates();
    // Longest first, so a secret that contains another is masked whole.
    std::sort(forms.begin(), forms.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    // Example: with secrets "abc" and "abcdef", masking "abc" first would leave "[redacted]def" in
    // the text.
    for (const QString& form : std::as_const(forms))
        out.replace(form, kRedacted);
    return out;
}

QStringList SupportController::secrets() const
{
    // The relay password travels with the SIP stack's media set-up, so its log may hold it too.
    const SessionData& session = m_app->session()->data();
    // Read from the live session on every call, so a changed password is masked from the next read
    // on.
    return {session.password, session.sipPassword, QString::fromUtf8(deployment::turnPassword)};
}

QString SupportController::redactedTail(const QString& path, qint64 maxBytes) const
{
    return redact(readTail(path, maxBytes), secrets());
}

// Reads the previous log first so that lines stay in order from oldest to newest. With maxChars
// 6144 it reads 7680 bytes of the previous log and 30720 of the current one, because most lines
// are filtered out below.
QString SupportController::logHighlights(qint64 maxChars) const
{
    const QString previous = redactedTail(previousAppLogPath(), maxChars * 5 / 4);
    QString text = previous;
    // The newline keeps the previous log's last line from running into the current log's first.
    if (!previous.isEmpty())
        text += QLatin1Char('\n');
    text += redactedTail(appLogPath(), maxChars * 5);
    // Both logs missing or empty: no highlights, and the caller shows its placeholder instead.
    if (text.isEmpty())
        return QString();

    QStringList kept;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (isHighlight(line))
            kept << line;
    }

    QString result;
    // Walks from the newest kept line and prepends, so the result is the newest run of lines that
    // fits, kept in log order. Example: maxChars 10 and kept lines "aaaa", "bbbbbb": "bbbbbb\n"
    // takes 7, adding "aaaa\n" would reach 12, so only the newest line is kept.
    for (auto it = kept.crbegin(); it != kept.crend(); ++it) {
        if (result.size() + it->size() + 1 > maxChars)
            break;
        result.prepend(*it + QLatin1Char('\n'));
    }
    // When even the newest line is longer than maxChars, it is cut to maxChars - 1 characters so
    // that, with its newline, it still fits and something is quoted.
    if (result.isEmpty() && !kept.isEmpty())
        result = kept.last().left(maxChars - 1) + QLatin1Char('\n');
    return result;
}

QString SupportController::composeSupportEmail()
{
    // Built once and used both in the bundle and in the mail body.
    const QString header = diagnosticsHeader();
    const QString appTail = redactedTail(appLogPath(), kAppLogTailBytes);
    const QString sipTail = redactedTail(sipLogPath(), kSipLogTailBytes);
    const QString previousTail = redactedTail(previousAppLogPath(), kPreviousLogTailBytes);

    QString bundle;
    bundle.reserve(header.size() + appTail.size() + sipTail.size() + previousTail.size() + 1024);
    bundle += header;
    bundle += QStringLiteral("\n----- app.log (current session, tail) -----\n");
    bundle += appTail.isEmpty() ? QStringLiteral("(no app log captured)\n") : appTail;
    // The previous session's section appears only when that log has content. The current log and
    // SIP sections always appear, with a placeholder when empty.
    if (!previousTail.isEmpty()) {
        bundle += QStringLiteral("\n----- app.log (previous session, tail) -----\n");
        bundle += previousTail;
    }
    bundle += QStringLiteral("\n----- pjsip.log (tail) -----\n");
    bundle += sipTail.isEmpty() ? QStringLiteral("(no SIP log captured)\n") : sipTail;
    // The cut is made after the sections are joined, so the SIP section is the first to lose text,
    // then the previous session's section.
    if (bundle.size() > kBundleMaxChars) {
        bundle.truncate(kBundleMaxChars);
        bundle += QStringLiteral("\n[bundle truncated at 5 MiB]\n");
    }

    // Each bundle is named by the UTC date and time, to the second.
    const QString path = logsDirectory() + QStringLiteral("/support-bundle-%1.txt")
        .arg(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    // A bundle cut short by a full disk or a failing device is no bundle: none is left in the
    // logs folder, and nothing is offered to the user but the reason.
    QString reason;
    if (!writeWhole(path, bundle.toUtf8(), &reason)) {
        qCWarning(lcSupport) << "couldn't write bundle:" << reason;
        // The error is a lambda so that retranslate can rebuild the sentence with tr in a new
        // interface language. The path stays empty because no file is offered.
        setOutcome({.lastError = [reason] {
                        return tr("The support bundle could not be written: %1").arg(reason);
                    },
                    .mailOpened = false,
                    .bundlePath = QString()});
        return QString();
    }
    qCInfo(lcSupport) << "wrote support bundle:" << path << "(" << bundle.size() << "bytes)";

    // Reads the logs afresh with its own budget rather than reusing the bundle's tails.
    const QString highlights = logHighlights(kHighlightChars);
    const QString body = QStringLiteral("Hello Zentaloop support,\n\n")
        + QStringLiteral("Please describe the issue here:\n\n\n") + QStringLiteral("---\n") + header
        + QStringLiteral("\n----- Recent log highlights -----\n")
        + (highlights.isEmpty() ? QStringLiteral("(no log highlights captured)\n") : highlights)
        + QStringLiteral("\n----- Full bundle (drag this file into the email if needed) -----\n")
        + path + QLatin1Char('\n');
    const QString subject = tr("Zentaloop support — ") + QSysInfo::prettyProductName();

    // Only the subject and body are percent-encoded into the mailto query, and TolerantMode lets
    // fromEncoded accept the result as written.
    const QByteArray mailto = QByteArrayLiteral("mailto:") + supportEmail().toUtf8()
        + QByteArrayLiteral("?subject=") + QUrl::toPercentEncoding(subject)
        + QByteArrayLiteral("&body=") + QUrl::toPercentEncoding(body);
    // A false result means no handler took the URL. The bundle is still written, and mailOpened
    // records the result for the interface.
    const bool mailOpened = QDesktopServices::openUrl(QUrl::fromEncoded(mailto, QUrl::TolerantMode));
    if (!mailOpened)
        qCWarning(lcSupport) << "no mail program could be started for the draft to" << supportEmail();
    // The folder is opened whatever the mail result, so the bundle can be attached by hand; if it
    // cannot be opened, the failure is only logged.
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        qCWarning(lcSupport) << "no file manager could be started for" << folder;
    // A success clears any earlier error.
    setOutcome({.lastError = LocalText(), .mailOpened = mailOpened, .bundlePath = path});
    return path;
}

void SupportController::setOutcome(AccountState outcome)
{
    PropertySnapshot::replace(this, *m_account, std::move(outcome));
}

void SupportController::dismiss()
{
    // A default AccountState: no error, mailOpened false and an empty path.
    setOutcome(AccountState());
}

void SupportController::retranslate()
{
    // Signals only when retranslate on the stored error returns true.
    if (m_account->lastError.retranslate())
        Q_EMIT outcomeChanged();
}

} // namespace ztl

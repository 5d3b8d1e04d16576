#include "app/CommandLine.h"

#include <QCoreApplication>

#include <cstdio>

namespace ztl {

CommandLine::CommandLine()
    : m_help(m_parser.addHelpOption())
    , m_version(m_parser.addVersionOption())
{
    m_parser.setApplicationDescription(QStringLiteral("Zentaloop"));
    m_parser.addOptions({
        {QStringLiteral("sip-test"), QStringLiteral("Run a one-shot SIP REGISTER and exit.")},
        {QStringLiteral("auth-test"),
         QStringLiteral("Run the full HTTP auth + SIP REGISTER chain and exit.")},
        {QStringLiteral("history-test"),
         QStringLiteral("Dump /get_airtime.php response (first 20 rows) and exit.")},
        {QStringLiteral("email"), QStringLiteral("User email (auth-test)."), QStringLiteral("email")},
        {QStringLiteral("pass"), QStringLiteral("User password (auth-test)."), QStringLiteral("pass")},
        {QStringLiteral("call"),
         QStringLiteral("Phone number to call after registration (auth-test only)."),
         QStringLiteral("dest")},
        {QStringLiteral("sip-user"), QStringLiteral("SIP username."), QStringLiteral("user")},
        {QStringLiteral("sip-pass"), QStringLiteral("SIP password."), QStringLiteral("pass")},
        {QStringLiteral("sip-domain"), QStringLiteral("SIP domain."), QStringLiteral("domain")},
        {QStringLiteral("sip-proxy"), QStringLiteral("SIP outbound proxy (e.g. tls://host:port)."),
         QStringLiteral("proxy")},
        {QStringLiteral("sip-wait"), QStringLiteral("Seconds to wait before exiting (default 15)."),
         QStringLiteral("sec"), QStringLiteral("15")},
    });
}

bool CommandLine::parse(const QStringList& arguments)
{
    return m_parser.parse(arguments);
}

// The parser's own order: the version before the help, both before any mode; among the
// self-tests the first of sip-test, auth-test, history-test.
CommandLine::Mode CommandLine::mode() const
{
    if (m_parser.isSet(m_version))
        return Mode::Version;
    if (m_parser.isSet(m_help) || m_parser.isSet(QStringLiteral("help-all")))
        return Mode::Help;
    if (m_parser.isSet(QStringLiteral("sip-test")))
        return Mode::SipTest;
    if (m_parser.isSet(QStringLiteral("auth-test")))
        return Mode::AuthTest;
    if (m_parser.isSet(QStringLiteral("history-test")))
        return Mode::HistoryTest;
    return Mode::Window;
}

bool CommandLine::isSelfTest() const
{
    const Mode current = mode();
    return current == Mode::SipTest || current == Mode::AuthTest || current == Mode::HistoryTest;
}

int CommandLine::reportError() const
{
    const QString line = QCoreApplication::applicationName() + QStringLiteral(": ")
        + m_parser.errorText() + QLatin1Char('\n');
    std::fputs(line.toLocal8Bit().constData(), stderr);
    return kUsageError;
}

void CommandLine::showHelpOrVersion()
{
    // The parser prints them the way it always has; the arguments were found sound already.
    if (mode() == Mode::Help || mode() == Mode::Version)
        m_parser.process(*QCoreApplication::instance());
}

} // namespace ztl

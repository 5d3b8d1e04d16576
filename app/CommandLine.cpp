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
        {QStringLiteral("pass"),
         QStringLiteral("User password (auth-test). \"-\" reads it from standard input (typed "
                        "unseen on a terminal)."),
         QStringLiteral("pass")},
        {QStringLiteral("call"),
         QStringLiteral("Phone number to call after registration (auth-test only)."),
         QStringLiteral("dest")},
        {QStringLiteral("sip-user"), QStringLiteral("SIP username."), QStringLiteral("user")},
        {QStringLiteral("sip-pass"),
         QStringLiteral("SIP password. \"-\" reads it from standard input (typed unseen on a "
                        "terminal)."),
         QStringLiteral("pass")},
        {QStringLiteral("sip-domain"), QStringLiteral("SIP domain."), QStringLiteral("domain")},
        {QStringLiteral("sip-proxy"), QStringLiteral("SIP outbound proxy (e.g. tls://host:port)."),
         QStringLiteral("proxy")},
        {QStringLiteral("sip-wait"), QStringLiteral("Seconds to wait before exiting (default 15)."),
         QStringLiteral("sec"), QStringLiteral("15")},
    });
}

namespace {

// As Qt 6 reads them: one dash or two, a value in the next argument.
const QStringList& qtOptionsWithValue()
{
    static const QStringList names = {
        QStringLiteral("platform"), QStringLiteral("platformpluginpath"),
        QStringLiteral("platformtheme"), QStringLiteral("plugin"),
        QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowtitle"),
        QStringLiteral("qwindowicon"), QStringLiteral("session"),
        QStringLiteral("geometry"), QStringLiteral("title"), QStringLiteral("icon"),
        QStringLiteral("display"), QStringLiteral("name"),
    };
    return names;
}

// The option name an argument spells, without its dashes; empty for the program's name and
// for what is no option.
QString optionName(const QStringList& arguments, qsizetype i)
{
    const QString& argument = arguments.at(i);
    if (i == 0 || !argument.startsWith(QLatin1Char('-')))
        return {};
    return argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
}

} // namespace

bool CommandLine::parse(const QStringList& arguments)
{
    m_error.clear();
    const bool parsed = m_parser.parse(withoutQtOptions(arguments, &m_error));
    // No argument of the program stands alone: one that does is a mistyped option or a value
    // whose option is missing, never to be passed over.
    if (parsed && m_error.isEmpty() && !m_parser.positionalArguments().isEmpty())
        m_error = QStringLiteral("Unexpected argument '%1'.").arg(m_parser.positionalArguments().constFirst());
    return parsed && m_error.isEmpty();
}

QStringList CommandLine::withoutQtOptions(const QStringList& arguments, QString* error)
{
    static const QStringList flags = {
        QStringLiteral("reverse"), QStringLiteral("nograb"), QStringLiteral("dograb"),
    };
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString name = optionName(arguments, i);
        if (qtOptionsWithValue().contains(name)) {
            // Qt would go on without the option, and start where it was not asked to.
            if (i + 1 == arguments.size() && error)
                *error = QStringLiteral("Missing value after '%1'.").arg(arguments.at(i));
            ++i;
        } else if (!flags.contains(name) && !name.startsWith(QLatin1String("qmljsdebugger="))) {
            kept << arguments.at(i);
        }
    }
    return kept;
}

std::optional<QString> CommandLine::qtOption(const QStringList& arguments, const QString& name)
{
    std::optional<QString> value;
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i) {
        const QString given = optionName(arguments, i);
        if (given == name)
            value = arguments.at(i + 1);
        if (qtOptionsWithValue().contains(given))
            ++i;
    }
    return value;
}

bool CommandLine::checkPlatform(const QStringList& arguments, const QByteArray& environment,
                                const QStringList& installed)
{
    const QString chosen = qtOption(arguments, QStringLiteral("platform"))
                               .value_or(QString::fromLocal8Bit(environment));
    // Qt tries each of a list in turn, a name's own options after a colon.
    const QStringList names = chosen.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& entry : names) {
        if (installed.contains(entry.section(QLatin1Char(':'), 0, 0), Qt::CaseInsensitive))
            return true;
    }
    if (names.isEmpty())
        return true;
    QStringList known = installed;
    known.sort();
    m_error = QStringLiteral("Qt has no platform plug-in \"%1\" (installed: %2).")
                  .arg(chosen, known.isEmpty() ? QStringLiteral("none")
                                               : known.join(QStringLiteral(", ")));
    return false;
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
        + (m_error.isEmpty() ? m_parser.errorText() : m_error) + QLatin1Char('\n');
    std::fputs(line.toLocal8Bit().constData(), stderr);
    return kUsageError;
}

void CommandLine::showHelpOrVersion()
{
    // From the arguments already read: the application's own list may still hold options of a
    // platform other than the one these modes run on.
    // "--help-all" (Qt's options listed too) has no call of its own but the parser's processing.
    if (mode() == Mode::Version)
        m_parser.showVersion();
    if (mode() == Mode::Help && m_parser.isSet(QStringLiteral("help-all")))
        m_parser.process(*QCoreApplication::instance());
    if (mode() == Mode::Help)
        m_parser.showHelp(0);
}

} // namespace ztl

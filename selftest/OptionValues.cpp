/*
 * Reads the option values the self-test modes share. A secret is taken verbatim unless it is
 * exactly "-", in which case one line of standard input replaces it.
 */
#include "selftest/OptionValues.h"

#include "selftest/SecretInput.h"

#include <QCommandLineParser>
#include <QDebug>

namespace ztl {

std::optional<QString> OptionValues::secret(const QCommandLineParser& parser, const QString& name)
{
    const QString value = parser.value(name);
    if (value != QLatin1String("-"))
        return value;
    const QString line = SecretInput::readLine(QStringLiteral("Password for --%1: ").arg(name));
    // An empty line yields nothing, so the caller refuses to start.
    if (line.isEmpty()) {
        qWarning().noquote() << QStringLiteral("--%1 -: no password came on standard input").arg(name);
        return std::nullopt;
    }
    return line;
}

int OptionValues::waitSeconds(const QCommandLineParser& parser)
{
    return parser.value(QStringLiteral("sip-wait")).toInt(nullptr, 10);
}

} // namespace ztl

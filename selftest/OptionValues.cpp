#include "selftest/OptionValues.h"

#include <QCommandLineParser>
#include <QTextStream>

#include <cstdio>

namespace ztl {

QString OptionValues::secret(const QCommandLineParser& parser, const QString& name)
{
    const QString value = parser.value(name);
    if (value != QLatin1String("-"))
        return value;
    QTextStream in(stdin);
    return in.readLine();
}

int OptionValues::waitSeconds(const QCommandLineParser& parser)
{
    return parser.value(QStringLiteral("sip-wait")).toInt(nullptr, 10);
}

} // namespace ztl

#include "viewmodels/ServiceReply.h"

#include "api/ZtlResult.h"

#include <QLocale>
#include <QStringList>

namespace ztl {

QJsonObject ServiceReply::object(const ZtlResult& result)
{
    return result.data.isObject() ? result.data.object() : QJsonObject();
}

bool ServiceReply::isServerStatus(const ZtlResult& result)
{
    static const QStringList transport = {QStringLiteral("network"), QStringLiteral("parse"),
                                          QStringLiteral("unexpected"), QStringLiteral("KO")};
    return !result.ok && !result.error.isEmpty() && !transport.contains(result.error);
}

QString ServiceReply::language()
{
    return QLocale::system().bcp47Name().left(2);
}

QString ServiceReply::country()
{
    // The territory code ("US" for en_US); the short BCP 47 name drops it for a language's
    // default territory, so it cannot be taken from there.
    const QLocale system = QLocale::system();
    const QString code = QLocale::territoryToCode(system.territory());
    return code.isEmpty() ? system.bcp47Name().section(QLatin1Char('-'), -1) : code;
}

} // namespace ztl

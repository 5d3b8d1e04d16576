#include "app/LogHealth.h"

#include <QDateTime>
#include <QMutex>
#include <QMutexLocker>

namespace ztl {
namespace {

QMutex g_mutex;
QStringList g_names;
QStringList g_problems;

} // namespace

QString LogHealth::noteUnwritable(const QString& name, const QString& path, const QString& reason)
{
    QMutexLocker lock(&g_mutex);
    if (g_names.contains(name))
        return {};
    g_names << name;
    g_problems << QStringLiteral("%1 (%2) at %3: %4")
                      .arg(name, path, QDateTime::currentDateTimeUtc().toString(Qt::ISODate),
                           reason);
    return QStringLiteral("%1 can no longer be written (%2): %3").arg(name, path, reason);
}

QStringList LogHealth::problems()
{
    QMutexLocker lock(&g_mutex);
    return g_problems;
}

} // namespace ztl

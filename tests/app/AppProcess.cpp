#include "AppProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTest>

AppProcess::AppProcess()
    : env(QProcessEnvironment::systemEnvironment())
{
    for (const char* sub : {"home", "config", "data", "cache", "runtime"})
        QDir().mkpath(home.filePath(QLatin1String(sub)));
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("HOME"), home.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    env.remove(QStringLiteral("LC_ALL"));
    env.remove(QStringLiteral("LC_MESSAGES"));
}

QString AppProcess::dataDir() const
{
    return home.filePath(QStringLiteral("data/Zentaloop/zentaloop-desktop"));
}

QString AppProcess::logPath() const
{
    return dataDir() + QStringLiteral("/logs/app.log");
}

QString AppProcess::previousLogPath() const
{
    return logPath() + QStringLiteral(".previous");
}

QString AppProcess::lockPath() const
{
    return home.filePath(QStringLiteral("cache/Zentaloop/zentaloop-desktop/zentaloop-desktop.lock"));
}

std::unique_ptr<QProcess> AppProcess::start(const QStringList& args) const
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(env);
    process->start(QStringLiteral(ZTL_APP_BINARY), args);
    process->waitForStarted();
    return process;
}

std::unique_ptr<QProcess> AppProcess::run(const QStringList& args, int timeoutMs) const
{
    auto process = start(args);
    if (!process->waitForFinished(timeoutMs)) {
        process->kill();
        process->waitForFinished();
    }
    return process;
}

QString AppProcess::log() const
{
    QFile file(logPath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool AppProcess::waitForLog(const QString& text, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (log().contains(text))
            return true;
        QTest::qWait(50);
    }
    return false;
}

/*
 * Runs the program under test as a child process in a throwaway home. The constructor makes home,
 * config, data, cache and runtime folders in a temporary directory and points HOME and the XDG
 * variables at them, so every path helper resolves inside it. start applies the optional umask,
 * output descriptor, capability drop and emptied-file mount in the child before exec. run and
 * waitForLog build on start and log, with limits stretched by the tests' time factor.
 */
#include "AppProcess.h"

#include "tests/support/FileMode.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>

#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

AppProcess::AppProcess()
    : env(QProcessEnvironment::systemEnvironment())
{
    for (const char* sub : {"home", "config", "data", "cache", "runtime"})
        QDir().mkpath(home.filePath(QLatin1String(sub)));
    // The runtime folder is made owner-only (0700), as the XDG base directory rules require of a
    // runtime directory.
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("HOME"), home.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    // LC_ALL and LC_MESSAGES would take precedence over LANG, so removing them keeps the caller's
    // locale out of the program's messages.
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
    // The modifier runs in the forked child just before exec, so it is installed only when a
    // setting asks for it; it captures copies of the settings for use in the child.
    if (umask >= 0 || outputFd >= 0 || !overridesModes || !emptied.isEmpty()) {
        process->setChildProcessModifier([mask = umask, fd = outputFd, modes = overridesModes,
                                          file = emptied] {
            // Changes nothing outside this child: its mounts are its own, none shared back.
            if (!file.isEmpty()
                && (::unshare(CLONE_NEWNS) != 0
                    || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
                    || ::mount("/dev/null", file.constData(), nullptr, MS_BIND, nullptr) != 0))
                ::_exit(kCannotEmpty);
            if (mask >= 0)
                ::umask(mode_t(mask));
            if (fd >= 0)
                ::dup2(fd, STDOUT_FILENO);
            if (!modes)
                dropOverridingModes();
        });
    }
    process->start(QStringLiteral(ZTL_APP_BINARY), args);
    process->waitForStarted();
    return process;
}

void AppProcess::dropOverridingModes()
{
    // Root's rights after exec are those of its bounding set.
    for (int right : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
        ::prctl(PR_CAPBSET_DROP, right, 0, 0, 0);
}

std::unique_ptr<QProcess> AppProcess::run(const QStringList& args, int timeoutMs) const
{
    auto process = start(args);
    // On timeout the child is killed and waited for again, and the process is returned either way,
    // so the caller reads a kill from its exit status.
    if (!process->waitForFinished(ztl::test::stretched(timeoutMs))) {
        process->kill();
        process->waitForFinished();
    }
    return process;
}

QStringList AppProcess::notPrivate() const
{
    QStringList found;
    for (const char* root : {"config/Zentaloop", "data/Zentaloop", "cache/Zentaloop"}) {
        const QString top = home.filePath(QLatin1String(root));
        QDirIterator it(top, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        // The top folder is checked as well; a root that does not exist fails the exists test
        // below and adds nothing.
        QStringList paths{top};
        while (it.hasNext())
            paths << it.next();
        for (const QString& path : paths) {
            const QFileInfo entry(path);
            if (entry.isSymLink() || !entry.exists())
                continue;
            const QString mode = octalMode(path);
            // Folders must be 700 and files 600; a settings file left at 644 is reported as
            // "config/Zentaloop/zentaloop-desktop.conf 644".
            if (mode != QLatin1String(entry.isDir() ? "700" : "600"))
                found << QDir(home.path()).relativeFilePath(path) + QLatin1Char(' ') + mode;
        }
    }
    return found;
}

QString AppProcess::log() const
{
    QFile file(logPath());
    // A log the program has not created yet reads as empty.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool AppProcess::waitForLog(const QString& text, int timeoutMs) const
{
    QDeadlineTimer deadline(ztl::test::stretched(timeoutMs));
    // The whole log is reread every 50 ms; qWait keeps the caller's event loop running between
    // reads.
    while (!deadline.hasExpired()) {
        if (log().contains(text))
            return true;
        QTest::qWait(50);
    }
    return false;
}

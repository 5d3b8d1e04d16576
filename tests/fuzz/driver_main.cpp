// Runs a fuzz target's entry point in a build without libFuzzer: once over every file named on
// the command line, or found in a folder named there (the seeds), then, with -runs=N, over N
// inputs made from the seeds by small random changes, from the fixed -seed=S (default 1), so a
// run is the same every time. The options are libFuzzer's, so one command line serves both
// builds. A target's own check aborts, which fails the run; the input that faulted is named, and
// a changed one is saved first (-artifact_prefix=, as libFuzzer does) so it can be replayed.
#include "FuzzMutator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

// What the fault handler needs, ready before each input runs: it may only write.
QByteArray g_input;
char g_savePath[4096] = {};
char g_report[8192] = {};

void writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n <= 0)
            return;
        data += n;
        size -= size_t(n);
    }
}

void onFault(int signal)
{
    if (g_savePath[0] != '\0') {
        const int fd = ::open(g_savePath, O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            writeAll(fd, g_input.constData(), size_t(g_input.size()));
            ::close(fd);
        }
    }
    writeAll(STDERR_FILENO, g_report, std::strlen(g_report));
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void runInput(const QByteArray& input)
{
    g_input = input;
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(g_input.constData()),
                           size_t(g_input.size()));
}

struct Options
{
    long long runs = 0;
    unsigned long long seed = 1;
    QString artifactPrefix;
    QStringList paths;
};

bool numberOption(const QString& argument, const char* name, unsigned long long& value)
{
    const QString prefix = QLatin1Char('-') + QLatin1String(name) + QLatin1Char('=');
    if (!argument.startsWith(prefix))
        return false;
    value = argument.mid(prefix.size()).toULongLong();
    return true;
}

Options optionsOf(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        unsigned long long runs = 0;
        if (numberOption(argument, "runs", runs))
            options.runs = static_cast<long long>(runs);
        else if (numberOption(argument, "seed", options.seed))
            continue;
        else if (argument.startsWith(QLatin1String("-artifact_prefix=")))
            options.artifactPrefix = argument.mid(int(std::strlen("-artifact_prefix=")));
        else if (!argument.startsWith(QLatin1Char('-')))
            options.paths << argument;
    }
    return options;
}

} // namespace

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    const Options options = optionsOf(argc, argv);
    for (int signal : {SIGABRT, SIGSEGV, SIGFPE, SIGBUS, SIGILL})
        std::signal(signal, onFault);

    QStringList files;
    for (const QString& path : options.paths) {
        if (QFileInfo(path).isDir()) {
            for (const QString& name : QDir(path).entryList(QDir::Files, QDir::Name))
                files << QDir(path).filePath(name);
        } else {
            files << path;
        }
    }
    QList<QByteArray> seeds;
    for (const QString& path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
            return 1;
        }
        seeds << file.readAll();
        std::fprintf(stderr, "running %s (%lld bytes)\n", qPrintable(path),
                     static_cast<long long>(seeds.last().size()));
        std::snprintf(g_report, sizeof g_report, "FAULT on the seed %s\n", qPrintable(path));
        runInput(seeds.last());
    }
    if (seeds.isEmpty()) {
        std::fprintf(stderr, "no inputs\n");
        return 1;
    }

    if (options.runs > 0 && !options.artifactPrefix.isEmpty())
        QDir().mkpath(QFileInfo(options.artifactPrefix + QLatin1Char('x')).absolutePath());
    FuzzMutator mutator(options.seed, seeds);
    for (long long run = 1; run <= options.runs; ++run) {
        const FuzzMutator::Input input = mutator.next();
        const QString save = options.artifactPrefix.isEmpty()
            ? QString()
            : options.artifactPrefix + QStringLiteral("crash-seed%1-run%2").arg(options.seed).arg(run);
        std::snprintf(g_savePath, sizeof g_savePath, "%s", qPrintable(save));
        std::snprintf(g_report, sizeof g_report,
                      "FAULT on input %lld of -seed=%llu (changed from %s)%s%s%s%s\n", run,
                      options.seed, qPrintable(files.at(input.seedIndex)),
                      save.isEmpty() ? "" : ", saved as ", qPrintable(save),
                      save.isEmpty() ? "" : "; replay: ", save.isEmpty() ? "" : qPrintable(QStringLiteral("%1 %2").arg(QString::fromLocal8Bit(argv[0]), save)));
        runInput(input.data);
    }
    std::fprintf(stderr, "%lld inputs, no fault\n", static_cast<long long>(seeds.size()) + options.runs);
    return 0;
}

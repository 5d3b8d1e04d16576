#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// The real program in a private home (settings, data, cache), on the offscreen platform.
class AppProcess
{
public:
    AppProcess();

    QString dataDir() const;
    QString logPath() const;
    QString previousLogPath() const;
    QProcessEnvironment environment() const { return env; }
    void setEnv(const QString& name, const QString& value) { env.insert(name, value); }
    void unsetEnv(const QString& name) { env.remove(name); }
    // The single-instance lock the program takes in this home.
    QString lockPath() const;

    // Starts one instance; the caller owns the process.
    std::unique_ptr<QProcess> start(const QStringList& args = {}) const;
    // Runs one instance to its end (at most the given time) and returns it.
    std::unique_ptr<QProcess> run(const QStringList& args, int timeoutMs = 20000) const;
    // Reads the current log.
    QString log() const;
    // Waits until the current log contains the text (a loaded machine may take seconds to start
    // the program).
    bool waitForLog(const QString& text, int timeoutMs = 30000) const;

private:
    QTemporaryDir home;
    QProcessEnvironment env;
};

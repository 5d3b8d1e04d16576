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
    // A path inside the private home ("config/Zentaloop/zentaloop-desktop.conf").
    QString homePath(const QString& relative) const { return home.filePath(relative); }
    // The file creation mask the program starts with (the caller's by default).
    void setUmask(int mask) { umask = mask; }
    // A descriptor the program writes its standard output to, in place of the caller's pipe.
    void setOutputDescriptor(int fd) { outputFd = fd; }
    // Runs the program without root's right to pass over file modes, so that it meets a folder
    // of another user's as that user's neighbours do.
    void setWithoutOverridingModes() { overridesModes = false; }
    // Runs the program with this file read as empty, as on a machine where it is damaged: a
    // private mount lays an empty file over it for the program alone (root's right to mount).
    void setEmptied(const QString& path) { emptied = path.toLocal8Bit(); }
    // The program's status when that mount could not be made.
    static constexpr int kCannotEmpty = 121;
    // What that takes away, in a child about to run a program.
    static void dropOverridingModes();
    // Every file and folder under the program's own folders (settings, data, cache) that is not
    // the user's alone (0600, 0700), as "path mode"; links are not followed.
    QStringList notPrivate() const;

    // Starts one instance; the caller owns the process.
    std::unique_ptr<QProcess> start(const QStringList& args = {}) const;
    // Runs one instance to its end (at most the given time, stretched by the tests' time factor)
    // and returns it.
    std::unique_ptr<QProcess> run(const QStringList& args, int timeoutMs = 20000) const;
    // Reads the current log.
    QString log() const;
    // Waits until the current log contains the text (a loaded machine may take seconds to start
    // the program; the limit is stretched by the tests' time factor).
    bool waitForLog(const QString& text, int timeoutMs = 30000) const;

private:
    QTemporaryDir home;
    QProcessEnvironment env;
    int umask = -1;
    int outputFd = -1;
    bool overridesModes = true;
    QByteArray emptied;
};

#include "selftest/SecretInput.h"

#include <QByteArray>

#include <csignal>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace ztl {
namespace {

// Without SA_RESTART, so that Ctrl-C interrupts the read rather than waiting for a line.
void interruptRead(int) {}

QByteArray readRawLine()
{
    QByteArray line;
    char c = 0;
    while (::read(STDIN_FILENO, &c, 1) == 1 && c != '\n')
        line += c;
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

} // namespace

QString SecretInput::readLine(const QString& prompt)
{
    termios shown = {};
    if (!::isatty(STDIN_FILENO) || ::tcgetattr(STDIN_FILENO, &shown) != 0)
        return QString::fromLocal8Bit(readRawLine());

    // The echo goes off before the prompt shows, so nothing typed in answer to it is echoed.
    termios hidden = shown;
    hidden.c_lflag &= tcflag_t(~ECHO);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &hidden);
    std::fputs(prompt.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    struct sigaction interrupt = {};
    interrupt.sa_handler = &interruptRead;
    sigemptyset(&interrupt.sa_mask);
    struct sigaction previousInt = {};
    struct sigaction previousTerm = {};
    ::sigaction(SIGINT, &interrupt, &previousInt);
    ::sigaction(SIGTERM, &interrupt, &previousTerm);

    const QByteArray line = readRawLine();

    ::sigaction(SIGINT, &previousInt, nullptr);
    ::sigaction(SIGTERM, &previousTerm, nullptr);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &shown);
    // The Return typed was not echoed either.
    std::fputs("\n", stderr);
    return QString::fromLocal8Bit(line);
}

} // namespace ztl

#include "app/CrashTrace.h"

#include "app/DisplayLoss.h"

#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <unistd.h>

namespace ztl {
namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGILL, SIGFPE};
constexpr int kMaxFrames = 64;

// Room to print from when the stack itself has overflowed.
alignas(16) char g_altStack[64 * 1024];

void say(const char* text)
{
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, text, std::strlen(text));
}

// Only async-signal-safe calls: the heap may be what broke.
void onFatalSignal(int signal)
{
    // The OpenGL driver meets a display gone with a crash of its own.
    DisplayLoss::endIfGone();
    say("zentaloop-desktop: fatal signal ");
    say(sigabbrev_np(signal) ? sigabbrev_np(signal) : "?");
    say(", stack:\n");
    void* frames[kMaxFrames];
    backtrace_symbols_fd(frames, backtrace(frames, kMaxFrames), STDERR_FILENO);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

} // namespace

void CrashTrace::install()
{
    // backtrace() loads its unwinder on first use, which allocates: done here, not in the handler.
    void* warmUp[1];
    backtrace(warmUp, 1);

    stack_t alternate = {};
    alternate.ss_sp = g_altStack;
    alternate.ss_size = sizeof g_altStack;
    ::sigaltstack(&alternate, nullptr);

    struct sigaction action = {};
    action.sa_handler = &onFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    for (int signal : kFatalSignals)
        ::sigaction(signal, &action, nullptr);
}

} // namespace ztl

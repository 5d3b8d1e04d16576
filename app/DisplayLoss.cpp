#include "app/DisplayLoss.h"

#include "app/DisplayHold.h"
#include "app/FileLogger.h"

#include <QGuiApplication>

#include <atomic>
#include <cstring>
#include <ctime>
#include <unistd.h>

#include <xcb/xcb.h>

namespace ztl {
namespace {

std::atomic<xcb_connection_t*> g_connection{nullptr};

// Writes `value` as `width` digits ending at `end`.
void putDigits(char* end, long long value, int width)
{
    for (int i = 1; i <= width; ++i, value /= 10)
        end[-i] = char('0' + value % 10);
}

// The log line's UTC time, "2026-12-16T15:25:16.461Z", from arithmetic alone (no locale, no
// time zone files, nothing a signal handler must not call).
void formatUtcNow(char (&out)[25])
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const long long seconds = now.tv_sec % 86400;
    // Days to a civil date, in the proleptic Gregorian calendar.
    const long long z = now.tv_sec / 86400 + 719468;
    const long long era = z / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long day = doy - (153 * mp + 2) / 5 + 1;
    const long long month = mp < 10 ? mp + 3 : mp - 9;
    const long long year = yoe + era * 400 + (month <= 2);
    std::memcpy(out, "0000-00-00T00:00:00.000Z", sizeof out);
    putDigits(out + 4, year, 4);
    putDigits(out + 7, month, 2);
    putDigits(out + 10, day, 2);
    putDigits(out + 13, seconds / 3600, 2);
    putDigits(out + 16, seconds / 60 % 60, 2);
    putDigits(out + 19, seconds % 60, 2);
    putDigits(out + 23, now.tv_nsec / 1000000, 3);
}

void say(int fd, const char* text)
{
    if (fd >= 0)
        [[maybe_unused]] const auto written = ::write(fd, text, std::strlen(text));
}

} // namespace

void DisplayLoss::watch()
{
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        g_connection = x11->connection();
}

bool DisplayLoss::isNotice(QtMsgType type, const QString& message)
{
    // Qt's two notices: from its Xlib I/O error handler, and from the window thread's events.
    return type == QtWarningMsg && message.startsWith(QLatin1String("The X11 connection broke"));
}

void DisplayLoss::endAtOnce()
{
    static std::atomic_bool ending{false};
    if (ending.exchange(true)) {
        for (;;)
            ::pause();
    }
    // Only writes and _exit: the heap and the other threads' locks are not to be trusted.
    say(STDERR_FILENO, "zentaloop-desktop: the X display is gone — Zentaloop ends\n");
    char time[25];
    formatUtcNow(time);
    const int log = fileLogDescriptor();
    say(log, time);
    say(log, " ERR [ztl.app] the X display is gone: Zentaloop ends\n");
    ::_exit(DisplayHold::kExitStatus);
}

void DisplayLoss::endIfGone()
{
    xcb_connection_t* connection = g_connection;
    if (connection && xcb_connection_has_error(connection))
        endAtOnce();
}

} // namespace ztl

#include "app/DisplayHold.h"

#include "app/CommandLine.h"

#include <QDeadlineTimer>

#include <cerrno>
#include <cstdlib>
#include <thread>

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <xcb/xcb.h>

namespace ztl {
namespace {

constexpr std::chrono::milliseconds kRetryAfter{50};
constexpr char kAnswered = 'y';

// A server about to reset may still take a connection and close it with the others: only a
// request answered on it shows the connection is one the server keeps.
bool answers(xcb_connection_t* connection)
{
    if (xcb_connection_has_error(connection))
        return false;
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    return !xcb_connection_has_error(connection);
}

// The child's whole life: connect, say whether the display answered, and hold the connection
// until the parent closes the channel or ends.
[[noreturn]] void holdFromChild(const char* display, int channel)
{
    if (answers(xcb_connect(display, nullptr))) {
        [[maybe_unused]] const auto said = ::write(channel, &kAnswered, 1);
        char unused;
        while (::read(channel, &unused, 1) < 0 && errno == EINTR) {
        }
    }
    ::_exit(0);
}

// Whether the child said the display answered before the limit.
bool heardAnswer(int channel, std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    pollfd waiting{channel, POLLIN, 0};
    int ready;
    do {
        ready = ::poll(&waiting, 1, int(deadline.remainingTime()));
    } while (ready < 0 && errno == EINTR);
    char said = 0;
    return ready > 0 && ::read(channel, &said, 1) == 1 && said == kAnswered;
}

void reap(pid_t child)
{
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
}

} // namespace

DisplayHold::~DisplayHold()
{
    release();
}

std::optional<QByteArray> DisplayHold::displayFor(const QStringList& arguments,
                                                  const QByteArray& environmentPlatform,
                                                  const QByteArray& environmentDisplay,
                                                  const QByteArray& waylandDisplay)
{
    // Qt's own options win over the environment.
    const std::optional<QString> asked = CommandLine::qtOption(arguments, QStringLiteral("platform"));
    const QByteArray platform = asked ? asked->toLocal8Bit() : environmentPlatform;
    // A list of platforms is tried in its order.
    if (!platform.isEmpty() && !platform.startsWith("xcb"))
        return std::nullopt;
    if (platform.isEmpty() && !waylandDisplay.isEmpty())
        return std::nullopt;
    const std::optional<QString> display = CommandLine::qtOption(arguments, QStringLiteral("display"));
    return display ? display->toLocal8Bit() : environmentDisplay;
}

bool DisplayHold::connect(const QByteArray& display, std::chrono::milliseconds patience)
{
    release();
    const QDeadlineTimer deadline(patience);
    for (;;) {
        if (tryOnce(display))
            return true;
        if (deadline.hasExpired())
            return false;
        std::this_thread::sleep_for(kRetryAfter);
    }
}

bool DisplayHold::tryOnce(const QByteArray& display)
{
    int channel[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0)
        return false;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        holdFromChild(display.constData(), channel[1]);
    }
    ::close(channel[1]);
    if (child > 0 && heardAnswer(channel[0], kAnswerWithin)) {
        m_holder = child;
        m_channel = channel[0];
        return true;
    }
    if (child > 0) {
        ::kill(child, SIGKILL);
        reap(child);
    }
    ::close(channel[0]);
    return false;
}

void DisplayHold::release()
{
    if (m_holder < 0)
        return;
    // The child ends when its channel closes.
    ::close(m_channel);
    reap(m_holder);
    m_holder = -1;
    m_channel = -1;
}

} // namespace ztl

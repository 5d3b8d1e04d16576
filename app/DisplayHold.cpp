#include "app/DisplayHold.h"

#include "app/CommandLine.h"

#include <QDeadlineTimer>

#include <cstdlib>
#include <thread>

#include <xcb/xcb.h>

namespace ztl {
namespace {

constexpr std::chrono::milliseconds kRetryAfter{50};

// A server about to reset may still take a connection and close it with the others: only a
// request answered on it shows the connection is one the server keeps.
bool answers(xcb_connection_t* connection)
{
    if (xcb_connection_has_error(connection))
        return false;
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    return !xcb_connection_has_error(connection);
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
        xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
        if (answers(connection)) {
            m_connection = connection;
            return true;
        }
        xcb_disconnect(connection);
        if (deadline.hasExpired())
            return false;
        std::this_thread::sleep_for(kRetryAfter);
    }
}

void DisplayHold::release()
{
    if (m_connection)
        xcb_disconnect(m_connection);
    m_connection = nullptr;
}

} // namespace ztl

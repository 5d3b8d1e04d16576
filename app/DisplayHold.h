#pragma once

#include <QByteArray>
#include <QStringList>

#include <chrono>
#include <optional>

#include <sys/types.h>

namespace ztl {

// An X server whose last client has just left resets itself: the connections opened meanwhile
// are closed, or taken and left unanswered, and Qt aborts when the first connection it opens is
// closed on it (and waits forever on one left unanswered). A window started just as another
// program on the display ended would end with SIGABRT before it showed. The display is asked
// again until it answers, for a while, and the connection that answered is held until Qt has
// its own, so that the server cannot reset in between.
class DisplayHold
{
public:
    DisplayHold() = default;
    ~DisplayHold();
    DisplayHold(const DisplayHold&) = delete;
    DisplayHold& operator=(const DisplayHold&) = delete;

    // The X display the window opens on, from the arguments (Qt's -platform and -display) and
    // the environment as Qt reads them, empty when none is named; none when Qt decides alone:
    // another platform asked for, or a Wayland session.
    static std::optional<QByteArray> displayFor(const QStringList& arguments,
                                                const QByteArray& environmentPlatform,
                                                const QByteArray& environmentDisplay,
                                                const QByteArray& waylandDisplay);
    // Connects to the display, again until it answers or the patience is spent; true once a
    // connection is held.
    bool connect(const QByteArray& display, std::chrono::milliseconds patience);
    // Lets the held connection go.
    void release();

    // Longer than a reset takes on a loaded machine.
    static constexpr std::chrono::milliseconds kPatience{5000};
    // A connection that has not answered by then is one the server took while resetting.
    static constexpr std::chrono::milliseconds kAnswerWithin{2000};
    static constexpr int kExitStatus = 1;

private:
    bool tryOnce(const QByteArray& display);

    // The connection is opened and held by a child process: one the server never answers can
    // only be given up by ending whoever waits on it, as libxcb waits without a limit.
    pid_t m_holder = -1;
    int m_channel = -1;
};

} // namespace ztl

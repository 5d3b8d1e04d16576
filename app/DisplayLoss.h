#pragma once

#include <QString>
#include <QtGlobal>

namespace ztl {

// Qt ends the process with exit(1) when the X display's connection breaks (the X server ended
// with the desktop session), from whichever thread met it first: the window's, or the render
// thread inside Xlib. exit() then destroys the statics while the other threads still draw and
// log, and the program died by SIGSEGV or SIGABRT; and the OpenGL driver, asked for a window's
// configuration on a connection just broken, dies by SIGSEGV on its own. Either way the process
// ends at once instead, with the display's exit status, said on standard error and in the log.
class DisplayLoss
{
public:
    // Watches the application's X connection, if it has one. Once the application object exists.
    static void watch();
    // Whether the message is Qt's notice that the X display's connection broke.
    static bool isNotice(QtMsgType type, const QString& message);
    // Ends the process with status 1 without destroying anything. A second thread to arrive
    // waits for the first one's end. Async-signal-safe.
    [[noreturn]] static void endAtOnce();
    // From a fatal signal's handler: ends the process as endAtOnce does where the watched
    // connection has broken; otherwise returns.
    static void endIfGone();
};

} // namespace ztl

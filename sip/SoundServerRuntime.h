#pragma once

#include <QString>

namespace ztl {

// Where the sound server's client library keeps its runtime files. Without a session runtime
// folder (no XDG_RUNTIME_DIR, as for root on a server) it makes a folder in the temporary folder
// and a link to it in the user's pulse configuration folder the first time it looks for a
// server, and leaves both behind, empty, when none runs.
class SoundServerRuntime
{
public:
    // Points the library into `folder` (as its "pulse" subfolder) before the stack opens any
    // sound device, unless a server may be found the library's own way: a session runtime
    // folder, a server, runtime or configuration place of the user's choosing, or a link left by
    // a server that was started without a session.
    static void keepInside(const QString& folder);
};

} // namespace ztl

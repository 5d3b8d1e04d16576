#pragma once

namespace ztl {

// Everything the program writes (settings with the sealed passwords, the key, logs, caches, the
// stack's trust folder) is the user's alone whatever the umask: new files are made 0600 and
// folders 0700, and what an older version or another umask left behind is narrowed at start.
// Programs started from here (the browser, the mail client) get the user's own umask back.
class PrivateFiles
{
public:
    // Before anything is written.
    static void restrictNewFiles();
    // Once the application object exists (it places the folders); follows no link, so the
    // system files the trust folder links to are left alone.
    static void tightenExisting();
};

} // namespace ztl

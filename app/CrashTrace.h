#pragma once

namespace ztl {

// Prints the stack to standard error when the program dies of a fault or an abort, then lets
// the signal end it as it would have (status, core file), so that whoever started the program
// keeps both the reason and the place. Installed first thing in main.
class CrashTrace
{
public:
    static void install();
};

} // namespace ztl

#pragma once

#include <QString>

namespace ztl {

// A secret read from standard input, so that it never shows in the process list.
class SecretInput
{
public:
    // One line of standard input, without its line end; empty when nothing came. On a terminal
    // the prompt goes to standard error first and what is typed is not echoed; Ctrl-C ends the
    // wait with nothing read.
    static QString readLine(const QString& prompt);
};

} // namespace ztl

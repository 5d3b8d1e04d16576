#pragma once

#include <QString>

class QCommandLineParser;

namespace ztl {

// Option values shared by the self-test modes.
class OptionValues
{
public:
    // The option's value; "-" means the first line of standard input, so a password need not
    // appear in the process list.
    static QString secret(const QCommandLineParser& parser, const QString& name);
    // "sip-wait" as a base-10 integer; anything else reads as 0.
    static int waitSeconds(const QCommandLineParser& parser);
};

} // namespace ztl

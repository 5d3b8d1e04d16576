#pragma once

#include <QString>

#include <optional>

class QCommandLineParser;

namespace ztl {

// Option values shared by the self-test modes.
class OptionValues
{
public:
    // The option's value; "-" means a line of standard input (prompted for, unechoed, on a
    // terminal), so a password need not appear in the process list. Nothing when "-" brought
    // no password, which is logged.
    static std::optional<QString> secret(const QCommandLineParser& parser, const QString& name);
    // "sip-wait" as a base-10 integer; anything else reads as 0.
    static int waitSeconds(const QCommandLineParser& parser);
};

} // namespace ztl

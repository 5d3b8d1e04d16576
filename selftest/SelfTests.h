#pragma once

class QCommandLineParser;

namespace ztl {
class App;
}

// The command-line self-test modes. Each runs the event loop without a window and returns the
// process exit status: 0 when the mode reached its goal, 1 when it did not, 2 when a password
// given as "-" did not come on standard input.
int runSipTest(const QCommandLineParser& parser, ztl::App& app);
int runAuthTest(const QCommandLineParser& parser, ztl::App& app);
int runHistoryTest(ztl::App& app);

// Whether a mode has what it needs to start: its own options or, for the history dump, a stored
// session that can be resumed. Asked before the single-instance lock and the SIP stack; a mode
// that cannot start logs why, and the program ends with the usage status 2.
bool sipTestCanStart(const QCommandLineParser& parser);
bool authTestCanStart(const QCommandLineParser& parser);
bool historyTestCanStart();

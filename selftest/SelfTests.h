#pragma once

class QCommandLineParser;

namespace ztl {
class App;
}

// The command-line self-test modes. Each runs the event loop without a window and returns the
// process exit status: 0 when the mode reached its goal, 1 when it did not, 2 when it could not
// start: options missing or, for the history dump, no stored session.
int runSipTest(const QCommandLineParser& parser, ztl::App& app);
int runAuthTest(const QCommandLineParser& parser, ztl::App& app);
int runHistoryTest(ztl::App& app);

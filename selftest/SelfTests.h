#pragma once

class QCommandLineParser;
class QString;

namespace ztl {
class App;
}

// The command-line self-test modes. Each runs the event loop without a window and returns the
// process exit status: 0 when the mode reached its goal, 1 when it did not. The password is the
// one its can-start check read.
int runSipTest(const QCommandLineParser& parser, const QString& password, ztl::App& app);
int runAuthTest(const QCommandLineParser& parser, const QString& password, ztl::App& app);
int runHistoryTest(ztl::App& app);

// Whether a mode has what it needs to start: its own options and its password (read from
// standard input when given as "-", so that the prompt and its refusal come before any word of
// the SIP stack) or, for the history dump, a stored session that can be resumed. Asked before
// the single-instance lock and the SIP stack; a mode that cannot start logs why, and the program
// ends with the usage status 2.
bool sipTestCanStart(const QCommandLineParser& parser, QString* password);
bool authTestCanStart(const QCommandLineParser& parser, QString* password);
bool historyTestCanStart();

#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

namespace ztl {

// The program's command line: its options and the mode they choose. It is read from argv before
// the application object exists, Qt's own options (-platform, -reverse…) left out as Qt takes
// them, so a wrong command line is refused before anything needs a display or the lock, and a
// mode that shows no window runs without a display.
class CommandLine
{
public:
    enum class Mode { Window, Help, Version, SipTest, AuthTest, HistoryTest };

    CommandLine();

    // Reads the arguments (the program's name first); false when one of them is wrong (an
    // unknown option, a value missing). The mode is read whichever the result.
    bool parse(const QStringList& arguments);
    // The arguments without the ones the GUI application and its X11 platform take for
    // themselves, with their values.
    static QStringList withoutQtOptions(const QStringList& arguments);
    Mode mode() const;
    bool showsWindow() const { return mode() == Mode::Window; }
    bool isSelfTest() const;

    // Writes the parse error to standard error; returns the exit status of a wrong command line.
    int reportError() const;
    // Prints the help or the version text and ends the process with status 0; does nothing in
    // any other mode.
    void showHelpOrVersion();

    // What the self-test modes read their options from.
    const QCommandLineParser& parser() const { return m_parser; }

    static constexpr int kUsageError = 2;

private:
    QCommandLineParser m_parser;
    QCommandLineOption m_help;
    QCommandLineOption m_version;
};

} // namespace ztl

#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <optional>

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
    // unknown option, a value missing, Qt's own options included, an argument that is no
    // option's value). The mode is read whichever the result.
    bool parse(const QStringList& arguments);
    // The arguments without the ones the GUI application and its X11 platform take for
    // themselves, with their values. A Qt option whose value is missing is named in `error`.
    static QStringList withoutQtOptions(const QStringList& arguments, QString* error = nullptr);
    // The value of one of Qt's own options ("platform", "display"…) as Qt reads it, one dash or
    // two, the last one given winning; none when it is not given.
    static std::optional<QString> qtOption(const QStringList& arguments, const QString& name);
    // Checks the platform Qt is to start on (Qt's -platform option, else `environment`, the
    // value of QT_QPA_PLATFORM) against the names of the platform plug-ins installed: Qt aborts
    // when none of the names it is given has a plug-in. False, with the error to report, then.
    bool checkPlatform(const QStringList& arguments, const QByteArray& environment,
                       const QStringList& installed);
    Mode mode() const;
    bool showsWindow() const { return mode() == Mode::Window; }
    bool isSelfTest() const;

    // Writes the error of parse() or checkPlatform() to standard error; returns the exit status of a wrong command line.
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
    // An error found outside the parser: Qt's own options.
    QString m_error;
};

} // namespace ztl

// Which mode a command line chooses: read before the application exists, it decides whether
// the program needs a display.
#include "app/CommandLine.h"

#include <QtTest>

using Mode = ztl::CommandLine::Mode;
// Lets QTest's data table hold Mode values, so the rows below can carry the expected mode as a
// column.
Q_DECLARE_METATYPE(ztl::CommandLine::Mode)

class TestCommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the arguments after the program name, the mode expected and what parse() must
    // return. Taken together, the rows rank the modes regardless of their order on the line:
    // Version over Help, Help over SipTest, SipTest over AuthTest, AuthTest over HistoryTest, and
    // Window when none is given.
    void choosesItsMode_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<bool>("sound");
        // Window is the only mode that shows a window, as checked below, so an empty line must
        // open the program normally.
        QTest::newRow("nothing") << QStringList{} << Mode::Window << true;
        QTest::newRow("help") << QStringList{"--help"} << Mode::Help << true;
        QTest::newRow("-h") << QStringList{"-h"} << Mode::Help << true;
        QTest::newRow("help-all") << QStringList{"--help-all"} << Mode::Help << true;
        QTest::newRow("version") << QStringList{"-v"} << Mode::Version << true;
        // "--version" comes last here and still wins over "--help": the rank decides, not the
        // position.
        QTest::newRow("version before help") << QStringList{"--help", "--version"} << Mode::Version << true;
        QTest::newRow("help before a self-test") << QStringList{"--sip-test", "--help"} << Mode::Help << true;
        QTest::newRow("sip-test before auth-test")
            << QStringList{"--auth-test", "--sip-test"} << Mode::SipTest << true;
        QTest::newRow("auth-test before history-test")
            << QStringList{"--history-test", "--auth-test"} << Mode::AuthTest << true;
        QTest::newRow("history-test") << QStringList{"--history-test"} << Mode::HistoryTest << true;
        // An option's value is no option, whatever it reads.
        QTest::newRow("a value that reads as a flag")
            << QStringList{"--email", "--history-test"} << Mode::Window << true;
        // A lone dash is accepted as an option's value, in contrast to the stray dash further
        // down.
        QTest::newRow("a password read from standard input")
            << QStringList{"--auth-test", "--email", "a@b.test", "--pass", "-"} << Mode::AuthTest << true;
        // An unknown option makes parse() return false, yet the mode is still read; the same holds
        // for a missing value or a stray argument.
        QTest::newRow("unknown option beside a self-test")
            << QStringList{"--auth-test", "--mail", "a@b.test"} << Mode::AuthTest << false;
        QTest::newRow("value missing") << QStringList{"--sip-test", "--sip-wait"} << Mode::SipTest << false;
        QTest::newRow("unknown option alone") << QStringList{"--no-such-option"} << Mode::Window << false;
        // An argument that is no option's value: a dash forgotten, or an option left out.
        QTest::newRow("stray argument") << QStringList{"stray"} << Mode::Window << false;
        QTest::newRow("stray argument after a self-test")
            << QStringList{"--sip-test", "--sip-user", "1000", "1001"} << Mode::SipTest << false;
        // Standing alone rather than after an option that takes a value, "-" counts as a stray
        // positional argument.
        QTest::newRow("standard input's dash alone") << QStringList{"--history-test", "-"} << Mode::HistoryTest << false;
        // After "--" every argument is positional, so "--help" is a stray argument rather than a
        // request for help, and Version stays.
        QTest::newRow("stray argument after the end of options")
            << QStringList{"--version", "--", "--help"} << Mode::Version << false;
        // Qt's own options, with their values, are Qt's: neither wrong nor read as ours, whose
        // short names ("-h", "-v") some of them spell out.
        QTest::newRow("Qt's platform theme") << QStringList{"-platformtheme", "gtk3"} << Mode::Window << true;
        QTest::newRow("Qt's right-to-left") << QStringList{"-reverse"} << Mode::Window << true;
        // With two dashes Qt's option still consumes "offscreen" as its value, and "--version"
        // after it is still seen.
        QTest::newRow("Qt's platform, two dashes, before a mode")
            << QStringList{"--platform", "offscreen", "--version"} << Mode::Version << true;
        // Both the "=" form and a separate value are skipped, so ":1" is not taken as a stray
        // argument.
        QTest::newRow("Qt's debugger and X11 display")
            << QStringList{"-qmljsdebugger=port:3768", "-display", ":1", "--history-test"}
            << Mode::HistoryTest << true;
        // Qt's options do not excuse an unknown one beside them.
        QTest::newRow("Qt's option beside a wrong one")
            << QStringList{"-reverse", "--no-such-option"} << Mode::Window << false;
        // Qt would go on without them, and start on a platform or display nobody asked for.
        QTest::newRow("Qt's platform without its value") << QStringList{"-platform"} << Mode::Window << false;
        QTest::newRow("Qt's display without its value, two dashes")
            << QStringList{"--display"} << Mode::Window << false;
        // The mode is still chosen when a Qt option lacks its value; only parse() fails.
        QTest::newRow("Qt's platform without its value after a mode")
            << QStringList{"--history-test", "--platform"} << Mode::HistoryTest << false;
    }

    // Runs each row through a fresh CommandLine and checks the mode and the two flags derived from
    // it.
    void choosesItsMode()
    {
        QFETCH(QStringList, args);
        QFETCH(Mode, mode);
        QFETCH(bool, sound);
        ztl::CommandLine commandLine;
        // Read twice, as the program does: the second reading alone counts.
        commandLine.parse({QStringLiteral("zentaloop-desktop"), QStringLiteral("--version")});
        QCOMPARE(commandLine.parse(QStringList{QStringLiteral("zentaloop-desktop")} + args), sound);
        QCOMPARE(commandLine.mode(), mode);
        // Both flags must follow from the mode alone; there is no separate input for them.
        QCOMPARE(commandLine.showsWindow(), mode == Mode::Window);
        QCOMPARE(commandLine.isSelfTest(),
                 mode == Mode::SipTest || mode == Mode::AuthTest || mode == Mode::HistoryTest);
    }

    // Qt aborts when none of the platforms it is told to start on has a plug-in.
    void checksThePlatformQtIsToStartOn_data()
    {
        // Rows give the arguments, the platform named in the environment (empty when none is) and
        // whether checkPlatform() must find it installed.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("environment");
        QTest::addColumn<bool>("installed");
        QTest::newRow("none chosen: Qt's own choice") << QStringList{} << QByteArray() << true;
        QTest::newRow("installed") << QStringList{"-platform", "offscreen"} << QByteArray() << true;
        QTest::newRow("an unknown one") << QStringList{"-platform", "bogus"} << QByteArray() << false;
        // The option wins over the environment: "bogus" is checked even though the environment
        // names an installed platform.
        QTest::newRow("the option before the environment")
            << QStringList{"--platform", "bogus"} << QByteArray("offscreen") << false;
        // Only the last "-platform" counts, so "xcb" is checked and "bogus" is ignored.
        QTest::newRow("the last option") << QStringList{"-platform", "bogus", "-platform", "xcb"}
                                         << QByteArray() << true;
        // With no option, the environment's "wayland" is checked and is not in the installed list.
        QTest::newRow("an unknown one in the environment") << QStringList{} << QByteArray("wayland") << false;
        // A semicolon-separated list passes when any one of its entries is installed.
        QTest::newRow("one of a list installed")
            << QStringList{"-platform", "wayland;xcb"} << QByteArray() << true;
        // The name is matched without regard to case, with anything after the colon set aside.
        QTest::newRow("its own options, another case")
            << QStringList{"-platform", "XCB:nograb"} << QByteArray() << true;
        // The argument after "-platform" is taken as its value even when it reads as one of ours,
        // and parse() still accepts the line.
        QTest::newRow("a value that is another option")
            << QStringList{"-platform", "--history-test"} << QByteArray() << false;
    }

    void checksThePlatformQtIsToStartOn()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, environment);
        QFETCH(bool, installed);
        const QStringList arguments = QStringList{QStringLiteral("zentaloop-desktop")} + args;
        ztl::CommandLine commandLine;
        QVERIFY(commandLine.parse(arguments));
        // The installed plug-ins are passed in, so the result does not depend on what the test
        // machine has.
        QCOMPARE(commandLine.checkPlatform(arguments, environment, {"xcb", "offscreen", "minimal"}),
                 installed);
    }

    void sipWaitReadsFifteenWhenAbsent()
    {
        ztl::CommandLine commandLine;
        QVERIFY(commandLine.parse({QStringLiteral("zentaloop-desktop"), QStringLiteral("--sip-test")}));
        // With "--sip-wait" absent, the parser reports its default value of "15".
        QCOMPARE(commandLine.parser().value(QStringLiteral("sip-wait")), QStringLiteral("15"));
    }
};

// The test needs no GUI application, as the command line must be read before one exists.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"

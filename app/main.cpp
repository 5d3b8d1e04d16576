#include "app/App.h"
#include "app/CommandLine.h"
#include "app/CrashTrace.h"
#include "app/CursorBlink.h"
#include "app/DisplayHold.h"
#include "app/DisplayLoss.h"
#include "app/DrawingFailure.h"
#include "app/FileLogger.h"
#include "app/I18nController.h"
#include "app/InstanceLock.h"
#include "app/PlatformPlugins.h"
#include "app/PrivateFiles.h"
#include "app/QuickAccessibility.h"
#include "app/QuitOnSignal.h"
#include "app/WindowKeys.h"
#include "api/ZtlSession.h"
#include "qml/NativeTypes.h"
#include "selftest/SelfTests.h"
#include "viewmodels/AuthVM.h"

#include "Deployment.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickStyle>
#include <QUrl>

#include <csignal>
#include <cstdio>

namespace {

QStringList argumentsOf(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// Whether the self-test asked for has what it needs, its password read: said and refused
// before the lock and the SIP stack, like any other usage error.
bool selfTestCanStart(const ztl::CommandLine& commandLine, QString* password)
{
    switch (commandLine.mode()) {
    case ztl::CommandLine::Mode::SipTest:
        return sipTestCanStart(commandLine.parser(), password);
    case ztl::CommandLine::Mode::AuthTest:
        return authTestCanStart(commandLine.parser(), password);
    case ztl::CommandLine::Mode::HistoryTest:
        return historyTestCanStart();
    default:
        return true;
    }
}

} // namespace

int main(int argc, char* argv[])
{
    ztl::CrashTrace::install();
    // A write to a connection its peer has closed (an X display resetting as the window starts,
    // a registrar gone, a pipe whose reader left) is an error for its writer, not the end of the
    // program without a word.
    std::signal(SIGPIPE, SIG_IGN);
    ztl::PrivateFiles::restrictNewFiles();
    QCoreApplication::setOrganizationName(QStringLiteral("Zentaloop"));
    QCoreApplication::setOrganizationDomain(QString::fromUtf8(ztl::deployment::serviceDomain));
    QCoreApplication::setApplicationName(QStringLiteral("zentaloop-desktop"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Zentaloop"));
    QCoreApplication::setApplicationVersion(QStringLiteral("0.1.0"));

    // The command line is read first: a wrong one is refused whether or not another copy runs
    // and whether or not there is a display. Help, version and the self-tests show no window, so
    // they need no display: their platform is chosen before the application object exists,
    // which is when Qt picks it.
    const QStringList arguments = argumentsOf(argc, argv);
    ztl::CommandLine commandLine;
    if (!commandLine.parse(arguments))
        return commandLine.reportError();
    if (!commandLine.showsWindow())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt aborts on a platform it has no plug-in for.
    if (!commandLine.checkPlatform(arguments, qgetenv("QT_QPA_PLATFORM"),
                                   ztl::PlatformPlugins::installed(arguments)))
        return commandLine.reportError();

    // The X display Qt opens (the window's, or one Qt's own -platform asks for in any mode) must
    // be named and answer Qt's first connection, or Qt aborts.
    ztl::DisplayHold display;
    const std::optional<QByteArray> name = ztl::DisplayHold::displayFor(
        arguments, qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY"));
    if (name && name->isEmpty()) {
        std::fprintf(stderr, "zentaloop-desktop: no display to show the window on "
                             "(DISPLAY is not set)\n");
        return ztl::DisplayHold::kExitStatus;
    }
    if (name && !display.connect(*name, ztl::DisplayHold::kPatience)) {
        std::fprintf(stderr, "zentaloop-desktop: the X display %s does not answer\n",
                     name->constData());
        return ztl::DisplayHold::kExitStatus;
    }

    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    ztl::installLogHandler();
    QGuiApplication app(argc, argv);
    display.release();
    ztl::DisplayLoss::watch();
    ztl::PrivateFiles::tightenExisting();
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    ztl::installFileLogger();

    // Help and version are printed whether or not another copy runs.
    commandLine.showHelpOrVersion();
    // So is a self-test's usage error, before anything starts.
    QString password;
    if (!selfTestCanStart(commandLine, &password))
        return ztl::CommandLine::kUsageError;

    QString lockProblem;
    switch (ztl::InstanceLock::take(&lockProblem)) {
    case ztl::InstanceLock::Outcome::Taken:
        break;
    case ztl::InstanceLock::Outcome::HeldByAnother:
        qWarning() << "Zentaloop is already running — exiting this instance.";
        // The window is already open, which is what a second start asks for; a self-test
        // that could not run has failed.
        return commandLine.isSelfTest() ? 1 : 0;
    case ztl::InstanceLock::Outcome::CannotWrite:
        // Without the lock a second copy could start beside this one, and both would register
        // and answer the same calls: nothing starts.
        qCritical().noquote() << "Zentaloop cannot start: its single-instance lock"
                              << ztl::InstanceLock::path() << "cannot be written:" << lockProblem;
        return ztl::InstanceLock::kCannotWriteStatus;
    }
    ztl::rotateFileLogIfNeeded();

    ztl::QuitOnSignal quitOnSignal;
    ztl::App root;
    if (!root.start())
        qWarning() << "SIP could not start — this session runs without calls";

    switch (commandLine.mode()) {
    case ztl::CommandLine::Mode::SipTest:
        return runSipTest(commandLine.parser(), password, root);
    case ztl::CommandLine::Mode::AuthTest:
        return runAuthTest(commandLine.parser(), password, root);
    case ztl::CommandLine::Mode::HistoryTest:
        return runHistoryTest(root);
    default:
        break;
    }

    const QString email = root.session()->email();
    if (!email.isEmpty())
        qInfo() << "Found persisted session for" << email << "→ resuming";
    // Also for a stored session found unusable: the sign-in page learns why.
    root.auth()->resumeFromSession();

    ztl::QuickAccessibility::install();
    ztl::WindowKeys::install();
    ztl::CursorBlink::install();
    ztl::keepNativeQmlTypes();
    QQmlApplicationEngine engine;
    // Documents in the module's subfolders import "Zentaloop" by name; Qt 6.4 does not look for
    // modules under the resource prefix they are compiled into unless told.
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.rootContext()->setContextProperty(QStringLiteral("App"), &root);
    root.i18n()->setEngine(&engine);
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &app,
        [] { QCoreApplication::exit(-1); }, Qt::QueuedConnection);
    ztl::DrawingFailure::watch(engine);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Zentaloop/Main.qml")));
    const int status = QGuiApplication::exec();
    ztl::QuickAccessibility::windowClosing();
    return status;
}

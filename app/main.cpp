#include "app/App.h"
#include "app/FileLogger.h"
#include "app/I18nController.h"
#include "app/QuickAccessibility.h"
#include "app/QuitOnSignal.h"
#include "api/ZtlSession.h"
#include "selftest/SelfTests.h"
#include "viewmodels/AuthVM.h"

#include "Deployment.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QLockFile>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickStyle>
#include <QStandardPaths>
#include <QUrl>

namespace {

void addOptions(QCommandLineParser& parser)
{
    parser.setApplicationDescription(QStringLiteral("Zentaloop"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions({
        {QStringLiteral("sip-test"), QStringLiteral("Run a one-shot SIP REGISTER and exit.")},
        {QStringLiteral("auth-test"),
         QStringLiteral("Run the full HTTP auth + SIP REGISTER chain and exit.")},
        {QStringLiteral("history-test"),
         QStringLiteral("Dump /get_airtime.php response (first 5 rows) and exit.")},
        {QStringLiteral("email"), QStringLiteral("User email (auth-test)."), QStringLiteral("email")},
        {QStringLiteral("pass"), QStringLiteral("User password (auth-test)."), QStringLiteral("pass")},
        {QStringLiteral("call"),
         QStringLiteral("Phone number to call after registration (auth-test only)."),
         QStringLiteral("dest")},
        {QStringLiteral("sip-user"), QStringLiteral("SIP username."), QStringLiteral("user")},
        {QStringLiteral("sip-pass"), QStringLiteral("SIP password."), QStringLiteral("pass")},
        {QStringLiteral("sip-domain"), QStringLiteral("SIP domain."), QStringLiteral("domain")},
        {QStringLiteral("sip-proxy"), QStringLiteral("SIP outbound proxy (e.g. tls://host:port)."),
         QStringLiteral("proxy")},
        {QStringLiteral("sip-wait"), QStringLiteral("Seconds to wait before exiting (default 15)."),
         QStringLiteral("sec"), QStringLiteral("15")},
    });
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication::setOrganizationName(QStringLiteral("Zentaloop"));
    QCoreApplication::setOrganizationDomain(QString::fromUtf8(ztl::deployment::serviceDomain));
    QCoreApplication::setApplicationName(QStringLiteral("zentaloop-desktop"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Zentaloop"));
    QCoreApplication::setApplicationVersion(QStringLiteral("0.1.0"));

    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    ztl::installFileLogger();

    const QString cacheDir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    QDir().mkpath(cacheDir);
    static QLockFile instanceLock(cacheDir + QStringLiteral("/zentaloop-desktop.lock"));
    instanceLock.setStaleLockTime(30000);
    if (!instanceLock.tryLock(100)) {
        qWarning() << "Zentaloop is already running — exiting this instance.";
        return 0;
    }
    ztl::rotateFileLogIfNeeded();

    QCommandLineParser parser;
    addOptions(parser);
    parser.process(app);

    ztl::QuitOnSignal quitOnSignal;
    ztl::App root;
    if (!root.start())
        qWarning() << "SIP could not start — this session runs without calls";

    if (parser.isSet(QStringLiteral("sip-test")))
        return runSipTest(parser, root);
    if (parser.isSet(QStringLiteral("auth-test")))
        return runAuthTest(parser, root);
    if (parser.isSet(QStringLiteral("history-test")))
        return runHistoryTest(root);

    const QString email = root.session()->email();
    if (!email.isEmpty()) {
        qInfo() << "Found persisted session for" << email << "→ resuming";
        root.auth()->resumeFromSession();
    } else if (!root.session()->unresumedEmail().isEmpty()) {
        // Found but unusable: the sign-in page learns why.
        root.auth()->resumeFromSession();
    }

    ztl::QuickAccessibility::install();
    QQmlApplicationEngine engine;
    // Documents in the module's subfolders import "Zentaloop" by name; Qt 6.4 does not look for
    // modules under the resource prefix they are compiled into unless told.
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.rootContext()->setContextProperty(QStringLiteral("App"), &root);
    root.i18n()->setEngine(&engine);
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &app,
        [] { QCoreApplication::exit(-1); }, Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Zentaloop/Main.qml")));
    return QGuiApplication::exec();
}

/*
 * Sets up and serves the QML test runs, and is published to QML as "Harness". The constructor
 * fixes the application identity, test-mode storage, the Basic style and recording handlers for
 * web and mail links. applicationAvailable() and qmlEngineAvailable() then install keyboard and
 * accessibility hooks and provide "App". "App" is a real started App when ZTL_QML_APP is "real",
 * and otherwise an object made from FakeApp.qml backed by its own I18nController; i18n() answers
 * with whichever one exists. The other methods are helpers the tests call: recorded links,
 * screenshots, LayoutInspector checks, accessibility queries and captured alerts, stored settings,
 * and thin wrappers over ServiceDouble and RigPeer.
 */
#include "tests/qml/QmlTestSetup.h"

#include "Deployment.h"
#include "app/App.h"
#include "app/FileLogger.h"
#include "app/I18nController.h"
#include "app/QuickAccessibility.h"
#include "app/WindowKeys.h"
#include "qml/NativeTypes.h"
#include "tests/api/ServiceDouble.h"
#include "tests/qml/LayoutInspector.h"
#include "tests/support/StoredSettings.h"
#include "tests/sip/RigPeer.h"

#include <QAccessible>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTextLayout>

// The environment is read once here; qmlEngineAvailable() relies on it for every engine.
QmlTestSetup::QmlTestSetup()
    : m_realApp(qgetenv("ZTL_QML_APP") == "real")
{
    // The program's identity, so the settings store is the one the program uses.
    QCoreApplication::setOrganizationName(QStringLiteral("Zentaloop"));
    QCoreApplication::setOrganizationDomain(QString::fromUtf8(ztl::deployment::serviceDomain));
    QCoreApplication::setApplicationName(QStringLiteral("zentaloop-desktop"));
    QCoreApplication::setApplicationVersion(QStringLiteral("0.1.0"));
    // In test mode, QStandardPaths returns test-only locations, keeping the tests' files apart
    // from a user's.
    QStandardPaths::setTestModeEnabled(true);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    // Controls react to hovering as on a desktop, which the offscreen platform does not claim.
    qputenv("QT_QUICK_CONTROLS_HOVER_ENABLED", "1");
    // No test opens a real browser; what would have been opened is recorded.
    setBrowser(true);
    // Both handlers are set here and removed in the destructor, because QDesktopServices keeps a
    // plain pointer to this object.
    setMailProgram(true);
}

QmlTestSetup::~QmlTestSetup()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
}

// QDesktopServices calls this through the name given in setBrowser(), so that name and this
// signature must change together.
void QmlTestSetup::recordOpenedUrl(const QUrl& url)
{
    m_openedUrls.append(url.toString());
    Q_EMIT openedUrlsChanged();
}

void QmlTestSetup::blockSupportBundles(int seconds)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Makes one directory per second, starting now (UTC): 3 at 12:00:00 gives names ending 120000,
    // 120001 and 120002. Each occupies a file's name, so a file with that name cannot be created
    // there. Zero or a negative count makes none.
    for (int s = 0; s < seconds; ++s) {
        QDir(ztl::logsDirectory())
            .mkpath(QStringLiteral("support-bundle-%1.txt")
                        .arg(now.addSecs(s).toString(QStringLiteral("yyyyMMdd-HHmmss"))));
    }
}

void QmlTestSetup::setMailProgram(bool present)
{
    // false removes the handler, leaving mailto links to whatever QDesktopServices does without
    // one.
    if (present)
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), this, "recordMailDraft");
    else
        QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
}

void QmlTestSetup::setBrowser(bool present)
{
    for (const QString& scheme : {QStringLiteral("https"), QStringLiteral("http")}) {
        if (present)
            QDesktopServices::setUrlHandler(scheme, this, "recordOpenedUrl");
        else
            QDesktopServices::unsetUrlHandler(scheme);
    }
}

// Called through the name given in setMailProgram().
void QmlTestSetup::recordMailDraft(const QUrl& url)
{
    m_mailDrafts.append(url.toString());
    Q_EMIT mailDraftsChanged();
}

namespace {

QStringList& announced()
{
    // Kept as function-local statics because noteAnnouncement() is a plain function pointer with
    // no object through which to reach the harness.
    static QStringList names;
    return names;
}

QAccessible::UpdateHandler& platformHandler()
{
    static QAccessible::UpdateHandler handler = nullptr;
    return handler;
}

// Notes each alert that comes to show, then passes the event on as Qt would: to a handler
// installed before, or to the platform's bridge (on a display with one).
void noteAnnouncement(QAccessibleEvent* event)
{
    // Only an alert being shown counts, and its accessible name is what gets recorded.
    if (event->type() == QAccessible::ObjectShow) {
        QAccessibleInterface* iface = event->accessibleInterface();
        if (iface && iface->role() == QAccessible::AlertMessage)
            announced().append(iface->text(QAccessible::Name));
    }
    // Passing the event on keeps accessibility working as it did before the hook was installed.
    if (platformHandler())
        platformHandler()(event);
    else if (QPlatformAccessibility* platform = QGuiApplicationPrivate::platformIntegration()->accessibility())
        platform->notifyAccessibilityUpdate(event);
}

} // namespace

void QmlTestSetup::applicationAvailable()
{
    const QStringList args = QCoreApplication::arguments();
    const qsizetype input = args.indexOf(QStringLiteral("-input"));
    // The base name of the test file names the screenshots: "-input tst_login.qml" gives
    // "tst_login".
    if (input >= 0 && input + 1 < args.size())
        m_testName = QFileInfo(args.at(input + 1)).completeBaseName();
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Zentaloop"));
    // The window's keyboard rules and what a screen reader is told, as the program has them.
    ztl::WindowKeys::install();
    ztl::QuickAccessibility::install();
    // installUpdateHandler() returns the handler it replaces, and that handler is saved for
    // chaining. Installed after the calls above, so any handler they set still receives every
    // event.
    platformHandler() = QAccessible::installUpdateHandler(noteAnnouncement);
}

void QmlTestSetup::qmlEngineAvailable(QQmlEngine* engine)
{
    ztl::keepNativeQmlTypes();
    engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine->rootContext()->setContextProperty(QStringLiteral("Harness"), this);

    if (m_realApp) {
        // The real App is made and started only once, and the fake's controller is made only once,
        // even if more engines are created.
        if (!m_app) {
            m_app = std::make_unique<ztl::App>();
            m_app->start();
        }
        engine->rootContext()->setContextProperty(QStringLiteral("App"), m_app.get());
    } else {
        if (!m_fakeI18n)
            m_fakeI18n = std::make_unique<ztl::I18nController>();
        QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/ztltest/FakeApp.qml")));
        QObject* fake = component.create();
        // Without the fake application nothing can run, so the whole run stops here.
        if (!fake)
            qFatal("FakeApp.qml: %s", qPrintable(component.errorString()));
        // Parented to the engine, so the fake is destroyed together with that engine.
        fake->setParent(engine);
        fake->setProperty("i18n", QVariant::fromValue<QObject*>(m_fakeI18n.get()));
        engine->rootContext()->setContextProperty(QStringLiteral("App"), fake);
    }
    // Runs only after "App" is set, because i18n() may answer from m_app.
    i18n()->setEngine(engine);
    // Tests start in the source language whatever the machine's locale.
    i18n()->setLanguage(QStringLiteral("en"));
}

void QmlTestSetup::cleanupTestCase()
{
    // Both are released at the end of the test case. i18n() returns null afterwards and must not
    // be used until an engine is set up again.
    m_app.reset();
    m_fakeI18n.reset();
}

ztl::I18nController* QmlTestSetup::i18n() const
{
    return m_app ? m_app->i18n() : m_fakeI18n.get();
}

void QmlTestSetup::setLanguage(const QString& code)
{
    i18n()->setLanguage(code);
}

QString QmlTestSetup::paletteName(QQuickItem* item) const
{
    // Asked in the item's own context, which imports the module, so this is the singleton the
    // item is drawn with; a window's content item has none, the first of its children that
    // has one answers for it.
    QList<QQuickItem*> queue{item};
    // A breadth-first search: the first item with a QML context answers, and item ends up pointing
    // at it so the expression runs in that item's scope.
    QQmlContext* context = nullptr;
    while (!queue.isEmpty() && !context) {
        QQuickItem* next = queue.takeFirst();
        if (!next)
            continue;
        context = qmlContext(next);
        item = next;
        queue.append(next->childItems());
    }
    if (!context)
        return QStringLiteral("unknown");
    QQmlExpression dark(context, item, QStringLiteral("Theme.dark"));
    return dark.evaluate().toBool() ? QStringLiteral("dark") : QStringLiteral("light");
}

QQuickWindow* QmlTestSetup::windowOf(QObject* target)
{
    auto* item = qobject_cast<QQuickItem*>(target);
    // A shown item gives its window, and an item not in a window gives null. Anything else counts
    // only if it is itself a window.
    return item ? item->window() : qobject_cast<QQuickWindow*>(target);
}

bool QmlTestSetup::waitForFrame(QObject* target)
{
    QQuickWindow* window = windowOf(target);
    if (!window) {
        qWarning("waitForFrame: neither a shown item nor a window");
        return false;
    }
    // The spy is attached before update() so that a frame swapped at once is not missed.
    QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
    window->update();
    return swapped.wait(ztl::test::stretched(5000));
}

QString QmlTestSetup::screenshot(QObject* target, const QString& name)
{
    auto* item = qobject_cast<QQuickItem*>(target);
    QQuickWindow* window = windowOf(target);
    if (!window) {
        qWarning("screenshot %s: neither a shown item nor a window", qPrintable(name));
        return {};
    }
    QImage image = window->grabWindow();
    QQuickItem* drawn = item;
    // For a window target, the first child of the content item is what the palette is asked of.
    if (!drawn && !window->contentItem()->childItems().isEmpty())
        drawn = window->contentItem()->childItems().constFirst();
    if (item) {
        const QRectF scene = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        const qreal ratio = image.devicePixelRatio();
        // Crops to the item's scene box, scaled by the device pixel ratio, as in contrastFaults().
        image = image.copy(QRectF(scene.topLeft() * ratio, scene.size() * ratio).toAlignedRect());
    }
    QString dir = qEnvironmentVariable("ZTL_QML_SCREENSHOT_DIR");
    if (dir.isEmpty())
        dir = QDir::currentPath() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    // For example ".../screenshots/tst_login-start-dark-en.png", with the palette and the language
    // in effect.
    const QString file = QStringLiteral("%1/%2-%3-%4-%5.png")
                             .arg(dir, m_testName, name, paletteName(drawn),
                                  i18n()->effectiveLanguage());
    if (image.isNull() || !image.save(file)) {
        qWarning("screenshot %s: could not save %s", qPrintable(name), qPrintable(file));
        return {};
    }
    return file;
}

QStringList QmlTestSetup::layoutFaults(QQuickItem* root, const QStringList& elidedByDesign)
{
    // A fresh inspector per call, so no state passes between calls.
    return LayoutInspector(elidedByDesign).faults(root);
}

QString QmlTestSetup::focusFault(QObject* target)
{
    return LayoutInspector::focusFault(windowOf(target));
}

QString QmlTestSetup::sightFault(QQuickItem* item)
{
    // LayoutInspector::sightFault() needs a window, so an item without one is answered here.
    if (!item || !item->window()) {
        qWarning("sightFault: not a shown item");
        return QStringLiteral("not a shown item");
    }
    return LayoutInspector::sightFault(item);
}

QStringList QmlTestSetup::contrastFaults(QQuickItem* root)
{
    return LayoutInspector::contrastFaults(root);
}

bool QmlTestSetup::drawable(const QString& text) const
{
    // Laying out one line in the application font lets Qt's font fallback choose glyphs. Index 0
    // is a font's missing glyph, so it means no available font can draw that character.
    QTextLayout layout(text, QGuiApplication::font());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    for (const QGlyphRun& run : layout.glyphRuns()) {
        if (run.glyphIndexes().contains(0))
            return false;
    }
    return true;
}

QVariantMap QmlTestSetup::accessible(QQuickItem* item) const
{
    // Accessibility is switched on before the query.
    QAccessible::setActive(true);
    QAccessibleInterface* iface = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    if (!iface)
        return {};
    QVariantList ancestors;
    // Ancestors are listed nearest first, up to the root.
    for (QAccessibleInterface* up = iface->parent(); up; up = up->parent()) {
        ancestors.append(QVariantMap{{QStringLiteral("role"), int(up->role())},
                                     {QStringLiteral("name"), up->text(QAccessible::Name)}});
    }
    return {{QStringLiteral("role"), int(iface->role())},
            {QStringLiteral("name"), iface->text(QAccessible::Name)},
            {QStringLiteral("description"), iface->text(QAccessible::Description)},
            // As the AT-SPI bridge reads the state.
            {QStringLiteral("showing"), !iface->state().invisible && !iface->state().offscreen},
            {QStringLiteral("ancestors"), ancestors}};
}

QStringList QmlTestSetup::announcements() const
{
    // A copy of the names captured since listenForAnnouncements() last cleared them.
    return announced();
}

namespace {

// Qt asks the platform whether a reader listens before it passes an event on.
void setAccessibilityActive(bool active)
{
    if (QPlatformAccessibility* platform = QGuiApplicationPrivate::platformIntegration()->accessibility())
        platform->setActive(active);
    QAccessible::setActive(active);
}

} // namespace

void QmlTestSetup::listenForAnnouncements()
{
    // Clearing first keeps a test from seeing alerts from before it started to listen.
    announced().clear();
    setAccessibilityActive(true);
}

void QmlTestSetup::stopListening()
{
    setAccessibilityActive(false);
}

QVariant QmlTestSetup::storedValue(const QString& key) const
{
    // The default QSettings uses the organization and application names set in the constructor, so
    // it is the program's own store.
    return QSettings().value(key);
}

void QmlTestSetup::setStoredValue(const QString& key, const QVariant& value)
{
    QSettings settings;
    settings.setValue(key, value);
    // sync() writes the value at once, so other QSettings objects reading the file see it.
    settings.sync();
}

void QmlTestSetup::removeStoredValue(const QString& key)
{
    QSettings settings;
    settings.remove(key);
    settings.sync();
}

bool QmlTestSetup::damageSettingsFile()
{
    // Overwrites the settings file with 300 bytes from ztl::test::noise().
    return ztl::test::putFile(QSettings().fileName(), ztl::test::noise(300));
}

QString QmlTestSetup::settingsFileContent() const
{
    // Hex keeps binary content intact in a string.
    return QString::fromLatin1(ztl::test::fileContent(QSettings().fileName()).toHex());
}

QString QmlTestSetup::createAccount(const QString& tag, const QVariantMap& fields)
{
    // Each wrapper builds a fresh ServiceDouble for its one call.
    return ServiceDouble().createAccount(tag, QJsonObject::fromVariantMap(fields));
}

QVariantMap QmlTestSetup::serviceAccount(const QString& email)
{
    return ServiceDouble().account(email).toVariantMap();
}

void QmlTestSetup::forceReply(const QVariantMap& rule)
{
    ServiceDouble().force(QJsonObject::fromVariantMap(rule));
}

int QmlTestSetup::requestCount(const QString& email, const QString& script)
{
    return int(ServiceDouble().requests(email, script).size());
}

int QmlTestSetup::pushEvent(const QString& email, const QString& event, const QVariantMap& payload)
{
    return ServiceDouble().pushEvent(email, event, QJsonObject::fromVariantMap(payload));
}

QStringList QmlTestSetup::requestedScripts(const QString& email)
{
    QStringList scripts;
    for (const QJsonValue& request : ServiceDouble().requests(email))
        scripts.append(request.toObject().value(QStringLiteral("script")).toString());
    return scripts;
}

QStringList QmlTestSetup::requestCookies(const QString& email, const QString& script)
{
    QStringList cookies;
    for (const QJsonValue& request : ServiceDouble().requests(email, script)) {
        const QJsonObject headers = request.toObject().value(QStringLiteral("headers")).toObject();
        // One entry per request, with an empty string where the request had no cookie header.
        cookies.append(headers.value(QStringLiteral("cookie")).toString());
    }
    return cookies;
}

bool QmlTestSetup::libraryLoaded(const QString& fileName) const
{
    // Reads the Linux process map. Where that file cannot be opened, the answer is false.
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    // The leading "/" matches the start of a file name, and the match is by substring, so
    // "libssl.so" matches "/usr/lib/libssl.so.3".
    const QByteArray prefix = '/' + fileName.toUtf8();
    for (const QByteArray& line : maps.readAll().split('\n')) {
        if (line.contains(prefix))
            return true;
    }
    return false;
}

bool QmlTestSetup::farEndCalls(const QString& farEnd, const QString& sipUser)
{
    // The named far end dials the given user at RigPeer::domain().
    return RigPeer::ctl(farEnd, {QStringLiteral("dial"),
                                 QStringLiteral("sip:%1@%2").arg(sipUser, RigPeer::domain())});
}

bool QmlTestSetup::farEndsHangUp()
{
    return RigPeer::rig({QStringLiteral("hangup-all")});
}

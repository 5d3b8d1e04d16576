#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <memory>

class QQmlEngine;
class QQuickItem;
class QQuickWindow;

namespace ztl {
class App;
class I18nController;
}

// The setup object of the window tests: gives each engine an "App" (a QML fake or the real
// composition root, chosen by ZTL_QML_APP) and itself as the context property "Harness", with
// isolated settings and the "Basic" style the program runs.
class QmlTestSetup : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool realApp READ realApp CONSTANT)
    Q_PROPERTY(QString testName READ testName CONSTANT)
    Q_PROPERTY(QStringList openedUrls READ openedUrls NOTIFY openedUrlsChanged)
    Q_PROPERTY(QStringList mailDrafts READ mailDrafts NOTIFY mailDraftsChanged)

public:
    QmlTestSetup();
    ~QmlTestSetup() override;

    bool realApp() const { return m_realApp; }
    QString testName() const { return m_testName; }
    // The http and https addresses handed to the system browser; nothing is opened for real.
    QStringList openedUrls() const { return m_openedUrls; }
    // The mailto: addresses handed to the mail program (one that takes every draft, unless a
    // test says the machine has none).
    QStringList mailDrafts() const { return m_mailDrafts; }
    Q_INVOKABLE void setMailProgram(bool present);
    // Whether the machine has a web browser; without one (the offscreen platform has none of
    // its own) every address handed to the browser is refused.
    Q_INVOKABLE void setBrowser(bool present);
    // Folders in the way of every name a support bundle could take over the next seconds, so
    // that writing one fails (the tests run as root, which writes anywhere).
    Q_INVOKABLE void blockSupportBundles(int seconds);

    // Renders a window, or the part of its window an item covers, as it stands (layouts
    // polished) into <screenshot dir>/<test>-<name>-<dark|light>-<language>.png; returns the
    // file's path, or an empty string when nothing could be saved.
    Q_INVOKABLE QString screenshot(QObject* target, const QString& name);
    // Asks the window of an item (or a window) for a frame and waits until it is on screen, so
    // layouts have settled where the test clicks. TestCase's waitForRendering waits its whole
    // timeout when nothing has changed since the last frame; this never does.
    Q_INVOKABLE bool waitForFrame(QObject* target);
    // What the layout under an item gets wrong (see LayoutInspector): boxes that leave the
    // window or what their ancestors show, texts cut or shortened (unless named in
    // elidedByDesign), fields narrower than their text, controls drawn over each other.
    Q_INVOKABLE QStringList layoutFaults(QQuickItem* root, const QStringList& elidedByDesign = {});
    // Where the control with the keyboard focus in the window of an item (or a window) is not
    // wholly in sight (see LayoutInspector::focusFault); empty when it is.
    Q_INVOKABLE QString focusFault(QObject* target);
    // Where a shown item is not wholly in sight (see LayoutInspector::sightFault); empty when it is.
    Q_INVOKABLE QString sightFault(QQuickItem* item);
    // Texts under an item that stand out too little from what is drawn behind them, on the
    // rendered pixels (see LayoutInspector::contrastFaults).
    Q_INVOKABLE QStringList contrastFaults(QQuickItem* root);
    // Whether the window's default font, with the fonts the system falls back on, has a glyph
    // for every character of the text (none would be drawn as a box).
    Q_INVOKABLE bool drawable(const QString& text) const;
    // What a screen reader is told of an item: { role, name, description, showing, ancestors }, the role
    // a QAccessible::Role (Accessible.AlertMessage, …) and the ancestors { role, name } from the
    // item's accessible parent up to the window. Accessibility is switched on for the process
    // as when a reader connects.
    Q_INVOKABLE QVariantMap accessible(QQuickItem* item) const;
    // What a screen reader was told to say while listenForAnnouncements() listened, oldest
    // first: the names of the alerts that came to show (the event Qt 6.4's bridge passes on as
    // AT-SPI "object:state-changed:showing"), each time one did. Listening switches
    // accessibility on for the process as a reader's connection does; stopListening() switches it
    // off again, so the tests after it meet the window as before.
    Q_INVOKABLE void listenForAnnouncements();
    Q_INVOKABLE QStringList announcements() const;
    Q_INVOKABLE void stopListening();
    // Switches the interface language ("en", "fr", …) and retranslates the engine.
    Q_INVOKABLE void setLanguage(const QString& code);
    // The application's default settings store, as the program's own settings objects see it.
    Q_INVOKABLE QVariant storedValue(const QString& key) const;
    Q_INVOKABLE void setStoredValue(const QString& key, const QVariant& value);
    Q_INVOKABLE void removeStoredValue(const QString& key);
    // Writes bytes that are no settings over the settings file, as another program may; true
    // when written. What the file holds, in hexadecimal.
    Q_INVOKABLE bool damageSettingsFile();
    Q_INVOKABLE QString settingsFileContent() const;

    // The shared service double, for tests with the real App: a fresh account of its own
    // (returns its e-mail; the password is "pw-" + tag unless fields give one), what the double
    // holds for an account, a forced reply, and a pushed event (returns the connections reached).
    Q_INVOKABLE QString createAccount(const QString& tag, const QVariantMap& fields = {});
    Q_INVOKABLE QVariantMap serviceAccount(const QString& email);
    Q_INVOKABLE void forceReply(const QVariantMap& rule);
    // How many requests of one account to one script the double has received.
    Q_INVOKABLE int requestCount(const QString& email, const QString& script);
    Q_INVOKABLE int pushEvent(const QString& email, const QString& event,
                              const QVariantMap& payload = {});
    // The scripts the shared service double was asked for on the account's behalf, oldest first.
    Q_INVOKABLE QStringList requestedScripts(const QString& email);
    // The cookies each of those requests carried ("" for none), oldest first; with a script,
    // only its requests, and with an empty e-mail those of every account (a sign-up's later
    // steps name none), other tests' programs' among them.
    Q_INVOKABLE QStringList requestCookies(const QString& email, const QString& script = {});
    // Whether a shared object whose file name begins with this is loaded in this process.
    Q_INVOKABLE bool libraryLoaded(const QString& fileName) const;
    // For tests inside the SIP rig: one of its far ends ("1001") calls the SIP user, or ends
    // every call it holds; true once the far end took the command.
    Q_INVOKABLE bool farEndCalls(const QString& farEnd, const QString& sipUser);
    Q_INVOKABLE bool farEndsHangUp();

Q_SIGNALS:
    void openedUrlsChanged();
    void mailDraftsChanged();

public Q_SLOTS:
    void applicationAvailable();
    void qmlEngineAvailable(QQmlEngine* engine);
    void cleanupTestCase();
    void recordOpenedUrl(const QUrl& url);
    void recordMailDraft(const QUrl& url);

private:
    ztl::I18nController* i18n() const;
    QString paletteName(QQuickItem* item) const;
    static QQuickWindow* windowOf(QObject* target);

    bool m_realApp = false;
    QString m_testName = QStringLiteral("qml");
    std::unique_ptr<ztl::App> m_app;
    std::unique_ptr<ztl::I18nController> m_fakeI18n;
    QStringList m_openedUrls;
    QStringList m_mailDrafts;
};

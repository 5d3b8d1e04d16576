// The session, call, sign-up and password-reset view models against the service double and the
// SIP rig: sign-in errors, the registration road with the push channel, forced sign-out, resume,
// sign-up and password reset, call placing rules.
#include "api/SecretBox.h"
#include "api/SocketIoClient.h"
#include "api/ZtlSession.h"
#include "app/App.h"
#include "app/FileLogger.h"
#include "app/I18nController.h"
#include "sip/SipCall.h"
#include "tests/api/ServiceDouble.h"
#include "tests/sip/FarEnd.h"
#include "tests/sip/LinkCut.h"
#include "tests/sip/RigPeer.h"
#include "tests/support/DesktopSink.h"
#include "tests/support/LogCapture.h"
#include "viewmodels/AuthVM.h"
#include "viewmodels/CallVM.h"
#include "viewmodels/ContactsModel.h"
#include "viewmodels/PasswordResetVM.h"
#include "viewmodels/SignUpVM.h"
#include "viewmodels/SupportController.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <csignal>
#include <memory>
#include <optional>

using ztl::AuthVM;
using ztl::CallVM;
using ztl::PasswordResetVM;
using ztl::SignUpVM;

namespace {

constexpr int kReplyMs = 10000;
constexpr int kRegisterMs = 15000;

// The rig's registrar: the double hands these out at sign-in.
QJsonObject rigCredentials()
{
    return {{"sipUsername", "1000"},
            {"sipPassword", "pw1000"},
            {"sipDomain", "rig.test"},
            {"sipProxy", "sip:localhost:5071;transport=tls"}};
}

} // namespace

class TestAuthVM : public QObject
{
    Q_OBJECT

private:
    ServiceDouble service;
    std::unique_ptr<ztl::App> app;

    AuthVM* auth() const { return app->auth(); }
    CallVM* calls() const { return app->call(); }
    SignUpVM* signUp() const { return app->signUp(); }
    PasswordResetVM* reset() const { return app->passwordReset(); }

    bool waitForState(AuthVM::State state, int ms = kReplyMs)
    {
        return ztl::test::waitFor([&] { return auth()->state() == state; }, ms);
    }

    // A call to the rig's far end 1001 placed through AuthVM, once it is up; null otherwise.
    ztl::SipCall* confirmedCallTo1001()
    {
        calls()->placeCall(QStringLiteral("1001"));
        ztl::SipCall* call = calls()->currentCall();
        if (!call
            || !ztl::test::waitFor([&] { return call->state() >= ztl::SipCall::Confirmed; }, kReplyMs))
            return nullptr;
        return call->state() == ztl::SipCall::Confirmed ? call : nullptr;
    }

    QString signedInAccount(const QString& tag, QJsonObject fields = rigCredentials())
    {
        const QString email = service.createAccount(tag, fields);
        auth()->login(email, QStringLiteral("pw-") + tag);
        return waitForState(AuthVM::Registered, kRegisterMs) ? email : QString();
    }

    // An account signed in with one contact, and the program ended: its session stays stored.
    QString storedSessionWithAContact(const QString& tag)
    {
        const QString email = signedInAccount(tag);
        if (email.isEmpty()
            || !app->contacts()->addContact(QStringLiteral("Zoé"), {QStringLiteral("0612345678")},
                                            QString()))
            return QString();
        app.reset();
        return email;
    }

    // The program's own names until the guard goes (a wipe touches only the program's own data
    // folder), with nothing stored by an earlier case under them; the running program is
    // replaced by one under these names, its file log writing into that folder.
    auto underTheProgramsNames()
    {
        const QString organization = QCoreApplication::organizationName();
        const QString name = QCoreApplication::applicationName();
        app.reset();
        QCoreApplication::setOrganizationName(QStringLiteral("Zentaloop"));
        QCoreApplication::setApplicationName(QStringLiteral("zentaloop-desktop"));
        QSettings().clear();
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
        app = std::make_unique<ztl::App>();
        const bool started = app->start();
        ztl::installFileLogger();
        ztl::reopenFileLog();
        return std::make_pair(started, qScopeGuard([this, organization, name] {
                                  app.reset();
                                  QSettings().clear();
                                  QCoreApplication::setOrganizationName(organization);
                                  QCoreApplication::setApplicationName(name);
                              }));
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<ztl::App>();
        QVERIFY(app->start());
    }

    void cleanup()
    {
        app.reset();
        QSettings().clear();
    }

    void signInFailures_data()
    {
        QTest::addColumn<QJsonObject>("account");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QJsonObject>("forced");
        QTest::addColumn<QString>("expected");

        QTest::newRow("unknown account") << QJsonObject() << "" << QJsonObject() << "This account does not exist.";
        QTest::newRow("wrong password") << QJsonObject{{"password", "right"}} << "wrong" << QJsonObject()
                                        << "Wrong password.";
        QTest::newRow("phone not validated") << QJsonObject{{"validated", false}} << "" << QJsonObject()
                                             << "Phone number not yet validated.";
        QTest::newRow("other status")
            << QJsonObject() << "" << QJsonObject{{"json", QJsonObject{{"status", "Suspended"}}}}
            << "Sign-in failed (suspended)";
        QTest::newRow("no SIP domain")
            << QJsonObject() << ""
            << QJsonObject{{"json", QJsonObject{{"status", "ok"}, {"Username", "1000"}}}}
            << "Server response is missing SIP credentials.";
        // Why, in the program's own words, never the network layer's or an internal one.
        QTest::newRow("connection reset")
            << QJsonObject() << "" << QJsonObject{{"reset", true}}
            << "Network error: the connection was closed before the service answered. Please "
               "try again.";
        QTest::newRow("error page")
            << QJsonObject() << "" << QJsonObject{{"http500", true}}
            << "Sign-in failed: the service's answer could not be read. Please try again later.";
        QTest::newRow("status with the service's words")
            << QJsonObject() << ""
            << QJsonObject{{"json", QJsonObject{{"status", "blocked"}, {"message", "Call us."}}}}
            << "Sign-in failed: Call us.";
    }

    void signInFailures()
    {
        QFETCH(QJsonObject, account);
        QFETCH(QString, password);
        QFETCH(QJsonObject, forced);
        QFETCH(QString, expected);

        QString email;
        if (QTest::currentDataTag() == QByteArray("unknown account"))
            email = QStringLiteral("nobody-%1@zentaloop.test").arg(QDateTime::currentMSecsSinceEpoch());
        else
            email = service.createAccount(QStringLiteral("fail"), account);
        if (password.isEmpty())
            password = QStringLiteral("pw-fail");
        if (!forced.isEmpty()) {
            forced.insert(QStringLiteral("script"), QStringLiteral("auth_account.php"));
            forced.insert(QStringLiteral("login"), email);
            service.force(forced);
        }
        LogCapture log;
        QSignalSpy states(auth(), &AuthVM::stateChanged);
        auth()->login(email, password);
        QCOMPARE(auth()->state(), AuthVM::Authenticating);
        QCOMPARE(auth()->sipStatusText(), QStringLiteral("Signing in…"));
        QVERIFY(waitForState(AuthVM::Failed));
        QVERIFY2(auth()->errorMessage().startsWith(expected), qPrintable(auth()->errorMessage()));
        QVERIFY(auth()->sipStatusText().isEmpty());
        QVERIFY(app->session()->email().isEmpty());
        QCOMPARE(states.size(), 2);
        for (const QString& line : log.lines())
            QVERIFY2(!line.contains(password), qPrintable(line));
        if (QTest::currentDataTag() == QByteArray("no SIP domain"))
            QCOMPARE(log.count(QStringLiteral(
                         "ztl.auth: auth_account.php response missing SIP credentials: Domain")),
                     1);
    }

    // The balance the sign-in reply gives: "balance_raw", else "Balance" when that reads as
    // nothing (left out, 0, not a number in C-locale form).
    void signInReadsTheBalance_data()
    {
        QTest::addColumn<QJsonObject>("account");
        QTest::addColumn<double>("balance");

        QTest::newRow("both") << QJsonObject{{"balance", 7.25}, {"balanceText", "7.25"}} << 7.25;
        QTest::newRow("only Balance") << QJsonObject{{"balance", 12.5}, {"balance_raw", QJsonValue::Null}}
                                      << 12.5;
        QTest::newRow("balance_raw 0") << QJsonObject{{"balance_raw", 0}, {"balanceText", "3.10"}} << 3.1;
        QTest::newRow("balance_raw in letters")
            << QJsonObject{{"balance_raw", "n/a"}, {"balanceText", "4.5"}} << 4.5;
        QTest::newRow("balance_raw with a comma")
            << QJsonObject{{"balance_raw", "9,75"}, {"balanceText", "9.75"}} << 9.75;
        QTest::newRow("neither") << QJsonObject{{"balance_raw", QJsonValue::Null}, {"balanceText", "none"}}
                                 << 0.0;
    }
    void signInReadsTheBalance()
    {
        QFETCH(QJsonObject, account);
        QFETCH(double, balance);
        const QJsonObject rig = rigCredentials();
        for (auto it = rig.begin(); it != rig.end(); ++it)
            account.insert(it.key(), it.value());
        const QString email = service.createAccount(QStringLiteral("balance"), account);
        auth()->login(email, QStringLiteral("pw-balance"));
        QTRY_COMPARE_WITH_TIMEOUT(app->session()->email(), email, kReplyMs);
        QCOMPARE(app->session()->balance(), balance);
        QCOMPARE(app->session()->data().balance, balance);
    }

    void signInRegistersThenConnectsThePushChannel()
    {
        LogCapture log;
        QSignalSpy completed(auth(), &AuthVM::registrationCompleted);
        const QString email = signedInAccount(QStringLiteral("road"));
        QVERIFY(!email.isEmpty());
        QCOMPARE(auth()->sipStatusText(), QStringLiteral("Registered as 1000@rig.test"));
        QCOMPARE(completed.size(), 1);
        QCOMPARE(app->session()->email(), email);
        QCOMPARE(app->session()->sipDomain(), QStringLiteral("rig.test"));
        QVERIFY(log.count(QStringLiteral("connecting Socket.IO as \"%1\"").arg(email)) == 1);
        QVERIFY(ztl::test::waitFor(
            [&] { return app->socket()->state() == ztl::SocketIoClient::Connected; }, kReplyMs));

        // No second sign-in replaces the signed-in session, whoever's: signing out comes first.
        const QString other = service.createAccount(QStringLiteral("roadother"), rigCredentials());
        auth()->login(other, QStringLiteral("pw-roadother"));
        auth()->login(email, QStringLiteral("pw-road"));
        QCOMPARE(auth()->state(), AuthVM::Registered);
        QCOMPARE(log.count(QStringLiteral("sign-in refused: a session is signed in")), 2);
        QCOMPARE(service.requests(other, QStringLiteral("auth_account.php")).size(), 0);
        QCOMPARE(service.requests(email, QStringLiteral("auth_account.php")).size(), 1);
        QCOMPARE(app->session()->email(), email);
    }

    void aRefusedServerCertificateIsNamed()
    {
        // By address the registrar's certificate does not match: the TLS layer checks names.
        QJsonObject credentials = rigCredentials();
        credentials.insert(QStringLiteral("sipProxy"), QStringLiteral("sip:127.0.0.1:5071;transport=tls"));
        const QString email = service.createAccount(QStringLiteral("tlsname"), credentials);
        LogCapture log;
        auth()->login(email, QStringLiteral("pw-tlsname"));
        QVERIFY(waitForState(AuthVM::Failed, kRegisterMs));
        QCOMPARE(auth()->errorMessage(),
                 QStringLiteral("Registration failed: the calling server's identity could not be "
                                "verified. The network you are on may be intercepting secure "
                                "connections; try another network or contact support."));
        QVERIFY(auth()->sipStatusText().isEmpty());
        QCOMPARE(log.count(QStringLiteral("registration failed: 503 \"host name mismatch\"")), 1);
        // A switch of language shows the reason in the new language at once.
        app->i18n()->setLanguage(QStringLiteral("fr"));
        QCOMPARE(auth()->errorMessage(),
                 QStringLiteral("Échec de l’enregistrement\u202f: l’identité du serveur d’appel n’a pas "
                                "pu être vérifiée. Votre réseau intercepte peut-être les "
                                "connexions sécurisées\u202f; essayez un autre réseau ou contactez le "
                                "support."));
    }

    void pushedForcedLogoutSignsOut()
    {
        const QString email = signedInAccount(QStringLiteral("forced"));
        QVERIFY(!email.isEmpty());
        QVERIFY(ztl::test::waitFor(
            [&] { return app->socket()->state() == ztl::SocketIoClient::Connected; }, kReplyMs));
        QSignalSpy session(app->session(), &ztl::ZtlSession::changed);
        service.post(QStringLiteral("push/event"),
                     {{"email", email}, {"event", "force_logout"}});
        QVERIFY(waitForState(AuthVM::Idle));
        QVERIFY(app->session()->email().isEmpty());
        QVERIFY(auth()->sipStatusText().isEmpty());
        QCOMPARE(app->socket()->state(), ztl::SocketIoClient::Disconnected);
        QCOMPARE(session.size(), 1);
        QCOMPARE(QSettings().value(QStringLiteral("session/email")).toString(), QString());
    }

    // The push channel drops and the registrar's link is dead (every packet dropped): the
    // registration dot leaves Registered within a few seconds, not after the 30 s watchdog.
    void theDotLeavesRegisteredWhenPushAndRegistrarAreCut()
    {
        QVERIFY(!signedInAccount(QStringLiteral("cut")).isEmpty());
        QVERIFY(ztl::test::waitFor(
            [&] { return app->socket()->state() == ztl::SocketIoClient::Connected; }, kReplyMs));
        LogCapture log;
        const auto acceptPushAgain = qScopeGuard(
            [this] { service.post(QStringLiteral("push/settings"), {{"refuse", false}}); });
        service.post(QStringLiteral("push/settings"), {{"refuse", "reset"}});
        std::optional<LinkCut> registrar(std::in_place, 5071);
        QVERIFY(registrar->isActive());
        QElapsedTimer sinceCut;
        sinceCut.start();
        service.post(QStringLiteral("push/drop"), {{"mode", "reset"}});
        QVERIFY(ztl::test::waitFor(
            [&] { return app->socket()->state() != ztl::SocketIoClient::Connected; }, kReplyMs));
        const bool left = ztl::test::waitFor([&] { return auth()->state() != AuthVM::Registered; },
                                          15000);
        QVERIFY2(left, qPrintable(QStringLiteral("still registered %1 ms after the cut")
                                      .arg(sinceCut.elapsed())));
        QCOMPARE(auth()->state(), AuthVM::Failed);
        QCOMPARE(log.count(QStringLiteral("checking the registration (push channel lost)")), 1);
        QCOMPARE(auth()->errorMessage(),
                 QStringLiteral("Registration failed: the calling server could not be reached. "
                                "Check your internet connection; the app keeps trying."));

        // The link back, the account registers again by itself, and the failure it had is no
        // longer shown.
        registrar.reset();
        QVERIFY(waitForState(AuthVM::Registered, 60000));
        QCOMPARE(auth()->errorMessage(), QString());
    }

    void resumesAStoredSessionWithoutSigningIn()
    {
        const QString email = signedInAccount(QStringLiteral("resume"));
        QVERIFY(!email.isEmpty());
        app.reset();

        app = std::make_unique<ztl::App>();
        QVERIFY(app->start());
        QCOMPARE(app->session()->email(), email);
        auth()->resumeFromSession();
        QCOMPARE(auth()->state(), AuthVM::Registering);
        QVERIFY(waitForState(AuthVM::Registered, kRegisterMs));
        QCOMPARE(service.requests(email, QStringLiteral("auth_account.php")).size(), 1);
        // The stored password is put to the service once, and the session goes on.
        QTRY_COMPARE_WITH_TIMEOUT(
            service.requests(email, QStringLiteral("checkAuthentication.php")).size(), 1, kReplyMs);
        QTRY_COMPARE_WITH_TIMEOUT(app->api()->inFlightCount(), 0, kReplyMs);
        QCOMPARE(auth()->state(), AuthVM::Registered);
        QCOMPARE(app->session()->email(), email);

        // Signed out, a resume does nothing at all.
        auth()->logout();
        QSignalSpy states(auth(), &AuthVM::stateChanged);
        auth()->resumeFromSession();
        QCOMPARE(states.size(), 0);
    }

    // A stored session whose password was changed at the service (on another device) ends on
    // the sign-in page with its e-mail and the reason, whatever words the service refuses it in;
    // the contacts wait for the same user. A check that brought no answer ends nothing.
    void aStoredSessionWhosePasswordChangedAsksToSignInAgain_data()
    {
        QTest::addColumn<QJsonObject>("forced"); // on the check; empty: the service's own refusal
        QTest::addColumn<bool>("with401");
        QTest::addColumn<bool>("ends");
        QTest::newRow("the service's refusal") << QJsonObject() << false << true;
        QTest::newRow("a bare KO") << QJsonObject{{"body", "KO"}} << false << true;
        QTest::newRow("a front end's 401") << QJsonObject() << true << true;
        QTest::newRow("an error page") << QJsonObject{{"http500", true}} << false << false;
        QTest::newRow("no answer") << QJsonObject{{"reset", true}} << false << false;
    }
    void aStoredSessionWhosePasswordChangedAsksToSignInAgain()
    {
        QFETCH(QJsonObject, forced);
        QFETCH(bool, with401);
        QFETCH(bool, ends);
        const QString email = storedSessionWithAContact(QStringLiteral("changedpw"));
        QVERIFY(!email.isEmpty());
        service.post(QStringLiteral("accounts"), {{"email", email},
                                                  {"password", "pw-changed"},
                                                  {"refusal", with401 ? "401" : "KO"}});
        if (!forced.isEmpty())
            service.force(email, QStringLiteral("checkAuthentication.php"), forced);

        app = std::make_unique<ztl::App>();
        QVERIFY(app->start());
        QCOMPARE(app->session()->email(), email);
        auth()->resumeFromSession();
        if (!ends) {
            // (The network layer sends a request whose connection was reset again by itself.)
            QTRY_VERIFY_WITH_TIMEOUT(
                !service.requests(email, QStringLiteral("checkAuthentication.php")).isEmpty(), kReplyMs);
            QTRY_COMPARE_WITH_TIMEOUT(app->api()->inFlightCount(), 0, kReplyMs);
            QCOMPARE(app->session()->email(), email);
            QCOMPARE(auth()->errorMessage(), QString());
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(!app->session()->isAuthenticated(), kRegisterMs);
        QCOMPARE(app->session()->unresumedEmail(), email);
        QCOMPARE(auth()->state(), AuthVM::Idle);
        QCOMPARE(calls()->currentCall(), nullptr);
        QCOMPARE(auth()->errorMessage(),
                 QStringLiteral("The service no longer accepts the password saved on this computer "
                                "(it may have been changed). Please sign in again."));
        QCOMPARE(app->contacts()->count(), 0);

        auth()->login(email, QStringLiteral("pw-changed"));
        QVERIFY(waitForState(AuthVM::Registered, kRegisterMs));
        QCOMPARE(auth()->errorMessage(), QString());
        QCOMPARE(app->contacts()->count(), 1);
    }

    // A stored session whose passwords cannot be opened (the key file is gone) is not resumed:
    // the program starts signed out, the sign-in page says why, the log says which file, and
    // the same user signing in again finds the contacts this machine keeps.
    void anUnreadableStoredSessionIsNotResumed()
    {
        const QString email = storedSessionWithAContact(QStringLiteral("nokey"));
        QVERIFY(!email.isEmpty());
        const QString keyFile = ztl::SecretBox::defaultKeyFilePath();
        QVERIFY(QFile::remove(keyFile));

        LogCapture log;
        app = std::make_unique<ztl::App>();
        QVERIFY(app->start());
        QVERIFY(!app->session()->isAuthenticated());
        QCOMPARE(app->session()->unresumedEmail(), email);
        QSignalSpy states(auth(), &AuthVM::stateChanged);
        auth()->resumeFromSession();
        QCOMPARE(states.size(), 0);
        QCOMPARE(auth()->errorMessage(),
                 QStringLiteral("Your saved sign-in could not be read on this computer (its key "
                                "file is missing or damaged). Please sign in again."));
        QCOMPARE(log.count(QStringLiteral("ztl.app: stored session for %1 not resumed: "
                                          "session/password cannot be opened: the key file %2 "
                                          "is missing")
                               .arg(email, keyFile)),
                 1);
        QCOMPARE(log.count(QStringLiteral("pw-nokey")), 0);
        QCOMPARE(app->contacts()->count(), 0);

        auth()->login(email, QStringLiteral("pw-nokey"));
        QVERIFY(waitForState(AuthVM::Registered, kRegisterMs));
        QCOMPARE(auth()->errorMessage(), QString());
        QCOMPARE(app->contacts()->count(), 1);
        QCOMPARE(app->contacts()->displayNameFor(QStringLiteral("0612345678")), QStringLiteral("Zoé"));
    }

    // A stored session that could not be resumed belongs to its user. Another account signing
    // in finds nothing of it: what it left is wiped first, as its sign-out would have done (the
    // contacts cache, both logs, the support bundles), and its contacts show neither now nor at
    // the next start. The same user signing in again gets them back (above).
    void anotherAccountFindsNothingOfAnUnresumedSession()
    {
        const auto [started, names] = underTheProgramsNames();
        QVERIFY(started);
        DesktopSink desktop;
        const QString first = signedInAccount(QStringLiteral("unresumed"));
        QVERIFY(!first.isEmpty());
        QVERIFY(app->contacts()->addContact(QStringLiteral("Zoé"), {QStringLiteral("0612345678")},
                                            QString()));
        const QString bundle = app->support()->composeSupportEmail();
        QVERIFY(QFile::exists(bundle));
        app.reset();
        QVERIFY(QFile::remove(ztl::SecretBox::defaultKeyFilePath()));

        app = std::make_unique<ztl::App>();
        QVERIFY(app->start());
        QCOMPARE(app->session()->unresumedEmail(), first);
        QVERIFY(QFile::exists(ztl::ContactsModel::cacheFilePath()));
        const QString next = signedInAccount(QStringLiteral("another"));
        QVERIFY(!next.isEmpty());
        QCOMPARE(app->contacts()->count(), 0);
        QVERIFY(!QFile::exists(ztl::ContactsModel::cacheFilePath()));
        QVERIFY(!QFile::exists(bundle));
        for (const QString& path :
             {ztl::appLogPath(), ztl::logsDirectory() + QStringLiteral("/pjsip.log")}) {
            QFile log(path);
            QVERIFY2(log.open(QIODevice::ReadOnly), qPrintable(path));
            const QString text = QString::fromUtf8(log.readAll());
            QVERIFY2(text.contains(next), qPrintable(path + QStringLiteral(": ") + text));
            const qsizetype at = text.indexOf(first);
            QVERIFY2(at < 0, qPrintable(path + QStringLiteral(": ") + text.mid(qMax(0, at - 300), 600)));
        }

        app.reset();
        app = std::make_unique<ztl::App>();
        QVERIFY(app->start());
        QCOMPARE(app->session()->email(), next);
        QCOMPARE(app->contacts()->count(), 0);
        QCOMPARE(app->contacts()->displayNameFor(QStringLiteral("0612345678")), QString());
        QCOMPARE(app->session()->unresumedEmail(), QString());
    }

    // The service signs in, then the registrar refuses the SIP credentials it handed out: the
    // failure carries the registrar's reason, not an empty message.
    void registrationRefusedAfterSignInShowsTheReason()
    {
        QJsonObject credentials = rigCredentials();
        credentials.insert(QStringLiteral("sipPassword"), QStringLiteral("not-pw1000"));
        const QString email = service.createAccount(QStringLiteral("sipref"), credentials);
        LogCapture log;
        auth()->login(email, QStringLiteral("pw-sipref"));
        QVERIFY(waitForState(AuthVM::Failed, kRegisterMs));
        QCOMPARE(app->session()->email(), email);
        QCOMPARE(auth()->errorMessage(),
                 QStringLiteral("Registration failed: the calling server did not accept this "
                                "account's password. Sign out and sign in again; if it goes on, "
                                "contact support."));
        QVERIFY(auth()->sipStatusText().isEmpty());
        QVERIFY2(log.count(QStringLiteral("ztl.sip.account: registration failed: 403")) >= 1,
                 qPrintable(log.lines().join('\n')));
        for (const QString& line : log.lines())
            QVERIFY2(!line.contains(QLatin1String("not-pw1000")), qPrintable(line));

        // Signing out and in again with credentials the registrar takes leaves no trace of it.
        auth()->logout();
        QVERIFY(!signedInAccount(QStringLiteral("sipok")).isEmpty());
        QVERIFY(auth()->errorMessage().isEmpty());
    }

    void signingOutDuringACallEndsIt_data()
    {
        QTest::addColumn<bool>("forced");
        QTest::newRow("the user signs out") << false;
        QTest::newRow("the service forces the sign-out") << true;
    }

    // Signing out during a call, as the user or forced by the service, ends it at the far end,
    // gives the sound device back and leaves no call object behind.
    void signingOutDuringACallEndsIt()
    {
        QFETCH(bool, forced);
        FarEnd farEnd(QStringLiteral("1001"));
        QVERIFY(farEnd.isConnected());
        QVERIFY(!signedInAccount(QStringLiteral("midcall")).isEmpty());
        LogCapture log;
        QPointer<ztl::SipCall> call = confirmedCallTo1001();
        QVERIFY(call);
        QTRY_COMPARE_WITH_TIMEOUT(farEnd.calls().size(), 1, kReplyMs);
        QCOMPARE(log.count(QStringLiteral("audio device acquired (refcount=1)")), 1);

        // The stack reports the end at once; the call is released once, not again after it.
        QSignalSpy callChanged(calls(), &CallVM::currentCallChanged);
        if (forced)
            Q_EMIT app->socket()->forceLogout();
        else
            auth()->logout();
        QCOMPARE(auth()->state(), AuthVM::Idle);
        QCOMPARE(calls()->currentCall(), nullptr);
        QCOMPARE(callChanged.size(), 1);
        QCOMPARE(log.count(QStringLiteral("Unexpected nullptr")), 0);
        QCOMPARE(log.count(QStringLiteral("ztl.auth: call disconnected:")), 1);
        QTRY_COMPARE_WITH_TIMEOUT(farEnd.events(QStringLiteral("CALL_CLOSED")).size(), 1, kReplyMs);
        QTRY_VERIFY_WITH_TIMEOUT(farEnd.calls().isEmpty(), kReplyMs);
        QTRY_VERIFY_WITH_TIMEOUT(call.isNull(), kReplyMs);
        QTRY_COMPARE_WITH_TIMEOUT(
            log.count(QStringLiteral("audio device released (refcount=0, back to null)")), 1, kReplyMs);
    }

    // A second call coming in during a call is refused at once (603) for its caller and never
    // becomes the current call: the call under way goes on, and the refused one leaves no call
    // object behind (else every refused call would stay until the sign-out).
    void aSecondIncomingCallIsRefusedAtOnce()
    {
        FarEnd second(QStringLiteral("1002"));
        QVERIFY(second.isConnected());
        QVERIFY(!signedInAccount(QStringLiteral("busyline")).isEmpty());
        LogCapture log;
        QPointer<ztl::SipCall> call = confirmedCallTo1001();
        QVERIFY(call);
        // The call objects in the program now; those of earlier calls may still go meanwhile.
        const QList<ztl::SipCall*> before = app->findChildren<ztl::SipCall*>();
        const auto newCallObjects = [this, &before] {
            QList<ztl::SipCall*> added = app->findChildren<ztl::SipCall*>();
            added.removeIf([&before](ztl::SipCall* object) { return before.contains(object); });
            return added;
        };
        QSignalSpy changed(calls(), &CallVM::currentCallChanged);
        second.command(QStringLiteral("dial"), QStringLiteral("sip:1000@rig.test"));
        QVERIFY2(ztl::test::waitFor(
                     [&] { return !second.events(QStringLiteral("CALL_CLOSED")).isEmpty(); }, 3000),
                 qPrintable(second.calls().join(u'\n')));
        const QString why = second.events(QStringLiteral("CALL_CLOSED")).constLast();
        QVERIFY2(why.contains(QLatin1String("603")), qPrintable(why));
        QCOMPARE(log.count(QStringLiteral("incoming call rejected — already in call")), 1);
        QCOMPARE(calls()->currentCall(), call.data());
        QCOMPARE(call->state(), ztl::SipCall::Confirmed);
        QCOMPARE(changed.size(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(newCallObjects().isEmpty(), kReplyMs);
        QVERIFY(call->hangup());
        QTRY_COMPARE_WITH_TIMEOUT(calls()->currentCall(), nullptr, kReplyMs);
    }

    // The support bundle of a user holds nothing written for the user before, on this machine:
    // neither the lines of the last user's sign-out (the un-REGISTER of its SIP account, its
    // hang-up) nor its e-mail or display name.
    void theNextUsersBundleHoldsNothingOfTheLast()
    {
        const auto [started, names] = underTheProgramsNames();
        QVERIFY(started);
        DesktopSink desktop;
        FarEnd farEnd(QStringLiteral("1001"));
        QVERIFY(farEnd.isConnected());

        QJsonObject leaving = rigCredentials();
        leaving.insert(QStringLiteral("displayName"), QStringLiteral("Alice Leaving"));
        const QString last = signedInAccount(QStringLiteral("leaving"), leaving);
        QVERIFY(!last.isEmpty());
        QVERIFY(confirmedCallTo1001());
        auth()->logout();

        QJsonObject arriving = rigCredentials();
        arriving.insert(QStringLiteral("displayName"), QStringLiteral("Bob Arriving"));
        const QString next = signedInAccount(QStringLiteral("arriving"), arriving);
        QVERIFY(!next.isEmpty());
        // A call of the new user, whose lines are the new user's own.
        ztl::SipCall* call = confirmedCallTo1001();
        QVERIFY(call);
        QVERIFY(call->hangup());
        QTRY_COMPARE_WITH_TIMEOUT(calls()->currentCall(), nullptr, kReplyMs);
        QTRY_VERIFY_WITH_TIMEOUT(farEnd.calls().isEmpty(), kReplyMs);

        const auto bundle = [this] {
            QFile file(app->support()->composeSupportEmail());
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        };
        QString text;
        QTRY_VERIFY_WITH_TIMEOUT((text = bundle()).contains(QStringLiteral("Bob Arriving")), kReplyMs);
        QVERIFY(text.contains(QStringLiteral("User email:    ") + next));
        // The e-mail's user part, never the word alone: the stack's own lines may say "leaving"
        // ("MSAudioMixer … is leaving bypass mode").
        for (const QString& trace : {last, QStringLiteral("Alice Leaving"), last.section(QLatin1Char('@'), 0, 0)}) {
            const qsizetype at = text.indexOf(trace, 0, Qt::CaseInsensitive);
            QVERIFY2(at < 0, qPrintable(trace + QStringLiteral(" in: ") + text.mid(qMax(0, at - 300), 600)));
        }
    }

    // After a registered call the stack's working folder holds neither the SIP password nor the
    // number called, also once the program has ended.
    void stackFolderKeepsNoCredentialOrNumber()
    {
        QVERIFY(!signedInAccount(QStringLiteral("traces")).isEmpty());
        ztl::SipCall* call = confirmedCallTo1001();
        QVERIFY(call);
        QTest::qWait(1000);
        QVERIFY(call->hangup());
        QTRY_COMPARE_WITH_TIMEOUT(calls()->currentCall(), nullptr, kReplyMs);
        app.reset();

        const QString folder =
            QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/sip");
        QVERIFY(QFileInfo(folder).isDir());
        QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray content = file.readAll();
            QVERIFY2(!content.contains("pw1000"), qPrintable(file.fileName()));
            QVERIFY2(!content.contains("1001@rig.test"), qPrintable(file.fileName()));
            QVERIFY2(!file.fileName().contains(QLatin1String("1001")), qPrintable(file.fileName()));
        }
    }

    void signUpInThreeSteps()
    {
        const QString email =
            QStringLiteral("new-%1@zentaloop.test").arg(QDateTime::currentMSecsSinceEpoch());
        signUp()->startSignUp(QStringLiteral("  %1 ").arg(email), QStringLiteral("secret12"));
        QCOMPARE(auth()->state(), AuthVM::SigningUp);
        QVERIFY(ztl::test::waitFor(
            [&] { return signUp()->registerStep() == SignUpVM::PhoneStep; }, kReplyMs));
        QCOMPARE(auth()->state(), AuthVM::Idle);

        // A number no other account holds.
        signUp()->submitSignUpPhone(QStringLiteral("+336%1").arg(QDateTime::currentMSecsSinceEpoch() % 100000000, 8, 10, QLatin1Char('0')));
        QVERIFY(ztl::test::waitFor(
            [&] { return signUp()->registerStep() == SignUpVM::CodeStep; }, kReplyMs));

        signUp()->submitSignUpCode(QStringLiteral("0000"));
        QVERIFY(waitForState(AuthVM::Idle));
        QCOMPARE(auth()->errorMessage(),
                 QStringLiteral("Wrong code. Please double-check the SMS and try again."));
        QCOMPARE(signUp()->registerStep(), SignUpVM::CodeStep);

        signUp()->submitSignUpCode(QStringLiteral(" 1234 "));
        QVERIFY(ztl::test::waitFor(
            [&] { return signUp()->registerStep() == SignUpVM::NoStep; }, kReplyMs));
        QVERIFY(waitForState(AuthVM::Registered, kRegisterMs));
        QCOMPARE(app->session()->email(), email);

        const QJsonArray sent = service.requests(email, QStringLiteral("simple_register.php"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.at(0)[QStringLiteral("fields")][QStringLiteral("country")].toString().size(), 2);
    }

    void signingOutForgetsASignUpAndAReset()
    {
        signUp()->startSignUp(QStringLiteral("left-%1@zentaloop.test").arg(QDateTime::currentMSecsSinceEpoch()),
                            QStringLiteral("secret12"));
        QVERIFY(ztl::test::waitFor(
            [&] { return signUp()->registerStep() == SignUpVM::PhoneStep; }, kReplyMs));
        const QString resetFor = service.createAccount(QStringLiteral("leftreset"));
        QSignalSpy choices(reset(), &PasswordResetVM::passwordResetChoices);
        reset()->requestPasswordReset(resetFor);
        QVERIFY(choices.wait(ztl::test::stretched(kReplyMs)));
        QVERIFY(!signedInAccount(QStringLiteral("leftsession")).isEmpty());
        QCOMPARE(signUp()->registerStep(), SignUpVM::PhoneStep);

        auth()->logout();
        QCOMPARE(signUp()->registerStep(), SignUpVM::NoStep);
        QSignalSpy codeSent(reset(), &PasswordResetVM::passwordResetCodeSent);
        reset()->sendPasswordResetCode(QStringLiteral("mail"), choices.at(0).at(0).toString());
        QCOMPARE(codeSent.size(), 1);
        QCOMPARE(codeSent.at(0).at(1).toString(), QStringLiteral("Reset session expired. Please start over."));
        signUp()->submitSignUpPhone(QStringLiteral("+33699999999"));
        QCOMPARE(auth()->errorMessage(), QStringLiteral("Sign-up session expired. Please start over."));
    }

    // A password reset or sign-up the user left changes nothing when its reply comes: the late
    // verification or confirmed code signs nobody in.
    void aLeftResetOrSignUpSignsNobodyIn()
    {
        const QString email = service.createAccount(QStringLiteral("leftverify"), rigCredentials());
        QSignalSpy choices(reset(), &PasswordResetVM::passwordResetChoices);
        QSignalSpy codeSent(reset(), &PasswordResetVM::passwordResetCodeSent);
        QSignalSpy verified(reset(), &PasswordResetVM::passwordResetVerified);
        reset()->requestPasswordReset(email);
        QVERIFY(choices.wait(ztl::test::stretched(kReplyMs)));
        reset()->sendPasswordResetCode(QStringLiteral("mail"), choices.at(0).at(0).toString());
        QVERIFY(codeSent.wait(ztl::test::stretched(kReplyMs)));
        service.force(email, QStringLiteral("checkAuthentication.php"), {{"times", 1}, {"delayMs", 600}});
        reset()->verifyPasswordResetCode(QStringLiteral("1234"));
        reset()->cancelPasswordReset();
        QTRY_COMPARE_WITH_TIMEOUT(app->api()->inFlightCount(), 0, kReplyMs);
        QCOMPARE(verified.size(), 0);
        QVERIFY(!reset()->passwordResetBusy());

        const QString newcomer =
            QStringLiteral("left-code-%1@zentaloop.test").arg(QDateTime::currentMSecsSinceEpoch());
        signUp()->startSignUp(newcomer, QStringLiteral("secret12"));
        QVERIFY(ztl::test::waitFor(
            [&] { return signUp()->registerStep() == SignUpVM::PhoneStep; }, kReplyMs));
        signUp()->submitSignUpPhone(QStringLiteral("+337%1").arg(QDateTime::currentMSecsSinceEpoch() % 100000000, 8, 10, QLatin1Char('0')));
        QVERIFY(ztl::test::waitFor(
            [&] { return signUp()->registerStep() == SignUpVM::CodeStep; }, kReplyMs));
        service.force(QJsonObject{{"script", "codevalidation.php"}, {"times", 1}, {"delayMs", 600}});
        signUp()->submitSignUpCode(QStringLiteral("1234"));
        signUp()->cancelSignUp();
        QTRY_COMPARE_WITH_TIMEOUT(app->api()->inFlightCount(), 0, kReplyMs);
        QCOMPARE(signUp()->registerStep(), SignUpVM::NoStep);

        QCOMPARE(auth()->state(), AuthVM::Idle);
        QVERIFY(!app->session()->isAuthenticated());
        QCOMPARE(service.requests(email, QStringLiteral("auth_account.php")).size(), 0);
        QCOMPARE(service.requests(newcomer, QStringLiteral("auth_account.php")).size(), 0);
    }

    // The code steps' requests go out once: a connection cut after the service acted leaves it
    // unknown whether the code was sent (its step opens for it) or accepted (the step stays),
    // never "try again" as if nothing had happened.
    void signUpCodeStepsCutOffAfterTheServiceActed()
    {
        const QString email =
            QStringLiteral("cut-%1@zentaloop.test").arg(QDateTime::currentMSecsSinceEpoch());
        signUp()->startSignUp(email, QStringLiteral("secret12"));
        QVERIFY(ztl::test::waitFor(
            [&] { return signUp()->registerStep() == SignUpVM::PhoneStep; }, kReplyMs));
        // The code requests name no account: the rule is used up by the one request.
        const QJsonObject cut{{"script", "codevalidation.php"}, {"times", 1}, {"process", true},
                              {"reset", true}};
        service.force(cut);
        const QString phone = QStringLiteral("+336%1").arg(
            QDateTime::currentMSecsSinceEpoch() % 100000000, 8, 10, QLatin1Char('0'));
        signUp()->submitSignUpPhone(phone);
        QVERIFY(ztl::test::waitFor(
            [&] { return signUp()->registerStep() == SignUpVM::CodeStep; }, kReplyMs));
        QCOMPARE(auth()->errorMessage(),
                 QStringLiteral("The service did not say whether a code was sent to %1. If an SMS "
                                "comes, enter its code; if not, send it again.").arg(phone));

        service.force(cut);
        signUp()->submitSignUpCode(QStringLiteral("1234"));
        QVERIFY(ztl::test::waitFor([&] { return auth()->state() == AuthVM::Idle; }, kReplyMs));
        QCOMPARE(auth()->errorMessage(),
                 QStringLiteral("The service did not say whether the code was accepted. Sign in "
                                "with your email and password to check; if that fails, enter the "
                                "code again."));
        QCOMPARE(signUp()->registerStep(), SignUpVM::CodeStep);
    }

    // The first step's reply is judged by the reader: refused by the first flag against the
    // details, or by "KO"; an answer without an id or a flag, or none at all after the service
    // acted, leaves the account's creation unknown and says how to check.
    void signUpRefusals_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QJsonObject>("rule"); // empty: the double's own answer
        QTest::addColumn<QString>("expected");
        const QString unknown = QStringLiteral(
            "The service did not say whether your account was created. Sign in with this email "
            "and password to check before signing up again.");
        QTest::newRow("weak password") << "abc" << QJsonObject() << "Password is too weak or invalid.";
        QTest::newRow("existing account, weak password too")
            << "secret12"
            << QJsonObject{{"json", QJsonObject{{"id", ""}, {"CompteExiste", "KO"}, {"MotDePasse", "ko"}}}}
            << "An account with this email already exists.";
        QTest::newRow("KO") << "secret12" << QJsonObject{{"body", "KO"}}
                            << "Sign-up failed. Please check your details and try again.";
        QTest::newRow("empty object") << "secret12" << QJsonObject{{"json", QJsonObject()}} << unknown;
        QTest::newRow("connection cut after the account was made")
            << "secret12" << QJsonObject{{"process", true}, {"reset", true}} << unknown;
    }

    void signUpRefusals()
    {
        QFETCH(QString, password);
        QFETCH(QJsonObject, rule);
        QFETCH(QString, expected);
        const QString email =
            QStringLiteral("weak-%1@zentaloop.test").arg(QDateTime::currentMSecsSinceEpoch());
        if (!rule.isEmpty())
            service.force(email, QStringLiteral("simple_register.php"), rule);
        signUp()->startSignUp(email, password);
        QVERIFY(ztl::test::waitFor(
            [&] { return signUp()->registerStep() == SignUpVM::EmailPasswordStep; }, kReplyMs));
        QCOMPARE(auth()->errorMessage(), expected);
        QCOMPARE(service.requests(email, QStringLiteral("simple_register.php")).size(), 1);

        // Without a sign-up id the later steps say so and go back to the first one.
        signUp()->cancelSignUp();
        signUp()->submitSignUpCode(QStringLiteral("1234"));
        QCOMPARE(auth()->errorMessage(), QStringLiteral("Sign-up session expired. Please start over."));
        QCOMPARE(signUp()->registerStep(), SignUpVM::EmailPasswordStep);
    }

    void passwordResetInThreeSteps()
    {
        QJsonObject fields = rigCredentials();
        fields.insert(QStringLiteral("phone"), QStringLiteral("+33612345678"));
        const QString email = service.createAccount(QStringLiteral("reset"), fields);
        QSignalSpy choices(reset(), &PasswordResetVM::passwordResetChoices);
        QSignalSpy codeSent(reset(), &PasswordResetVM::passwordResetCodeSent);
        QSignalSpy verified(reset(), &PasswordResetVM::passwordResetVerified);
        QSignalSpy ready(reset(), &PasswordResetVM::passwordResetLoginReady);

        reset()->requestPasswordReset(QStringLiteral(" %1 ").arg(email));
        QVERIFY(reset()->passwordResetBusy());
        QVERIFY(choices.wait(ztl::test::stretched(kReplyMs)));
        QVERIFY(!reset()->passwordResetBusy());
        const QString maskedEmail = choices.at(0).at(0).toString();
        QVERIFY(!maskedEmail.isEmpty());
        QVERIFY(maskedEmail != email);

        // A code request cut off after the service acted may have sent the code: not a failure
        // to retry, and the code step opens for it.
        QSignalSpy unconfirmed(reset(), &PasswordResetVM::passwordResetCodeUnconfirmed);
        service.force(QJsonObject{{"script", "setResetPassword.php"}, {"times", 1},
                                  {"process", true}, {"reset", true}});
        reset()->sendPasswordResetCode(QStringLiteral("phone"), choices.at(0).at(1).toString());
        QVERIFY(unconfirmed.wait(ztl::test::stretched(kReplyMs)));
        QCOMPARE(unconfirmed.at(0).at(0).toString(),
                 QStringLiteral("The service did not say whether a code was sent by SMS. If it "
                                "comes, enter it here; if not, cancel and ask for a new one."));
        QCOMPARE(codeSent.size(), 0);
        QVERIFY(!reset()->passwordResetBusy());

        reset()->sendPasswordResetCode(QStringLiteral("mail"), maskedEmail);
        QVERIFY(codeSent.wait(ztl::test::stretched(kReplyMs)));
        QCOMPARE(unconfirmed.size(), 1);
        QCOMPARE(codeSent.at(0).at(0).toBool(), true);
        QCOMPARE(codeSent.at(0).at(1).toString(), QStringLiteral("We sent you a verification code by email."));

        reset()->verifyPasswordResetCode(QStringLiteral("9999"));
        QVERIFY(verified.wait(ztl::test::stretched(kReplyMs)));
        QCOMPARE(verified.at(0).at(0).toBool(), false);

        // A check cut off after the service read it (the code may have become the password) is
        // not called a wrong code.
        service.force(email, QStringLiteral("checkAuthentication.php"),
                      {{"times", 1}, {"process", true}, {"reset", true}});
        reset()->verifyPasswordResetCode(QStringLiteral("8888"));
        QVERIFY(verified.wait(ztl::test::stretched(kReplyMs)));
        QCOMPARE(verified.at(1).at(0).toBool(), false);
        QCOMPARE(verified.at(1).at(1).toString(),
                 QStringLiteral("The service did not say whether the code was accepted. Try "
                                "signing in with the code as your password."));

        reset()->verifyPasswordResetCode(QStringLiteral("1234"));
        QVERIFY(verified.wait(ztl::test::stretched(kReplyMs)));
        QCOMPARE(verified.at(2).at(0).toBool(), true);
        QCOMPARE(ready.size(), 1);
        QCOMPARE(ready.at(0).at(0).toString(), email);
        QVERIFY(waitForState(AuthVM::Registered, kRegisterMs));

        // The reset is over: a second verification is refused without a request.
        reset()->verifyPasswordResetCode(QStringLiteral("1234"));
        QCOMPARE(verified.size(), 4);
        QCOMPARE(verified.at(3).at(1).toString(), QStringLiteral("Please enter the verification code."));
    }

    void passwordResetFailures_data()
    {
        QTest::addColumn<QJsonObject>("forced");
        QTest::addColumn<QString>("expected");
        QTest::newRow("account not verified")
            << QJsonObject{{"json", QJsonObject{{"status", "account_must_be_verified"}}}}
            << "This account hasn't been verified yet. Finish the sign-up flow (enter the SMS code) "
               "before resetting your password.";
        QTest::newRow("no channel")
            << QJsonObject{{"json", QJsonObject{{"status", "OK"}, {"email", "null"}, {"phonenumber", " 0 "}}}}
            << "This account has no email or phone on file to send a reset code to. Please contact support.";
        QTest::newRow("unknown address") << QJsonObject{{"json", QJsonObject{{"status", "not_exist"}}}}
                                         << "We couldn't find a reset target for this address.";
        QTest::newRow("network") << QJsonObject{{"reset", true}}
                                 << "We couldn't start a password reset for this account. Please check "
                                    "the email address and try again.";
    }

    void passwordResetFailures()
    {
        QFETCH(QJsonObject, forced);
        QFETCH(QString, expected);
        const QString email = service.createAccount(QStringLiteral("resetfail"));
        forced.insert(QStringLiteral("script"), QStringLiteral("getResetPassword.php"));
        forced.insert(QStringLiteral("login"), email);
        service.force(forced);
        QSignalSpy sent(reset(), &PasswordResetVM::passwordResetSent);
        reset()->requestPasswordReset(email);
        QVERIFY(sent.wait(ztl::test::stretched(kReplyMs)));
        QCOMPARE(sent.at(0).at(0).toBool(), false);
        QCOMPARE(sent.at(0).at(1).toString(), expected);
    }

    void placingCalls()
    {
        // Not registered: every Call action is greyed with the reason, and a call asked for all
        // the same is refused with it, in the language of the moment.
        const QString notRegistered = QStringLiteral("Not connected to the call service.");
        LogCapture log;
        QCOMPARE(calls()->unavailableReason(), notRegistered);
        calls()->placeCall(QStringLiteral("1001"));
        QCOMPARE(log.count(QStringLiteral("placeCall: not registered, ignoring")), 1);
        QCOMPARE(calls()->callError(), notRegistered);
        QCOMPARE(calls()->currentCall(), nullptr);
        app->i18n()->setLanguage(QStringLiteral("fr"));
        QCOMPARE(calls()->callError(), QStringLiteral("Non connecté au service d’appel."));
        app->i18n()->setLanguage(QStringLiteral("en"));

        QSignalSpy reasonChanged(calls(), &CallVM::unavailableReasonChanged);
        QVERIFY(!signedInAccount(QStringLiteral("caller")).isEmpty());
        QCOMPARE(calls()->unavailableReason(), QString());
        QVERIFY(!reasonChanged.isEmpty());
        // The next call asked for clears the refusal.
        calls()->placeCall(QStringLiteral("."));
        QCOMPARE(calls()->callError(), QString());
        QSignalSpy callError(calls(), &CallVM::callErrorChanged);
        calls()->placeCall(QStringLiteral("sip:1001@elsewhere.example"));
        QCOMPARE(log.count(QStringLiteral("refusing a destination outside the service's domain")), 1);
        // The dialler learns why nothing happened.
        QCOMPARE(calls()->callError(), QStringLiteral("Only numbers and addresses of rig.test can be called."));
        QCOMPARE(callError.size(), 1);
        calls()->placeCall(QStringLiteral("(-) ."));
        QCOMPARE(calls()->callError(), QString());
        QCOMPARE(log.count(QStringLiteral("placeCall: empty/invalid destination \"(-) .\"")), 1);
        QCOMPARE(calls()->currentCall(), nullptr);

        // A number nobody has: the call is adopted, then released when it ends.
        QSignalSpy started(calls(), &CallVM::callStarted);
        QSignalSpy changed(calls(), &CallVM::currentCallChanged);
        calls()->placeCall(QStringLiteral("+1 (555) 01-99"));
        QCOMPARE(log.count(QStringLiteral("placing call to \"sip:0015550199@rig.test\"")), 1);
        QCOMPARE(started.size(), 1);
        QVERIFY(calls()->currentCall() != nullptr);
        QVERIFY(ztl::test::waitFor([&] { return calls()->currentCall() == nullptr; }, kReplyMs));
        QCOMPARE(changed.size(), 2);
        QCOMPARE(calls()->callError(),
                 QStringLiteral("The call failed: this number does not exist or is incomplete. "
                                "Check the number."));
        app->i18n()->setLanguage(QStringLiteral("fr"));
        QCOMPARE(calls()->callError(),
                 QStringLiteral("L’appel a échoué\u202f: ce numéro n’existe pas ou est incomplet. "
                                "Vérifiez le numéro."));
        app->i18n()->setLanguage(QStringLiteral("en"));

        // Why the last user's call failed is not the next user's to read.
        auth()->logout();
        QVERIFY(!signedInAccount(QStringLiteral("nextcaller")).isEmpty());
        QCOMPARE(calls()->callError(), QString());
    }

    // A far end that falls silent mid-call (frozen here, as a dead one would be), or that is
    // found gone when the held call is resumed (killed here: the registrar cannot pass the
    // re-INVITE on): the call ends by itself, and the dialler says why, whoever placed the call.
    void callWhoseFarEndIsGoneEndsWithAReason_data()
    {
        QTest::addColumn<bool>("resumed");
        QTest::addColumn<QString>("callError");
        QTest::newRow("silent") << false
                                << "The call was ended: no sound came from the other side for 3 s.";
        QTest::newRow("gone when resumed")
            << true << "The call was ended: the other side can no longer be reached.";
    }
    void callWhoseFarEndIsGoneEndsWithAReason()
    {
        QFETCH(bool, resumed);
        QFETCH(QString, callError);
        QVERIFY(!signedInAccount(QStringLiteral("silent")).isEmpty());
        calls()->placeCall(QStringLiteral("1001"));
        QPointer<ztl::SipCall> call = calls()->currentCall();
        QVERIFY(call);
        call->setMediaTimeoutSec(3);
        QVERIFY(ztl::test::waitFor([&] { return call && call->state() == ztl::SipCall::Confirmed; },
                                kReplyMs));
        if (resumed) {
            QVERIFY(call->hold());
            QVERIFY(ztl::test::waitFor([&] { return call && call->onHold(); }, kReplyMs));
        }

        bool released = false;
        if (resumed) {
            // The far end is started again whatever the outcome.
            released = RigPeer::killFarEnd(QStringLiteral("1001"), kReplyMs) && call->resume()
                && ztl::test::waitFor([&] { return calls()->currentCall() == nullptr; }, kReplyMs);
            QVERIFY(RigPeer::restartFarEnd(QStringLiteral("1001")));
        } else {
            // A far end that has reported on the stream and then falls silent is gone by the
            // media rule (one that never reports would be asked first).
            QVERIFY(ztl::test::waitFor([&] { return call && call->farEndReports(); }, kReplyMs));
            const pid_t farEnd = RigPeer::pidOf(QStringLiteral("baresip-1001"));
            QVERIFY(farEnd > 0 && ::kill(farEnd, SIGSTOP) == 0);
            released = ztl::test::waitFor([&] { return calls()->currentCall() == nullptr; }, 10000);
            ::kill(farEnd, SIGCONT);
        }
        QVERIFY(released);
        QCOMPARE(calls()->callError(), callError);
    }

    // What the dialler's text becomes: the line logged names the address dialled, or says that
    // nothing could be; a call the stack refuses leaves at once and says so.
    void dialledDestinations_data()
    {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("logged");
        QTest::addColumn<QString>("callError");
        QTest::newRow("letters only") << "abcd" << "placeCall: empty/invalid destination \"abcd\""
                                      << "";
        QTest::newRow("digits among letters")
            << "1a2b3c4" << "placing call to \"sip:1234@rig.test\"" << QString();
        QTest::newRow("refused by the stack")
            << "sip:1001 x@rig.test" << "placing call to \"sip:1001 x@rig.test\""
            << "The call could not be started.";
    }

    void dialledDestinations()
    {
        QFETCH(QString, destination);
        QFETCH(QString, logged);
        QFETCH(QString, callError);
        QVERIFY(!signedInAccount(QStringLiteral("dialled")).isEmpty());
        LogCapture log;
        QSignalSpy started(calls(), &CallVM::callStarted);
        calls()->placeCall(destination);
        QStringList placed;
        for (const QString& line : log.lines()) {
            if (line.startsWith(QLatin1String("ztl.auth: placing call to"))
                || line.startsWith(QLatin1String("ztl.auth: placeCall:")))
                placed << line.mid(QStringLiteral("ztl.auth: ").size());
        }
        QCOMPARE(placed, QStringList{logged});
        const bool dialled = logged.startsWith(QLatin1String("placing call to"));
        QCOMPARE(started.size(), dialled ? 1 : 0);
        // A call that was placed is released once it ends (the numbers here reach no one).
        QVERIFY(ztl::test::waitFor([&] { return calls()->currentCall() == nullptr; }, kReplyMs));
        if (!callError.isNull())
            QCOMPARE(calls()->callError(), callError);
    }
};

QTEST_GUILESS_MAIN(TestAuthVM)
#include "tst_authvm.moc"

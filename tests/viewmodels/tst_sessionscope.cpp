#include "api/SocketIoClient.h"
#include "api/ZtlApiClient.h"
#include "api/ZtlSession.h"
#include "app/App.h"
#include "viewmodels/AirtimeVM.h"
#include "viewmodels/AuthVM.h"
#include "viewmodels/BuyCreditVM.h"
#include "viewmodels/CallVM.h"
#include "viewmodels/ContactsModel.h"
#include "viewmodels/HistoryVM.h"
#include "viewmodels/LoyaltyVM.h"
#include "viewmodels/PasswordResetVM.h"
#include "viewmodels/PriceVM.h"
#include "viewmodels/SessionScope.h"
#include "viewmodels/SettingsVM.h"
#include "viewmodels/SignUpVM.h"
#include "viewmodels/SmsVM.h"
#include "viewmodels/SupportController.h"
#include "viewmodels/UnconfirmedPurchases.h"

#include "tests/api/ServiceDouble.h"

#include <QAbstractItemModel>
#include <QJsonDocument>
#include <QFile>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

// How the first user's session ends while their request is on its way.
enum class Ending { SignOut, ForcedSignOut, RefusedThenAnotherAccount };

// What a member shows: its properties, with a list model by its row count.
QVariantMap stateOf(const QObject* object)
{
    QVariantMap state;
    if (const auto* model = qobject_cast<const QAbstractItemModel*>(object))
        state.insert(QStringLiteral("rows"), model->rowCount());
    const QMetaObject* meta = object->metaObject();
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        const QVariant value = property.read(object);
        if (const auto* model = qobject_cast<const QAbstractItemModel*>(value.value<QObject*>()))
            state.insert(QString::fromLatin1(property.name()), model->rowCount());
        else
            state.insert(QString::fromLatin1(property.name()), value);
    }
    return state;
}

// Every signal of the member and of the list models it shows, from now on.
std::vector<std::unique_ptr<QSignalSpy>> spyOn(QObject* object)
{
    std::vector<QObject*> targets{object};
    const QMetaObject* meta = object->metaObject();
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        if (auto* model = qobject_cast<QAbstractItemModel*>(meta->property(i).read(object).value<QObject*>()))
            targets.push_back(model);
    }
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (QObject* target : targets) {
        const QMetaObject* targetMeta = target->metaObject();
        for (int i = QObject::staticMetaObject.methodCount(); i < targetMeta->methodCount(); ++i) {
            const QMetaMethod method = targetMeta->method(i);
            if (method.methodType() == QMetaMethod::Signal)
                spies.push_back(std::make_unique<QSignalSpy>(target, method));
        }
    }
    return spies;
}

// The properties of the member that read differently from `before` without their NOTIFY signal
// among those the spies heard: a page bound to one would go on showing the last user's value.
QStringList unannounced(const QObject* object, const QVariantMap& before,
                        const std::vector<std::unique_ptr<QSignalSpy>>& spies)
{
    const QVariantMap now = stateOf(object);
    const QMetaObject* meta = object->metaObject();
    QStringList names;
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        const QString name = QString::fromLatin1(property.name());
        if (!property.hasNotifySignal() || now.value(name) == before.value(name))
            continue;
        const QByteArray signal = property.notifySignal().methodSignature();
        const bool heard = std::any_of(spies.begin(), spies.end(), [&](const auto& spy) {
            return !spy->isEmpty() && spy->signal() == signal;
        });
        if (!heard)
            names << name;
    }
    return names;
}

QStringList emitted(const std::vector<std::unique_ptr<QSignalSpy>>& spies)
{
    QStringList names;
    for (const auto& spy : spies) {
        if (!spy->isEmpty())
            names << QString::fromLatin1(spy->signal());
    }
    return names;
}

ztl::SessionData sessionOf(const QString& email, const QString& password)
{
    ztl::SessionData data;
    data.email = email;
    data.password = password;
    return data;
}

// A request of each member to the service (its script), refused once and then left on its way;
// or what a member is told, keeps on this computer or keeps of what it was given (no script).
struct Request
{
    const char* member;
    const char* script;
    std::function<void(ztl::App&)> start;
};

const std::vector<Request>& requests()
{
    static const std::vector<Request> all = {
        {"sms", "get_sms.php", [](ztl::App& a) { a.sms()->reload(); }},
        {"sms", "sms.php", [](ztl::App& a) { a.sms()->send(QStringLiteral("+33611223344"), QStringLiteral("hi")); }},
        {"sms", "delete_sms.php", [](ztl::App& a) { a.sms()->remove(QStringLiteral("9001")); }},
        {"history", "get_calls.php", [](ztl::App& a) { a.history()->loadCalls(); }},
        {"history", "get_airtime.php", [](ztl::App& a) { a.history()->loadAirtime(); }},
        {"loyalty", "get_loyalty.php", [](ztl::App& a) { a.loyalty()->loadInfo(); }},
        {"loyalty", "get_loyalty_logs.php", [](ztl::App& a) { a.loyalty()->loadLogs(); }},
        {"loyalty", "api_referral.php", [](ztl::App& a) { a.loyalty()->submitReferral(QStringLiteral("sponsor@scope.test")); }},
        {"price", "get_prices.php", [](ztl::App& a) { a.price()->setQuery(QStringLiteral("+33 6")); }},
        {"buyCredit", "buy_credit_send_url_v2.php", [](ztl::App& a) { a.buyCredit()->requestCreditUrl(); }},
        {"airtime", "airtime.php", [](ztl::App& a) { a.airtime()->lookup(QStringLiteral("+33612345678")); }},
        {"settings", "get_callerid.php", [](ztl::App& a) { a.settings()->refreshCallerId(); }},
        {"settings", "set_callerid.php", [](ztl::App& a) { a.settings()->requestCallerIdChange(QStringLiteral("+33612340099")); }},
        {"settings", "delete_account.php", [](ztl::App& a) { a.settings()->deleteAccount(); }},
        // Pushed by the service: the balance and the pass.
        {"balance", "", [](ztl::App& a) {
             Q_EMIT a.socket()->balanceUpdated(12.5, QStringLiteral("EUR"), true, 20, 60);
         }},
        // Pushed by the service: a pop-up to read.
        {"pushedPopup", "", [](ztl::App& a) {
             Q_EMIT a.socket()->popupReceived(QStringLiteral("For you"), QStringLiteral("A bonus"));
         }},
        // Given by the service and kept: the payment page, and the address no browser took.
        {"buyCredit", "", [](ztl::App& a) {
             a.buyCredit()->requestCreditUrl();
             QTRY_VERIFY_WITH_TIMEOUT(!a.buyCredit()->paymentUrl().isEmpty(), 10000);
             a.buyCredit()->openInBrowser(a.buyCredit()->paymentUrl());
         }},
        // Kept on this computer, asked of nobody: where the support bundle went.
        {"support", "", [](ztl::App& a) { a.support()->composeSupportEmail(); }},
        // Kept on this computer, asked of nobody: a contact, the search typed, and the
        // refusal of the same number added twice.
        {"contacts", "", [](ztl::App& a) {
             a.contacts()->addContact(QStringLiteral("Ann"), {QStringLiteral("0611223344")}, {});
             a.contacts()->setFilterText(QStringLiteral("an"));
         }},
    };
    return all;
}

const QString kPassword = QStringLiteral("pw-scope");

void endSession(ztl::App& app, Ending ending)
{
    switch (ending) {
    case Ending::SignOut:
        app.auth()->logout();
        break;
    case Ending::ForcedSignOut:
        Q_EMIT app.socket()->forceLogout();
        break;
    case Ending::RefusedThenAnotherAccount:
        app.session()->setAsideRefused();
        break;
    }
}

// What the sign-in page says of a session the service no longer takes.
const QString kRefusedText = QStringLiteral(
    "The service no longer accepts the password saved on this computer (it may have been "
    "changed). Please sign in again.");

// The account's password changed elsewhere; the service refuses the old one in each script's
// own words or, behind a front end that checks it first, with an HTTP 401.
void changePassword(ServiceDouble& service, const QString& email, bool with401)
{
    service.post(QStringLiteral("accounts"),
                 {{"email", email},
                  {"password", "pw-changed"},
                  {"refusal", with401 ? "401" : "KO"}});
}

} // namespace

Q_DECLARE_METATYPE(Ending)
Q_DECLARE_METATYPE(std::function<void(ztl::App&)>)

class TestSessionScope : public QObject
{
    Q_OBJECT

    // A row for each way a session ends.
    static void everyEnding()
    {
        QTest::addColumn<Ending>("ending");
        QTest::newRow("sign-out") << Ending::SignOut;
        QTest::newRow("forced sign-out") << Ending::ForcedSignOut;
        QTest::newRow("refused") << Ending::RefusedThenAnotherAccount;
    }

private Q_SLOTS:
    // This test's data folder is not the program's own, so no sign-out wipes it: each case
    // starts without the contacts the one before left.
    void init() { QFile::remove(ztl::ContactsModel::cacheFilePath()); }

    // The scope's own rules: a session ends once however it ends, its replies go stale before
    // the members reset, and only another account clears what the window kept.
    void endsAndBeginnings()
    {
        ztl::App app;
        ztl::ZtlSession& session = *app.session();
        ztl::SessionScope& scope = *app.sessionScope();
        QSignalSpy another(&scope, &ztl::SessionScope::anotherAccountSignedIn);
        const ztl::StaleReplyGuard guard = scope.guard();
        int applied = 0;
        const auto reply = [&] { return guard.current(&app, [&](const ztl::ZtlResult&) { ++applied; }); };

        session.save(sessionOf(QStringLiteral("one@scope.test"), kPassword));
        const ztl::ResultCallback beforeBalance = reply();
        ztl::SessionData richer = session.data();
        richer.balance = 4;
        session.save(richer);
        beforeBalance({});
        QCOMPARE(applied, 1); // a change of the same session ends nothing

        const ztl::ResultCallback beforeSignOut = reply();
        session.clear();
        session.save(sessionOf(QStringLiteral(" One@Scope.test "), kPassword));
        beforeSignOut({});
        QCOMPARE(applied, 1); // stale for the same account signing in again too
        QCOMPARE(another.size(), 0);

        const ztl::ResultCallback beforeSwitch = reply();
        session.save(sessionOf(QStringLiteral("two@scope.test"), kPassword));
        beforeSwitch({});
        QCOMPARE(applied, 1);
        QCOMPARE(another.size(), 1);

        session.setAsideRefused();
        session.save(sessionOf(QStringLiteral("two@scope.test"), kPassword));
        QCOMPARE(another.size(), 1);
        reply()({});
        QCOMPARE(applied, 2);
    }

    // What the user typed on a page (the dialler's number, the top-up's number, the SMS's
    // recipient and message) stays across a sign-out for the same account, and goes, in every
    // member at once, when another account signs in. A caller-ID change's number and code go
    // with the session.
    void typedTextStaysForTheSameAccountOnly()
    {
        ztl::App app;
        ztl::SessionScope& scope = *app.sessionScope();
        const QStringList typists = {QStringLiteral("ztl::AirtimeVM"),
                                     QStringLiteral("ztl::CallVM"), QStringLiteral("ztl::SmsVM")};
        const auto type = [&app] {
            app.call()->setTypedNumber(QStringLiteral("+33612345678"));
            app.airtime()->setTypedPhone(QStringLiteral("+2250712345678"));
            app.sms()->setTypedDestination(QStringLiteral("+33611223344"));
            app.sms()->setTypedMessage(QStringLiteral("for my eyes"));
            app.settings()->setTypedCallerId(QStringLiteral("+33612340099"));
            app.settings()->setTypedCode(QStringLiteral("1234"));
        };
        app.session()->save(sessionOf(QStringLiteral("one@scope.test"), kPassword));
        type();
        QStringList holding = scope.membersHoldingTypedText();
        holding.sort();
        QCOMPARE(holding, typists);

        app.auth()->logout();
        QCOMPARE(scope.membersHoldingAnAccount(), QStringList());
        QCOMPARE(app.settings()->typedCode(), QString());
        app.session()->save(sessionOf(QStringLiteral(" One@Scope.test "), kPassword));
        holding = scope.membersHoldingTypedText();
        holding.sort();
        QCOMPARE(holding, typists);
        QCOMPARE(app.sms()->typedMessage(), QStringLiteral("for my eyes"));

        app.auth()->logout();
        app.session()->save(sessionOf(QStringLiteral("two@scope.test"), kPassword));
        QCOMPARE(scope.membersHoldingTypedText(), QStringList());
        QCOMPARE(app.call()->typedNumber(), QString());
        QCOMPARE(app.airtime()->typedPhone(), QString());
        QCOMPARE(app.sms()->typedDestination(), QString());
        QCOMPARE(app.sms()->typedMessage(), QString());
    }

    // The secrets typed on the sign-in and sign-up pages (a password, an SMS code, a reset code
    // that is a temporary password) and what the sign-in page said are the forms' values:
    // whichever way the session ends, they go with it, and every member's value is a fresh one.
    void typedSecretsGoWithTheSession_data() { everyEnding(); }
    void typedSecretsGoWithTheSession()
    {
        QFETCH(Ending, ending);
        ztl::App app;
        ztl::SessionScope& scope = *app.sessionScope();
        app.session()->save(sessionOf(QStringLiteral("one@scope.test"), kPassword));
        app.auth()->setTypedPassword(QStringLiteral("pw-typed"));
        app.signUp()->setTypedPassword(QStringLiteral("pw-new-account"));
        app.signUp()->setTypedCode(QStringLiteral("1234"));
        app.passwordReset()->setTypedCode(QStringLiteral("5678"));
        // What the sign-in page said during the session is not left for the next person.
        app.auth()->showSignUpError(QStringLiteral("Could not start SIP registration."));
        QStringList holding = scope.membersHoldingAnAccount();
        for (const char* form : {"ztl::AuthVM", "ztl::SignUpVM", "ztl::PasswordResetVM"})
            QVERIFY2(holding.contains(QLatin1String(form)), form);

        QSignalSpy signInPassword(app.auth(), &ztl::AuthVM::typedPasswordChanged);
        QSignalSpy resetCode(app.passwordReset(), &ztl::PasswordResetVM::typedCodeChanged);
        endSession(app, ending);
        QVERIFY(!app.session()->isAuthenticated());
        QCOMPARE(scope.membersHoldingAnAccount(), QStringList());
        QCOMPARE(app.auth()->typedPassword(), QString());
        QCOMPARE(app.signUp()->typedPassword(), QString());
        QCOMPARE(app.signUp()->typedCode(), QString());
        QCOMPARE(app.passwordReset()->typedCode(), QString());
        QCOMPARE(app.auth()->errorMessage(), QString());
        // The pages bound to them hear of it.
        QCOMPARE(signInPassword.size(), 1);
        QCOMPARE(resetCode.size(), 1);
    }

    // A sign-up left by its sign-in link keeps what was typed until a session begins.
    void aSignUpLeftForTheSignInGoesWhenASessionBegins()
    {
        ztl::App app;
        app.signUp()->setTypedEmail(QStringLiteral("someone@scope.test"));
        app.signUp()->setTypedPassword(QStringLiteral("pw-new-account"));
        app.signUp()->setTypedPhone(QStringLiteral("+33611223344"));
        app.signUp()->setTypedCode(QStringLiteral("1234"));
        app.signUp()->cancelSignUp();
        QCOMPARE(app.signUp()->typedEmail(), QStringLiteral("someone@scope.test"));
        const QVariantMap held = stateOf(app.signUp());
        const auto spies = spyOn(app.signUp());
        app.session()->save(sessionOf(QStringLiteral("one@scope.test"), kPassword));
        QCOMPARE(app.signUp()->typedEmail(), QString());
        QCOMPARE(app.signUp()->typedPassword(), QString());
        QCOMPARE(app.signUp()->typedPhone(), QString());
        QCOMPARE(app.signUp()->typedCode(), QString());
        QCOMPARE(unannounced(app.signUp(), held, spies), QStringList());
    }

    // One user's request on its way when their session ends: sign-out, a sign-out forced by the
    // service, or the service refusing the session and another account signing in. Once the
    // next account is in and the reply has come, the member shows exactly what it showed that
    // account before anything happened, and it said nothing at all since that account came in.
    void nothingOfTheLastUserRemainsOrArrives_data()
    {
        using Start = std::function<void(ztl::App&)>;
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("script");
        QTest::addColumn<Start>("start");
        QTest::addColumn<Ending>("ending");
        const struct
        {
            const char* name;
            Ending ending;
        } endings[] = {{"sign-out", Ending::SignOut},
                       {"forced sign-out", Ending::ForcedSignOut},
                       {"refused, another account", Ending::RefusedThenAnotherAccount}};
        for (const Request& request : requests()) {
            for (const auto& ending : endings) {
                QTest::addRow("%s %s, %s", request.member,
                              *request.script ? request.script : "unasked", ending.name)
                    << QString::fromLatin1(request.member) << QString::fromLatin1(request.script)
                    << request.start << ending.ending;
            }
        }
    }
    void nothingOfTheLastUserRemainsOrArrives()
    {
        using Start = std::function<void(ztl::App&)>;
        QFETCH(QString, member);
        QFETCH(QString, script);
        QFETCH(Start, start);
        QFETCH(Ending, ending);
        ServiceDouble service;
        const QString first = service.createAccount(QStringLiteral("scope"));
        const QString next = service.createAccount(QStringLiteral("scope"), {{"sample", false}});
        ztl::App app;
        app.price()->setDebounceMs(0);
        QObject* vm = app.property(qPrintable(member)).value<QObject*>();
        QVERIFY(vm);
        // The contacts cache is read in the background from the start: what the next account is
        // shown is the state once that read is over.
        QTRY_VERIFY(!app.contacts()->loading());

        // What the next account is shown before anything happens.
        app.session()->save(sessionOf(next, kPassword));
        const QVariantMap fresh = stateOf(vm);
        app.session()->clear();

        // The first user is told something (a refusal), then asks again and waits; what asks
        // no service is done twice, and the second time refused.
        app.session()->save(sessionOf(first, kPassword));
        if (script.isEmpty()) {
            start(app);
            start(app);
            QVERIFY(stateOf(vm) != fresh);
        } else {
            service.force(first, script, {{"times", 1}, {"body", "KO"}});
            start(app);
            QTRY_COMPARE_WITH_TIMEOUT(service.requests(first, script).size(), 1, 10000);
            QTRY_COMPARE_WITH_TIMEOUT(app.api()->inFlightCount(), 0, 10000);
            service.force(first, script, {{"delayMs", 800}});
            start(app);
            QTRY_COMPARE_WITH_TIMEOUT(service.requests(first, script).size(), 2, 10000);
        }
        // What the member shows the first user comes from its value of the account.
        if (stateOf(vm) != fresh) {
            QVERIFY(app.sessionScope()->membersHoldingAnAccount().contains(
                QString::fromLatin1(vm->metaObject()->className())));
        }

        const QVariantMap held = stateOf(vm);
        const auto atTheEnd = spyOn(vm);
        endSession(app, ending);
        QVERIFY(!app.session()->isAuthenticated());
        // Every member's value of the account is a fresh one, whatever it holds, and every
        // property that changed with it says so.
        QCOMPARE(app.sessionScope()->membersHoldingAnAccount(), QStringList());
        QCOMPARE(unannounced(vm, held, atTheEnd), QStringList());
        app.session()->save(sessionOf(next, kPassword));
        const auto spies = spyOn(vm);
        QCOMPARE(stateOf(vm), fresh);

        // Counted out once its callback has run.
        QTRY_COMPARE_WITH_TIMEOUT(app.api()->inFlightCount(), 0, 10000);
        QCOMPARE(emitted(spies), QStringList());
        QCOMPARE(stateOf(vm), fresh);
    }

    // A cookie the service gave the session rides on nothing asked after it ends, before any
    // sign-in: not on the sign-in page's re-check of the network, however the session ended.
    void anEndedSessionsCookieRidesOnNothingAfter_data() { everyEnding(); }
    void anEndedSessionsCookieRidesOnNothingAfter()
    {
        QFETCH(Ending, ending);
        ServiceDouble service;
        const QString email = service.createAccount(QStringLiteral("scope"));
        service.force(email, QStringLiteral("get_calls.php"),
                      {{"headers", QJsonObject{{"Set-Cookie", "backend=" + email + "; Path=/"}}}});
        ztl::App app;
        QSignalSpy answered(app.api(), &ztl::ZtlApiClient::networkOk);
        // The re-check names no account, and other tests' programs send it to the shared
        // double too, never with this account's cookie.
        const auto checksWithTheCookie = [&] {
            app.api()->checkReachable();
            const qsizetype asked = answered.size();
            if (!ztl::test::waitFor([&] { return answered.size() > asked; }, 10000))
                return -1;
            const QJsonArray sent = service.requests({}, QStringLiteral("discover_services.php"));
            return int(std::count_if(sent.begin(), sent.end(), [&](const QJsonValue& request) {
                return request.toObject().value("headers").toObject().value("cookie").toString()
                    .contains(email);
            }));
        };
        app.session()->save(sessionOf(email, kPassword));
        app.history()->loadCalls();
        QTRY_COMPARE_WITH_TIMEOUT(app.api()->inFlightCount(), 0, 10000);
        QCOMPARE(checksWithTheCookie(), 1);

        endSession(app, ending);
        QVERIFY(!app.session()->isAuthenticated());
        QCOMPARE(checksWithTheCookie(), 1);
    }

    // The service refuses the session's password (changed elsewhere) on a request made with it,
    // or answers any request of the session with an HTTP 401: the session ends as a resumed one
    // the service refused does, whatever asked, the page that asked shows nothing of the refusal
    // ("KO", "Unauthorized"), and the next start finds no password to resume with. A refusal
    // that has another reason (no credit), or in words to a request without the password, ends
    // nothing.
    void aSessionTheServiceRefusesEnds_data()
    {
        using Start = std::function<void(ztl::App&)>;
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("script");
        QTest::addColumn<Start>("start");
        QTest::addColumn<QString>("refusal"); // "words", "401", or a reply forced on the script
        QTest::addColumn<bool>("ends");
        // Every request made with the session's password.
        const auto withPassword = [](const Request& request) {
            return *request.script && qstrcmp(request.script, "set_callerid.php") != 0;
        };
        const auto startOf = [](const char* script) {
            for (const Request& request : requests()) {
                if (qstrcmp(request.script, script) == 0)
                    return request.start;
            }
            return Start();
        };
        for (const Request& request : requests()) {
            if (!withPassword(request))
                continue;
            for (const char* refusal : {"words", "401"}) {
                QTest::addRow("%s %s, %s", request.member, request.script, refusal)
                    << QString::fromLatin1(request.member) << QString::fromLatin1(request.script)
                    << request.start << QString::fromLatin1(refusal) << true;
            }
        }
        QTest::newRow("sms sms.php, KO for want of credit")
            << "sms" << "sms.php" << startOf("sms.php") << R"({"body":"KO"})" << false;
        QTest::newRow("airtime airtime.php, unknown operator")
            << "airtime" << "airtime.php" << startOf("airtime.php")
            << R"({"json":{"status":"failed","message":"Invalid phone number"}})" << false;
        QTest::newRow("settings set_callerid.php, 401 without the password")
            << "settings" << "set_callerid.php" << startOf("set_callerid.php")
            << R"({"status":401,"body":"Unauthorized"})" << true;
        QTest::newRow("settings set_callerid.php, failed without the password")
            << "settings" << "set_callerid.php" << startOf("set_callerid.php")
            << R"({"json":{"status":"failed"}})" << false;
    }
    void aSessionTheServiceRefusesEnds()
    {
        using Start = std::function<void(ztl::App&)>;
        QFETCH(QString, member);
        QFETCH(QString, script);
        QFETCH(Start, start);
        QFETCH(QString, refusal);
        QFETCH(bool, ends);
        ServiceDouble service;
        const QString email = service.createAccount(QStringLiteral("scope"));
        ztl::App app;
        app.price()->setDebounceMs(0);
        QObject* vm = app.property(qPrintable(member)).value<QObject*>();
        QVERIFY(vm);
        const QVariantMap pristine = stateOf(vm);

        app.session()->save(sessionOf(email, kPassword));
        if (refusal == QLatin1String("words") || refusal == QLatin1String("401"))
            changePassword(service, email, refusal == QLatin1String("401"));
        else
            service.force(email, script, QJsonDocument::fromJson(refusal.toUtf8()).object());
        start(app);
        QTRY_COMPARE_WITH_TIMEOUT(service.requests(email, script).size(), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(app.api()->inFlightCount(), 0, 10000);

        QCOMPARE(app.session()->isAuthenticated(), !ends);
        if (!ends) {
            QCOMPARE(app.auth()->errorMessage(), QString());
            return;
        }
        QCOMPARE(app.session()->unresumedEmail(), email);
        QCOMPARE(app.auth()->errorMessage(), kRefusedText);
        QCOMPARE(stateOf(vm), pristine);
        // A refusal in words is put to the service once before the session ends on it.
        QCOMPARE(service.requests(email, QStringLiteral("checkAuthentication.php")).size(),
                 refusal == QLatin1String("words") ? 1 : 0);
        ztl::ZtlSession stored;
        stored.load();
        QVERIFY(!stored.isAuthenticated());
        QCOMPARE(stored.unresumed(), ztl::ZtlSession::Unresumed::Refused);
        QCOMPARE(stored.unresumedEmail(), email);
    }

    // A purchase or an SMS on its way as the service refuses the session: its outcome is not
    // known, so the sign-in page says so and the number stays held for the same account. One
    // the service refused in its own words was not charged and is not held.
    void aRefusedSessionSaysWhatBecameOfAPurchaseOnItsWay_data()
    {
        QTest::addColumn<QString>("refusedBy");   // the request the refusal came to
        QTest::addColumn<bool>("with401");
        QTest::addColumn<bool>("held");

        QTest::newRow("the top-up itself, 401") << "airtime.php" << true << true;
        QTest::newRow("the top-up itself, in words") << "airtime.php" << false << false;
        QTest::newRow("the history, 401, the top-up on its way") << "get_calls.php" << true << true;
        QTest::newRow("the history, in words, the top-up on its way") << "get_calls.php" << false << true;
    }
    void aRefusedSessionSaysWhatBecameOfAPurchaseOnItsWay()
    {
        QFETCH(QString, refusedBy);
        QFETCH(bool, with401);
        QFETCH(bool, held);
        ServiceDouble service;
        const QString email = service.createAccount(QStringLiteral("scope"), {{"balance", 100}});
        const QString number = QStringLiteral("+33612345678");
        ztl::App app;
        ztl::AirtimeVM& airtime = *app.airtime();
        app.session()->save(sessionOf(email, kPassword));
        airtime.lookup(number);
        QTRY_VERIFY_WITH_TIMEOUT(!airtime.inFlight(), 10000);
        airtime.estimate(QStringLiteral("5"));
        QTRY_VERIFY_WITH_TIMEOUT(!airtime.inFlight(), 10000);
        QCOMPARE(airtime.phase(), ztl::AirtimeVM::Confirming);

        changePassword(service, email, with401);
        if (refusedBy == QLatin1String("airtime.php")) {
            airtime.confirm();
        } else {
            // The top-up waits at the service while the history is refused.
            service.force(email, QStringLiteral("airtime.php"), {{"delayMs", 3000}});
            airtime.confirm();
            app.history()->loadCalls();
        }
        QCOMPARE(airtime.phase(), ztl::AirtimeVM::Sending);
        QTRY_VERIFY_WITH_TIMEOUT(!app.session()->isAuthenticated(), 10000);
        QCOMPARE(app.auth()->errorMessage(), kRefusedText);
        const QString notice = QStringLiteral(
            "A top-up was still on its way when you signed out, so it may have gone through. "
            "Check History before buying it again.");
        QCOMPARE(app.unconfirmed()->signOutNotice(), held ? notice : QString());
        QTRY_COMPARE_WITH_TIMEOUT(app.api()->inFlightCount(), 0, 10000);

        // Back with the new password, the account finds the number held, or not.
        app.session()->save(sessionOf(email, QStringLiteral("pw-changed")));
        QCOMPARE(app.unconfirmed()->contains(number), held);
    }

    // A refusal that comes for an account whose session has already ended ends nobody else's.
    void aRefusalOfTheLastAccountEndsNothingOfTheNext()
    {
        ServiceDouble service;
        const QString first = service.createAccount(QStringLiteral("scope"));
        const QString next = service.createAccount(QStringLiteral("scope"));
        ztl::App app;
        app.session()->save(sessionOf(first, kPassword));
        changePassword(service, first, true);
        service.force(first, QStringLiteral("get_calls.php"),
                      {{"delayMs", 600}, {"status", 401}, {"body", "Unauthorized"}});
        app.history()->loadCalls();
        QTRY_COMPARE_WITH_TIMEOUT(service.requests(first, QStringLiteral("get_calls.php")).size(), 1, 10000);
        app.auth()->logout();
        app.session()->save(sessionOf(next, kPassword));
        QTRY_COMPARE_WITH_TIMEOUT(app.api()->inFlightCount(), 0, 10000);
        QCOMPARE(app.session()->email(), next);
        QCOMPARE(app.auth()->errorMessage(), QString());
    }
};

QTEST_GUILESS_MAIN(TestSessionScope)
#include "tst_sessionscope.moc"

/*
 * Tests BuyCreditVM, which asks the service for a one-time payment address and hands it to the
 * system browser. Each Fixture creates an account on ServiceDouble and signs it in. Tests then
 * call requestCreditUrl and wait on the spies or on the API's in-flight count. service.force
 * replaces the reply to the credit script with a delay, a raw body or a JSON object. The tests
 * cover rejected replies and late replies after sign-out. They also check that only https
 * addresses are opened, through a local Browser that handles https while it is in scope.
 */
#include "api/ZtlApiClient.h"
#include "api/ZtlSession.h"
#include "app/App.h"
#include "viewmodels/BuyCreditVM.h"

#include "Deployment.h"
#include "tests/api/ServiceDouble.h"
#include "tests/support/LogCapture.h"

#include <QDesktopServices>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using ztl::BuyCreditVM;

namespace {

// The script name the view model requests. Tests count and force requests by this name.
const char* const script = "buy_credit_send_url_v2.php";
const char* const password = "pw-credit";

// The payment page address the service double hands out for an account.
QString paymentUrl(const QString& email)
{
    // Mirrors the double's checkout address: the deployment's API base, then a token that is the
    // hex of the email's UTF-8 bytes. For example, "a@b" gives "614062", so each account gets its
    // own address.
    return QString::fromUtf8(ztl::deployment::apiUrl) + QStringLiteral("/pay/checkout?token=")
        + QString::fromLatin1(email.toUtf8().toHex());
}

// A system browser that notes what it is handed, while it exists.
class Browser : public QObject
{
    Q_OBJECT

public:
    // Routes every https URL opened through QDesktopServices to open() on this object. The
    // destructor removes the handler, so outside a Browser's scope an https address finds no
    // handler and stays unopened.
    Browser() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open"); }
    ~Browser() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }

    QStringList opened;

public Q_SLOTS:
    void open(const QUrl& url) { opened << url.toString(); }
};

} // namespace

class TestBuyCreditVM : public QObject
{
    Q_OBJECT

private:
    // Declaration order matters: service must exist before email's initialiser calls
    // createAccount, and app must exist before vm binds to it.
    struct Fixture
    {
        ztl::App app;
        BuyCreditVM& vm = *app.buyCredit();
        ServiceDouble service;
        QString email = service.createAccount(QStringLiteral("credit"));
        QSignalSpy ready{&vm, &BuyCreditVM::creditUrlReady};
        QSignalSpy loadingChanged{&vm, &BuyCreditVM::loadingChanged};
        QSignalSpy lastErrorChanged{&vm, &BuyCreditVM::lastErrorChanged};

        // Signs in from the constructor body, after every member, the spies included, is built.
        Fixture() { signIn(email); }

        void signIn(const QString& account)
        {
            ztl::SessionData data;
            data.email = account;
            data.password = QLatin1String(password);
            app.session()->save(data);
        }

        // Returns once the API has no request outstanding, meaning every reply, including ignored
        // late ones, has been handled.
        void waitForReplies() { QTRY_COMPARE_WITH_TIMEOUT(app.api()->inFlightCount(), 0, 10000); }
    };

private Q_SLOTS:
    // One request however often the user clicks; the address reaches the window, and the log
    // shows only where it points, never the one-time link itself.
    void handsOutThePaymentAddress()
    {
        Fixture f;
        LogCapture log;
        f.vm.requestCreditUrl();
        QVERIFY(f.vm.loading());
        // A second click while loading sends nothing. One request reaches the script, and loading
        // changes exactly twice, on then off.
        f.vm.requestCreditUrl();
        QTRY_COMPARE_WITH_TIMEOUT(f.ready.size(), 1, 10000);

        const QString url = f.ready.at(0).at(0).toString();
        QCOMPARE(url, paymentUrl(f.email));
        QCOMPARE(f.vm.paymentUrl(), url);
        QVERIFY(!f.vm.loading());
        QCOMPARE(f.loadingChanged.size(), 2);
        QCOMPARE(f.vm.lastError(), QString());
        QCOMPARE(f.service.requests(f.email, QLatin1String(script)).size(), 1);

        QCOMPARE(log.count(QStringLiteral("ztl.buycredit: credit URL received for host \"localhost\"")), 1);
        // The token is the text after "token=", hence the offset of 6. The log may name the host
        // but must contain neither the token nor the checkout path.
        const QString token = url.mid(url.indexOf(QLatin1String("token=")) + 6);
        QCOMPARE(log.count(token), 0);
        QCOMPARE(log.count(QStringLiteral("/pay/checkout")), 0);
    }

    void failures_data()
    {
        QTest::addColumn<QJsonObject>("rule");
        QTest::addColumn<QString>("expected");

        const QString noUrl = QStringLiteral("Server returned no URL");
        const QString unsafe = QStringLiteral("Server returned an invalid payment address");
        auto reply = [](const QJsonObject& json) { return QJsonObject{{QStringLiteral("json"), json}}; };
        auto withUrl = [&](const QString& url) {
            return reply({{QStringLiteral("status"), QStringLiteral("ok")}, {QStringLiteral("url"), url}});
        };

        QTest::newRow("plain KO") << QJsonObject{{QStringLiteral("body"), QStringLiteral("KO")}}
                                  << "The payment page could not be prepared. Please try again later.";
        QTest::newRow("refused with a message")
            << reply({{QStringLiteral("status"), QStringLiteral("failed")},
                      {QStringLiteral("message"), QStringLiteral("Payments are paused")}})
            << "Payments are paused";
        QTest::newRow("refused without a message")
            << reply({{QStringLiteral("status"), QStringLiteral("Failed")}})
            << "The payment page could not be prepared. Please try again later.";
        QTest::newRow("unreadable reply")
            << QJsonObject{{QStringLiteral("body"), QStringLiteral("<b>oops</b>")}}
            << "The payment page could not be prepared. Please try again later.";
        QTest::newRow("no url member") << reply({{QStringLiteral("status"), QStringLiteral("ok")}}) << noUrl;
        QTest::newRow("empty url") << withUrl(QString()) << noUrl;
        QTest::newRow("url not a text")
            << reply({{QStringLiteral("status"), QStringLiteral("ok")}, {QStringLiteral("url"), 42}})
            << noUrl;
        QTest::newRow("plain http") << withUrl(QStringLiteral("http://localhost/pay?token=abc")) << unsafe;
        QTest::newRow("script") << withUrl(QStringLiteral("javascript:alert(1)")) << unsafe;
        QTest::newRow("local file") << withUrl(QStringLiteral("file:///etc/passwd")) << unsafe;
        QTest::newRow("no host") << withUrl(QStringLiteral("https:///pay")) << unsafe;
    }

    void failures()
    {
        QFETCH(QJsonObject, rule);
        QFETCH(QString, expected);
        Fixture f;
        f.service.force(f.email, QLatin1String(script), rule);
        LogCapture log;
        f.vm.requestCreditUrl();
        QTRY_VERIFY_WITH_TIMEOUT(!f.vm.loading(), 10000);
        QCOMPARE(f.vm.lastError(), expected);
        // The error starts empty and is set once, so exactly one change is seen and no address is
        // handed out.
        QCOMPARE(f.lastErrorChanged.size(), 1);
        QCOMPARE(f.ready.size(), 0);
        QCOMPARE(log.count(QStringLiteral("token=abc")), 0);
    }

    // The old error disappears as soon as the user tries again.
    void retryClearsTheErrorAtOnce()
    {
        Fixture f;
        // "times": 1 limits the forced KO to the first request, so the retry gets a normal
        // address.
        f.service.force(f.email, QLatin1String(script),
                        {{QStringLiteral("body"), QStringLiteral("KO")}, {QStringLiteral("times"), 1}});
        f.vm.requestCreditUrl();
        QTRY_COMPARE_WITH_TIMEOUT(f.vm.lastError(),
                              QStringLiteral("The payment page could not be prepared. Please try again later."), 10000);

        f.lastErrorChanged.clear();
        f.vm.requestCreditUrl();
        // The error is cleared when the request is made, before any reply. The successful reply
        // then causes no further error change.
        QCOMPARE(f.vm.lastError(), QString());
        QCOMPARE(f.lastErrorChanged.size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(f.ready.size(), 1, 10000);
        QCOMPARE(f.lastErrorChanged.size(), 1);
    }

    // With no session, a request does nothing: nothing goes out, and neither loading nor the error
    // signals.
    void nothingWithoutSession()
    {
        ztl::App app;
        BuyCreditVM& vm = *app.buyCredit();
        QSignalSpy loadingChanged(&vm, &BuyCreditVM::loadingChanged);
        QSignalSpy lastErrorChanged(&vm, &BuyCreditVM::lastErrorChanged);
        vm.requestCreditUrl();
        QVERIFY(!vm.loading());
        QCOMPARE(app.api()->inFlightCount(), 0);
        QCOMPARE(loadingChanged.size(), 0);
        QCOMPARE(lastErrorChanged.size(), 0);
    }

    // A payment link requested by a user who has signed out since is never opened, and its
    // late reply does not end the next user's request.
    void signOutWhileInFlight()
    {
        Fixture f;
        // The first reply is delayed 1200 ms and the next user's 2500 ms, so the stale reply
        // arrives while the new request is still pending. An in-flight count of 1 marks that
        // moment: loading must still be on and nothing handed out.
        f.service.force(f.email, QLatin1String(script), {{QStringLiteral("delayMs"), 1200}});
        f.vm.requestCreditUrl();
        QVERIFY(f.vm.loading());

        f.loadingChanged.clear();
        f.lastErrorChanged.clear();
        f.app.session()->clear();
        QVERIFY(!f.vm.loading());
        QCOMPARE(f.loadingChanged.size(), 1);
        QCOMPARE(f.vm.lastError(), QString());

        const QString next = f.service.createAccount(QStringLiteral("credit"));
        f.service.force(next, QLatin1String(script), {{QStringLiteral("delayMs"), 2500}});
        f.signIn(next);
        f.vm.requestCreditUrl();
        QVERIFY(f.vm.loading());

        QTRY_COMPARE_WITH_TIMEOUT(f.app.api()->inFlightCount(), 1, 10000);
        QVERIFY(f.vm.loading());
        QCOMPARE(f.ready.size(), 0);

        f.waitForReplies();
        QCOMPARE(f.ready.size(), 1);
        QCOMPARE(f.ready.at(0).at(0).toString(), paymentUrl(next));
        QVERIFY(!f.vm.loading());
    }

    // Only a secure page reaches the browser; the one no browser took stays for the user to copy
    // until one does.
    void onlyHttpsReachesTheBrowser_data()
    {
        // Each row is tried twice. First with no handler: an https address is kept as unopened and
        // signals once, and any other address is neither opened nor kept. Then inside a Browser:
        // https is opened and the unopened address is cleared, which is the second signal.
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << "https://localhost:8443/pay/checkout?token=abc" << true;
        QTest::newRow("upper-case scheme") << "HTTPS://localhost:8443/pay" << true;
        QTest::newRow("http") << "http://localhost:8443/pay" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("empty") << "" << false;
    }
    void onlyHttpsReachesTheBrowser()
    {
        QFETCH(QString, url);
        QFETCH(bool, opens);
        ztl::App app;
        BuyCreditVM& vm = *app.buyCredit();
        QSignalSpy unopened(&vm, &BuyCreditVM::unopenedUrlChanged);
        vm.openInBrowser(url);
        QCOMPARE(vm.unopenedUrl(), opens ? url : QString());
        QCOMPARE(unopened.size(), opens ? 1 : 0);
        {
            Browser browser;
            vm.openInBrowser(url);
            QCOMPARE(browser.opened.size(), opens ? 1 : 0);
            if (opens)
                QCOMPARE(browser.opened.first().toLower(), url.toLower());
        }
        QCOMPARE(vm.unopenedUrl(), QString());
        QCOMPARE(unopened.size(), opens ? 2 : 0);
    }

    // The payment page and the address no browser took are the user's: they go at sign-out, and
    // a new request forgets the last page.
    void theAddressesGoWithTheSession()
    {
        Fixture f;
        f.vm.requestCreditUrl();
        QTRY_COMPARE_WITH_TIMEOUT(f.ready.size(), 1, 10000);
        // No Browser exists here, so the address cannot be opened and is kept as unopened.
        // Sign-out then clears both addresses with one signal each.
        f.vm.openInBrowser(f.vm.paymentUrl());
        QCOMPARE(f.vm.unopenedUrl(), paymentUrl(f.email));
        QSignalSpy page(&f.vm, &BuyCreditVM::paymentUrlChanged);
        QSignalSpy unopened(&f.vm, &BuyCreditVM::unopenedUrlChanged);
        f.app.session()->clear();
        QCOMPARE(f.vm.paymentUrl(), QString());
        QCOMPARE(f.vm.unopenedUrl(), QString());
        QCOMPARE(page.size(), 1);
        QCOMPARE(unopened.size(), 1);

        const QString next = f.service.createAccount(QStringLiteral("credit"));
        f.signIn(next);
        f.vm.requestCreditUrl();
        QTRY_COMPARE_WITH_TIMEOUT(f.vm.paymentUrl(), paymentUrl(next), 10000);
        // A new request empties the shown payment address at once, before its reply. Waiting for
        // the reply keeps it from landing after the fixture is gone.
        f.vm.requestCreditUrl();
        QCOMPARE(f.vm.paymentUrl(), QString());
        f.waitForReplies();
    }

    // Signing out while the only request is pending leaves no address handed out, no loading and
    // no error once its reply comes back.
    void signOutAloneLeavesNothingOpen()
    {
        Fixture f;
        f.service.force(f.email, QLatin1String(script), {{QStringLiteral("delayMs"), 500}});
        f.vm.requestCreditUrl();
        f.app.session()->clear();
        f.waitForReplies();
        QCOMPARE(f.ready.size(), 0);
        QVERIFY(!f.vm.loading());
        QCOMPARE(f.vm.lastError(), QString());
    }
};

// Runs without a GUI application object. The moc include is needed because the Q_OBJECT classes
// are declared in this source file.
QTEST_GUILESS_MAIN(TestBuyCreditVM)
#include "tst_buycreditvm.moc"

/*
 * Exercises LoyaltyVM against a ServiceDouble. Each test builds a Fixture that creates an account
 * on the double, signs it in through the App's session, and spies on the view model's signals.
 * Tests drive loadInfo, loadLogs and submitReferral, and use force to shape the double's replies
 * for each account and script by delay, body, json or status. They wait on the busy flags or the
 * API client's in-flight count, then check the parsed total, the history rows, the error text, the
 * referral outcome and the requests the double recorded. The sign-out tests clear the session
 * mid-request and check that the earlier account's replies change nothing.
 */
#include "api/ZtlApiClient.h"
#include "api/ZtlSession.h"
#include "app/App.h"
#include "viewmodels/LoyaltyVM.h"

#include "tests/api/ServiceDouble.h"
#include "tests/support/LogCapture.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using ztl::LoyaltyVM;

namespace {

// Script names serve as keys both for force, which shapes a reply, and for requests, which reads
// back what was sent.
const char* const infoScript = "get_loyalty.php";
const char* const logsScript = "get_loyalty_logs.php";
const char* const referralScript = "api_referral.php";
// Expected referral text when the service answers with an error status and no message.
const char* const failureText = "Referral submission failed. Check the email and try again.";
// Expected referral text whenever a reply leaves it unknown whether the referral was recorded.
const QString unknownText = QStringLiteral(
    "The service's reply did not say whether your referral was recorded. Check your points again "
    "later before sending it again.");

// Builds one history entry with the four fields the tests expect to be read. points is a
// QJsonValue so that a case can send a number, a fraction or text.
QJsonObject row(const QJsonValue& points, const QString& reasonfr, const QString& reason,
                const QString& datetime = QStringLiteral("2026-11-02 09:30:00"))
{
    return {{QStringLiteral("Datetime"), datetime},
            {QStringLiteral("pointsupdate"), points},
            {QStringLiteral("reasonfr"), reasonfr},
            {QStringLiteral("reason"), reason}};
}

} // namespace

class TestLoyaltyVM : public QObject
{
    Q_OBJECT

private:
    // Members initialize in declaration order. vm, the model tester and the spies all bind to the
    // loyalty view model of app, which is declared first. service must precede email, whose
    // initializer calls it. Spies are destroyed before app because destruction runs in reverse
    // order.
    struct Fixture
    {
        ztl::App app;
        LoyaltyVM& vm = *app.loyalty();
        // Checks the logs model's consistency on every change for the fixture's whole life.
        // Failures are reported through QtTest, so they fail the running test.
        QAbstractItemModelTester tester{vm.logsModel(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest};
        ServiceDouble service;
        QString email;
        QSignalSpy infoChanged{&vm, &LoyaltyVM::infoChanged};
        QSignalSpy loadingChanged{&vm, &LoyaltyVM::loadingChanged};
        QSignalSpy lastErrorChanged{&vm, &LoyaltyVM::lastErrorChanged};
        QSignalSpy referralChanged{&vm, &LoyaltyVM::referralResultChanged};

        // fields seed the double's account, for example a loyalty object or loyaltyLogs. With
        // none, the tests expect 120 points and three history rows.
        explicit Fixture(const QJsonObject& fields = {})
            : email(service.createAccount(QStringLiteral("loyalty"), fields))
        {
            // Every load and referral in these tests needs a saved session. After a clear,
            // signOutEmptiesTotalAndHistory shows that nothing is sent.
            signIn();
        }

        // Also called after a sign-out to put the same account back. Saving a session starts no
        // load by itself.
        void signIn()
        {
            ztl::SessionData data;
            data.email = email;
            data.password = QStringLiteral("pw-loyalty");
            app.session()->save(data);
        }

        void waitForReplies() { QTRY_COMPARE_WITH_TIMEOUT(app.api()->inFlightCount(), 0, 10000); }

        QAbstractItemModel* logs() const { return vm.logsModel(); }

        // Reads one cell of column 0. A row past the end gives an invalid index, and therefore an
        // invalid QVariant.
        QVariant at(int r, int role) const { return logs()->data(logs()->index(r, 0), role); }

        void refer(const QString& sponsor)
        {
            vm.submitReferral(sponsor);
            // Checked right after the call: the flag must rise synchronously. A blank sponsor is
            // turned away without raising it, as referralGuards shows.
            QVERIFY(vm.submittingReferral());
            QTRY_VERIFY_WITH_TIMEOUT(!vm.submittingReferral(), 10000);
        }
    };

private Q_SLOTS:
    // Roles 257, 258 and 259 are Qt::UserRole + 1, + 2 and + 3. Before any load the model is
    // empty, so row 0 yields an invalid value.
    void roleNames()
    {
        ztl::App app;
        LoyaltyVM& vm = *app.loyalty();
        const QHash<int, QByteArray> expected{{257, "datetime"}, {258, "points"}, {259, "reason"}};
        QCOMPARE(vm.logsModel()->roleNames(), expected);
        QCOMPARE(vm.logsModel()->rowCount(), 0);
        QVERIFY(!vm.logsModel()->data(vm.logsModel()->index(0, 0), 257).isValid());
    }

    // The page asks for the total and the history together; each is sent once, and the busy
    // flag stays up until the slower of the two has answered.
    void loadsTotalAndHistory()
    {
        // The entries are, in order: a negative total as text, a fraction, unreadable text, a
        // whole number, and an element that is not an object. The test expects five rows in the
        // same order. The fraction and the unreadable text show 0 points. reasonfr is used when it
        // is non-empty, otherwise reason. The non-object element gives an empty datetime and 0
        // points.
        const QJsonArray rows{
            row(QStringLiteral("-50"), QString(), QStringLiteral("Call credit"),
                QStringLiteral("2026-12-01 10:00:00")),
            row(12.5, QStringLiteral("Parrainage"), QStringLiteral("Referral")),
            row(QStringLiteral("abc"), QString(), QString()),
            row(30, QStringLiteral("Bonus"), QString()),
            QStringLiteral("not an entry"),
        };
        Fixture f({{QStringLiteral("loyalty"),
                    QJsonObject{{QStringLiteral("points"), 120},
                                {QStringLiteral("expirationdate"), QStringLiteral("2027-03-31")}}},
                   {QStringLiteral("loyaltyLogs"), rows}});
        // Only the history reply is held back, by 700 ms. The total arrives first, and loading
        // must stay up in between.
        f.service.force(f.email, logsScript, {{QStringLiteral("delayMs"), 700}});
        LogCapture log;

        f.vm.loadInfo();
        f.vm.loadLogs();
        f.vm.loadInfo();
        f.vm.loadLogs();
        QVERIFY(f.vm.loading());
        QCOMPARE(f.loadingChanged.size(), 1);

        QTRY_COMPARE_WITH_TIMEOUT(f.infoChanged.size(), 1, 10000);
        QCOMPARE(f.vm.points(), QStringLiteral("120"));
        QCOMPARE(f.vm.expirationDate(), QStringLiteral("2027-03-31"));
        QVERIFY(f.vm.loading());
        // The history reply is still held, so no rows have been applied yet.
        QCOMPARE(f.logs()->rowCount(), 0);

        QTRY_VERIFY_WITH_TIMEOUT(!f.vm.loading(), 10000);
        // The second emission is the fall after the slower reply, not one emission per reply.
        QCOMPARE(f.loadingChanged.size(), 2);
        QCOMPARE(f.logs()->rowCount(), 5);
        QCOMPARE(f.at(0, 257).toString(), QStringLiteral("2026-12-01 10:00:00"));
        QCOMPARE(f.at(0, 258), QVariant(-50));
        QCOMPARE(f.at(0, 259).toString(), QStringLiteral("Call credit"));
        QCOMPARE(f.at(1, 258), QVariant(0));
        QCOMPARE(f.at(1, 259).toString(), QStringLiteral("Parrainage"));
        QCOMPARE(f.at(2, 258), QVariant(0));
        QCOMPARE(f.at(2, 259).toString(), QString());
        QCOMPARE(f.at(3, 258), QVariant(30));
        QCOMPARE(f.at(4, 257).toString(), QString());
        QCOMPARE(f.at(4, 258), QVariant(0));
        // Role 260 is past the three named roles, so it yields nothing.
        QVERIFY(!f.at(0, 260).isValid());
        // The log counts all five rows, including the entry that was not an object.
        QCOMPARE(log.count(QStringLiteral("ztl.loyalty: loaded 5 loyalty log entries")), 1);

        QCOMPARE(f.service.requests(f.email, infoScript).size(), 1);
        QCOMPARE(f.service.requests(f.email, logsScript).size(), 1);
        QCOMPARE(f.vm.lastError(), QString());
    }

    // Cases pin how the total and expiry are read. Text points are kept exactly as sent, and a
    // fraction prints as 12.5. A missing or empty total reads "0". An expirationdate that is a
    // number, not text, leaves the expiry empty.
    void totalParsing_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("points");
        QTest::addColumn<QString>("expiry");

        QTest::newRow("number") << QJsonObject{{"points", 120}, {"expirationdate", "2027-01-31"}}
                                << "120" << "2027-01-31";
        QTest::newRow("text kept as sent") << QJsonObject{{"points", "1 250"}} << "1 250" << "";
        QTest::newRow("fraction") << QJsonObject{{"points", 12.5}} << "12.5" << "";
        QTest::newRow("missing") << QJsonObject{{"status", "ok"}} << "0" << "";
        QTest::newRow("empty") << QJsonObject{{"points", ""}} << "0" << "";
        QTest::newRow("expiry as a number") << QJsonObject{{"points", 5}, {"expirationdate", 20270131}}
                                            << "5" << "";
    }

    void totalParsing()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(QString, points);
        QFETCH(QString, expiry);
        Fixture f;
        f.service.force(f.email, infoScript, {{QStringLiteral("json"), reply}});
        f.vm.loadInfo();
        // One infoChanged per successful load, emitted once the reply has been applied.
        QTRY_COMPARE_WITH_TIMEOUT(f.infoChanged.size(), 1, 10000);
        QCOMPARE(f.vm.points(), points);
        QCOMPARE(f.vm.expirationDate(), expiry);
    }

    // The history list is found in three places: as a top-level array, under "logs", or under
    // "get_loyalty_logs" when "logs" is empty or not an array. An object with neither gives no
    // rows. The reason column shows which list was taken; for example, "two" comes from reason
    // because that entry's reasonfr is empty.
    void historyShapes_data()
    {
        QTest::addColumn<QJsonDocument>("reply");
        QTest::addColumn<QStringList>("reasons");

        const QJsonArray one{row(1, QStringLiteral("un"), QString())};
        const QJsonArray two{row(1, QString(), QStringLiteral("two")), row(2, QStringLiteral("deux"), QString())};
        QTest::newRow("top-level array") << QJsonDocument(two) << QStringList{"two", "deux"};
        QTest::newRow("logs member") << QJsonDocument(QJsonObject{{"logs", one}}) << QStringList{"un"};
        QTest::newRow("empty logs, script-named member")
            << QJsonDocument(QJsonObject{{"logs", QJsonArray()}, {"get_loyalty_logs", two}})
            << QStringList{"two", "deux"};
        QTest::newRow("logs not a list")
            << QJsonDocument(QJsonObject{{"logs", "none"}, {"get_loyalty_logs", one}})
            << QStringList{"un"};
        QTest::newRow("neither") << QJsonDocument(QJsonObject{{"status", "ok"}}) << QStringList();
    }

    void historyShapes()
    {
        QFETCH(QJsonDocument, reply);
        QFETCH(QStringList, reasons);
        Fixture f;
        // The document is sent as the raw body text with a JSON content type. This way a top-level
        // array can be served as well as an object.
        const QString body = QString::fromUtf8(reply.toJson(QJsonDocument::Compact));
        f.service.force(f.email, logsScript,
                        {{QStringLiteral("body"), body},
                         {QStringLiteral("contentType"), QStringLiteral("application/json")}});
        f.vm.loadLogs();
        QTRY_VERIFY_WITH_TIMEOUT(!f.vm.loading(), 10000);
        QStringList shown;
        for (int r = 0; r < f.logs()->rowCount(); ++r)
            shown << f.at(r, 259).toString();
        QCOMPARE(shown, reasons);
    }

    // A failed load reports the service's message, else its code, and keeps what was shown.
    void failures_data()
    {
        // The rule is applied to both scripts. expected is the lastError text after either load
        // fails.
        QTest::addColumn<QJsonObject>("rule");
        QTest::addColumn<QString>("expected");

        // A plain "KO" body falls back to the generic sentence, and so does a status reply with no
        // message.
        QTest::newRow("plain KO") << QJsonObject{{"body", "KO"}}
                                  << "Your loyalty points could not be loaded. Please try again later.";
        QTest::newRow("status with message")
            << QJsonObject{{"json", QJsonObject{{"status", "error"}, {"message", "Loyalty is closed"}}}}
            << "Loyalty is closed";
        QTest::newRow("status without message")
            << QJsonObject{{"json", QJsonObject{{"status", "Failed"}}}}
            << "Your loyalty points could not be loaded. Please try again later.";
        // An unreadable body is expected verbatim as the error, not the generic sentence.
        QTest::newRow("unreadable") << QJsonObject{{"body", "Fatal error"}} << "Fatal error";
    }

    void failures()
    {
        QFETCH(QJsonObject, rule);
        QFETCH(QString, expected);
        Fixture f;
        f.vm.loadInfo();
        f.vm.loadLogs();
        QTRY_VERIFY_WITH_TIMEOUT(!f.vm.loading(), 10000);
        // A successful first load with the defaults (120 points, three rows) gives the failure
        // something to keep.
        QCOMPARE(f.vm.points(), QStringLiteral("120"));
        QCOMPARE(f.logs()->rowCount(), 3);

        f.service.force(f.email, infoScript, rule);
        f.service.force(f.email, logsScript, rule);
        // Only the total is reloaded. loading falls once its failure has been handled.
        f.vm.loadInfo();
        QTRY_VERIFY_WITH_TIMEOUT(!f.vm.loading(), 10000);
        QCOMPARE(f.vm.lastError(), expected);
        QCOMPARE(f.vm.points(), QStringLiteral("120"));
        // The count stays at 1, from the first load. A failed load emits no infoChanged.
        QCOMPARE(f.infoChanged.size(), 1);

        f.lastErrorChanged.clear();
        f.vm.loadLogs();
        // Starting a load clears lastError at once. With the error set again on failure, that
        // makes the two emissions counted below.
        QCOMPARE(f.vm.lastError(), QString());
        QTRY_VERIFY_WITH_TIMEOUT(!f.vm.loading(), 10000);
        QCOMPARE(f.vm.lastError(), expected);
        QCOMPARE(f.lastErrorChanged.size(), 2);
        // The failed history reload leaves the three earlier rows in place.
        QCOMPARE(f.logs()->rowCount(), 3);
    }

    void referral_data()
    {
        QTest::addColumn<QJsonObject>("rule"); // empty: the service's own answer
        QTest::addColumn<bool>("knownSponsor");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("ok");

        // Wraps a JSON reply body in a force rule, so a row can state the service's answer
        // directly.
        auto reply = [](const QJsonObject& json) { return QJsonObject{{"json", json}}; };
        // With no rule the double answers on its own. It registers a known sponsor and reports an
        // unknown one as not found.
        QTest::newRow("accepted by the service") << QJsonObject() << true << "Referral registered" << true;
        QTest::newRow("unknown sponsor") << QJsonObject() << false << "Sponsor account not found"
                                         << false;
        // An upper-case status still counts as success. With no message, the program's own success
        // sentence is shown.
        QTest::newRow("upper-case success, no message")
            << reply({{"status", "SUCCESS"}}) << true << "Referral submitted successfully." << true;
        QTest::newRow("ok with message") << reply({{"status", "ok"}, {"message", "Merci !"}}) << true
                                         << "Merci !" << true;
        // An error status with no message shows the fixed failure sentence.
        QTest::newRow("error, no message") << reply({{"status", "error"}}) << true << failureText << false;
        // A reply that says neither yes nor no is no refusal either: whether the referral was
        // recorded is not known.
        // A word alone is no message for people: only the sentence of the program's own.
        QTest::newRow("no status") << reply({{"message", "Noted"}}) << true << unknownText << false;
        // A status other than success, ok or error is treated like a missing one: the outcome is
        // unknown.
        QTest::newRow("submitted is not success here")
            << reply({{"status", "submitted"}}) << true << unknownText << false;
        // A message with an unknown outcome is shown on its own line, above the unknown-outcome
        // sentence.
        QTest::newRow("submitted with message")
            << reply({{"status", "submitted"}, {"message", "Pending review"}}) << true
            << QStringLiteral("Pending review\n") + unknownText << false;
        // A success body carried by HTTP status 500 is not taken as success.
        QTest::newRow("success on 500") << QJsonObject{{"status", 500}, {"json", QJsonObject{{"status", "success"}}}}
                                        << true << unknownText << false;
        QTest::newRow("error page") << QJsonObject{{"http500", true}} << true << unknownText << false;
        // A plain "KO" body is shown as its own text, and the referral counts as failed.
        QTest::newRow("plain KO") << QJsonObject{{"body", "KO"}} << true << "KO" << false;
    }

    void referral()
    {
        QFETCH(QJsonObject, rule);
        QFETCH(bool, knownSponsor);
        QFETCH(QString, expected);
        QFETCH(bool, ok);
        Fixture f;
        // The unknown sponsor's address is built from the new account's email, so it differs for
        // each account the double creates.
        const QString sponsor = knownSponsor ? f.service.createAccount(QStringLiteral("loyalty"))
                                             : QStringLiteral("nobody-%1@vm.test").arg(f.email.left(20));
        if (!rule.isEmpty())
            f.service.force(f.email, referralScript, rule);

        f.refer(QStringLiteral("  ") + sponsor + QStringLiteral("\t"));
        QCOMPARE(f.vm.referralResult(), expected);
        QCOMPARE(f.vm.referralOk(), ok);
        QCOMPARE(f.referralChanged.size(), 1);

        const QJsonArray sent = f.service.requests(f.email, referralScript);
        QCOMPARE(sent.size(), 1);
        // The double records each request with its form fields. email_parrain carries the sponsor,
        // and email_beneficiaire carries the signed-in user.
        const QJsonObject fields = sent.at(0).toObject().value(QStringLiteral("fields")).toObject();
        QCOMPARE(fields.value(QStringLiteral("email_parrain")).toString(), sponsor);
        QCOMPARE(fields.value(QStringLiteral("email_beneficiaire")).toString(), f.email);
    }

    void referralGuards()
    {
        Fixture f;
        const QString sponsor = f.service.createAccount(QStringLiteral("loyalty"));
        // The 400 ms delay keeps the first referral in flight while the second call is made.
        f.service.force(f.email, referralScript, {{QStringLiteral("delayMs"), 400}});
        f.vm.submitReferral(sponsor);
        f.vm.submitReferral(sponsor);
        QTRY_VERIFY_WITH_TIMEOUT(!f.vm.submittingReferral(), 10000);
        QVERIFY(f.vm.referralOk());
        // The second submitReferral, made while the first was pending, sent nothing.
        QCOMPARE(f.service.requests(f.email, referralScript).size(), 1);

        // A blank sponsor sends nothing and leaves the last outcome in place.
        f.referralChanged.clear();
        f.vm.submitReferral(QStringLiteral(" \t "));
        QVERIFY(!f.vm.submittingReferral());
        // "Referral registered" is the double's own answer to the first, successful referral.
        QCOMPARE(f.vm.referralResult(), QStringLiteral("Referral registered"));
        QCOMPARE(f.referralChanged.size(), 0);

        // Clearing twice emits only once: the second clear finds nothing to take away. It also
        // resets referralOk to false.
        f.vm.clearReferralResult();
        f.vm.clearReferralResult();
        QCOMPARE(f.vm.referralResult(), QString());
        QVERIFY(!f.vm.referralOk());
        QCOMPARE(f.referralChanged.size(), 1);
    }

    // Nothing of one user is left for the next; the next loads nothing until the page asks.
    void signOutEmptiesTotalAndHistory()
    {
        Fixture f;
        f.vm.loadInfo();
        f.vm.loadLogs();
        QTRY_VERIFY_WITH_TIMEOUT(!f.vm.loading(), 10000);
        // The referral is made to fail so that a referral outcome exists for the sign-out to
        // clear.
        f.service.force(f.email, referralScript, {{QStringLiteral("body"), QStringLiteral("KO")}});
        f.refer(QStringLiteral("someone@vm.test"));
        // The "KO" has the session's password put to the service once more.
        QTRY_COMPARE_WITH_TIMEOUT(f.app.api()->inFlightCount(), 0, 10000);
        f.infoChanged.clear();

        // Clearing the session resets everything synchronously: one infoChanged, an empty total
        // and expiry, no rows, no referral result.
        f.app.session()->clear();
        QCOMPARE(f.infoChanged.size(), 1);
        QCOMPARE(f.vm.points(), QString());
        QCOMPARE(f.vm.expirationDate(), QString());
        QCOMPARE(f.logs()->rowCount(), 0);
        QCOMPARE(f.vm.referralResult(), QString());

        // With no session, the loads and the referral send nothing and raise no flag.
        f.vm.loadInfo();
        f.vm.loadLogs();
        f.vm.submitReferral(QStringLiteral("someone@vm.test"));
        QVERIFY(!f.vm.loading());
        QVERIFY(!f.vm.submittingReferral());
        QCOMPARE(f.app.api()->inFlightCount(), 0);

        // Signing in again starts no load. The total was still requested only once, before the
        // sign-out.
        f.signIn();
        QCOMPARE(f.app.api()->inFlightCount(), 0);
        QCOMPARE(f.infoChanged.size(), 1);
        QCOMPARE(f.service.requests(f.email, infoScript).size(), 1);
    }

    // Sign-out ends the waits, so the next user's first load goes out at once; the last user's
    // total and history still on their way are dropped, whether they arrive first or last.
    void aReplyForASignedOutAccountShowsNothing()
    {
        // 777 points and a Bonus row are seeded for the first account. Neither may ever appear,
        // since their replies arrive after the sign-out.
        Fixture f({{QStringLiteral("loyalty"), QJsonObject{{QStringLiteral("points"), 777}}},
                   {QStringLiteral("loyaltyLogs"), QJsonArray{row(30, QStringLiteral("Bonus"),
                                                                   QString())}}});
        f.service.force(f.email, infoScript, {{QStringLiteral("delayMs"), 300}});
        f.service.force(f.email, logsScript, {{QStringLiteral("delayMs"), 300}});
        f.vm.loadInfo();
        f.vm.loadLogs();
        // The clear ends the waits at once, even though both replies are still held for 300 ms.
        f.app.session()->clear();
        QVERIFY(!f.vm.loading());

        // The next account has the double's default total of 120 points.
        const QString next = f.service.createAccount(QStringLiteral("loyalty"));
        // The next user's total is held for 1200 ms and their history fails at once. The old
        // replies therefore land while the new total is still pending.
        f.service.force(next, infoScript, {{QStringLiteral("delayMs"), 1200}});
        f.service.force(next, logsScript, {{QStringLiteral("body"), QStringLiteral("KO")}});
        ztl::SessionData data;
        data.email = next;
        data.password = QStringLiteral("pw-loyalty");
        f.app.session()->save(data);
        f.infoChanged.clear();
        f.vm.loadInfo();
        f.vm.loadLogs();
        QVERIFY(f.vm.loading());
        // One request in flight means the old replies and the new failed history are done, and
        // only the next user's total remains. No infoChanged has fired, so the old 777 was not
        // shown.
        QTRY_COMPARE_WITH_TIMEOUT(f.app.api()->inFlightCount(), 1, 10000);
        QVERIFY(f.vm.loading());
        QCOMPARE(f.infoChanged.size(), 0);
        QCOMPARE(f.logs()->rowCount(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!f.vm.loading(), 10000);
        QCOMPARE(f.infoChanged.size(), 1);
        QCOMPARE(f.vm.points(), QStringLiteral("120"));
        // Both the old history and the next user's failed history leave the model empty.
        QCOMPARE(f.logs()->rowCount(), 0);
        // Each script was asked once for the next account. Its loads were not held back behind the
        // old ones.
        QCOMPARE(f.service.requests(next, infoScript).size(), 1);
        QCOMPARE(f.service.requests(next, logsScript).size(), 1);
    }

    // A referral on its way at sign-out neither reports to the next user nor holds back the
    // next user's own referral.
    void aReferralOfASignedOutAccountReportsNothing()
    {
        Fixture f;
        // The old referral's success message is held for 400 ms. The test checks that this message
        // never reaches the next user.
        f.service.force(f.email, referralScript,
                        {{QStringLiteral("delayMs"), 400},
                         {QStringLiteral("json"), QJsonObject{{"status", "success"},
                                                              {"message", "Referral of the last user"}}}});
        f.vm.submitReferral(QStringLiteral("sponsor@vm.test"));
        f.app.session()->clear();
        // The clear drops the submitting flag at once.
        QVERIFY(!f.vm.submittingReferral());

        const QString next = f.service.createAccount(QStringLiteral("loyalty"));
        // The next user's reply is held for 1200 ms, longer than the old one. The old reply
        // therefore arrives first.
        f.service.force(next, referralScript,
                        {{QStringLiteral("delayMs"), 1200},
                         {QStringLiteral("json"), QJsonObject{{"status", "error"},
                                                              {"message", "Referral of the next user"}}}});
        ztl::SessionData data;
        data.email = next;
        data.password = QStringLiteral("pw-loyalty");
        f.app.session()->save(data);
        f.referralChanged.clear();
        f.vm.submitReferral(QStringLiteral("sponsor@vm.test"));
        QVERIFY(f.vm.submittingReferral());
        // One request in flight means the old reply has come back. The next user's result is still
        // empty and their flag is still up.
        QTRY_COMPARE_WITH_TIMEOUT(f.app.api()->inFlightCount(), 1, 10000);
        QVERIFY(f.vm.submittingReferral());
        QCOMPARE(f.vm.referralResult(), QString());
        QTRY_VERIFY_WITH_TIMEOUT(!f.vm.submittingReferral(), 10000);
        QCOMPARE(f.vm.referralResult(), QStringLiteral("Referral of the next user"));
        // Only the next user's own message was reported, with exactly one signal.
        QCOMPARE(f.referralChanged.size(), 1);
    }
};

// Runs the test slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestLoyaltyVM)
#include "tst_loyaltyvm.moc"

/*
 * Qt Test cases for the SMS view model of the App, run against an in-process service double that
 * each test can force to answer a script with a chosen body, status, delay, reset or redirect.
 * Most tests build a Fixture, which creates a fresh account on the double and saves a signed-in
 * session for it. They then call reload, send, remove or the held-question slots, and read the
 * results through role names, lastError, signals and the double's log of requests. The data-driven
 * cases pair a forced reply with the exact sentence the user must see. Order matters throughout: a
 * rule is forced before the call it should affect, and each wait ends only once the loading or
 * sending flag and the client's in-flight count have settled.
 */
#include "api/ZtlApiClient.h"
#include "api/ZtlSession.h"
#include "app/App.h"
#include "viewmodels/AirtimeVM.h"
#include "viewmodels/UnconfirmedPurchases.h"
#include "viewmodels/SmsVM.h"

#include "tests/api/ServiceDouble.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ReplyShapes.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using ztl::SmsVM;

namespace {

// Looks a role up by its name in roleNames(), so tests depend on names rather than numbers. A name
// the model lacks makes QHash::key return its default of 0, and the display role of column 0 is
// read instead.
QString textAt(const QAbstractItemModel& model, int row, const char* role)
{
    return model.data(model.index(row, 0), model.roleNames().key(role)).toString();
}

// Collects one role over every row in row order, so comparing with a QStringList checks both the
// values and their order. An empty model gives an empty list.
QStringList column(const QAbstractItemModel& model, const char* role)
{
    QStringList values;
    for (int row = 0; row < model.rowCount(); ++row)
        values << textAt(model, row, role);
    return values;
}

// Expected sentences live here once, so data rows and assertions compare exactly the same text.
// This one answers the service's failure word, matched whatever its case or surrounding spaces.
const char* const balanceText = "We couldn't send your SMS. Please check the recipient number and "
                                "your Zentaloop balance, then try again.";
// A send that went out and got no reply: the service may have sent it.
const char* const unknownText = "No reply came from the service, so your SMS may have been sent. "
                                "Check the SMS list before sending it again.";
// Shown when a JSON reply says the send failed but gives no usable words: no message, a message
// that is only the failure word, or a status word such as pending.
const char* const genericText = "Couldn't send the SMS. Please try again in a moment.";
// A reply came and did not say whether the SMS went: the service may have sent it.
const char* const unconfirmedText = "The service's reply did not confirm your SMS, so it may have "
                                    "been sent. Check the SMS list before sending it again.";

} // namespace

// Each private slot is one test case. A slot with a _data twin runs once per row that twin adds,
// and QFETCH reads the row's columns.
class TestSmsVM : public QObject
{
    Q_OBJECT

private:
    // The App and the view model, signed in as a fresh account of the service double.
    struct Fixture
    {
        // Declared first so it is built before the reference and the tester that point into it,
        // and destroyed after them, since members are built in declaration order.
        ztl::App app;
        SmsVM& vm = *app.sms();
        // Checks the model's consistency for the fixture's whole life, including row counts,
        // indexes and the reset and remove signals. Any breach becomes a failure of the running
        // case.
        QAbstractItemModelTester tester{&vm, QAbstractItemModelTester::FailureReportingMode::QtTest};
        ServiceDouble service;
        // Set from service.createAccount in the constructor, which works only because service is
        // declared above it.
        QString email;

        // fields seed the new account on the double, such as a balance of 5 for tests that send.
        // Saving the session signs the App in; tests still call reload to read the rows.
        explicit Fixture(const QJsonObject& fields = {})
            : email(service.createAccount(QStringLiteral("sms"), fields))
        {
            ztl::SessionData data;
            data.email = email;
            data.password = QStringLiteral("pw-sms");
            app.session()->save(data);
        }

        // Requires a signed-in session and no reload already running; otherwise reload() starts
        // nothing and the loading check fails. A failing QVERIFY here returns only from this
        // helper, but the failure is still recorded for the case.
        void reload()
        {
            vm.reload();
            QVERIFY(vm.loading());
            QTRY_VERIFY_WITH_TIMEOUT(!vm.loading(), 10000);
        }

        // Saves a session for an account that already exists on the double, with the password the
        // constructor uses. It leaves email untouched, so callers that switch accounts set email
        // themselves.
        void signIn(const QString& account)
        {
            ztl::SessionData data;
            data.email = account;
            data.password = QStringLiteral("pw-sms");
            app.session()->save(data);
        }

        // Counts the sms.php requests the double logged for the current email, so after a switch
        // of account it counts only that account's sends.
        int sent() { return int(service.requests(email, QStringLiteral("sms.php")).size()); }

        // Sends and waits until the send has ended, with a reply or with a question.
        void send(const QString& destination)
        {
            // sending must rise at once. The final wait for a zero in-flight count ensures that
            // requests the send led to have also ended before the caller checks anything.
            vm.send(destination, QStringLiteral("hello"));
            QVERIFY(vm.sending());
            QTRY_VERIFY_WITH_TIMEOUT(!vm.sending(), 10000);
            QTRY_COMPARE_WITH_TIMEOUT(app.api()->inFlightCount(), 0, 10000);
        }
    };

private Q_SLOTS:
    // Pins the exact role numbers and names, since the page reads rows by these names. Adding,
    // renaming or renumbering a role fails here.
    void rolesAreTheInterfaceOfThePage()
    {
        ztl::App app;
        SmsVM& vm = *app.sms();
        const QHash<int, QByteArray> expected = {{257, "smsId"}, {258, "destination"}, {259, "body"},
                                                 {260, "status"}, {261, "direction"}, {262, "date"},
                                                 {263, "price"}};
        QCOMPARE(vm.roleNames(), expected);
    }

    // A fresh account on the double holds two SMS. They are read back in the service's order, with
    // every field as text.
    void reloadReadsTheServiceRows()
    {
        Fixture f;
        LogCapture log;
        // Exactly one modelReset shows that the rows are replaced as a whole rather than row by
        // row.
        QSignalSpy resets(&f.vm, &QAbstractItemModel::modelReset);
        f.reload();
        QCOMPARE(resets.size(), 1);
        QCOMPARE(f.vm.lastError(), QString());
        QCOMPARE(f.vm.rowCount(), 2);
        QCOMPARE(column(f.vm, "smsId"), QStringList({"9001", "9002"}));
        QCOMPARE(column(f.vm, "destination"), QStringList({"+33612345678", "+221771234567"}));
        QCOMPARE(column(f.vm, "body"),
                 QStringList({"On my way, see you at 8", QStringLiteral("Bien reçu, merci !")}));
        QCOMPARE(column(f.vm, "status"), QStringList({"Delivered", "Pending"}));
        QCOMPARE(column(f.vm, "date"), QStringList({"2024-05-02 14:03:11", "2024-05-03 09:41:52"}));
        QCOMPARE(column(f.vm, "price"), QStringList({"0.090", "0.140"}));
        QCOMPARE(column(f.vm, "direction"), QStringList({"out", "out"}));
        // The load is logged once, with the row count in the message.
        QCOMPARE(log.count(QStringLiteral("ztl.sms: loaded 2 SMS")), 1);
        // The list request carries the session's email and password as the login and password form
        // fields.
        const QJsonObject fields =
            f.service.requests(f.email, QStringLiteral("get_sms.php")).at(0)[QLatin1String("fields")].toObject();
        QCOMPARE(fields.value(QLatin1String("login")).toString(), f.email);
        QCOMPARE(fields.value(QLatin1String("password")).toString(), QStringLiteral("pw-sms"));
    }

    // Each row feeds the list request a raw body and names one role to check. Together the rows
    // cover the shapes the parser accepts: a bare array, an array under get_sms, objects glued
    // together with no separator, numbers where text is expected, and the body taken from message.
    void replyRecords_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("bare array") << QByteArray(R"([{"id":"1"},{"id":"2"}])") << "smsId"
                                    << QStringList{"1", "2"};
        QTest::newRow("get_sms object") << QByteArray(R"({"get_sms":[{"id":"1"},{"id":"2"}]})")
                                        << "smsId" << QStringList{"1", "2"};
        QTest::newRow("records glued together")
            << QByteArray("{\"id\":\"1\"}{\"id\":\"2\"}\n") << "smsId" << QStringList{"1", "2"};
        // Numbers where text is expected become plain text: 42 becomes "42" and 0.5 becomes "0.5",
        // with no padding.
        QTest::newRow("numeric id") << QByteArray(R"([{"id":42}])") << "smsId" << QStringList{"42"};
        QTest::newRow("numeric price") << QByteArray(R"([{"prix":0.5}])") << "price" << QStringList{"0.5"};
        // Trace: an empty contenu gives m, a missing contenu gives n, a non-empty contenu c wins
        // over message, and a record with neither gives an empty body.
        QTest::newRow("body from message")
            << QByteArray(R"([{"contenu":"","message":"m"},{"message":"n"},{"contenu":"c","message":"m"},{}])")
            << "body" << QStringList{"m", "n", "c", ""};
        // direction is out for every record, whatever the record says.
        QTest::newRow("direction always out")
            << QByteArray(R"([{"direction":"in"},{}])") << "direction" << QStringList{"out", "out"};
        // Unlike a numeric id or price, a numeric destination is not turned into text; it becomes
        // empty.
        QTest::newRow("destination must be text")
            << QByteArray(R"([{"destination":33612345678}])") << "destination" << QStringList{""};
    }
    void replyRecords()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, role);
        QFETCH(QStringList, expected);
        Fixture f;
        // Replaces the double's answer to get_sms.php for this account with the raw body. The
        // UTF-8 bytes become a QString here.
        f.service.force(f.email, QStringLiteral("get_sms.php"), {{"body", QString::fromUtf8(body)}});
        f.reload();
        QCOMPARE(f.vm.lastError(), QString());
        QCOMPARE(column(f.vm, role.toLatin1().constData()), expected);
    }

    // Each rule is a forced reply that is not a usable list. expected is the sentence shown; an
    // empty expected stands for a network error whose text comes from the client.
    void aFailedReloadKeepsTheRows_data()
    {
        QTest::addColumn<QJsonObject>("rule");
        QTest::addColumn<QString>("expected");
        const QString notLoaded =
            QStringLiteral("Your messages could not be loaded. Please try again later.");
        QTest::newRow("no records") << QJsonObject{{"body", "KO"}} << notLoaded;
        QTest::newRow("unclosed object") << QJsonObject{{"body", R"({"id":"1")"}} << notLoaded;
        // Only a list replaces the rows.
        QTest::newRow("object without get_sms")
            << QJsonObject{{"json", QJsonObject{{"status", "ok"}}}} << notLoaded;
        // A 484 status is refused even with OK as the body, so the HTTP status counts before the
        // text.
        QTest::newRow("OK on HTTP 484") << QJsonObject{{"status", 484}, {"body", "OK"}} << notLoaded;
        QTest::newRow("connection reset") << QJsonObject{{"reset", true}} << QString();
        // The service's own list with a PHP notice after it, a list key that holds a word, a
        // redirect to a sign-in page and a status word alone: the rows stay and a sentence says
        // why.
        QTest::newRow("list followed by a PHP notice") << QJsonObject{{"phpNotice", true}} << notLoaded;
        QTest::newRow("list key holding a word")
            << QJsonObject{{"json", QJsonObject{{"get_sms", "maintenance"}}}} << notLoaded;
        // A redirect to another host ends in the loading sentence, not in a network error.
        QTest::newRow("redirect to another host")
            << QJsonObject{{"status", 302}, {"body", ""},
                           {"headers", QJsonObject{{"Location", "https://127.0.0.3:1/login"}}}}
            << notLoaded;
        QTest::newRow("a word alone") << QJsonObject{{"status", 403}, {"body", "Forbidden"}} << notLoaded;
    }
    void aFailedReloadKeepsTheRows()
    {
        QFETCH(QJsonObject, rule);
        QFETCH(QString, expected);
        Fixture f;
        f.reload();
        QCOMPARE(f.vm.rowCount(), 2);
        f.service.force(f.email, QStringLiteral("get_sms.php"), rule);
        // The spy starts after the first load, so it counts only the failed reload's resets, which
        // must be none.
        QSignalSpy resets(&f.vm, &QAbstractItemModel::modelReset);
        f.reload();
        QCOMPARE(resets.size(), 0);
        QCOMPARE(f.vm.rowCount(), 2);
        if (expected.isEmpty()) // why the network failed, in words of the program's own
            QVERIFY(f.vm.lastError().startsWith(QStringLiteral("Network error: ")));
        else
            QCOMPARE(f.vm.lastError(), expected);
    }

    // Two reloads in a row against a 300 ms delay give one request and one rise and fall of
    // loading, so a call while loading is dropped. After sign-out, reload does nothing at all.
    void reloadIsIgnoredWhileSignedOutOrLoading()
    {
        Fixture f;
        f.service.force(f.email, QStringLiteral("get_sms.php"), {{"delayMs", 300}});
        QSignalSpy loading(&f.vm, &SmsVM::loadingChanged);
        f.vm.reload();
        f.vm.reload();
        QTRY_VERIFY_WITH_TIMEOUT(!f.vm.loading(), 10000);
        // Two signals: loading true, then false. A second reload that really started would add
        // more.
        QCOMPARE(loading.size(), 2);

        f.app.session()->clear();
        f.vm.reload();
        QVERIFY(!f.vm.loading());
        QCOMPARE(loading.size(), 2);
        // One list request in all: neither the dropped second call nor the signed-out call reached
        // the service.
        QCOMPARE(f.service.requests(f.email, QStringLiteral("get_sms.php")).size(), 1);
    }

    // A send ends with sendCompleted(true) and is followed by a reload, which is how the new row
    // appears. The recorded events prove that order.
    void aSentMessageShowsUpAfterTheReload()
    {
        Fixture f({{"balance", 5}});
        f.reload();
        QStringList events;
        connect(&f.vm, &SmsVM::sendCompleted, this,
                [&events](bool ok) { events << QStringLiteral("sent %1").arg(ok); });
        connect(&f.vm, &SmsVM::loadingChanged, this,
                [&events, &f] { events << QStringLiteral("loading %1").arg(f.vm.loading()); });
        // The leading and trailing spaces and the characters & = % # must come back as typed, both
        // in the row and in the form field, so the message is neither trimmed nor altered by form
        // encoding.
        const QString message = QStringLiteral("  Tea & cake = 100%, #1  ");
        // The destination is typed with spaces and appears without them in the new row.
        f.vm.send(QStringLiteral("+33 6 11 22 33 44"), message);
        QVERIFY(f.vm.sending());
        // A second send while the first is still sending is dropped; the double logs only one
        // sms.php request.
        f.vm.send(QStringLiteral("+33611223344"), QStringLiteral("second"));
        QTRY_VERIFY_WITH_TIMEOUT(!f.vm.sending(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(events.size() == 3 && !f.vm.loading(), 10000);
        QCOMPARE(events, QStringList({"sent 1", "loading 1", "loading 0"}));
        // Three rows: the two seeded ones plus the new one, which is listed at row 0.
        QCOMPARE(f.vm.rowCount(), 3);
        QCOMPARE(textAt(f.vm, 0, "body"), message);
        QCOMPARE(textAt(f.vm, 0, "destination"), QStringLiteral("+33611223344"));

        const QJsonArray sent = f.service.requests(f.email, QStringLiteral("sms.php"));
        QCOMPARE(sent.size(), 1);
        // Each logged request keeps its form fields as ordered name and value pairs. The test pins
        // this order, and message is the fourth pair.
        const QJsonArray pairs = sent.at(0)[QLatin1String("pairs")].toArray();
        QStringList keys;
        for (const QJsonValue& pair : pairs)
            keys << pair.toArray().at(0).toString();
        QCOMPARE(keys, QStringList({"login", "password", "numero", "message", "language"}));
        QCOMPARE(pairs.at(3).toArray().at(1).toString(), message);
    }

    // With a slow reload already running, a completed send does not start a reload of its own; the
    // list is read once in total.
    void aSendWhileAReloadRunsStartsNoSecondReload()
    {
        Fixture f({{"balance", 5}});
        f.service.force(f.email, QStringLiteral("get_sms.php"), {{"delayMs", 1500}});
        f.vm.reload();
        QSignalSpy completed(&f.vm, &SmsVM::sendCompleted);
        f.vm.send(QStringLiteral("+33611223344"), QStringLiteral("hello"));
        QTRY_COMPARE_WITH_TIMEOUT(completed.size(), 1, 10000);
        // The send finishes within the reload's 1500 ms delay, so loading is still true here.
        QVERIFY(f.vm.loading());
        QTRY_VERIFY_WITH_TIMEOUT(!f.vm.loading(), 10000);
        QCOMPARE(f.service.requests(f.email, QStringLiteral("get_sms.php")).size(), 1);
    }

    // Maps each forced sms.php reply to the sentence the send ends with. A failure word or a JSON
    // failure status counts as a refusal. No reply at all gives unknownText. Any reply that is not
    // a clear answer gives unconfirmedText.
    void sendFailureTexts_data()
    {
        QTest::addColumn<QJsonObject>("rule");
        QTest::addColumn<QString>("expected");
        QTest::newRow("KO") << QJsonObject{{"body", "KO"}} << QString::fromUtf8(balanceText);
        QTest::newRow("ko lower case") << QJsonObject{{"body", " ko "}} << QString::fromUtf8(balanceText);
        QTest::newRow("connection lost after the send")
            << QJsonObject{{"reset", true}} << QString::fromUtf8(unknownText);
        // 8000 ms exceeds the 1000 ms charged timeout the test sets, so the client gives up and
        // the outcome is unknown.
        QTest::newRow("no reply in time") << QJsonObject{{"delayMs", 8000}} << QString::fromUtf8(unknownText);
        // A JSON error status with a message shows the service's words alone.
        QTest::newRow("server message")
            << QJsonObject{{"json", QJsonObject{{"status", "error"}, {"message", "Destination barred"}}}}
            << "Destination barred";
        // Whatever else came back may have come after the SMS went out.
        const QString unconfirmed = QString::fromUtf8(unconfirmedText);
        QTest::newRow("unreadable reply") << QJsonObject{{"body", "<b>Fatal error</b>"}}
                                          << unconfirmed;
        QTest::newRow("500 with JSON and no status")
            << QJsonObject{{"status", 500}, {"json", QJsonObject{{"error", "Internal Server Error"}, {"code", 500}}}}
            << unconfirmed;
        QTest::newRow("gateway page after the send") << QJsonObject{{"gateway", 502}, {"process", true}}
                                                     << unconfirmed;
        QTest::newRow("body cut off") << QJsonObject{{"cutOff", true}} << unconfirmed;
        QTest::newRow("silence after the headers") << QJsonObject{{"stallAfterHeaders", true}}
                                                   << unconfirmed;
        QTest::newRow("PHP notice after the reply") << QJsonObject{{"phpNotice", true}}
                                                    << unconfirmed;
        // A JSON string is shown as the service's words on a line of their own, before the
        // unconfirmed warning.
        QTest::newRow("the service's words as a JSON text")
            << QJsonObject{{"json", "Destination not reachable"}}
            << "Destination not reachable\n" + unconfirmed;
        // A message of kO matches the failure word case-insensitively. As a JSON message, though,
        // it gives the generic text, not the balance text.
        QTest::newRow("message KO")
            << QJsonObject{{"json", QJsonObject{{"status", "failed"}, {"message", "kO"}}}}
            << QString::fromUtf8(genericText);
        QTest::newRow("no message") << QJsonObject{{"json", QJsonObject{{"status", "failed"}}}}
                                    << QString::fromUtf8(genericText);
        QTest::newRow("a status word as the message")
            << QJsonObject{{"json", QJsonObject{{"status", "failed"}, {"message", "pending"}}}}
            << QString::fromUtf8(genericText);
        // The body is sent in Latin-1 with a matching charset, and the accented letter must come
        // out right, so the charset in the content type is honoured.
        QTest::newRow("refusal in ISO-8859-1")
            << QJsonObject{{"body", QStringLiteral(R"({"status":"failed","message":"Numéro non joignable"})")},
                           {"contentType", "application/json; charset=ISO-8859-1"},
                           {"encoding", "latin1"}}
            << QStringLiteral("Numéro non joignable");
        // A duplicated status key is treated as unclear rather than resolved to either value.
        QTest::newRow("status twice") << QJsonObject{{"body", R"({"status":"failed","status":"ok"})"}}
                                      << unconfirmed;
        // Not followed: the SMS may have been sent before the proxy answered.
        QTest::newRow("redirect after the send")
            << QJsonObject{{"status", 302}, {"body", ""}, {"process", true},
                           {"headers", QJsonObject{{"Location", ServiceDouble().origin()
                                                                    + "/api/androidv3/sms.php"}}}}
            << unconfirmed;
    }
    void sendFailureTexts()
    {
        QFETCH(QJsonObject, rule);
        QFETCH(QString, expected);
        Fixture f({{"balance", 5}});
        // Shortens the wait for a charged request to 1000 ms, so the slow-reply row times out
        // quickly; other rows answer well within it.
        f.app.api()->setChargedTimeoutMs(1000);
        f.service.force(f.email, QStringLiteral("sms.php"), rule);
        QSignalSpy completed(&f.vm, &SmsVM::sendCompleted);
        f.vm.send(QStringLiteral("+33611223344"), QStringLiteral("hello"));
        QTRY_COMPARE_WITH_TIMEOUT(completed.size(), 1, 10000);
        QCOMPARE(completed.at(0).at(0).toBool(), false);
        QVERIFY(!f.vm.sending());
        // The list the warning points to is read again, as after a success.
        const bool unknown = expected.contains(QLatin1String("may have been sent"));
        QTRY_VERIFY_WITH_TIMEOUT(!f.vm.loading(), 10000);
        QCOMPARE(f.service.requests(f.email, QStringLiteral("get_sms.php")).size(), unknown ? 1 : 0);
        QCOMPARE(f.vm.lastError(), expected);
    }

    // Every shape of reply, to the list and to a send: the rows are replaced only by a list, and
    // a send is refused only on the service's failure words; otherwise it may have been sent,
    // the warning says so and the list is read again.
    void everyReplyShape_data()
    {
        // One row per entry of the shared reply-shape table, named after the entry and carrying
        // only its index.
        QTest::addColumn<int>("shape");
        for (int i = 0; i < replyShapes().size(); ++i)
            QTest::newRow(replyShapes().at(i).name) << i;
    }
    void everyReplyShape()
    {
        QFETCH(int, shape);
        const ReplyShape& row = replyShapes().at(shape);
        Fixture f({{"balance", 5}});
        f.reload();
        QCOMPARE(f.vm.rowCount(), 2);
        // times 1 limits the forced reply to a single request, so later reloads get the double's
        // normal answer.
        f.service.force(f.email, QStringLiteral("get_sms.php"),
                        {{"times", 1}, {"status", row.httpStatus}, {"body", row.body}});
        f.reload();
        // smsList marks whether the shape counts as a list. Only then may the error be empty;
        // otherwise the two rows must be kept.
        const bool list = QLatin1String(row.smsList) == QLatin1String("list");
        QCOMPARE(f.vm.lastError().isEmpty(), list);
        if (!list)
            QCOMPARE(f.vm.rowCount(), 2);

        f.service.force(f.email, QStringLiteral("sms.php"),
                        {{"times", 1}, {"status", row.httpStatus}, {"body", row.body}});
        QSignalSpy completed(&f.vm, &SmsVM::sendCompleted);
        f.vm.send(QStringLiteral("+33611223344"), QStringLiteral("hello"));
        QTRY_COMPARE_WITH_TIMEOUT(completed.size(), 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!f.vm.loading(), 10000);
        const QString outcome = QString::fromLatin1(row.purchase);
        // purchase is done, refused or unknown. Only done completes with true, and only unknown
        // both warns and records the destination as unconfirmed.
        QCOMPARE(completed.at(0).at(0).toBool(), outcome == QLatin1String("done"));
        QCOMPARE(f.vm.lastError().contains(QLatin1String("may have been sent")),
                 outcome == QLatin1String("unknown"));
        // The unconfirmed record is asked about with a spaced form of the number sent, so it
        // matches numbers however they are written.
        QCOMPARE(f.app.unconfirmed()->contains(QStringLiteral("+33 6 11 22 33 44")),
                 outcome == QLatin1String("unknown"));
        // Three list reads: the first reload, the forced one, and the reload after a send that was
        // not refused.
        if (outcome != QLatin1String("refused"))
            QCOMPARE(f.service.requests(f.email, QStringLiteral("get_sms.php")).size(), 3);
        // Whatever the shape, the send went out exactly once.
        QCOMPARE(f.service.requests(f.email, QStringLiteral("sms.php")).size(), 1);
    }

    // A sign-out while an SMS is on its way says so on the way out.
    void aSignOutDuringASendTellsTheUser()
    {
        Fixture f({{"balance", 5}});
        f.service.force(f.email, QStringLiteral("sms.php"), {{"times", 1}, {"delayMs", 1500}});
        f.vm.send(QStringLiteral("+33611223344"), QStringLiteral("hello"));
        QVERIFY(f.vm.sending());
        // The sign-out happens while the send waits on its 1500 ms delay. It leaves a notice, and
        // after signing back in the destination is still recorded as unconfirmed.
        f.app.session()->clear();
        QCOMPARE(f.app.unconfirmed()->signOutNotice(),
                 QStringLiteral("An SMS was still on its way when you signed out, so it may have "
                                "been sent. Check the SMS list before sending it again."));
        f.signIn(f.email);
        QVERIFY(f.app.unconfirmed()->contains(QStringLiteral("+33611223344")));
    }

    // After an SMS or a purchase of unknown outcome, an SMS of the same account to the same
    // number, however written, goes out only once the user, asked with the earlier one named,
    // says so: a second press of Send asks rather than sends, Yes sends exactly once, No sends
    // nothing. Other accounts signing in between change nothing, and are never asked.
    void anSmsOverAnUnknownSendIsAskedFirst_data()
    {
        QTest::addColumn<QString>("earlier"); // "sms", "top-up" or "on its way"
        QTest::addColumn<bool>("between");    // another account signs in and out
        QTest::addColumn<QString>("typed");   // the later SMS's number
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("named");
        // The question starts with these words and then gives a time, which varies, so only the
        // start is compared.
        const QString sms = QStringLiteral("The SMS you sent to +33611223344 at ");
        QTest::newRow("second press, yes") << "sms" << false << "+33611223344" << true << sms;
        QTest::newRow("second press, no") << "sms" << false << "+33611223344" << false << sms;
        // A, B, A: the first account, then a second account that sends to the same number unasked,
        // then the first account again.
        QTest::newRow("other form, A, B, A, yes") << "sms" << true << "06 11 22 33 44" << true << sms;
        QTest::newRow("on its way at sign-out, A, B, A, no")
            << "on its way" << true << "0033611223344" << false << sms;
        // A top-up of unknown outcome from the airtime page also holds back an SMS to the same
        // number, and the question names it as a top-up.
        QTest::newRow("after a top-up, yes") << "top-up" << false << "06 11 22 33 44" << true
                                             << "The top-up you sent to +33611223344 at ";
    }
    void anSmsOverAnUnknownSendIsAskedFirst()
    {
        QFETCH(QString, earlier);
        QFETCH(bool, between);
        QFETCH(QString, typed);
        QFETCH(bool, yes);
        QFETCH(QString, named);
        Fixture f({{"balance", 50}});
        const QString number = QStringLiteral("+33611223344");
        // A 502 gateway page comes after the double has processed the request, so the outcome is
        // unknown; this applies to one request only.
        const QJsonObject unknown{{"times", 1}, {"gateway", 502}, {"process", true}};
        // The top-up must reach the Confirming phase through lookup and estimate before confirm
        // sends it.
        if (earlier == QLatin1String("top-up")) {
            ztl::AirtimeVM& airtime = *f.app.airtime();
            airtime.lookup(number);
            QTRY_VERIFY_WITH_TIMEOUT(!airtime.inFlight(), 10000);
            airtime.estimate(QStringLiteral("5"));
            QTRY_COMPARE_WITH_TIMEOUT(airtime.phase(), ztl::AirtimeVM::Confirming, 10000);
            f.service.force(f.email, QStringLiteral("airtime.php"), unknown);
            airtime.confirm();
            QTRY_VERIFY_WITH_TIMEOUT(airtime.outcomeUnknown(), 10000);
        } else if (earlier == QLatin1String("on its way")) {
            // Left in flight, so the sign-out in the between block finds it still on its way.
            f.service.force(f.email, QStringLiteral("sms.php"), {{"times", 1}, {"delayMs", 1500}});
            f.vm.send(number, QStringLiteral("hello"));
        } else {
            f.service.force(f.email, QStringLiteral("sms.php"), unknown);
            f.send(number);
            QVERIFY(f.vm.lastError().contains(QLatin1String("may have been sent")));
        }

        // The second account has no earlier send, so its send goes out at once without a question.
        // The first account's record must survive this sign-in and sign-out.
        if (between) {
            const QString a = f.email;
            f.app.session()->clear();
            f.email = f.service.createAccount(QStringLiteral("sms"), {{"balance", 50}});
            f.signIn(f.email);
            f.send(number);
            QCOMPARE(f.vm.heldQuestion(), QString());
            QCOMPARE(f.sent(), 1);
            f.app.session()->clear();
            // Waits for the second account's requests to finish, so none of them is counted once
            // the first account signs back in.
            QTRY_COMPARE_WITH_TIMEOUT(f.app.api()->inFlightCount(), 0, 10000);
            f.email = a;
            f.signIn(a);
        }

        const int before = f.sent();
        QSignalSpy completed(&f.vm, &SmsVM::sendCompleted);
        // f.send also returns when a question is held, because sending drops again without any
        // request going out.
        f.send(typed);
        QVERIFY2(f.vm.heldQuestion().startsWith(named), qPrintable(f.vm.heldQuestion()));
        QVERIFY(f.vm.heldQuestion().endsWith(QLatin1String("Send this one all the same?")));
        QCOMPARE(f.sent(), before);
        QCOMPARE(completed.size(), 0);

        if (!yes) {
            // declineHeld clears the question and sends nothing. The earlier send stays recorded,
            // so the next press asks again.
            f.vm.declineHeld();
            QCOMPARE(f.vm.heldQuestion(), QString());
            QTest::qWait(300);
            QCOMPARE(f.sent(), before);
            // Still held: the next press asks again.
            f.send(typed);
            QVERIFY(f.vm.heldQuestion().startsWith(named));
            QCOMPARE(f.sent(), before);
            return;
        }
        // Two confirms in a row send once; by the second confirm nothing is held.
        f.vm.confirmHeld();
        f.vm.confirmHeld();
        QVERIFY(f.vm.sending());
        QTRY_COMPARE_WITH_TIMEOUT(completed.size(), 1, 10000);
        QVERIFY(completed.at(0).at(0).toBool());
        QCOMPARE(f.sent(), before + 1);
        const QJsonArray requests = f.service.requests(f.email, QStringLiteral("sms.php"));
        // The request carries the number exactly as typed.
        QCOMPARE(requests.last()[QLatin1String("fields")][QLatin1String("numero")].toString(),
                 typed);
        // The earlier one, named and answered, is not asked about again.
        f.send(typed);
        // After the answered question, the next send to the same number goes straight out.
        QCOMPARE(f.vm.heldQuestion(), QString());
        QCOMPARE(f.sent(), before + 2);
    }

    // The service may have sent an SMS whose connection dropped after it read the request: the
    // send says so and never goes out again by itself.
    void aSendOnADroppedConnectionGoesOutOnce()
    {
        Fixture f({{"balance", 5}});
        f.service.force(f.email, QStringLiteral("sms.php"), {{"reset", true}, {"times", 1}});
        QSignalSpy completed(&f.vm, &SmsVM::sendCompleted);
        f.vm.send(QStringLiteral("+33611223344"), QStringLiteral("hello"));
        QTRY_COMPARE_WITH_TIMEOUT(completed.size(), 1, 10000);
        QCOMPARE(completed.at(0).at(0).toBool(), false);
        QCOMPARE(f.vm.lastError(), QString::fromUtf8(unknownText));
        QVERIFY(!f.vm.sending());
        // Waits half a second to show that no retry follows on its own.
        QTest::qWait(500);
        QCOMPARE(f.service.requests(f.email, QStringLiteral("sms.php")).size(), 1);
        QCOMPARE(completed.size(), 1);
    }

    void removeTakesOnlyTheFirstMatchingRow()
    {
        Fixture f;
        // Two rows share id 5. Removing 5 must drop only the first, at row 0, leaving dates b then
        // c.
        f.service.force(f.email, QStringLiteral("get_sms.php"),
                        {{"json", QJsonObject{{"get_sms", QJsonArray{QJsonObject{{"id", "5"}, {"date", "a"}},
                                                                    QJsonObject{{"id", "6"}, {"date", "b"}},
                                                                    QJsonObject{{"id", "5"}, {"date", "c"}}}}}}});
        f.reload();
        f.service.force(f.email, QStringLiteral("delete_sms.php"), {{"body", "OK"}});
        QSignalSpy removed(&f.vm, &QAbstractItemModel::rowsRemoved);
        f.vm.remove(QStringLiteral("5"));
        QTRY_COMPARE_WITH_TIMEOUT(removed.size(), 1, 10000);
        // The second argument of rowsRemoved is the first removed row.
        QCOMPARE(removed.at(0).at(1).toInt(), 0);
        QCOMPARE(column(f.vm, "date"), QStringList({"b", "c"}));
        // The id goes out in the form field named number.
        QCOMPARE(f.service.requests(f.email, QStringLiteral("delete_sms.php"))
                     .at(0)[QLatin1String("fields")][QLatin1String("number")].toString(),
                 QStringLiteral("5"));

        // An id with no matching row still sends a delete request, but no row is removed even
        // though the reply is OK.
        f.vm.remove(QStringLiteral("77"));
        QTRY_COMPARE_WITH_TIMEOUT(f.service.requests(f.email, QStringLiteral("delete_sms.php")).size(), 2, 10000);
        QTRY_VERIFY(!f.app.api()->busy());
        QCOMPARE(removed.size(), 1);
        QCOMPARE(f.vm.rowCount(), 2);
    }

    void removeAgainstTheService()
    {
        Fixture f;
        f.reload();
        f.vm.remove(QStringLiteral("9001"));
        QTRY_COMPARE_WITH_TIMEOUT(f.vm.rowCount(), 1, 10000);
        QCOMPARE(textAt(f.vm, 0, "smsId"), QStringLiteral("9002"));

        // Removing the same id again makes the double answer KO. That becomes a full sentence and
        // the row stays.
        f.vm.remove(QStringLiteral("9001"));
        // The service's "KO" alone is no sentence.
        QTRY_COMPARE_WITH_TIMEOUT(f.vm.lastError(),
                                  QStringLiteral("The message could not be deleted. Please try again."),
                                  10000);
        QCOMPARE(f.vm.rowCount(), 1);

        // An empty id, and a removal while signed out, send nothing; the double logs only the two
        // earlier requests.
        f.vm.remove(QString());
        f.app.session()->clear();
        f.vm.remove(QStringLiteral("9002"));
        QTRY_VERIFY(!f.app.api()->busy());
        QCOMPARE(f.service.requests(f.email, QStringLiteral("delete_sms.php")).size(), 2);
    }

    // A row goes only when the service says the message was deleted: a complaint without a
    // verdict, an empty object or a connection cut after the service acted keep it, with the
    // service's words where it had some, and the removal went out once.
    void removeKeepsTheRowUnlessTheServiceSaysDone_data()
    {
        QTest::addColumn<QJsonObject>("rule");
        QTest::addColumn<QString>("words");
        QTest::newRow("complaint without a verdict")
            << QJsonObject{{"json", QJsonObject{{"error", "Message not found"}}}}
            << QStringLiteral("Message not found\n");
        QTest::newRow("empty object") << QJsonObject{{"json", QJsonObject()}} << QString();
        // process then reset: the double acts on the request and then cuts the connection.
        QTest::newRow("connection cut after the deletion")
            << QJsonObject{{"process", true}, {"reset", true}} << QString();
    }
    void removeKeepsTheRowUnlessTheServiceSaysDone()
    {
        QFETCH(QJsonObject, rule);
        QFETCH(QString, words);
        Fixture f;
        f.reload();
        const int rows = f.vm.rowCount();
        f.service.force(f.email, QStringLiteral("delete_sms.php"), rule);
        f.vm.remove(QStringLiteral("9001"));
        QTRY_VERIFY_WITH_TIMEOUT(!f.vm.lastError().isEmpty(), 10000);
        // The service's words, if any, come first and end with a newline, followed by a fixed
        // sentence.
        QCOMPARE(f.vm.lastError(),
                 words + QStringLiteral("The service did not say whether the message was deleted. "
                                        "Reload the list to see whether it is still there."));
        QCOMPARE(f.vm.rowCount(), rows);
        // Waits to show that the removal is not retried.
        QTest::qWait(300);
        QCOMPARE(f.service.requests(f.email, QStringLiteral("delete_sms.php")).size(), 1);
    }

    // What the last user was told goes with their rows, and so does a number another page
    // handed over for them.
    void signOutEmptiesTheRowsAndTheMessage()
    {
        Fixture f;
        f.service.force(f.email, QStringLiteral("sms.php"), {{"body", "KO"}});
        f.reload();
        QSignalSpy completed(&f.vm, &SmsVM::sendCompleted);
        f.vm.send(QStringLiteral("+33611223344"), QStringLiteral("hello"));
        QTRY_COMPARE_WITH_TIMEOUT(completed.size(), 1, 10000);
        // A destination handed over by another page; sign-out must clear it too.
        f.vm.setDraftDestination(QStringLiteral("+221771234567"));

        QSignalSpy resets(&f.vm, &QAbstractItemModel::modelReset);
        // Saving changed data for the same session does not reset the model. Only clear does,
        // once, emptying the rows, the error and the draft.
        ztl::SessionData data = f.app.session()->data();
        data.balance = 3;
        f.app.session()->save(data);
        QCOMPARE(resets.size(), 0);
        f.app.session()->clear();
        QCOMPARE(resets.size(), 1);
        QCOMPARE(f.vm.rowCount(), 0);
        QCOMPARE(f.vm.lastError(), QString());
        QCOMPARE(f.vm.draftDestination(), QString());
    }

    // The warning that an SMS may have been sent holds off a failed reload's error only while it
    // is on screen: once the session has ended, the next one's failed list says so, whoever
    // signs in.
    void aWarningOfTheLastSessionHidesNoErrorOfTheNext_data()
    {
        QTest::addColumn<bool>("anotherAccount");
        QTest::newRow("another account") << true;
        QTest::newRow("the same account again") << false;
    }
    void aWarningOfTheLastSessionHidesNoErrorOfTheNext()
    {
        QFETCH(bool, anotherAccount);
        Fixture f({{"balance", 5}});
        // An unreadable reply leaves the unconfirmed warning as lastError.
        f.service.force(f.email, QStringLiteral("sms.php"), {{"body", "<b>Fatal error</b>"}});
        f.send(QStringLiteral("+33611223344"));
        QCOMPARE(f.vm.lastError(), QString::fromUtf8(unconfirmedText));
        f.app.session()->clear();

        const QString next =
            anotherAccount ? f.service.createAccount(QStringLiteral("sms")) : f.email;
        // The next session's failed reload must replace the warning with its own error, even when
        // the same account signs in again.
        f.service.force(next, QStringLiteral("get_sms.php"), {{"body", "KO"}});
        f.signIn(next);
        f.reload();
        QCOMPARE(f.vm.lastError(),
                 QStringLiteral("Your messages could not be loaded. Please try again later."));
    }

    // Sign-out ends the waits, so the next user's first reload goes out at once; the last
    // user's reload, send and removal still on their way reach nothing of the next user's.
    void aReplyForASignedOutAccountShowsNothing()
    {
        Fixture f({{"balance", 5}});
        f.reload();
        // The next user's messages are their own: a late reply of the last user's would show.
        const QString next = f.service.createAccount(
            QStringLiteral("sms"),
            {{"sms", QJsonArray{QJsonObject{{"id", "9101"}, {"destination", "+33698765432"},
                                            {"contenu", "Next user's only message"}}}}});
        // All three of the first account's scripts answer after 600 ms, so every request is still
        // in flight at sign-out.
        for (const char* script : {"get_sms.php", "sms.php", "delete_sms.php"})
            f.service.force(f.email, QLatin1String(script), {{"delayMs", 600}});
        f.vm.reload();
        f.vm.send(QStringLiteral("+33611223344"), QStringLiteral("hello"));
        f.vm.remove(QStringLiteral("9001"));
        // clear drops loading and sending at once, without waiting for the replies.
        f.app.session()->clear();
        QVERIFY(!f.vm.loading());
        QVERIFY(!f.vm.sending());

        ztl::SessionData data;
        data.email = next;
        data.password = QStringLiteral("pw-sms");
        f.app.session()->save(data);
        QSignalSpy completed(&f.vm, &SmsVM::sendCompleted);
        // f.reload checks that loading rises, so the last user's late reload does not block the
        // next user's.
        f.reload();
        QCOMPARE(column(f.vm, "smsId").join(QLatin1Char(',')), QStringLiteral("9101"));
        // Once every late reply has arrived, the rows, the error and the completions are still the
        // next user's own.
        QTRY_COMPARE_WITH_TIMEOUT(f.app.api()->inFlightCount(), 0, 10000);
        QCOMPARE(completed.size(), 0);
        QVERIFY(!f.vm.loading());
        QCOMPARE(f.vm.lastError(), QString());
        QCOMPARE(column(f.vm, "smsId").join(QLatin1Char(',')), QStringLiteral("9101"));
        // Exactly one list request was made for the next user.
        QCOMPARE(f.service.requests(next, QStringLiteral("get_sms.php")).size(), 1);
    }

    // Setting the value through the property system and then setting the same value directly emits
    // once; a real change emits again.
    void draftDestinationNotifiesOnChangeOnly()
    {
        ztl::App app;
        SmsVM& vm = *app.sms();
        QSignalSpy changed(&vm, &SmsVM::draftDestinationChanged);
        vm.setProperty("draftDestination", QStringLiteral("+33611223344"));
        vm.setDraftDestination(QStringLiteral("+33611223344"));
        QCOMPARE(changed.size(), 1);
        vm.setDraftDestination(QString());
        QCOMPARE(changed.size(), 2);
        QCOMPARE(vm.draftDestination(), QString());
    }
};

// QTEST_MAIN supplies main() with the application object the tests need. The moc include is
// required because this .cpp declares a Q_OBJECT class.
QTEST_MAIN(TestSmsVM)
#include "tst_smsvm.moc"

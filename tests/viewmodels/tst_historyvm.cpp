/*
 * Tests the history view model and its list model against a local service double: loading the
 * calls and airtime lists, which reply arrays and record fields become rows and roles, how
 * failures are reported through one shared lastError, and how repeated, stale or signed-out loads
 * are ignored. Each test signs in through a Fixture, which saves session data for a freshly
 * created account, then calls loadCalls or loadAirtime and waits with waitCalls or waitAirtime.
 * Model testers watch both lists throughout. PoolHold blocks every worker of the global thread
 * pool, so that the tests can show that parsing and row reading wait for a worker while the main
 * thread goes on.
 */
#include "api/ZtlApiClient.h"
#include "api/ZtlSession.h"
#include "app/App.h"
#include "viewmodels/HistoryModel.h"
#include "viewmodels/HistoryVM.h"

#include "tests/api/ServiceDouble.h"
#include "tests/support/LogCapture.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <memory>

using ztl::HistoryVM;
using Model = ztl::HistoryVM::Model;

namespace {

// Looks the role up by its name in roleNames and reads it as text, so a bool or number comes back
// as its string form. An unknown name makes QHash::key return 0, which is Qt::DisplayRole.
QString textAt(const QAbstractItemModel* model, int row, const char* role)
{
    const QHash<int, QByteArray> names = model->roleNames();
    return model->data(model->index(row, 0), names.key(role)).toString();
}

bool missedAt(const QAbstractItemModel* model, int row)
{
    // Reads the missed role by its enum value; an invalid QVariant converts to false.
    return model->data(model->index(row, 0), Model::MissedRole).toBool();
}

QStringList idsOf(const QAbstractItemModel* model)
{
    // Collects the entryId of every row, top to bottom, so that row order can be compared as one
    // list.
    QStringList ids;
    for (int row = 0; row < model->rowCount(); ++row)
        ids << textAt(model, row, "entryId");
    return ids;
}

// Holds every thread of the worker pool until released, so that what waits for one is seen
// waiting.
class PoolHold
{
public:
    // The semaphore starts at zero, so each of the maxThreadCount tasks blocks in acquire and
    // occupies one worker; anything started on the pool afterwards queues behind them. The tasks
    // capture this, so the object must outlive them, which the destructor ensures.
    PoolHold()
    {
        QThreadPool* pool = QThreadPool::globalInstance();
        for (int i = 0; i < pool->maxThreadCount(); ++i)
            pool->start([this] { m_gate.acquire(); });
    }
    ~PoolHold()
    {
        // Release must come first: waitForDone would otherwise wait forever on the held tasks. It
        // also waits for whatever work queued behind them.
        release();
        QThreadPool::globalInstance()->waitForDone();
    }
    void release()
    {
        // Adds only the permits not yet given, so an explicit release followed by the destructor's
        // release frees each task once. With 8 threads, the first call adds 8 and the second adds
        // 0.
        m_gate.release(QThreadPool::globalInstance()->maxThreadCount() - m_released);
        m_released = QThreadPool::globalInstance()->maxThreadCount();
    }

private:
    // Starts with no permits; each permit lets one held task finish.
    QSemaphore m_gate;
    // Permits given so far, at most maxThreadCount.
    int m_released = 0;
};

} // namespace

// QTest runs each private slot as one test function, and each _data slot supplies the rows of the
// test of the same name.
class TestHistoryVM : public QObject
{
    Q_OBJECT

private:
    // The App and the view model, signed in as a fresh account of the service double.
    struct Fixture
    {
        // Declared first because the members below are initialised in declaration order and the
        // reference and testers read from it.
        ztl::App app;
        // Owned by app and valid for as long as app lives.
        HistoryVM& vm = *app.history();
        // Reports any breach of the item-model contract as a QtTest failure during the test,
        // including failures inside resets and slice inserts.
        QAbstractItemModelTester callsTester{vm.callsModel(),
                                             QAbstractItemModelTester::FailureReportingMode::QtTest};
        QAbstractItemModelTester airtimeTester{
            vm.airtimeModel(), QAbstractItemModelTester::FailureReportingMode::QtTest};
        ServiceDouble service;
        QString email;

        // The optional fields go to the service double's account creation, for example historyRows
        // for long lists or sample false for empty ones. Saving the session signs the account in;
        // the password is the one that loadsBothListsFromTheService expects in the request.
        explicit Fixture(const QJsonObject& fields = {})
            : email(service.createAccount(QStringLiteral("history"), fields))
        {
            ztl::SessionData data;
            data.email = email;
            data.password = QStringLiteral("pw-history");
            app.session()->save(data);
        }
    };

    // The first check requires the load to be flagged at once, inside loadCalls itself; only then
    // is the end polled, for up to ten seconds. A load that was ignored therefore fails here
    // rather than passing immediately.
    static void waitCalls(HistoryVM& vm)
    {
        QVERIFY(vm.loadingCalls());
        QTRY_VERIFY_WITH_TIMEOUT(!vm.loadingCalls(), 10000);
    }
    static void waitAirtime(HistoryVM& vm)
    {
        QVERIFY(vm.loadingAirtime());
        QTRY_VERIFY_WITH_TIMEOUT(!vm.loadingAirtime(), 10000);
    }

private Q_SLOTS:
    // Both lists expose the same fixed role numbers, Qt::UserRole + 1 onward, under fixed names.
    // Renumbering or renaming a role breaks every binding that uses it. The two lists must still
    // be separate model objects.
    void rolesAreTheInterfaceOfThePages()
    {
        ztl::App app;
        HistoryVM& vm = *app.history();
        const QHash<int, QByteArray> expected = {
            {257, "entryId"}, {258, "date"}, {259, "number"}, {260, "contactName"},
            {261, "duration"}, {262, "price"}, {263, "country"}, {264, "carrier"},
            {265, "deliveryInfo"}, {266, "missed"}};
        QCOMPARE(vm.callsModel()->roleNames(), expected);
        QCOMPARE(vm.airtimeModel()->roleNames(), expected);
        QVERIFY(vm.callsModel() != vm.airtimeModel());
    }

    // A new account has three sample calls and three sample airtime entries. Prices and durations
    // stay as the service's text, for example "0.040" is not reduced to "0.04", and the missed
    // flag is true only for the second row of each list.
    void loadsBothListsFromTheService()
    {
        Fixture f;
        LogCapture log;
        f.vm.loadCalls();
        waitCalls(f.vm);
        f.vm.loadAirtime();
        waitAirtime(f.vm);
        QCOMPARE(f.vm.lastError(), QString());

        const QAbstractItemModel* calls = f.vm.callsModel();
        QCOMPARE(calls->rowCount(), 3);
        QCOMPARE(textAt(calls, 0, "entryId"), QStringLiteral("7001"));
        QCOMPARE(textAt(calls, 0, "date"), QStringLiteral("2024-05-02 18:20:05"));
        QCOMPARE(textAt(calls, 0, "number"), QStringLiteral("0033612345678"));
        QCOMPARE(textAt(calls, 0, "contactName"), QStringLiteral("Alice"));
        QCOMPARE(textAt(calls, 0, "duration"), QStringLiteral("125"));
        QCOMPARE(textAt(calls, 0, "price"), QStringLiteral("0.040"));
        QCOMPARE(textAt(calls, 0, "country"), QStringLiteral("France"));
        QCOMPARE(textAt(calls, 0, "carrier"), QStringLiteral("Orange"));
        QVERIFY(!missedAt(calls, 0));
        QCOMPARE(textAt(calls, 1, "number"), QStringLiteral("00221771234567"));
        QVERIFY(missedAt(calls, 1));
        QCOMPARE(textAt(calls, 2, "date"), QStringLiteral("2024-05-04 21:15:00"));
        QCOMPARE(textAt(calls, 2, "duration"), QStringLiteral("64"));
        QCOMPARE(textAt(calls, 2, "price"), QStringLiteral("0.02"));
        QCOMPARE(textAt(calls, 2, "carrier"), QStringLiteral("Vodafone UK"));
        QVERIFY(!missedAt(calls, 2));

        const QAbstractItemModel* topups = f.vm.airtimeModel();
        QCOMPARE(topups->rowCount(), 3);
        QCOMPARE(textAt(topups, 0, "number"), QStringLiteral("0033612345678"));
        QCOMPARE(textAt(topups, 0, "price"), QStringLiteral("10.00"));
        QCOMPARE(textAt(topups, 0, "country"), QStringLiteral("France"));
        QCOMPARE(textAt(topups, 0, "carrier"), QStringLiteral("Orange France"));
        QCOMPARE(textAt(topups, 0, "deliveryInfo"), QStringLiteral("TX-558210"));
        QVERIFY(!missedAt(topups, 0));
        QCOMPARE(textAt(topups, 1, "deliveryInfo"), QStringLiteral("Operator unavailable"));
        QVERIFY(missedAt(topups, 1));
        QCOMPARE(textAt(topups, 2, "deliveryInfo"), QStringLiteral("4417-2210"));

        // Each successful load logs its row count exactly once under the ztl.history category.
        QCOMPARE(log.count(QStringLiteral("ztl.history: loaded 3 calls")), 1);
        QCOMPARE(log.count(QStringLiteral("ztl.history: loaded 3 airtime entries")), 1);
        // The first recorded get_calls request shows that the session's email and password are
        // posted as login and password.
        const QJsonObject fields =
            f.service.requests(f.email, QStringLiteral("get_calls.php")).at(0)[QLatin1String("fields")].toObject();
        QCOMPARE(fields.value(QLatin1String("login")).toString(), f.email);
        QCOMPARE(fields.value(QLatin1String("password")).toString(), QStringLiteral("pw-history"));
    }

    // Which array of a reply becomes the call list.
    void replyShapes_data()
    {
        // The forced raw reply body and the entry ids expected in the list afterwards, in order.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("ids");
        // A top-level array is used as the list itself.
        QTest::newRow("bare array") << QByteArray(R"([{"id":"a"},{"id":"b"}])") << QStringList{"a", "b"};
        QTest::newRow("calls") << QByteArray(R"({"calls":[{"id":"a"}]})") << QStringList{"a"};
        // An empty "calls" array does not count, so the list comes from "get_calls".
        QTest::newRow("empty calls, get_calls")
            << QByteArray(R"({"calls":[],"get_calls":[{"id":"g"}]})") << QStringList{"g"};
        // When both arrays are filled, "calls" wins.
        QTest::newRow("both filled") << QByteArray(R"({"calls":[{"id":"c"}],"get_calls":[{"id":"g"}]})")
                                     << QStringList{"c"};
        // Only the two known keys are read; any other array in the object is ignored, and the list
        // becomes empty.
        QTest::newRow("neither key") << QByteArray(R"({"status":"ok","rows":[{"id":"x"}]})") << QStringList{};
    }
    void replyShapes()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, ids);
        Fixture f;
        f.vm.loadCalls();
        waitCalls(f.vm);
        // The sample data fills three rows first, so that the forced reply visibly replaces them.
        QCOMPARE(f.vm.callsModel()->rowCount(), 3);
        f.service.force(f.email, QStringLiteral("get_calls.php"),
                        {{"body", QString::fromUtf8(body)}, {"contentType", "application/json"}});
        QSignalSpy resets(f.vm.callsModel(), &QAbstractItemModel::modelReset);
        f.vm.loadCalls();
        waitCalls(f.vm);
        // Each completed load resets the list exactly once, including when the new list is empty.
        QCOMPARE(resets.size(), 1);
        QStringList got;
        for (int row = 0; row < f.vm.callsModel()->rowCount(); ++row)
            got << textAt(f.vm.callsModel(), row, "entryId");
        QCOMPARE(got, ids);
    }

    // The field rules of one record, without the service in between.
    void fieldRules_data()
    {
        // Whether the record is read as a call or as an airtime entry, then the record, the role
        // name and the exact value expected, type included.
        QTest::addColumn<bool>("calls");
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QVariant>("expected");
        // A QVariant built from a C string holds a QString, so these expected values are strings
        // and only the missed rows expect a bool.
        const auto row = [](const char* name, bool calls, const char* record, const char* role,
                            const QVariant& expected) {
            QTest::newRow(name) << calls << QByteArray(record) << QString::fromLatin1(role) << expected;
        };
        // A duration of "0", or no duration at all, marks the call as missed; a trimmed, non-empty
        // duration marks it as answered.
        row("duration 0 is missed", true, R"({"duree_appel":"0"})", "missed", true);
        row("no duration is missed", true, R"({"id":1})", "missed", true);
        row("duration trimmed", true, R"({"duree_appel":" 42 "})", "duration", "42");
        row("duration given is answered", true, R"({"duree_appel":" 42 "})", "missed", false);
        // An empty numero_appele falls back to number. A number that starts with neither "+" nor
        // "0" gets "00" in front, so "447700900123" becomes "00447700900123".
        row("number gets 00", true, R"({"numero_appele":"","number":"447700900123"})", "number",
            "00447700900123");
        row("plus number unchanged", true, R"({"number":"+447700900123"})", "number", "+447700900123");
        row("zero number unchanged", true, R"({"number":"0612345678"})", "number", "0612345678");
        // A non-empty numero_appele is taken as given and never gets the prefix.
        row("numero_appele never prefixed", true, R"({"numero_appele":"33612","number":"44"})",
            "number", "33612");
        // Numeric JSON becomes plain text, for example 0.5 becomes "0.5". Blank or whitespace-only
        // prices fall through to the next key, montant or amount.
        row("numeric price", true, R"({"prix_appele":0.5})", "price", "0.5");
        row("price falls back to montant", true, R"({"prix_appele":"","montant":"1.20"})", "price",
            "1.20");
        row("price falls back past blanks", true, R"({"prix_appele":"  ","amount":"3"})", "price", "3");
        // A large numeric id comes out as its full digits, without exponent notation. Unlike the
        // duration, the id is not trimmed.
        row("numeric id", true, R"({"id":90071992547})", "entryId", "90071992547");
        row("id not trimmed", true, R"({"id":" 7 "})", "entryId", " 7 ");
        // A date key whose value is not a string is skipped in favour of the next key.
        row("date must be a string", true, R"({"date_appel":20240101,"date":"d"})", "date", "d");
        row("country from destination_country", true, R"({"destination_country":"Chad"})",
            "country", "Chad");
        row("carrier last key", true, R"({"nom_operateur":"Moov"})", "carrier", "Moov");
        // A boolean becomes "true" or "false", and null becomes an empty string.
        row("boolean as text", true, R"({"nom_contact":true})", "contactName", "true");
        row("null is empty", true, R"({"nom_contact":null,"duree_appel":null})", "contactName", "");
        // With status 1, deliveryinfo is split on " - ": the first part is the country, the second
        // the carrier, and the delivery info is the rest after its first ": ". For "A - B - PIN:
        // 12:34", the result is "12:34".
        row("delivered split", false,
            R"({"status":"1","deliveryinfo":"Mali - Orange Mali - Ref: X1"})", "deliveryInfo", "X1");
        row("delivered split carrier", false,
            R"({"status":"1","deliveryinfo":"Mali - Orange Mali - Ref: X1"})", "carrier", "Orange Mali");
        // A country present in the record is kept rather than taken from the split.
        row("split keeps given country", false,
            R"({"status":"1","country":"Niger","deliveryinfo":"Mali - Orange - Ref: X1"})", "country",
            "Niger");
        // Parts after the second are joined back with " - ". Without a colon the rest stays whole,
        // so "A - B - C - D" gives "C - D".
        row("split rest rejoined", false,
            R"({"status":"1","deliveryinfo":"A - B - C - D"})", "deliveryInfo", "C - D");
        row("split rest from first colon", false,
            R"({"status":"1","deliveryinfo":"A - B - PIN: 12:34"})", "deliveryInfo", "12:34");
        // Two parts are too few to split, so the text is kept whole. Status 0 is never split, and
        // status 0 or no status at all marks the entry as missed. Status may also be a number.
        row("two parts kept whole", false, R"({"status":"1","deliveryinfo":"Mali - Orange"})",
            "deliveryInfo", "Mali - Orange");
        row("status 0 never split", false, R"({"status":"0","deliveryinfo":"A - B - C: 1"})",
            "deliveryInfo", "A - B - C: 1");
        row("status 0 is missed", false, R"({"status":"0"})", "missed", true);
        row("numeric status 1 delivered", false, R"({"status":1})", "missed", false);
        row("no status is missed", false, R"({"id":"1"})", "missed", true);
        row("delivery_info fallback", false, R"({"delivery_info":"done"})", "deliveryInfo", "done");
    }
    void fieldRules()
    {
        QFETCH(bool, calls);
        QFETCH(QByteArray, record);
        QFETCH(QString, role);
        QFETCH(QVariant, expected);
        // Fills the model directly, with no service or view model, so that only the field rules
        // are tested.
        Model model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Wraps the single record in a one-element array, as fill expects a list.
        const QJsonArray records{QJsonDocument::fromJson(record).object()};
        model.fill(records, calls ? Model::Kind::Calls : Model::Kind::Airtime);
        QCOMPARE(model.rowCount(), 1);
        const QVariant value =
            model.data(model.index(0, 0), model.roleNames().key(role.toLatin1()));
        // The type is compared before the value, so a role that returned 0.5 as a double instead
        // of "0.5" as a QString fails.
        QCOMPARE(value.typeId(), expected.typeId());
        QCOMPARE(value, expected);
    }

    // Every element of the array becomes a row, even when it is not an object. Such a row has
    // empty text in every role and is marked missed.
    void nonObjectElementGivesAnEmptyRow()
    {
        for (Model::Kind kind : {Model::Kind::Calls, Model::Kind::Airtime}) {
            Model model;
            QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
            model.fill(QJsonArray{42, QStringLiteral("text")}, kind);
            QCOMPARE(model.rowCount(), 2);
            // The missed role is left out, because as text it reads "true", not an empty string.
            for (const QByteArray& role : model.roleNames().values()) {
                if (role != "missed")
                    QCOMPARE(textAt(&model, 1, role.constData()), QString());
            }
            QVERIFY(missedAt(&model, 0));
        }
    }

    // Calls and airtime share one lastError. A failed load leaves that list's rows as they were;
    // the airtime list is empty here only because it never loaded.
    void failuresKeepTheRowsAndShareLastError()
    {
        Fixture f;
        f.vm.loadCalls();
        waitCalls(f.vm);
        QCOMPARE(f.vm.callsModel()->rowCount(), 3);

        f.service.force(f.email, QStringLiteral("get_airtime.php"), {{"body", "KO"}});
        QSignalSpy errors(&f.vm, &HistoryVM::lastErrorChanged);
        f.vm.loadAirtime();
        waitAirtime(f.vm);
        // The service's "KO" alone is no sentence.
        QCOMPARE(f.vm.lastError(), QStringLiteral("Your history could not be loaded. Please try again later."));
        QCOMPARE(f.vm.airtimeModel()->rowCount(), 0);
        QCOMPARE(f.vm.callsModel()->rowCount(), 3);

        // A connection reset gives a "Network error: " message, and the calls list keeps its three
        // rows.
        f.service.force(f.email, QStringLiteral("get_calls.php"), {{"reset", true}});
        f.vm.loadCalls();
        // Starting a load clears lastError at once, before any reply arrives.
        QCOMPARE(f.vm.lastError(), QString());
        waitCalls(f.vm);
        QVERIFY(f.vm.lastError().startsWith(QStringLiteral("Network error: ")));
        QCOMPARE(f.vm.callsModel()->rowCount(), 3);

        // Cut-off data is no message for the user.
        f.service.force(f.email, QStringLiteral("get_calls.php"), {{"malformed", true}});
        f.vm.loadCalls();
        waitCalls(f.vm);
        QCOMPARE(f.vm.lastError(),
                 QStringLiteral("Your history could not be loaded. Please try again later."));
        // Five changes so far: the airtime failure sets the error, each of the two calls loads
        // clears it on starting and sets it on failing.
        QCOMPARE(errors.size(), 5);

        // Nor is an error status with JSON that says nothing a history without calls.
        f.service.force(f.email, QStringLiteral("get_calls.php"),
                        {{"status", 500},
                         {"json", QJsonObject{{"error", "Internal Server Error"}, {"code", 500}}}});
        f.vm.loadCalls();
        waitCalls(f.vm);
        QCOMPARE(f.vm.lastError(),
                 QStringLiteral("Your history could not be loaded. Please try again later."));
        // A failing status keeps the old rows rather than reading the JSON body as an empty
        // history.
        QCOMPARE(f.vm.callsModel()->rowCount(), 3);
        // A web framework's error body names an HTTP code, not the service's word: a sentence
        // shows, not a bare "500".
        for (const int code : {500, 503}) {
            f.service.force(f.email, QStringLiteral("get_calls.php"),
                            {{"status", code}, {"json", QJsonObject{{"timestamp", "2026-12-15T10:00:00Z"},
                                                                    {"status", code},
                                                                    {"error", "Internal Server Error"},
                                                                    {"path", "/api/get_calls.php"}}}});
            f.vm.loadCalls();
            waitCalls(f.vm);
            QCOMPARE(f.vm.lastError(),
                     QStringLiteral("Your history could not be loaded. Please try again later."));
        }
    }

    // The delay keeps the first calls request in flight. The second loadCalls is ignored, while
    // loadAirtime is independent and still starts.
    void aSecondLoadWhileOneRunsIsIgnored()
    {
        Fixture f;
        f.service.force(f.email, QStringLiteral("get_calls.php"), {{"delayMs", 300}});
        QSignalSpy loading(&f.vm, &HistoryVM::loadingCallsChanged);
        f.vm.loadCalls();
        f.vm.loadCalls();
        f.vm.loadAirtime();
        QVERIFY(f.vm.loadingAirtime());
        waitCalls(f.vm);
        QTRY_VERIFY(!f.vm.loadingAirtime());
        // One change to true and one to false, and only one request reaches the service.
        QCOMPARE(loading.size(), 2);
        QCOMPARE(f.service.requests(f.email, QStringLiteral("get_calls.php")).size(), 1);
    }

    void signedOutLoadsNothingAndSignOutEmptiesBothLists()
    {
        Fixture f;
        f.vm.loadCalls();
        waitCalls(f.vm);
        f.vm.loadAirtime();
        waitAirtime(f.vm);
        f.service.force(f.email, QStringLiteral("get_calls.php"), {{"body", "KO"}});
        f.vm.loadCalls();
        waitCalls(f.vm);

        QSignalSpy callResets(f.vm.callsModel(), &QAbstractItemModel::modelReset);
        QSignalSpy airtimeResets(f.vm.airtimeModel(), &QAbstractItemModel::modelReset);
        // Clearing the session resets each list once, empties both lists and clears the error left
        // by the failed load.
        f.app.session()->clear();
        QCOMPARE(callResets.size(), 1);
        QCOMPARE(airtimeResets.size(), 1);
        QCOMPARE(f.vm.callsModel()->rowCount(), 0);
        QCOMPARE(f.vm.airtimeModel()->rowCount(), 0);
        QCOMPARE(f.vm.lastError(), QString());

        QSignalSpy loading(&f.vm, &HistoryVM::loadingCallsChanged);
        f.vm.loadCalls();
        f.vm.loadAirtime();
        // Signed out, the loads neither start nor signal, and the request count stays at the two
        // earlier calls loads.
        QVERIFY(!f.vm.loadingCalls());
        QVERIFY(!f.vm.loadingAirtime());
        QCOMPARE(loading.size(), 0);
        QCOMPARE(f.service.requests(f.email, QStringLiteral("get_calls.php")).size(), 2);
    }

    // Sign-out ends the waits, so the next user's first loads go out at once and the last
    // user's replies, arriving in the middle of them, neither end them nor fill the lists.
    void aReplyForASignedOutAccountShowsNothing()
    {
        // The first account's replies are delayed 300 ms; the next account's are delayed 1200 ms,
        // so the old replies arrive while the new loads are still in flight.
        Fixture f;
        f.service.force(f.email, QStringLiteral("get_calls.php"), {{"delayMs", 300}});
        f.service.force(f.email, QStringLiteral("get_airtime.php"), {{"delayMs", 300}});
        f.vm.loadCalls();
        f.vm.loadAirtime();
        f.app.session()->clear();
        // Signing out ends both loading flags at once, without waiting for the replies.
        QVERIFY(!f.vm.loadingCalls());
        QVERIFY(!f.vm.loadingAirtime());

        // With sample false the next account has no history, so any row that shows would come from
        // the old replies.
        const QString next = f.service.createAccount(QStringLiteral("history"), {{"sample", false}});
        f.service.force(next, QStringLiteral("get_calls.php"), {{"delayMs", 1200}});
        f.service.force(next, QStringLiteral("get_airtime.php"), {{"delayMs", 1200}});
        ztl::SessionData data;
        data.email = next;
        data.password = QStringLiteral("pw-history");
        f.app.session()->save(data);
        QSignalSpy resets(f.vm.callsModel(), &QAbstractItemModel::modelReset);
        f.vm.loadCalls();
        f.vm.loadAirtime();
        QVERIFY(f.vm.loadingCalls());
        QVERIFY(f.vm.loadingAirtime());
        // Two in flight means the two old replies have come back and only the new requests remain.
        // The old replies must not reset, fill or finish anything.
        QTRY_COMPARE_WITH_TIMEOUT(f.app.api()->inFlightCount(), 2, 10000);
        QCOMPARE(resets.size(), 0);
        QVERIFY(f.vm.loadingCalls());
        QVERIFY(f.vm.loadingAirtime());
        QCOMPARE(f.vm.callsModel()->rowCount(), 0);
        QCOMPARE(f.vm.airtimeModel()->rowCount(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!f.vm.loadingCalls() && !f.vm.loadingAirtime(), 10000);
        QCOMPARE(f.vm.callsModel()->rowCount(), 0);
        QCOMPARE(f.vm.airtimeModel()->rowCount(), 0);
        QCOMPARE(f.service.requests(next, QStringLiteral("get_calls.php")).size(), 1);
    }

    // A reply to a request made before a sign-out is stale even when the same user signs in
    // again: it does not end the new load.
    void aReplyFromBeforeASignOutIsStaleForTheSameUserToo()
    {
        // A rule with times 1 is used by one request only.
        Fixture f;
        const QString script = QStringLiteral("get_calls.php");
        f.service.force(f.email, script, {{"times", 1}, {"delayMs", 300}});
        f.vm.loadCalls();
        // The first request has taken its rule before the second one is set.
        QTRY_COMPARE_WITH_TIMEOUT(f.service.requests(f.email, script).size(), 1, 10000);
        const ztl::SessionData session = f.app.session()->data();
        f.app.session()->clear();
        // Signing the same session in again still makes the earlier request stale.
        f.app.session()->save(session);
        f.service.force(f.email, script, {{"times", 1}, {"delayMs", 1500}});
        f.vm.loadCalls();
        // The new reply is delayed longer, 1500 ms against 300 ms. Once only one request is in
        // flight, the old reply has arrived, and it must neither end the load nor fill the list.
        QTRY_COMPARE_WITH_TIMEOUT(f.app.api()->inFlightCount(), 1, 10000);
        QVERIFY(f.vm.loadingCalls());
        QCOMPARE(f.vm.callsModel()->rowCount(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!f.vm.loadingCalls(), 10000);
        QCOMPARE(f.vm.callsModel()->rowCount(), 3);
    }

    // Showing the page fetches each list once a session; a failed load is fetched again, and
    // the refresh fetches whatever was loaded.
    void ensureLoadedFetchesOnceASession()
    {
        // Counts the requests the service has seen for one script of this account.
        Fixture f;
        const auto fetched = [&f](const char* script) {
            return int(f.service.requests(f.email, QLatin1String(script)).size());
        };
        // The first call starts both loads; the second finds them running and adds nothing.
        f.vm.ensureLoaded();
        f.vm.ensureLoaded();
        waitCalls(f.vm);
        QTRY_VERIFY_WITH_TIMEOUT(!f.vm.loadingAirtime(), 10000);
        // With both lists loaded this session, this call starts nothing, as the flags and counts
        // show.
        f.vm.ensureLoaded();
        QVERIFY(!f.vm.loadingCalls() && !f.vm.loadingAirtime());
        QCOMPARE(fetched("get_calls.php"), 1);
        QCOMPARE(fetched("get_airtime.php"), 1);

        // A single HTTP 500 makes the calls load fail while its three rows stay.
        f.service.force(f.email, QStringLiteral("get_calls.php"), {{"times", 1}, {"http500", true}});
        f.vm.loadCalls();
        waitCalls(f.vm);
        QCOMPARE(f.vm.callsModel()->rowCount(), 3);
        // After the failure, ensureLoaded fetches calls again, the third request, but not airtime,
        // which had succeeded. The successful refetch leaves no error.
        f.vm.ensureLoaded();
        waitCalls(f.vm);
        QVERIFY(!f.vm.loadingAirtime());
        QCOMPARE(fetched("get_calls.php"), 3);
        QCOMPARE(fetched("get_airtime.php"), 1);
        QCOMPARE(f.vm.lastError(), QString());

        // The next session fetches anew.
        const ztl::SessionData session = f.app.session()->data();
        // Signing out and in again starts a new session, so ensureLoaded fetches once more.
        f.app.session()->clear();
        f.app.session()->save(session);
        f.vm.ensureLoaded();
        waitCalls(f.vm);
        QCOMPARE(fetched("get_calls.php"), 4);
    }

    // A list longer than a slice comes whole and in the service's order, and stays loading
    // until its last row is in.
    void slicedRowsComeWholeAndInOrder()
    {
        // Two full slices plus a partial one. With a slice of N rows, the list has 2N + 7 rows and
        // arrives as one reset carrying N rows, then inserts of N and 7 rows.
        const int rows = int(Model::kSliceRows) * 2 + 7;
        Fixture f({{"historyRows", rows}});
        QSignalSpy inserted(f.vm.callsModel(), &QAbstractItemModel::rowsInserted);
        QSignalSpy resets(f.vm.callsModel(), &QAbstractItemModel::modelReset);
        int rowsWhenLoaded = -1;
        // Runs on both changes. The last run, when loading turns false, records the row count at
        // that moment, which must already be the full list.
        connect(&f.vm, &HistoryVM::loadingCallsChanged, &f.vm,
                [&] { rowsWhenLoaded = f.vm.callsModel()->rowCount(); });
        f.vm.loadCalls();
        waitCalls(f.vm);
        QCOMPARE(rowsWhenLoaded, rows);
        QCOMPARE(resets.size(), 1);
        QCOMPARE(inserted.size(), 2);
        QStringList expected;
        for (int id = 1; id <= rows; ++id)
            expected << QString::number(id);
        // The service double numbers its rows 1 through rows, and the list must keep that order.
        QCOMPARE(idsOf(f.vm.callsModel()), expected);
    }

    // The reply is parsed, and its rows read, by a worker thread: with the workers held, the
    // window's thread goes on and the list waits.
    void repliesAreReadOffTheWindowsThread_data()
    {
        // True holds the workers before the load, so the reply's parse waits. False holds them
        // once the parsed reply has been handed over, so the reading of its rows waits.
        QTest::addColumn<bool>("holdAtReply");
        QTest::newRow("the reply's parse") << true;
        QTest::newRow("the rows' reading") << false;
    }
    void repliesAreReadOffTheWindowsThread()
    {
        QFETCH(bool, holdAtReply);
        Fixture f;
        std::unique_ptr<PoolHold> hold;
        if (holdAtReply)
            hold = std::make_unique<PoolHold>();
        // Held once the reply is parsed, just before it is handed over.
        connect(f.app.api(), &ztl::ZtlApiClient::inFlightCountChanged, &f.vm, [&] {
            if (!hold && f.app.api()->inFlightCount() == 0)
                hold = std::make_unique<PoolHold>();
        });
        // Sent without waiting, so the test can watch the reply while the workers are held.
        f.vm.loadCalls();
        // The session's network state is made at its first request, the one just sent.
        auto* network = f.app.api()->findChild<QNetworkAccessManager*>();
        QVERIFY(network);
        // The network reply's own finish is counted apart from the client's in-flight count.
        QSignalSpy answered(network, &QNetworkAccessManager::finished);
        if (holdAtReply)
            QTRY_COMPARE_WITH_TIMEOUT(answered.size(), 1, 10000);
        else
            QTRY_VERIFY_WITH_TIMEOUT(hold, 10000);
        // Held at the reply, its parse has not been handed over yet.
        QCOMPARE(f.app.api()->inFlightCount(), holdAtReply ? 1 : 0);
        QVERIFY(f.vm.loadingCalls());
        QCOMPARE(f.vm.callsModel()->rowCount(), 0);
        // Freeing the workers lets the held step run, and the three sample rows arrive.
        hold->release();
        QTRY_VERIFY_WITH_TIMEOUT(!f.vm.loadingCalls(), 10000);
        QCOMPARE(f.vm.callsModel()->rowCount(), 3);
    }

    // A session that ends while its rows are read, or shown a slice at a time, shows none of
    // them to the next one, whose own load fills the list.
    void aSessionEndedMidLoadShowsNothingOfIt_data()
    {
        QTest::addColumn<bool>("whileRead");
        QTest::newRow("while the rows are read") << true;
        QTest::newRow("between slices") << false;
    }
    void aSessionEndedMidLoadShowsNothingOfIt()
    {
        QFETCH(bool, whileRead);
        // Three slices' worth of rows for the first account. The next account is created with its
        // default sample of three calls.
        const int rows = int(Model::kSliceRows) * 3;
        Fixture f({{"historyRows", rows}});
        const QString next = f.service.createAccount(QStringLiteral("history"));
        LogCapture log;
        // Guards against the trigger firing more than once.
        bool switched = false;
        // Seen as it happens: the next account's three rows may well be in before a poll.
        bool nextLoadStarted = false;
        // Signs out, signs the next account in and starts its load, all on a later turn of the
        // event loop.
        const auto switchAccount = [&] {
            if (switched)
                return;
            switched = true;
            // On the next turn: the reply's handler, or the slice, has just run.
            QTimer::singleShot(0, &f.vm, [&] {
                f.app.session()->clear();
                ztl::SessionData data;
                data.email = next;
                data.password = QStringLiteral("pw-history");
                f.app.session()->save(data);
                f.vm.loadCalls();
                nextLoadStarted = f.vm.loadingCalls();
            });
        };
        // The whileRead case triggers when the reply has been handed over, which is while its rows
        // are read on a worker. The other case triggers on the first reset that shows rows, which
        // is between slices.
        if (whileRead) {
            connect(f.app.api(), &ztl::ZtlApiClient::inFlightCountChanged, &f.vm, [&] {
                if (f.app.api()->inFlightCount() == 0)
                    switchAccount();
            });
        } else {
            connect(f.vm.callsModel(), &QAbstractItemModel::modelReset, &f.vm, [&] {
                if (f.vm.callsModel()->rowCount() > 0)
                    switchAccount();
            });
        }
        f.vm.loadCalls();
        QTRY_VERIFY_WITH_TIMEOUT(nextLoadStarted, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!f.vm.loadingCalls(), 10000);
        // Whatever of the first load was still on its way has come back by now.
        QThreadPool::globalInstance()->waitForDone();
        QTest::qWait(50);
        // Only the next account's three rows show; nothing of the first load remains.
        QCOMPARE(idsOf(f.vm.callsModel()), (QStringList{"7001", "7002", "7003"}));
        // The first load's count is logged only once its rows have been read, so it appears when
        // the switch comes between slices and not while the rows are read.
        QCOMPARE(log.count(QStringLiteral("loaded %1 calls").arg(rows)), whileRead ? 0 : 1);
    }

    // The view model is made without a parent and deleted while its request is in flight. The
    // reply must still finish on the client, which goes idle, without reaching the deleted view
    // model.
    void aReplyAfterTheViewModelIsGoneIsDropped()
    {
        ztl::App app;
        ServiceDouble service;
        const QString email = service.createAccount(QStringLiteral("history"));
        ztl::SessionData data;
        data.email = email;
        data.password = QStringLiteral("pw-history");
        app.session()->save(data);
        service.force(email, QStringLiteral("get_calls.php"), {{"delayMs", 200}});
        auto* vm = new HistoryVM(&app, nullptr);
        vm->loadCalls();
        // The request is outstanding right after loadCalls, so the deletion below happens
        // mid-request.
        QVERIFY(app.api()->busy());
        delete vm;
        QTRY_VERIFY_WITH_TIMEOUT(!app.api()->busy(), 10000);
    }
};

// Generates main, which creates the application object and runs every test slot. The moc output is
// included because this file declares a Q_OBJECT class.
QTEST_MAIN(TestHistoryVM)
#include "tst_historyvm.moc"

/*
 * Checks how the API client turns every kind of reply into a ZtlResult: its ok flag, error word,
 * user message, log detail, HTTP status, data shape, retry time, the networkError and networkOk
 * signals, and what reaches the log. Most tests give a rule to the shared ServiceDouble for a
 * login made just for them, run one client call through await, and compare the result with a data
 * row. Others call ReplyClassifier directly with hand-made ReplyFacts, or set up a TlsTestServer
 * peer to test certificates and dropped connections. LogCapture lets the log be counted by text.
 */
#include "Deployment.h"
#include "api/ReplyClassifier.h"
#include "api/ZtlApiClient.h"

#include "tests/api/ServiceDouble.h"
#include "tests/api/TlsTestServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ReplyShapes.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

using ztl::ResultCallback;
using ztl::ZtlApiClient;
using ztl::ZtlResult;

namespace {

// Sends one request and waits for its callback.
template <typename Send>
std::optional<ZtlResult> await(Send send, int timeoutMs = 10000)
{
    // The optional stays empty until the callback stores a result. waitFor's answer is ignored: an
    // empty optional already tells the caller that nothing came within timeoutMs (10 s by
    // default), and each caller checks it with QVERIFY(result).
    std::optional<ZtlResult> result;
    send([&result](const ZtlResult& r) { result = r; });
    static_cast<void>(ztl::test::waitFor([&result] { return result.has_value(); }, timeoutMs));
    return result;
}

// Members go in one by one, and a later duplicate key replaces an earlier one. So a row that needs
// a member named twice gives its JSON as a raw "body" string instead.
QJsonObject object(std::initializer_list<QPair<QString, QJsonValue>> members)
{
    QJsonObject out;
    for (const auto& member : members)
        out.insert(member.first, member.second);
    return out;
}

// Appends unit until the text is long enough, then cuts it: unit "ab" with length 5 grows to
// "ababab" and returns "ababa"; a length of 0 or less returns an empty string.
QString repeated(const QString& unit, int length)
{
    QString text;
    while (text.size() < length)
        text += unit;
    return text.left(length);
}

// The network layer's description of a connection that dropped before the reply.
const QString droppedConnectionText = QStringLiteral("Connection closed");

// The raw header value as the client sent it.
QString rawHeader(const QJsonObject& request, const QString& name)
{
    // The double reports headers as [name, value] pairs. Names match without regard to case and
    // the first match wins; a missing header gives an empty string, which the callers' QCOMPAREs
    // then reject.
    for (const QJsonValue& pair : request.value(QStringLiteral("rawHeaders")).toArray()) {
        if (pair.toArray().at(0).toString().compare(name, Qt::CaseInsensitive) == 0)
            return pair.toArray().at(1).toString();
    }
    return {};
}

} // namespace

// Lets QTest::addColumn and QFETCH hold a std::function in tellsOfARefusedLoginPair's data table;
// the type must be the same as that test's Send alias.
Q_DECLARE_METATYPE(std::function<void(ZtlApiClient&, const QString&, const QString&, ResultCallback)>)

class TestApiClient : public QObject
{
    Q_OBJECT

private:
    // One double serves every test function; each test makes its own account through createAccount
    // and names that login in its rules and lookups.
    ServiceDouble service;

private Q_SLOTS:
    // Each rule tells the double how to answer get_loyalty.php: "status" and "body" for raw text,
    // "json" for a JSON value, or flags such as "http500", "gateway", "cutOff" or "reset". The
    // data column names the expected shape of result->data: "object", "array" or "none".
    void classifiesEveryKindOfReply_data()
    {
        QTest::addColumn<QJsonObject>("rule");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<QString>("error");
        // "*" = any text; "<unshown>" = no message: what the reply held goes to the log only.
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("data");

        // "<html><body>" has 12 characters and "</body></html>" has 14, so 12 + 94 + 14 = 120 and
        // 12 + 275 + 14 = 301; the two QCOMPAREs keep the sums honest.
        const QString html120 = QStringLiteral("<html><body>") + repeated(QStringLiteral("x"), 94)
                                + QStringLiteral("</body></html>");
        const QString html301 = QStringLiteral("<html><body>") + repeated(QStringLiteral("y"), 275)
                                + QStringLiteral("</body></html>");
        QCOMPARE(html120.size(), 120);
        QCOMPARE(html301.size(), 301);
        auto text = [](int status, const QString& body) {
            return object({{"status", status}, {"body", body}});
        };
        auto json = [](const QJsonValue& value) { return object({{"json", value}}); };

        // The body " oK \n" is read trimmed and regardless of case, and the result still reports
        // the 500 it came with.
        QTest::newRow("OK in any case with HTTP 500")
            << text(500, QStringLiteral(" oK \n")) << true << 500 << "" << "" << "none";
        // The error is the fixed word "KO", while the message keeps the body "kO" as received; a
        // JSON status, in the row further on, reaches the caller lower-cased instead.
        QTest::newRow("KO keeps its case") << text(200, QStringLiteral("kO")) << false << 200
                                           << "KO" << "kO" << "none";
        QTest::newRow("201 without a body") << text(201, QString()) << true << 201 << "" << ""
                                            << "none";
        QTest::newRow("201 with blanks") << text(201, QStringLiteral(" \n\t")) << true << 201
                                         << "" << "" << "none";
        // An empty body succeeds only on 201; on 200 it cannot be read and ends as "parse", with
        // nothing shown.
        QTest::newRow("200 without a body") << text(200, QString()) << false << 200 << "parse"
                                            << "<unshown>" << "none";
        QTest::newRow("status ok") << json(object({{"status", "ok"}, {"points", "5"}})) << true
                                   << 200 << "" << "" << "object";
        QTest::newRow("status SUCCESS") << json(object({{"status", "SUCCESS"}})) << true << 200
                                        << "" << "" << "object";
        QTest::newRow("status submitted") << json(object({{"status", "submitted"}})) << true
                                          << 200 << "" << "" << "object";
        // The number 1, the text " 1 " once trimmed, a missing status and a null status all count
        // as success. The status true and the status 0 fail, and their text becomes the error.
        QTest::newRow("status number 1") << json(object({{"status", 1}})) << true << 200 << ""
                                         << "" << "object";
        QTest::newRow("status text 1 with blanks") << json(object({{"status", " 1 "}})) << true
                                                   << 200 << "" << "" << "object";
        QTest::newRow("no status") << json(object({{"points", "7"}})) << true << 200 << "" << ""
                                   << "object";
        QTest::newRow("null status") << json(object({{"status", QJsonValue::Null}})) << true
                                     << 200 << "" << "" << "object";
        QTest::newRow("status true fails") << json(object({{"status", true}})) << false << 200
                                           << "true" << "" << "none";
        QTest::newRow("status 0 fails") << json(object({{"status", 0}})) << false << 200 << "0"
                                        << "" << "none";
        QTest::newRow("status ERROR with a message")
            << json(object({{"status", "ERROR"}, {"message", "Not allowed"}})) << false << 200
            << "error" << "Not allowed" << "none";
        QTest::newRow("failing status reaches the caller lower-cased")
            << json(object({{"status", "KO_NUM_EXI"}, {"message", "already used"}})) << false
            << 200 << "ko_num_exi" << "already used" << "none";
        // A JSON list is a success of its own, kept as an array in result->data.
        QTest::newRow("array") << json(QJsonArray{1, "x", QJsonObject()}) << true << 200 << ""
                               << "" << "array";
        QTest::newRow("404 page of 120 characters") << text(404, html120) << false << 404
                                                    << "parse" << "<unshown>" << "none";
        QTest::newRow("404 page of 301 characters") << text(404, html301) << false << 404
                                                    << "parse" << "<unshown>" << "none";
        QTest::newRow("HTTP 500 error page") << object({{"http500", true}}) << false << 500
                                             << "parse" << "<unshown>" << "none";
        QTest::newRow("truncated JSON") << object({{"malformed", true}}) << false << 200
                                        << "parse" << "<unshown>" << "none";
        QTest::newRow("garbage text") << text(200, QStringLiteral("<b>maintenance</b>")) << false
                                      << 200 << "parse" << "<unshown>" << "none";
        // Plain words for people on a 503 become the message, though the error stays "parse".
        QTest::newRow("a sentence for people") << text(503, QStringLiteral("Back in 5 minutes."))
                                               << false << 503 << "parse" << "Back in 5 minutes."
                                               << "none";
        // An error status is a success only when the body says so in words, never by the lack
        // of a "status".
        const auto withStatus = [](int status, const QJsonValue& value) {
            return object({{"status", status}, {"json", value}});
        };
        // On an error status, JSON without a "status" is "unexpected". Its "message", when
        // present, is shown, as the 503 row expects.
        QTest::newRow("HTTP 500 with JSON and no status")
            << withStatus(500, object({{"error", "Internal Server Error"}, {"code", 500}})) << false
            << 500 << "unexpected" << "<unshown>" << "none";
        QTest::newRow("HTTP 503 with JSON, a message and no status")
            << withStatus(503, object({{"message", "Down for maintenance until 14:00."}})) << false
            << 503 << "unexpected" << "Down for maintenance until 14:00." << "none";
        QTest::newRow("HTTP 404 with a JSON list") << withStatus(404, QJsonArray{1}) << false << 404
                                                 << "unexpected" << "<unshown>" << "none";
        // A body whose status says ok wins over the HTTP 500, which the result still reports.
        QTest::newRow("HTTP 500 whose status says ok")
            << withStatus(500, object({{"status", "ok"}})) << true << 500 << "" << "" << "object";
        QTest::newRow("HTTP 400 with a failing status")
            << withStatus(400, object({{"status", "failed"}, {"message", "Bad amount"}})) << false
            << 400 << "failed" << "Bad amount" << "none";
        QTest::newRow("HTTP 200 with JSON and no status")
            << withStatus(200, object({{"points", 3}})) << true << 200 << "" << "" << "object";
        // What gateways, proxies and PHP back ends send.
        QTest::newRow("gateway page") << object({{"gateway", 502}}) << false << 502 << "parse"
                                      << "<unshown>" << "none";
        QTest::newRow("PHP notice after the JSON") << object({{"phpNotice", true}}) << false << 200
                                                   << "parse" << "<unshown>" << "none";
        QTest::newRow("body cut off") << object({{"cutOff", true}}) << false << 200 << "parse"
                                      << "<unshown>" << "none";
        QTest::newRow("silence after the headers") << object({{"stallAfterHeaders", true}})
                                                   << false << 200 << "parse" << "<unshown>"
                                                   << "none";
        // A JSON string is read as words for people: shown as the message, while the error stays
        // "parse".
        QTest::newRow("JSON text") << json(QStringLiteral("Insufficient balance")) << false << 200
                                   << "parse" << "Insufficient balance" << "none";
        QTest::newRow("JSON text with an error status")
            << withStatus(500, QStringLiteral("Account suspended, please call us."))
            << false << 500 << "parse" << "Account suspended, please call us." << "none";
        // A reset connection gives no HTTP status (0). Its message is any text ("*"), and it is
        // the only row here that emits networkError rather than networkOk.
        QTest::newRow("connection reset") << object({{"reset", true}}) << false << 0 << "network"
                                          << "*" << "none";
    }

    // Runs one getLoyalty call against the row's rule and compares every part of the result, the
    // log and both network signals.
    void classifiesEveryKindOfReply()
    {
        QFETCH(QJsonObject, rule);
        QFETCH(bool, ok);
        QFETCH(int, httpStatus);
        QFETCH(QString, error);
        QFETCH(QString, message);
        QFETCH(QString, data);

        // The rule gets the script and this test's fresh login added before it goes to the double,
        // so it applies to this account's get_loyalty.php request.
        const QString email = service.createAccount(QStringLiteral("classify"));
        rule.insert(QStringLiteral("script"), QStringLiteral("get_loyalty.php"));
        rule.insert(QStringLiteral("login"), email);
        service.force(rule);

        ZtlApiClient api;
        // A shorter transfer limit than the default keeps rows whose reply never finishes from
        // holding up the run.
        api.setTransferTimeoutMs(1500);
        // The spies and the log capture exist before the request goes out, so a signal or log line
        // emitted during it is not missed.
        QSignalSpy networkError(&api, &ZtlApiClient::networkError);
        QSignalSpy networkOk(&api, &ZtlApiClient::networkOk);
        LogCapture log;
        const auto result = await([&](ResultCallback done) {
            api.getLoyalty(email, QStringLiteral("pw-classify"), done);
        });
        QVERIFY(result);
        QCOMPARE(result->ok, ok);
        QCOMPARE(result->httpStatus, httpStatus);
        QCOMPARE(result->error, error);
        // "<unshown>" demands an empty message, "*" accepts any text, and any other value must
        // match exactly.
        const bool unshown = message == QLatin1String("<unshown>");
        if (unshown)
            QCOMPARE(result->message, QString());
        else if (message != QLatin1String("*"))
            QCOMPARE(result->message, message);
        // A reply whose words are withheld leaves exactly one "unreadable reply" line naming the
        // script and status; a reply that shows its words leaves none.
        QCOMPARE(log.count(QStringLiteral("ztl.net: unreadable reply to get_loyalty.php HTTP %1 - ")
                               .arg(httpStatus)),
                 unshown ? 1 : 0);
        // Exactly one of the three checks can hold for a row: "object", "array" or "none" names
        // the only shape result->data may have.
        QCOMPARE(result->data.isObject(), data == QLatin1String("object"));
        QCOMPARE(result->data.isArray(), data == QLatin1String("array"));
        QCOMPARE(result->data.isNull(), data == QLatin1String("none"));
        // Each request emits exactly one of the two signals: networkError for "network" rows,
        // networkOk for all others.
        QCOMPARE(networkError.size(), error == QLatin1String("network") ? 1 : 0);
        QCOMPARE(networkOk.size(), error == QLatin1String("network") ? 0 : 1);
    }

    // A body the service could not read becomes the user's message only when it is a text
    // written for people (also when it comes as a JSON text); anything else (pages, portals,
    // cut-off data, traces, the parser's own words) leaves the message empty and is described,
    // shortened, for the log.
    void showsOnlyTextForPeople_data()
    {
        // Each row gives a status and the raw body bytes; "shown" is the message expected, and
        // empty means nothing reaches the user.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("shown"); // empty: nothing is shown

        // This sentence is 72 bytes long. Seven copies cut to 501 give the over-500 row; six
        // copies cut to 420 and trimmed give a long sentence that is still shown.
        const QByteArray sentence("Your top-up could not be processed because the operator "
                                  "did not answer. ");
        QTest::newRow("500 page") << 500
            << QByteArray("<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML 2.0//EN\">\n<html><head>"
                          "<title>500 Internal Server Error</title></head></html>")
            << QString();
        QTest::newRow("502 page") << 502
            << QByteArray("<html>\r\n<head><title>502 Bad Gateway</title></head>\r\n</html>")
            << QString();
        QTest::newRow("captive portal") << 200
            << QByteArray("<meta http-equiv=\"refresh\" content=\"0;url=http://portal.test/\">")
            << QString();
        // Broken or partial JSON, markup, XML, entities and program traces are all hidden,
        // whatever their status.
        QTest::newRow("truncated JSON object") << 200 << QByteArray("{\"status\":\"ok\",\"bal") << QString();
        QTest::newRow("truncated JSON list") << 200 << QByteArray("[{\"id\":\"1\"},") << QString();
        QTest::newRow("JSON member cut loose") << 200 << QByteArray("\"status\":\"ok\"") << QString();
        QTest::newRow("empty body") << 200 << QByteArray() << QString();
        QTest::newRow("XML") << 500 << QByteArray("<?xml version=\"1.0\"?><error/>") << QString();
        QTest::newRow("character entity") << 500 << QByteArray("Not&nbsp;found") << QString();
        QTest::newRow("program trace") << 500
            << QByteArray("Fatal error: Uncaught Exception\nStack trace:\n#0 /srv/a.php(3)\n#1 main")
            << QString();
        QTest::newRow("PHP notice in plain text") << 200
            << QByteArray("PHP Notice:  Undefined index: ref in /var/www/a.php on line 12")
            << QString();
        QTest::newRow("Java trace") << 500
            << QByteArray("java.lang.IllegalStateException: closed\n\tat com.example.Api.run(Api.java:42)")
            << QString();
        // A body without letters is hidden, even though it is short and contains no markup.
        QTest::newRow("no letters") << 500 << QByteArray("500 - 1") << QString();
        QTest::newRow("over 500 characters") << 503 << sentence.repeated(7).left(501) << QString();
        // Eleven lines of "line" are hidden, while the four-line notice further on is shown.
        QTest::newRow("a listing of eleven lines") << 503 << QByteArray("line\n").repeated(11)
                                                   << QString();
        QTest::newRow("JSON text of markup") << 200 << QByteArray("\"<b>error</b>\"") << QString();
        QTest::newRow("sentence") << 503
            << QByteArray("Service temporarily unavailable, please try again later.")
            << "Service temporarily unavailable, please try again later.";
        QTest::newRow("sentence with a comparison") << 400
            << QByteArray("The amount must be > 0.") << "The amount must be > 0.";
        QTest::newRow("two lines") << 503 << QByteArray("Maintenance.\nBack at 14:00.")
                                   << "Maintenance.\nBack at 14:00.";
        QTest::newRow("a notice of 3 paragraphs") << 503
            << QByteArray("Dear customer,\nOur service is down.\nWe are sorry.\nThe team")
            << "Dear customer,\nOur service is down.\nWe are sorry.\nThe team";
        const QByteArray long420 = sentence.repeated(6).left(420).trimmed();
        QTest::newRow("a sentence of 420 characters") << 503 << long420
                                                      << QString::fromUtf8(long420);
        QTest::newRow("JSON text") << 200 << QByteArray("\"Insufficient balance\"")
                                   << "Insufficient balance";
        // The C++ escapes leave a JSON backslash-u escape and a backslash-n in the bytes. The
        // expected text holds the decoded dash and a real newline, so the classifier must read the
        // body as a JSON string.
        QTest::newRow("JSON text with escapes") << 500
            << QByteArray("\"Solde insuffisant \\u2014 rechargez\\nvotre compte\"")
            << QString::fromUtf8("Solde insuffisant \u2014 rechargez\nvotre compte");
    }
    // Calls the classifier directly, without network or double. transportError is set for statuses
    // of 400 and above, and every row must end as "parse".
    void showsOnlyTextForPeople()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, shown);
        ztl::ReplyFacts facts;
        facts.httpStatus = status;
        facts.transportError = status >= 400;
        facts.body = body;
        const ZtlResult result = ztl::ReplyClassifier::classify(facts);
        QCOMPARE(result.error, QStringLiteral("parse"));
        QCOMPARE(result.message, shown);
        // The message and the detail never both carry the body: the log gets a description only
        // when nothing is shown.
        QCOMPARE(result.detail.isEmpty(), !shown.isEmpty());
        // Enough for the log to tell one page from another, never the whole of it.
        QVERIFY2(result.detail.size() <= 140, qPrintable(result.detail));
    }

    // An SMS list is taken only from a list of records, bare or under its key, or from records
    // written one after the other with nothing else around them; anything else (a list with
    // other output, a list key that holds no list, an error or redirect status) keeps the rows.
    // An HTTP error page is a server fault like any other, not a lost connection.
    void readsSmsLists_data()
    {
        // "records" is how many SMS rows the result must hold when ok; failed rows give 0.
        QTest::addColumn<QJsonObject>("rule");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("records");

        auto text = [](int status, const QString& body) {
            return object({{"status", status}, {"body", body}});
        };
        QTest::newRow("JSON with a failing status is no list")
            << object({{"json", object({{"status", "ko"}})}}) << false << "ko" << 0;
        QTest::newRow("JSON object without the list")
            << object({{"json", object({{"status", "ok"}})}}) << false << "unexpected" << 0;
        // Two objects written back to back, or one per line, count as two records; ids may be text
        // or numbers.
        QTest::newRow("two objects in a row")
            << text(200, QStringLiteral("{\"id\":\"1\"}{\"id\":\"2\"}")) << true << "" << 2;
        QTest::newRow("records one per line")
            << text(200, QStringLiteral("{\"id\":\"1\"}\n{\"id\":2}\n")) << true << "" << 2;
        QTest::newRow("list under its key") << text(200, QStringLiteral(R"({"get_sms":[{"id":"1"}]})"))
                                            << true << "" << 1;
        QTest::newRow("empty list") << text(200, QStringLiteral("[]")) << true << "" << 0;
        // A record with other text around it is not a list, and the whole reply fails as "parse".
        QTest::newRow("one object among other text")
            << text(200, QStringLiteral("Notice: x\n{\"id\":\"1\"} trailer")) << false << "parse" << 0;
        const QString notice = QStringLiteral("<br />\n<b>Notice</b>:  Undefined index: x in "
                                              "<b>/var/www/get_sms.php</b> on line <b>9</b><br />\n");
        const QString list = QStringLiteral(R"({"get_sms":[{"id":"1","destination":"+33612345678"},)"
                                            R"({"id":"2","destination":"+221771234567"}]})");
        QTest::newRow("list followed by a PHP notice") << text(200, list + notice) << false << "parse" << 0;
        QTest::newRow("PHP notice before the list") << text(200, notice + list) << false << "parse" << 0;
        QTest::newRow("bare list followed by a PHP notice")
            << text(200, QStringLiteral(R"([{"id":"1"},{"id":"2"}])") + notice) << false << "parse" << 0;
        QTest::newRow("records with a notice between")
            << text(200, QStringLiteral(R"({"id":"1"})") + notice + QStringLiteral(R"({"id":"2"})"))
            << false << "parse" << 0;
        // Objects that only carry a status are not SMS records, even when they are written back to
        // back.
        QTest::newRow("glued objects that are no records")
            << text(200, QStringLiteral(R"({"status":"ko"}{"status":"ko"})")) << false << "parse" << 0;
        QTest::newRow("page that quotes an object")
            << text(200, QStringLiteral(R"(<html><body><script>var sms = {"id":"1"};</script>)"
                                        R"(Maintenance</body></html>)"))
            << false << "parse" << 0;
        QTest::newRow("list key holding a word")
            << object({{"json", object({{"get_sms", "maintenance"}})}}) << false << "unexpected" << 0;
        QTest::newRow("list key holding null")
            << object({{"json", object({{"get_sms", QJsonValue::Null}})}}) << false << "unexpected" << 0;
        QTest::newRow("list of words") << object({{"json", QJsonArray{"maintenance"}}}) << false
                                       << "unexpected" << 0;
        // A raw body is used because object() cannot name a key twice; a list key that appears
        // twice is "unexpected", not a list.
        QTest::newRow("list key named twice")
            << text(200, QStringLiteral(R"({"get_sms":[{"id":"1"}],"get_sms":[]})")) << false
            << "unexpected" << 0;
        // A list that came with an error status is the error's, not the user's messages.
        QTest::newRow("HTTP 500 with a JSON list")
            << object({{"status", 500}, {"json", QJsonArray{object({{"id", "1"}})}}}) << false
            << "unexpected" << 0;
        QTest::newRow("HTTP 404 with the list under its key")
            << object({{"status", 404}, {"json", object({{"get_sms", QJsonArray()}})}}) << false
            << "unexpected" << 0;
        QTest::newRow("HTTP 302 with the list")
            << object({{"status", 302}, {"json", object({{"get_sms", QJsonArray()}})}}) << false
            << "unexpected" << 0;
        // An outer brace that never closes, or a closing brace before the first opening one, stops
        // the reader from splitting records.
        QTest::newRow("outer brace never closed")
            << text(200, QStringLiteral("{\"a\":{\"id\":\"1\"}")) << false << "parse" << 0;
        QTest::newRow("closing brace first")
            << text(200, QStringLiteral("} {\"id\":\"1\"}")) << false << "parse" << 0;
        QTest::newRow("HTTP 500 page") << object({{"http500", true}}) << false << "parse" << 0;
        // The cut-off record holds "Door code" under "contenu"; the test function checks that
        // neither word reaches the log.
        QTest::newRow("list cut off")
            << text(200, QStringLiteral("{\"get_sms\":[{\"id\":\"1\",\"contenu\":\"Door code 4471"))
            << false << "parse" << 0;
        QTest::newRow("HTTP 500 with JSON and no status")
            << object({{"status", 500}, {"json", object({{"error", "Internal Server Error"}})}})
            << false << "unexpected" << 0;
        // "OK" on an error status is no list and no success.
        QTest::newRow("HTTP 484 with OK") << text(484, QStringLiteral("OK")) << false << "unexpected" << 0;
        QTest::newRow("connection reset") << object({{"reset", true}}) << false << "network" << 0;
    }

    // Runs getSms against the row's rule and checks the records, the log and the network signal.
    void readsSmsLists()
    {
        QFETCH(QJsonObject, rule);
        QFETCH(bool, ok);
        QFETCH(QString, error);
        QFETCH(int, records);

        const QString email = service.createAccount(QStringLiteral("sms"));
        rule.insert(QStringLiteral("script"), QStringLiteral("get_sms.php"));
        rule.insert(QStringLiteral("login"), email);
        service.force(rule);

        ZtlApiClient api;
        QSignalSpy networkError(&api, &ZtlApiClient::networkError);
        LogCapture log;
        const auto result = await([&](ResultCallback done) {
            api.getSms(email, QStringLiteral("pw-sms"), done);
        });
        // The user's messages never reach the log, whole or in part.
        QCOMPARE(log.count(QStringLiteral("Door code")), 0);
        QCOMPARE(log.count(QStringLiteral("contenu")), 0);
        QVERIFY(result);
        QCOMPARE(result->ok, ok);
        QCOMPARE(result->error, error);
        // The rows come from a bare list or from the list under "get_sms", the two shapes a
        // successful read can have.
        if (records >= 0 && ok) {
            const QJsonArray rows = result->data.isArray()
                                        ? result->data.array()
                                        : result->data[QLatin1String("get_sms")].toArray();
            QCOMPARE(rows.size(), records);
        }
        // Neither the page nor the program's own words reach the user.
        if (!ok && error == QLatin1String("parse")) {
            QCOMPARE(result->message, QString());
            if (!rule.contains("http500"))
                QVERIFY(result->detail.startsWith(QStringLiteral("no SMS records")));
        }
        QCOMPARE(networkError.size(), error == QLatin1String("network") ? 1 : 0);
    }

    // certificate chooses the peer's certificate: "ca" for the PKI directory's server.pem, "self"
    // for one made on the spot, "none" for no peer at all; host is where the client connects.
    void failsAsNetworkWithoutATrustedPeer_data()
    {
        QTest::addColumn<QString>("certificate");
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("ok");

        QTest::newRow("certificate of the trusted CA") << "ca" << "localhost" << true;
        QTest::newRow("self-signed certificate") << "self" << "localhost" << false;
        QTest::newRow("name not in the certificate") << "ca" << "127.0.0.2" << false;
        QTest::newRow("nobody listening") << "none" << "localhost" << false;
    }

    void failsAsNetworkWithoutATrustedPeer()
    {
        QFETCH(QString, certificate);
        QFETCH(QString, host);
        QFETCH(bool, ok);

        // The temporary folder, which is removed when the test function ends, receives the
        // self-signed files; makeSelfSigned then points certFile and keyFile at them.
        QTemporaryDir dir;
        QString certFile = QStringLiteral(ZTL_TEST_PKI_DIR "/server.pem");
        QString keyFile = QStringLiteral(ZTL_TEST_PKI_DIR "/server.key");
        if (certificate == QLatin1String("self"))
            QVERIFY(TlsTestServer::makeSelfSigned(dir.path(), &certFile, &keyFile));
        std::unique_ptr<TlsTestServer> server;
        // With no peer started, the client connects to port 1, where this test expects nothing to
        // listen.
        int port = 1;
        if (certificate != QLatin1String("none")) {
            const QHostAddress address(host == QLatin1String("localhost")
                                           ? QStringLiteral("127.0.0.1")
                                           : host);
            server = std::make_unique<TlsTestServer>(certFile, keyFile, address);
            QVERIFY(server->listening());
            port = server->port();
        }

        // The client is aimed at this peer instead of the real service, by host name or address
        // and the port the peer got.
        ZtlApiClient api(QUrl(QStringLiteral("https://%1:%2").arg(host).arg(port)), nullptr);
        QSignalSpy networkError(&api, &ZtlApiClient::networkError);
        const auto result = await([&](ResultCallback done) {
            api.getCalls(QStringLiteral("a@b.test"), QStringLiteral("pw"), done);
        });
        QVERIFY(result);
        QCOMPARE(result->ok, ok);
        // Every failure here is "network" with status 0, a message for the user, and one
        // networkError.
        if (!ok) {
            QCOMPARE(result->error, QStringLiteral("network"));
            QCOMPARE(result->httpStatus, 0);
            QVERIFY(!result->message.isEmpty());
            QCOMPARE(networkError.size(), 1);
        }

        // A charged send that never reached the service is a plain failure, safe to try again.
        const auto purchase = await([&](ResultCallback done) {
            api.sendSms(QStringLiteral("a@b.test"), QStringLiteral("pw"),
                        QStringLiteral("+221771234567"), QStringLiteral("hello"), done);
        });
        QVERIFY(purchase);
        QCOMPARE(purchase->ok, ok);
        if (!ok)
            QCOMPARE(purchase->error, QStringLiteral("network"));
    }

    // Only a read goes out again by itself (after a dropped kept-alive connection): a request
    // that changes anything at the service, or spends the user's credit, goes out once, and
    // when the connection drops after the peer read it, its outcome is unknown (the service may
    // have carried it out), never a network failure to try again.
    void sendsAgainOnlyReads_data()
    {
        // once is true for requests that change something or spend credit, and false for reads,
        // which may go out again after a drop.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("once");
        for (const char* name :
             {"sendSms", "airtimeSend", "dataBundleSend", "sendValidationCode",
              "confirmValidationCode", "setResetPassword", "checkAuthentication", "simpleRegister",
              "deleteSms", "submitReferral", "setCallerId", "confirmCallerId", "deleteAccount"})
            QTest::newRow(name) << name << true;
        for (const char* name : {"authAccount", "getLoyalty", "airtimeEstimate", "dataBundleTopups",
                                 "getCallerId", "getSms", "getResetPassword", "buyCreditSendUrl"})
            QTest::newRow(name) << name << false;
    }

    // Each row's request meets a peer that reads the first request whole and drops it. A write
    // must end unknown after a single request; a read must be sent again and get the second
    // connection's "OK".
    void sendsAgainOnlyReads()
    {
        QFETCH(QString, operation);
        QFETCH(bool, once);
        using Send = std::function<void(ZtlApiClient&, ResultCallback)>;
        const QString a = QStringLiteral("a@b.test");
        const QString pw = QStringLiteral("pw");
        const QString phone = QStringLiteral("+221771234567");
        // Maps each data row's name to a call with fixed arguments; every name used in the data
        // table must be a key here.
        const QHash<QString, Send> sends = {
            {"sendSms", [&](ZtlApiClient& api, ResultCallback done) {
                 api.sendSms(a, pw, phone, QStringLiteral("hello"), done);
             }},
            {"airtimeSend", [&](ZtlApiClient& api, ResultCallback done) {
                 api.airtimeSend(a, pw, phone, "10", "EUR", "dev", done);
             }},
            {"dataBundleSend", [&](ZtlApiClient& api, ResultCallback done) {
                 api.dataBundleSend(a, pw, phone, "DB-1GB", "5.00", "EUR", "dev", done);
             }},
            {"sendValidationCode", [&](ZtlApiClient& api, ResultCallback done) {
                 api.sendValidationCode("42", phone, "dev", "en", done);
             }},
            {"confirmValidationCode", [&](ZtlApiClient& api, ResultCallback done) {
                 api.confirmValidationCode("42", "1234", "en", done);
             }},
            {"setResetPassword", [&](ZtlApiClient& api, ResultCallback done) {
                 api.setResetPassword("phone", "+2217******67", "dev", done);
             }},
            {"checkAuthentication", [&](ZtlApiClient& api, ResultCallback done) {
                 api.checkAuthentication(a, "1234", done);
             }},
            {"simpleRegister", [&](ZtlApiClient& api, ResultCallback done) {
                 api.simpleRegister(a, pw, QString(), "FR", "fr", done);
             }},
            {"deleteSms", [&](ZtlApiClient& api, ResultCallback done) {
                 api.deleteSms(a, pw, "17", done);
             }},
            {"submitReferral", [&](ZtlApiClient& api, ResultCallback done) {
                 api.submitReferral(a, pw, "sponsor@b.test", done);
             }},
            {"setCallerId", [&](ZtlApiClient& api, ResultCallback done) {
                 api.setCallerId(a, "dev", phone, done);
             }},
            {"confirmCallerId", [&](ZtlApiClient& api, ResultCallback done) {
                 api.confirmCallerId(a, "1234", done);
             }},
            {"deleteAccount", [&](ZtlApiClient& api, ResultCallback done) {
                 api.deleteAccount(a, pw, done);
             }},
            {"authAccount", [&](ZtlApiClient& api, ResultCallback done) {
                 api.authAccount(a, pw, "en", done);
             }},
            {"getLoyalty", [&](ZtlApiClient& api, ResultCallback done) {
                 api.getLoyalty(a, pw, done);
             }},
            {"airtimeEstimate", [&](ZtlApiClient& api, ResultCallback done) {
                 api.airtimeEstimate(a, pw, phone, "10", "EUR", done);
             }},
            {"dataBundleTopups", [&](ZtlApiClient& api, ResultCallback done) {
                 api.dataBundleTopups(a, pw, phone, "EUR", done);
             }},
            {"getCallerId", [&](ZtlApiClient& api, ResultCallback done) {
                 api.getCallerId(a, pw, done);
             }},
            {"getSms", [&](ZtlApiClient& api, ResultCallback done) { api.getSms(a, pw, done); }},
            {"getResetPassword", [&](ZtlApiClient& api, ResultCallback done) {
                 api.getResetPassword(a, "dev", done);
             }},
            {"buyCreditSendUrl", [&](ZtlApiClient& api, ResultCallback done) {
                 api.buyCreditSendUrl(a, pw, done);
             }},
        };
        // Stops a row whose name has no call here before a default-built, empty std::function
        // would be called.
        QVERIFY(sends.contains(operation));

        TlsTestServer peer(QStringLiteral(ZTL_TEST_PKI_DIR "/server.pem"),
                           QStringLiteral(ZTL_TEST_PKI_DIR "/server.key"), QHostAddress::LocalHost);
        QVERIFY(peer.listening());
        peer.dropFirstRequest();
        ZtlApiClient api(QUrl(QStringLiteral("https://localhost:%1").arg(peer.port())), nullptr);
        QSignalSpy networkError(&api, &ZtlApiClient::networkError);
        const auto result = await([&](ResultCallback done) { sends.value(operation)(api, done); });
        QVERIFY(result);
        // A write gets kOutcomeUnknown with status 0 and the dropped-connection text. The 300 ms
        // wait lets any second request arrive before the count of 1 is checked.
        if (once) {
            QCOMPARE(result->ok, false);
            QCOMPARE(result->error, QString::fromLatin1(ztl::kOutcomeUnknown));
            QCOMPARE(result->httpStatus, 0);
            QCOMPARE(result->message, droppedConnectionText);
            QCOMPARE(networkError.size(), 1);
            QTest::qWait(300);
            QCOMPARE(peer.requestsRead(), 1);
        } else {
            // The second attempt's answer ("OK") is whatever each read makes of it.
            QVERIFY2(result->httpStatus == 200, qPrintable(result->error));
            QCOMPARE(peer.requestsRead(), 2);
        }
        // Nothing is left in flight, whether the request ended after one attempt or two.
        QCOMPARE(api.inFlightCount(), 0);
    }

    // The service deletes the account and the connection drops before its answer: the deletion
    // went out once and its outcome is unknown; so for every account action the service carried
    // out before the drop.
    void anActionCarriedOutBeforeADropIsUnknown_data()
    {
        QTest::addColumn<QString>("script");
        // One row for each account action whose rule processes the request at the double and then
        // cuts the connection.
        QTest::newRow("account deletion") << "delete_account.php";
        QTest::newRow("caller-ID change") << "set_callerid.php";
        QTest::newRow("referral") << "api_referral.php";
    }
    void anActionCarriedOutBeforeADropIsUnknown()
    {
        QFETCH(QString, script);
        // The sponsor account gives submitReferral an existing address to name.
        const QString email = service.createAccount(QStringLiteral("dropped"));
        const QString sponsor = service.createAccount(QStringLiteral("sponsor"));
        const QString pw = QStringLiteral("pw-dropped");
        // Every attempt is processed and then cut: a request sent again would be carried out
        // again.
        service.force(email, script, object({{"process", true}, {"reset", true}}));
        ZtlApiClient api;
        const auto result = await([&](ResultCallback done) {
            if (script == QLatin1String("delete_account.php"))
                api.deleteAccount(email, pw, done);
            else if (script == QLatin1String("set_callerid.php"))
                api.setCallerId(email, "dev", QStringLiteral("+33612345678"), done);
            else
                api.submitReferral(email, pw, sponsor, done);
        });
        QVERIFY(result);
        QCOMPARE(result->error, QString::fromLatin1(ztl::kOutcomeUnknown));
        QCOMPARE(result->httpStatus, 0);
        QTest::qWait(300);
        // The wait lets any resend arrive. Exactly one request, and for a deletion an account that
        // the double no longer returns, show the action ran once.
        QCOMPARE(service.requests(email, script).size(), 1);
        if (script == QLatin1String("delete_account.php"))
            QVERIFY(service.account(email).isEmpty());
    }

    // An account request is done only on its own words or fields, refused in the service's
    // words, and of unknown outcome otherwise: a reply without the caller ID says nothing of it,
    // a complaint without a verdict deletes no SMS, and a sign-up is judged by its id and flags.
    void readsAccountRepliesByTheirOwnWords_data()
    {
        // An empty rule leaves the double's own answer; error and message are the exact expected
        // words, with kOutcomeUnknown for an outcome that cannot be told.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QJsonObject>("rule"); // empty: the double's own answer
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("message");
        const QString unknown = QString::fromLatin1(ztl::kOutcomeUnknown);
        const auto json = [](const QJsonValue& value) { return object({{"json", value}}); };

        // A reply without a "cid" member, or with a bare "OK", says nothing of the caller ID and
        // is unknown. An empty "cid" is an answer: no caller ID is set.
        QTest::newRow("caller ID read") << "getCallerId" << QJsonObject() << true << "" << "";
        QTest::newRow("caller ID read, empty object")
            << "getCallerId" << json(QJsonObject()) << false << unknown << "";
        QTest::newRow("caller ID read, ok without the caller ID")
            << "getCallerId" << json(object({{"status", "ok"}})) << false << unknown << "";
        QTest::newRow("caller ID read, OK alone")
            << "getCallerId" << object({{"body", "OK"}}) << false << unknown << "";
        QTest::newRow("caller ID read, none set")
            << "getCallerId" << json(object({{"status", "ok"}, {"cid", ""}})) << true << "" << "";

        // With no rule, deleting "no-such-id" gets the double's "KO", which is both the error and
        // the message.
        QTest::newRow("SMS deletion") << "deleteSms" << QJsonObject() << false << "KO" << "KO";
        QTest::newRow("SMS deletion, OK") << "deleteSms" << object({{"body", "OK"}}) << true << ""
                                          << "";
        // An error text with no verdict is shown, but the outcome stays unknown.
        QTest::newRow("SMS deletion, a complaint without a verdict")
            << "deleteSms" << json(object({{"error", "Message not found"}})) << false << unknown
            << "Message not found";
        QTest::newRow("SMS deletion, empty object")
            << "deleteSms" << json(QJsonObject()) << false << unknown << "";

        QTest::newRow("sign-up") << "simpleRegister" << QJsonObject() << true << "" << "";
        // A numeric id with the account flag "OK" is a successful sign-up.
        QTest::newRow("sign-up, numeric id")
            << "simpleRegister" << json(object({{"id", 42}, {"CompteExiste", "OK"}})) << true << ""
            << "";
        // A failing flag with an empty id is a refusal, and its error is the flag's name
        // lower-cased.
        QTest::newRow("sign-up, account exists")
            << "simpleRegister"
            << json(object({{"id", ""}, {"CompteExiste", "ko"}, {"AdresseMail", "OK"},
                            {"MotDePasse", "KO"}}))
            << false << "compteexiste" << "";
        QTest::newRow("sign-up, weak password")
            << "simpleRegister"
            << json(object({{"id", ""}, {"CompteExiste", "OK"}, {"MotDePasse", "KO"}})) << false
            << "motdepasse" << "";
        QTest::newRow("sign-up, KO") << "simpleRegister" << object({{"body", "KO"}}) << false
                                     << "KO" << "KO";
        QTest::newRow("sign-up, empty object")
            << "simpleRegister" << json(QJsonObject()) << false << unknown << "";
        // An id together with a failing flag contradict each other, so the outcome is unknown; so
        // is any flag on a 500 or on an error page.
        QTest::newRow("sign-up, an id and a flag against it")
            << "simpleRegister" << json(object({{"id", "77"}, {"AdresseMail", "KO"}})) << false
            << unknown << "";
        QTest::newRow("sign-up, flag on a 500")
            << "simpleRegister"
            << object({{"status", 500}, {"json", object({{"id", ""}, {"CompteExiste", "KO"}})}})
            << false << unknown << "";
        QTest::newRow("sign-up, error page") << "simpleRegister" << object({{"http500", true}})
                                             << false << unknown << "";
    }
    // Runs one of three account calls, under the row's rule or the double's own answer, and
    // requires that exactly one request went out.
    void readsAccountRepliesByTheirOwnWords()
    {
        QFETCH(QString, operation);
        QFETCH(QJsonObject, rule);
        QFETCH(bool, ok);
        QFETCH(QString, error);
        QFETCH(QString, message);
        const bool signUp = operation == QLatin1String("simpleRegister");
        // A sign-up needs an address the double does not know yet, so it takes the first 12 hex
        // digits of a fresh UUID; the other operations use a new account.
        const QString email =
            signUp ? QStringLiteral("new-%1@zentaloop.test")
                         .arg(QUuid::createUuid().toString(QUuid::Id128).left(12))
                   : service.createAccount(QStringLiteral("words"));
        const QString pw = QStringLiteral("pw-words");
        const QString script = operation == QLatin1String("getCallerId") ? QStringLiteral("get_callerid.php")
                               : signUp ? QStringLiteral("simple_register.php")
                                        : QStringLiteral("delete_sms.php");
        // An empty rule is not forced, so the double answers as it would by itself.
        if (!rule.isEmpty())
            service.force(email, script, rule);
        ZtlApiClient api;
        const auto result = await([&](ResultCallback done) {
            if (operation == QLatin1String("getCallerId"))
                api.getCallerId(email, pw, done);
            else if (signUp)
                api.simpleRegister(email, pw, QString(), "FR", "fr", done);
            else
                api.deleteSms(email, pw, QStringLiteral("no-such-id"), done);
        });
        QVERIFY(result);
        QCOMPARE(result->ok, ok);
        QCOMPARE(result->error, error);
        QCOMPARE(result->message, message);
        // Exactly one request for this login and script: no account action was sent again.
        QCOMPARE(service.requests(email, script).size(), 1);
    }

    // A rate limiter's Retry-After names when to try again, in seconds or as an HTTP date.
    void readsWhenToTryAgain_data()
    {
        QTest::addColumn<QByteArray>("header");
        // Each expected instant is the fixed "now" of the test function plus the seconds the
        // header gives, or the instant of the date it names; an empty value means no valid time.
        QTest::addColumn<QString>("at"); // ISO date; empty: not said
        QTest::newRow("seconds") << QByteArray("120") << "2026-12-16T10:02:00Z";
        QTest::newRow("seconds with blanks") << QByteArray(" 0 ") << "2026-12-16T10:00:00Z";
        QTest::newRow("HTTP date") << QByteArray("Wed, 16 Dec 2026 10:30:00 GMT")
                                   << "2026-12-16T10:30:00Z";
        // A negative number, a word and a missing header give an invalid QDateTime.
        QTest::newRow("negative") << QByteArray("-5") << "";
        QTest::newRow("words") << QByteArray("soon") << "";
        QTest::newRow("absent") << QByteArray() << "";
    }
    void readsWhenToTryAgain()
    {
        QFETCH(QByteArray, header);
        QFETCH(QString, at);
        // A fixed "now" makes each expected instant exact, with no clock read during the test.
        const QDateTime now = QDateTime::fromString(QStringLiteral("2026-12-16T10:00:00Z"), Qt::ISODate);
        const QDateTime read = ztl::ReplyClassifier::retryAt(header, now);
        if (at.isEmpty())
            QVERIFY(!read.isValid());
        else
            QCOMPARE(read.toUTC(), QDateTime::fromString(at, Qt::ISODate));
    }

    // A 429's Retry-After reaches the result of the request it answered.
    void keepsWhenToTryAgain()
    {
        // A 429 with Retry-After 120 on the account deletion; the outcome is still unknown because
        // the request reached the service.
        const QString email = service.createAccount(QStringLiteral("limited"));
        service.force(email, QStringLiteral("delete_account.php"),
                      object({{"status", 429}, {"body", "Too Many Requests"},
                              {"headers", object({{"Retry-After", "120"}})}}));
        ZtlApiClient api;
        const QDateTime before = QDateTime::currentDateTimeUtc();
        const auto result = await([&](ResultCallback done) {
            api.deleteAccount(email, QStringLiteral("pw-limited"), done);
        });
        QVERIFY(result);
        QCOMPARE(result->httpStatus, 429);
        QCOMPARE(result->error, QString::fromLatin1(ztl::kOutcomeUnknown));
        // The client reads the clock between before and the end of the call, so retryAt must fall
        // within 120 s after each of the two readings.
        QVERIFY(result->retryAt >= before.addSecs(120));
        QVERIFY(result->retryAt <= QDateTime::currentDateTimeUtc().addSecs(120));
    }

    // A stalled request ends as a network failure instead of waiting for ever: after 30 s in
    // the program, after the shortened limit here. A purchase or an SMS waits longer (90 s),
    // and as it went out, its outcome is unknown when the wait ends.
    void stalledRequestTimesOut()
    {
        // Both scripts wait 20 s, longer than either shortened limit, so each request can only end
        // through its own timeout.
        const QString email = service.createAccount(QStringLiteral("stall"));
        service.force(
            object({{"script", "auth_account.php"}, {"login", email}, {"delayMs", 20000}}));
        service.force(object({{"script", "sms.php"}, {"login", email}, {"delayMs", 20000}}));
        ZtlApiClient api;
        // The defaults are 30 s for transfers and 90 s for charged requests; the test checks them,
        // then shortens them to 1.5 s and 3 s.
        QCOMPARE(api.transferTimeoutMs(), 30000);
        QCOMPARE(api.chargedTimeoutMs(), 90000);
        api.setTransferTimeoutMs(1500);
        api.setChargedTimeoutMs(3000);
        QSignalSpy networkError(&api, &ZtlApiClient::networkError);
        QElapsedTimer smsClock;
        smsClock.start();
        std::optional<ZtlResult> sms;
        // The SMS gets its own callback rather than await, so it is still running while the
        // sign-in below is awaited.
        api.sendSms(email, QStringLiteral("pw-stall"), QStringLiteral("+33611223344"),
                    QStringLiteral("hello"), [&sms](const ZtlResult& r) { sms = r; });
        QElapsedTimer clock;
        clock.start();
        const auto result = await(
            [&](ResultCallback done) {
                api.authAccount(email, QStringLiteral("pw-stall"), QStringLiteral("en"), done);
            },
            15000);
        QVERIFY(result);
        QCOMPARE(result->error, QStringLiteral("network"));
        // 1400 leaves 100 ms of slack below the 1500 ms limit; the elapsed time is printed on
        // failure.
        QVERIFY2(clock.elapsed() >= 1400, qPrintable(QString::number(clock.elapsed())));
        // The SMS is still waiting when the sign-in has given up.
        QVERIFY(!sms);
        // The charged limit is 3000 ms, so the SMS ends as unknown with status 0 after at least
        // 2900 ms, within the 15 s wait.
        QTRY_VERIFY_WITH_TIMEOUT(sms.has_value(), 15000);
        QCOMPARE(sms->error, QString::fromLatin1(ztl::kOutcomeUnknown));
        QCOMPARE(sms->httpStatus, 0);
        QVERIFY2(smsClock.elapsed() >= 2900, qPrintable(QString::number(smsClock.elapsed())));
        // Both are failures of the connection, which the connectivity indicator hears of.
        QCOMPARE(networkError.size(), 2);
        QCOMPARE(api.inFlightCount(), 0);
    }

    // The form goes out in the catalogue's order, encoded as the service decodes it: '+' is
    // escaped (the service would read it as a space) except in the tariff lookup's country key,
    // as is everything that would break the form.
    void sendsExactForms()
    {
        // Each special character gets its own escape: '+' becomes %2B, the blank %20, '&' %26, '='
        // %3D, '#' %23, '%' %25, 'é' its two UTF-8 bytes %C3%A9, and '"' %22, as the encoded
        // string spells out.
        const QString password = QStringLiteral("p+q r&s=t#u%41é\"");
        const QString email = service.createAccount(
            QStringLiteral("form"),
            object({{"password", password}, {"phone", QStringLiteral("+33612345678")}}));
        const QString encoded = QStringLiteral("p%2Bq%20r%26s%3Dt%23u%2541%C3%A9%22");
        ZtlApiClient api;
        // The account's address needs no escaping, so it appears as it is.
        const QString loginPair = QStringLiteral("login=%1&password=%2").arg(email, encoded);

        // The service takes the password with its '+' and offers the SMS channel under the masked
        // number it gave, "+33…".
        const auto signIn = await([&](ResultCallback done) {
            api.authAccount(email, password, QString(), done);
        });
        QVERIFY(signIn && signIn->ok);
        const auto reset = await([&](ResultCallback done) {
            api.getResetPassword(email, QString(), done);
        });
        QVERIFY(reset && reset->ok);
        // The masked number the double returned is passed back as is to setResetPassword, which
        // names no login; the expected list below has no entry for it.
        const QString maskedPhone = reset->data.object().value("phonenumber").toString();
        QVERIFY2(maskedPhone.startsWith(QLatin1Char('+')), qPrintable(maskedPhone));
        const auto smsChannel = await([&](ResultCallback done) {
            api.setResetPassword(QStringLiteral("sms"), maskedPhone, QString(), done);
        });
        QVERIFY(smsChannel);
        QVERIFY2(smsChannel->ok, qPrintable(smsChannel->message));
        // These calls are only awaited; their form bodies are checked afterwards, in the order
        // they were sent.
        QVERIFY(await([&](ResultCallback done) {
            api.setCallerId(email, QString(), QStringLiteral("+33612345678"), done);
        }));
        QVERIFY(await([&](ResultCallback done) {
            api.submitReferral(email, password, QStringLiteral(" sponsor@x.test"), done);
        }));
        QVERIFY(await([&](ResultCallback done) {
            api.buyCreditSendUrl(email, password, done);
        }));
        QVERIFY(await([&](ResultCallback done) {
            api.airtimeSend(email, password, QStringLiteral("+221771234567"),
                            QStringLiteral("10"), QStringLiteral("EUR"), QString(), done);
        }));
        QVERIFY(await([&](ResultCallback done) {
            api.getPrices(email, password, QStringLiteral("33+FR"), QStringLiteral("fr"), done);
        }));

        // The seven requests recorded for this login, matched in order with the entries below.
        const QJsonArray sent = service.requests(email);
        QCOMPARE(sent.size(), 7);
        struct Expected
        {
            QString path;
            QString body;
        };
        const QString processCode = QString::fromUtf8(ztl::deployment::resetProcessCode);
        // The referral keeps the sponsor's leading blank as %20, and the top-up names the account
        // with "email=" and adds sent=1.
        const QList<Expected> expected = {
            {"/api/androidv3/auth_account.php", loginPair + "&language=en"},
            {"/api/androidv3/getResetPassword.php",
             "login=" + email + "&process=" + processCode},
            {"/api/androidv3/set_callerid.php",
             "login=" + email + "&callerid=%2B33612345678&deviceId="},
            {"/api/androidv3/api_referral.php",
             loginPair + "&email_parrain=%20sponsor@x.test&email_beneficiaire="
                 + email},
            {"/api/desktop/buy_credit_send_url_v2.php", loginPair},
            {"/api/androidv3/airtime.php",
             "email=" + email + "&password=" + encoded
                 + "&phonenumber=%2B221771234567&amount=10&currency=EUR&sent=1&deviceId="},
            // The country key's '+' is the service's own separator and goes out raw, as always.
            {"/api/androidv3/get_prices.php", loginPair + "&codePays=33+FR&language=fr"},
        };
        // Each request must also be a form POST with the fixed Accept and User-Agent headers.
        for (int i = 0; i < expected.size(); ++i) {
            const QJsonObject request = sent.at(i).toObject();
            QCOMPARE(request.value("path").toString(), expected.at(i).path);
            QCOMPARE(request.value("body").toString(), expected.at(i).body);
            QCOMPARE(request.value("method").toString(), QStringLiteral("POST"));
            QCOMPARE(rawHeader(request, "Content-Type"),
                     QStringLiteral("application/x-www-form-urlencoded"));
            QCOMPARE(rawHeader(request, "Accept"),
                     QStringLiteral("application/json, text/plain, */*"));
            QCOMPARE(rawHeader(request, "User-Agent"), QStringLiteral("Zentaloop-Desktop/0.1.0"));
        }
        // The service reads the password exactly as typed.
        const QJsonObject fields = sent.at(0).toObject().value("fields").toObject();
        QCOMPARE(fields.value("password").toString(), password);
    }

    // Replies that may carry credentials never put their body into a failure message, which
    // callers log.
    void withholdsCredentialBodies()
    {
        const QString email = service.createAccount(QStringLiteral("withhold"));
        // A body cut off after a credential member: it cannot be read, so only its length may
        // reach the detail.
        const QString body = QStringLiteral("{\"status\":\"ok\",\"Password\":\"s3cr3t-sip\",");
        service.force(object({{"script", "auth_account.php"}, {"login", email}, {"body", body}}));
        ZtlApiClient api;
        const auto result = await([&](ResultCallback done) {
            api.authAccount(email, QStringLiteral("pw"), QStringLiteral("en"), done);
        });
        QVERIFY(result);
        QCOMPARE(result->error, QStringLiteral("parse"));
        QCOMPARE(result->message, QString());
        QVERIFY(!result->detail.contains(QLatin1String("s3cr3t")));
        // The detail names the body's size in UTF-8 bytes, counted the way the test counts it
        // here.
        QVERIFY(result->detail.contains(QString::number(body.toUtf8().size())));
    }

    // A purchase or an SMS reads as done only on the service's words of success, as refused
    // only on its "KO" or a failing status (nothing was charged), and as of unknown outcome on
    // anything else that came back: whatever answered, the request had reached the service.
    void readsPurchasesAsDoneRefusedOrUnknown_data()
    {
        // An empty rule leaves the double's own answer; "*" in message accepts any text.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QJsonObject>("rule"); // empty: the double's own answer
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("message");

        const QString unknown = QString::fromLatin1(ztl::kOutcomeUnknown);
        const auto json = [](int status, const QJsonValue& value) {
            return object({{"status", status}, {"json", value}});
        };
        // The service's own failing status with its words on a 200: a refusal whose words are
        // shown.
        const QJsonObject refused = json(200, object({{"status", "failed"},
                                                      {"message", "Insufficient balance"}}));
        for (const char* operation : {"airtimeSend", "dataBundleSend", "sendSms"}) {
            // Returns a pointer to the new row after the operation column is filled in, so each
            // row needs only its other columns.
            const auto row = [&](const char* tag) -> QTestData* {
                QTestData& data =
                    QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(operation, tag)));
                data << QString::fromLatin1(operation);
                return &data;
            };
            *row("bought") << QJsonObject() << true << 200 << "" << "";
            *row("refused") << refused << false << 200 << "failed" << "Insufficient balance";
            *row("KO") << object({{"body", "KO"}}) << false << 200 << "KO" << "KO";
            *row("gateway 502 after the purchase")
                << object({{"gateway", 502}, {"process", true}}) << false << 502 << unknown << "";
            *row("gateway 504") << object({{"gateway", 504}}) << false << 504 << unknown << "";
            *row("500 page") << object({{"http500", true}}) << false << 500 << unknown << "";
            *row("500 with JSON and no status")
                << json(500, object({{"error", "Internal Server Error"}, {"code", 500}})) << false
                << 500 << unknown << "";
            *row("captive portal")
                << object({{"status", 200},
                           {"body", "<html><body><form action=\"/login\">Wi-Fi</form></body></html>"}})
                << false << 200 << unknown << "";
            *row("body cut off") << object({{"cutOff", true}}) << false << 200 << unknown << "";
            *row("silence after the headers") << object({{"stallAfterHeaders", true}}) << false
                                              << 200 << unknown << "";
            *row("PHP notice after the JSON") << object({{"phpNotice", true}}) << false << 200
                                              << unknown << "";
            *row("JSON without a status") << json(200, object({{"recipient", "+33612345678"}}))
                                          << false << 200 << unknown << "";
            *row("JSON list") << json(200, QJsonArray()) << false << 200 << unknown << "";
            *row("201 with nothing") << object({{"status", 201}, {"body", ""}}) << false << 201
                                     << unknown << "";
            *row("JSON text") << json(200, QStringLiteral("Insufficient balance")) << false << 200
                              << unknown << "Insufficient balance";
            // A web framework's error body, a gateway's failure word and a word the service is
            // not known to send name no refusal of the service's: the purchase may have gone out.
            *row("framework error body")
                << json(500, object({{"timestamp", "2026-12-15T10:00:00Z"}, {"status", 500},
                                     {"error", "Internal Server Error"}, {"path", "/x"}}))
                << false << 500 << unknown << "";
            *row("failure word on 504")
                << json(504, object({{"status", "error"}, {"message", "Gateway Timeout"}}))
                << false << 504 << unknown << "Gateway Timeout";
            *row("pending") << json(200, object({{"status", "pending"},
                                                 {"message", "Top-up accepted, delivery in progress"}}))
                            << false << 200 << unknown << "Top-up accepted, delivery in progress";
            *row("400 with JSON without a status")
                << json(400, object({{"recipient", "+33612345678"}})) << false << 400 << unknown << "";
            *row("failure word on 400")
                << json(400, object({{"status", "failed"}, {"message", "Invalid amount"}})) << false
                << 400 << "failed" << "Invalid amount";
            *row("connection reset after the purchase")
                << object({{"reset", true}, {"process", true}}) << false << 0 << unknown << "*";
            // Two verdicts are none, whichever comes last.
            *row("status ok, then failed")
                << object({{"body", R"({"status":"ok","status":"failed","message":"Insufficient balance"})"}})
                << false << 200 << unknown << "";
            *row("status failed, then ok")
                << object({{"body", R"({"status":"failed","recipient":"+33612345678",)"
                                    R"("topup_delivered_amount":"10","status":"ok"})"}})
                << false << 200 << unknown << "";
            *row("status twice, the same word")
                << object({{"body", R"({"status":"failed","status":"failed"})"}}) << false << 200
                << unknown << "";
            *row("status twice, the second escaped")
                << object({{"body", R"({"status":"failed","st\u0061tus":"ok"})"}}) << false << 200
                << unknown << "";
        }
        // A top-up's success is told with what was delivered and to whom: without them it
        // confirms nothing. An SMS's success names nothing.
        for (const char* operation : {"airtimeSend", "dataBundleSend", "sendSms"}) {
            // topup is true for airtimeSend and dataBundleSend, whose success must name the amount
            // and the recipient; sendSms succeeds on the bare word.
            const bool topup = QLatin1String(operation) != QLatin1String("sendSms");
            const auto row = [&](const char* tag) -> QTestData& {
                return QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(operation, tag)))
                       << QString::fromLatin1(operation);
            };
            row("OK alone") << object({{"body", "OK"}}) << !topup << 200
                            << (topup ? unknown : QString()) << "";
            row("success word alone") << json(200, object({{"status", "ok"}})) << !topup << 200
                                      << (topup ? unknown : QString()) << "";
            row("success without the amount")
                << json(200, object({{"status", "ok"}, {"recipient", "+33612345678"}})) << !topup
                << 200 << (topup ? unknown : QString()) << "";
            // A success without a recipient leaves a top-up unknown, but its words are still
            // shown.
            row("success without the recipient, with the service's words")
                << json(200, object({{"status", "success"}, {"topup_delivered_amount", "10"},
                                     {"recipient", ""}, {"message", "Top-up queued for delivery"}}))
                << !topup << 200 << (topup ? unknown : QString())
                << (topup ? "Top-up queued for delivery" : "");
            // Numbers count as well as text, for the status and for both figures.
            row("success with its figures as numbers")
                << json(200, object({{"status", 1}, {"topup_delivered_amount", 10},
                                     {"recipient", 33612345678.0}}))
                << true << 200 << "" << "";
            // A recipient named twice confirms no single recipient, so the outcome is unknown.
            row("success that names the recipient twice")
                << object({{"body", R"({"status":"ok","topup_delivered_amount":"10",)"
                                    R"("recipient":"+33612345678","recipient":"+221771234567"})"}})
                << false << 200 << unknown << "";
        }
    }
    // Runs one charged send against the row's rule and checks the result, the request count and
    // the log line for unconfirmed replies.
    void readsPurchasesAsDoneRefusedOrUnknown()
    {
        QFETCH(QString, operation);
        QFETCH(QJsonObject, rule);
        QFETCH(bool, ok);
        QFETCH(int, httpStatus);
        QFETCH(QString, error);
        QFETCH(QString, message);

        const QString email = service.createAccount(QStringLiteral("charged"), object({{"balance", 100}}));
        const QString pw = QStringLiteral("pw-charged");
        const QString phone = QStringLiteral("+33612345678");
        const QString script = operation == QLatin1String("sendSms") ? QStringLiteral("sms.php")
                               : operation == QLatin1String("airtimeSend")
                                   ? QStringLiteral("airtime.php")
                                   : QStringLiteral("databundle.php");
        // times 1 limits the rule to this single request.
        if (!rule.isEmpty()) {
            rule.insert(QStringLiteral("times"), 1);
            service.force(email, script, rule);
        }
        ZtlApiClient api;
        // A shorter charged limit keeps the stall and cut-off rows from waiting the default 90 s.
        api.setChargedTimeoutMs(1500);
        LogCapture log;
        const auto result = await([&](ResultCallback done) {
            if (operation == QLatin1String("sendSms"))
                api.sendSms(email, pw, phone, QStringLiteral("hello"), done);
            else if (operation == QLatin1String("airtimeSend"))
                api.airtimeSend(email, pw, phone, "10", "EUR", "dev", done);
            else
                api.dataBundleSend(email, pw, phone, "DB-1GB", "5.00", "EUR", "dev", done);
        });
        QVERIFY(result);
        QCOMPARE(result->ok, ok);
        QCOMPARE(result->httpStatus, httpStatus);
        QCOMPARE(result->error, error);
        if (message != QLatin1String("*"))
            QCOMPARE(result->message, message);
        // Only a success may carry data.
        QVERIFY(result->data.isNull() || ok);
        // Exactly one request: no charged send goes out again.
        QCOMPARE(service.requests(email, script).size(), 1);
        // What came back reaches the log as its kind and length only.
        if (error == ztl::kOutcomeUnknown && httpStatus != 0) {
            const QString prefix = QStringLiteral("ztl.net: unconfirmed reply to %1 HTTP %2 - ")
                                       .arg(script).arg(httpStatus);
            QCOMPARE(log.count(prefix), 1);
            for (const QString& line : log.lines()) {
                if (line.startsWith(prefix))
                    QVERIFY2(QRegularExpression(QStringLiteral(" - [A-Za-z -]+ of \\d+ bytes$"))
                                 .match(line).hasMatch(), qPrintable(line));
            }
        }
    }

    // No request follows a redirect by itself, whatever it points at: a charged send answered
    // with a 3xx (a proxy, a load balancer or a sign-in page, perhaps after the service ran it)
    // has an unknown outcome, and a read is an unexpected reply, shown as the page's sentence.
    // Nothing goes out again, as a GET or otherwise.
    void neverFollowsARedirect_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("status");
        // A location is a path on the service, a full address, or empty for no Location header;
        // "s3cr3t" in a query lets the test check that queries stay out of the log.
        QTest::addColumn<QString>("location"); // "same": the request's own script on the service
        struct Redirect
        {
            const char* name;
            int status;
            const char* location;
        };
        const Redirect redirects[] = {
            {"302 to the same script", 302, "same"},
            {"303 to a sign-in page", 303, "/login?next=%2Fapi&token=s3cr3t"},
            {"301 to the same script", 301, "same"},
            {"307 to the same script", 307, "same"},
            {"308 to another host", 308, "https://127.0.0.3:1/api/androidv3/x.php?token=s3cr3t"},
            {"302 without a Location", 302, ""},
        };
        // Every operation meets every redirect: 6 × 6 = 36 rows, covering reads and charged sends.
        for (const char* operation :
             {"airtimeSend", "dataBundleSend", "sendSms", "getSms", "getLoyalty", "authAccount"}) {
            for (const Redirect& redirect : redirects) {
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(operation, redirect.name)))
                    << QString::fromLatin1(operation) << redirect.status
                    << QString::fromLatin1(redirect.location);
            }
        }
    }
    // Sends one request that gets a redirect, then checks that nothing followed it and that the
    // log kept no query string.
    void neverFollowsARedirect()
    {
        QFETCH(QString, operation);
        QFETCH(int, status);
        QFETCH(QString, location);
        using Send = std::function<void(ZtlApiClient&, const QString&, ResultCallback)>;
        const QString pw = QStringLiteral("pw-redirect");
        const QString phone = QStringLiteral("+33612345678");
        const QHash<QString, QPair<QString, Send>> sends = {
            {"airtimeSend", {"airtime.php", [&](ZtlApiClient& api, const QString& a, ResultCallback done) {
                 api.airtimeSend(a, pw, phone, "10", "EUR", "dev", done);
             }}},
            {"dataBundleSend", {"databundle.php", [&](ZtlApiClient& api, const QString& a, ResultCallback done) {
                 api.dataBundleSend(a, pw, phone, "DB-1GB", "5.00", "EUR", "dev", done);
             }}},
            {"sendSms", {"sms.php", [&](ZtlApiClient& api, const QString& a, ResultCallback done) {
                 api.sendSms(a, pw, phone, QStringLiteral("hello"), done);
             }}},
            {"getSms", {"get_sms.php", [&](ZtlApiClient& api, const QString& a, ResultCallback done) {
                 api.getSms(a, pw, done);
             }}},
            {"getLoyalty", {"get_loyalty.php", [&](ZtlApiClient& api, const QString& a, ResultCallback done) {
                 api.getLoyalty(a, pw, done);
             }}},
            {"authAccount", {"auth_account.php", [&](ZtlApiClient& api, const QString& a, ResultCallback done) {
                 api.authAccount(a, pw, "en", done);
             }}},
        };
        const QString script = sends.value(operation).first;
        // airtimeSend and dataBundleSend end in "Send"; sendSms does not, so it is named on its
        // own.
        const bool charged = operation.endsWith(QLatin1String("Send"))
                             || operation == QLatin1String("sendSms");
        // The balance lets a charged send be carried out by the double before the redirect answers
        // it.
        const QString email = service.createAccount(QStringLiteral("redirect"), object({{"balance", 100}}));
        const QString target = location == QLatin1String("same")
                                   ? service.origin() + QStringLiteral("/api/androidv3/") + script
                                   : location;
        // process means the service ran the request before answering with the redirect.
        QJsonObject rule = object({{"times", 1}, {"status", status}, {"process", true},
                                   {"body", "<html><body>Moved</body></html>"}});
        if (!target.isEmpty())
            rule.insert(QStringLiteral("headers"), object({{"Location", target}}));
        service.force(email, script, rule);
        // Counts GET requests for this script across the double's whole record, not just this
        // login, so a followed redirect to any login would show.
        const auto gets = [&] {
            QUrlQuery query;
            query.addQueryItem(QStringLiteral("script"), script);
            int count = 0;
            for (const QJsonValue& request : service.get(QStringLiteral("requests"), query).toArray())
                count += request[QLatin1String("method")].toString() == QLatin1String("GET");
            return count;
        };
        // Taken before the call, so only GETs caused by this request can change the count.
        const int getsBefore = gets();

        ZtlApiClient api;
        api.setTransferTimeoutMs(3000);
        api.setChargedTimeoutMs(3000);
        QSignalSpy networkError(&api, &ZtlApiClient::networkError);
        QSignalSpy networkOk(&api, &ZtlApiClient::networkOk);
        LogCapture log;
        const auto result = await([&](ResultCallback done) { sends.value(operation).second(api, email, done); });
        QVERIFY(result);
        QCOMPARE(result->ok, false);
        QCOMPARE(result->httpStatus, status);
        QCOMPARE(result->error, charged ? QString::fromLatin1(ztl::kOutcomeUnknown)
                                        : QStringLiteral("unexpected"));
        QCOMPARE(result->message, QString());
        QVERIFY(result->data.isNull());
        // A reply came: the network is there.
        QCOMPARE(networkError.size(), 0);
        QCOMPARE(networkOk.size(), 1);
        // The pause gives a followed redirect time to reach the double before the counts are
        // compared.
        QTest::qWait(200);
        QCOMPARE(service.requests(email, script).size(), 1);
        QCOMPARE(gets(), getsBefore);
        // What the redirect pointed at is in the log for a read, without its query (the replies
        // that may hold credentials or the user's messages go there by their length only).
        QCOMPARE(log.count(QStringLiteral("s3cr3t")), 0);
        // Only a read's log names the redirect target, cut before '?':
        // "/login?next=%2Fapi&token=s3cr3t" is logged as "/login".
        if (operation == QLatin1String("getLoyalty") && !target.isEmpty()) {
            QCOMPARE(log.count(QStringLiteral("reply to %1 HTTP %2 - redirect to %3")
                                   .arg(script).arg(status)
                                   .arg(target.section(QLatin1Char('?'), 0, 0))),
                     1);
        }
    }

    // A reply is read in the charset its Content-Type declares, so the service's words in
    // ISO-8859-1 or windows-1252 reach the user whole and a refusal stays a refusal.
    void readsTheDeclaredCharset_data()
    {
        QTest::addColumn<QString>("operation"); // "getLoyalty" or "airtimeSend"
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("message");
        const QString unknown = QString::fromLatin1(ztl::kOutcomeUnknown);
        // The accented letters are single ISO-8859-1 bytes; read in that charset, the message must
        // equal refusalWords.
        const QByteArray refusal("{\"status\":\"failed\",\"message\":\"Cr\xe9" "dit \xe9puis\xe9 pour ce mois\"}");
        const QString refusalWords = QStringLiteral("Crédit épuisé pour ce mois");
        for (const char* operation : {"getLoyalty", "airtimeSend"}) {
            const QString op = QString::fromLatin1(operation);
            QTest::newRow(qPrintable(op + ", refusal in ISO-8859-1"))
                << op << 200 << "application/json; charset=ISO-8859-1" << refusal << "failed"
                << refusalWords;
            // The charset is found whatever the case of the parameter's name and of its value,
            // with or without quotes, blanks or a space after the semicolon.
            QTest::newRow(qPrintable(op + ", quoted charset name in capitals"))
                << op << 400 << "application/json;charset=\"ISO-8859-1\"" << refusal << "failed"
                << refusalWords;
            // The parameter's name is read whatever its case, as its value is.
            QTest::newRow(qPrintable(op + ", capitalised parameter name"))
                << op << 200 << "application/json; Charset=ISO-8859-1" << refusal << "failed"
                << refusalWords;
            QTest::newRow(qPrintable(op + ", parameter name in capitals, quoted value"))
                << op << 200 << "application/json; CHARSET=\"iso-8859-1\"" << refusal << "failed"
                << refusalWords;
            // windows-1252 has the typographic quotes and dashes ISO-8859-1 lacks.
            QTest::newRow(qPrintable(op + ", sentence in windows-1252"))
                << op << 503 << "text/plain; charset=windows-1252"
                << QByteArray("Service en maintenance \x96 revenez \x93" "bient\xf4t\x94.")
                << (op == QLatin1String("airtimeSend") ? unknown : QStringLiteral("parse"))
                << QStringLiteral("Service en maintenance – revenez “bientôt”.");
            QTest::newRow(qPrintable(op + ", UTF-8 declared"))
                << op << 200 << "application/json; charset=utf-8"
                << QByteArray("{\"status\":\"failed\",\"message\":\"Cr\xc3\xa9" "dit \xc3\xa9puis\xc3\xa9 pour ce mois\"}")
                << "failed" << refusalWords;
            // With an unknown charset, a plain ASCII body is still read and the refusal kept.
            QTest::newRow(qPrintable(op + ", a charset nobody knows"))
                << op << 200 << "application/json; charset=x-unknown"
                << QByteArray("{\"status\":\"failed\",\"message\":\"No credit left\"}") << "failed"
                << "No credit left";
        }
    }
    // Sends the row's raw bytes with the row's Content-Type and checks that the service's words
    // come through in the declared charset.
    void readsTheDeclaredCharset()
    {
        QFETCH(QString, operation);
        QFETCH(int, status);
        QFETCH(QString, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        QFETCH(QString, message);
        const QString email = service.createAccount(QStringLiteral("charset"), object({{"balance", 100}}));
        const bool purchase = operation == QLatin1String("airtimeSend");
        const QString script = purchase ? QStringLiteral("airtime.php") : QStringLiteral("get_loyalty.php");
        // The body goes to the double as hex with encoding "hex", so its bytes arrive unchanged
        // rather than passing through a QString.
        service.force(email, script,
                      object({{"times", 1}, {"status", status}, {"contentType", contentType},
                              {"encoding", "hex"}, {"body", QString::fromLatin1(body.toHex())}}));
        ZtlApiClient api;
        const auto result = await([&](ResultCallback done) {
            if (purchase)
                api.airtimeSend(email, QStringLiteral("pw-charset"), QStringLiteral("+33612345678"),
                                "10", "EUR", "dev", done);
            else
                api.getLoyalty(email, QStringLiteral("pw-charset"), done);
        });
        QVERIFY(result);
        // Every row is a refusal or a failure, never a success.
        QCOMPARE(result->ok, false);
        QCOMPARE(result->error, error);
        QCOMPARE(result->message, message);
    }

    // A top-up's PIN never reaches the log: a purchase's body is described by its kind and
    // length, and wherever else a body is logged, PIN-like values are masked.
    void keepsPinsOutOfTheLog()
    {
        const QString email = service.createAccount(QStringLiteral("pins"), object({{"balance", 100}}));
        const QString pin = QStringLiteral("4417-2210");
        // The reply is cut off after the PIN, so it cannot be read; times 2 lets the estimate
        // below get the same body.
        const QString reply = QStringLiteral("{\"status\":\"ok\",\"recipient\":\"+33612345678\","
                                             "\"pin_code\":\"%1\",\"serial\":\"Q77").arg(pin);
        service.force(email, QStringLiteral("airtime.php"), object({{"times", 2}, {"body", reply}}));
        ZtlApiClient api;
        LogCapture log;
        const auto purchase = await([&](ResultCallback done) {
            api.airtimeSend(email, QStringLiteral("pw-pins"), QStringLiteral("+33612345678"), "10",
                            "EUR", "dev", done);
        });
        QVERIFY(purchase);
        QCOMPARE(purchase->error, QString::fromLatin1(ztl::kOutcomeUnknown));
        // The purchase's log line gives the kind "cut-off JSON" and the size in UTF-8 bytes, never
        // the body.
        QCOMPARE(log.count(QStringLiteral("unconfirmed reply to airtime.php HTTP 200 - cut-off JSON of %1 bytes")
                               .arg(reply.toUtf8().size())),
                 1);
        // An estimate is not a purchase: its unreadable body is logged, shortened, PIN masked.
        const auto estimate = await([&](ResultCallback done) {
            api.airtimeEstimate(email, QStringLiteral("pw-pins"), QStringLiteral("+33612345678"),
                                "10", "EUR", done);
        });
        QVERIFY(estimate);
        QCOMPARE(estimate->error, QStringLiteral("parse"));
        // The estimate's body is logged, with its PIN replaced by "***", and no part of the PIN,
        // not even its first four digits, remains.
        QCOMPARE(log.count(QStringLiteral("\"pin_code\":\"***\"")), 1);
        QCOMPARE(log.count(pin), 0);
        QCOMPARE(log.count(QStringLiteral("4417")), 0);
    }

    // The table of reply shapes, as each rule reads it: a purchase is refused only on the
    // service's failure words on a 2xx or 4xx reply, done only on its success words without an
    // error status, and of unknown outcome otherwise; an SMS list read takes only a list.
    void readsEveryShapeOnEveryEndpoint_data()
    {
        QTest::addColumn<int>("shape");
        // One row per entry of replyShapes(), named after the shape; the row holds only its index.
        for (int i = 0; i < replyShapes().size(); ++i)
            QTest::newRow(replyShapes().at(i).name) << i;
    }
    void readsEveryShapeOnEveryEndpoint()
    {
        QFETCH(int, shape);
        const ReplyShape& row = replyShapes().at(shape);
        ztl::ReplyFacts facts;
        facts.httpStatus = row.httpStatus;
        facts.body = row.body.toUtf8();

        // Each shape is read three ways: as a plain reply, as an SMS list, and as a charged send.
        const ZtlResult read = ztl::ReplyClassifier::classify(facts);
        QCOMPARE(read.ok ? QStringLiteral("ok") : read.error, QString::fromLatin1(row.read));

        const ZtlResult list = ztl::ReplyClassifier::classifySmsList(facts);
        // A shape is either taken as a list, which must pass isSmsList, or kept.
        QCOMPARE(list.ok ? "list" : "kept", row.smsList);
        if (list.ok)
            QVERIFY(ztl::ReplyClassifier::isSmsList(list.data));

        // The outcome and the words must be the same whether sent is false or true.
        for (const bool sent : {false, true}) {
            const ZtlResult charged = ztl::ReplyClassifier::classifyCharged(facts, sent);
            const QString outcome = charged.ok ? QStringLiteral("done")
                                    : charged.error == QLatin1String(ztl::kOutcomeUnknown)
                                        ? QStringLiteral("unknown")
                                        : QStringLiteral("refused");
            QCOMPARE(outcome, QString::fromLatin1(row.purchase));
            QCOMPARE(charged.message, QString::fromLatin1(row.words));
        }
    }

    void masksPins_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("masked");
        // Members and fields whose names include pin, or that carry voucher codes, become "***",
        // whether quoted, numeric or cut off; words without a code stay unchanged.
        QTest::newRow("JSON text member") << R"({"pin_code":"0071-9932","a":1})"
                                          << R"({"pin_code":"***","a":1})";
        QTest::newRow("JSON number member") << R"({"PIN": 44172210})" << R"({"PIN": "***"})";
        QTest::newRow("member cut off") << "{\"topup_pin\":\"1234" << "{\"topup_pin\":\"***\"";
        QTest::newRow("form field") << "a=1&pin=9876&b=2" << "a=1&pin=***&b=2";
        QTest::newRow("form field whose name holds pin")
            << "amount=10&voucher_pin=4417-2210&x=1" << "amount=10&voucher_pin=***&x=1";
        QTest::newRow("voucher code member") << R"({"voucher_code":"QXZJ-7731","code":500})"
                                             << R"({"voucher_code":"***","code":500})";
        QTest::newRow("in words") << "Your PIN code: 4417-2210." << "Your PIN code: ***.";
        QTest::newRow("words without a code") << "PIN codes are sent by SMS"
                                              << "PIN codes are sent by SMS";
        QTest::newRow("nothing to mask") << R"({"amount":"10","code":500})"
                                         << R"({"amount":"10","code":500})";
    }
    void masksPins()
    {
        QFETCH(QString, text);
        QFETCH(QString, masked);
        QCOMPARE(ztl::ReplyClassifier::maskPins(text), masked);
    }

    // A guarded callback whose owner is destroyed while the request is in flight is dropped. The
    // request itself still finishes, and the network still counts as reachable.
    void dropsRepliesOfAnOwnerThatIsGone()
    {
        const QString email = service.createAccount(QStringLiteral("guarded"));
        // The 300 ms delay keeps the request in flight while the owner is destroyed.
        service.force(object({{"script", "get_calls.php"}, {"login", email}, {"delayMs", 300}}));
        ZtlApiClient api;
        QSignalSpy networkOk(&api, &ZtlApiClient::networkOk);
        auto owner = std::make_unique<QObject>();
        int delivered = 0;
        api.getCalls(email, QStringLiteral("pw-guarded"),
                     ZtlApiClient::guarded(owner.get(), [&delivered](const ZtlResult&) {
                         ++delivered;
                     }));
        QCOMPARE(api.inFlightCount(), 1);
        owner.reset();
        // The reply still arrives and ends the request, and networkOk fires, but delivered stays
        // 0.
        QTRY_COMPARE(api.inFlightCount(), 0);
        QCOMPARE(networkOk.size(), 1);
        QCOMPARE(delivered, 0);

        // While the owner lives, the reply reaches it.
        QObject alive;
        // With a living owner, the guarded callback passes the result on.
        const auto result = await([&](ResultCallback done) {
            api.getCalls(email, QStringLiteral("pw-guarded"), ZtlApiClient::guarded(&alive, done));
        });
        QVERIFY(result && result->ok);
    }

    // A new network state keeps nothing of the one before (its cookies), while a reply on its
    // way in the one before, let go meanwhile, still reaches its caller.
    void aNetworkStateKeepsNothingOfTheLast()
    {
        const QString email = service.createAccount(QStringLiteral("netsession"));
        const QString password = QStringLiteral("pw-netsession");
        // times 1 sets the cookie on one reply only, so any later cookie can only come from what
        // the client kept.
        service.force(object({{"script", "get_loyalty.php"}, {"login", email}, {"times", 1},
                              {"headers", QJsonObject{{"Set-Cookie", "backend=one; Path=/"}}}}));
        ZtlApiClient api;
        auto first = std::make_unique<ztl::NetworkState>(&api);
        auto next = std::make_unique<ztl::NetworkState>(&api);
        api.useNetworkState(first.get());
        QVERIFY(await([&](ResultCallback done) { api.getLoyalty(email, password, done); }));
        QVERIFY(await([&](ResultCallback done) { api.getCalls(email, password, done); }));
        // Reads the Cookie header of the last request the double recorded for a script.
        const auto cookieOfLast = [&](const QString& script) {
            const QJsonArray sent = service.requests(email, script);
            return sent.last().toObject().value("headers").toObject().value("cookie").toString();
        };
        // Within one network state, the cookie set by get_loyalty.php goes out with the next
        // request to get_calls.php.
        QCOMPARE(cookieOfLast(QStringLiteral("get_calls.php")), QStringLiteral("backend=one"));

        service.force(object({{"script", "get_loyalty.php"}, {"login", email}, {"delayMs", 600}}));
        std::optional<ZtlResult> late;
        api.getLoyalty(email, password, [&late](const ZtlResult& result) { late = result; });
        // Waits until the double has recorded the delayed request, so the switch below happens
        // while it is in flight.
        QTRY_COMPARE(service.requests(email, QStringLiteral("get_loyalty.php")).size(), 2);
        // The new state replaces the old one and the old one is destroyed: the next request
        // carries no cookie, yet the late reply still reaches its callback.
        api.useNetworkState(next.get());
        first.reset();
        QVERIFY(await([&](ResultCallback done) { api.getCalls(email, password, done); }));
        QCOMPARE(cookieOfLast(QStringLiteral("get_calls.php")), QString());
        QTRY_VERIFY(late.has_value());
        QVERIFY(late->ok);
        QCOMPARE(api.inFlightCount(), 0);
    }

    // A history list many pieces long is taken as it comes and read whole, in order, however
    // much of it waits in the reply when it finishes.
    void readsAListManyPiecesLongWhole_data()
    {
        QTest::addColumn<bool>("calls");
        QTest::newRow("calls") << true;
        QTest::newRow("top-ups") << false;
    }
    void readsAListManyPiecesLongWhole()
    {
        QFETCH(bool, calls);
        // 20000 rows for the double to send; the checks below pick the first, middle and last,
        // whose ids must be 1, 10001 and 20000.
        const int rows = 20000;
        const QString email = service.createAccount(QStringLiteral("longlist"),
                                                    object({{"historyRows", rows}}));
        ZtlApiClient api;
        const auto result = await(
            [&](ResultCallback done) {
                if (calls)
                    api.getCalls(email, QStringLiteral("pw-longlist"), done);
                else
                    api.getAirtime(email, QStringLiteral("pw-longlist"), done);
            },
            30000);
        QVERIFY(result);
        QVERIFY2(result->ok, qPrintable(result->error));
        const QJsonArray records =
            result->data.object().value(QLatin1String(calls ? "calls" : "airtime")).toArray();
        QCOMPARE(records.size(), rows);
        for (const int row : {0, rows / 2, rows - 1})
            QCOMPARE(records.at(row).toObject().value(QLatin1String("id")).toInt(), row + 1);
    }

    void countsRequestsInFlight()
    {
        const QString email = service.createAccount(QStringLiteral("inflight"));
        // The two delays make get_loyalty.php answer first and get_calls.php about half a second
        // later.
        service.force(object({{"script", "get_loyalty.php"}, {"login", email}, {"delayMs", 200}}));
        service.force(object({{"script", "get_calls.php"}, {"login", email}, {"delayMs", 700}}));
        ZtlApiClient api;
        QSignalSpy changed(&api, &ZtlApiClient::inFlightCountChanged);
        QList<bool> busyAtEachReply;
        auto record = [&](const ZtlResult&) { busyAtEachReply << api.busy(); };
        api.getLoyalty(email, QStringLiteral("pw-inflight"), record);
        api.getCalls(email, QStringLiteral("pw-inflight"), record);
        QCOMPARE(api.inFlightCount(), 2);
        QVERIFY(api.busy());
        QTRY_COMPARE(busyAtEachReply.size(), 2);
        // busy() is true in the first callback, while get_calls.php is still in flight, and
        // already false in the last one, so the count falls before a callback runs.
        QCOMPARE(busyAtEachReply, (QList<bool>{true, false}));
        QCOMPARE(api.inFlightCount(), 0);
        // Four changes: 0 to 1 to 2 on sending, then 2 to 1 to 0 as the replies arrive.
        QCOMPARE(changed.size(), 4);
    }

    // A refusal of the account a request named is told, with its pair, before the request's
    // callback runs: for certain on an HTTP 401 to any request, one without a password too (its
    // password then empty); as a question on the words the service has for a wrong password and
    // for other refusals alike, only for a request with a password; never for a reply that
    // refuses nothing.
    void tellsOfARefusedLoginPair_data()
    {
        using Send = std::function<void(ZtlApiClient&, const QString&, const QString&, ResultCallback)>;
        QTest::addColumn<QString>("script");
        QTest::addColumn<Send>("send");
        // An empty forced rule leaves the account's real password, "other", which the sent
        // password does not match, so the service gives its own answer to a wrong password.
        QTest::addColumn<QJsonObject>("forced"); // empty: the service's answer to a wrong password
        QTest::addColumn<QString>("told");       // "", "question" or "certain"

        const Send calls = [](ZtlApiClient& api, const QString& login, const QString& password,
                              ResultCallback done) { api.getCalls(login, password, done); };
        const Send topUp = [](ZtlApiClient& api, const QString& login, const QString& password,
                              ResultCallback done) {
            api.airtimeSend(login, password, QStringLiteral("+33612345678"), QStringLiteral("5"),
                            QStringLiteral("EUR"), QString(), done);
        };
        const Send sms = [](ZtlApiClient& api, const QString& login, const QString& password,
                            ResultCallback done) {
            api.sendSms(login, password, QStringLiteral("+33612345678"), QStringLiteral("hi"), done);
        };
        const Send check = [](ZtlApiClient& api, const QString& login, const QString& password,
                              ResultCallback done) { api.checkAuthentication(login, password, done); };
        // The caller-ID calls take no password; the pair they report carries an empty one.
        const Send callerId = [](ZtlApiClient& api, const QString& login, const QString&,
                                 ResultCallback done) {
            api.setCallerId(login, QString(), QStringLiteral("+33612345678"), done);
        };
        const Send callerIdCode = [](ZtlApiClient& api, const QString& login, const QString&,
                                     ResultCallback done) {
            api.confirmCallerId(login, QStringLiteral("0000"), done);
        };
        const QJsonObject unauthorized = object({{"status", 401}, {"body", "Unauthorized"}});

        // "question" rows refuse in the service's words; "certain" rows get a 401; rows with ""
        // refuse nothing, like rows, an error page or a pending status.
        QTest::newRow("list, KO") << "get_calls.php" << calls << QJsonObject() << "question";
        QTest::newRow("list, 401") << "get_calls.php" << calls << unauthorized << "certain";
        QTest::newRow("list, 401 with JSON")
            << "get_calls.php" << calls
            << object({{"status", 401}, {"json", object({{"error", "Unauthorized"}})}}) << "certain";
        QTest::newRow("list, its rows") << "get_calls.php" << calls
                                        << object({{"json", object({{"calls", QJsonArray()}})}}) << "";
        QTest::newRow("list, error page") << "get_calls.php" << calls
                                          << object({{"http500", true}}) << "";
        QTest::newRow("top-up, failed") << "airtime.php" << topUp << QJsonObject() << "question";
        QTest::newRow("top-up, 401") << "airtime.php" << topUp << unauthorized << "certain";
        QTest::newRow("top-up, pending") << "airtime.php" << topUp
                                         << object({{"json", object({{"status", "pending"}})}}) << "";
        QTest::newRow("SMS, KO") << "sms.php" << sms << QJsonObject() << "question";
        QTest::newRow("password check, ko") << "checkAuthentication.php" << check << QJsonObject()
                                            << "question";
        QTest::newRow("caller ID without a password, 401")
            << "set_callerid.php" << callerId << unauthorized << "certain";
        QTest::newRow("caller ID's code without a password, 401")
            << "set_callerid_confirm.php" << callerIdCode << unauthorized << "certain";
        // Without a password, the service's refusal words tell nothing; only a 401 does.
        QTest::newRow("caller ID without a password, failed")
            << "set_callerid.php" << callerId
            << object({{"json", object({{"status", "failed"}})}}) << "";
        QTest::newRow("caller ID's code without a password, KO")
            << "set_callerid_confirm.php" << callerIdCode << QJsonObject() << "";
    }
    // Sends the row's request with a password that needs escaping, and records when
    // credentialsRefused fires relative to the callback, and with what.
    void tellsOfARefusedLoginPair()
    {
        using Send = std::function<void(ZtlApiClient&, const QString&, const QString&, ResultCallback)>;
        QFETCH(QString, script);
        QFETCH(Send, send);
        QFETCH(QJsonObject, forced);
        QFETCH(QString, told);
        // The pair exactly as given, whatever the form made of it on the way.
        const QString password = QStringLiteral("p+q r&s=t#u%41é\"");
        const QString email = service.createAccount(QStringLiteral("refused"),
                                                    object({{"password", "other"}, {"balance", 50}}));
        if (!forced.isEmpty()) {
            forced.insert(QStringLiteral("script"), script);
            forced.insert(QStringLiteral("login"), email);
            service.force(forced);
        }
        ZtlApiClient api;
        QStringList order;
        QList<QVariantList> refusals;
        connect(&api, &ZtlApiClient::credentialsRefused, this,
                [&](const QString& login, const QString& pair, bool certain) {
                    order << QStringLiteral("told");
                    refusals << QVariantList{login, pair, certain};
                });
        const auto result = await([&](ResultCallback done) {
            // The wrapper records the callback's turn before handing the result to await.
            send(api, email, password, [&order, done](const ZtlResult& r) {
                order << QStringLiteral("callback");
                done(r);
            });
        });
        QVERIFY(result);
        if (told.isEmpty()) {
            QCOMPARE(refusals.size(), 0);
            return;
        }
        // The signal comes before the callback, once, with the login, the password as given or
        // empty, and whether the refusal is certain.
        QCOMPARE(order, QStringList({"told", "callback"}));
        QCOMPARE(refusals.size(), 1);
        const bool withPassword = !script.startsWith(QLatin1String("set_callerid"));
        QCOMPARE(refusals.at(0), (QVariantList{email, withPassword ? password : QString(),
                                               told == QLatin1String("certain")}));
    }
};

// Starts a QCoreApplication without GUI, whose event loop serves the network, the signals and the
// waits.
QTEST_GUILESS_MAIN(TestApiClient)
#include "tst_apiclient.moc"

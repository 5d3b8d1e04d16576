/*
 * Each row pairs an HTTP status and raw body with the five readings expected of it: the default
 * rule's verdict, what the SMS list does, the outcome of a purchase or SMS send, the outcome of a
 * deletion, and any words shown to the user. The rows run from framework and gateway error bodies
 * through bare OK and KO, pending and queued states, broken or trailed JSON, redirects and
 * repeated keys. The table is plain data; nothing in it classifies a reply.
 */
#pragma once

#include <QList>
#include <QString>

// The shapes of reply the service, its gateways and web frameworks send, and what each endpoint
// must make of them: one table for the classifier's tests and the view models' tests.
struct ReplyShape
{
    // A label for the row, distinct across the table.
    const char* name;
    // The status line's code, which can disagree with a number or word in the body: a body's 502
    // arrives on a 200, and a body's ok on 500 still leaves a purchase unknown.
    int httpStatus;
    // The raw reply text as sent. Besides JSON it can be a bare OK or KO, an HTML page, or JSON
    // cut short or mixed with other text, and the last three read as parse.
    QString body;
    // The default rule: "ok", or the failure's error code.
    const char* read;
    // The SMS list: "list" (the rows are replaced) or "kept" (the rows shown stay).
    const char* smsList;
    // A purchase or an SMS send: "done", "refused" or "unknown".
    const char* purchase;
    // The service's words that reach the user with the outcome, if any.
    const char* words;
    // The account deletion: "deleted", "refused" or "unknown", as a purchase reads (the words of
    // a deletion's success are more).
    const char* deletion;
};

// Built once on the first call and returned by reference, so every caller sees the same rows in
// the same order.
inline const QList<ReplyShape>& replyShapes()
{
    // Read a row left to right: "failure word on 400" has status 400 and a body whose status is
    // failed, so the default rule yields failed, the SMS rows stay, a purchase and a deletion are
    // refused, and Invalid amount reaches the user. The same failure word on 503 or 504 leaves a
    // purchase unknown instead.
    static const QList<ReplyShape> shapes = {
        {"framework error body", 500,
         QStringLiteral(R"({"timestamp":"2026-12-15T10:00:00.000+00:00","status":500,)"
                        R"("error":"Internal Server Error","path":"/api/androidv3/x.php"})"),
         "unexpected", "kept", "unknown", "", "unknown"},
        {"status number 500", 500, QStringLiteral(R"({"status":500,"error":"Internal Server Error"})"),
         "unexpected", "kept", "unknown", "", "unknown"},
        {"status number 502 on 200", 200, QStringLiteral(R"({"status":502,"message":"Bad gateway"})"),
         "unexpected", "kept", "unknown", "Bad gateway", "unknown"},
        {"failure word on 504", 504,
         QStringLiteral(R"({"status":"error","message":"Gateway Timeout"})"), "error", "kept",
         "unknown", "Gateway Timeout", "unknown"},
        {"failure word on 503", 503,
         QStringLiteral(R"({"status":"failed","message":"Operator unavailable"})"), "failed", "kept",
         "unknown", "Operator unavailable", "unknown"},
        {"pending", 200,
         QStringLiteral(R"({"status":"pending","message":"Top-up accepted, delivery in progress"})"),
         "pending", "kept", "unknown", "Top-up accepted, delivery in progress", "unknown"},
        {"queued", 202, QStringLiteral(R"({"status":"queued"})"), "queued", "kept", "unknown", "",
         "unknown"},
        {"OK on 484", 484, QStringLiteral("OK"), "ok", "kept", "unknown", "", "unknown"},
        {"OK on 500", 500, QStringLiteral("OK"), "ok", "kept", "unknown", "", "unknown"},
        {"KO on 500", 500, QStringLiteral("KO"), "KO", "kept", "unknown", "", "unknown"},
        {"error on 200", 200,
         QStringLiteral(R"({"error":"forbidden","message":"Accounts with credit cannot be deleted"})"),
         "ok", "kept", "unknown", "Accounts with credit cannot be deleted", "unknown"},
        {"400 without a status", 400, QStringLiteral(R"({"error":"Bad request","amount":null})"),
         "unexpected", "kept", "unknown", "", "unknown"},
        {"failure word on 400", 400, QStringLiteral(R"({"status":"failed","message":"Invalid amount"})"),
         "failed", "kept", "refused", "Invalid amount", "refused"},
        {"failure word on 200", 200,
         QStringLiteral(R"({"status":"failed","message":"Insufficient balance"})"), "failed", "kept",
         "refused", "Insufficient balance", "refused"},
        {"KO on 200", 200, QStringLiteral("KO"), "KO", "kept", "refused", "KO", "refused"},
        {"success word", 200,
         QStringLiteral(R"({"status":"ok","recipient":"+33612345678","topup_delivered_amount":"10"})"),
         "ok", "kept", "done", "", "deleted"},
        {"success word on 500", 500, QStringLiteral(R"({"status":"ok"})"), "ok", "kept", "unknown",
         "", "unknown"},
        {"HTML page", 200,
         QStringLiteral("<html><body><form action=\"/login\">Wi-Fi</form></body></html>"), "parse",
         "kept", "unknown", "", "unknown"},
        {"cut off", 200, QStringLiteral(R"({"status":"ok","recipient":"+3361)"), "parse", "kept",
         "unknown", "", "unknown"},
        {"notice after JSON", 200,
         QStringLiteral("{\"status\":\"ok\"}\n<br />\n<b>Notice</b>: Undefined index: x in "
                        "/var/www/api.php on line 12<br />"),
         "parse", "kept", "unknown", "", "unknown"},
        {"SMS list", 200, QStringLiteral(R"({"get_sms":[]})"), "ok", "list", "unknown", "",
         "unknown"},
        // A redirect is no answer of the service's, whatever its body says.
        {"redirect with a success word", 302,
         QStringLiteral(R"({"status":"ok","recipient":"+33612345678","topup_delivered_amount":"10"})"),
         "unexpected", "kept", "unknown", "", "unknown"},
        {"redirect with a failure word", 303,
         QStringLiteral(R"({"status":"failed","message":"Insufficient balance"})"), "unexpected",
         "kept", "unknown", "", "unknown"},
        {"redirect with OK", 301, QStringLiteral("OK"), "unexpected", "kept", "unknown", "", "unknown"},
        {"redirect with a list", 307, QStringLiteral(R"({"get_sms":[]})"), "unexpected", "kept",
         "unknown", "", "unknown"},
        // Two verdicts are none.
        {"status twice, ok first", 200, QStringLiteral(R"({"status":"ok","status":"failed"})"),
         "unexpected", "kept", "unknown", "", "unknown"},
        {"status twice, failed first", 200,
         QStringLiteral(R"({"status":"failed","recipient":"+33612345678",)"
                        R"("topup_delivered_amount":"10","status":"ok"})"),
         "unexpected", "kept", "unknown", "", "unknown"},
        {"a success that names a member twice", 200,
         QStringLiteral(R"({"status":"ok","recipient":"+33612345678","topup_delivered_amount":"10",)"
                        R"("recipient":"+221771234567"})"),
         "ok", "kept", "unknown", "", "deleted"},
        // Only a list replaces the rows.
        {"list followed by a notice", 200,
         QStringLiteral("{\"get_sms\":[{\"id\":\"1\"},{\"id\":\"2\"}]}<br />\n<b>Notice</b>:  "
                        "Undefined index: x in <b>/var/www/get_sms.php</b> on line <b>9</b><br />"),
         "parse", "kept", "unknown", "", "unknown"},
        {"notice before a list", 200,
         QStringLiteral("PHP Notice:  Undefined index: x in /var/www/get_sms.php on line 9\n"
                        "[{\"id\":\"1\"}]"),
         "parse", "kept", "unknown", "", "unknown"},
        {"list key holding a word", 200, QStringLiteral(R"({"get_sms":"maintenance"})"), "ok",
         "kept", "unknown", "", "unknown"},
        {"list key holding null", 200, QStringLiteral(R"({"get_sms":null})"), "ok", "kept",
         "unknown", "", "unknown"},
        {"page that quotes an object", 200,
         QStringLiteral(R"(<html><body><script>var sms = {"id":"1"};</script></body></html>)"),
         "parse", "kept", "unknown", "", "unknown"},
        {"JSON list on 500", 500, QStringLiteral(R"([{"id":"1","destination":"+33612345678"}])"),
         "unexpected", "kept", "unknown", "", "unknown"},
        {"JSON list on 404", 404, QStringLiteral(R"({"get_sms":[{"id":"1"}]})"), "unexpected",
         "kept", "unknown", "", "unknown"},
    };
    // Across the rows, only the success word on a 200 gives done, only "SMS list" replaces the
    // rows, and each 3xx status reads unexpected with no words, whatever its body holds. A
    // repeated status key reads unexpected, while a repeated other member still reads ok and
    // deletes but leaves a purchase unknown.
    return shapes;
}

#pragma once

#include <QList>
#include <QString>

// The shapes of reply the service, its gateways and web frameworks send, and what each endpoint
// must make of them: one table for the classifier's tests and the view models' tests.
struct ReplyShape
{
    const char* name;
    int httpStatus;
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

inline const QList<ReplyShape>& replyShapes()
{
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
        {"success word", 200, QStringLiteral(R"({"status":"ok"})"), "ok", "kept", "done", "",
         "deleted"},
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
         "parse", "list", "unknown", "", "unknown"},
        {"SMS list", 200, QStringLiteral(R"({"get_sms":[]})"), "ok", "list", "unknown", "",
         "unknown"},
    };
    return shapes;
}

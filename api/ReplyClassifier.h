#pragma once

#include "api/ZtlResult.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace ztl {

// What a finished reply is classified from: kept apart from QNetworkReply so the rules can be
// exercised with any bytes.
struct ReplyFacts
{
    int httpStatus = 0;
    bool transportError = false;
    int networkError = 0; // QNetworkReply::NetworkError
    QString errorText;
    // The body in UTF-8, whatever charset the reply declared.
    QByteArray body;
    // Where a redirect pointed (its Location), for the log.
    QUrl redirectTarget;
    // When the reply asked to be tried again (its Retry-After); invalid when it did not say.
    QDateTime retryAt;
};

// The words in which the service answers one account request (a password check, a step of a
// password reset, a caller-ID change, a referral, an account deletion), lower-case.
struct ActionWords
{
    // Its words of success ("ok" for most; a deletion has more).
    QStringList done;
    // Its refusals beside "KO" and the failure words every request shares ("exist" for a
    // password-reset target the service does not have).
    QStringList refused = {};
    // The members that carry the verdict; each one the reply has must agree.
    QStringList members = {QStringLiteral("status")};
    // A 201 with nothing says it was done (an account deletion).
    bool createdIsDone = false;
    // The members a success must carry, whatever they hold (the caller ID a read answers with).
    QStringList carried = {};
};

// The classification rules of the service's replies.
class ReplyClassifier
{
public:
    // The default rule: "OK"/"KO" texts, 201 with nothing, JSON objects judged by "status",
    // JSON arrays; no HTTP status (or one outside 200-599) with a transport error is "network".
    // An HTTP error status (400-599) is a success only when the body says so in words. A
    // "status" that is an HTTP code (a web framework's {"status":500,…}) is an unexpected reply,
    // not the service's word; so is a redirect (3xx: a proxy or a sign-in page answered, and
    // no request follows one by itself) and an object that names its "status" twice.
    static ZtlResult classify(const ReplyFacts& facts);

    // The SMS list rule: a success only when the reply is a list of records (isSmsList), or a
    // body made of nothing but records written one after the other. Anything else (an "OK" or
    // a success status, a list with other output before or after it, a list key that holds no
    // list, an error status) is a failure, so the rows shown stay. A body that cannot be read
    // is described by its kind and length only.
    static ZtlResult classifySmsList(const ReplyFacts& facts);
    // A JSON array of objects, bare or under "get_sms".
    static bool isSmsList(const QJsonDocument& document);

    // The default rule for replies that may carry credentials: a body that cannot be read
    // is described by its length only, so it never reaches the log.
    static ZtlResult classifyWithheld(const ReplyFacts& facts);

    // The rule for a purchase or an SMS send, which has three outcomes: done (the service's
    // success words, on a reply without an error status), refused (on a 2xx or 4xx reply, the
    // text "KO" or a "status" among the service's failure words: "failed", "ko", "error", "0",
    // "false"; nothing was charged) and kOutcomeUnknown for everything else: any 3xx or 5xx, an
    // error page, a cut-off or unreadable body, a reply without a verdict or with two, a
    // "status" that is an HTTP code or a word the service is not known to send ("pending"), a
    // success that lacks one of the confirming members (the figures the success is told with)
    // or names a member twice, a connection lost once the request had gone out. The service's
    // words for people stay the message of an unknown outcome. The body is described by its
    // kind and length only: it may hold a top-up's PIN or the user's message.
    static ZtlResult classifyCharged(const ReplyFacts& facts, bool requestSent,
                                     const QStringList& confirmingMembers = {});

    // The rule for an account request: the three outcomes of a purchase, in the request's own
    // words. Done: one of its words of success (or "OK"), on a reply without an error status.
    // Refused: on a 2xx or 4xx reply, "KO", a failure word or one of its refusals; the error is
    // the word, the message the service's "message". kOutcomeUnknown for everything else (any
    // 5xx, a page, cut-off data, a reply without a verdict, a word the request is not known to
    // send, members that disagree), with the service's words for people as its message. No
    // reply at all is "network". The body is described by its kind and length only: it may
    // hold credentials.
    static ZtlResult classifyAction(const ReplyFacts& facts, const ActionWords& words);

    // The rule for the sign-up's first step, whose reply names no verdict of its own: done on an
    // "id" and no flag against it; refused on "KO", or on a 2xx or 4xx reply whose "id" is
    // empty and one of whose flags ("CompteExiste", "AdresseMail", "MotDePasse", in that order)
    // is "KO", the error being that flag's name in lower case; kOutcomeUnknown otherwise (an id
    // with a flag against it, neither, any 5xx or page): the account may have been made.
    static ZtlResult classifySignUp(const ReplyFacts& facts);

    // Whether a failed result is a refusal in the service's own words: its "KO" or one of its
    // failure statuses ("failed", "ko", "error", "0", "false").
    static bool isRefusal(const ZtlResult& result);

    // Whether a reply's text is a message written for people: short plain text of at least two
    // words, not a status word alone ("KO", "pending", "Unauthorized"), not a page (markup), not
    // data (JSON, even cut short) and not a program's output (a trace, an error naming its
    // source line).
    static bool isTextForPeople(const QString& text);

    // The text with PIN-like values (a member or form field whose name holds "pin" or ends in
    // "code", "PIN: 1234") replaced by "***": the one masking rule of every log.
    static QString maskPins(const QString& text);

    // The words for people of a reply that carries no verdict of its own, such as
    // {"error":"Invalid phone"}: its "message", else its "error", when written for people.
    static QString wordsOf(const QJsonObject& reply);

    // Whether factsOf() reads the body, or leaves it to the caller (ReplyFacts::body empty).
    enum class Body { Read, Left };
    // The facts of a finished reply, its body decoded by the charset its Content-Type declares.
    static ReplyFacts factsOf(QNetworkReply* reply, Body body = Body::Read);
    // The body in UTF-8: decoded from the charset a Content-Type value declares, when it
    // declares one that is known; as it came otherwise.
    static QByteArray utf8Body(const QByteArray& body, const QByteArray& contentType);
    // The moment a Retry-After value names, in seconds from `now` or as an HTTP date; invalid
    // for anything else.
    static QDateTime retryAt(const QByteArray& retryAfter, const QDateTime& now);
};

} // namespace ztl

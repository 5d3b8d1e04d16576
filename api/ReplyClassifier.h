#pragma once

#include "api/ZtlResult.h"

#include <QByteArray>
#include <QString>

namespace ztl {

// What a finished reply is classified from: kept apart from QNetworkReply so the rules can be
// exercised with any bytes.
struct ReplyFacts
{
    int httpStatus = 0;
    bool transportError = false;
    int networkError = 0; // QNetworkReply::NetworkError
    QString errorText;
    QByteArray body;
};

// The classification rules of the service's replies.
class ReplyClassifier
{
public:
    // The default rule: "OK"/"KO" texts, 201 with nothing, JSON objects judged by "status",
    // JSON arrays; no HTTP status (or one outside 200-599) with a transport error is "network".
    // An HTTP error status (400-599) is a success only when the body says so in words.
    static ZtlResult classify(const ReplyFacts& facts);

    // The SMS list rule: any JSON is taken as it is; otherwise the top-level {...} objects of
    // the body are collected into an array. A body that cannot be read is described by its
    // kind and length only.
    static ZtlResult classifySmsList(const ReplyFacts& facts);

    // The default rule for replies that may carry credentials: a body that cannot be read
    // is described by its length only, so it never reaches the log.
    static ZtlResult classifyWithheld(const ReplyFacts& facts);

    // The rule for a purchase or an SMS send, which has three outcomes: done (the service's
    // success in words), refused (the service's "KO" or failing status: nothing was charged) and
    // kOutcomeUnknown for everything else (an error page, a cut-off or unreadable body, a reply
    // without a verdict, a connection lost once the request had gone out). The body is described
    // by its kind and length only: it may hold a top-up's PIN or the user's message.
    static ZtlResult classifyCharged(const ReplyFacts& facts, bool requestSent);

    // Whether a reply's text is a message written for people: short plain text, not a page
    // (markup), not data (JSON, even cut short) and not a program's output (a trace, an error
    // naming its source line).
    static bool isTextForPeople(const QString& text);

    // The text with PIN-like values (a "pin" member or field, "PIN: 1234") replaced by "***",
    // for the log.
    static QString maskPins(const QString& text);

    static ReplyFacts factsOf(QNetworkReply* reply);
};

} // namespace ztl

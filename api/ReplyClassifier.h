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
    static ZtlResult classify(const ReplyFacts& facts);

    // The SMS list rule: any JSON is taken as it is; otherwise the top-level {...} objects of
    // the body are collected into an array.
    static ZtlResult classifySmsList(const ReplyFacts& facts);

    // The default rule for replies that may carry credentials: a body that cannot be read
    // is described by its length only, so it never reaches the log.
    static ZtlResult classifyWithheld(const ReplyFacts& facts);

    // Whether a reply's text is a message written for people: a short plain sentence, not a
    // page (markup), not data (JSON, even cut short) and not a program's output.
    static bool isPlainSentence(const QString& text);

    static ReplyFacts factsOf(QNetworkReply* reply);

private:
    static bool isNetworkFailure(const ReplyFacts& facts);
    static ZtlResult failure(const ReplyFacts& facts, const QString& error, const QString& message);
    // A reply that could not be read: its text is the message only when it is a sentence for
    // people; otherwise the message stays empty and the body, shortened, is the detail.
    static ZtlResult unreadable(const ReplyFacts& facts, const QString& error, const QString& text,
                                const QString& parserText);
};

} // namespace ztl

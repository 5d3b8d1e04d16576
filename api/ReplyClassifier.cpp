#include "api/ReplyClassifier.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonParseError>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QVariant>

#include <algorithm>
#include <optional>

namespace ztl {
namespace {

// Longer than this, a text is a document rather than a message; so is one of more lines.
constexpr qsizetype kLongestMessage = 500;
constexpr qsizetype kMostLineBreaks = 9;

// How a reply reads, beside the result its caller is given.
enum class Verdict {
    Done,       // success in the service's words: "OK" or a success status
    Accepted,   // success by the lack of a complaint: 201 with nothing, JSON without a status
    Refused,    // the service's "KO" or one of its failure words
    Unlisted,   // a status the service is not known to send ("pending", "forbidden"…)
    Unreadable, // anything else that came back
    Lost,       // no reply (no HTTP status and a transport error)
};

struct Reading
{
    ZtlResult result;
    Verdict verdict;
};

bool isSuccessState(const QString& state)
{
    return state == QLatin1String("ok") || state == QLatin1String("success")
           || state == QLatin1String("submitted") || state == QLatin1String("1");
}

// The words by which the service says that it did not do what it was asked.
bool isFailureState(const QString& state)
{
    return state == QLatin1String("failed") || state == QLatin1String("ko")
           || state == QLatin1String("error") || state == QLatin1String("0")
           || state == QLatin1String("false");
}

// A "status" that is an HTTP code (a web framework's error body: {"status":500,"error":…}) and
// not the service's own 1 or 0.
bool isHttpCode(const QString& state)
{
    bool number = false;
    const int code = state.toInt(&number);
    return number && code >= 100 && code <= 599;
}

bool isHttpError(int status)
{
    return status >= 400 && status <= 599;
}

bool isServerError(int status)
{
    return status >= 500 && status <= 599;
}

bool isRedirect(int status)
{
    return status >= 300 && status <= 399;
}

QString textOf(const QJsonValue& value)
{
    return value.toVariant().toString();
}

// A tag or a character entity: a page, not a message.
const QRegularExpression& markupPattern()
{
    static const QRegularExpression markup(QStringLiteral("<\\s*[A-Za-z!/?]|&#?\\w+;"));
    return markup;
}

// What a PHP back end sends for json_encode("…"): one JSON text. Its content, or nothing when
// the body is anything else.
std::optional<QString> jsonString(const QString& text)
{
    if (text.size() < 2 || !text.startsWith(QLatin1Char('"')) || !text.endsWith(QLatin1Char('"')))
        return std::nullopt;
    QJsonParseError error;
    const QJsonArray wrapped =
        QJsonDocument::fromJson(QByteArray("[") + text.toUtf8() + ']', &error).array();
    if (error.error != QJsonParseError::NoError || wrapped.size() != 1 || !wrapped.at(0).isString())
        return std::nullopt;
    return wrapped.at(0).toString();
}

// The names of the members of a JSON object, as written and in order, repeats included: the
// parsed object keeps only the last of two members of one name. The body must be valid JSON.
QStringList memberNames(const QByteArray& object)
{
    QStringList names;
    int depth = 0;
    bool nameNext = false;
    for (qsizetype i = 0; i < object.size(); ++i) {
        const char c = object.at(i);
        if (c == '"') {
            qsizetype end = i + 1;
            while (end < object.size() && object.at(end) != '"')
                end += object.at(end) == '\\' ? 2 : 1;
            if (depth == 1 && nameNext)
                names << jsonString(QString::fromUtf8(object.mid(i, end - i + 1))).value_or(QString());
            i = end;
        } else if (c == '{' || c == '[') {
            ++depth;
            nameNext = depth == 1 && c == '{';
        } else if (c == '}' || c == ']') {
            --depth;
        } else if (depth == 1) {
            if (c == ',')
                nameNext = true;
            else if (c == ':')
                nameNext = false;
        }
    }
    return names;
}

bool namesTwice(const QByteArray& object, const QString& name)
{
    return memberNames(object).count(name) > 1;
}

// The service sometimes writes its SMS records one after the other ({…}{…}), with nothing else
// around or between them but white space; each names its identifier. Empty for any other body:
// a list followed or preceded by other output, a page that quotes an object.
QJsonArray gluedRecords(const QByteArray& body)
{
    QJsonArray records;
    qsizetype at = 0;
    const auto skipBlanks = [&body, &at] {
        while (at < body.size() && QChar::isSpace(uchar(body.at(at))))
            ++at;
    };
    skipBlanks();
    while (at < body.size()) {
        const QByteArray rest = QByteArray::fromRawData(body.constData() + at, body.size() - at);
        QJsonParseError error;
        QJsonDocument record = QJsonDocument::fromJson(rest, &error);
        qsizetype length = rest.size();
        if (error.error == QJsonParseError::GarbageAtEnd) {
            length = error.offset;
            record = QJsonDocument::fromJson(rest.left(length), &error);
        }
        if (error.error != QJsonParseError::NoError || !record.isObject()
            || !record.object().contains(QLatin1String("id")))
            return {};
        records.append(record.object());
        at += length;
        skipBlanks();
    }
    return records;
}

// Enough of a body for the log to tell an error page, a portal or cut-off data apart.
QString shortened(const QString& text)
{
    constexpr qsizetype kShown = 120;
    const QString line = ReplyClassifier::maskPins(text).simplified();
    return line.size() <= kShown ? line : line.left(kShown) + QStringLiteral("…");
}

// What kind of body a reply had, for a log that may not hold the body itself.
QString bodyKind(const QByteArray& body)
{
    const QString text = QString::fromUtf8(body).trimmed();
    if (text.isEmpty())
        return QStringLiteral("empty body");
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error == QJsonParseError::NoError) {
        if (document.isArray())
            return QStringLiteral("JSON list");
        return document.object().contains(QLatin1String("status"))
                   ? QStringLiteral("JSON object")
                   : QStringLiteral("JSON object without a status");
    }
    if (jsonString(text))
        return QStringLiteral("JSON text");
    if (markupPattern().match(text).hasMatch())
        return QStringLiteral("markup page");
    if (text.startsWith(QLatin1Char('{')) || text.startsWith(QLatin1Char('[')))
        return error.error == QJsonParseError::GarbageAtEnd
                   ? QStringLiteral("JSON followed by other output")
                   : QStringLiteral("cut-off JSON");
    return QStringLiteral("plain text");
}

QString kindAndLength(const QByteArray& body)
{
    return QStringLiteral("%1 of %2 bytes").arg(bodyKind(body)).arg(body.size());
}

bool isNetworkFailure(const ReplyFacts& facts)
{
    return facts.transportError && (facts.httpStatus < 200 || facts.httpStatus > 599);
}

// JSON that could not be read whole: cut off, or followed by other output (a PHP notice).
bool isDamagedJson(const QByteArray& body)
{
    const QByteArray text = body.trimmed();
    if (!text.startsWith('{') && !text.startsWith('['))
        return false;
    QJsonParseError error;
    QJsonDocument::fromJson(body, &error);
    return error.error != QJsonParseError::NoError;
}

ZtlResult failure(const ReplyFacts& facts, const QString& error, const QString& message)
{
    ZtlResult result;
    result.httpStatus = facts.httpStatus;
    result.error = error;
    result.message = message;
    result.retryAt = facts.retryAt;
    if (error == QLatin1String("network"))
        result.transportError = facts.networkError;
    return result;
}

ZtlResult success(const ReplyFacts& facts, const QJsonDocument& data = {})
{
    ZtlResult result;
    result.ok = true;
    result.httpStatus = facts.httpStatus;
    result.data = data;
    return result;
}

// A reply that brought no answer: the service's words are the message only when they are
// written for people; otherwise the message stays empty and the body, shortened, is the detail.
Reading unreadable(const ReplyFacts& facts, const QString& error, const QString& words,
                   const QString& parserText)
{
    // A reply that ended with a transport error before any HTTP error status (the connection
    // dropped, the wait ran out) brought only part of its body: no words of it are the service's.
    const bool interrupted = facts.transportError && facts.httpStatus < 400;
    if (!interrupted && ReplyClassifier::isTextForPeople(words))
        return {failure(facts, error, words), Verdict::Unreadable};
    ZtlResult result = failure(facts, error, QString());
    result.damagedData = isDamagedJson(facts.body);
    const QString text = QString::fromUtf8(facts.body).trimmed();
    if (text.isEmpty())
        result.detail = QStringLiteral("empty body (%1)").arg(parserText);
    else
        result.detail = QStringLiteral("%1 bytes: %2").arg(facts.body.size()).arg(shortened(text));
    return {result, Verdict::Unreadable};
}

// A redirect is no answer of the service's: a proxy, a load balancer or a sign-in page answered
// in its place. Where it pointed is for the log, without its query (it may carry a token).
Reading redirected(const ReplyFacts& facts)
{
    ZtlResult result = failure(facts, QStringLiteral("unexpected"), QString());
    const QUrl target = facts.redirectTarget;
    result.detail = target.isEmpty()
                        ? QStringLiteral("redirect without a target")
                        : QStringLiteral("redirect to %1")
                              .arg(target.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery
                                                   | QUrl::RemoveFragment));
    return {result, Verdict::Unreadable};
}

// A reply that went out and did not say how it went, with the service's words for people.
ZtlResult unknownOutcome(const ReplyFacts& facts, const QString& said)
{
    const QString text = said.trimmed();
    const bool forPeople = ReplyClassifier::isTextForPeople(text)
                           && text.compare(QLatin1String("KO"), Qt::CaseInsensitive) != 0;
    ZtlResult result = failure(facts, QLatin1String(kOutcomeUnknown), forPeople ? text : QString());
    result.detail = kindAndLength(facts.body);
    return result;
}

Reading read(const ReplyFacts& facts)
{
    if (isNetworkFailure(facts))
        return {failure(facts, QStringLiteral("network"), facts.errorText), Verdict::Lost};
    if (isRedirect(facts.httpStatus))
        return redirected(facts);

    const QString text = QString::fromUtf8(facts.body).trimmed();
    if (text.compare(QLatin1String("OK"), Qt::CaseInsensitive) == 0)
        return {success(facts), Verdict::Done};
    if (text.compare(QLatin1String("KO"), Qt::CaseInsensitive) == 0)
        return {failure(facts, QStringLiteral("KO"), text), Verdict::Refused};
    if (facts.httpStatus == 201 && text.isEmpty())
        return {success(facts), Verdict::Accepted};

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(facts.body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        const QString words = jsonString(text).value_or(text);
        return unreadable(facts, QStringLiteral("parse"), words, parseError.errorString());
    }
    // A gateway or a back end in trouble answers an error status with JSON of its own
    // ({"error":…,"code":500}): only the service's words make such a reply a success.
    if (document.isObject()) {
        const QJsonObject object = document.object();
        // Two verdicts are none: which of them the service meant is not known.
        if (namesTwice(facts.body, QStringLiteral("status")))
            return unreadable(facts, QStringLiteral("unexpected"), QString(), QString());
        const QString state = textOf(object.value(QLatin1String("status"))).toLower().trimmed();
        if (isSuccessState(state))
            return {success(facts, document), Verdict::Done};
        // A status word in place of a message ("KO", "pending") tells the user nothing.
        QString message = textOf(object.value(QLatin1String("message")));
        if (!ReplyClassifier::isTextForPeople(message))
            message.clear();
        if (isFailureState(state))
            return {failure(facts, state, message), Verdict::Refused};
        if (isHttpCode(state))
            return unreadable(facts, QStringLiteral("unexpected"), message, QString());
        if (!state.isEmpty())
            return {failure(facts, state, message), Verdict::Unlisted};
        if (!isHttpError(facts.httpStatus))
            return {success(facts, document), Verdict::Accepted};
        return unreadable(facts, QStringLiteral("unexpected"),
                          textOf(object.value(QLatin1String("message"))), QString());
    }
    if (document.isArray() && !isHttpError(facts.httpStatus))
        return {success(facts, document), Verdict::Accepted};
    return unreadable(facts, QStringLiteral("unexpected"), QString(), QString());
}

} // namespace

ReplyFacts ReplyClassifier::factsOf(QNetworkReply* reply, Body body)
{
    ReplyFacts facts;
    facts.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    facts.transportError = reply->error() != QNetworkReply::NoError;
    facts.networkError = int(reply->error());
    facts.errorText = reply->errorString();
    // A request that may not be sent again ends so when its connection drops before the reply,
    // with no text of its own: it is described as the dropped connection it is.
    if (reply->error() == QNetworkReply::ContentReSendError && facts.httpStatus == 0)
        facts.errorText = QCoreApplication::translate("QHttp", "Connection closed");
    facts.redirectTarget = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    facts.retryAt = retryAt(reply->rawHeader("Retry-After"), QDateTime::currentDateTimeUtc());
    // A reply that was aborted (time-out, TLS failure) has no body to read.
    if (body == Body::Read && reply->isOpen())
        facts.body = utf8Body(reply->readAll(), reply->rawHeader("Content-Type"));
    return facts;
}

ZtlResult ReplyClassifier::classifyAction(const ReplyFacts& facts, const ActionWords& words)
{
    const Reading reading = read(facts);
    if (reading.verdict == Verdict::Lost)
        return reading.result;
    const bool trusted = !isServerError(facts.httpStatus);
    const QJsonDocument document = QJsonDocument::fromJson(facts.body);
    // What the reader could not take as the service's own object (an HTTP code as its status)
    // says nothing here either.
    if (!document.isObject() || reading.verdict == Verdict::Unreadable) {
        switch (reading.verdict) {
        case Verdict::Done: // "OK", which carries nothing
            return isHttpError(facts.httpStatus) || !words.carried.isEmpty()
                       ? unknownOutcome(facts, QString())
                       : reading.result;
        case Verdict::Refused: // "KO"
            return trusted ? reading.result : unknownOutcome(facts, QString());
        case Verdict::Accepted: // 201 with nothing, a list
            return words.createdIsDone && reading.result.data.isNull() ? reading.result
                                                                       : unknownOutcome(facts, QString());
        case Verdict::Unlisted:
        case Verdict::Unreadable:
        case Verdict::Lost:
            return unknownOutcome(facts, reading.result.message);
        }
    }
    const QJsonObject object = document.object();
    QStringList said;
    for (const QString& member : words.members) {
        const QString word = textOf(object.value(member)).toLower().trimmed();
        if (!word.isEmpty())
            said << word;
    }
    const QString message = textOf(object.value(QLatin1String("message")));
    for (const QString& word : std::as_const(said)) {
        if (isFailureState(word) || words.refused.contains(word))
            return trusted ? failure(facts, word, message) : unknownOutcome(facts, message);
    }
    const bool done = !said.isEmpty() && std::all_of(said.cbegin(), said.cend(), [&words](const QString& word) {
        return words.done.contains(word);
    });
    const bool carried = std::all_of(words.carried.cbegin(), words.carried.cend(),
                                     [&object](const QString& member) {
                                         return object.contains(member);
                                     });
    if (done && carried && !isHttpError(facts.httpStatus))
        return success(facts, document);
    return unknownOutcome(facts, wordsOf(object));
}

ZtlResult ReplyClassifier::classifySignUp(const ReplyFacts& facts)
{
    const Verdict verdict = read(facts).verdict;
    const QJsonDocument document = QJsonDocument::fromJson(facts.body);
    // Anything but the service's object reads as any account request's reply does: "KO" refused,
    // no reply "network", the rest unknown ("OK" carries no id).
    if (!document.isObject() || verdict == Verdict::Unreadable || verdict == Verdict::Lost) {
        ActionWords noWords;
        noWords.carried = {QStringLiteral("id")};
        return classifyAction(facts, noWords);
    }
    const bool trusted = !isServerError(facts.httpStatus);
    const QJsonObject object = document.object();
    const QString id = textOf(object.value(QLatin1String("id"))).trimmed();
    QString refusedBy;
    // In the order in which one refusal is told over another.
    for (const QLatin1String flag : {QLatin1String("CompteExiste"), QLatin1String("AdresseMail"),
                                     QLatin1String("MotDePasse")}) {
        if (textOf(object.value(flag)).trimmed().compare(QLatin1String("ko"), Qt::CaseInsensitive) == 0) {
            refusedBy = QString(flag).toLower();
            break;
        }
    }
    if (!id.isEmpty() && refusedBy.isEmpty() && !isHttpError(facts.httpStatus))
        return success(facts, document);
    if (id.isEmpty() && !refusedBy.isEmpty() && trusted)
        return failure(facts, refusedBy, textOf(object.value(QLatin1String("message"))));
    return unknownOutcome(facts, wordsOf(object));
}

bool ReplyClassifier::isRefusal(const ZtlResult& result)
{
    return !result.ok && (result.error == QLatin1String("KO") || isFailureState(result.error));
}

QByteArray ReplyClassifier::utf8Body(const QByteArray& body, const QByteArray& contentType)
{
    static const QRegularExpression charset(
        QStringLiteral("(?:^|;)\\s*charset\\s*=\\s*\"?([^\";\\s]+)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch declared = charset.match(QString::fromLatin1(contentType));
    if (!declared.hasMatch())
        return body;
    QStringDecoder decoder(declared.captured(1).toLatin1().constData());
    if (!decoder.isValid() || decoder.name() == QLatin1String("UTF-8"))
        return body;
    return QString(decoder.decode(body)).toUtf8();
}

QDateTime ReplyClassifier::retryAt(const QByteArray& retryAfter, const QDateTime& now)
{
    const QByteArray value = retryAfter.trimmed();
    bool seconds = false;
    const qint64 delay = value.toLongLong(&seconds);
    if (seconds)
        return delay >= 0 ? now.addSecs(delay) : QDateTime();
    // An HTTP date is written as RFC 2822 writes one, its zone always "GMT".
    QString date = QString::fromLatin1(value);
    if (date.endsWith(QLatin1String(" GMT")))
        date = date.chopped(4) + QStringLiteral(" +0000");
    return QDateTime::fromString(date, Qt::RFC2822Date);
}

bool ReplyClassifier::isTextForPeople(const QString& text)
{
    if (text.isEmpty() || text.size() > kLongestMessage)
        return false;
    if (markupPattern().match(text).hasMatch())
        return false;
    // JSON, whole or cut short, and anything else written in braces.
    if (text.startsWith(QLatin1Char('[')) || text.startsWith(QLatin1Char('"'))
        || text.contains(QLatin1Char('{')) || text.contains(QLatin1Char('}')))
        return false;
    // A program's own output: a trace, or an error that names its source file and line.
    static const QRegularExpression programOutput(
        QStringLiteral("Stack trace|Traceback \\(most recent|\\bon line \\d|(^|\\n)\\s*#\\d+ "
                       "|(^|\\n)\\s*at \\S+\\(|\\b(Fatal|Parse) error: "
                       "|\\bUncaught \\w*(Exception|Error)"));
    if (programOutput.match(text).hasMatch() || text.count(QLatin1Char('\n')) > kMostLineBreaks)
        return false;
    // One word alone is a status ("KO", "pending", "Unauthorized"), not a message.
    int words = 0;
    bool counted = false; // the run of non-blank characters being read is counted as a word
    for (const QChar c : text) {
        if (c.isSpace()) {
            counted = false;
        } else if (c.isLetter() && !counted) {
            ++words;
            counted = true;
        } else if (c.category() == QChar::Other_Control) {
            return false;
        }
    }
    return words >= 2;
}

QString ReplyClassifier::wordsOf(const QJsonObject& reply)
{
    for (const QLatin1String key : {QLatin1String("message"), QLatin1String("error")}) {
        const QString words = reply.value(key).toString().trimmed();
        if (isTextForPeople(words))
            return words;
    }
    return QString();
}

QString ReplyClassifier::maskPins(const QString& text)
{
    // "pin_code":"0071-9932", "PIN":44172210 or "voucher_code":"Q7"; pin=1234 or voucher_pin=1234
    // in a form; "PIN code: 4417-2210". A bare "code" is an error's number, not a voucher's.
    static const QRegularExpression member(
        QStringLiteral("(\"(?:[^\"]*pin[^\"]*|[^\"]+code)\"\\s*:\\s*)"
                       "(\"(?:[^\"\\\\]|\\\\.)*\"?|[-+.\\w]+)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression field(QStringLiteral("(\\b(?:\\w*pin\\w*|\\w+code)=)[^&\\s]*"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression words(
        QStringLiteral("(\\bpin(?:[\\s_-]*code)?\\s*[:=#]?\\s*)(?=[\\w-]*\\d)[\\w-]{3,}"),
        QRegularExpression::CaseInsensitiveOption);
    QString masked = text;
    masked.replace(member, QStringLiteral("\\1\"***\""));
    masked.replace(field, QStringLiteral("\\1***"));
    masked.replace(words, QStringLiteral("\\1***"));
    return masked;
}

ZtlResult ReplyClassifier::classify(const ReplyFacts& facts)
{
    return read(facts).result;
}

bool ReplyClassifier::isSmsList(const QJsonDocument& document)
{
    const QJsonValue list = document.isArray()
                                ? QJsonValue(document.array())
                                : document.object().value(QLatin1String("get_sms"));
    const QJsonArray records = list.toArray();
    return list.isArray() && std::all_of(records.begin(), records.end(),
                                         [](const QJsonValue& record) { return record.isObject(); });
}

ZtlResult ReplyClassifier::classifySmsList(const ReplyFacts& facts)
{
    // Anything but a list (an "OK" on an error page, a status without the list) leaves the rows
    // the user has; an HTTP error page is a server fault, not a lost connection.
    const auto notAList = [&facts] {
        ZtlResult result = classify(facts);
        if (result.ok) {
            result = failure(facts, QStringLiteral("unexpected"), QString());
            result.detail = kindAndLength(facts.body);
        } else if (!result.detail.isEmpty()) {
            result.detail = kindAndLength(facts.body);
        }
        return result;
    };
    if (facts.transportError || isHttpError(facts.httpStatus) || isRedirect(facts.httpStatus))
        return notAList();

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(facts.body, &parseError);
    if (parseError.error == QJsonParseError::NoError) {
        const bool list = isSmsList(document) && !namesTwice(facts.body, QStringLiteral("get_sms"));
        return list ? success(facts, document) : notAList();
    }
    const QJsonArray records = gluedRecords(facts.body);
    if (records.isEmpty()) {
        ZtlResult result = failure(facts, QStringLiteral("parse"), QString());
        result.detail = QStringLiteral("no SMS records in %1").arg(kindAndLength(facts.body));
        return result;
    }
    return success(facts, QJsonDocument(records));
}

ZtlResult ReplyClassifier::classifyWithheld(const ReplyFacts& facts)
{
    ZtlResult result = classify(facts);
    const bool bodyUnread =
        result.error == QLatin1String("parse") || result.error == QLatin1String("unexpected");
    if (!result.ok && bodyUnread) {
        result.message.clear();
        result.detail = QStringLiteral("unreadable reply of %1 bytes").arg(facts.body.size());
    }
    return result;
}

ZtlResult ReplyClassifier::classifyCharged(const ReplyFacts& facts, bool requestSent,
                                          const QStringList& confirmingMembers)
{
    Reading reading = read(facts);
    // A server in trouble (5xx) may have carried the purchase out before it failed, whatever its
    // body says; so may a service whose success came with an error status.
    const bool trustedStatus = !isServerError(facts.httpStatus);
    // A success is told with its figures (what was delivered, to whom): one that lacks them, or
    // names a member twice, confirms nothing.
    const auto confirms = [&facts, &confirmingMembers](const QJsonDocument& data) {
        const QJsonObject reply = data.object();
        const QStringList names = memberNames(facts.body);
        return std::all_of(confirmingMembers.begin(), confirmingMembers.end(),
                           [&reply](const QString& member) {
                               return !textOf(reply.value(member)).trimmed().isEmpty();
                           })
               && QSet<QString>(names.begin(), names.end()).size() == names.size();
    };
    switch (reading.verdict) {
    case Verdict::Done:
        if (!isHttpError(facts.httpStatus) && confirms(reading.result.data))
            return reading.result;
        break;
    case Verdict::Refused:
        if (trustedStatus)
            return reading.result;
        break;
    case Verdict::Lost:
        if (requestSent)
            reading.result.error = QLatin1String(kOutcomeUnknown);
        return reading.result;
    case Verdict::Accepted:
    case Verdict::Unlisted:
    case Verdict::Unreadable:
        break;
    }
    // Whatever came back did not say how it went; the service's words, when it had some for
    // people, still reach the user.
    // ({"error":"Operator unavailable"} names no verdict, but its words are the service's.)
    const QString words = reading.result.ok && reading.result.data.isObject()
                              ? wordsOf(reading.result.data.object())
                              : reading.result.message.trimmed();
    const bool forPeople = isTextForPeople(words)
                           && words.compare(QLatin1String("KO"), Qt::CaseInsensitive) != 0;
    ZtlResult result = failure(facts, QLatin1String(kOutcomeUnknown), forPeople ? words : QString());
    result.detail = kindAndLength(facts.body);
    return result;
}

} // namespace ztl

#include "api/ReplyClassifier.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonParseError>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QVariant>

namespace ztl {
namespace {

bool isSuccessState(const QString& state)
{
    return state.isEmpty() || state == QLatin1String("ok") || state == QLatin1String("success")
           || state == QLatin1String("submitted") || state == QLatin1String("1");
}

QString textOf(const QJsonValue& value)
{
    return value.toVariant().toString();
}

// Enough of a body for the log to tell an error page, a portal or cut-off data apart.
QString shortened(const QString& text)
{
    constexpr qsizetype kShown = 120;
    const QString line = text.simplified();
    return line.size() <= kShown ? line : line.left(kShown) + QStringLiteral("…");
}

} // namespace

ReplyFacts ReplyClassifier::factsOf(QNetworkReply* reply)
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
    // A reply that was aborted (time-out, TLS failure) has no body to read.
    if (reply->isOpen())
        facts.body = reply->readAll();
    return facts;
}

bool ReplyClassifier::isNetworkFailure(const ReplyFacts& facts)
{
    return facts.transportError && (facts.httpStatus < 200 || facts.httpStatus > 599);
}

ZtlResult ReplyClassifier::failure(const ReplyFacts& facts, const QString& error,
                                   const QString& message)
{
    ZtlResult result;
    result.httpStatus = facts.httpStatus;
    result.error = error;
    result.message = message;
    if (error == QLatin1String("network"))
        result.transportError = facts.networkError;
    return result;
}

bool ReplyClassifier::isPlainSentence(const QString& text)
{
    if (text.isEmpty() || text.size() > 300)
        return false;
    // A tag or a character entity: a page, not a sentence.
    static const QRegularExpression markup(QStringLiteral("<\\s*[A-Za-z!/?]|&#?\\w+;"));
    if (markup.match(text).hasMatch())
        return false;
    // JSON, whole or cut short, and anything else written in braces.
    if (text.startsWith(QLatin1Char('[')) || text.startsWith(QLatin1Char('"'))
        || text.contains(QLatin1Char('{')) || text.contains(QLatin1Char('}')))
        return false;
    // A trace or a listing runs over several lines.
    if (text.count(QLatin1Char('\n')) > 2)
        return false;
    bool letter = false;
    for (const QChar c : text) {
        if (c.isLetter())
            letter = true;
        else if (c.category() == QChar::Other_Control && c != QLatin1Char('\n')
                 && c != QLatin1Char('\t') && c != QLatin1Char('\r'))
            return false;
    }
    return letter;
}

ZtlResult ReplyClassifier::unreadable(const ReplyFacts& facts, const QString& error,
                                      const QString& text, const QString& parserText)
{
    if (isPlainSentence(text))
        return failure(facts, error, text);
    ZtlResult result = failure(facts, error, QString());
    if (text.isEmpty())
        result.detail = QStringLiteral("empty body (%1)").arg(parserText);
    else
        result.detail = QStringLiteral("%1 bytes: %2").arg(facts.body.size()).arg(shortened(text));
    return result;
}

ZtlResult ReplyClassifier::classify(const ReplyFacts& facts)
{
    if (isNetworkFailure(facts))
        return failure(facts, QStringLiteral("network"), facts.errorText);

    const QString text = QString::fromUtf8(facts.body).trimmed();
    ZtlResult success;
    success.ok = true;
    success.httpStatus = facts.httpStatus;

    if (text.compare(QLatin1String("OK"), Qt::CaseInsensitive) == 0)
        return success;
    if (text.compare(QLatin1String("KO"), Qt::CaseInsensitive) == 0)
        return failure(facts, QStringLiteral("KO"), text);
    if (facts.httpStatus == 201 && text.isEmpty())
        return success;

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(facts.body, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return unreadable(facts, QStringLiteral("parse"), text, parseError.errorString());
    if (document.isObject()) {
        const QJsonObject object = document.object();
        const QString state = textOf(object.value(QLatin1String("status"))).toLower().trimmed();
        if (!isSuccessState(state))
            return failure(facts, state, textOf(object.value(QLatin1String("message"))));
        success.data = document;
        return success;
    }
    if (document.isArray()) {
        success.data = document;
        return success;
    }
    return unreadable(facts, QStringLiteral("unexpected"), text, QString());
}

ZtlResult ReplyClassifier::classifySmsList(const ReplyFacts& facts)
{
    // An HTTP error page is a server fault, not a lost connection: it follows the default rule.
    if (facts.transportError) {
        if (isNetworkFailure(facts))
            return failure(facts, QStringLiteral("network"), facts.errorText);
        return classify(facts);
    }

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(facts.body, &parseError);
    if (parseError.error == QJsonParseError::NoError) {
        ZtlResult result;
        result.ok = true;
        result.httpStatus = facts.httpStatus;
        result.data = document;
        return result;
    }

    // The service sometimes writes several objects one after the other; braces inside
    // strings are counted too, as the service's own clients have always done.
    QJsonArray records;
    int depth = 0;
    qsizetype start = -1;
    for (qsizetype i = 0; i < facts.body.size(); ++i) {
        const char c = facts.body.at(i);
        if (c == '{') {
            if (depth == 0)
                start = i;
            ++depth;
        } else if (c == '}') {
            --depth;
            if (depth == 0 && start >= 0) {
                QJsonParseError pieceError;
                const QJsonDocument piece =
                    QJsonDocument::fromJson(facts.body.mid(start, i - start + 1), &pieceError);
                if (pieceError.error == QJsonParseError::NoError && piece.isObject())
                    records.append(piece.object());
                start = -1;
            }
        }
    }
    if (records.isEmpty()) {
        ZtlResult result = failure(facts, QStringLiteral("parse"), QString());
        result.detail = QStringLiteral("no SMS records in %1 bytes: %2")
                            .arg(facts.body.size())
                            .arg(shortened(QString::fromUtf8(facts.body)));
        return result;
    }

    ZtlResult result;
    result.ok = true;
    result.httpStatus = facts.httpStatus;
    result.data = QJsonDocument(records);
    return result;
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

} // namespace ztl

/*
 * Drives a service double through its "/__control/" routes over HTTPS, and each request blocks in
 * a local event loop until it finishes. Every request goes through call(), which returns the
 * parsed JSON array or object on status 200, and otherwise logs the failure and returns an empty
 * value. postOrFail() turns a refusal into a failure of the running QTest test, and
 * createAccount() and force() build on it.
 */
#include "tests/api/ServiceDouble.h"

#include "Deployment.h"
#include "api/ServiceTls.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTest>
#include <QUuid>

ServiceDouble::ServiceDouble()
    : m_origin(QString::fromUtf8(ztl::deployment::apiUrl))
{
}

ServiceDouble::ServiceDouble(int port)
    : m_origin(QStringLiteral("https://localhost:%1").arg(port))
{
}

int ServiceDouble::portFromRunDir(const QString& runDir)
{
    QFile file(runDir + QStringLiteral("/service.port"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // A missing or unreadable file gives 0, and so does text that is not a decimal number.
    return file.readAll().trimmed().toInt();
}

QJsonValue ServiceDouble::call(const QByteArray& verb, const QString& route,
                               const QUrlQuery& query, const QByteArray& body, bool* ok)
{
    QUrl url(m_origin + QStringLiteral("/__control/") + route);
    url.setQuery(query);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setSslConfiguration(ztl::serviceTlsConfiguration());
    // A transfer that makes no progress for 10 s is aborted, so the loop below does not wait
    // forever.
    request.setTransferTimeout(10000);
    QNetworkAccessManager manager;
    QNetworkReply* reply = manager.sendCustomRequest(request, verb, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The loop returns on errors as well. Status then reads 0 when no HTTP answer came, and 0
    // counts as a failure.
    loop.exec();
    const QByteArray answer = reply->readAll();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString errorText = reply->errorString();
    delete reply;
    if (ok)
        *ok = status == 200;
    if (status != 200) {
        qWarning("control %s %s failed: %d %s %s", verb.constData(), qPrintable(route), status,
                 qPrintable(errorText), answer.constData());
        return {};
    }
    const QJsonDocument document = QJsonDocument::fromJson(answer);
    // An empty or non-JSON answer to a 200 parses to a null document, and its object() is empty.
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

QJsonValue ServiceDouble::get(const QString& route, const QUrlQuery& query)
{
    return call("GET", route, query, {});
}

QJsonValue ServiceDouble::post(const QString& route, const QJsonObject& body)
{
    return call("POST", route, {}, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

QJsonValue ServiceDouble::postOrFail(const QString& route, const QJsonObject& body)
{
    bool ok = false;
    const QJsonValue answer =
        call("POST", route, {}, QJsonDocument(body).toJson(QJsonDocument::Compact), &ok);
    if (!ok) {
        const QByteArray what = "the service double refused control POST " + route.toUtf8();
        // qFail records the failure but does not return from the test, so the caller goes on with
        // the empty answer.
        QTest::qFail(what.constData(), __FILE__, __LINE__);
    }
    return answer;
}

QString ServiceDouble::createAccount(const QString& tag, const QJsonObject& fields)
{
    QJsonObject account = fields;
    const QString email = QStringLiteral("%1-%2@zentaloop.test")
                              .arg(tag, QUuid::createUuid().toString(QUuid::Id128).left(12));
    account.insert(QStringLiteral("email"), email);
    // A password the caller gives wins; otherwise the password is "pw-" followed by the tag.
    if (!account.contains(QStringLiteral("password")))
        account.insert(QStringLiteral("password"), QStringLiteral("pw-") + tag);
    postOrFail(QStringLiteral("accounts"), account);
    return email;
}

QJsonArray ServiceDouble::requests(const QString& login, const QString& script)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("login"), login);
    if (!script.isEmpty())
        query.addQueryItem(QStringLiteral("script"), script);
    return get(QStringLiteral("requests"), query).toArray();
}

QJsonObject ServiceDouble::account(const QString& email)
{
    return get(QStringLiteral("accounts/") + email).toObject();
}

void ServiceDouble::force(const QJsonObject& rule)
{
    postOrFail(QStringLiteral("force"), rule);
}

void ServiceDouble::force(const QString& login, const QString& script, QJsonObject rule)
{
    // These overwrite any login or script keys already in rule.
    rule.insert(QStringLiteral("login"), login);
    rule.insert(QStringLiteral("script"), script);
    force(rule);
}

int ServiceDouble::pushEvent(const QString& email, const QString& event,
                             const QJsonObject& payload)
{
    const QJsonObject body{{QStringLiteral("email"), email},
                           {QStringLiteral("event"), event},
                           {QStringLiteral("payload"), payload}};
    // A refused call, or an answer without "delivered", gives 0.
    return post(QStringLiteral("push/event"), body)
        .toObject()
        .value(QStringLiteral("delivered"))
        .toInt();
}

QStringList ServiceDouble::form(const QJsonValue& request)
{
    QStringList lines;
    // Each pair is a two-element array of key and value, and a request without "pairs" yields no
    // lines.
    for (const QJsonValue& pair : request[QLatin1String("pairs")].toArray())
        lines << pair[0].toString() + QLatin1Char('=') + pair[1].toString();
    return lines;
}

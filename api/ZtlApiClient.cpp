#include "api/ZtlApiClient.h"

#include "Deployment.h"
#include "api/BodyPieces.h"
#include "api/ChargedGate.h"
#include "api/FreeAside.h"
#include "api/ReadOnceBody.h"
#include "api/ReplyClassifier.h"
#include "api/ServiceTls.h"

#include <QFutureWatcher>
#include <QLocale>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <iterator>
#include <memory>
#include <utility>

namespace ztl {
namespace {

Q_LOGGING_CATEGORY(lcNet, "ztl.net")

QString systemLanguage()
{
    return QLocale::system().bcp47Name().left(2);
}

// QUrlQuery reads "%XX" in a value as an escape and would send "%41" as "A"; a literal '%'
// is escaped first so every value reaches the service exactly as given. An empty value is
// always written "key=", whether the caller's text was null or empty.
void addField(QUrlQuery& form, const QString& key, const QString& value)
{
    QString literal = value.isNull() ? QStringLiteral("") : value;
    form.addQueryItem(key, literal.replace(QLatin1Char('%'), QLatin1String("%25")));
}

// The service decodes the body as an HTML form, where '+' stands for a space; QUrlQuery keeps
// '+' literal, so it is escaped here and reaches the service as typed. A '+' in the encoded
// form can only come from a key or value: the separators are '&' and '='. The tariff lookup's
// country key is the exception: its '+' has always reached the service raw (read there as
// "33 FR"), and the service's tariff table is keyed that way.
QByteArray formBody(const QUrlQuery& form)
{
    QStringList items = form.toString(QUrl::FullyEncoded).split(QLatin1Char('&'));
    for (QString& item : items) {
        if (!item.startsWith(QLatin1String("codePays=")))
            item.replace(QLatin1Char('+'), QLatin1String("%2B"));
    }
    return items.join(QLatin1Char('&')).toUtf8();
}

// The requests that only read, changing nothing at the service however often they arrive. A
// script that also acts (a top-up's list and estimate beside its purchase) reads only with the
// field that asks for the list or the estimate. Every other request goes out once.
struct ReadRequest
{
    const char* script;
    const char* field; // nullptr: every request to the script
};
constexpr ReadRequest kReads[] = {
    {"auth_account.php", nullptr},
    {"getResetPassword.php", nullptr},
    {"get_sms.php", nullptr},
    // The address of a payment page: nothing is bought until the user pays there.
    {"desktop/buy_credit_send_url_v2.php", nullptr},
    {"airtime.php", "topups_list"},
    {"airtime.php", "estimation"},
    {"databundle.php", "topups_list"},
    {"databundle.php", "estimation"},
    {"get_calls.php", nullptr},
    {"get_airtime.php", nullptr},
    {"get_loyalty.php", nullptr},
    {"get_loyalty_logs.php", nullptr},
    {"get_prices.php", nullptr},
    {"get_callerid.php", nullptr},
};

// The requests that begin a flow outside a signed-in session: a sign-in (of the session it
// opens), a sign-up, a password reset. Each goes out with a fresh network state of its flow,
// which the flow's later steps keep.
constexpr const char* kFlowOpenings[] = {
    "auth_account.php",
    "simple_register.php",
    "getResetPassword.php",
};

bool opensFlow(const QString& path)
{
    return std::any_of(std::begin(kFlowOpenings), std::end(kFlowOpenings),
                       [&](const char* script) { return path == QLatin1String(script); });
}

// The reader of an account request answered in these words.
ReplyParser actionReader(const ActionWords& words)
{
    return [words](QNetworkReply* reply) {
        return ReplyClassifier::classifyAction(ReplyClassifier::factsOf(reply), words);
    };
}

// The service's one word of success for most account requests.
ActionWords saysOk(const QStringList& refused = {})
{
    return {{QStringLiteral("ok")}, refused};
}

// The members a top-up's success is told with ("%1 %2 delivered to %3"): without the amount and
// the number it went to, a success confirms nothing.
QStringList topupConfirmation()
{
    return {QStringLiteral("topup_delivered_amount"), QStringLiteral("recipient")};
}

} // namespace

ZtlApiClient::ZtlApiClient(QObject* parent)
    : ZtlApiClient(QUrl(QString::fromUtf8(deployment::apiUrl)), parent)
{
}

ZtlApiClient::ZtlApiClient(const QUrl& apiOriginUrl, QObject* parent)
    : QObject(parent)
    , apiOrigin(apiOriginUrl.toString(QUrl::StripTrailingSlash))
    , baseUrl(apiOrigin + QStringLiteral("/api/androidv3/"))
    , tlsConfiguration(serviceTlsConfiguration())
    , m_gate(new ChargedGate(this))
{
}

ZtlApiClient::~ZtlApiClient() = default;

void ZtlApiClient::useNetworkState(NetworkState* state)
{
    m_network = state ? state : m_ownNetwork.get();
}

QUrl ZtlApiClient::urlFor(const QString& path) const
{
    QString text;
    if (path == QLatin1String("discover_services.php"))
        text = apiOrigin + QStringLiteral("/api/") + path;
    else if (path.startsWith(QLatin1String("desktop/")))
        text = apiOrigin + QStringLiteral("/api/desktop/") + path.mid(8);
    else
        text = baseUrl + path;
    return QUrl(text, QUrl::TolerantMode);
}

void ZtlApiClient::post(const QString& path, const QUrlQuery& form, ResultCallback callback,
                        ReplyParser parser, Flow flow)
{
    send(path, form, std::move(callback), std::move(parser), deliveryFor(path, form), {},
         Reading::Here, flow);
}

ZtlApiClient::Delivery ZtlApiClient::deliveryFor(const QString& path, const QUrlQuery& form)
{
    return isRead(path, form) ? Delivery::Read : Delivery::Once;
}

bool ZtlApiClient::isRead(const QString& path, const QUrlQuery& form)
{
    return std::any_of(std::begin(kReads), std::end(kReads), [&](const ReadRequest& read) {
        return path == QLatin1String(read.script)
               && (!read.field || form.hasQueryItem(QLatin1String(read.field)));
    });
}

void ZtlApiClient::postList(const QString& path, const QUrlQuery& form, ResultCallback callback)
{
    send(path, form, std::move(callback), {}, deliveryFor(path, form), {}, Reading::Aside);
}

void ZtlApiClient::postCharged(const QString& path, const QUrlQuery& form, const Charge& charge,
                               ResultCallback callback, const QStringList& confirmingMembers)
{
    if (!m_gate->admit(charge, callback))
        return;
    send(path, form, m_gate->watch(charge, std::move(callback)), {}, Delivery::Charged,
         confirmingMembers);
}

QNetworkRequest ZtlApiClient::requestFor(const QString& path, int transferTimeoutMs) const
{
    QNetworkRequest request(urlFor(path));
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setRawHeader("Accept", "application/json, text/plain, */*");
    request.setRawHeader("User-Agent", "Zentaloop-Desktop/0.1.0");
    // A stalled request must end, as a network failure, rather than hold its caller for ever.
    request.setTransferTimeout(transferTimeoutMs);
    request.setSslConfiguration(tlsConfiguration);
    return request;
}

void ZtlApiClient::checkReachable()
{
    // One at a time, and not counted in flight: nothing the user asked for is on its way. Any
    // HTTP reply, a redirect included, means the network is back.
    if (m_probe)
        return;
    const QNetworkRequest request = requestFor(QStringLiteral("discover_services.php"),
                                               qMin(m_transferTimeoutMs, kProbeTimeoutMs));
    QNetworkReply* reply = m_network->of(Flow::Session, false)->post(request, QByteArray());
    m_probe = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        const ZtlResult result = parseReply(reply);
        reply->deleteLater();
        reportNetwork(!result.ok && result.error == QLatin1String("network"), result.message);
    });
}

void ZtlApiClient::reportNetwork(bool lost, const QString& message)
{
    if (lost)
        Q_EMIT networkError(message);
    else
        Q_EMIT networkOk();
}

void ZtlApiClient::send(const QString& path, const QUrlQuery& form, ResultCallback callback,
                        ReplyParser parser, Delivery delivery, const QStringList& confirmingMembers,
                        Reading reading, Flow flow)
{
    QNetworkAccessManager* state = m_network->of(flow, opensFlow(path));
    QNetworkRequest request = requestFor(
        path, delivery == Delivery::Charged ? m_chargedTimeoutMs : m_transferTimeoutMs);

    const QByteArray body = formBody(form);
    QNetworkReply* reply = nullptr;
    if (delivery == Delivery::Read) {
        reply = state->post(request, body);
    } else {
        // The network layer sends a request again when its kept-alive connection drops before
        // the reply, after rewinding the body. Left unbuffered, this body cannot be rewound, so
        // the request fails instead: the service may already have taken the money or sent the
        // SMS. HTTP/1.1 only, the protocol whose resending this is known to stop.
        request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
        request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        auto* device = new ReadOnceBody(body);
        reply = state->post(request, device);
        device->setParent(reply);
    }
    ++m_inFlightCount;
    Q_EMIT inFlightCountChanged();
    if (delivery != Delivery::Read) {
        // Until some of the body has left, a lost connection means the service never saw the
        // request; from then on it may have done what was asked.
        auto bodyLeft = std::make_shared<bool>(false);
        connect(reply, &QNetworkReply::uploadProgress, this, [bodyLeft](qint64 sent, qint64) {
            if (sent > 0)
                *bodyLeft = true;
        });
        if (delivery == Delivery::Charged) {
            parser = [bodyLeft, confirmingMembers](QNetworkReply* finished) {
                return ReplyClassifier::classifyCharged(ReplyClassifier::factsOf(finished),
                                                        *bodyLeft, confirmingMembers);
            };
        } else {
            parser = [bodyLeft, read = std::move(parser)](QNetworkReply* finished) {
                ZtlResult result = read ? read(finished) : parseReply(finished);
                if (*bodyLeft && result.error == QLatin1String("network"))
                    result.error = QLatin1String(kOutcomeUnknown);
                return result;
            };
        }
    }
    if (reading == Reading::Aside) {
        connect(new BodyPieces(reply), &BodyPieces::taken, this,
                [this, path, reply, callback = std::move(callback),
                 pair = loginPairOf(form)](const QByteArrayList& body) {
                    readAside(path, reply, callback, pair, body);
                });
        return;
    }
    connect(reply, &QNetworkReply::finished, this,
            [this, path, reply, callback = std::move(callback), parser = std::move(parser),
             pair = loginPairOf(form)]() { onFinished(path, reply, callback, parser, pair); });
}

void ZtlApiClient::onFinished(const QString& path, QNetworkReply* reply,
                              const ResultCallback& callback, const ReplyParser& parser,
                              const LoginPair& pair)
{
    // Whether the service refused the account a request named is read by one rule for every
    // request, before the request's own reader takes the body.
    const Refusal refusal = refusalIn(refusalFactsOf(reply), pair);
    const ZtlResult result = parser ? parser(reply) : parseReply(reply);
    reply->deleteLater();
    deliver(path, result, refusal, callback, pair);
}

// The body was taken a piece at a time where the reply lives; the pieces are joined and the long
// list parsed on a worker thread, and the caller hears on this one, in a later turn of its loop.
void ZtlApiClient::readAside(const QString& path, QNetworkReply* reply,
                             const ResultCallback& callback, const LoginPair& pair,
                             const QByteArrayList& body)
{
    const ReplyFacts head = ReplyClassifier::factsOf(reply, ReplyClassifier::Body::Left);
    const QByteArray contentType = reply->rawHeader("Content-Type");
    reply->deleteLater();
    using Read = std::pair<ZtlResult, Refusal>;
    auto* watcher = new QFutureWatcher<Read>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, path, callback, pair] {
        // Taken, not copied: what the caller did not keep of the parsed list (all of it when
        // the reply has gone stale) is let go of on a worker thread.
        Read read = watcher->future().takeResult();
        watcher->deleteLater();
        deliver(path, read.first, read.second, callback, pair);
        freeAside(std::move(read));
    });
    watcher->setFuture(QtConcurrent::run([head, contentType, body, pair] {
        ReplyFacts facts = head;
        facts.body = ReplyClassifier::utf8Body(body.join(), contentType);
        // The refusal is read from the same bytes, shared rather than copied: its words are
        // ASCII, the same in any charset the body came in.
        ReplyFacts refusalFacts;
        refusalFacts.httpStatus = facts.httpStatus;
        refusalFacts.body = facts.body;
        return Read(ReplyClassifier::classify(facts), refusalIn(refusalFacts, pair));
    }));
}

void ZtlApiClient::deliver(const QString& path, const ZtlResult& result, Refusal refusal,
                           const ResultCallback& callback, const LoginPair& pair)
{
    // A request that changes something, whose request went out and whose connection was lost.
    const bool lostAfterSending =
        result.error == QLatin1String(kOutcomeUnknown) && result.transportError != 0;
    const bool lost = !result.ok && (result.error == QLatin1String("network") || lostAfterSending);
    // The user is shown a sentence of the program's own; the network layer's words and what an
    // unreadable reply held (an error page, cut-off data, shortened; for a purchase or an SMS
    // only its kind and length) are kept here.
    if (lost)
        qCWarning(lcNet).noquote() << "request to" << path << "failed:" << result.message;
    else if (!result.detail.isEmpty() && result.error == QLatin1String(kOutcomeUnknown))
        qCWarning(lcNet).noquote() << "unconfirmed reply to" << path << "HTTP"
                                   << result.httpStatus << "-" << result.detail;
    else if (!result.detail.isEmpty())
        qCWarning(lcNet).noquote() << "unreadable reply to" << path << "HTTP"
                                   << result.httpStatus << "-" << result.detail;
    --m_inFlightCount;
    Q_EMIT inFlightCountChanged();
    reportNetwork(lost, result.message);
    // The session's owner hears first: a session that ends here leaves the callback stale, and a
    // purchase it was waiting for still on its way.
    if (refusal != Refusal::None)
        Q_EMIT credentialsRefused(pair.login, pair.password, refusal == Refusal::Certain);
    if (callback)
        callback(result);
}

ReplyFacts ZtlApiClient::refusalFactsOf(QNetworkReply* reply)
{
    ReplyFacts facts;
    facts.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (facts.httpStatus != 401 && reply->isOpen())
        facts.body = reply->peek(reply->bytesAvailable());
    return facts;
}

ZtlApiClient::Refusal ZtlApiClient::refusalIn(const ReplyFacts& facts, const LoginPair& pair)
{
    // A request that names no account refuses none.
    if (pair.login.isEmpty())
        return Refusal::None;
    if (facts.httpStatus == 401)
        return Refusal::Certain;
    // Without a password, a refusal in words is about the request, not the account.
    if (pair.password.isEmpty())
        return Refusal::None;
    const ZtlResult result = ReplyClassifier::classify(facts);
    // The service answers a wrong password with the words of its other refusals (a "KO" for no
    // credit, "failed" for an unknown operator), and the sign-in's words mean only that.
    if (ReplyClassifier::isRefusal(result) || result.error == QLatin1String("exist")
        || result.error == QLatin1String("not_exist"))
        return Refusal::Possible;
    return Refusal::None;
}

// The values as they were given: the form keeps a literal '%' escaped (addField).
ZtlApiClient::LoginPair ZtlApiClient::loginPairOf(const QUrlQuery& form)
{
    const QString password = QStringLiteral("password");
    const QString login = form.hasQueryItem(QStringLiteral("login")) ? QStringLiteral("login")
                                                                      : QStringLiteral("email");
    return {form.queryItemValue(login, QUrl::FullyDecoded),
            form.queryItemValue(password, QUrl::FullyDecoded)};
}

ZtlResult ZtlApiClient::parseReply(QNetworkReply* reply)
{
    return ReplyClassifier::classify(ReplyClassifier::factsOf(reply));
}

ZtlResult ZtlApiClient::parseSmsReply(QNetworkReply* reply)
{
    return ReplyClassifier::classifySmsList(ReplyClassifier::factsOf(reply));
}

ZtlResult ZtlApiClient::parseWithheldReply(QNetworkReply* reply)
{
    return ReplyClassifier::classifyWithheld(ReplyClassifier::factsOf(reply));
}

QUrlQuery ZtlApiClient::loginQuery(const QString& login, const QString& password)
{
    QUrlQuery form;
    addField(form, QStringLiteral("login"), login);
    addField(form, QStringLiteral("password"), password);
    return form;
}

QUrlQuery ZtlApiClient::emailQuery(const QString& email, const QString& password)
{
    QUrlQuery form;
    addField(form, QStringLiteral("email"), email);
    addField(form, QStringLiteral("password"), password);
    return form;
}

void ZtlApiClient::authAccount(const QString& login, const QString& password,
                               const QString& language, ResultCallback callback)
{
    QUrlQuery form = loginQuery(login, password);
    addField(form, QStringLiteral("language"),
                      language.isEmpty() ? QStringLiteral("en") : language);
    post(QStringLiteral("auth_account.php"), form, std::move(callback), &parseWithheldReply);
}

void ZtlApiClient::checkAuthentication(const QString& login, const QString& password,
                                       ResultCallback callback, Flow flow)
{
    post(QStringLiteral("checkAuthentication.php"), loginQuery(login, password),
         std::move(callback), actionReader(saysOk()), flow);
}

void ZtlApiClient::simpleRegister(const QString& email, const QString& password,
                                  const QString& number, const QString& country,
                                  const QString& language, ResultCallback callback)
{
    QUrlQuery form;
    addField(form, QStringLiteral("language"), language);
    addField(form, QStringLiteral("adresseMail"), email);
    addField(form, QStringLiteral("motDePasse"), password);
    addField(form, QStringLiteral("numero"), number);
    addField(form, QStringLiteral("country"), country);
    post(
        QStringLiteral("simple_register.php"), form, std::move(callback),
        [](QNetworkReply* reply) {
            return ReplyClassifier::classifySignUp(ReplyClassifier::factsOf(reply));
        },
        Flow::SignUp);
}

void ZtlApiClient::sendValidationCode(const QString& id, const QString& phone,
                                      const QString& deviceId, const QString& language,
                                      ResultCallback callback)
{
    QUrlQuery form;
    addField(form, QStringLiteral("enregistrerNumero"), QStringLiteral("1"));
    addField(form, QStringLiteral("language"), language);
    addField(form, QStringLiteral("mobile-number"), phone);
    addField(form, QStringLiteral("id"), id);
    if (!deviceId.isEmpty())
        addField(form, QStringLiteral("deviceId"), deviceId);
    post(QStringLiteral("codevalidation.php"), form, std::move(callback),
         actionReader(saysOk({QStringLiteral("ko_num_exi")})), Flow::SignUp);
}

void ZtlApiClient::confirmValidationCode(const QString& id, const QString& code,
                                         const QString& language, ResultCallback callback)
{
    QUrlQuery form;
    addField(form, QStringLiteral("enregistrerCode"), QStringLiteral("1"));
    addField(form, QStringLiteral("language"), language);
    addField(form, QStringLiteral("code"), code);
    addField(form, QStringLiteral("id"), id);
    post(QStringLiteral("codevalidation.php"), form, std::move(callback), &parseWithheldReply,
         Flow::SignUp);
}

void ZtlApiClient::getResetPassword(const QString& login, const QString& deviceId,
                                    ResultCallback callback)
{
    QUrlQuery form;
    addField(form, QStringLiteral("login"), login);
    addField(form, QStringLiteral("process"), QString::fromUtf8(deployment::resetProcessCode));
    if (!deviceId.isEmpty())
        addField(form, QStringLiteral("deviceId"), deviceId);
    post(QStringLiteral("getResetPassword.php"), form, std::move(callback),
         actionReader(saysOk({QStringLiteral("account_must_be_verified"),
                              QStringLiteral("not_exist")})),
         Flow::PasswordReset);
}

void ZtlApiClient::setResetPassword(const QString& method, const QString& data,
                                    const QString& deviceId, ResultCallback callback)
{
    QUrlQuery form;
    addField(form, QStringLiteral("method"), method);
    addField(form, QStringLiteral("data"), data);
    if (!deviceId.isEmpty())
        addField(form, QStringLiteral("deviceId"), deviceId);
    post(QStringLiteral("setResetPassword.php"), form, std::move(callback),
         actionReader(saysOk()), Flow::PasswordReset);
}

void ZtlApiClient::sendSms(const QString& login, const QString& password,
                           const QString& destination, const QString& message,
                           ResultCallback callback, quint64 overHeld)
{
    QUrlQuery form = loginQuery(login, password);
    addField(form, QStringLiteral("numero"), destination);
    addField(form, QStringLiteral("message"), message);
    addField(form, QStringLiteral("language"), systemLanguage());
    postCharged(QStringLiteral("sms.php"), form, {login, ChargeKind::Sms, destination, overHeld},
                std::move(callback));
}

void ZtlApiClient::getSms(const QString& login, const QString& password, ResultCallback callback)
{
    post(QStringLiteral("get_sms.php"), loginQuery(login, password), std::move(callback),
         &parseSmsReply);
}

void ZtlApiClient::deleteSms(const QString& login, const QString& password, const QString& id,
                             ResultCallback callback)
{
    QUrlQuery form = loginQuery(login, password);
    addField(form, QStringLiteral("number"), id);
    post(QStringLiteral("delete_sms.php"), form, std::move(callback), actionReader(saysOk()));
}

void ZtlApiClient::buyCreditSendUrl(const QString& login, const QString& password,
                                    ResultCallback callback)
{
    post(QStringLiteral("desktop/buy_credit_send_url_v2.php"), loginQuery(login, password),
         std::move(callback));
}

void ZtlApiClient::airtimeTopups(const QString& email, const QString& password,
                                 const QString& phone, const QString& currency,
                                 ResultCallback callback)
{
    QUrlQuery form = emailQuery(email, password);
    addField(form, QStringLiteral("phonenumber"), phone);
    addField(form, QStringLiteral("currency"), currency);
    addField(form, QStringLiteral("topups_list"), QStringLiteral("1"));
    post(QStringLiteral("airtime.php"), form, std::move(callback));
}

void ZtlApiClient::airtimeEstimate(const QString& email, const QString& password,
                                   const QString& phone, const QString& amount,
                                   const QString& currency, ResultCallback callback)
{
    QUrlQuery form = emailQuery(email, password);
    addField(form, QStringLiteral("phonenumber"), phone);
    addField(form, QStringLiteral("amount"), amount);
    addField(form, QStringLiteral("currency"), currency);
    addField(form, QStringLiteral("estimation"), QStringLiteral("1"));
    post(QStringLiteral("airtime.php"), form, std::move(callback));
}

void ZtlApiClient::airtimeSend(const QString& email, const QString& password,
                               const QString& phone, const QString& amount,
                               const QString& currency, const QString& deviceId,
                               ResultCallback callback, quint64 overHeld)
{
    QUrlQuery form = emailQuery(email, password);
    addField(form, QStringLiteral("phonenumber"), phone);
    addField(form, QStringLiteral("amount"), amount);
    addField(form, QStringLiteral("currency"), currency);
    addField(form, QStringLiteral("sent"), QStringLiteral("1"));
    addField(form, QStringLiteral("deviceId"), deviceId);
    postCharged(QStringLiteral("airtime.php"), form, {email, ChargeKind::TopUp, phone, overHeld},
                std::move(callback), topupConfirmation());
}

void ZtlApiClient::dataBundleTopups(const QString& email, const QString& password,
                                    const QString& phone, const QString& currency,
                                    ResultCallback callback)
{
    QUrlQuery form = emailQuery(email, password);
    addField(form, QStringLiteral("phonenumber"), phone);
    addField(form, QStringLiteral("currency"), currency);
    addField(form, QStringLiteral("topups_list"), QStringLiteral("1"));
    post(QStringLiteral("databundle.php"), form, std::move(callback));
}

void ZtlApiClient::dataBundleEstimate(const QString& email, const QString& password,
                                      const QString& phone, const QString& productId,
                                      const QString& currency, ResultCallback callback)
{
    QUrlQuery form = emailQuery(email, password);
    addField(form, QStringLiteral("phonenumber"), phone);
    addField(form, QStringLiteral("productId"), productId);
    addField(form, QStringLiteral("currency"), currency);
    addField(form, QStringLiteral("estimation"), QStringLiteral("1"));
    post(QStringLiteral("databundle.php"), form, std::move(callback));
}

void ZtlApiClient::dataBundleSend(const QString& email, const QString& password,
                                  const QString& phone, const QString& productId,
                                  const QString& amount, const QString& currency,
                                  const QString& deviceId, ResultCallback callback,
                                  quint64 overHeld)
{
    QUrlQuery form = emailQuery(email, password);
    addField(form, QStringLiteral("phonenumber"), phone);
    addField(form, QStringLiteral("productId"), productId);
    addField(form, QStringLiteral("amount"), amount);
    addField(form, QStringLiteral("currency"), currency);
    addField(form, QStringLiteral("sent"), QStringLiteral("1"));
    addField(form, QStringLiteral("deviceId"), deviceId);
    postCharged(QStringLiteral("databundle.php"), form,
                {email, ChargeKind::DataPlan, phone, overHeld}, std::move(callback),
                topupConfirmation());
}

void ZtlApiClient::getCalls(const QString& login, const QString& password, ResultCallback callback)
{
    postList(QStringLiteral("get_calls.php"), loginQuery(login, password), std::move(callback));
}

void ZtlApiClient::getAirtime(const QString& login, const QString& password,
                              ResultCallback callback)
{
    postList(QStringLiteral("get_airtime.php"), loginQuery(login, password), std::move(callback));
}

void ZtlApiClient::getLoyalty(const QString& login, const QString& password,
                              ResultCallback callback)
{
    post(QStringLiteral("get_loyalty.php"), loginQuery(login, password), std::move(callback));
}

void ZtlApiClient::getLoyaltyLogs(const QString& login, const QString& password,
                                  ResultCallback callback)
{
    post(QStringLiteral("get_loyalty_logs.php"), loginQuery(login, password),
         std::move(callback));
}

void ZtlApiClient::submitReferral(const QString& login, const QString& password,
                                  const QString& sponsorEmail, ResultCallback callback)
{
    QUrlQuery form = loginQuery(login, password);
    addField(form, QStringLiteral("email_parrain"), sponsorEmail);
    addField(form, QStringLiteral("email_beneficiaire"), login);
    post(QStringLiteral("api_referral.php"), form, std::move(callback),
         actionReader({{QStringLiteral("ok"), QStringLiteral("success")}}));
}

void ZtlApiClient::getPrices(const QString& login, const QString& password,
                             const QString& countryKey, const QString& language,
                             ResultCallback callback)
{
    QUrlQuery form = loginQuery(login, password);
    addField(form, QStringLiteral("codePays"), countryKey);
    addField(form, QStringLiteral("language"), language);
    post(QStringLiteral("get_prices.php"), form, std::move(callback));
}

void ZtlApiClient::getCallerId(const QString& login, const QString& password,
                               ResultCallback callback)
{
    QUrlQuery form = loginQuery(login, password);
    addField(form, QStringLiteral("process"), QStringLiteral("zentaloop"));
    // Its answer is the caller ID in force: a reply without one says nothing of it.
    ActionWords callerIdRead = saysOk();
    callerIdRead.carried = {QStringLiteral("cid")};
    post(QStringLiteral("get_callerid.php"), form, std::move(callback), actionReader(callerIdRead));
}

void ZtlApiClient::setCallerId(const QString& login, const QString& deviceId,
                               const QString& callerId, ResultCallback callback)
{
    QUrlQuery form;
    addField(form, QStringLiteral("login"), login);
    addField(form, QStringLiteral("callerid"), callerId);
    addField(form, QStringLiteral("deviceId"), deviceId);
    post(QStringLiteral("set_callerid.php"), form, std::move(callback),
             actionReader(saysOk({QStringLiteral("ko_num_exi")})));
}

void ZtlApiClient::confirmCallerId(const QString& login, const QString& code,
                                   ResultCallback callback)
{
    QUrlQuery form;
    addField(form, QStringLiteral("login"), login);
    addField(form, QStringLiteral("code"), code);
    post(QStringLiteral("set_callerid_confirm.php"), form, std::move(callback),
         actionReader(saysOk()));
}

void ZtlApiClient::deleteAccount(const QString& login, const QString& password,
                                 ResultCallback callback)
{
    // The service's answer is a 201 with "deleted"; a status and a result, where the reply has
    // both, must both say so.
    ActionWords deleted;
    deleted.done = {QStringLiteral("ok"),      QStringLiteral("success"),
                    QStringLiteral("submitted"), QStringLiteral("1"),
                    QStringLiteral("true"),    QStringLiteral("deleted"),
                    QStringLiteral("account_deleted"), QStringLiteral("removed"),
                    QStringLiteral("done")};
    deleted.members = {QStringLiteral("status"), QStringLiteral("result")};
    deleted.createdIsDone = true;
    post(QStringLiteral("delete_account.php"), loginQuery(login, password), std::move(callback),
         actionReader(deleted));
}

} // namespace ztl

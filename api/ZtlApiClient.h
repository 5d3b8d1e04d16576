#pragma once

#include "api/NetworkState.h"
#include "api/ZtlResult.h"

#include <QByteArrayList>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace ztl {

class ChargedGate;
struct Charge;
struct ReplyFacts;

// The one client of the service's HTTPS API: builds each request's form, posts it, counts the
// requests in flight and classifies every reply into a ZtlResult for the caller's callback.
// It holds no session; credentials are arguments of each request, and a refusal of them is
// told (credentialsRefused) to whoever owns the session. What the network layer keeps between
// requests (cookies, cached credentials, open connections) is the session's NetworkState.
class ZtlApiClient : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int inFlightCount READ inFlightCount NOTIFY inFlightCountChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY inFlightCountChanged)

public:
    // Talks to the deployment's API host.
    explicit ZtlApiClient(QObject* parent = nullptr);
    // Talks to the given origin ("https://host:port"), e.g. a test server.
    ZtlApiClient(const QUrl& apiOrigin, QObject* parent);
    ~ZtlApiClient() override;

    using Flow = NetworkState::Flow;

    int inFlightCount() const { return m_inFlightCount; }
    bool busy() const { return m_inFlightCount > 0; }
    // What every purchase and SMS send passes before it leaves.
    ChargedGate* chargedGate() const { return m_gate; }

    // How long a reachability check may take before it ends as a network failure: a re-check
    // of the service while offline is answered at once or not at all.
    static constexpr int kProbeTimeoutMs = 8000;

    // How long a request may stall before it ends as a network failure (30 s); tests shorten it.
    int transferTimeoutMs() const { return m_transferTimeoutMs; }
    void setTransferTimeoutMs(int ms) { m_transferTimeoutMs = ms; }
    // The same for a purchase or an SMS send (90 s): its reply waits on the operator or the SMS
    // gateway, and once it has gone out, giving up leaves its outcome unknown.
    int chargedTimeoutMs() const { return m_chargedTimeoutMs; }
    void setChargedTimeoutMs(int ms) { m_chargedTimeoutMs = ms; }

    // Wraps a callback so that it is dropped once `self` is gone.
    template <typename T>
    static ResultCallback guarded(T* self, ResultCallback callback)
    {
        QPointer<T> weak(self);
        return [weak, callback = std::move(callback)](const ZtlResult& result) {
            if (weak && callback)
                callback(result);
        };
    }

    // Sends one request. It goes out at most once, and a connection lost once its body has
    // left is an unknown outcome (kOutcomeUnknown): the service may have done it. Only the
    // requests that read (isRead) may be sent again by the network layer.
    void post(const QString& path, const QUrlQuery& form, ResultCallback callback,
              ReplyParser parser = {}, Flow flow = Flow::Session);
    // Whether a request only reads, changing nothing at the service: named by its script and,
    // where one script both reads and acts, by the form field that asks for a read.
    static bool isRead(const QString& path, const QUrlQuery& form);
    // The requests from now on go out in `state`: the session's, which the session scope hands
    // over as each session begins, so no cookie, cached credential or connection of one session
    // rides on the next one's requests. Those on their way finish in the state they left with.
    // Until one is handed over, or with none (nullptr), the client uses one of its own. Within a
    // state, each flow's part is begun afresh at the first request of a sign-in, a sign-up or a
    // password reset.
    void useNetworkState(NetworkState* state);
    // One cheap request whose only outcome is networkOk or networkError (a re-check after a
    // network failure); at most one at a time.
    void checkReachable();
    static ZtlResult parseReply(QNetworkReply* reply);
    static ZtlResult parseSmsReply(QNetworkReply* reply);

    // Sign-in, sign-up and password reset.
    void authAccount(const QString& login, const QString& password, const QString& language,
                     ResultCallback callback);
    // The session's check of its password, or the password reset's check of its code.
    void checkAuthentication(const QString& login, const QString& password,
                             ResultCallback callback, Flow flow = Flow::Session);
    void simpleRegister(const QString& email, const QString& password, const QString& number,
                        const QString& country, const QString& language, ResultCallback callback);
    void sendValidationCode(const QString& id, const QString& phone, const QString& deviceId,
                            const QString& language, ResultCallback callback);
    void confirmValidationCode(const QString& id, const QString& code, const QString& language,
                               ResultCallback callback);
    void getResetPassword(const QString& login, const QString& deviceId, ResultCallback callback);
    void setResetPassword(const QString& method, const QString& data, const QString& deviceId,
                          ResultCallback callback);

    // SMS and credit. A charged request's `overHeld` is the held send (ChargedGate) the user
    // confirmed sending over, 0 for none.
    void sendSms(const QString& login, const QString& password, const QString& destination,
                 const QString& message, ResultCallback callback, quint64 overHeld = 0);
    void getSms(const QString& login, const QString& password, ResultCallback callback);
    void deleteSms(const QString& login, const QString& password, const QString& id,
                   ResultCallback callback);
    void buyCreditSendUrl(const QString& login, const QString& password, ResultCallback callback);

    // Airtime and data bundles.
    void airtimeTopups(const QString& email, const QString& password, const QString& phone,
                       const QString& currency, ResultCallback callback);
    void airtimeEstimate(const QString& email, const QString& password, const QString& phone,
                         const QString& amount, const QString& currency, ResultCallback callback);
    void airtimeSend(const QString& email, const QString& password, const QString& phone,
                     const QString& amount, const QString& currency, const QString& deviceId,
                     ResultCallback callback, quint64 overHeld = 0);
    void dataBundleTopups(const QString& email, const QString& password, const QString& phone,
                          const QString& currency, ResultCallback callback);
    void dataBundleEstimate(const QString& email, const QString& password, const QString& phone,
                            const QString& productId, const QString& currency,
                            ResultCallback callback);
    void dataBundleSend(const QString& email, const QString& password, const QString& phone,
                        const QString& productId, const QString& amount, const QString& currency,
                        const QString& deviceId, ResultCallback callback,
                        quint64 overHeld = 0);

    // History, loyalty and tariffs.
    void getCalls(const QString& login, const QString& password, ResultCallback callback);
    void getAirtime(const QString& login, const QString& password, ResultCallback callback);
    void getLoyalty(const QString& login, const QString& password, ResultCallback callback);
    void getLoyaltyLogs(const QString& login, const QString& password, ResultCallback callback);
    void submitReferral(const QString& login, const QString& password,
                        const QString& sponsorEmail, ResultCallback callback);
    void getPrices(const QString& login, const QString& password, const QString& countryKey,
                   const QString& language, ResultCallback callback);

    // Caller ID and account.
    void getCallerId(const QString& login, const QString& password, ResultCallback callback);
    void setCallerId(const QString& login, const QString& deviceId, const QString& callerId,
                     ResultCallback callback);
    void confirmCallerId(const QString& login, const QString& code, ResultCallback callback);
    void deleteAccount(const QString& login, const QString& password, ResultCallback callback);

Q_SIGNALS:
    void networkError(const QString& message);
    void networkOk();
    void inFlightCountChanged();
    // The service refused the account a request named (its "login" or "email", with its
    // "password" where the form has one; the password is empty for a request that carries
    // none), before the request's callback runs: `certain` for an HTTP 401, whatever the
    // request; otherwise, for a request with a password, in the words the service also has for
    // other refusals (its "KO", a failure status, the sign-in's "exist" or "not_exist"), so
    // only putting the pair to it again tells whether it still takes it.
    void credentialsRefused(const QString& login, const QString& password, bool certain);

private:
    // What a request does at the service, which rules how it goes out.
    enum class Delivery {
        // It only reads: the network layer may send it again by itself after a dropped
        // kept-alive connection.
        Read,
        // It changes the account or sends something: at most once.
        Once,
        // At most once, and it spends the user's credit or sends the user's SMS: done only on a
        // reply that confirms it.
        Charged,
    };

    // The account a request names, with its password where the form has one; empty for a
    // request that names no account.
    struct LoginPair
    {
        QString login;
        QString password;
    };
    // How far a reply refuses the login pair its request carried.
    enum class Refusal { None, Possible, Certain };
    // Where a finished reply is read.
    enum class Reading {
        // On the window's thread, as it finishes.
        Here,
        // On a worker thread: a list as long as the account's history, whose parse would hold
        // the window for seconds.
        Aside,
    };

    void send(const QString& path, const QUrlQuery& form, ResultCallback callback,
              ReplyParser parser, Delivery delivery, const QStringList& confirmingMembers = {},
              Reading reading = Reading::Here, Flow flow = Flow::Session);
    static Delivery deliveryFor(const QString& path, const QUrlQuery& form);
    // A request for a list that may be long, read by the default rule off the window's thread.
    void postList(const QString& path, const QUrlQuery& form, ResultCallback callback);
    // Through the gate: a request it holds does not leave. confirmingMembers: what a success must
    // name to count as done (ReplyClassifier::classifyCharged).
    void postCharged(const QString& path, const QUrlQuery& form, const Charge& charge,
                     ResultCallback callback, const QStringList& confirmingMembers = {});
    static QUrlQuery loginQuery(const QString& login, const QString& password);
    static QUrlQuery emailQuery(const QString& email, const QString& password);
    static LoginPair loginPairOf(const QUrlQuery& form);
    // What the refusal of a login pair is read from, and the reading itself (any thread).
    static ReplyFacts refusalFactsOf(QNetworkReply* reply);
    static Refusal refusalIn(const ReplyFacts& facts, const LoginPair& pair);
    static ZtlResult parseWithheldReply(QNetworkReply* reply);
    QUrl urlFor(const QString& path) const;
    QNetworkRequest requestFor(const QString& path, int transferTimeoutMs) const;
    void reportNetwork(bool lost, const QString& message);
    void onFinished(const QString& path, QNetworkReply* reply, const ResultCallback& callback,
                    const ReplyParser& parser, const LoginPair& pair);
    // `body`: the reply's body in the pieces it was taken in (BodyPieces).
    void readAside(const QString& path, QNetworkReply* reply, const ResultCallback& callback,
                   const LoginPair& pair, const QByteArrayList& body);
    // Hands a read reply to its caller, the session's owner first told of a refused pair.
    void deliver(const QString& path, const ZtlResult& result, Refusal refusal,
                 const ResultCallback& callback, const LoginPair& pair);

    QString apiOrigin;
    QString baseUrl;
    // The state the requests go out in, and the client's own for when no session's is handed over.
    std::unique_ptr<NetworkState> m_ownNetwork = std::make_unique<NetworkState>(this);
    NetworkState* m_network = m_ownNetwork.get();
    QSslConfiguration tlsConfiguration;
    ChargedGate* m_gate = nullptr;
    QPointer<QNetworkReply> m_probe;
    int m_inFlightCount = 0;
    int m_transferTimeoutMs = 30000;
    int m_chargedTimeoutMs = 90000;
};

} // namespace ztl

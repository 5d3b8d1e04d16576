#pragma once

#include "api/ZtlResult.h"

#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace ztl {

// The one client of the service's HTTPS API: builds each request's form, posts it, counts the
// requests in flight and classifies every reply into a ZtlResult for the caller's callback.
// It holds no session; credentials are arguments of each request.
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

    int inFlightCount() const { return m_inFlightCount; }
    bool busy() const { return m_inFlightCount > 0; }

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

    void post(const QString& path, const QUrlQuery& form, ResultCallback callback,
              ReplyParser parser = {});
    // One cheap request whose only outcome is networkOk or networkError (a re-check after a
    // network failure); at most one at a time.
    void checkReachable();
    static ZtlResult parseReply(QNetworkReply* reply);
    static ZtlResult parseSmsReply(QNetworkReply* reply);

    // Sign-in, sign-up and password reset.
    void authAccount(const QString& login, const QString& password, const QString& language,
                     ResultCallback callback);
    void checkAuthentication(const QString& login, const QString& password,
                             ResultCallback callback);
    void simpleRegister(const QString& email, const QString& password, const QString& number,
                        const QString& country, const QString& language, ResultCallback callback);
    void sendValidationCode(const QString& id, const QString& phone, const QString& deviceId,
                            const QString& language, ResultCallback callback);
    void confirmValidationCode(const QString& id, const QString& code, const QString& language,
                               ResultCallback callback);
    void getResetPassword(const QString& login, const QString& deviceId, ResultCallback callback);
    void setResetPassword(const QString& method, const QString& data, const QString& deviceId,
                          ResultCallback callback);

    // SMS and credit.
    void sendSms(const QString& login, const QString& password, const QString& destination,
                 const QString& message, ResultCallback callback);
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
                     ResultCallback callback);
    void dataBundleTopups(const QString& email, const QString& password, const QString& phone,
                          const QString& currency, ResultCallback callback);
    void dataBundleEstimate(const QString& email, const QString& password, const QString& phone,
                            const QString& productId, const QString& currency,
                            ResultCallback callback);
    void dataBundleSend(const QString& email, const QString& password, const QString& phone,
                        const QString& productId, const QString& amount, const QString& currency,
                        const QString& deviceId, ResultCallback callback);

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

private:
    // How a request goes out.
    enum class Delivery {
        // The network layer may send it again by itself after a dropped kept-alive connection.
        Resendable,
        // At most once: it sends a code by SMS.
        Once,
        // At most once, and it spends the user's credit or sends the user's SMS: a reply that
        // never came after the request went out is reported as kOutcomeUnknown.
        Charged,
    };

    void send(const QString& path, const QUrlQuery& form, ResultCallback callback,
              ReplyParser parser, Delivery delivery, const QStringList& confirmingMembers = {});
    void postOnce(const QString& path, const QUrlQuery& form, ResultCallback callback,
                  ReplyParser parser = {});
    // confirmingMembers: what a success must name to count as done (ReplyClassifier::classifyCharged).
    void postCharged(const QString& path, const QUrlQuery& form, ResultCallback callback,
                     const QStringList& confirmingMembers = {});
    static QUrlQuery loginQuery(const QString& login, const QString& password);
    static QUrlQuery emailQuery(const QString& email, const QString& password);
    static ZtlResult parseWithheldReply(QNetworkReply* reply);
    static ZtlResult parseDeletionReply(QNetworkReply* reply);
    QUrl urlFor(const QString& path) const;
    QNetworkRequest requestFor(const QString& path, int transferTimeoutMs) const;
    void reportNetwork(bool lost, const QString& message);
    void onFinished(const QString& path, QNetworkReply* reply, const ResultCallback& callback,
                    const ReplyParser& parser);

    QString apiOrigin;
    QString baseUrl;
    QNetworkAccessManager* networkAccessManager = nullptr;
    QSslConfiguration tlsConfiguration;
    QPointer<QNetworkReply> m_probe;
    int m_inFlightCount = 0;
    int m_transferTimeoutMs = 30000;
    int m_chargedTimeoutMs = 90000;
};

} // namespace ztl

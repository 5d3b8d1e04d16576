#pragma once

#include <QNetworkInformation>
#include <QObject>
#include <QTimer>

namespace ztl {

// Online when the operating system reports Internet reachability and the service's API is
// not failing at the network level. After an API failure any sign of the network clears the
// failure (another API reply, the push channel connecting, a SIP registration), and until one
// comes a cheap re-check of the service is asked for on a back-off.
class NetworkStatus : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool online READ online NOTIFY onlineChanged)

public:
    explicit NetworkStatus(QObject* parent = nullptr);

    bool online() const;

    // Connects the source's error and success signals (given as SIGNAL() texts).
    void attachApi(QObject* source, const char* errorSignal, const char* okSignal);

    void onReachabilityChanged();
    // The verdict step for one reachability value; the backend's changes arrive here.
    void applyReachability(QNetworkInformation::Reachability reachability);

    // Something reached the network other than an API reply (named for the log).
    void networkSeen(const QString& sign);

    // The re-check back-off: the first delay after a failure, doubling up to the last (5 s up
    // to 60 s); tests shorten them.
    void setRecheckDelays(int firstMs, int maxMs);

Q_SIGNALS:
    void onlineChanged();
    // The service should be tried once, cheaply; its reply (or failure) comes back through
    // the API signals.
    void recheckRequested();

private Q_SLOTS:
    void onApiNetworkError();
    void onApiNetworkOk();

private:
    void clearApiFailure();
    void onRecheckTimer();
    void publish();

    QNetworkInformation* networkInfo = nullptr;
    bool osOnline = true;
    bool apiFailing = false;
    bool lastOnline = true;
    QTimer recheckTimer;
    int firstRecheckMs = 5000;
    int maxRecheckMs = 60000;
};

} // namespace ztl

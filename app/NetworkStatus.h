#pragma once

#include <QNetworkInformation>
#include <QObject>

namespace ztl {

// Online when the operating system reports Internet reachability and the service's API is
// not failing at the network level.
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

Q_SIGNALS:
    void onlineChanged();

private Q_SLOTS:
    void onApiNetworkError();
    void onApiNetworkOk();

private:
    void publish();

    QNetworkInformation* networkInfo = nullptr;
    bool osOnline = true;
    bool apiFailing = false;
    bool lastOnline = true;
};

} // namespace ztl

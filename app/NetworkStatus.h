#pragma once

#include <QNetworkInformation>
#include <QObject>
#include <QTimer>

namespace ztl {

// Online when the operating system reports Internet reachability and the service's API is
// not failing at the network level. After an API failure any sign of the network clears the
// failure (another API reply, the push channel connecting, a SIP registration), and until one
// comes a cheap re-check of the service is asked for on a back-off, while it matters: someone
// is signed in, or the window that shows the offline banner is on screen.
class NetworkStatus : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool online READ online NOTIFY onlineChanged)
    // The offline banner is on screen when shown, or would be: the window is neither minimised
    // nor hidden. Written by the window.
    Q_PROPERTY(bool bannerOnScreen READ bannerOnScreen WRITE setBannerOnScreen NOTIFY bannerOnScreenChanged)

public:
    // The re-check back-off: the first delay after a failure, doubling up to the cap. The cap
    // bounds how long the banner outlives the service's return (a re-check's own answer aside;
    // the API client gives up on a re-check before the next one is due).
    static constexpr int kFirstRecheckMs = 2000;
    static constexpr int kMaxRecheckMs = 10000;

    explicit NetworkStatus(QObject* parent = nullptr);

    bool online() const;
    bool bannerOnScreen() const { return m_bannerOnScreen; }
    void setBannerOnScreen(bool onScreen);
    // Someone is signed in (the session says so).
    void setSignedIn(bool signedIn);

    // Connects the source's error and success signals (given as SIGNAL() texts).
    void attachApi(QObject* source, const char* errorSignal, const char* okSignal);

    void onReachabilityChanged();
    // The verdict step for one reachability value; the backend's changes arrive here.
    void applyReachability(QNetworkInformation::Reachability reachability);

    // Something reached the network other than an API reply (named for the log).
    void networkSeen(const QString& sign);

    // Tests shorten the back-off.
    void setRecheckDelays(int firstMs, int maxMs);
    // The delay of the re-check now due, in ms; 0 when none is.
    int recheckDelayMs() const { return recheckTimer.isActive() ? recheckTimer.interval() : 0; }

Q_SIGNALS:
    void onlineChanged();
    void bannerOnScreenChanged();
    // The service should be tried once, cheaply; its reply (or failure) comes back through
    // the API signals.
    void recheckRequested();

private Q_SLOTS:
    void onApiNetworkError();
    void onApiNetworkOk();

private:
    void clearApiFailure();
    bool recheckWanted() const;
    // Starts the back-off from its first step when a re-check is wanted and none is due; stops
    // it when none is wanted.
    void updateRecheck();
    void onRecheckTimer();
    void publish();

    QNetworkInformation* networkInfo = nullptr;
    bool osOnline = true;
    bool apiFailing = false;
    bool lastOnline = true;
    bool m_signedIn = false;
    bool m_bannerOnScreen = false;
    QTimer recheckTimer;
    int firstRecheckMs = kFirstRecheckMs;
    int maxRecheckMs = kMaxRecheckMs;
};

} // namespace ztl

#include "app/NetworkStatus.h"

#include <QLoggingCategory>

namespace ztl {
namespace {
Q_LOGGING_CATEGORY(lcNet, "ztl.net")
}

NetworkStatus::NetworkStatus(QObject* parent)
    : QObject(parent)
{
    recheckTimer.setSingleShot(true);
    connect(&recheckTimer, &QTimer::timeout, this, &NetworkStatus::onRecheckTimer);
    if (QNetworkInformation::loadDefaultBackend())
        networkInfo = QNetworkInformation::instance();
    if (networkInfo) {
        onReachabilityChanged();
        connect(networkInfo, &QNetworkInformation::reachabilityChanged, this,
                &NetworkStatus::onReachabilityChanged);
    } else {
        qCWarning(lcNet) << "QNetworkInformation: no backend available -- OS-level connectivity "
                            "will be assumed Online; API failures will still drive the indicator";
    }
}

bool NetworkStatus::online() const
{
    return osOnline && !apiFailing;
}

void NetworkStatus::attachApi(QObject* source, const char* errorSignal, const char* okSignal)
{
    if (!source)
        return;
    connect(source, errorSignal, this, SLOT(onApiNetworkError()));
    connect(source, okSignal, this, SLOT(onApiNetworkOk()));
}

void NetworkStatus::setRecheckDelays(int firstMs, int maxMs)
{
    firstRecheckMs = firstMs;
    maxRecheckMs = maxMs;
}

void NetworkStatus::onReachabilityChanged()
{
    if (networkInfo)
        applyReachability(networkInfo->reachability());
}

void NetworkStatus::applyReachability(QNetworkInformation::Reachability reachability)
{
    const bool verdict = reachability == QNetworkInformation::Reachability::Online;
    if (verdict != osOnline) {
        osOnline = verdict;
        if (verdict) {
            apiFailing = false;
            recheckTimer.stop();
        }
        qCInfo(lcNet) << "OS online =" << verdict << "(reachability=" << int(reachability) << ")"
                      << "apiFailing=" << apiFailing;
    }
    publish();
}

void NetworkStatus::onApiNetworkError()
{
    if (apiFailing)
        return;
    apiFailing = true;
    qCInfo(lcNet) << "API network failure -- marking offline";
    // Nothing else may ask the service anything for a long while (no page open that loads):
    // the failure is put to the test by itself.
    updateRecheck();
    publish();
}

void NetworkStatus::onApiNetworkOk()
{
    if (!apiFailing)
        return;
    qCInfo(lcNet) << "API request succeeded -- clearing offline flag";
    clearApiFailure();
}

void NetworkStatus::networkSeen(const QString& sign)
{
    if (!apiFailing)
        return;
    qCInfo(lcNet).noquote() << "network seen (" + sign + ") -- clearing offline flag";
    clearApiFailure();
}

void NetworkStatus::clearApiFailure()
{
    apiFailing = false;
    recheckTimer.stop();
    publish();
}

void NetworkStatus::setSignedIn(bool signedIn)
{
    if (m_signedIn == signedIn)
        return;
    m_signedIn = signedIn;
    updateRecheck();
}

void NetworkStatus::setBannerOnScreen(bool onScreen)
{
    if (m_bannerOnScreen == onScreen)
        return;
    m_bannerOnScreen = onScreen;
    updateRecheck();
    Q_EMIT bannerOnScreenChanged();
}

bool NetworkStatus::recheckWanted() const
{
    return apiFailing && (m_signedIn || m_bannerOnScreen);
}

void NetworkStatus::updateRecheck()
{
    if (!recheckWanted())
        recheckTimer.stop();
    else if (!recheckTimer.isActive())
        recheckTimer.start(firstRecheckMs);
}

void NetworkStatus::onRecheckTimer()
{
    if (!recheckWanted())
        return;
    qCInfo(lcNet) << "still offline -- re-checking the service";
    recheckTimer.start(qMin(recheckTimer.interval() * 2, maxRecheckMs));
    Q_EMIT recheckRequested();
}

void NetworkStatus::publish()
{
    const bool now = online();
    if (now == lastOnline)
        return;
    lastOnline = now;
    Q_EMIT onlineChanged();
}

} // namespace ztl

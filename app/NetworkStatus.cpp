#include "app/NetworkStatus.h"

#include <QLoggingCategory>

namespace ztl {
namespace {
Q_LOGGING_CATEGORY(lcNet, "ztl.net")
}

NetworkStatus::NetworkStatus(QObject* parent)
    : QObject(parent)
{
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
        if (verdict)
            apiFailing = false;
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
    publish();
}

void NetworkStatus::onApiNetworkOk()
{
    if (!apiFailing)
        return;
    apiFailing = false;
    qCInfo(lcNet) << "API request succeeded -- clearing offline flag";
    publish();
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

#include "api/NetworkState.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>

namespace ztl {

NetworkState::NetworkState(QObject* home)
    : m_home(home)
{
}

NetworkState::~NetworkState()
{
    for (const auto& [flow, manager] : m_managers) {
        if (manager)
            retireWhenIdle(manager);
    }
}

QNetworkAccessManager* NetworkState::of(Flow flow, bool opening)
{
    QPointer<QNetworkAccessManager>& manager = m_managers[flow];
    if (opening && manager) {
        retireWhenIdle(manager);
        manager = nullptr;
    }
    if (!manager)
        manager = make();
    return manager;
}

QNetworkAccessManager* NetworkState::make() const
{
    auto* manager = new QNetworkAccessManager(m_home);
    // A redirect is read as the reply it is, never followed: followed, a purchase's form would
    // go out again, or be dropped for a GET that the service refuses, and the answer of the
    // redirect's target would stand for the service's verdict on the purchase.
    manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    return manager;
}

void NetworkState::retireWhenIdle(QNetworkAccessManager* manager)
{
    // A reply belongs to its manager: deleting the manager under a reply on its way would drop
    // its answer (a purchase's among them) without a word.
    const auto idle = [manager] {
        const auto replies = manager->findChildren<QNetworkReply*>(Qt::FindDirectChildrenOnly);
        return std::none_of(replies.begin(), replies.end(),
                            [](const QNetworkReply* reply) { return reply->isRunning(); });
    };
    if (idle()) {
        manager->deleteLater();
        return;
    }
    QObject::connect(manager, &QNetworkAccessManager::finished, manager, [manager, idle] {
        if (idle())
            manager->deleteLater();
    });
}

} // namespace ztl

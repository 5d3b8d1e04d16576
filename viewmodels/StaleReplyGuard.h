#pragma once

#include "api/ZtlApiClient.h"

#include <QtGlobal>

#include <functional>
#include <memory>
#include <utility>

namespace ztl {

// The one rule for a reply that comes back after what it was asked for has gone: it is applied
// only when nothing has made it stale since its request went out. A view model makes the replies
// on their way stale when the user signs out, so one user's results never reach the next, and
// when the user leaves the step they were asked for. A reply to a view model that is gone is
// dropped as well (ZtlApiClient::guarded).
class StaleReplyGuard
{
public:
    // The callback of a request sent now: `handler` for its reply, or `dropped`, when given, for
    // a reply that has gone stale.
    template <typename T>
    ResultCallback current(T* owner, ResultCallback handler,
                           std::function<void()> dropped = {}) const
    {
        return ZtlApiClient::guarded(
            owner, [epoch = m_epoch, sentIn = *m_epoch, handler = std::move(handler),
                    dropped = std::move(dropped)](const ZtlResult& result) {
                if (*epoch == sentIn)
                    handler(result);
                else if (dropped)
                    dropped();
            });
    }

    // Every reply on its way from now on is stale.
    void dropPending() { ++*m_epoch; }

private:
    std::shared_ptr<quint64> m_epoch = std::make_shared<quint64>(0);
};

} // namespace ztl

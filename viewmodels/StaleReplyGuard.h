#pragma once

#include "api/ZtlApiClient.h"

#include <QtGlobal>

#include <functional>
#include <memory>
#include <utility>

namespace ztl {

class SessionScope;

// The one rule for a reply that comes back after what it was asked for has gone: it is applied
// only when nothing has made it stale since its request went out. Every guard comes from the
// session scope, so the end of the user's session makes the replies on their way stale without
// the view model doing anything; the view model itself makes them stale when the user leaves
// the step they were asked for. A reply to a view model that is gone is dropped as well
// (ZtlApiClient::guarded). One guard per thread of requests, shared by nobody: not copyable.
class StaleReplyGuard
{
public:
    StaleReplyGuard(const StaleReplyGuard&) = delete;
    StaleReplyGuard& operator=(const StaleReplyGuard&) = delete;

    // The callback of a request sent now: `handler` for its reply, or `dropped`, when given, for
    // a reply that has gone stale.
    template <typename T>
    ResultCallback current(T* owner, ResultCallback handler,
                           std::function<void()> dropped = {}) const
    {
        return ZtlApiClient::guarded(
            owner, [current = ticket(), handler = std::move(handler),
                    dropped = std::move(dropped)](const ZtlResult& result) {
                if (current())
                    handler(result);
                else if (dropped)
                    dropped();
            });
    }

    // Whether nothing has made stale what is asked for now: for a reply whose handling goes on
    // after its callback (a long list read on a worker thread, then shown a slice at a time).
    std::function<bool()> ticket() const
    {
        return [epoch = m_epoch, sentIn = *m_epoch, session = m_session,
                sessionSentIn = *m_session] { return *epoch == sentIn && *session == sessionSentIn; };
    }

    // Every reply on its way from now on is stale.
    void dropPending() { ++*m_epoch; }

private:
    friend class SessionScope;
    // `session` counts the sessions that have ended.
    explicit StaleReplyGuard(std::shared_ptr<const quint64> session)
        : m_session(std::move(session))
    {
    }

    std::shared_ptr<quint64> m_epoch = std::make_shared<quint64>(0);
    std::shared_ptr<const quint64> m_session;
};

} // namespace ztl

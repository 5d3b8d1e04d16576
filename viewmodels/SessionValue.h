#pragma once

#include "viewmodels/AccountSession.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace ztl {

class SessionScope;

// A view model's value of the session: it lives in the session's AccountSession, not in the view
// model, and reads as a fresh one from the moment that session ends. Joined to the session scope
// (SessionScope::join) in the view model's constructor, before it is first read: declared before
// any member whose making joins it.
template <typename State>
class SessionValue
{
public:
    // A value of its own until joined: a view model made without a session still has one.
    SessionValue()
        : m_current(std::make_shared<const std::unique_ptr<AccountSession>>(
            std::make_unique<AccountSession>(std::vector<AccountSession::Fresh>())))
        , m_slot((*m_current)->add(State()))
    {
    }
    SessionValue(const SessionValue&) = delete;
    SessionValue& operator=(const SessionValue&) = delete;

    State& operator*() { return (*m_current)->template value<State>(m_slot); }
    const State& operator*() const { return (*m_current)->template value<State>(m_slot); }
    State* operator->() { return &**this; }
    const State* operator->() const { return &**this; }

private:
    friend class SessionScope;

    // The scope's session of the moment, shared so that a view model outliving the scope still
    // reads a value.
    std::shared_ptr<const std::unique_ptr<AccountSession>> m_current;
    std::size_t m_slot = 0;
};

} // namespace ztl

#pragma once

#include "api/NetworkState.h"

#include <any>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace ztl {

// What one session holds of the signed-in account and of the forms that led to it: every view
// model's value, each in its slot, and the network state its requests go out in. The session
// scope makes one for the next session when a session ends and drops the ended one whole, so
// nothing of a session can outlast it, however many members a value gains.
class AccountSession
{
public:
    // Makes a member's fresh value.
    using Fresh = std::function<std::any()>;

    // `network`: none for a view model's value of its own, made without a session.
    explicit AccountSession(const std::vector<Fresh>& fresh,
                            std::unique_ptr<NetworkState> network = nullptr);
    ~AccountSession();
    AccountSession(const AccountSession&) = delete;
    AccountSession& operator=(const AccountSession&) = delete;

    // Lets go of an ended session: its network state here, on the window's thread where its
    // connections live, its values, which may run to thousands of rows, on a worker thread.
    static void letGo(std::unique_ptr<AccountSession> ended);

    NetworkState* network() const { return m_network.get(); }

    // Adds a member's fresh value; returns its slot.
    std::size_t add(std::any value);

    template <typename State>
    State& value(std::size_t slot)
    {
        return *std::any_cast<State>(&m_values[slot]);
    }
    template <typename State>
    const State& value(std::size_t slot) const
    {
        return *std::any_cast<State>(&m_values[slot]);
    }

private:
    std::vector<std::any> m_values;
    std::unique_ptr<NetworkState> m_network;
};

} // namespace ztl

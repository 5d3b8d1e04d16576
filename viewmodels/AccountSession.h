#pragma once

#include <any>
#include <cstddef>
#include <functional>
#include <vector>

namespace ztl {

// What one session holds of the signed-in account and of the forms that led to it: every view
// model's value, each in its slot. The session scope makes one when a session begins and drops
// it whole when the session ends, so no member's value can outlast the session it belongs to,
// however many members a value gains.
class AccountSession
{
public:
    // Makes a member's fresh value.
    using Fresh = std::function<std::any()>;

    explicit AccountSession(const std::vector<Fresh>& fresh);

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
};

} // namespace ztl

/*
 * Holds a session's values in slots, one per maker given at construction and one per add, where
 * each slot is the value's index.
 */
#include "viewmodels/AccountSession.h"

#include "api/FreeAside.h"

#include <utility>

namespace ztl {

AccountSession::AccountSession(const std::vector<Fresh>& fresh,
                               std::unique_ptr<NetworkState> network)
    : m_network(std::move(network))
{
    m_values.reserve(fresh.size());
    for (const Fresh& make : fresh)
        m_values.push_back(make());
}

AccountSession::~AccountSession() = default;

std::size_t AccountSession::add(std::any value)
{
    m_values.push_back(std::move(value));
    return m_values.size() - 1;
}

void AccountSession::letGo(std::unique_ptr<AccountSession> ended)
{
    // The network state leaves the session first and is destroyed on the calling thread when this
    // returns; only the values go to freeAside.
    const std::unique_ptr<NetworkState> network = std::move(ended->m_network);
    freeAside(std::shared_ptr<AccountSession>(std::move(ended)));
}

} // namespace ztl

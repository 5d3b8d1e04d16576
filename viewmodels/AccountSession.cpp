#include "viewmodels/AccountSession.h"

namespace ztl {

AccountSession::AccountSession(const std::vector<Fresh>& fresh)
{
    m_values.reserve(fresh.size());
    for (const Fresh& make : fresh)
        m_values.push_back(make());
}

std::size_t AccountSession::add(std::any value)
{
    m_values.push_back(std::move(value));
    return m_values.size() - 1;
}

} // namespace ztl

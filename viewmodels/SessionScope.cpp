#include "viewmodels/SessionScope.h"

#include "api/ZtlApiClient.h"
#include "api/FreeAside.h"
#include "api/ZtlSession.h"
#include "viewmodels/PropertySnapshot.h"

#include <optional>
#include <utility>

namespace ztl {

SessionScope::SessionScope(ZtlSession* session, ZtlApiClient* api, QObject* parent)
    : QObject(parent)
    , m_session(session)
    , m_api(api)
{
    connect(session, &ZtlSession::changed, this, &SessionScope::onSessionChanged);
}

SessionScope::~SessionScope() = default;

void SessionScope::onSessionChanged()
{
    const QString account = ZtlSession::accountKey(m_session->email());
    if (account == m_account)
        return;
    if (!m_account.isEmpty())
        end();
    m_account = account;
    if (account.isEmpty())
        return;
    const bool another = !m_lastAccount.isEmpty() && m_lastAccount != account;
    m_lastAccount = account;
    if (!another)
        return;
    for (const TypedMember& member : m_typed) {
        if (member.object)
            member.forget();
    }
    Q_EMIT anotherAccountSignedIn();
}

void SessionScope::end()
{
    m_api->startNetworkSession();
    ++*m_ended;
    std::vector<std::optional<PropertySnapshot>> before;
    before.reserve(m_members.size());
    for (const Member& member : m_members)
        before.push_back(member.object ? std::optional(PropertySnapshot(member.object)) : std::nullopt);
    for (const Member& member : m_members) {
        if (member.object && member.ending)
            member.ending();
    }
    std::unique_ptr<AccountSession> ended =
        std::exchange(*m_current, std::make_unique<AccountSession>(m_fresh));
    for (const Member& member : m_members) {
        if (member.object && member.ended)
            member.ended();
    }
    for (std::size_t i = 0; i < m_members.size(); ++i) {
        if (m_members[i].object && before[i])
            before[i]->notifyChanges(m_members[i].object);
    }
    // An account's history runs to thousands of rows: letting go of it takes the window's
    // thread a whole turn and more.
    freeAside(std::shared_ptr<AccountSession>(std::move(ended)));
}

QStringList SessionScope::membersHoldingAnAccount() const
{
    return notFresh(m_members);
}

QStringList SessionScope::membersHoldingTypedText() const
{
    return notFresh(m_typed);
}

} // namespace ztl

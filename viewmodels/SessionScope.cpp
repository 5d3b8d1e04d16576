/*
 * Ends the running session whenever the signed-in account key changes: members' properties are
 * snapshotted, ending hooks run, the AccountSession is swapped for a fresh one the API client then
 * uses, ended hooks run, and differing properties are signalled. Typed text is forgotten only when
 * a different account than the last one signs in.
 */
#include "viewmodels/SessionScope.h"

#include "api/ZtlApiClient.h"
#include "api/ZtlSession.h"
#include "viewmodels/PropertySnapshot.h"

#include <optional>
#include <utility>

namespace ztl {

SessionScope::SessionScope(ZtlSession* session, ZtlApiClient* api, QObject* parent)
    : QObject(parent)
    , m_session(session)
    , m_api(api)
    , m_current(std::make_shared<std::unique_ptr<AccountSession>>(next()))
{
    m_api->useNetworkState((*m_current)->network());
    connect(session, &ZtlSession::changed, this, &SessionScope::onSessionChanged);
}

SessionScope::~SessionScope()
{
    // m_api is a QPointer, null when the client was destroyed first.
    if (m_api)
        m_api->useNetworkState(nullptr);
}

std::unique_ptr<AccountSession> SessionScope::next() const
{
    return std::make_unique<AccountSession>(m_fresh, std::make_unique<NetworkState>(m_api));
}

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
    // Signing back in as the last account, or a first sign-in with none before it, keeps the typed
    // text.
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
    // m_ended is shared with every guard handed out by guard().
    ++*m_ended;
    std::vector<std::optional<PropertySnapshot>> before;
    before.reserve(m_members.size());
    for (const Member& member : m_members)
        before.push_back(member.object ? std::optional(PropertySnapshot(member.object)) : std::nullopt);
    for (const Member& member : m_members) {
        if (member.object && member.ending)
            member.ending();
    }
    // The snapshots were taken before this swap, so notifyChanges below compares the old values
    // with the fresh ones.
    std::unique_ptr<AccountSession> ended = std::exchange(*m_current, next());
    m_api->useNetworkState((*m_current)->network());
    for (const Member& member : m_members) {
        if (member.object && member.ended)
            member.ended();
    }
    for (std::size_t i = 0; i < m_members.size(); ++i) {
        if (m_members[i].object && before[i])
            before[i]->notifyChanges(m_members[i].object);
    }
    AccountSession::letGo(std::move(ended));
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

#include "viewmodels/SessionScope.h"

#include "api/ZtlApiClient.h"
#include "api/ZtlSession.h"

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
    for (const Member& member : m_typed) {
        if (member.object)
            member.reset();
    }
    Q_EMIT anotherAccountSignedIn();
}

void SessionScope::end()
{
    m_api->startNetworkSession();
    ++*m_ended;
    for (const Member& member : m_members) {
        if (member.object)
            member.reset();
    }
}

QStringList SessionScope::membersHoldingAnAccount() const
{
    return notFresh(m_members);
}

QStringList SessionScope::membersHoldingTypedText() const
{
    return notFresh(m_typed);
}

QStringList SessionScope::notFresh(const std::vector<Member>& members)
{
    QStringList names;
    for (const Member& member : members) {
        if (member.object && member.fresh && !member.fresh())
            names << QString::fromLatin1(member.object->metaObject()->className());
    }
    return names;
}

} // namespace ztl

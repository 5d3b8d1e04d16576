#pragma once

#include "viewmodels/AccountSession.h"
#include "viewmodels/SessionValue.h"
#include "viewmodels/StaleReplyGuard.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <any>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace ztl {

class ZtlApiClient;
class ZtlSession;

// Says when a user's session begins and ends: it ends at sign-out, at a sign-out forced by the
// service, when the service refuses a resumed session, and when another account takes its
// place. Every view model joins it once. At each end the replies to that session's requests go
// stale, and the session's AccountSession, which holds every member's value and the network
// state (cookies, cached credentials, connections) its requests went out in, is dropped whole
// for a fresh one, which the API client's requests go out in from then on: nothing of one user
// is shown to or reaches the next, nor rides on the next one's sign-in or requests.
class SessionScope : public QObject
{
    Q_OBJECT

public:
    SessionScope(ZtlSession* session, ZtlApiClient* api, QObject* parent);
    ~SessionScope() override;

    // `account` is the member's value of the session, kept in the session's AccountSession.
    // At each session's end, `ending` runs while the values are still there (a model begins its
    // reset, a request waiting to go is dropped), then every value is a fresh one, `ended` runs
    // (a model ends its reset), and the member's change signal of every property that reads
    // differently is sent. The guard returned is tied to the scope.
    template <typename T, typename State>
    StaleReplyGuard join(T* member, SessionValue<State> T::*account,
                         std::type_identity_t<void (T::*)()> ending = nullptr,
                         std::type_identity_t<void (T::*)()> ended = nullptr)
    {
        // What the member held before it joined is its value in this session.
        SessionValue<State>& value = member->*account;
        std::size_t slot = (*m_current)->add(std::move(*value));
        value.m_current = m_current;
        value.m_slot = slot;
        m_fresh.push_back([] { return std::any(State()); });
        const auto hook = [member](void (T::*step)()) {
            return step ? std::function<void()>([member, step] { (member->*step)(); })
                        : std::function<void()>();
        };
        m_members.push_back({member, hook(ending), hook(ended),
                             [member, account] { return *(member->*account) == State(); }});
        return guard();
    }
    // `typed` is what the user typed on the member's page for the account: it outlives a sign-out
    // for the same account, and `forget` replaces it with a fresh one when another account signs
    // in.
    template <typename T, typename Typed>
    void keepTyped(T* member, Typed T::*typed, void (T::*forget)())
    {
        m_typed.push_back({member, [member, forget] { (member->*forget)(); },
                           [member, typed] { return member->*typed == Typed(); }});
    }
    // A further guard for a member with more than one thread of requests.
    StaleReplyGuard guard() const { return StaleReplyGuard(m_ended); }

    // The class names of the members whose account value is not a fresh one: after a session's
    // end, none.
    QStringList membersHoldingAnAccount() const;
    // The same for what the members keep of what was typed: after another account has signed
    // in, none.
    QStringList membersHoldingTypedText() const;

Q_SIGNALS:
    // An account other than the one whose session ran last has signed in, and what the members
    // kept of the last one's typed text across its sign-out has gone.
    void anotherAccountSignedIn();

private:
    struct Member
    {
        QPointer<QObject> object;
        std::function<void()> ending;
        std::function<void()> ended;
        // Whether the member's value is a fresh one.
        std::function<bool()> fresh;
    };
    struct TypedMember
    {
        QPointer<QObject> object;
        std::function<void()> forget;
        std::function<bool()> fresh;
    };

    void onSessionChanged();
    void end();
    // The next session's values, and its network state for the API client's requests.
    std::unique_ptr<AccountSession> next() const;
    template <typename Joined>
    static QStringList notFresh(const std::vector<Joined>& members)
    {
        QStringList names;
        for (const Joined& member : members) {
            if (member.object && !member.fresh())
                names << QString::fromLatin1(member.object->metaObject()->className());
        }
        return names;
    }

    ZtlSession* m_session;
    QPointer<ZtlApiClient> m_api;
    // The account whose session runs (empty while none does), and the one whose session ran last.
    QString m_account;
    QString m_lastAccount;
    std::shared_ptr<quint64> m_ended = std::make_shared<quint64>(0);
    // The session's values, and how to make each member's fresh one for the next session.
    std::vector<AccountSession::Fresh> m_fresh;
    std::shared_ptr<std::unique_ptr<AccountSession>> m_current;
    std::vector<Member> m_members;
    std::vector<TypedMember> m_typed;
};

} // namespace ztl

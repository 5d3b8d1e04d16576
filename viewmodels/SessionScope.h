#pragma once

#include "viewmodels/StaleReplyGuard.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace ztl {

class ZtlApiClient;
class ZtlSession;

// Says when a user's session begins and ends: it ends at sign-out, at a sign-out forced by the
// service, when the service refuses a resumed session, and when another account takes its
// place. At each end the requests from then on get a network state of their own (cookies,
// cached credentials, connections), so nothing one session's requests were given rides on the
// next one's sign-in or requests. Every view model joins it once: at each end the replies to
// that session's requests go stale, then each member's reset runs, so nothing of one user is
// shown to or reaches the next.
// A member keeps all it holds of the signed-in account in one value, which its reset replaces
// with a fresh one, so no part of it can be forgotten.
class SessionScope : public QObject
{
    Q_OBJECT

public:
    SessionScope(ZtlSession* session, ZtlApiClient* api, QObject* parent);
    ~SessionScope() override;

    // `account` is the member's value of the signed-in account; `reset` runs at the end of
    // every session and replaces it with a fresh one. The guard returned is tied to the scope.
    template <typename T, typename State>
    StaleReplyGuard join(T* member, State T::*account, void (T::*reset)())
    {
        m_members.push_back({member, [member, reset] { (member->*reset)(); },
                             [member, account] { return member->*account == State(); }});
        return guard();
    }
    // A member that holds nothing of an account beyond what its reset forgets: the sign-in and
    // sign-up forms, and the address book, which keeps its own file.
    template <typename T>
    StaleReplyGuard join(T* member, void (T::*reset)())
    {
        m_members.push_back({member, [member, reset] { (member->*reset)(); }, {}});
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
        std::function<void()> reset;
        // Whether the member's account value is a fresh one; empty for a member without one.
        std::function<bool()> fresh;
    };

    void onSessionChanged();
    void end();
    static QStringList notFresh(const std::vector<Member>& members);

    ZtlSession* m_session;
    ZtlApiClient* m_api;
    // The account whose session runs (empty while none does), and the one whose session ran last.
    QString m_account;
    QString m_lastAccount;
    std::shared_ptr<quint64> m_ended = std::make_shared<quint64>(0);
    std::vector<Member> m_members;
    std::vector<Member> m_typed;
};

} // namespace ztl

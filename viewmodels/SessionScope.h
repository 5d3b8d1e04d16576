#pragma once

#include "viewmodels/StaleReplyGuard.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace ztl {

class ZtlSession;

// Says when a user's session begins and ends: it ends at sign-out, at a sign-out forced by the
// service, when the service refuses a resumed session, and when another account takes its
// place. Every view model joins it once: at each end the replies to that session's requests go
// stale, then each member's reset runs, so nothing of one user is shown to or reaches the next.
class SessionScope : public QObject
{
    Q_OBJECT

public:
    SessionScope(ZtlSession* session, QObject* parent);
    ~SessionScope() override;

    // `reset` runs at the end of every session; the guard returned is tied to the scope.
    template <typename T>
    StaleReplyGuard join(T* member, void (T::*reset)())
    {
        m_members.push_back({member, [member, reset] { (member->*reset)(); }});
        return guard();
    }
    // A further guard for a member with more than one thread of requests.
    StaleReplyGuard guard() const { return StaleReplyGuard(m_ended); }

Q_SIGNALS:
    // An account other than the one whose session ran last has signed in: what the window kept
    // of the last one across its sign-out (typed numbers and messages) goes.
    void anotherAccountSignedIn();

private:
    struct Member
    {
        QPointer<QObject> object;
        std::function<void()> reset;
    };

    void onSessionChanged();
    void end();

    ZtlSession* m_session;
    // The account whose session runs (empty while none does), and the one whose session ran last.
    QString m_account;
    QString m_lastAccount;
    std::shared_ptr<quint64> m_ended = std::make_shared<quint64>(0);
    std::vector<Member> m_members;
};

} // namespace ztl

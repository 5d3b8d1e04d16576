#pragma once

#include <QPointer>

#include <map>

class QNetworkAccessManager;
class QObject;

namespace ztl {

// What the network layer keeps between one session's requests: cookies, cached credentials and
// open connections, a network manager for each flow, made at the flow's first request. It
// belongs to the session whose requests go out in it and goes at that session's end; a manager
// then goes once the replies on their way in it have finished, so none of them, a purchase's
// among them, is dropped. Made, used and let go on the window's thread.
class NetworkState
{
public:
    // Whose network state a request goes out in. A sign-up and a password reset may be open side
    // by side, each with a state begun at its first request and kept for all its steps (the
    // service may tie them together by a cookie); the signed-in session has the state its
    // sign-in began.
    enum class Flow { Session, SignUp, PasswordReset };

    // The managers are `home`'s children, so that they go with it at the latest.
    explicit NetworkState(QObject* home);
    ~NetworkState();
    NetworkState(const NetworkState&) = delete;
    NetworkState& operator=(const NetworkState&) = delete;

    // The flow's manager, begun afresh for a request that opens the flow.
    QNetworkAccessManager* of(Flow flow, bool opening);

private:
    QNetworkAccessManager* make() const;
    static void retireWhenIdle(QNetworkAccessManager* manager);

    QPointer<QObject> m_home;
    std::map<Flow, QPointer<QNetworkAccessManager>> m_managers;
};

} // namespace ztl

#pragma once

#include <QList>
#include <QObject>
#include <QSocketNotifier>

#include <memory>

namespace ztl {

// Tells when one of the SIP stack's own connections or listening sockets has something for
// it: a message, a new connection, the peer's close. They are watched through one epoll set,
// level-triggered, so whatever the stack leaves unread is still seen after its turn; a socket
// leaves that set by itself when the stack closes it, so a number the system then gives to
// another part of the program is never watched by mistake.
// The stack opens its connections through a socket API installed here; it puts the standard
// one back whenever it sets up a listening socket, so the API is claimed again before each of
// its turns (claimNewSockets()). Its listening sockets, and the connections it accepts on them
// (outside that API), are found by their local port (watchPorts()).
// One instance at a time: the socket API is process-wide.
class StackSockets : public QObject
{
    Q_OBJECT

public:
    // The connections the stack opens (to the registrar) are probed by the system after this
    // long without anything received: one probe and its acknowledgement, so an idle connection
    // costs about 15 packets a minute. A probe not answered within a second is overdue, and
    // the next follows each second. Once nothing has come for kUnansweredMs while probes are
    // out, or data sent stays unacknowledged that long, the connection has failed. A link
    // whose round trip is up to 5 s answers the first probe in time (8 + 5 < 14 s), with room
    // for lost packets; a link gone silent shows within 14 s.
    static constexpr int kKeepAliveIdleSec = 8;
    static constexpr int kKeepAliveProbeSec = 1;
    static constexpr int kUnansweredMs = 14000;
    static constexpr int kKeepAliveProbes = kUnansweredMs / 1000 - kKeepAliveIdleSec;

    explicit StackSockets(QObject* parent = nullptr);
    ~StackSockets() override;

    // Whether the sockets the stack opens from now on are watched.
    bool isWatching() const { return m_notifier != nullptr; }
    // The stack's connections opened from now on are watched.
    void claimNewSockets();
    // Watches every socket on these local ports: the stack's listening sockets and the
    // connections it accepted on them.
    void watchPorts(const QList<int>& ports);
    // Whether the stack opened a connection since the last call: it is under way with a peer.
    bool takeOpened();
    // Whether a watched socket has something the stack has not taken yet.
    bool hasPending() const;
    // Says activity() once, at the next thing a watched socket has; told again only once
    // rearmed, after a turn of the stack, so a socket the stack leaves as it is cannot spin.
    void rearm();

Q_SIGNALS:
    // Something happened on one of the stack's sockets; the stack should be turned now.
    void activity();

private:
    void onReadable();

    int m_epoll = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace ztl

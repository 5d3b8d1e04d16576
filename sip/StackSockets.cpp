#include "sip/StackSockets.h"

#include <QDir>
#include <QLoggingCategory>

#include <belle-sip/belle-sip.h>
#include <bctoolbox/vconnect.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ztl {

Q_DECLARE_LOGGING_CATEGORY(lcSip)

namespace {

// The epoll set of the live instance, or -1. The stack may open sockets from other threads.
std::atomic<int> g_epoll{-1};
// Whether the stack opened a connection since it was last asked.
std::atomic<bool> g_opened{false};

// A connect under way is no reason to wake: the stack is turned quickly while an exchange of
// its own is under way.
constexpr uint32_t kEvents = EPOLLIN | EPOLLRDHUP;

void watch(int epoll, int fd)
{
    epoll_event event{};
    event.events = kEvents;
    event.data.fd = fd;
    if (epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &event) != 0 && errno != EEXIST && errno != EPERM)
        qCWarning(lcSip) << "stack socket not watched:" << strerror(errno);
}

const bctbx_vsocket_methods_t* standardMethods()
{
    return bctbx_vsocket_api_get_standard()->pSocketMethods;
}

void setOption(int fd, int level, int name, int value)
{
    if (setsockopt(fd, level, name, &value, sizeof(value)) != 0)
        qCWarning(lcSip) << "stack connection not kept alive:" << strerror(errno);
}

// A link that drops every packet says nothing to either side, and an idle connection would
// learn of it only when it next sends, minutes later. The system probes the idle connection
// instead: an empty segment the peer's system acknowledges, no message for either program
// (nothing wakes here or at the registrar), and it gives up on the connection when probes or
// data go unacknowledged, which the stack then sees as a failed connection.
void keepAlive(int fd)
{
    setOption(fd, SOL_SOCKET, SO_KEEPALIVE, 1);
    setOption(fd, IPPROTO_TCP, TCP_KEEPIDLE, StackSockets::kKeepAliveIdleSec);
    setOption(fd, IPPROTO_TCP, TCP_KEEPINTVL, StackSockets::kKeepAliveProbeSec);
    setOption(fd, IPPROTO_TCP, TCP_KEEPCNT, StackSockets::kKeepAliveProbes);
    // Data sent (a request, a keep-alive's probe aside) unacknowledged this long ends it too.
    setOption(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, StackSockets::kUnansweredMs);
}

// The stack's SIP transports are streams; its datagram sockets (name lookups, STUN) are
// read within exchanges the stack is turned for anyway. The streams it opens are its
// connections to the registrar.
bctbx_socket_t openSocket(int family, int type, int protocol)
{
    const bctbx_socket_t fd = standardMethods()->pFuncSocket(family, type, protocol);
    const int epoll = g_epoll.load();
    if (fd >= 0 && epoll >= 0 && (type & ~(SOCK_NONBLOCK | SOCK_CLOEXEC)) == SOCK_STREAM) {
        keepAlive(fd);
        watch(epoll, fd);
        g_opened = true;
    }
    return fd;
}

// The standard methods, but for opening a socket.
bctbx_vsocket_api_t* watchingApi()
{
    static bctbx_vsocket_methods_t methods = [] {
        bctbx_vsocket_methods_t standard = *standardMethods();
        standard.pFuncSocket = openSocket;
        return standard;
    }();
    static bctbx_vsocket_api_t api = {"zentaloop-watched", &methods};
    return &api;
}

int localPort(int fd)
{
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return 0;
}

} // namespace

StackSockets::StackSockets(QObject* parent)
    : QObject(parent)
    , m_epoll(epoll_create1(EPOLL_CLOEXEC))
{
    if (m_epoll < 0) {
        qCWarning(lcSip) << "stack sockets cannot be watched:" << strerror(errno);
        return;
    }
    claimNewSockets();
    g_epoll = m_epoll;
    m_notifier = std::make_unique<QSocketNotifier>(m_epoll, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &StackSockets::onReadable);
}

StackSockets::~StackSockets()
{
    if (m_epoll < 0)
        return;
    int expected = m_epoll;
    g_epoll.compare_exchange_strong(expected, -1);
    m_notifier.reset();
    close(m_epoll);
}

void StackSockets::onReadable()
{
    m_notifier->setEnabled(false);
    Q_EMIT activity();
}

bool StackSockets::takeOpened()
{
    return g_opened.exchange(false);
}

bool StackSockets::hasPending() const
{
    epoll_event event{};
    return m_epoll >= 0 && epoll_wait(m_epoll, &event, 1, 0) > 0;
}

void StackSockets::rearm()
{
    if (m_notifier)
        m_notifier->setEnabled(true);
}

void StackSockets::claimNewSockets()
{
    if (m_epoll >= 0)
        belle_sip_set_socket_api(watchingApi());
}

void StackSockets::watchPorts(const QList<int>& ports)
{
    if (m_epoll < 0)
        return;
    const QStringList entries =
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System);
    for (const QString& entry : entries) {
        const int fd = entry.toInt();
        struct stat status{};
        if (fd == m_epoll || fstat(fd, &status) != 0 || !S_ISSOCK(status.st_mode))
            continue;
        const int port = localPort(fd);
        if (port > 0 && ports.contains(port))
            watch(m_epoll, fd);
    }
}

} // namespace ztl

#include "LinkCut.h"

#include <QProcess>

namespace {

// IPv4 and IPv6 alike: a name such as "localhost" may reach the port over either.
const char* const kTools[] = {"iptables", "ip6tables"};

} // namespace

LinkCut::LinkCut(int port, Kind kind)
    : m_port(port)
    , m_kind(kind)
{
    m_active = true;
    for (const char* tool : kTools) {
        m_active = m_active
            && QProcess::execute(QLatin1String(tool), QStringList{"-I"} + rule(tool, false)) == 0
            && QProcess::execute(QLatin1String(tool), QStringList{"-I"} + rule(tool, true)) == 0;
    }
}

LinkCut::~LinkCut()
{
    // Each rule that went in comes out; one that did not leaves an error and nothing else.
    for (const char* tool : kTools) {
        QProcess::execute(QLatin1String(tool), QStringList{"-D"} + rule(tool, false));
        QProcess::execute(QLatin1String(tool), QStringList{"-D"} + rule(tool, true));
    }
}

QStringList LinkCut::rule(const char* tool, bool source) const
{
    // On loopback every packet passes INPUT once: both directions go with these two. Without a
    // route, what goes to the port is answered by "no route", as the system itself answers an
    // attempt to reach a network it has no way to; what comes from it is lost.
    QStringList verdict{QStringLiteral("DROP")};
    if (m_kind == Kind::NoRoute && !source) {
        const bool v6 = qstrcmp(tool, "ip6tables") == 0;
        verdict = QStringList{QStringLiteral("REJECT"), QStringLiteral("--reject-with"),
                              v6 ? QStringLiteral("icmp6-no-route") : QStringLiteral("icmp-net-unreachable")};
    }
    return QStringList{QStringLiteral("INPUT"), QStringLiteral("-p"), QStringLiteral("tcp"),
                       source ? QStringLiteral("--sport") : QStringLiteral("--dport"),
                       QString::number(m_port), QStringLiteral("-j")}
        + verdict;
}

bool LinkCut::dropConnections() const
{
    return QProcess::execute(QStringLiteral("ss"),
                             {"-K", "-t", "state", "established", "dport", "=",
                              QStringLiteral(":%1").arg(m_port)})
        == 0;
}

#include "LinkCut.h"

#include <QProcess>

namespace {

// IPv4 and IPv6 alike: a name such as "localhost" may reach the port over either.
const char* const kTools[] = {"iptables", "ip6tables"};

} // namespace

LinkCut::LinkCut(int port)
    : m_port(port)
{
    m_active = true;
    for (const char* tool : kTools) {
        m_active = m_active
            && QProcess::execute(QLatin1String(tool), QStringList{"-I"} + rule(false)) == 0
            && QProcess::execute(QLatin1String(tool), QStringList{"-I"} + rule(true)) == 0;
    }
}

LinkCut::~LinkCut()
{
    // Each rule that went in comes out; one that did not leaves an error and nothing else.
    for (const char* tool : kTools) {
        QProcess::execute(QLatin1String(tool), QStringList{"-D"} + rule(false));
        QProcess::execute(QLatin1String(tool), QStringList{"-D"} + rule(true));
    }
}

QStringList LinkCut::rule(bool source) const
{
    // On loopback every packet passes INPUT once: both directions go with these two.
    return {QStringLiteral("INPUT"), QStringLiteral("-p"), QStringLiteral("tcp"),
            source ? QStringLiteral("--sport") : QStringLiteral("--dport"), QString::number(m_port),
            QStringLiteral("-j"), QStringLiteral("DROP")};
}

bool LinkCut::dropConnections() const
{
    return QProcess::execute(QStringLiteral("ss"),
                             {"-K", "-t", "state", "established", "dport", "=",
                              QStringLiteral(":%1").arg(m_port)})
        == 0;
}

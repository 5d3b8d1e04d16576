#include "LinkCut.h"

#include <QProcess>

LinkCut::LinkCut(int port)
    : m_port(port)
{
    m_active = QProcess::execute(QStringLiteral("iptables"), QStringList{"-I"} + rule(false)) == 0
        && QProcess::execute(QStringLiteral("iptables"), QStringList{"-I"} + rule(true)) == 0;
}

LinkCut::~LinkCut()
{
    // Each rule that went in comes out; one that did not leaves an error and nothing else.
    QProcess::execute(QStringLiteral("iptables"), QStringList{"-D"} + rule(false));
    QProcess::execute(QStringLiteral("iptables"), QStringList{"-D"} + rule(true));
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

#include "sip/LinkProbe.h"

namespace ztl {

LinkProbe::LinkProbe(QObject* parent)
    : QObject(parent)
{
    m_timer.setInterval(kIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &LinkProbe::attempt);
    connect(&m_socket, &QTcpSocket::connected, this, [this] {
        stop();
        if (m_sawDead)
            Q_EMIT linkBack();
    });
    connect(&m_socket, &QTcpSocket::errorOccurred, this, [this] { m_sawDead = true; });
}

void LinkProbe::start(const QString& host, quint16 port)
{
    m_host = host;
    m_port = port;
    m_sawDead = false;
    m_timer.start();
    attempt();
}

void LinkProbe::stop()
{
    m_timer.stop();
    m_socket.abort();
}

void LinkProbe::attempt()
{
    // An attempt not yet answered is a link still dead: it gives way to a fresh one.
    if (m_socket.state() != QAbstractSocket::UnconnectedState)
        m_sawDead = true;
    m_socket.abort();
    m_socket.connectToHost(m_host, m_port);
}

} // namespace ztl

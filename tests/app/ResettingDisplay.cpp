/*
 * Stands in for an X display that fails and then recovers. It listens on the first free abstract
 * socket from :90 to :199 and relays clients to a real Xvfb. Each round drops connections after
 * their first reply, then refuses, then leaves some unanswered. When every relayed client has
 * gone, the counts start again.
 */
#include "ResettingDisplay.h"

#include <QLocalSocket>

namespace {

// The abstract socket an X client tries first for display :N.
QString socketName(int number)
{
    return QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
}

} // namespace

ResettingDisplay::ResettingDisplay(int refusals, int drops, int silences)
    : m_refusals(refusals)
    , m_drops(drops)
    , m_silences(silences)
    , m_toRefuse(refusals)
    , m_toDrop(drops)
    , m_toSilence(silences)
{
    // With refusals of kForever no Xvfb is needed; if Xvfb fails to start, nothing listens and no
    // display name is set.
    if (refusals != kForever) {
        if (!m_xvfb.start())
            return;
        m_target = socketName(m_xvfb.number());
    }
    m_server.setSocketOptions(QLocalServer::AbstractNamespaceOption);
    for (int number = 90; number < 200; ++number) {
        if (m_server.listen(socketName(number))) {
            m_name = QStringLiteral(":%1").arg(number);
            break;
        }
    }
    connect(&m_server, &QLocalServer::newConnection, this, &ResettingDisplay::take);
}

ResettingDisplay::~ResettingDisplay()
{
    m_server.close();
}

void ResettingDisplay::take()
{
    while (QLocalSocket* client = m_server.nextPendingConnection()) {
        if (m_toDrop == 0 && m_toRefuse != 0) {
            // A negative count is never decremented, so refusing then goes on for good.
            if (m_toRefuse > 0)
                --m_toRefuse;
            ++m_refused;
            client->abort();
            client->deleteLater();
            continue;
        }
        if (m_toDrop == 0 && m_toSilence > 0) {
            --m_toSilence;
            ++m_unanswered;
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            continue;
        }
        // A connection closed by the coming reset is not a client the reset waits for.
        const bool dropped = m_toDrop > 0;
        if (dropped) {
            --m_toDrop;
            ++m_refused;
        } else {
            ++m_clients;
        }
        // The upstream is the client's child and goes with it; the blocking connect lets the last
        // pass forward bytes that arrived early.
        auto* upstream = new QLocalSocket(client);
        upstream->setSocketOptions(QLocalSocket::AbstractNamespaceOption);
        upstream->connectToServer(m_target);
        upstream->waitForConnected(ztl::test::stretched(10000));
        const auto pass = [](QLocalSocket* from, QLocalSocket* to) { to->write(from->readAll()); };
        connect(client, &QLocalSocket::readyRead, upstream, [=] { pass(client, upstream); });
        connect(upstream, &QLocalSocket::readyRead, client, [=] {
            pass(upstream, client);
            if (dropped)
                client->disconnectFromServer();
        });
        connect(upstream, &QLocalSocket::disconnected, client, &QLocalSocket::disconnectFromServer);
        connect(client, &QLocalSocket::disconnected, this, [this, client, dropped] {
            client->deleteLater();
            // Dropped connections were never counted, so only a relayed client leaving can bring
            // the count to zero.
            if (!dropped && --m_clients == 0) {
                m_toRefuse = m_refusals;
                m_toDrop = m_drops;
                m_toSilence = m_silences;
            }
        });
        pass(client, upstream);
    }
}

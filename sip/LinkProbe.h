#pragma once

#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

namespace ztl {

// Watches whether the registrar can be reached again after a registration was lost: every
// couple of seconds it opens a TCP connection to the registrar's port and closes it at once,
// and says so as soon as one is accepted after one was not. Only a connection proves the link:
// a refusal or no answer leave it trying. A link that was never seen dead is none of its
// business (the registration failed for another reason): it stops without a word.
class LinkProbe : public QObject
{
    Q_OBJECT

public:
    // Each attempt has this long to be accepted before the next one starts.
    static constexpr int kIntervalMs = 2000;

    explicit LinkProbe(QObject* parent = nullptr);

    void start(const QString& host, quint16 port);
    void stop();
    bool isActive() const { return m_timer.isActive(); }

Q_SIGNALS:
    void linkBack();

private:
    void attempt();

    QTimer m_timer;
    QTcpSocket m_socket;
    QString m_host;
    quint16 m_port = 0;
    bool m_sawDead = false;
};

} // namespace ztl

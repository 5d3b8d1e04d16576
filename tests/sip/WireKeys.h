#pragma once

#include <QSet>
#include <QSocketNotifier>
#include <QString>
#include <QStringList>

#include <memory>

// The SDES keys of every a=crypto line that crosses the loopback interface in clear text,
// collected while it lives. In the rig the registrar talks to the far ends over plain TCP, so
// both the client's offer and the far end's answer pass there with their keys. Needs root and
// the rig's private network namespace (raw sockets see every packet of the namespace).
class WireKeys
{
public:
    WireKeys();
    ~WireKeys();

    bool isListening() const { return m_fd >= 0; }
    QString failure() const { return m_failure; }
    // The keys seen so far, in base64 as the SDP carries them.
    QStringList keys();

private:
    void drain();

    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QSet<QString> m_keys;
    QString m_failure;
};

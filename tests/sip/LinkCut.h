#pragma once

#include <QStringList>

// Cuts the TCP traffic to and from one port in the current network namespace (the rig's) while
// it lives, as a network that goes dead does: every packet is dropped, nothing is refused, so
// the programs on either side learn of it only by waiting, over IPv4 and IPv6. Needs iptables
// and ip6tables and the right to use them (the rig's namespace is the tests' own).
class LinkCut
{
public:
    explicit LinkCut(int port);
    ~LinkCut();
    LinkCut(const LinkCut&) = delete;
    LinkCut& operator=(const LinkCut&) = delete;

    bool isActive() const { return m_active; }
    // Also tears down this side's established connections to the port, as a router's reset or
    // a dropped interface does: their owners see the connection fail at once.
    bool dropConnections() const;

private:
    QStringList rule(bool source) const;

    int m_port;
    bool m_active = false;
};

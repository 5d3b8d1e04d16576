#pragma once

#include <QStringList>

// Cuts the TCP traffic to and from one port in the current network namespace (the rig's) while
// it lives, over IPv4 and IPv6. Needs iptables and ip6tables and the right to use them (the
// rig's namespace is the tests' own).
class LinkCut
{
public:
    // How the dead link shows to the programs on either side.
    enum class Kind {
        // A network that goes dead beyond this machine: every packet is dropped, nothing is
        // refused, so they learn of it only by waiting, and an attempt still waiting when the
        // link returns gets through at its next retransmission.
        Silent,
        // No route to the port (a pulled cable, a Wi-Fi gone): every attempt to connect fails
        // at once, and nothing is left waiting that would notice the link's return.
        NoRoute,
    };

    explicit LinkCut(int port, Kind kind = Kind::Silent);
    ~LinkCut();
    LinkCut(const LinkCut&) = delete;
    LinkCut& operator=(const LinkCut&) = delete;

    bool isActive() const { return m_active; }
    // Also tears down this side's established connections to the port, as a router's reset or
    // a dropped interface does: their owners see the connection fail at once.
    bool dropConnections() const;

private:
    QStringList rule(const char* tool, bool source) const;

    int m_port;
    Kind m_kind;
    bool m_active = false;
};

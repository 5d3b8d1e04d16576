#pragma once

#include "sip/SipEndpoint.h"

#include <QString>
#include <QStringList>

#include <sys/types.h>

// The running SIP rig as the tests see it: its settings from the environment that
// "rig.sh exec" exports, and its far ends driven through "rig.sh ctl".
class RigPeer
{
public:
    static bool available() { return !qEnvironmentVariableIsEmpty("RIG_RUN"); }
    // By name over TLS: the TLS library here checks host names, not IP addresses, against the
    // certificate. The account's transport follows the scheme.
    static QString proxyTls() { return QStringLiteral("tls://localhost:5071"); }
    static QString proxyTcp() { return QStringLiteral("tcp://127.0.0.1:5070"); }
    static QString domain() { return qEnvironmentVariable("RIG_DOMAIN"); }

    // The endpoint settings for the rig; name lookups stay on this machine.
    static ztl::SipEndpoint::Settings settings()
    {
        ztl::SipEndpoint::Settings settings;
        settings.stunHost = qEnvironmentVariable("ZTL_STUN_HOST");
        settings.turnUser = qEnvironmentVariable("ZTL_TURN_USER");
        settings.turnPassword = qEnvironmentVariable("ZTL_TURN_PASSWORD");
        settings.extraCaFile = qEnvironmentVariable("ZTL_EXTRA_CA_FILE");
        settings.nameservers = {QStringLiteral("127.0.0.1")};
        return settings;
    }

    // Runs "rig.sh ARGS..." for the running rig, as long as it takes; true when it exited 0.
    static bool rig(const QStringList& args);
    // A far end's control command, e.g. ctl("1001", {"dial", "sip:1000@rig.test"}).
    static bool ctl(const QString& user, const QStringList& command);

    // The process id of one of the rig's processes ("baresip-1001"); 0 when none is recorded.
    static pid_t pidOf(const QString& process);
    // Kills a far end ("1001") and returns once the registrar has seen its connection close,
    // so that a request for it is refused at once rather than lost on the dead connection.
    static bool killFarEnd(const QString& user, int timeoutMs);
    // Starts a far end that was killed or stopped again, without the binding it left behind.
    static bool restartFarEnd(const QString& user);
};

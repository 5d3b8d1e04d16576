#!/usr/bin/python3
"""Checks against a running rig, one line each: "ok   WHAT" or "FAIL WHAT: DETAIL".
Runs inside the rig's namespace with RUNDIR/rig.env exported (rig.sh exec does both);
one process for many checks keeps the smoke test quick.

usage: rigcheck.py [--other-ca PEM] GROUP...
  registrar        TLS/TCP REGISTER with digest, 403 rules, certificate checks
  call:FROM:TO     SRTP call between far ends (established, SRTP, RTP flowing, hang-up)
  dial:FROM:TO     the same call, only established and hung up
  shared-port:FROM:TO  a TLS client connected from TO's own local port does not take the
                   calls for TO, neither while connected nor once gone (private namespace only)
  turn             STUN binding, TURN challenge and relay allocation
  dns              the DNS stub answers the zone and refuses other names
Exit status: the number of failed checks (0 when all passed).
"""
import argparse
import os
import re
import socket
import ssl
import struct
import sys
import time

sys.dont_write_bytecode = True  # the tools live in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bsctl  # noqa: E402
import sipreg  # noqa: E402
import turnprobe  # noqa: E402


class Checks:
    def __init__(self):
        self.failed = 0

    def report(self, what, ok, detail=""):
        if ok:
            print("ok   %s" % what, flush=True)
        else:
            self.failed += 1
            print("FAIL %s: %s" % (what, detail), flush=True)


def register(transport, user, password, **extra):
    settings = dict(transport=transport, port=5071 if transport == "tls" else 5070, user=user,
                    password=password, ca=os.environ["RIG_CA"])
    settings.update(extra)
    return sipreg.attempt(sipreg.options(**settings))


def registrar(checks, other_ca):
    def accepted(what, transport, user, password, **extra):
        status, lines = register(transport, user, password, **extra)
        checks.report(what, status == 0 and lines[:2] == ["401 Unauthorized", "200 OK"], " / ".join(lines))

    def refused(what, pattern, transport, user, password, **extra):
        status, lines = register(transport, user, password, **extra)
        checks.report(what, status != 0 and lines and re.search(pattern, lines[-1]), " / ".join(lines))

    accepted("TLS REGISTER 1000 (CA and name sip.rig.test verified): challenged, then accepted",
             "tls", "1000", "pw1000")
    for name in ("localhost", "127.0.0.1"):
        accepted("TLS certificate also verifies as %s" % name, "tls", "1003", "pw1003", servername=name)
    accepted("TLS REGISTER over ::1 (where localhost may lead)", "tls", "1003", "pw1003", host="::1",
             servername="localhost")
    accepted("TCP REGISTER 1000: challenged, then accepted", "tcp", "1000", "pw1000")
    refused("wrong password is answered 403", r"^403 ", "tcp", "1000", "pw1001")
    refused("unknown user is answered 403", r"^403 ", "tls", "2000", "x")
    if other_ca:
        refused("a client trusting another CA cannot connect over TLS", "CERTIFICATE_VERIFY_FAILED",
                "tls", "1000", "pw1000", ca=other_ca)


def ctl_port(user):
    return int(os.environ["RIG_CTL_%s" % user])


def call(checks, caller, callee, full, when=""):
    port = ctl_port(caller)
    what = "call %s -> %s%s" % (caller, callee, when)
    status, lines = bsctl.control(port, ["dial", "sip:%s@rig.test" % callee], ["CALL_ESTABLISHED", "CALL_CLOSED"], 8)
    established = status == 0 and '"CALL_ESTABLISHED"' in lines[-1]
    checks.report(what + " is established", established, " / ".join(lines))
    if not established:
        bsctl.control(port, ["hangup"], timeout=3)
        return
    if full:
        time.sleep(2)
        _, lines = bsctl.control(port, ["audio_debug"])
        text = "\n".join(lines)
        checks.report(what + ": media is SDES-SRTP", "menc: srtp-mand (secure=yes)" in text, text[-300:])
        # between two echoing far ends only the callee sends: the caller has nothing to echo yet
        received = [int(n) for n in re.findall(r"rcvd=(\d+)", text)]
        checks.report(what + ": SRTP packets from the callee reach the caller",
                      any(n > 20 for n in received), "rcvd=%s" % received)
    # the callee is watched while the caller hangs up: its end closes only if the BYE found it
    hung_up = []

    def hang_up():
        hung_up.extend(bsctl.control(port, ["hangup"], ["CALL_CLOSED"], 5))

    status, lines = bsctl.control(ctl_port(callee), ["listcalls"], ["CALL_CLOSED"], 5, answered_then=hang_up)
    checks.report(what + ": hang-up closes the call at both ends", status == 0 and hung_up[:1] == [0],
                  "caller: %s / callee: %s" % (hung_up[1][-1] if hung_up else "-", lines[-1]))


def tcp_sockets():
    """(local port, remote port, state, inode) of every IPv4 TCP socket of the namespace."""
    with open("/proc/net/tcp") as table:
        for row in table.readlines()[1:]:
            fields = row.split()
            yield int(fields[1].split(":")[1], 16), int(fields[2].split(":")[1], 16), fields[3], fields[9]


def far_end_port(user):
    """The local port of the far end's connection to the registrar's TCP port, from its sockets."""
    pid = open(os.path.join(os.environ["RIG_RUN"], "pids", "baresip-%s.pid" % user)).read().strip()
    inodes = {os.readlink("/proc/%s/fd/%s" % (pid, fd))[8:-1] for fd in os.listdir("/proc/%s/fd" % pid)}
    for local, remote, state, inode in tcp_sockets():
        if inode in inodes and state == "01" and remote == 5070:
            return local
    return None


def registrar_connection_from(port, registrar_port):
    return any(local == registrar_port and remote == port for local, remote, _, _ in tcp_sockets())


def connect_from(port):
    """A TLS connection to the registrar that gets the local port PORT from the kernel, as any
    client's connect() may when the port is taken only towards another destination: the
    namespace's ephemeral range is narrowed to that one port for the connect() alone."""
    path = "/proc/sys/net/ipv4/ip_local_port_range"
    with open(path) as current:
        saved = current.read()
    with open(path, "w") as narrowed:
        narrowed.write("%d %d" % (port, port))
    try:
        return sipreg.Connection(sipreg.options(transport="tls", port=5071, ca=os.environ["RIG_CA"]))
    finally:
        with open(path, "w") as restored:
            restored.write(saved)


def shared_port(checks, caller, callee):
    what = "a TLS client on the local port of far end %s" % callee
    if os.environ.get("RIG_NETNS") != "1":
        print("skip %s: needs the rig's private namespace (it narrows the port range)" % what)
        return
    port = far_end_port(callee)
    try:
        intruder = connect_from(port) if port else None
    except (OSError, ssl.SSLError) as error:
        checks.report(what + " connects", False, str(error))
        return
    if not intruder or intruder.local[1] != port:
        checks.report(what + " connects", False, "far end on port %s, client on %s"
                      % (port, intruder and intruder.local[1]))
        return
    opts = sipreg.options(transport="tls", port=5071, user="1000", password="pw1000",
                          ca=os.environ["RIG_CA"])
    report = []

    def register(cseq, expires):
        code, headers = sipreg.register(intruder, opts, cseq, "shared-port@siprig", "sp1", expires, report)
        if code == 401:
            sipreg.register(intruder, opts, cseq + 1, "shared-port@siprig", "sp1", expires, report,
                            sipreg.digest(opts, headers["www-authenticate"]))

    with intruder.sock:
        register(1, 60)
        checks.report(what + " (port %d) registers 1000" % port, report[-1:] == ["200 OK"], " / ".join(report))
        call(checks, caller, callee, False, " while that client is connected")
        try:
            register(3, 0)
        except (OSError, ValueError, KeyError) as error:
            print("%s: un-REGISTER failed: %s" % (what, error))
    # the registrar's end of the client's connection is gone once its socket is
    deadline = time.monotonic() + 5
    while registrar_connection_from(port, 5071) and time.monotonic() < deadline:
        time.sleep(0.1)
    call(checks, caller, callee, False, " once that client is gone")


def turn(checks):
    host, port = os.environ["ZTL_STUN_HOST"].rsplit(":", 1)
    status, lines = turnprobe.probe((host, int(port)), os.environ["ZTL_TURN_USER"], os.environ["ZTL_TURN_PASSWORD"])
    checks.report("STUN binding, TURN challenge and relay allocation on %s:%s" % (host, port), status == 0,
                  " / ".join(lines))


def dns(checks):
    def ask(name):
        query = struct.pack(">HHHHHH", 7, 0x0100, 1, 0, 0, 0) + b"".join(
            bytes([len(label)]) + label.encode() for label in name.split(".")) + b"\0" + struct.pack(">HH", 1, 1)
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as sock:
            sock.settimeout(2)
            sock.sendto(query, ("127.0.0.53", 53))
            answer = sock.recv(512)
        return answer[3] & 0x0F, struct.unpack(">H", answer[6:8])[0], answer[-4:]

    try:
        rcode, count, address = ask("sip.rig.test")
        checks.report("DNS stub resolves sip.rig.test to 127.0.0.1",
                      rcode == 0 and count == 1 and socket.inet_ntoa(address) == "127.0.0.1",
                      "rcode %d, %d answers" % (rcode, count))
        checks.report("DNS stub refuses names outside rig.test", ask("example.org")[0] == 5, "not refused")
    except OSError as error:
        checks.report("DNS stub answers", False, str(error) or "timed out")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--other-ca")
    parser.add_argument("groups", nargs="+")
    opts = parser.parse_args()
    checks = Checks()
    for group in opts.groups:
        kind, _, rest = group.partition(":")
        if kind == "registrar":
            registrar(checks, opts.other_ca)
        elif kind in ("call", "dial"):
            caller, callee = rest.split(":")
            call(checks, caller, callee, kind == "call")
        elif kind == "shared-port":
            caller, callee = rest.split(":")
            shared_port(checks, caller, callee)
        elif kind == "turn":
            turn(checks)
        elif kind == "dns":
            dns(checks)
        else:
            parser.error("unknown group " + group)
    return checks.failed


if __name__ == "__main__":
    sys.exit(main())

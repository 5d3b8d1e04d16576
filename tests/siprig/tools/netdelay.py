#!/usr/bin/env python3
"""Delays the UDP (or TCP) packets of a port range, in the current network namespace.

    netdelay.py --delay-ms MS [--jitter-ms J] [--loss-percent P] --ports FIRST:LAST
                [--inbound-only] [--tcp]

The kernel here has no delaying queue discipline, so the packets are held in user space
instead: iptables rules (OUTPUT, source or destination port in the range; with --inbound-only
the destination port alone, i.e. only what is sent to those ports) hand each packet to
netfilter queue QUEUE, and this program lets it go MS milliseconds later, plus a random share
of J milliseconds, never before a packet that came earlier. On loopback every packet passes
OUTPUT once, so with both directions delayed a round trip gains twice MS. With --loss-percent
each packet is dropped instead at that chance, whichever way it goes.

Prints "ready" once the rules are in place and the queue is bound. Ends, removing its rules,
on SIGTERM or SIGINT, or when its standard input closes (the test that started it is gone).
The rules carry --queue-bypass: should this program die without cleaning up, the packets pass
undelayed instead of being dropped. Exit 0 on a clean end, 1 when the delay could not be set.
Standard library only.
"""
import argparse
import collections
import os
import random
import select
import signal
import socket
import struct
import subprocess
import sys
import time

NETLINK_NETFILTER = 12
NFNL_SUBSYS_QUEUE = 3
NFQNL_MSG_PACKET = 0
NFQNL_MSG_VERDICT = 1
NFQNL_MSG_CONFIG = 2
NFQA_CFG_CMD = 1
NFQA_CFG_PARAMS = 2
NFQA_PACKET_HDR = 1
NFQA_VERDICT_HDR = 2
NFQNL_CFG_CMD_BIND = 1
NFQNL_CFG_CMD_UNBIND = 2
NFQNL_COPY_META = 1
NF_DROP = 0
NF_ACCEPT = 1
NLM_F_REQUEST = 1
NLM_F_ACK = 4
NLMSG_ERROR = 2


def attr(kind, payload):
    size = 4 + len(payload)
    return struct.pack("=HH", size, kind) + payload + b"\0" * ((4 - size % 4) % 4)


def message(msg, queue, attrs, flags=NLM_F_REQUEST, seq=0):
    body = struct.pack("=BBH", socket.AF_UNSPEC, 0, socket.htons(queue)) + b"".join(attrs)
    kind = (NFNL_SUBSYS_QUEUE << 8) | msg
    return struct.pack("=IHHII", 16 + len(body), kind, flags, seq, 0) + body


def attrs_of(data):
    out = {}
    while len(data) >= 4:
        size, kind = struct.unpack_from("=HH", data)
        if size < 4:
            break
        out[kind & 0x7FFF] = data[4:size]
        data = data[(size + 3) & ~3:]
    return out


class Queue:
    def __init__(self, number):
        self.number = number
        self.sock = socket.socket(socket.AF_NETLINK, socket.SOCK_RAW, NETLINK_NETFILTER)
        self.sock.bind((0, 0))
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 1 << 20)
        self.seq = 0

    def configure(self, attrs):
        self.seq += 1
        self.sock.send(message(NFQNL_MSG_CONFIG, self.number, attrs,
                               NLM_F_REQUEST | NLM_F_ACK, self.seq))
        reply = self.sock.recv(65536)
        length, kind = struct.unpack_from("=IH", reply)
        if kind == NLMSG_ERROR:
            (error,) = struct.unpack_from("=i", reply, 16)
            if error:
                raise OSError(-error, os.strerror(-error))

    def bind(self):
        self.configure([attr(NFQA_CFG_CMD, struct.pack("=BxH", NFQNL_CFG_CMD_BIND, 0))])
        self.configure([attr(NFQA_CFG_PARAMS, struct.pack("!IB", 0, NFQNL_COPY_META))])

    def unbind(self):
        try:
            self.configure([attr(NFQA_CFG_CMD, struct.pack("=BxH", NFQNL_CFG_CMD_UNBIND, 0))])
        except OSError:
            pass

    def packet_ids(self):
        """The ids of the packets waiting in one read of the socket."""
        data = self.sock.recv(1 << 16)
        ids = []
        while len(data) >= 16:
            length, kind = struct.unpack_from("=IH", data)
            if length < 16:
                break
            if kind == (NFNL_SUBSYS_QUEUE << 8) | NFQNL_MSG_PACKET:
                header = attrs_of(data[20:length]).get(NFQA_PACKET_HDR)
                if header:
                    ids.append(struct.unpack_from("!I", header)[0])
            data = data[(length + 3) & ~3:]
        return ids

    def verdict(self, packet_id, verdict=NF_ACCEPT):
        self.sock.send(message(NFQNL_MSG_VERDICT, self.number,
                               [attr(NFQA_VERDICT_HDR, struct.pack("!II", verdict, packet_id))]))


def rules(ports, queue, inbound_only, protocol):
    target = ["-j", "NFQUEUE", "--queue-num", str(queue), "--queue-bypass"]
    sides = ("--dport",) if inbound_only else ("--sport", "--dport")
    return [["OUTPUT", "-p", protocol, side, ports] + target for side in sides]


def iptables(action, rule):
    try:
        return subprocess.run(["iptables", "-w", action] + rule,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    except FileNotFoundError:
        return subprocess.CompletedProcess([], 127, stderr="iptables is not installed")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--delay-ms", type=int, required=True)
    parser.add_argument("--jitter-ms", type=int, default=0)
    parser.add_argument("--loss-percent", type=float, default=0.0,
                        help="drop each packet at this chance")
    parser.add_argument("--ports", required=True, help="FIRST:LAST, UDP")
    parser.add_argument("--inbound-only", action="store_true",
                        help="delay only the packets sent to the ports")
    parser.add_argument("--tcp", action="store_true",
                        help="delay TCP instead of UDP (IPv4 only: use addresses, not names)")
    parser.add_argument("--queue", type=int, default=7)
    args = parser.parse_args()
    delay = args.delay_ms / 1000.0
    jitter = args.jitter_ms / 1000.0

    stopping = []
    signal.signal(signal.SIGTERM, lambda *_: stopping.append(1))
    signal.signal(signal.SIGINT, lambda *_: stopping.append(1))

    try:
        queue = Queue(args.queue)
        queue.bind()
    except OSError as error:
        print(f"netdelay: cannot bind netfilter queue {args.queue}: {error}", file=sys.stderr)
        return 1
    added = []
    for rule in rules(args.ports, args.queue, args.inbound_only, "tcp" if args.tcp else "udp"):
        result = iptables("-A", rule)
        if result.returncode != 0:
            print(f"netdelay: iptables refused {' '.join(rule)}: {result.stderr.strip()}",
                  file=sys.stderr)
            for done in added:
                iptables("-D", done)
            queue.unbind()
            return 1
        added.append(rule)
    print("ready", flush=True)

    held = collections.deque()
    last_due = 0.0
    watched = [queue.sock, sys.stdin]
    try:
        while not stopping:
            now = time.monotonic()
            while held and held[0][0] <= now:
                queue.verdict(held.popleft()[1])
            timeout = max(0.0, held[0][0] - now) if held else 1.0
            try:
                ready, _, _ = select.select(watched, [], [], timeout)
            except InterruptedError:
                continue
            if sys.stdin in ready and not os.read(sys.stdin.fileno(), 4096):
                break
            if queue.sock in ready:
                arrived = time.monotonic()
                for packet_id in queue.packet_ids():
                    if random.uniform(0.0, 100.0) < args.loss_percent:
                        queue.verdict(packet_id, NF_DROP)
                        continue
                    last_due = max(last_due, arrived + delay + random.uniform(0.0, jitter))
                    held.append((last_due, packet_id))
    finally:
        for rule in added:
            iptables("-D", rule)
        while held:
            queue.verdict(held.popleft()[1])
        queue.unbind()
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""DNS stub of the SIP test rig: answers for the zone rig.test and refuses everything else.

No query is ever forwarded. Names in the zone resolve to the rig's address; the SIP SRV
names point at the registrar's TCP and TLS ports. Each query is logged, so a test can
tell which resolver a client used.

usage: dnsstub.py --listen 127.0.0.53 [--port 53] --answer 127.0.0.1 [--tcp-port 5070] [--tls-port 5071]
"""
import argparse
import socket
import struct
import sys

ZONE = "rig.test"
TYPE_A, TYPE_SRV = 1, 33
RCODE_REFUSED, RCODE_FORMERR = 5, 1


def read_question(packet):
    """Returns (name, qtype, end offset) of the first question; names are never compressed there."""
    labels, pos = [], 12
    while True:
        length = packet[pos]
        if length == 0:
            pos += 1
            break
        if length > 63:
            raise ValueError("compressed or invalid label")
        labels.append(packet[pos + 1:pos + 1 + length].decode("ascii").lower())
        pos += 1 + length
    qtype, _qclass = struct.unpack_from(">HH", packet, pos)
    return ".".join(labels), qtype, pos + 4


def wire_name(name):
    return b"".join(bytes([len(label)]) + label.encode("ascii") for label in name.split(".")) + b"\0"


def records(name, qtype, opts):
    """Answer records (type, rdata) for a name inside the zone."""
    srv = {"_sip._tcp." + ZONE: opts.tcp_port, "_sips._tcp." + ZONE: opts.tls_port,
           "_sip._tls." + ZONE: opts.tls_port}
    if qtype == TYPE_A and not name.startswith("_"):
        return [(TYPE_A, socket.inet_aton(opts.answer))]
    if qtype == TYPE_SRV and name in srv:
        return [(TYPE_SRV, struct.pack(">HHH", 10, 10, srv[name]) + wire_name("sip." + ZONE))]
    return []


def reply(packet, opts):
    query_id, flags = struct.unpack_from(">HH", packet, 0)
    try:
        name, qtype, end = read_question(packet)
    except (IndexError, ValueError, struct.error, UnicodeDecodeError):
        return struct.pack(">HHHHHH", query_id, 0x8000 | RCODE_FORMERR, 0, 0, 0, 0), "malformed", 0
    in_zone = name == ZONE or name.endswith("." + ZONE)
    answers = records(name, qtype, opts) if in_zone else []
    rcode = 0 if in_zone else RCODE_REFUSED
    header = struct.pack(">HHHHHH", query_id, 0x8400 | (flags & 0x0100) | rcode, 1, len(answers), 0, 0)
    body = b"".join(struct.pack(">HHHIH", 0xC00C, rtype, 1, 30, len(rdata)) + rdata for rtype, rdata in answers)
    return header + packet[12:end] + body, "%s type %d" % (name, qtype), len(answers)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--listen", required=True)
    parser.add_argument("--port", type=int, default=53)
    parser.add_argument("--answer", required=True)
    parser.add_argument("--tcp-port", type=int, default=5070)
    parser.add_argument("--tls-port", type=int, default=5071)
    opts = parser.parse_args()
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.bind((opts.listen, opts.port))
    print("dnsstub: serving %s on %s:%d" % (ZONE, opts.listen, opts.port), flush=True)
    while True:
        packet, peer = sock.recvfrom(2048)
        if len(packet) < 17:
            continue
        answer, what, count = reply(packet, opts)
        sock.sendto(answer, peer)
        print("dnsstub: %s from %s:%d -> %d answer(s)" % (what, peer[0], peer[1], count), flush=True)


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""Checks the rig's STUN/TURN server over UDP: a Binding request, an Allocate without
credentials (must be challenged) and an Allocate with the long-term credentials.

usage: turnprobe.py [--server 127.0.0.1] [--port 8000] --user U --password P

Prints "binding ADDR:PORT", "challenge REALM", "relay ADDR:PORT" (or the error) and
exits 0 only when all three steps behaved.
"""
import argparse
import hashlib
import hmac
import os
import socket
import struct
import sys

MAGIC = 0x2112A442
BINDING, ALLOCATE = 0x0001, 0x0003
ATTR_USERNAME, ATTR_INTEGRITY, ATTR_ERROR = 0x0006, 0x0008, 0x0009
ATTR_REALM, ATTR_NONCE, ATTR_RELAYED, ATTR_TRANSPORT, ATTR_MAPPED = 0x0014, 0x0015, 0x0016, 0x0019, 0x0020
SUCCESS, FAILURE = 0x0100, 0x0110


def attribute(kind, value):
    padding = b"\0" * (-len(value) % 4)
    return struct.pack(">HH", kind, len(value)) + value + padding


def request(method, attributes, key=None):
    txid = os.urandom(12)
    body = b"".join(attributes)
    if key is not None:
        # the integrity covers the header with a length that already counts the attribute itself
        head = struct.pack(">HHI", method, len(body) + 24, MAGIC) + txid
        body += attribute(ATTR_INTEGRITY, hmac.new(key, head + body, hashlib.sha1).digest())
    return struct.pack(">HHI", method, len(body), MAGIC) + txid + body, txid


def parse(packet):
    kind, length, _magic = struct.unpack_from(">HHI", packet)
    attributes, pos = {}, 20
    while pos < 20 + length:
        attr, size = struct.unpack_from(">HH", packet, pos)
        attributes[attr] = packet[pos + 4:pos + 4 + size]
        pos += 4 + size + (-size % 4)
    return kind, packet[8:20], attributes


def xor_address(value):
    port = struct.unpack_from(">H", value, 2)[0] ^ (MAGIC >> 16)
    addr = struct.unpack_from(">I", value, 4)[0] ^ MAGIC
    return "%s:%d" % (socket.inet_ntoa(struct.pack(">I", addr)), port)


def exchange(sock, server, method, attributes, key=None):
    packet, txid = request(method, attributes, key)
    sock.sendto(packet, server)
    while True:
        kind, reply_id, fields = parse(sock.recv(2048))
        if reply_id == txid:
            return kind & 0x0110, fields


def error_text(fields):
    value = fields.get(ATTR_ERROR, b"\0\0\0\0")
    return "%d %s" % (value[2] * 100 + value[3], value[4:].decode("utf-8", "replace"))


def probe(server, user, password):
    """Runs the three steps against (host, port); returns (exit status, report lines)."""
    report = []
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.settimeout(3)
    udp = attribute(ATTR_TRANSPORT, bytes([17, 0, 0, 0]))
    try:
        sock.bind((server[0], 0))
        outcome, fields = exchange(sock, server, BINDING, [])
        if outcome != SUCCESS or ATTR_MAPPED not in fields:
            return 1, report + ["binding failed: %s" % error_text(fields)]
        report.append("binding %s" % xor_address(fields[ATTR_MAPPED]))
        outcome, fields = exchange(sock, server, ALLOCATE, [udp])
        if outcome != FAILURE or ATTR_NONCE not in fields:
            return 1, report + ["allocate without credentials was not challenged"]
        realm, nonce = fields[ATTR_REALM], fields[ATTR_NONCE]
        report.append("challenge %s (%s)" % (realm.decode(), error_text(fields)))
        key = hashlib.md5(b"%s:%s:%s" % (user.encode(), realm, password.encode())).digest()
        outcome, fields = exchange(sock, server, ALLOCATE, [
            udp, attribute(ATTR_USERNAME, user.encode()), attribute(ATTR_REALM, realm),
            attribute(ATTR_NONCE, nonce)], key)
        if outcome != SUCCESS or ATTR_RELAYED not in fields:
            return 1, report + ["allocate refused: %s" % error_text(fields)]
        return 0, report + ["relay %s" % xor_address(fields[ATTR_RELAYED])]
    except OSError as error:
        return 2, report + ["error: %s" % (str(error) or "timed out")]
    finally:
        sock.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--server", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=8000)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    opts = parser.parse_args()
    status, report = probe((opts.server, opts.port), opts.user, opts.password)
    print("\n".join(report))
    return status


if __name__ == "__main__":
    sys.exit(main())

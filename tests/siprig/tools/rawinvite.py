#!/usr/bin/python3
"""Sends hand-written INVITEs straight to a SIP client over TCP, in shapes the rig's far ends
never produce, and reports how the client answers.

usage: rawinvite.py --port N --ruri URI [--to URI] [--host 127.0.0.1]
                    [--pad BYTES] [--fold] [--compact] [--lower-method]
                    [--split-at TEXT | --split-in-key N | --first-read BYTES] [--gap S]
                    [--fork-ruri URI | --next-ruri URI] [--apart S]
                    [--sdp-pad BYTES] [--timeout S]

--pad BYTES        a header of that many bytes before the Call-ID
--fold             the Call-ID folded onto a second line
--compact          compact header forms (v, f, t, i, m, c, l)
--lower-method     "invite" in lower case on the request line
--split-at TEXT    sends the (first) INVITE in two writes, cut right after the first TEXT, the
                   second --gap seconds later (two reads at the client)
--split-in-key N   the same, cut N characters into the SDES key
--first-read N     the same, cut after the first N bytes
--gap S            the pause between the two writes of a cut INVITE (default 0.5)
--fork-ruri URI    a second branch of the same call to this request URI, as a registrar forks
                   one: same Call-ID, From tag and CSeq, a Via branch of its own
--next-ruri URI    a second call to this request URI on the same connection (new Call-ID)
--apart S          the second INVITE --apart seconds after the first (default: in one write)
--sdp-pad BYTES    an SDP attribute of that many bytes before the crypto line

Prints "key KEY" (the SDES key offered), then one line per response ("180 Ringing",
"480 Temporarily Unavailable"); with two INVITEs each line begins with the INVITE's number
("2: 480 Temporarily Unavailable"). A final response is acknowledged; the client's hang-up
of a ringing call (a final response too) ends it as well. Exit status: 0 once every INVITE
had a final response, 2 when one had none within the time-out or the connection failed.
"""
import argparse
import base64
import os
import random
import re
import socket
import sys
import time


class Invite:
    def __init__(self, ruri, call_id, tag):
        self.ruri = ruri
        self.call_id = call_id
        self.tag = tag
        self.branch = "z9hG4bK%08x" % random.getrandbits(32)
        self.final = None


def build(opts, invite, local, key):
    sdp_lines = [
        "v=0",
        "o=rawinvite 1 1 IN IP4 %s" % local[0],
        "s=-",
        "c=IN IP4 %s" % local[0],
        "t=0 0",
        "m=audio 40000 RTP/SAVP 0",
        "a=rtpmap:0 PCMU/8000",
    ]
    if opts.sdp_pad:
        sdp_lines.append("a=x-pad:" + "p" * opts.sdp_pad)
    sdp_lines.append("a=crypto:1 AES_CM_128_HMAC_SHA1_80 inline:%s" % key)
    sdp = "\r\n".join(sdp_lines) + "\r\n"
    names = {"via": "v", "from": "f", "to": "t", "call-id": "i", "contact": "m",
             "content-type": "c", "content-length": "l"} if opts.compact else {}

    def header(name, value):
        return "%s: %s" % (names.get(name.lower(), name), value)

    method = "invite" if opts.lower_method else "INVITE"
    lines = [
        "%s %s SIP/2.0" % (method, invite.ruri),
        header("Via", "SIP/2.0/TCP %s:%d;rport;branch=%s" % (local[0], local[1], invite.branch)),
        "Max-Forwards: 70",
        header("From", "<sip:1002@rig.test>;tag=%s" % invite.tag),
        header("To", "<%s>" % (opts.to or opts.ruri)),
    ]
    if opts.pad:
        lines.append("X-Padding: " + "x" * opts.pad)
    if opts.fold:
        lines.append(header("Call-ID", "") + "\r\n  " + invite.call_id)
    else:
        lines.append(header("Call-ID", invite.call_id))
    lines += [
        "CSeq: 1 %s" % method,
        header("Contact", "<sip:1002@%s:%d;transport=tcp>" % local),
        header("Content-Type", "application/sdp"),
        header("Content-Length", str(len(sdp.encode()))),
    ]
    return ("\r\n".join(lines) + "\r\n\r\n" + sdp).encode()


def responses(sock, buf, deadline):
    """Yields (status, reason, head) of each response until the deadline."""
    while time.monotonic() < deadline:
        while b"\r\n\r\n" in buf:
            head, rest = buf.split(b"\r\n\r\n", 1)
            text = head.decode("utf-8", "replace")
            length = re.search(r"^(?:content-length|l)\s*:\s*(\d+)", text, re.I | re.M)
            size = int(length.group(1)) if length else 0
            if len(rest) < size:
                break
            buf = rest[size:]
            first = text.split("\r\n", 1)[0]
            if first.startswith("SIP/2.0 "):
                _, code, reason = (first + " ").split(" ", 2)
                yield int(code), reason.strip(), text
        sock.settimeout(max(0.1, deadline - time.monotonic()))
        try:
            chunk = sock.recv(65536)
        except socket.timeout:
            return
        if not chunk:
            return
        buf += chunk


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--ruri", required=True)
    parser.add_argument("--to")
    parser.add_argument("--pad", type=int, default=0)
    parser.add_argument("--fold", action="store_true")
    parser.add_argument("--compact", action="store_true")
    parser.add_argument("--lower-method", action="store_true")
    parser.add_argument("--split-at")
    parser.add_argument("--split-in-key", type=int)
    parser.add_argument("--first-read", type=int)
    parser.add_argument("--gap", type=float, default=0.5)
    parser.add_argument("--fork-ruri")
    parser.add_argument("--next-ruri")
    parser.add_argument("--apart", type=float, default=0)
    parser.add_argument("--sdp-pad", type=int, default=0)
    parser.add_argument("--timeout", type=float, default=20)
    opts = parser.parse_args()

    key = base64.b64encode(os.urandom(30)).decode()
    print("key %s" % key, flush=True)
    try:
        sock = socket.create_connection((opts.host, opts.port), timeout=5)
    except OSError as error:
        print("connection failed: %s" % error, flush=True)
        return 2
    local = sock.getsockname()[:2]

    def new_call():
        return "raw%016x" % random.getrandbits(64), "%08x" % random.getrandbits(32)

    call_id, tag = new_call()
    invites = [Invite(opts.ruri, call_id, tag)]
    if opts.fork_ruri:
        invites.append(Invite(opts.fork_ruri, call_id, tag))
    elif opts.next_ruri:
        invites.append(Invite(opts.next_ruri, *new_call()))
    messages = [build(opts, invite, local, key) for invite in invites]

    if opts.split_in_key is not None:
        opts.split_at = "inline:" + key[:opts.split_in_key]
    first = messages[0]
    cut = first.find(opts.split_at.encode()) + len(opts.split_at) if opts.split_at else -1
    if opts.split_at and cut < len(opts.split_at):
        print("split text not in the message", flush=True)
        return 2
    if opts.first_read:
        cut = opts.first_read
    writes = [first[:cut], first[cut:]] if cut > 0 else [first]
    gaps = [opts.gap] * (len(writes) - 1)
    for message in messages[1:]:
        if opts.apart > 0:
            writes.append(message)
            gaps.append(opts.apart)
        else:
            writes[-1] += message
    for index, data in enumerate(writes):
        if index > 0:
            time.sleep(gaps[index - 1])
        sock.sendall(data)

    deadline = time.monotonic() + opts.timeout
    for code, reason, head in responses(sock, b"", deadline):
        via = re.search(r"^(?:via|v)\s*:\s*(.*)$", head, re.I | re.M).group(1).strip()
        branch = re.search(r";branch=([^;\s,]+)", via).group(1)
        matching = [n for n, invite in enumerate(invites) if invite.branch == branch]
        if not matching:
            continue
        number = matching[0]
        invite = invites[number]
        prefix = "%d: " % (number + 1) if len(invites) > 1 else ""
        print("%s%d %s" % (prefix, code, reason), flush=True)
        if code < 200 or invite.final:
            continue
        invite.final = code
        to = re.search(r"^(?:to|t)\s*:\s*(.*)$", head, re.I | re.M).group(1).strip()
        method = "ack" if opts.lower_method else "ACK"
        ack = "\r\n".join([
            "%s %s SIP/2.0" % (method, invite.ruri),
            "Via: %s" % via,
            "Max-Forwards: 70",
            "From: <sip:1002@rig.test>;tag=%s" % invite.tag,
            "To: %s" % to,
            "Call-ID: %s" % invite.call_id,
            "CSeq: 1 %s" % method,
            "Content-Length: 0",
        ]) + "\r\n\r\n"
        if code < 300:
            # Not expected here: the tests never answer these calls.
            print("%sanswered; acknowledging" % prefix, flush=True)
        sock.sendall(ack.encode())
        if all(invite.final for invite in invites):
            time.sleep(0.2)
            return 0
    print("no final response", flush=True)
    return 2


if __name__ == "__main__":
    sys.exit(main())

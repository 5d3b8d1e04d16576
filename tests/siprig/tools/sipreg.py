#!/usr/bin/python3
"""One digest-authenticated REGISTER against the rig's registrar over TCP or TLS.

usage: sipreg.py --transport tcp|tls --port N --user U --password P
                 [--host 127.0.0.1] [--ca FILE] [--servername NAME] [--expires S]

TLS verifies the server certificate against --ca and the host name --servername.
Prints one line per response ("401 Unauthorized", "200 OK", ...); after a 2xx the
binding is removed again (Expires: 0). Exit status: 0 when the REGISTER was accepted,
1 when it was refused (the last status line says how), 2 on a transport or TLS error.
"""
import argparse
import hashlib
import random
import re
import socket
import ssl
import sys

DOMAIN = "rig.test"


def md5(text):
    return hashlib.md5(text.encode("utf-8")).hexdigest()


class Connection:
    def __init__(self, opts):
        raw = socket.create_connection((opts.host, opts.port), timeout=5)
        if opts.transport == "tls":
            context = ssl.create_default_context(cafile=opts.ca)
            self.sock = context.wrap_socket(raw, server_hostname=opts.servername)
        else:
            self.sock = raw
        host, port = self.sock.getsockname()[:2]
        self.local = ("[%s]" % host if ":" in host else host, port)
        self.buf = b""

    def send(self, text):
        self.sock.sendall(text.encode("utf-8"))

    def response(self):
        """Reads one SIP response; returns (status code, reason, headers as lowercase dict)."""
        while b"\r\n\r\n" not in self.buf:
            chunk = self.sock.recv(4096)
            if not chunk:
                raise ConnectionError("registrar closed the connection")
            self.buf += chunk
        head, self.buf = self.buf.split(b"\r\n\r\n", 1)
        lines = head.decode("utf-8", "replace").split("\r\n")
        headers = {}
        for line in lines[1:]:
            name, _, value = line.partition(":")
            headers[name.strip().lower()] = value.strip()
        length = int(headers.get("content-length", headers.get("l", "0")))
        while len(self.buf) < length:
            self.buf += self.sock.recv(4096)
        self.buf = self.buf[length:]
        _, code, reason = lines[0].split(" ", 2)
        return int(code), reason, headers


def register(conn, opts, cseq, call_id, tag, expires, report, authorization=None):
    uri = "sip:" + DOMAIN
    transport = opts.transport.upper()
    lines = [
        "REGISTER %s SIP/2.0" % uri,
        "Via: SIP/2.0/%s %s:%d;rport;branch=z9hG4bK%08x" % (transport, conn.local[0], conn.local[1],
                                                             random.getrandbits(32)),
        "Max-Forwards: 70",
        "From: <sip:%s@%s>;tag=%s" % (opts.user, DOMAIN, tag),
        "To: <sip:%s@%s>" % (opts.user, DOMAIN),
        "Call-ID: %s" % call_id,
        "CSeq: %d REGISTER" % cseq,
        "Contact: <sip:%s@%s:%d;transport=%s>" % (opts.user, conn.local[0], conn.local[1], opts.transport),
        "Expires: %d" % expires,
        "User-Agent: siprig-sipreg",
    ]
    if authorization:
        lines.append("Authorization: " + authorization)
    conn.send("\r\n".join(lines + ["Content-Length: 0", "", ""]))
    code, reason, headers = conn.response()
    while code < 200:
        code, reason, headers = conn.response()
    report.append("%d %s" % (code, reason))
    return code, headers


def digest(opts, challenge):
    params = dict(re.findall(r'(\w+)="?([^",]*)"?', challenge))
    uri = "sip:" + DOMAIN
    ha1 = md5("%s:%s:%s" % (opts.user, params["realm"], opts.password))
    ha2 = md5("REGISTER:" + uri)
    cnonce = "%08x" % random.getrandbits(32)
    fields = 'Digest username="%s", realm="%s", nonce="%s", uri="%s", algorithm=MD5' % (
        opts.user, params["realm"], params["nonce"], uri)
    if "auth" in params.get("qop", "").split(","):
        answer = md5("%s:%s:00000001:%s:auth:%s" % (ha1, params["nonce"], cnonce, ha2))
        fields += ', qop=auth, nc=00000001, cnonce="%s"' % cnonce
    else:
        answer = md5("%s:%s:%s" % (ha1, params["nonce"], ha2))
    return fields + ', response="%s"' % answer


def attempt(opts):
    """REGISTER (answering one challenge), then remove the binding again.
    Returns (exit status as documented above, the status lines)."""
    call_id = "%016x@siprig" % random.getrandbits(64)
    tag = "%08x" % random.getrandbits(32)
    report = []
    try:
        conn = Connection(opts)
        code, headers = register(conn, opts, 1, call_id, tag, opts.expires, report)
        if code == 401 and "www-authenticate" in headers:
            code, headers = register(conn, opts, 2, call_id, tag, opts.expires, report,
                                     digest(opts, headers["www-authenticate"]))
        if code >= 300:
            return 1, report
        code, headers = register(conn, opts, 3, call_id, tag, 0, report)
        if code == 401:
            register(conn, opts, 4, call_id, tag, 0, report, digest(opts, headers["www-authenticate"]))
        return 0, report
    except (OSError, ssl.SSLError, ConnectionError, ValueError, KeyError) as error:
        return 2, report + ["error: %s" % (str(error) or "timed out")]


def options(**overrides):
    """The defaults of the command line, for callers that import this module."""
    values = dict(host="127.0.0.1", ca=None, servername="sip.rig.test", expires=60)
    values.update(overrides)
    return argparse.Namespace(**values)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--transport", choices=("tcp", "tls"), required=True)
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--ca")
    parser.add_argument("--servername", default="sip.rig.test")
    parser.add_argument("--expires", type=int, default=60)
    status, report = attempt(parser.parse_args())
    print("\n".join(report))
    return status


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""A far end for the shapes of a call the baresip far ends do not produce: it answers a call
and then sends no media at all (neither RTP nor RTCP, as many gateways), and its answers to the
requests inside the call are chosen by the test.

usage: dialogpeer.py [--user 1003] [--password pw1003] [--host 127.0.0.1] [--port 5070]

Registers over TCP with the rig's registrar (earlier bindings of the user removed first) and
answers one INVITE with 200 and an SRTP (SDES) answer. Commands, one a line on standard input:

  reinvites CODE   answer later re-INVITEs with CODE (200 by default; 0: do not answer them)
  hold             send a re-INVITE that puts the call on hold (sendonly)
  bye              end the call
  quit             unregister and end

Events, one a line on standard output: "registered", "incoming", "answered",
"reinvite DIRECTION CODE" for each re-INVITE received and what it got (0: none),
"holding CODE" for the answer to our hold, "bye", "closed", and "done COMMAND" once a command
has been taken.
"""
import argparse
import base64
import os
import random
import re
import select
import socket
import sys

sys.dont_write_bytecode = True  # no cache beside the sources
import sipreg  # noqa: E402

DOMAIN = sipreg.DOMAIN


def token():
    return "%08x" % random.getrandbits(32)


class Message:
    def __init__(self, first, headers, body):
        self.first = first
        self.headers = headers  # list of (lower-case name, value), in order
        self.body = body

    def all(self, name):
        return [value for key, value in self.headers if key == name]

    def get(self, name, default=""):
        found = self.all(name)
        return found[0] if found else default

    @property
    def is_request(self):
        return not self.first.startswith("SIP/2.0")

    @property
    def method(self):
        return self.first.split(" ", 1)[0] if self.is_request else self.get("cseq").split()[-1]

    @property
    def code(self):
        return 0 if self.is_request else int(self.first.split(" ", 2)[1])


COMPACT = {"v": "via", "f": "from", "t": "to", "i": "call-id", "m": "contact", "l": "content-length",
           "c": "content-type"}


class Peer:
    def __init__(self, opts):
        self.opts = opts
        self.sock = socket.create_connection((opts.host, opts.port), timeout=10)
        self.sock.settimeout(None)
        self.local = self.sock.getsockname()[:2]
        self.buf = b""
        self.media = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.media.bind(("127.0.0.1", 0))
        self.reinvite_code = 200
        self.dialog = None
        self.cseq = 100

    def say(self, event):
        print(event, flush=True)

    def send(self, text):
        self.sock.sendall(text.encode("utf-8"))

    def read(self):
        """The next message, or None once the connection has closed."""
        while True:
            head_end = self.buf.find(b"\r\n\r\n")
            if head_end >= 0:
                head = self.buf[:head_end].decode("utf-8", "replace")
                lines = head.split("\r\n")
                headers = []
                for line in lines[1:]:
                    if line[:1] in (" ", "\t") and headers:
                        headers[-1] = (headers[-1][0], headers[-1][1] + " " + line.strip())
                        continue
                    name, _, value = line.partition(":")
                    name = name.strip().lower()
                    headers.append((COMPACT.get(name, name), value.strip()))
                length = int(dict(headers).get("content-length", "0"))
                if len(self.buf) >= head_end + 4 + length:
                    body = self.buf[head_end + 4:head_end + 4 + length].decode("utf-8", "replace")
                    self.buf = self.buf[head_end + 4 + length:]
                    return Message(lines[0], headers, body)
            chunk = self.sock.recv(65536)
            if not chunk:
                return None
            self.buf += chunk

    # ---- registration -------------------------------------------------------------------

    def register(self, contact, expires):
        call_id = token() + token() + "@dialogpeer"
        tag = token()
        authorization = None
        for cseq in (1, 2):
            lines = [
                "REGISTER sip:%s SIP/2.0" % DOMAIN,
                "Via: SIP/2.0/TCP %s:%d;rport;branch=z9hG4bK%s" % (self.local[0], self.local[1], token()),
                "Max-Forwards: 70",
                "From: <sip:%s@%s>;tag=%s" % (self.opts.user, DOMAIN, tag),
                "To: <sip:%s@%s>" % (self.opts.user, DOMAIN),
                "Call-ID: " + call_id,
                "CSeq: %d REGISTER" % cseq,
                "Contact: " + contact,
                "Expires: %d" % expires,
            ]
            if authorization:
                lines.append("Authorization: " + authorization)
            self.send("\r\n".join(lines + ["Content-Length: 0", "", ""]))
            reply = self.read()
            while reply is not None and (reply.is_request or reply.code < 200):
                reply = self.read()
            if reply is None:
                return 0
            if reply.code == 401 and not authorization:
                authorization = sipreg.digest(self.opts, reply.get("www-authenticate"))
                continue
            return reply.code
        return 0

    def own_contact(self):
        return "<sip:%s@%s:%d;transport=tcp>" % (self.opts.user, self.local[0], self.local[1])

    # ---- the call -----------------------------------------------------------------------

    def sdp(self, offer):
        """The answer to an offer: the first SRTP suite offered with a key of our own, PCMU, the
        direction that mirrors the offer's, and a port where nothing is ever sent from."""
        crypto = re.search(r"a=crypto:(\d+) (\S+) ", offer)
        tag, suite = (crypto.group(1), crypto.group(2)) if crypto else ("1", "AES_CM_128_HMAC_SHA1_80")
        key = base64.b64encode(os.urandom(30)).decode()
        direction = "sendrecv"
        for offered, mirrored in (("sendonly", "recvonly"), ("recvonly", "sendonly"), ("inactive", "inactive")):
            if "a=" + offered in offer:
                direction = mirrored
        return self.session(direction, "a=crypto:%s %s inline:%s\r\n" % (tag, suite, key))

    def session(self, direction, crypto):
        self.version = getattr(self, "version", 0) + 1
        port = self.media.getsockname()[1]
        return ("v=0\r\no=peer 1 %d IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
                "m=audio %d RTP/SAVP 0\r\na=rtpmap:0 PCMU/8000\r\n%sa=%s\r\n"
                % (self.version, port, crypto, direction))

    def respond(self, request, code, reason, body="", to_tag=None):
        lines = ["SIP/2.0 %d %s" % (code, reason)]
        lines += ["Via: " + via for via in request.all("via")]
        lines += ["Record-Route: " + route for route in request.all("record-route")]
        to = request.get("to")
        if to_tag and ";tag=" not in to:
            to += ";tag=" + to_tag
        lines += ["From: " + request.get("from"), "To: " + to, "Call-ID: " + request.get("call-id"),
                  "CSeq: " + request.get("cseq"), "Contact: " + self.own_contact()]
        if body:
            lines.append("Content-Type: application/sdp")
        self.send("\r\n".join(lines + ["Content-Length: %d" % len(body.encode()), "", ""]) + body)

    def on_invite(self, request):
        if self.dialog is None:
            self.say("incoming")
            tag = token()
            self.dialog = {
                "call-id": request.get("call-id"),
                "local": request.get("to") + ";tag=" + tag,
                "remote": request.get("from"),
                "target": re.search(r"<([^>]+)>", request.get("contact")).group(1),
                "routes": request.all("record-route"),
                "crypto": None,
            }
            self.respond(request, 180, "Ringing", to_tag=tag)
            answer = self.sdp(request.body)
            self.dialog["crypto"] = re.search(r"a=crypto:[^\r\n]*\r\n", answer).group(0)
            self.respond(request, 200, "OK", answer, to_tag=tag)
            self.say("answered")
            return
        direction = next((d for d in ("sendonly", "recvonly", "inactive") if "a=" + d in request.body),
                         "sendrecv")
        code = self.reinvite_code
        self.say("reinvite %s %d" % (direction, code))
        if code == 200:
            self.respond(request, 200, "OK", self.sdp(request.body))
        elif code:
            self.respond(request, code, {481: "Call/Transaction Does Not Exist",
                                         488: "Not Acceptable Here"}.get(code, "Refused"))

    def request(self, method, body=""):
        """A request inside the call, towards the client through the registrar."""
        self.cseq += 1
        dialog = self.dialog
        lines = ["%s %s SIP/2.0" % (method, dialog["target"]),
                 "Via: SIP/2.0/TCP %s:%d;rport;branch=z9hG4bK%s" % (self.local[0], self.local[1], token()),
                 "Max-Forwards: 70"]
        lines += ["Route: " + route for route in reversed(dialog["routes"])]
        lines += ["From: " + dialog["local"], "To: " + dialog["remote"], "Call-ID: " + dialog["call-id"],
                  "CSeq: %d %s" % (self.cseq, method), "Contact: " + self.own_contact()]
        if body:
            lines.append("Content-Type: application/sdp")
        self.send("\r\n".join(lines + ["Content-Length: %d" % len(body.encode()), "", ""]) + body)
        return self.cseq

    def ack(self, cseq):
        dialog = self.dialog
        lines = ["ACK %s SIP/2.0" % dialog["target"],
                 "Via: SIP/2.0/TCP %s:%d;rport;branch=z9hG4bK%s" % (self.local[0], self.local[1], token()),
                 "Max-Forwards: 70"]
        lines += ["Route: " + route for route in reversed(dialog["routes"])]
        lines += ["From: " + dialog["local"], "To: " + dialog["remote"], "Call-ID: " + dialog["call-id"],
                  "CSeq: %d ACK" % cseq, "Content-Length: 0", "", ""]
        self.send("\r\n".join(lines))

    def on_message(self, message):
        if message.is_request:
            method = message.method
            if method == "INVITE":
                self.on_invite(message)
            elif method == "ACK":
                pass
            elif method == "BYE":
                self.respond(message, 200, "OK")
                self.say("bye")
                self.dialog = None
            elif method in ("OPTIONS", "UPDATE", "INFO"):
                code = self.reinvite_code
                self.say("%s %d" % (method.lower(), code))
                if code:
                    self.respond(message, code, "OK" if code == 200 else "Refused")
            else:
                self.respond(message, 405, "Method Not Allowed")
            return
        if message.method == "INVITE" and message.code >= 200:
            cseq = int(message.get("cseq").split()[0])
            if message.code < 300:
                self.ack(cseq)
            self.say("holding %d" % message.code)

    def command(self, line):
        words = line.split()
        if not words:
            return True
        if words[0] == "reinvites":
            self.reinvite_code = int(words[1])
        elif words[0] == "hold" and self.dialog:
            self.request("INVITE", self.session("sendonly", self.dialog["crypto"]))
        elif words[0] == "bye" and self.dialog:
            self.request("BYE")
            self.dialog = None
        elif words[0] == "quit":
            return False
        return True

    def run(self):
        self.register("*", 0)
        if self.register(self.own_contact(), 300) != 200:
            self.say("not registered")
            return 1
        self.say("registered")
        stdin = sys.stdin.fileno()
        while True:
            ready, _, _ = select.select([self.sock, stdin], [], [])
            if stdin in ready:
                line = os.read(stdin, 4096).decode()
                if not line or not all(self.command(part) for part in line.splitlines()):
                    break
                for part in line.splitlines():
                    self.say("done " + part)
            if self.sock in ready:
                message = self.read_one()
                if message is False:
                    self.say("closed")
                    return 0
                while message:
                    self.on_message(message)
                    message = self.read_one(wait=False)
        self.register(self.own_contact(), 0)
        return 0

    def read_one(self, wait=True):
        """One message if one is there (reading once when asked to wait); False once closed."""
        if not wait and b"\r\n\r\n" not in self.buf:
            return None
        self.sock.setblocking(True)
        message = self.read()
        return False if message is None else message


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--user", default="1003")
    parser.add_argument("--password", default="pw1003")
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=5070)
    return Peer(parser.parse_args()).run()


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""Drives a baresip far end of the rig through its ctrl_tcp socket (netstring-framed JSON).

usage: bsctl.py --port N [--wait EVENT[,EVENT...]] [--timeout S] COMMAND [PARAMS...]
       bsctl.py --port N --wait EVENT [--timeout S]          (only wait, send nothing)
       bsctl.py --port N --hangup-all                        (end every call of the far end)

Sends the menu command (e.g. "dial sip:1000@rig.test", "hangup", "accept", "hold",
"resume", "listcalls", "reginfo"), prints the response text, then with --wait keeps
reading until one of the named events (e.g. CALL_ESTABLISHED, CALL_CLOSED) arrives and
prints it as a JSON line. Exit status: 0 ok, 1 command refused, 2 timeout or socket error.
"""
import argparse
import json
import re
import socket
import sys
import time


def frames(sock, deadline):
    """Yields decoded JSON objects from a stream of netstrings until the deadline."""
    buf = b""
    while True:
        while True:
            colon = buf.find(b":")
            if colon < 0:
                break
            size = int(buf[:colon])
            if len(buf) < colon + 1 + size + 1:
                break
            yield json.loads(buf[colon + 1:colon + 1 + size].decode("utf-8", "replace"))
            buf = buf[colon + 1 + size + 1:]
        remaining = deadline - time.monotonic()
        if remaining <= 0:
            raise TimeoutError
        sock.settimeout(remaining)
        chunk = sock.recv(4096)
        if not chunk:
            raise ConnectionError("baresip closed the control connection")
        buf += chunk


def control(port, words, wanted=(), timeout=10.0, host="127.0.0.1", answered_then=None):
    """Sends the command WORDS (may be empty) and waits for its response and for one of
    the WANTED events. ANSWERED_THEN, if given, runs once the command is answered: from
    then on the far end sends this connection its events, so what it sets off is seen.
    Returns (exit status as documented above, output lines)."""
    wanted = set(wanted)
    output = []
    deadline = time.monotonic() + timeout
    try:
        with socket.create_connection((host, port), timeout=timeout) as sock:
            token = "bsctl%d" % time.monotonic_ns()
            answered = not words
            if words:
                body = json.dumps({"command": words[0], "params": " ".join(words[1:]),
                                   "token": token}).encode("utf-8")
                sock.sendall(b"%d:%s," % (len(body), body))
            for message in frames(sock, deadline):
                if message.get("response") and message.get("token") == token:
                    answered = True
                    output.append(message.get("data", "").rstrip("\n"))
                    if not message.get("ok"):
                        return 1, output
                    if answered_then:
                        answered_then()
                elif message.get("event") and message.get("type") in wanted:
                    output.append(json.dumps(message, sort_keys=True))
                    wanted.clear()
                if answered and not wanted:
                    return 0, output
    except (OSError, TimeoutError, ConnectionError, ValueError) as error:
        return 2, output + ["bsctl: %s" % (str(error) or "timed out")]
    return 2, output


def hangup_all(port, host="127.0.0.1"):
    """Hangs up until the far end lists no call (it keeps calls up until told otherwise)."""
    for _ in range(8):
        status, lines = control(port, ["listcalls"], host=host)
        if status != 0:
            return status, lines
        active = re.search(r"Active calls \((\d+)\)", "\n".join(lines))
        if not active or active.group(1) == "0":
            return 0, ["no calls"]
        control(port, ["hangup"], ["CALL_CLOSED"], 3, host)
    return 1, ["calls remain after 8 hang-ups"]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--wait", default="")
    parser.add_argument("--timeout", type=float, default=10.0)
    parser.add_argument("--hangup-all", action="store_true")
    parser.add_argument("command", nargs="*")
    opts = parser.parse_args()
    if opts.hangup_all:
        status, output = hangup_all(opts.port, opts.host)
        print("\n".join(output))
        return status
    wanted = [name for name in opts.wait.split(",") if name]
    if not opts.command and not wanted:
        parser.error("nothing to send and nothing to wait for")
    status, output = control(opts.port, opts.command, wanted, opts.timeout, opts.host)
    print("\n".join(output))
    return status


if __name__ == "__main__":
    sys.exit(main())

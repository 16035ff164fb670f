#!/usr/bin/env python3
"""A time-stamp authority for the time-stamp client's tests.

    tsa_stand_in.py LAB_FOLDER MODE

Listens on 127.0.0.1 at a free port, prints "PORT <n>", and answers each
POST with "openssl ts -reply" under LAB_FOLDER/ts.cnf. MODE "good" answers
the request itself; "nonce" answers the request
with its nonce changed; "imprint" answers it with its digest changed.
"""
import os
import subprocess
import sys
import tempfile
from http.server import BaseHTTPRequestHandler, HTTPServer

LAB, MODE = sys.argv[1], sys.argv[2]


def run(*args):
    return subprocess.run(["openssl", *args], check=True, capture_output=True).stdout


def tlv(data, at):
    """(start of value, end of value) of the DER element at `at`."""
    length = data[at + 1]
    at += 2
    if length & 0x80:
        count = length & 0x7F
        length = int.from_bytes(data[at:at + count], "big")
        at += count
    return at, at + length


def altered(request, mode):
    """The request with its nonce ("nonce") or imprint ("imprint") changed."""
    data = bytearray(request)
    inner, _ = tlv(data, 0)
    _, after_version = tlv(data, inner)
    _, after_imprint = tlv(data, after_version)
    if mode == "imprint":
        data[after_imprint - 1] ^= 0xFF
    else:
        _, after_nonce = tlv(data, after_imprint)
        data[after_nonce - 1] ^= 0x01
    return bytes(data)


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(min(length, 1 << 20))
        with tempfile.TemporaryDirectory() as tmp:
            query = os.path.join(tmp, "q.tsq")
            with open(query, "wb") as f:
                f.write(body)
            if MODE != "good":
                with open(query, "wb") as f:
                    f.write(altered(body, MODE))
            reply = os.path.join(tmp, "r.tsr")
            run("ts", "-reply", "-config", os.path.join(LAB, "ts.cnf"), "-queryfile", query,
                "-out", reply)
            with open(reply, "rb") as f:
                answer = f.read()
        self.send_response(200)
        self.send_header("Content-Type", "application/timestamp-reply")
        self.send_header("Content-Length", str(len(answer)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(answer)


server = HTTPServer(("127.0.0.1", 0), Handler)
print("PORT %d" % server.server_port, flush=True)
server.serve_forever()

#!/usr/bin/env python3
"""An OCSP responder for the verification tests, answering through openssl.

    sg_ocsp_stand_in.py DIR

Listens on 127.0.0.1 at a free port and prints "PORT <n>". Each POSTed
request is answered by `openssl ocsp` as a responder over DIR/index.txt (an
openssl ca database), signed by DIR/ca.pem with DIR/ca.key; the index is
read per request, so certificates may be added after the start. Each
request appends one line to DIR/requests.log.
"""
import os
import subprocess
import sys
import tempfile
from http.server import BaseHTTPRequestHandler, HTTPServer

DIR = sys.argv[1]


class Handler(BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_POST(self):
        body = self.rfile.read(min(int(self.headers.get("Content-Length", "0")), 1 << 20))
        with tempfile.TemporaryDirectory() as tmp:
            req, resp = os.path.join(tmp, "req.der"), os.path.join(tmp, "resp.der")
            with open(req, "wb") as f:
                f.write(body)
            run = subprocess.run(
                ["openssl", "ocsp", "-index", os.path.join(DIR, "index.txt"),
                 "-CA", os.path.join(DIR, "ca.pem"), "-rsigner", os.path.join(DIR, "ca.pem"),
                 "-rkey", os.path.join(DIR, "ca.key"), "-reqin", req, "-respout", resp,
                 "-nmin", "60"], capture_output=True)
            answer = open(resp, "rb").read() if run.returncode == 0 and os.path.exists(resp) \
                else b""
        with open(os.path.join(DIR, "requests.log"), "a") as log:
            log.write("%d %d\n" % (len(body), len(answer)))
        if not answer:
            self.send_response(500)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        self.send_response(200)
        self.send_header("Content-Type", "application/ocsp-response")
        self.send_header("Content-Length", str(len(answer)))
        self.end_headers()
        self.wfile.write(answer)


server = HTTPServer(("127.0.0.1", 0), Handler)
print("PORT %d" % server.server_port, flush=True)
server.serve_forever()

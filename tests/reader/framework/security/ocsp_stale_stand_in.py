#!/usr/bin/env python3
"""An OCSP responder whose answers are out of date, for the OCSP check's tests.

    ocsp_stale_stand_in.py LEAF.pem ISSUER.pem ISSUER.key

Listens on 127.0.0.1 at a free port, prints "PORT <n>", and answers each
POSTed request "good" for LEAF, signed by the issuer and echoing the
request's nonce, with thisUpdate ten days and nextUpdate nine days ago.
"""
import datetime
import sys
from http.server import BaseHTTPRequestHandler, HTTPServer

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.x509 import ocsp



def load():
    """The files, read when asked for: they may be made after the start."""
    leaf = x509.load_pem_x509_certificate(open(sys.argv[1], "rb").read())
    issuer = x509.load_pem_x509_certificate(open(sys.argv[2], "rb").read())
    key = serialization.load_pem_private_key(open(sys.argv[3], "rb").read(), None)
    return leaf, issuer, key


class Handler(BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_POST(self):
        body = self.rfile.read(min(int(self.headers.get("Content-Length", "0")), 1 << 20))
        request = ocsp.load_der_ocsp_request(body)
        leaf, issuer, key = load()
        now = datetime.datetime.now(datetime.timezone.utc)
        builder = ocsp.OCSPResponseBuilder().add_response(
            cert=leaf, issuer=issuer, algorithm=hashes.SHA1(),
            cert_status=ocsp.OCSPCertStatus.GOOD,
            this_update=now - datetime.timedelta(days=10),
            next_update=now - datetime.timedelta(days=9),
            revocation_time=None, revocation_reason=None,
        ).responder_id(ocsp.OCSPResponderEncoding.HASH, issuer)
        for ext in request.extensions:
            if isinstance(ext.value, x509.OCSPNonce):
                builder = builder.add_extension(ext.value, critical=False)
        answer = builder.sign(key, hashes.SHA256()).public_bytes(serialization.Encoding.DER)
        self.send_response(200)
        self.send_header("Content-Type", "application/ocsp-response")
        self.send_header("Content-Length", str(len(answer)))
        self.end_headers()
        self.wfile.write(answer)


server = HTTPServer(("127.0.0.1", 0), Handler)
print("PORT %d" % server.server_port, flush=True)
server.serve_forever()

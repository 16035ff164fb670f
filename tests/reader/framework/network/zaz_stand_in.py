#!/usr/bin/env python3
"""A scripted stand-in for the ZAZ server, for the network client's tests.

    zaz_stand_in.py SCRIPT.json LOG.jsonl [--tls CERT KEY]

Listens on 127.0.0.1 at a free port, prints "PORT <n>" once it listens, and
answers each request by the script:

    {"routes": {"/path": ANSWER or [ANSWER, ...]}, "default": ANSWER}

A route may name the method too ("DELETE /path"); it is chosen before the
route of the path alone. A list is answered in turn, its last answer
repeating. An ANSWER holds:
    status (200), reason, headers {name: value}, body (text), body_b64,
    body_file (path), json (any value, sent as application/json),
    content_length (announced length instead of the real one; null leaves
    the header out and closes to end the body), delay (seconds before the
    answer), hang (seconds without answering, then close), close_after
    (bytes of the body sent before closing), stall_after (bytes of the body
    sent before going silent for stall seconds, default 30), drip (seconds
    between the body's bytes, sent one at a time: a transfer that keeps
    moving but takes long), drop (close without any answer), keep_body (false: the request body is counted, not
    logged or parsed; for large uploads).

An ANSWER may also act as a certificate authority's enrolment form:
    basic ("user:password": anything else is challenged with 401 and
    WWW-Authenticate Basic), ca {"cert": PEM path, "key": key path, "days"}
    (the form's CertRequest is issued with openssl x509 -req
    -copy_extensions copyall and answered as {"code": 0, "message", "cert"};
    a request openssl refuses gets code 1).

Each request is appended to LOG as one JSON line before it is answered:
method, path, query, headers (lower-case names), query_pairs and
form_pairs (urllib.parse.parse_qsl), body_size, body_md5, body_b64, and
parts (multipart/form-data parsed by email.parser: name, filename,
content_type, size, md5, b64). With "parts_dir" (a folder) in the script,
each part is also kept there as a file, numbered in arrival order, and its
entry names it ("file").

With "sntp" in the script the stand-in also answers SNTP on a UDP port of
127.0.0.1 and prints "SNTP <n>" before the PORT line:

    "sntp": REPLY or [REPLY, ...]   (in turn, the last repeating)

A REPLY holds: offset (seconds added to this clock, default 0), delay
(seconds of round trip, half before the receive time and half after the
transmit time, as a path would add), silent (no answer), bad ("short",
"mode", "stratum0", "li3", "originate": an answer with that fault),
other_port (the answer comes from another port). Each request is logged as
a line with method "SNTP": size, b64, mode, version, transmit (its transmit
time, seconds since 1970) and received (this clock when it came).
"""
import base64
import datetime
import hashlib
import json
import os
import socket
import ssl
import struct
import subprocess
import tempfile
import sys
import threading
import time
import urllib.parse
from email.parser import BytesParser
from email.policy import HTTP
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

# Bounds: the stand-in never keeps a test waiting for long.
MAX_WAIT = 30.0


class State:
    lock = threading.Lock()
    script = {}
    log_path = ""
    served = {}
    kept = 0


def answer_for(method, path):
    with State.lock:
        routes = State.script.get("routes", {})
        key = method + " " + path
        if key not in routes:
            key = path
        answer = routes.get(key, State.script.get("default", {"status": 404, "body": "no route"}))
        if isinstance(answer, list):
            index = State.served.get(key, 0)
            State.served[key] = index + 1
            answer = answer[min(index, len(answer) - 1)]
        return answer


def server_time(setup):
    """The time service's answer for this moment."""
    shift = float(setup.get("shift", 0))
    zone = datetime.timezone(datetime.timedelta(hours=float(setup.get("zone_hours", 0))))
    moment = datetime.datetime.now(datetime.timezone.utc) + datetime.timedelta(seconds=shift)
    text = "D:" + moment.astimezone(zone).strftime("%Y%m%d%H%M%S") + setup.get("suffix", "")
    return {"status": "success", "date_time": text}


def keep_part(data):
    """The part's bytes as the next numbered file of the script's parts_dir."""
    folder = State.script.get("parts_dir")
    if not folder:
        return None
    with State.lock:
        State.kept += 1
        path = os.path.join(folder, "part-%03d.bin" % State.kept)
    with open(path, "wb") as out:
        out.write(data)
    return path


def parse_parts(content_type, body):
    message = BytesParser(policy=HTTP).parsebytes(
        b"Content-Type: " + content_type.encode("latin-1") + b"\r\n\r\n" + body)
    parts = []
    if not message.is_multipart():
        return parts
    for part in message.iter_parts():
        data = part.get_payload(decode=True) or b""
        parts.append({
            "name": part.get_param("name", header="content-disposition"),
            "filename": part.get_filename(),
            "content_type": part.get_content_type(),
            "size": len(data),
            "md5": hashlib.md5(data).hexdigest(),
            "b64": base64.b64encode(data).decode("ascii") if len(data) <= 1 << 20 else "",
        })
        kept = keep_part(data)
        if kept:
            parts[-1]["file"] = kept
    return parts


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        self.handle_any()

    do_POST = do_PUT = do_DELETE = do_HEAD = do_GET

    def read_body(self, keep):
        length = int(self.headers.get("Content-Length", "0") or 0)
        digest = hashlib.md5()
        kept = bytearray()
        left = length
        while left > 0:
            chunk = self.rfile.read(min(left, 1 << 20))
            if not chunk:
                break
            left -= len(chunk)
            digest.update(chunk)
            if keep:
                kept += chunk
        return length - left, digest.hexdigest(), bytes(kept)

    def handle_any(self):
        url = urllib.parse.urlsplit(self.path)
        answer = answer_for(self.command, url.path)
        keep = answer.get("keep_body", True)
        size, md5, body = self.read_body(keep)
        entry = {
            "method": self.command,
            "path": url.path,
            "query": url.query,
            "headers": {k.lower(): v for k, v in self.headers.items()},
            "query_pairs": urllib.parse.parse_qsl(url.query, keep_blank_values=True),
            "body_size": size,
            "body_md5": md5,
        }
        content_type = self.headers.get("Content-Type", "")
        if keep:
            entry["body_b64"] = base64.b64encode(body).decode("ascii") if size <= 1 << 20 else ""
            if content_type.startswith("application/x-www-form-urlencoded"):
                entry["form_pairs"] = urllib.parse.parse_qsl(body.decode("utf-8", "replace"),
                                                             keep_blank_values=True)
            if content_type.startswith("multipart/form-data"):
                entry["parts"] = parse_parts(content_type, body)
        with State.lock:
            with open(State.log_path, "a", encoding="utf-8") as log:
                log.write(json.dumps(entry) + "\n")
        if "basic" in answer or "ca" in answer:
            answer = ca_answer(answer, self.headers, body)
        self.respond(answer)

    def respond(self, answer):
        time.sleep(min(float(answer.get("delay", 0)), MAX_WAIT))
        if answer.get("drop"):
            self.close_connection = True
            return
        if "hang" in answer:
            time.sleep(min(float(answer["hang"]), MAX_WAIT))
            self.close_connection = True
            return
        headers = dict(answer.get("headers", {}))
        if "server_time" in answer:
            answer = dict(answer, json=server_time(answer["server_time"]))
        if "json" in answer:
            body = json.dumps(answer["json"]).encode("utf-8")
            headers.setdefault("Content-Type", "application/json")
        elif "body_b64" in answer:
            body = base64.b64decode(answer["body_b64"])
        elif "body_file" in answer:
            body = None
        else:
            body = answer.get("body", "").encode("utf-8")
        size = len(body) if body is not None else _file_size(answer["body_file"])
        self.send_response_only(int(answer.get("status", 200)), answer.get("reason"))
        for name, value in headers.items():
            self.send_header(name, value)
        length = answer.get("content_length", size)
        if length is not None:
            self.send_header("Content-Length", str(length))
        self.send_header("Connection", "close")
        self.end_headers()
        self.close_connection = True
        limit = size
        for key in ("close_after", "stall_after"):
            if key in answer:
                limit = min(limit, int(answer[key]))
        if self.command != "HEAD" and "drip" in answer and body is not None:
            pause = min(float(answer["drip"]), MAX_WAIT)
            for i in range(min(limit, len(body))):
                self.wfile.write(body[i:i + 1])
                self.wfile.flush()
                time.sleep(pause)
        elif self.command != "HEAD":
            self.send_body(body, answer.get("body_file"), limit)
        self.wfile.flush()
        if "stall_after" in answer:
            time.sleep(min(float(answer.get("stall", MAX_WAIT)), MAX_WAIT))

    def send_body(self, body, path, limit):
        if body is not None:
            self.wfile.write(body[:limit])
            return
        with open(path, "rb") as source:
            left = limit
            while left > 0:
                chunk = source.read(min(left, 1 << 20))
                if not chunk:
                    break
                self.wfile.write(chunk)
                left -= len(chunk)


def basic_allowed(answer, headers):
    expected = "Basic " + base64.b64encode(answer["basic"].encode("utf-8")).decode("ascii")
    return headers.get("Authorization", "") == expected


def issue_request(ca, pem):
    """The authority's certificate for the request PEM, or (None, why)."""
    with tempfile.TemporaryDirectory() as folder:
        request = os.path.join(folder, "request.pem")
        with open(request, "w", encoding="ascii") as out:
            out.write(pem)
        done = subprocess.run(
            ["openssl", "x509", "-req", "-in", request, "-CA", ca["cert"], "-CAkey", ca["key"],
             "-copy_extensions", "copyall", "-days", str(ca.get("days", 30)), "-set_serial",
             str(int.from_bytes(os.urandom(8), "big"))],
            capture_output=True, text=True, timeout=MAX_WAIT)
        if done.returncode != 0:
            return None, done.stderr.strip()
        return done.stdout, ""


def ca_answer(answer, headers, body):
    """The enrolment form's answer: a Basic challenge, then the issued certificate."""
    if "basic" in answer and not basic_allowed(answer, headers):
        return {"status": 401, "headers": {"WWW-Authenticate": 'Basic realm="enrolment"'},
                "body": "login required"}
    if "ca" not in answer:
        return {key: value for key, value in answer.items() if key != "basic"}
    form = dict(urllib.parse.parse_qsl(body.decode("utf-8", "replace"), keep_blank_values=True))
    cert, why = issue_request(answer["ca"], form.get("CertRequest", ""))
    if cert is None:
        return {"json": {"code": 1, "message": why}}
    return {"json": {"code": 0, "message": "issued", "cert": cert}}


def _file_size(path):
    with open(path, "rb") as source:
        source.seek(0, 2)
        return source.tell()


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def handle_error(self, request, client_address):
        # Clients that give up (time-out tests) are expected.
        pass


NTP_TO_UNIX = 2208988800


def ntp_bytes(unix_seconds):
    seconds = int(unix_seconds // 1)
    fraction = int((unix_seconds - seconds) * (1 << 32)) & 0xffffffff
    return struct.pack("!II", (seconds + NTP_TO_UNIX) & 0xffffffff, fraction)


def ntp_seconds(data):
    seconds, fraction = struct.unpack("!II", data)
    return seconds - NTP_TO_UNIX + fraction / float(1 << 32)


def sntp_reply_for():
    with State.lock:
        replies = State.script.get("sntp", {})
        if isinstance(replies, list):
            index = State.served.get(" sntp", 0)
            State.served[" sntp"] = index + 1
            return replies[min(index, len(replies) - 1)] if replies else {}
        return replies


def sntp_answer(sock, request, client, received):
    reply = sntp_reply_for()
    entry = {"method": "SNTP", "size": len(request),
             "b64": base64.b64encode(request).decode("ascii"), "received": received}
    if request:
        entry["mode"] = request[0] & 7
        entry["version"] = (request[0] >> 3) & 7
    if len(request) >= 48:
        entry["transmit"] = ntp_seconds(request[40:48])
    with State.lock:
        with open(State.log_path, "a", encoding="utf-8") as log:
            log.write(json.dumps(entry) + "\n")
    if reply.get("silent") or len(request) < 48:
        return
    offset = float(reply.get("offset", 0))
    half = min(float(reply.get("delay", 0)), MAX_WAIT) / 2
    time.sleep(half)
    receive = time.time() + offset
    bad = reply.get("bad", "")
    first = (0 << 6) | (4 << 3) | 4
    if bad == "mode":
        first = (4 << 3) | 3
    elif bad == "li3":
        first = (3 << 6) | (4 << 3) | 4
    stratum = 0 if bad == "stratum0" else 2
    originate = request[40:48]
    if bad == "originate":
        originate = ntp_bytes(time.time() - 1000.0)
    transmit = time.time() + offset
    answer = (struct.pack("!BBbb", first, stratum, 6, -20) + b"\0" * 8 + b"LOCL" +
              ntp_bytes(receive) + originate + ntp_bytes(receive) + ntp_bytes(transmit))
    if bad == "short":
        answer = answer[:40]
    time.sleep(half)
    if reply.get("other_port"):
        other = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        other.bind(("127.0.0.1", 0))
        other.sendto(answer, client)
        other.close()
    else:
        sock.sendto(answer, client)


def serve_sntp(sock):
    while True:
        request, client = sock.recvfrom(2048)
        threading.Thread(target=sntp_answer, args=(sock, request, client, time.time()),
                         daemon=True).start()


def main(argv):
    if len(argv) not in (3, 6) or (len(argv) == 6 and argv[3] != "--tls"):
        sys.stderr.write(__doc__)
        return 2
    with open(argv[1], encoding="utf-8") as source:
        State.script = json.load(source)
    State.log_path = argv[2]
    open(State.log_path, "w").close()
    server = Server(("127.0.0.1", 0), Handler)
    if len(argv) == 6:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(argv[4], argv[5])
        server.socket = context.wrap_socket(server.socket, server_side=True,
                                            do_handshake_on_connect=False)
    if "sntp" in State.script:
        sntp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        sntp.bind(("127.0.0.1", 0))
        threading.Thread(target=serve_sntp, args=(sntp,), daemon=True).start()
        print("SNTP %d" % sntp.getsockname()[1], flush=True)
    print("PORT %d" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

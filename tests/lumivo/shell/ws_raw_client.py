"""A bare WebSocket client for the local servers' admission and flood tests.

ws_raw_client.py PORT ORIGIN INITS: opens ws://127.0.0.1:PORT/ with the
Origin header (none when empty), sends INITS web-channel init requests at
once, then reads until the server closes. Prints "sent" once the requests
are out, then "answers N" and "close CODE" (or "eof" without a close frame,
"reset" when the connection was reset).
Standard library only, so that it runs as any user.
"""
import base64
import os
import socket
import struct
import sys


def frame(payload):
    mask = os.urandom(4)
    body = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
    size = len(payload)
    if size < 126:
        head = struct.pack("!BB", 0x81, 0x80 | size)
    else:
        head = struct.pack("!BBH", 0x81, 0x80 | 126, size)
    return head + mask + body


def hold(port, count, seconds):
    import selectors
    import time
    sel = selectors.DefaultSelector()
    held, most, ended = set(), 0, 0
    end = time.time() + seconds
    filled = False
    while time.time() < end:
        while len(held) < count and time.time() < end:
            if filled:
                time.sleep(0.01)  # the ended ones again, at a steady pace
            try:
                s = socket.create_connection(("127.0.0.1", port), timeout=5)
            except OSError:
                ended += 1
                time.sleep(0.05)
                continue
            s.setblocking(False)
            sel.register(s, selectors.EVENT_READ)
            held.add(s)
        filled = True
        most = max(most, len(held))
        for key, _ in sel.select(timeout=0.2):
            s = key.fileobj
            try:
                if s.recv(65536):
                    continue
            except BlockingIOError:
                continue
            except OSError:
                pass
            sel.unregister(s)
            s.close()
            held.discard(s)
            ended += 1
    print("held %d ended %d" % (most, ended), flush=True)


def main():
    if sys.argv[1] == "hold":
        hold(int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4]))
        return
    port, origin, inits = int(sys.argv[1]), sys.argv[2], int(sys.argv[3])
    sock = socket.create_connection(("127.0.0.1", port), timeout=120)
    key = base64.b64encode(os.urandom(16)).decode()
    request = ("GET / HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nUpgrade: websocket\r\n"
               "Connection: Upgrade\r\nSec-WebSocket-Key: %s\r\n"
               "Sec-WebSocket-Version: 13\r\n" % (port, key))
    if origin:
        request += "Origin: %s\r\n" % origin
    sock.sendall((request + "\r\n").encode())
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = sock.recv(65536)
        if not chunk:
            print("eof", flush=True)
            return
        data += chunk
    data = data[data.index(b"\r\n\r\n") + 4:]
    if inits:
        sock.sendall(b"".join(frame(b'{"type":3,"id":%d}' % i) for i in range(inits)))
    print("sent", flush=True)
    answers = 0

    reset = False

    def fill(data, size):
        nonlocal reset
        while len(data) < size:
            try:
                chunk = sock.recv(1 << 20)
            except ConnectionResetError:
                # A server that closes with requests still unread resets the
                # connection, which may take its close frame with it.
                reset = True
                return None
            if not chunk:
                return None
            data += chunk
        return data

    while True:
        data = fill(data, 2)
        data = data and fill(data, header_size(data))
        if data:
            head = header_size(data)
            size = data[1] & 0x7F
            if size == 126:
                size = struct.unpack("!H", data[2:4])[0]
            elif size == 127:
                size = struct.unpack("!Q", data[2:10])[0]
            data = fill(data, head + size)
        if not data:
            print("answers %d" % answers)
            print("reset" if reset else "eof", flush=True)
            return
        opcode = data[0] & 0x0F
        payload = data[head:head + size]
        data = data[head + size:]
        if opcode == 0x8:
            code = struct.unpack("!H", payload[:2])[0] if len(payload) >= 2 else 1005
            print("answers %d" % answers)
            print("close %d" % code, flush=True)
            return
        if opcode == 0x1:
            answers += 1


def header_size(data):
    if len(data) < 2:
        return 2
    size = data[1] & 0x7F
    return 2 + (2 if size == 126 else 8 if size == 127 else 0) + (4 if data[1] & 0x80 else 0)


if __name__ == "__main__":
    main()

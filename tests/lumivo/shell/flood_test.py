#!/usr/bin/python3
"""The client's local ports under a flood from a program they admit (it has
the session token): the window must go on answering the page's calls, and
the client's memory must stay bounded.

    flood_test.py LUMIVO WEBCHANNEL_JS_TOOL FORM.pdf OUT_FOLDER [group...]

Groups:
  init     many connections each sending a pile of init requests and
           reading none of the answers;
  relay    large relay messages with reading and non-reading receivers, and
           one over the size limit;
  message  large channel messages, valid and invalid JSON, under and over
           the size limit; a call the channel cannot serve gets an error;
  idle     a thousand connections that are admitted (or refused) and idle;
  doors    half-open connections from another user and the same one, idle
           admitted ones, a ping flood read slowly, floods of tiny messages,
           endless empty continuations and untyped messages, each while the
           trial page itself opens its own WebSocket to both ports.

Each group has a probe: a connection of its own that calls app.get_AppTitle
over the channel. Its calls during the flood must each be answered within
a bound stated as a multiple of its own calls' time before the flood, and the
client's resident memory may grow by a bounded share of what the flood sent
or asked for. The floods are scaled down from the sizes that froze the window
for minutes, yet still far past every bound, so that they show the fault
under the sanitizers too.
"""
import asyncio
import base64
import collections
import json
import os
import re
import resource
import socket
import struct
import subprocess
import sys
import threading
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import shell_harness as H  # noqa: E402

import websockets  # noqa: E402

FAILS = []
MiB = 1024 * 1024
# The size limit of a message on both ports (the client's own figure).
MESSAGE_LIMIT = 8 * MiB
# A probe call may take this many times its time on the idle client (about a
# second on an idle machine, where the floods froze the window for tens of
# seconds), and never less than LATENCY_FLOOR seconds (the scheduler's grain
# on a loaded machine).
LATENCY_RATIO = 1000
LATENCY_FLOOR = 1.0
# Nor less than WORK_RATIO times the idle client's time for a call carrying
# WORK_BYTES (a relayed message's size). On a busy machine an empty call is
# still answered in a fraction of a millisecond, but the floods' work slows
# down with the machine: where it gets a tenth of a core, one turn of a
# relayed message takes a few tenths of a second, a probe call waits a few
# turns, and a call carrying as much takes ten times longer too. About 35 ms
# on an idle machine: there the floor stays the bound.
WORK_BYTES = 3 * MiB
WORK_RATIO = 25
# A sanitized client runs its event loop several times slower, and beside
# other tests: the floor grows with it, still under the stalls of seven
# seconds and more that the floods caused unsanitized (tens of seconds
# sanitized).
SANITIZED = os.environ.get("VX_SANITIZED") == "1"
if SANITIZED:
    LATENCY_FLOOR = 5.0


def check(cond, what):
    print(("ok   " if cond else "FAIL ") + what, flush=True)
    if not cond:
        FAILS.append(what)


# ---- a bare WebSocket client: it reads only when told to ----

def raw_open(port, token, timeout=30):
    """A connected, handshaken socket, or None when the client refused it
    before its handshake answer."""
    sock = socket.create_connection(("127.0.0.1", port), timeout=timeout)
    key = base64.b64encode(os.urandom(16)).decode()
    sock.sendall(("GET /?token=%s HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nUpgrade: websocket\r\n"
                  "Connection: Upgrade\r\nSec-WebSocket-Key: %s\r\n"
                  "Sec-WebSocket-Version: 13\r\n\r\n" % (token, port, key)).encode())
    data = b""
    try:
        while b"\r\n\r\n" not in data:
            chunk = sock.recv(4096)
            if not chunk:
                sock.close()
                return None
            data += chunk
    except OSError:
        sock.close()
        return None
    if b" 101 " not in data.split(b"\r\n", 1)[0]:
        sock.close()
        return None
    return sock


def frame(payload, opcode=0x1):
    """One masked frame; the mask is zero, so the payload goes as it is."""
    size = len(payload)
    if size < 126:
        head = struct.pack("!BB", 0x80 | opcode, 0x80 | size)
    elif size < 65536:
        head = struct.pack("!BBH", 0x80 | opcode, 0x80 | 126, size)
    else:
        head = struct.pack("!BBQ", 0x80 | opcode, 0x80 | 127, size)
    return head + b"\0\0\0\0" + payload


def read_until_close(sock, timeout):
    """Reads frames until a close frame or the end: ("close", code),
    ("reset", None), ("eof", None) or ("open", None) after `timeout`."""
    sock.settimeout(timeout)
    data = b""
    end = time.time() + timeout
    try:
        while time.time() < end:
            while len(data) >= 2:
                size = data[1] & 0x7F
                head = 2 + (2 if size == 126 else 8 if size == 127 else 0)
                if len(data) < head:
                    break
                if size == 126:
                    size = struct.unpack("!H", data[2:4])[0]
                elif size == 127:
                    size = struct.unpack("!Q", data[2:10])[0]
                if len(data) < head + size:
                    break
                if data[0] & 0x0F == 0x8:
                    payload = data[head:head + size]
                    return ("close", struct.unpack("!H", payload[:2])[0] if size >= 2 else 1005)
                data = data[head + size:]
            chunk = sock.recv(1 << 20)
            if not chunk:
                return ("eof", None)
            data += chunk
    except ConnectionResetError:
        return ("reset", None)
    except socket.timeout:
        pass
    return ("open", None)


def ends_of(socks, seconds):
    """How each socket ended within `seconds` (read all at once, what they
    hold thrown away): "ended" (closed, reset or at its end) or "open"."""
    import selectors
    sel = selectors.DefaultSelector()
    state = {}
    for s in socks:
        s.setblocking(False)
        sel.register(s, selectors.EVENT_READ)
        state[s] = "open"
    end = time.time() + seconds
    while time.time() < end and any(v == "open" for v in state.values()):
        for key, _ in sel.select(timeout=0.2):
            s = key.fileobj
            try:
                if not s.recv(1 << 20):
                    state[s] = "ended"
            except BlockingIOError:
                continue
            except OSError:
                state[s] = "ended"
            if state[s] != "open":
                sel.unregister(s)
    sel.close()
    return [state[s] for s in socks]


# ---- the probe: page calls over the channel, timed ----

class Probe:
    def __init__(self, port, token):
        self.port, self.token = port, token
        self.ws = None
        self.method = None
        self.next_id = 100

    async def open(self):
        self.ws = await websockets.connect("ws://127.0.0.1:%d/?token=%s" % (self.port, self.token),
                                          max_size=None)
        await self.ws.send(json.dumps({"type": 3, "id": 1}))
        init = json.loads(await asyncio.wait_for(self.ws.recv(), 60))
        self.method = [m[1] for m in init["data"]["app"]["methods"] if m[0] == "get_AppTitle"][0]

    async def call(self, timeout=120, carrying=0):
        """The time one call takes, or None when it was not answered; with
        `carrying`, the call has an (ignored) argument of about that many
        bytes."""
        self.next_id += 1
        wanted = self.next_id
        text = json.dumps({"type": 6, "object": "app", "method": self.method,
                           "args": ["w" * carrying] if carrying else [], "id": wanted})
        start = time.monotonic()
        await self.ws.send(text)
        try:
            while True:
                msg = json.loads(await asyncio.wait_for(self.ws.recv(), timeout))
                if msg.get("type") == 10 and msg.get("id") == wanted:
                    return time.monotonic() - start
        except (asyncio.TimeoutError, websockets.ConnectionClosed):
            return None

    async def idle_time(self, calls=20, work_calls=5):
        """The median time of a call, and of one carrying WORK_BYTES, on the
        idle client."""
        times = [await self.call() for _ in range(calls)]
        work = [await self.call(carrying=WORK_BYTES) for _ in range(work_calls)]
        answered = [t for t in times + work if t is not None]
        check(len(answered) == calls + work_calls,
              "the idle client answers the probe's calls (%d of %d)"
              % (len(answered), calls + work_calls))
        return Idle(median(times), median(work))

    async def close(self):
        await self.ws.close()


Idle = collections.namedtuple("Idle", "call work")


def median(times):
    answered = sorted(t for t in times if t is not None)
    return answered[len(answered) // 2] if answered else 0


def bound_for(idle):
    return max(LATENCY_RATIO * idle.call, WORK_RATIO * idle.work, LATENCY_FLOOR)


async def probe_during(probe, seconds, stop=None):
    """Calls for `seconds` (or until `stop` is set); the times, None for
    an unanswered call."""
    times = []
    end = time.monotonic() + seconds
    while time.monotonic() < end and not (stop and stop.is_set()):
        times.append(await probe.call())
        await asyncio.sleep(0.05)
    return times


def check_probe(times, idle, what):
    bound = bound_for(idle)
    answered = [t for t in times if t is not None]
    worst = max(answered) if answered else None
    check(bool(times) and len(answered) == len(times),
          "%s: every probe call is answered (%d of %d)" % (what, len(answered), len(times)))
    check(worst is not None and worst <= bound,
          "%s: the slowest probe call took %s s, bound %s"
          % (what, "%.3f" % worst if worst is not None else "-", said(idle)))


def said(idle):
    return ("%.3f s (the most of %d x the idle %.4f s, %d x the idle %d MiB call's %.3f s "
            "and %.1f s)" % (bound_for(idle), LATENCY_RATIO, idle.call, WORK_RATIO,
                             WORK_BYTES // MiB, idle.work, LATENCY_FLOOR))


# ---- the client's memory ----

def rss(pid):
    try:
        for line in open("/proc/%d/status" % pid):
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) * 1024
    except OSError:
        pass
    return 0


class Peak:
    """The highest resident size of a process, sampled while it runs."""

    def __init__(self, pid):
        self.pid = pid
        self.base = rss(pid)
        self.peak = self.base
        self.done = threading.Event()
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        while not self.done.wait(0.05):
            self.peak = max(self.peak, rss(self.pid))

    def stop(self):
        self.done.set()
        self.thread.join()
        return self.peak - self.base


def check_memory(growth, volume, what):
    # The client may hold a share of what the flood sent or asked for, not
    # all of it (then it holds it all, and more, and grows with the flood).
    check(growth <= volume // 4,
          "%s: the client grew by %d MiB (bound %d MiB, a quarter of the %d MiB the flood "
          "sent or asked for)" % (what, growth // MiB, volume // 4 // MiB, volume // MiB))


# ---- the groups ----

def start_client(args, name):
    lumivo, js, form, out = args
    site = H.StandIn(os.path.join(out, name + "-site"), js, form)
    page = site.origin + "/trial?" + urllib.parse.urlencode({"form": form})
    client = H.Client(lumivo, os.path.join(out, name + "-home"), settings={"server": page})
    if SANITIZED:
        # The sanitizer keeps freed blocks out of use (256 MiB by default),
        # which would read as growth: keep that small so that what the
        # client holds is what is measured.
        client.env["ASAN_OPTIONS"] = "detect_leaks=0:quarantine_size_mb=8:thread_local_quarantine_size_kb=256"
    client.start()
    ready = bool(site.wait_report("objects", 120, client.proc))
    check(ready, "%s: the client's page is up" % name)
    return site, client, ready


def output_lines(client, pattern):
    return [line for line in client.output().splitlines() if re.search(pattern, line)]


def group_init(args):
    """Connections that each send a pile of init requests (each answered
    with every object's description) and read nothing."""
    site, client, ready = start_client(args, "flood-init")
    connections, inits = 50, 100
    socks = []
    try:
        if not ready:
            return
        token = client.token()

        async def flood_and_probe():
            probe = Probe(client.channel_port, token)
            await probe.open()
            idle = await probe.idle_time()
            # The size of one answer: the flood asks the client to hold
            # that many times its requests.
            await probe.ws.send(json.dumps({"type": 3, "id": 2}))
            answer = await asyncio.wait_for(probe.ws.recv(), 60)
            peak = Peak(client.proc.pid)
            batch = b"".join(frame(b'{"type":3,"id":%d}' % i) for i in range(inits))

            def flood():
                for _ in range(connections):
                    s = raw_open(client.channel_port, token)
                    if s is not None:
                        socks.append(s)
                        s.sendall(batch)

            sender = threading.Thread(target=flood)
            sender.start()
            times = await probe_during(probe, 3)
            while sender.is_alive():
                times += await probe_during(probe, 1)
            times += await probe_during(probe, 2)
            sender.join()
            growth = peak.stop()
            await probe.close()
            return idle, times, growth, len(answer)

        idle, times, growth, answer_size = asyncio.run(flood_and_probe())
        check(len(socks) > 0, "init: the flood's connections were admitted (%d)" % len(socks))
        check_probe(times, idle, "init flood over %d connections" % connections)
        check_memory(growth, connections * inits * answer_size,
                     "init flood of %d x %d requests" % (connections, inits))
        check(client.proc.poll() is None, "init: the client runs on")
    finally:
        for s in socks:
            s.close()
        client.kill()
        site.stop()


def group_relay(args):
    """Relay messages under the limit to two reading and eight non-reading
    receivers, and one over it."""
    site, client, ready = start_client(args, "flood-relay")
    socks = []
    try:
        if not ready:
            return
        token = client.token()
        size, count = 3 * MiB, 32
        big = MESSAGE_LIMIT + MiB

        async def run():
            probe = Probe(client.channel_port, token)
            await probe.open()
            idle = await probe.idle_time()
            readers = [await websockets.connect("ws://127.0.0.1:%d/?token=%s"
                                                % (client.relay_port, token), max_size=None)
                       for _ in range(2)]
            for _ in range(8):
                socks.append(raw_open(client.relay_port, token))
            sender = raw_open(client.relay_port, token)
            await asyncio.sleep(0.5)
            peak = Peak(client.proc.pid)
            message = b"r" * size

            def send_all():
                for _ in range(count):
                    sender.sendall(frame(message))

            thread = threading.Thread(target=send_all)
            thread.start()
            stop = threading.Event()
            received = [0, 0]

            async def read(i):
                try:
                    while received[i] < count:
                        msg = await asyncio.wait_for(readers[i].recv(), 120)
                        if len(msg) == size:
                            received[i] += 1
                except (asyncio.TimeoutError, websockets.ConnectionClosed):
                    pass

            readers_done = asyncio.gather(read(0), read(1))
            times = await probe_during(probe, 4)
            while thread.is_alive():
                times += await probe_during(probe, 1)
            await readers_done
            thread.join()
            growth = peak.stop()
            # One over the limit: its sender is closed with 1009 at once.
            over = raw_open(client.relay_port, token)
            head = struct.pack("!BBQ", 0x81, 0x80 | 127, big) + b"\0\0\0\0"
            over.sendall(head)
            over_end = read_until_close(over, 20)
            over.close()
            times += await probe_during(probe, 1)
            for r in readers:
                await r.close()
            await probe.close()
            sender.close()
            return idle, times, growth, received, over_end

        idle, times, growth, received, over_end = asyncio.run(run())
        check(received == [count, count],
              "relay: both reading receivers got all %d messages of %d MiB (%s)"
              % (count, size // MiB, received))
        check_probe(times, idle, "relay of %d x %d MiB to 10 receivers" % (count, size // MiB))
        check_memory(growth, count * size * 10, "relay of %d x %d MiB" % (count, size // MiB))
        ends = ends_of(socks, 10)
        check(ends.count("open") < len(ends),
              "relay: the oldest non-reading receivers were closed (%s)"
              % {e: ends.count(e) for e in set(ends)})
        check(over_end == ("close", 1009),
              "relay: a message over %d MiB closes its sender with 1009 (%s)"
              % (MESSAGE_LIMIT // MiB, over_end))
        said = output_lines(client, r"closed \(1009\)")
        check(len(said) == 1 and len(said[0]) < 300,
              "relay: one short log line says so (%s)" % said)
        check(client.proc.poll() is None, "relay: the client runs on")
    finally:
        for s in socks:
            if s:
                s.close()
        client.kill()
        site.stop()


def group_message(args):
    """Large channel messages: valid and invalid JSON under the limit are
    handled (the invalid one warned about by its start only); over the limit
    the connection is closed with 1009 before anything is parsed. And a
    call the channel cannot serve is answered with an error."""
    site, client, ready = start_client(args, "flood-message")
    try:
        if not ready:
            return
        token = client.token()
        under = MESSAGE_LIMIT - MiB
        cases = [
            # what, payload size, valid JSON, over the limit
            ("valid JSON under the limit", under, True, False),
            ("invalid JSON under the limit", under, False, False),
            ("valid JSON over the limit", 6 * MESSAGE_LIMIT, True, True),
            ("invalid JSON over the limit", 6 * MESSAGE_LIMIT, False, True),
        ]

        def payload(size, valid, method):
            if valid:
                # A page call with a large (ignored) argument.
                head = b'{"type":6,"object":"app","method":%d,"id":9,"args":["' % method
                return head + b"m" * (size - len(head) - 3) + b'"]}'
            return b"{" + b"m" * (size - 1)

        async def run():
            probe = Probe(client.channel_port, token)
            await probe.open()
            idle = await probe.idle_time()
            results = []
            for what, size, valid, over in cases:
                out_before = len(client.output())
                peak = Peak(client.proc.pid)
                sock = raw_open(client.channel_port, token)
                body = payload(size, valid, probe.method)
                ends = []

                def send():
                    try:
                        sock.sendall(frame(body))
                    except OSError:
                        pass  # closed while sending: the limit at work

                # The end is read while the message goes: a close frame
                # comes before the rest is sent.
                ender = threading.Thread(
                    target=lambda: ends.append(read_until_close(sock, 20 if over else 4)))
                ender.start()
                thread = threading.Thread(target=send)
                thread.start()
                times = await probe_during(probe, 2.5)
                thread.join()
                ender.join()
                end = ends[0]
                times += await probe_during(probe, 0.5)
                growth = peak.stop()
                sock.close()
                results.append((what, size, over, times, end, growth,
                                len(client.output()) - out_before))
            # A call the channel cannot serve: an answer with an error.
            await probe.ws.send(json.dumps({"type": 6, "object": "nosuch", "method": 1,
                                            "args": [], "id": 77}))
            await probe.ws.send(json.dumps({"type": 6, "object": "app", "method": 99999,
                                            "args": [], "id": 78}))
            errors = {}
            try:
                while len(errors) < 2:
                    msg = json.loads(await asyncio.wait_for(probe.ws.recv(), 20))
                    if msg.get("id") in (77, 78):
                        errors[msg["id"]] = msg
            except asyncio.TimeoutError:
                pass
            await probe.close()
            return idle, results, errors

        idle, results, errors = asyncio.run(run())
        for what, size, over, times, end, growth, said in results:
            check_probe(times, idle, "a %d MiB channel message, %s" % (size // MiB, what))
            # What one message may cost is bounded by the limit, whatever
            # its size.
            check_memory(growth, 32 * min(size, MESSAGE_LIMIT), what)
            if over:
                check(end == ("close", 1009), "%s: closed with 1009 (%s)" % (what, end))
            else:
                check(end[0] == "open", "%s: the connection stays open (%s)" % (what, end))
            # The output says what happened in a line or two, not the message.
            check(said < 2000, "%s: the client's output grew by %d bytes" % (what, said))
        check(not output_lines(client, "m" * 200), "no message is copied into the output")
        check(len(output_lines(client, r"closed \(1009\)")) == 2,
              "one line for each message over the limit (%s)"
              % output_lines(client, r"closed \(1009\)"))
        for wanted, what in ((77, "an unknown object"), (78, "an unknown method")):
            msg = errors.get(wanted)
            check(msg is not None and msg.get("type") == 10 and msg.get("data") is None
                  and bool(msg.get("error")),
                  "a call of %s is answered with an error (%s)" % (what, msg))
        check(client.proc.poll() is None, "message: the client runs on")
    finally:
        client.kill()
        site.stop()


def group_idle(args):
    """A thousand connections with the token that then sit idle: the ones
    past the connection limit are refused at once, and the page's calls go
    on being answered."""
    site, client, ready = start_client(args, "flood-idle")
    socks = []
    count = 1000
    try:
        if not ready:
            return
        token = client.token()
        soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
        resource.setrlimit(resource.RLIMIT_NOFILE, (max(soft, min(hard, count + 256)), hard))

        async def run():
            probe = Probe(client.channel_port, token)
            await probe.open()
            idle = await probe.idle_time()
            peak = Peak(client.proc.pid)
            refused = []

            def connect_all():
                for _ in range(count):
                    start = time.monotonic()
                    s = raw_open(client.channel_port, token, timeout=30)
                    if s is None:
                        refused.append(time.monotonic() - start)
                    else:
                        socks.append(s)

            thread = threading.Thread(target=connect_all)
            thread.start()
            times = await probe_during(probe, 3)
            while thread.is_alive():
                times += await probe_during(probe, 1)
            thread.join()
            # The admitted ones each ask once, as a page would.
            for s in socks:
                s.sendall(frame(b'{"type":3,"id":1}'))
            times += await probe_during(probe, 3)
            growth = peak.stop()
            await probe.close()
            return idle, times, refused, growth

        idle, times, refused, growth = asyncio.run(run())
        check_probe(times, idle, "%d idle connections" % count)
        check(0 < len(socks) < count and len(socks) + len(refused) == count,
              "idle: past the limit connections are refused (%d admitted, %d refused)"
              % (len(socks), len(refused)))
        slowest = max(refused) if refused else None
        check(slowest is not None and slowest <= bound_for(idle),
              "idle: a refused connection is refused at once (slowest %s s, bound %s)"
              % (slowest, said(idle)))
        check_memory(growth, count * MiB, "%d idle connections" % count)
        check(client.proc.poll() is None, "idle: the client runs on")
    finally:
        for s in socks:
            s.close()
        client.kill()
        site.stop()


# ---- the doors: roads that kept the page out or took the client down ----

RAW_CLIENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "ws_raw_client.py")
# What all connections of a port may hold together (the client's figure):
# a road's growth may reach twice that, never the gigabytes the floods took.
HELD_BOUND = 96 * MiB
# The output a road may add: a few lines saying what happened and how often.
OUTPUT_BOUND = 64 * 1024
ROAD_SECONDS = 6


def pong_reader_socket(port, token):
    """An admitted connection with a small receive buffer (set before it
    connects, so that the window it offers stays small)."""
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    sock.settimeout(30)
    sock.connect(("127.0.0.1", port))
    key = base64.b64encode(os.urandom(16)).decode()
    sock.sendall(("GET /?token=%s HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nUpgrade: websocket\r\n"
                  "Connection: Upgrade\r\nSec-WebSocket-Key: %s\r\n"
                  "Sec-WebSocket-Version: 13\r\n\r\n" % (token, port, key)).encode())
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = sock.recv(4096)
        if not chunk:
            return None
        data += chunk
    return sock if b" 101 " in data.split(b"\r\n", 1)[0] else None


def send_for(sock, batch, seconds):
    """Sends `batch` again and again for `seconds` or until the client ends
    the connection; the bytes sent."""
    sock.settimeout(0.5)
    sent = 0
    end = time.monotonic() + seconds
    view = memoryview(batch)
    while time.monotonic() < end:
        try:
            sent += sock.send(view[sent % len(batch):])
        except socket.timeout:
            continue
        except OSError:
            break
    return sent


class Road:
    """One road: `start(client, token)` begins it (in threads or child
    processes) and returns a `finish()` that waits for its end and says
    what it saw."""

    def __init__(self, what, start):
        self.what, self.start = what, start


def road_hold(user):
    def start(client, token):
        procs = []
        for port in (client.channel_port, client.relay_port):
            cmd = ["/usr/bin/python3", RAW_CLIENT, "hold", str(port), "100", str(ROAD_SECONDS)]
            if user:
                cmd = ["runuser", "-u", user, "--"] + cmd
            procs.append(H.spawn(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT))

        def finish():
            said = [p.communicate(timeout=120)[0].decode(errors="replace").strip()
                    for p in procs]
            return " / ".join(said)
        return finish
    return start


def road_idle(client, token):
    socks = []
    for port in (client.channel_port, client.relay_port):
        for _ in range(64):
            s = raw_open(port, token)
            if s is not None:
                socks.append(s)

    def finish():
        time.sleep(ROAD_SECONDS)
        admitted = len(socks)
        for s in socks:
            s.close()
        return "%d of 128 admitted" % admitted
    return finish


def road_ping(client, token):
    sock = pong_reader_socket(client.channel_port, token)
    result = {}

    def run():
        # Pings it does not read the pongs of, then a little read every
        # half second.
        ping = frame(b"p" * 100, opcode=0x9)
        result["sent"] = send_for(sock, ping * 1000, ROAD_SECONDS)
        sock.settimeout(0.5)
        taken = 0
        end = time.monotonic() + ROAD_SECONDS
        while time.monotonic() < end:
            try:
                chunk = sock.recv(4096)
                if not chunk:
                    break
                taken += len(chunk)
            except socket.timeout:
                pass
            except OSError:
                break
            time.sleep(0.5)
        result["taken"] = taken

    thread = threading.Thread(target=run)
    thread.start()

    def finish():
        thread.join()
        sock.close()
        return "%d MiB of pings sent, %d KiB of pongs read" % (result["sent"] // MiB,
                                                              result["taken"] // 1024)
    return finish


def road_messages(payload, connections):
    def start(client, token):
        socks = [raw_open(client.channel_port, token) for _ in range(connections)]
        batch = frame(payload) * 2000
        sent = [0] * connections

        def run(i):
            sent[i] = send_for(socks[i], batch, ROAD_SECONDS)

        threads = [threading.Thread(target=run, args=(i,)) for i in range(connections)]
        for t in threads:
            t.start()

        def finish():
            for t in threads:
                t.join()
            for s in socks:
                s.close()
            return "%d MiB sent" % (sum(sent) // MiB)
        return finish
    return start


def road_continuation(client, token):
    sock = raw_open(client.channel_port, token)
    result = {}

    def run():
        # The start of a message, then empty continuations that never end it.
        first = struct.pack("!BB", 0x01, 0x81) + b"\0\0\0\0" + b"{"
        sock.sendall(first)
        empty = struct.pack("!BB", 0x00, 0x80) + b"\0\0\0\0"
        result["sent"] = send_for(sock, empty * 10000, ROAD_SECONDS)

    thread = threading.Thread(target=run)
    thread.start()

    def finish():
        thread.join()
        end = read_until_close(sock, 5)
        sock.close()
        return "%d empty frames sent, then %s" % (result["sent"] // 6, end)
    return finish


def road_untyped(client, token):
    sock = raw_open(client.channel_port, token)
    result = {}

    def run():
        head = b'{"untyped":"'
        body = head + b"u" * (MESSAGE_LIMIT - 1 - len(head) - 2) + b'"}'
        sent = 0
        try:
            for _ in range(20):
                sock.sendall(frame(body))
                sent += 1
        except OSError:
            pass
        result["sent"] = sent

    thread = threading.Thread(target=run)
    thread.start()

    def finish():
        thread.join()
        time.sleep(2)
        sock.close()
        return "%d messages of 8 MiB - 1 sent" % result["sent"]
    return finish


ROADS = [
    Road("half-open connections from another user", road_hold("nobody")),
    Road("half-open connections from the same user", road_hold("")),
    Road("64 idle admitted connections on each port", road_idle),
    Road("a ping flood read slowly", road_ping),
    Road("empty messages over 1 connection", road_messages(b"", 1)),
    Road("empty messages over 12 connections", road_messages(b"", 12)),
    Road("{} over 1 connection", road_messages(b"{}", 1)),
    Road("{} over 12 connections", road_messages(b"{}", 12)),
    Road("empty continuation fragments", road_continuation),
    Road("untyped messages of 8 MiB - 1", road_untyped),
]


def page_doors(site, client):
    """The page's own tries at each port so far: (port, ok) in order."""
    return [(r["port"], r["ok"]) for r in site.reports("door")]


def group_doors(args):
    """Roads that kept the trial page off the local ports or took the
    client's memory, time or output: through each, the probe's calls are
    answered in bound, the client's memory and output stay bounded, the
    client runs on and the page's own WebSocket still gets in on both
    ports."""
    if os.geteuid() != 0 or subprocess.run(["id", "nobody"], capture_output=True).returncode:
        # The road of another user needs root (runuser) and the user nobody.
        check(False, "doors: runs as root with the user nobody")
        return
    lumivo, js, form, out = args
    site = H.StandIn(os.path.join(out, "flood-doors-site"), js, form)
    client = H.Client(lumivo, os.path.join(out, "flood-doors-home"))
    page = site.origin + "/trial?" + urllib.parse.urlencode(
        {"form": form, "doors": "%d,%d" % (client.channel_port, client.relay_port)})
    client.write_settings({"server": page})
    if SANITIZED:
        client.env["ASAN_OPTIONS"] = ("detect_leaks=0:quarantine_size_mb=8:"
                                      "thread_local_quarantine_size_kb=256")
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (max(soft, min(hard, 4096)), hard))
    client.start()
    try:
        if not site.wait_report("objects", 120, client.proc):
            check(False, "doors: the client's page is up")
            return
        check(client.spawns == 1, "doors: the client listens on the ports the page knows")
        token = client.token()
        ports = (client.channel_port, client.relay_port)
        end = time.time() + 60
        while time.time() < end and len(page_doors(site, client)) < 2:
            time.sleep(0.2)
        check(all(ok for _, ok in page_doors(site, client)) and page_doors(site, client),
              "doors: the page's own WebSocket gets in on the idle client (%s)"
              % page_doors(site, client))

        async def run():
            probe = Probe(client.channel_port, token)
            await probe.open()
            idle = await probe.idle_time()
            seen = []
            for road in ROADS:
                out_before = len(client.output())
                doors_before = len(page_doors(site, client))
                peak = Peak(client.proc.pid)
                finish = road.start(client, token)
                done = threading.Event()
                said = []
                waiter = threading.Thread(target=lambda: (said.append(finish()), done.set()))
                waiter.start()
                times = await probe_during(probe, ROAD_SECONDS + 2, stop=done)
                while not done.is_set():
                    times += await probe_during(probe, 1, stop=done)
                waiter.join()
                # The page knocks every 2 s: one more round after the road.
                times += await probe_during(probe, 2.5)
                growth = peak.stop()
                tries = page_doors(site, client)[doors_before:]
                seen.append((road.what, times, growth, len(client.output()) - out_before,
                             tries, said[0] if said else "-"))
                if client.proc.poll() is not None:
                    break
            await probe.close()
            return idle, seen

        idle, seen = asyncio.run(run())
        for what, times, growth, output, tries, said in seen:
            print("road: %s: %s; slowest probe call %s s; growth %d MiB; output +%d bytes; "
                  "page %d of %d in" % (what, said,
                                        "%.3f" % max([t for t in times if t is not None] or [-1]),
                                        growth // MiB, output,
                                        sum(1 for _, ok in tries if ok), len(tries)),
                  flush=True)
            check_probe(times, idle, what)
            check(growth <= 2 * HELD_BOUND, "%s: the client grew by %d MiB (bound %d MiB)"
                  % (what, growth // MiB, 2 * HELD_BOUND // MiB))
            check(output <= OUTPUT_BOUND, "%s: the client's output grew by %d bytes (bound %d)"
                  % (what, output, OUTPUT_BOUND))
            check(all(port in [p for p, _ in tries] for port in ports)
                  and all(ok for _, ok in tries),
                  "%s: the page's own WebSocket gets in on both ports (%s)" % (what, tries))
        check(len(seen) == len(ROADS) and client.proc.poll() is None, "doors: the client runs on")
        check(not output_lines(client, "u" * 200),
              "doors: no line of the output quotes a message whole")
        check(bool(output_lines(client, r"refused")), "doors: the refusals are logged")
    finally:
        client.kill()
        site.stop()


GROUPS = {"init": group_init, "relay": group_relay, "message": group_message,
          "idle": group_idle, "doors": group_doors}

if __name__ == "__main__":
    if len(sys.argv) < 5:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    H.need_tool("xvfb-run")
    args = sys.argv[1:5]
    os.makedirs(args[3], exist_ok=True)
    for name in sys.argv[5:] or list(GROUPS):
        print("== %s" % name, flush=True)
        GROUPS[name](args)
    if FAILS:
        print("%d checks failed" % len(FAILS))
        sys.exit(1)
    print("all checks passed")

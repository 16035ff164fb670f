#!/usr/bin/python3
"""The page's main road through the channel object "reader", end to end under
a virtual display: a python3-websockets client on the local channel opens a
form from the stand-in server with OpenURL2 and hears documentReady; the
published document state is compared with pdfinfo, qpdf and pdfdetach; the
same URL again only activates the frame; a "file:" URL is refused; a
screenshot is taken; a 1,000-event round trip is timed beside a plain
python3-websockets echo.

    reader_road_test.py LUMIVO WEBCHANNEL_JS_TOOL FORM.pdf OUT_FOLDER

A missing tool fails.
"""
import asyncio
import json
import os
import subprocess
import sys
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import shell_harness as H  # noqa: E402

import websockets  # noqa: E402

FAILS = []
STATE = ["pageCountChanged", "currentPageChanged", "fileNameChanged", "fileURLChanged",
         "isModifiedChanged", "isAnnotModifiedChanged", "signatureCountChanged",
         "attachmentCountChanged", "fieldCountChanged"]


def check(cond, what):
    print(("ok   " if cond else "FAIL ") + what, flush=True)
    if not cond:
        FAILS.append(what)


def tool(args):
    H.need_tool(args[0])
    return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          check=True).stdout.decode(errors="replace")


def oracle_counts(form):
    pages = [l for l in tool(["pdfinfo", form]).splitlines() if l.startswith("Pages:")]
    page_count = int(pages[0].split()[1])
    acro = json.loads(tool(["qpdf", "--json", "--json-key=acroform", form]))
    names = {f["fullname"] for f in acro["acroform"]["fields"]}
    listing = tool(["pdfdetach", "-list", form]).splitlines()
    attachments = int(listing[0].split()[0]) if listing else 0
    return page_count, len(names), attachments


class Channel:
    """The channel's protocol as the page speaks it: init, calls, signals."""

    def __init__(self, ws):
        self.ws = ws
        self.next_id = 100
        self.seen = []  # ("signal", name, args) and ("props", {name: value})
        self.init = None

    async def start(self):
        self.init = await self.request({"type": 3})
        reader = self.init["reader"]
        self.methods = {}
        for name, index in reader["methods"]:
            self.methods.setdefault(name, index)
        self.signals = {name: index for name, index in reader["signals"]}
        self.signal_names = {index: name for name, index in reader["signals"] if "(" not in name}
        self.props = {p[1]: p for p in reader["properties"]}
        # A property's notify signal: [flag, signal index].
        self.notify = {p[2][1]: p[1] + "Changed" for p in reader["properties"] if p[2]}
        for name in ("documentReady", "warningMessageBox", "urlSaveSuccess", "urlSaveFailed"):
            await self.ws.send(json.dumps({"type": 7, "object": "reader",
                                           "signal": self.signals[name]}))
        await self.ws.send(json.dumps({"type": 4}))

    def prop(self, init, name):
        for p in init["reader"]["properties"]:
            if p[1] == name:
                return p[3]
        return None

    async def request(self, message, timeout=30):
        self.next_id += 1
        message = dict(message, id=self.next_id)
        await self.ws.send(json.dumps(message))
        end = time.time() + timeout
        while time.time() < end:
            reply = await self.receive(end - time.time())
            if reply is not None and reply.get("type") == 10 and reply.get("id") == self.next_id:
                return reply.get("data")
        raise SystemExit("FAIL: no answer to %s" % message)

    async def call(self, method, *args):
        return await self.request({"type": 6, "object": "reader",
                                   "method": self.methods[method], "args": list(args)})

    async def receive(self, timeout):
        try:
            text = await asyncio.wait_for(self.ws.recv(), max(timeout, 0.01))
        except asyncio.TimeoutError:
            return None
        message = json.loads(text)
        if os.environ.get("ROAD_DEBUG"):
            print("recv", text[:300], flush=True)
        if message.get("type") == 1 and message.get("object") == "reader":
            self.seen.append(("signal", self.signal_names.get(message["signal"]),
                              message.get("args")))
        elif message.get("type") == 2:
            for update in message.get("data", []):
                if update.get("object") != "reader":
                    continue
                names = [self.notify.get(int(k)) for k in update.get("signals", {})]
                self.seen.append(("props", names, update.get("properties", {})))
            await self.ws.send(json.dumps({"type": 4}))
        return message

    def copies_at(self, name):
        """The page's copies of the reader's properties when the first
        `name` event reaches it: the init answer's values, then each update
        received before the event."""
        copies = {p[1]: p[3] for p in self.init["reader"]["properties"]}
        by_index = {str(p[0]): p[1] for p in self.init["reader"]["properties"]}
        for s in self.seen:
            if s[0] == "signal" and s[1] == name:
                return copies
            if s[0] == "props":
                for index, value in s[2].items():
                    copies[by_index.get(index, index)] = value
        return None

    async def wait_signal(self, name, count=1, timeout=60):
        end = time.time() + timeout
        while time.time() < end:
            if sum(1 for s in self.seen if s[0] == "signal" and s[1] == name) >= count:
                return True
            await self.receive(end - time.time())
        return False


async def road(client, site, form, out):
    token = client.token()
    ws = await websockets.connect("ws://127.0.0.1:%d/?token=%s" % (client.channel_port, token),
                                  max_size=None)
    ch = Channel(ws)
    await ch.start()
    url = site.origin + "/crf.pdf?token=SECRET-TOKEN"
    save = site.origin + "/save"

    refused = await ch.call("OpenURL2", "file://" + form, save)
    check(refused is False, "OpenURL2 refuses a file: URL (%s)" % refused)

    started = await ch.call("OpenURL2", url, save)
    check(started is True, "OpenURL2 starts the download (%s)" % started)
    check(await ch.wait_signal("documentReady"), "documentReady reaches the page")
    # What a page's handler reads: the opened document's state, sent ahead
    # of the event even while the page is still taking in a batch.
    at_ready = ch.copies_at("documentReady") or {}
    # Let the batched property updates arrive.
    for _ in range(20):
        await ch.receive(0.1)
    updated = []
    for s in ch.seen:
        if s[0] == "props":
            updated += [n for n in s[1] if n in STATE]
    # A change made earlier (the current page as the form is first shown)
    # reaches the page in a batch of its own, ahead of the event that
    # follows it; the state refresh's last word comes in this order.
    last = {}
    for i, n in enumerate(updated):
        last[n] = i
    check(sorted(last, key=last.get) == STATE,
          "the nine state signals reach the page in order (%s)" % updated)
    now = await ch.request({"type": 3})
    pages, fields, attachments = oracle_counts(form)
    check(ch.prop(now, "pageCount") == pages,
          "pageCount %s = pdfinfo Pages %s" % (ch.prop(now, "pageCount"), pages))
    check(ch.prop(now, "fieldCount") == fields,
          "fieldCount %s = qpdf acroform fields %s" % (ch.prop(now, "fieldCount"), fields))
    check(ch.prop(now, "attachmentCount") == attachments,
          "attachmentCount %s = pdfdetach -list %s" % (ch.prop(now, "attachmentCount"),
                                                       attachments))
    check(ch.prop(now, "fileURL") == url, "fileURL is the opened URL")
    check([at_ready.get("pageCount"), at_ready.get("fileURL"), at_ready.get("fieldCount")]
          == [pages, url, fields],
          "inside documentReady the page holds pageCount, fileURL, fieldCount %s"
          % [at_ready.get("pageCount"), at_ready.get("fileURL"), at_ready.get("fieldCount")])
    check(ch.prop(now, "sURL") == save, "sURL is the save URL")
    downloads = [r for r in site.requests() if r["path"] == "/crf.pdf"]
    check(len(downloads) == 1, "one download (%d)" % len(downloads))

    # The same URL again only activates the frame.
    ready = sum(1 for s in ch.seen if s[0] == "signal" and s[1] == "documentReady")
    await ch.call("OpenURL2", url, save)
    end = time.time() + 4
    while time.time() < end:
        await ch.receive(0.2)
    downloads = [r for r in site.requests() if r["path"] == "/crf.pdf"]
    check(len(downloads) == 2, "the second open downloads (%d)" % len(downloads))
    again = sum(1 for s in ch.seen if s[0] == "signal" and s[1] == "documentReady")
    check(again == ready, "and only activates the frame: no second documentReady")

    shot = os.path.join(out, "reader_road.png")
    H.screenshot(shot)
    print("screenshot: %s" % shot, flush=True)

    # Nothing secret in the reader log.
    log = client.log_text()
    check("SECRET-TOKEN" not in log, "the URL's token is not in the log")
    check("OpenURL2(" in log, "the page's call is logged")

    # 1,000 events through the channel: FireEvent has no page call, so the
    # page asks for ExecScript round trips instead; timed beside an echo.
    t0 = time.time()
    for i in range(1000):
        await ch.call("ExecScript", "f", "[%d]" % i)
    channel_s = time.time() - t0
    await ws.close()

    async def echo(websocket, *_):
        async for m in websocket:
            await websocket.send(m)
    server = await websockets.serve(echo, "127.0.0.1", 0)
    port = server.sockets[0].getsockname()[1]
    e = await websockets.connect("ws://127.0.0.1:%d/" % port)
    t0 = time.time()
    for i in range(1000):
        await e.send(json.dumps({"type": 6, "id": i, "args": ["f", "[%d]" % i]}))
        await e.recv()
    echo_s = time.time() - t0
    await e.close()
    server.close()
    print("bench: 1000 channel calls %.3f s, 1000 echo round trips %.3f s, ratio %.2f"
          % (channel_s, echo_s, channel_s / echo_s if echo_s else 0), flush=True)


def main(lumivo, js, form, out):
    os.makedirs(out, exist_ok=True)
    for t in ("pdfinfo", "qpdf", "pdfdetach", "import"):
        H.need_tool(t)
    site = H.StandIn(os.path.join(out, "road-site"), js, form,
                     extra_routes={"/crf.pdf": {"body_file": form},
                                   "/save": {"json": {"status": "success"}}})
    page = site.origin + "/trial?" + urllib.parse.urlencode({"geom": "10,20,700,800"})
    client = H.Client(lumivo, os.path.join(out, "road-home"), settings={"server": page})
    client.start()
    try:
        objects = site.wait_report("objects", 90, client.proc)
        check(bool(objects), "the page came up with its objects")
        if objects:
            asyncio.run(road(client, site, form, out))
    finally:
        client.kill()
        site.stop()
    print("%d failure(s)" % len(FAILS))
    return 1 if FAILS else 0


if __name__ == "__main__":
    if len(sys.argv) != 5:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(main(*sys.argv[1:]))

#!/usr/bin/python3
"""The client's close sequence end to end under a virtual display: a page
from the stand-in server defines tabrix_native_app_exit(), a
python3-websockets client on the local channel opens a copy of the form in
the reader, changes a field and closes the window through "app".

- Answering page: the form is saved (qpdf --check, the value in qpdf --json)
  before the exit script's request reaches the stand-in, a second close
  during the wait is ignored, and the client ends. (That the channels list
  no object afterwards is checked in-process, zaz_browser_close_test.cpp:
  the client is gone by then.)
- Silent page: the client closes after the bound (5 s by default), logged.
- A logout (SIGTERM) with the changed form open: the client keeps the
  change in a copy the next start offers, and ends by the signal.
- Benchmark: the close sequence with a modified form beside qpdf rewriting
  the same file.

    close_test.py LUMIVO WEBCHANNEL_JS_TOOL FORM.pdf OUT_FOLDER

A missing tool fails.
"""
import asyncio
import glob
import json
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import shell_harness as H  # noqa: E402

import websockets  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
FAILS = []
VALUE = "Closewell"


def check(cond, what):
    print(("ok   " if cond else "FAIL ") + what, flush=True)
    if not cond:
        FAILS.append(what)


def text_field(form):
    acro = json.loads(subprocess.run(["qpdf", "--json", "--json-key=acroform", form],
                                     stdout=subprocess.PIPE, check=True).stdout)
    for f in acro["acroform"]["fields"]:
        if f["fieldtype"] == "/Tx" and not f["fullname"].endswith("]"):
            return f["fullname"]
    raise SystemExit("FAIL: the form has no text field")


def qpdf_value(path, field):
    acro = json.loads(subprocess.run(["qpdf", "--json", "--json-key=acroform", path],
                                     stdout=subprocess.PIPE, check=True).stdout)
    for f in acro["acroform"]["fields"]:
        if f["fullname"] == field:
            return f["value"]
    return None


def qpdf_check(path):
    return subprocess.run(["qpdf", "--check", path], stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT).returncode == 0


class Page:
    """The channel as the page speaks it."""

    def __init__(self, ws):
        self.ws = ws
        self.next_id = 100
        self.messages = []
        self.closed = False

    async def start(self):
        self.init = await self.request({"type": 3})
        await self.ws.send(json.dumps({"type": 4}))

    def method(self, obj, name):
        for n, index in self.init[obj]["methods"]:
            if n == name:
                return index
        raise SystemExit("FAIL: %s has no method %s" % (obj, name))

    async def receive(self, timeout):
        if self.closed:
            await asyncio.sleep(max(timeout, 0.01))
            return None
        try:
            text = await asyncio.wait_for(self.ws.recv(), max(timeout, 0.01))
        except asyncio.TimeoutError:
            return None
        except websockets.ConnectionClosed:
            self.closed = True
            return None
        message = json.loads(text)
        self.messages.append((time.time(), message))
        if message.get("type") == 2:
            await self.ws.send(json.dumps({"type": 4}))
        return message

    async def request(self, message, timeout=30):
        self.next_id += 1
        await self.ws.send(json.dumps(dict(message, id=self.next_id)))
        end = time.time() + timeout
        while time.time() < end:
            reply = await self.receive(end - time.time())
            if reply and reply.get("type") == 10 and reply.get("id") == self.next_id:
                return reply.get("data")
        raise SystemExit("FAIL: no answer to %s" % message)

    async def call(self, obj, name, *args):
        return await self.request({"type": 6, "object": obj, "method": self.method(obj, name),
                                   "args": list(args)})

    async def send_call(self, obj, name, *args):
        """A call whose answer is not waited for (close runs the sequence)."""
        self.next_id += 1
        await self.ws.send(json.dumps({"type": 6, "object": obj, "id": self.next_id,
                                       "method": self.method(obj, name), "args": list(args)}))


async def prepare(client, form_copy, field):
    ws = await websockets.connect("ws://127.0.0.1:%d/?token=%s" % (client.channel_port,
                                                                   client.token()),
                                  max_size=None)
    page = Page(ws)
    await page.start()
    check(sorted(page.init) == H.OBJECTS, "the channel lists the eight objects before the close")
    # Shown, so the form is drawn again after the save while the window
    # waits for the page.
    await page.call("reader", "SetVisible", True)
    await page.call("reader", "SetGeometry", 10, 20, 700, 800)
    check(await page.call("reader", "OpenFile", form_copy) is True, "the reader opens the copy")
    check(await page.call("reader", "SetFieldValue", field, VALUE) is True,
          "the page changes %s" % field)
    return page


async def drain(page, seconds):
    end = time.time() + seconds
    while time.time() < end and not page.closed:
        await page.receive(end - time.time())


def exit_requests(site):
    return [r for r in site.requests() if r["path"] == "/exit"]


def start(out, name, js, form, exit_answer, settings):
    work = os.path.join(out, name)
    shutil.rmtree(work, ignore_errors=True)
    site = H.StandIn(os.path.join(work, "site"), js, None,
                     extra_routes={"/close": {"body_file": os.path.join(HERE, "close_page.html"),
                                              "headers": {"Content-Type": "text/html"}},
                                   "/exit": exit_answer})
    copy = os.path.join(work, "form.pdf")
    shutil.copyfile(form, copy)
    client = H.Client(lumivo_path, os.path.join(work, "home"),
                      settings=dict(settings, server=site.origin + "/close"))
    client.start()
    end = time.time() + 120
    while time.time() < end and not site.reports("loaded"):
        if client.proc.poll() is not None:
            break
        time.sleep(0.2)
    if not site.reports("loaded"):
        raise SystemExit("FAIL: the close page did not load")
    if not H.wait_port(client.channel_port, 90):
        raise SystemExit("FAIL: the client's channel did not come up")
    return site, client, copy


async def answering(js, form, field, out):
    # The stand-in holds the exit request a while: the form must already be
    # saved while it does.
    site, client, copy = start(out, "close-answering", js, form, {"delay": 4, "body": "ok"},
                               {"exit_script_wait_ms": 30000})
    try:
        page = await prepare(client, copy, field)
        await page.send_call("app", "close")
        end = time.time() + 60
        while not exit_requests(site) and time.time() < end and not page.closed:
            await page.receive(0.05)
        snapshot = copy + ".at-exit.pdf"
        shutil.copyfile(copy, snapshot)
        check(bool(exit_requests(site)), "the page's exit script reached the stand-in")
        # The window keeps painting while it waits for the page.
        shot = os.path.join(out, "close_waiting.png")
        H.screenshot(shot)
        print("screenshot: %s" % shot, flush=True)
        # The window waits for the page: a second close now must not run the
        # sequence again.
        await page.send_call("app", "close")
        await drain(page, 30)
        code = client.wait(60)
        check(code == 0, "the client ended (status %s)" % code)
        check(qpdf_check(snapshot), "qpdf --check passes on the file as it was at the exit request")
        check(qpdf_value(snapshot, field) == "u:" + VALUE,
              "qpdf reads %r in %s at the exit request" % (qpdf_value(snapshot, field), field))
        output = client.output()
        check(output.count("closeEvent: closing=false-----------begin") == 1,
              "the sequence ran once")
        check(output.count("closeEvent: runJavaScript finished") == 1,
              "the exit script answered")
        check("did not answer within" not in output, "no time-out was logged")
        check(len(exit_requests(site)) == 1, "one exit request (%d)" % len(exit_requests(site)))
        check("Save()" in client.log_text(), "the save went through the page-facing Save")
    finally:
        client.kill()
        site.stop()


async def silent(js, form, field, out):
    site, client, copy = start(out, "close-silent", js, form, {"hang": 30}, {})
    try:
        page = await prepare(client, copy, field)
        t0 = time.time()
        await page.send_call("app", "close")
        await drain(page, 40)
        code = client.wait(60)
        took = time.time() - t0
        check(code == 0, "the client ended after the bound (status %s)" % code)
        check(took >= 5.0, "the page had the whole bound (%.1f s)" % took)
        output = client.output()
        check("the page's exit script did not answer within 5000 ms" in output,
              "the time-out is logged")
        check("closeEvent: runJavaScript finished" not in output, "the page never answered")
        check(len(exit_requests(site)) == 1, "one exit request")
        check(qpdf_value(copy, field) == "u:" + VALUE, "the form was saved all the same")
    finally:
        client.kill()
        site.stop()


async def logout(js, form, field, out):
    site, client, copy = start(out, "close-logout", js, form, {"body": "ok"}, {})
    try:
        await prepare(client, copy, field)
        client.proc.send_signal(signal.SIGTERM)
        code = client.wait(60)
        check(code == -signal.SIGTERM, "the client ended by the signal (status %s)" % code)
        log = client.log_text()
        check("ended by SIGTERM; keeping the unsaved changes" in log,
              "the end is logged with the keeping")
        kept = re.findall(r"unsaved changes kept in (\S+\.pdf)", log)
        check(len(kept) == 1, "one copy kept (%s)" % kept)
        for path in kept:
            check(qpdf_check(path), "qpdf --check passes on the kept copy")
            check(qpdf_value(path, field) == "u:" + VALUE,
                  "the kept copy holds the change (%r)" % qpdf_value(path, field))
            notes = glob.glob(path + ".json")
            check(len(notes) == 1 and os.path.getsize(notes[0]) > 0,
                  "the copy has the note the next start offers it by")
    finally:
        client.kill()
        site.stop()


async def bench_once(js, form, field, out, i):
    """The close request to the client's end, and qpdf rewriting the saved
    file: both a whole program run over the same form."""
    site, client, copy = start(out, "close-bench-%d" % i, js, form, {"body": "ok"}, {})
    try:
        page = await prepare(client, copy, field)
        t0 = time.time()
        await page.send_call("app", "close")
        code = client.wait(60)
        c = time.time() - t0 if code == 0 else None
        q0 = time.time()
        subprocess.run(["qpdf", copy, copy + ".rewritten.pdf"], check=True)
        q = time.time() - q0
        return c, q
    finally:
        client.kill()
        site.stop()


def main(lumivo, js, form, out):
    global lumivo_path
    lumivo_path = lumivo
    os.makedirs(out, exist_ok=True)
    for t in ("qpdf", "import"):
        H.need_tool(t)
    field = text_field(form)
    asyncio.run(answering(js, form, field, out))
    asyncio.run(silent(js, form, field, out))
    asyncio.run(logout(js, form, field, out))
    closes, saves = [], []
    for i in range(3):
        c, q = asyncio.run(bench_once(js, form, field, out, i))
        if c is not None:
            closes.append(c)
            saves.append(q)
    check(len(closes) == 3, "every benchmark client ended")
    if closes:
        c, q = statistics.median(closes), statistics.median(saves)
        print("bench: close request to the client's end with a modified form %.3f s (median of "
              "%d), qpdf rewriting the same file %.3f s, ratio %.1f"
              % (c, len(closes), q, c / q if q else 0),
              flush=True)
    print("%d failure(s)" % len(FAILS))
    return 1 if FAILS else 0


lumivo_path = None

if __name__ == "__main__":
    if len(sys.argv) != 5:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(main(*sys.argv[1:]))

#!/usr/bin/python3
"""A server form restored after a logout reaches the server when the client
is closed, end to end under a virtual display: the page (a
python3-websockets client on the local channel) gives the file's
parameters and opens the form from the stand-in server with OpenURL2; the
person Tabs into a field and types, never leaving it; SIGTERM keeps the
typing, and so does the periodic keep when the person stays in the field
past its interval (15 s) before kill -9. The next start opens the same URL: the
kept copy comes back as a changed document (the page reads isModified
true), and the window manager's close (WM_DELETE_WINDOW to the client's
window) uploads it to the save URL; qpdf reads the value in what the
stand-in received.

    restored_upload_test.py LUMIVO WEBCHANNEL_JS_TOOL FORM.pdf OUT_FOLDER

A missing tool fails.
"""
import asyncio
import base64
import json
import os
import signal
import subprocess
import sys
import time
import types
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
import shell_harness as H  # noqa: E402
from close_test import qpdf_check, qpdf_value  # noqa: E402
from reader_road_test import Channel  # noqa: E402
from vxview_person_test import wm_close  # noqa: E402

import websockets  # noqa: E402

FAILS = []
VALUE = "4321"
PARAMS = json.dumps({"project_id": "P-17", "title": "crf", "user_id": "U-5", "file_id": "F-42"})


def check(cond, what):
    print("%s: %s" % ("ok" if cond else "FAIL", what), flush=True)
    if not cond:
        FAILS.append(what)


async def open_form(client, site):
    """The page's road to the form: the channel, the file's parameters,
    OpenURL2 and documentReady. The channel and the reader's state then."""
    ws = await websockets.connect("ws://127.0.0.1:%d/?token=%s" % (client.channel_port,
                                                                   client.token()),
                                  max_size=None)
    ch = Channel(ws)
    await ch.start()
    index = ch.props["fileParams"][0]
    await ws.send(json.dumps({"type": 9, "object": "reader", "property": index,
                              "value": PARAMS}))
    started = await ch.call("OpenURL2", site.origin + "/crf.pdf", site.origin + "/save")
    check(started is True, "OpenURL2 starts the download (%s)" % started)
    check(await ch.wait_signal("documentReady"), "documentReady reaches the page")
    for _ in range(10):
        await ch.receive(0.1)
    return ch, await ch.request({"type": 3})


def start_client(lumivo, home, site, fresh):
    page = site.origin + "/trial?" + urllib.parse.urlencode({"geom": "10,20,700,800"})
    loaded = len(site.reports("objects"))
    client = H.Client(lumivo, home, settings={"server": page}, fresh=fresh)
    client.start()
    # This start's page, not the one before it.
    end = time.time() + 90
    while len(site.reports("objects")) <= loaded:
        if time.time() > end or client.proc.poll() is not None:
            raise SystemExit("FAIL: the page did not come up with its objects")
        time.sleep(0.2)
    return client


def client_windows(client):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(client.proc.pid)],
                           stdout=subprocess.PIPE, text=True).stdout.split()
    named = []
    for w in found:
        name = subprocess.run(["xdotool", "getwindowname", w], stdout=subprocess.PIPE,
                              text=True).stdout.strip()
        named.append((w, name))
    return named


def uploads(site):
    """Each PDF the stand-in received at the save URL, as bytes."""
    got = []
    for r in site.requests():
        if r["path"] != "/save":
            continue
        for part in r.get("parts") or []:
            data = base64.b64decode(part.get("b64") or "")
            if data.startswith(b"%PDF"):
                got.append(data)
        body = base64.b64decode(r.get("body_b64") or "")
        if body.startswith(b"%PDF"):
            got.append(body)
    return got


async def first_start(lumivo, home, site, sig, stay):
    client = start_client(lumivo, home, site, True)
    try:
        ch, _ = await open_form(client, site)
        await ch.ws.send(json.dumps({"type": 7, "object": "reader",
                                     "signal": ch.signals["fieldSetFocus"]}))
        # A person's typing, never left: into the reader (the page put it at
        # 10,20 in the window), Tab to a field, the value over its text.
        window = [w for w, name in client_windows(client) if name]
        check(bool(window), "the client shows its window")
        if not window:
            return None
        xdo = ["xdotool"]
        subprocess.run(xdo + ["mousemove", "--window", window[0], "360", "60", "click", "1"])
        await asyncio.sleep(0.5)
        subprocess.run(xdo + ["key", "Tab"])
        focused = None
        end = time.time() + 20
        while time.time() < end and not focused:
            await ch.receive(0.2)
            got = [s[2] for s in ch.seen if s[0] == "signal" and s[1] == "fieldSetFocus"]
            focused = got[-1][0] if got and got[-1] else None
        check(bool(focused), "Tab puts the focus on a field (%r)" % focused)
        if not focused:
            return None
        subprocess.run(xdo + ["key", "ctrl+a", "type", VALUE])
        await asyncio.sleep(stay)
        await ch.ws.close()
        client.proc.send_signal(sig)
        code = client.wait(60)
        check(code == -sig, "the client ended by the signal (status %s)" % code)
        if sig != signal.SIGKILL:
            check("keeping the unsaved changes" in client.log_text(), "the change is kept")
        return focused
    finally:
        client.kill()


async def second_start(lumivo, home, site, field, out):
    client = start_client(lumivo, home, site, False)
    try:
        ch, state = await open_form(client, site)
        log = client.log_text()
        check("Restoring auto-saved version" in log, "the kept copy is restored")
        check(ch.prop(state, "isModified") is True,
              "the page reads isModified true (%r)" % ch.prop(state, "isModified"))
        check(ch.prop(state, "fileURL") == site.origin + "/crf.pdf",
              "fileURL is the server's (%r)" % ch.prop(state, "fileURL"))
        before = len(uploads(site))
        windows = client_windows(client)
        print("windows: %r" % windows, flush=True)
        display = types.SimpleNamespace(env=os.environ)
        # The browser's own window: the one titled, not the reader's frames.
        main = [w for w, name in windows if name] or [w for w, _ in windows]
        check(bool(main), "the client shows a window")
        if main:
            wm_close(display, main[0])
        end = time.time() + 90
        while time.time() < end and client.proc.poll() is None:
            try:
                await ch.receive(0.2)
            except websockets.exceptions.ConnectionClosed:
                # The client going away.
                await asyncio.sleep(0.2)
        code = client.wait(30)
        check(code == 0, "the client ended after the close (status %s)" % code)
        sent = uploads(site)[before:]
        check(len(sent) == 1, "the close uploaded the restored form once (%d)" % len(sent))
        for i, data in enumerate(sent):
            path = os.path.join(out, "uploaded-%d.pdf" % i)
            with open(path, "wb") as f:
                f.write(data)
            check(qpdf_check(path), "qpdf --check passes on the upload")
            check(qpdf_value(path, field) == "u:" + VALUE,
                  "the upload holds %s = %s (%r)" % (field, VALUE, qpdf_value(path, field)))
    finally:
        client.kill()


def main(lumivo, js, form, out):
    out = os.path.join(out, "restored-upload")
    os.makedirs(out, exist_ok=True)
    for t in ("qpdf", "xdotool"):
        H.need_tool(t)
    site = H.StandIn(os.path.join(out, "site"), js, form,
                     extra_routes={"/crf.pdf": {"body_file": form,
                                                "headers": {"Content-Type": "application/pdf"}},
                                   "/save": {"json": {"status": "success"}}})
    # (road, how the first start ends, seconds the person stays in the field)
    roads = [("sigterm", signal.SIGTERM, 1), ("kill", signal.SIGKILL, 20)]
    try:
        for road, sig, stay in roads:
            print("road: %s" % road, flush=True)
            home = os.path.join(out, road, "home")
            field = asyncio.run(first_start(lumivo, home, site, sig, stay))
            if field:
                asyncio.run(second_start(lumivo, home, site, field, os.path.join(out, road)))
    finally:
        site.stop()
    print("%d failure(s)" % len(FAILS))
    return 1 if FAILS else 0


if __name__ == "__main__":
    if len(sys.argv) != 5:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(main(*sys.argv[1:]))

#!/usr/bin/python3
"""The client, lumivo, end to end under a virtual display: the stand-in trial
site, the page's view of the channel objects, the local WebSocket channel
and the relay as a python3-websockets client sees them, the single-instance
guard, settings, the browser folder and renderer crashes.

    shell_test.py LUMIVO WEBCHANNEL_JS_TOOL FORM.pdf OUT_FOLDER [group...]

Groups: channels, placement, settings, renderer, bench. A missing tool fails.
"""
import asyncio
import json
import os
import re
import socket
import stat
import subprocess
import sys
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import shell_harness as H  # noqa: E402

import websockets  # noqa: E402

FAILS = []


def check(cond, what):
    print(("ok   " if cond else "FAIL ") + what, flush=True)
    if not cond:
        FAILS.append(what)


def page_url(site, form, close_after=0, geom=None):
    q = {"form": form}
    if close_after:
        q["close_after"] = str(close_after)
    if geom:
        q["geom"] = geom
    return site.origin + "/trial?" + urllib.parse.urlencode(q)


# ---- WebSocket helpers (python3-websockets is the peer) ----

async def ws_open(port, token=None, origin=None):
    url = "ws://127.0.0.1:%d/" % port + ("?token=" + token if token is not None else "")
    return await websockets.connect(url, origin=origin, max_size=None)


async def recv_or_none(ws, timeout):
    try:
        return await asyncio.wait_for(ws.recv(), timeout)
    except asyncio.TimeoutError:
        return None


async def refused_code(port, token=None, origin=None):
    """The close code when the server refuses the client before answering."""
    try:
        ws = await ws_open(port, token, origin)
    except Exception as e:  # handshake refused outright
        return "handshake: %s" % type(e).__name__
    try:
        await ws.send(json.dumps({"type": 3, "id": 1}))
        while True:
            msg = await asyncio.wait_for(ws.recv(), 10)
            return "answered: %s" % msg[:60]
    except websockets.ConnectionClosed as e:
        return e.code
    except asyncio.TimeoutError:
        return "silent"
    finally:
        await ws.close()


def members_of(init_reply, name):
    obj = init_reply["data"][name]
    return {
        "methods": sorted(set(m[0] for m in obj["methods"])),
        "properties": sorted(set(p[1] for p in obj["properties"])),
        "signals": sorted(set(s[0] for s in obj["signals"])),
    }


def prop_value(init_reply, name, prop):
    for p in init_reply["data"][name]["properties"]:
        if p[1] == prop:
            return p[3]
    return None


async def channel_checks(client, site):
    token = client.token()
    ws = await ws_open(H.CHANNEL_PORT, token)
    await ws.send(json.dumps({"type": 3, "id": 1}))
    init = json.loads(await asyncio.wait_for(ws.recv(), 20))
    check(sorted(init["data"].keys()) == H.OBJECTS, "WebSocket channel lists the eight objects")
    check(prop_value(init, "app", "windowTitle") == "Lumivo trial page",
          "app.windowTitle over the WebSocket is the title the page set (same instance)")
    pinned_path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "app_members.json")
    members = members_of(init, "app")
    if os.environ.get("LUMIVO_PIN_APP_MEMBERS"):
        with open(pinned_path, "w") as f:
            json.dump(members, f, indent=1, sort_keys=True)
    pinned = json.load(open(pinned_path))
    for kind in ("methods", "properties", "signals"):
        extra = sorted(set(members[kind]) - set(pinned[kind]))
        missing = sorted(set(pinned[kind]) - set(members[kind]))
        check(not extra and not missing,
              "app's %s match the pinned list (extra %s, missing %s)" % (kind, extra, missing))
    out = json.dumps(init)
    # Frames: not an object, not JSON; the connection stays and answers.
    await ws.send("[1, 2]")
    check(await recv_or_none(ws, 1.5) is None, "a JSON array gets no answer")
    await ws.send("{")
    check(await recv_or_none(ws, 1.5) is None, "a lone brace gets no answer")
    await ws.send(json.dumps({"type": 3, "id": 7}))
    again = await recv_or_none(ws, 10)
    check(again is not None and json.loads(again).get("id") == 7,
          "the frame after the bad ones is answered")
    check(again is not None and "\n" not in again and ": " not in again[:200],
          "answers are compact")
    # Two clients, each its own answers.
    ws2 = await ws_open(H.CHANNEL_PORT, token)
    await ws.send(json.dumps({"type": 3, "id": 101}))
    await ws2.send(json.dumps({"type": 3, "id": 202}))
    a = json.loads(await asyncio.wait_for(ws.recv(), 10))
    b = json.loads(await asyncio.wait_for(ws2.recv(), 10))
    check(a["id"] == 101 and b["id"] == 202, "two clients get their own answers")
    check(await recv_or_none(ws, 1) is None and await recv_or_none(ws2, 0.5) is None,
          "and nothing of the other's")
    await ws.close()
    await ws2.close()
    # Admission.
    for label, tok, origin in [("no token", None, None), ("a wrong token", "0" * len(token), None),
                               ("a token one character short", token[:-1], None),
                               ("a foreign browser origin", None, "http://evil.example"),
                               ("a foreign origin with the token", token, "http://127.0.0.2:1")]:
        for port, server in ((H.CHANNEL_PORT, "channel"), (H.RELAY_PORT, "relay")):
            code = await refused_code(port, tok, origin)
            check(code == 1008, "%s: %s is closed with 1008 (got %s)" % (server, label, code))
    code = await refused_code(H.CHANNEL_PORT, None, site.origin)
    check(isinstance(code, str) and code.startswith("answered"),
          "channel: the trial site's own origin is answered without a token (%s)" % code)
    # Relay A, B, C.
    A = await ws_open(H.RELAY_PORT, token)
    B = await ws_open(H.RELAY_PORT, token)
    C = await ws_open(H.RELAY_PORT, token)
    await asyncio.sleep(0.3)
    await A.send("from A")
    got_b = await recv_or_none(B, 5)
    got_c = await recv_or_none(C, 5)
    check(got_b == "from A" and got_c == "from A", "relay: A's text reaches B and C")
    check(await recv_or_none(A, 1) is None and await recv_or_none(B, 0.3) is None
          and await recv_or_none(C, 0.3) is None, "relay: once each, and not back to A")
    await B.close()
    await asyncio.sleep(0.5)
    await C.send("from C")
    check(await recv_or_none(A, 5) == "from C", "relay: after B left, C's text reaches A")
    await A.send(b"\x00binary")
    check(await recv_or_none(C, 1.5) is None, "relay: binary reaches nobody")
    await A.close()
    await C.close()


async def close_over_channel(token):
    ws = await ws_open(H.CHANNEL_PORT, token)
    await ws.send(json.dumps({"type": 3, "id": 1}))
    init = json.loads(await asyncio.wait_for(ws.recv(), 20))
    index = [m[1] for m in init["data"]["app"]["methods"] if m[0] == "close"][0]
    await ws.send(json.dumps({"type": 6, "object": "app", "method": index, "args": [], "id": 2}))
    await recv_or_none(ws, 5)
    try:
        await ws.close()
    except Exception:
        pass


def listening(port):
    """Local addresses listening on the port (IPv4 and IPv6)."""
    found = []
    for path, v6 in (("/proc/net/tcp", False), ("/proc/net/tcp6", True)):
        if not os.path.exists(path):
            continue
        for line in open(path).readlines()[1:]:
            cols = line.split()
            addr, p = cols[1].split(":")
            if int(p, 16) == port and cols[3] == "0A":
                found.append(addr)
    return found


def group_channels(args):
    lumivo, js, form, out = args
    site = H.StandIn(os.path.join(out, "channels-site"), js, form)
    client = H.Client(lumivo, os.path.join(out, "channels-home"),
                      settings={"server": page_url(site, form)})
    client.start()
    try:
        objects = site.wait_report("objects", 90, client.proc)
        check(bool(objects) and sorted(objects[0]) == H.OBJECTS,
              "the page lists the eight objects (%s)" % (objects[:1],))
        opened = site.wait_report("opened", 60, client.proc)
        check(opened == [True], "reader.OpenFile opened the form (%s)" % (opened,))
        agents = [r["headers"].get("user-agent", "") for r in site.requests() if r["path"] == "/trial"]
        check(bool(agents) and re.search(r" Lumivo/1\.0 \([^()]+\)$", agents[0]) is not None,
              "the site sees a user agent ending in Lumivo/1.0 (...): %s" % agents[:1])
        check(client.read_settings().get("zoom_factor") == "1", "absent zoom is stored as 1")
        token_path = os.path.join(client.data_dir, "session_token")
        mode = stat.S_IMODE(os.stat(token_path).st_mode)
        check(mode == 0o600, "the token file is 0600 (%o)" % mode)
        check(client.token() not in client.log_text(), "the token is not in the log")
        for port in (H.CHANNEL_PORT, H.RELAY_PORT):
            addrs = listening(port)
            loop = ("0100007F", "00000000000000000000000001000000")
            check(bool(addrs) and all(a in loop for a in addrs),
                  "port %d listens on loop-back only (%s)" % (port, addrs))
        sockets = [os.path.join(client.env["TMPDIR"], n) for n in os.listdir(client.env["TMPDIR"])
                   if n.startswith("qv_zaz_client-")]
        check(len(sockets) == 1, "one single-instance socket, named per user (%s)" % sockets)
        if sockets:
            st = os.stat(sockets[0])
            check(stat.S_ISSOCK(st.st_mode) and stat.S_IMODE(st.st_mode) & 0o077 == 0,
                  "the single-instance socket is the owner's only (%o)" % stat.S_IMODE(st.st_mode))
        asyncio.run(channel_checks(client, site))
        # A second start: exit status 255, no window, no log line.
        starts = client.log_text().count("Starting Lumivo")
        second = client.run(60)
        check(second.returncode == 255, "a second start exits 255 (%d)" % second.returncode)
        check(client.log_text().count("Starting Lumivo") == starts, "and writes no log line")
        H.need_tool("xdotool")
        focus = subprocess.run(["xdotool", "getwindowfocus", "getwindowname"],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        check(focus.stdout.decode().strip() == "Lumivo trial page",
              "the first instance's window has the focus after the second start (%s)"
              % focus.stdout.decode().strip())
        asyncio.run(close_over_channel(client.token()))
        code = client.wait(60)
        check(code == 0, "closing the window over the channel ends the client with 0 (%s)" % code)
        log = client.log_text()
        check(log.find("Starting Lumivo") >= 0 and
              log.find("Terminating Lumivo") > log.find("Starting Lumivo"),
              "log.txt holds Starting Lumivo, then Terminating Lumivo")
    finally:
        client.kill()
        site.stop()


GROUPS = {"channels": group_channels}

if __name__ == "__main__":
    if len(sys.argv) < 5:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    for tool in ("xvfb-run", "import", "convert", "pdftoppm", "xdotool"):
        H.need_tool(tool)
    args = sys.argv[1:5]
    os.makedirs(args[3], exist_ok=True)
    for name in sys.argv[5:] or list(GROUPS):
        print("== %s" % name, flush=True)
        GROUPS[name](args)
    if FAILS:
        print("%d checks failed" % len(FAILS))
        sys.exit(1)
    print("all checks passed")

#!/usr/bin/python3
"""The client, lumivo, end to end under a virtual display: the stand-in trial
site, the page's view of the channel objects, the local WebSocket channel
and the relay as a python3-websockets client sees them, the single-instance
guard, settings, the browser folder and renderer crashes.

    shell_test.py LUMIVO WEBCHANNEL_JS_TOOL FORM.pdf OUT_FOLDER [group...]

Groups: channels, placement, settings, renderer, instance, defaults. A
missing tool fails. Each client has ports of its own but in "defaults", which
needs 12345 and 55857 (CTest runs it alone).
"""
import asyncio
import base64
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
    ws = await ws_open(client.channel_port, token)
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
    # The office and fingerprint objects carry their page API over the
    # channel; the transfer receivers stay out of it.
    office = members_of(init, "webOffice")
    check({"WebOpen", "WebOpenLocal", "WebSave", "WebPrint", "WebClose", "SetVisible",
           "SetGeometry", "put_SURL"} <= set(office["methods"])
          and {"urlSaveSuccess", "urlSaveFailed", "javascriptError"} <= set(office["signals"])
          and {"fileURL", "sURL", "FileType", "readOnly", "isModified"} <= set(office["properties"])
          and "DownloadSucceeded" not in office["methods"],
          "webOffice offers its page API (%s)" % office)
    finger = members_of(init, "fingerSample")
    check({"GetThumbnail", "GetFPParams", "SetFPParams", "SetUID", "Clear", "SetVisible",
           "SetGeometry"} <= set(finger["methods"]), "fingerSample offers its page API (%s)" % finger)
    thumb_index = [m[1] for m in init["data"]["fingerSample"]["methods"] if m[0] == "GetThumbnail"]
    await ws.send(json.dumps({"type": 6, "id": 8, "object": "fingerSample",
                              "method": thumb_index[0], "args": []}))
    thumb = None
    for _ in range(20):
        reply = json.loads(await asyncio.wait_for(ws.recv(), 20))
        if reply.get("id") == 8:
            thumb = reply.get("data")
            break
    png_path = os.path.join(client.home, "finger-thumbnail.png")
    with open(png_path, "wb") as f:
        f.write(base64.b64decode(thumb or ""))
    kind = subprocess.run(["identify", "-format", "%m", png_path], capture_output=True, text=True)
    check(kind.returncode == 0 and kind.stdout == "PNG",
          "fingerSample.GetThumbnail over the channel is a PNG (%s)" % kind.stdout)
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
    time.sleep(0.5)
    output = client.output()
    check("Received JSON message that is not an object" in output and "[1, 2]" in output,
          "the array is warned about")
    check("Failed to parse text message as JSON object:" in output,
          "the lone brace is warned about")
    # Two clients, each its own answers.
    ws2 = await ws_open(client.channel_port, token)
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
        for port, server in ((client.channel_port, "channel"), (client.relay_port, "relay")):
            code = await refused_code(port, tok, origin)
            check(code == 1008, "%s: %s is closed with 1008 (got %s)" % (server, label, code))
    code = await refused_code(client.channel_port, None, site.origin)
    check(isinstance(code, str) and code.startswith("answered"),
          "channel: the trial site's own origin is answered without a token (%s)" % code)
    # Relay A, B, C.
    A = await ws_open(client.relay_port, token)
    B = await ws_open(client.relay_port, token)
    C = await ws_open(client.relay_port, token)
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


async def call_app(client, calls):
    """Calls methods of "app" over the WebSocket channel, in order: a list
    of (name, args)."""
    ws = await ws_open(client.channel_port, client.token())
    try:
        await ws.send(json.dumps({"type": 3, "id": 1}))
        init = json.loads(await asyncio.wait_for(ws.recv(), 20))
        methods = {m[0]: m[1] for m in init["data"]["app"]["methods"]}
        for n, (name, args) in enumerate(calls):
            await ws.send(json.dumps({"type": 6, "object": "app", "method": methods[name],
                                      "args": args, "id": 10 + n}))
            while True:  # the answer to this call (signals may come between)
                msg = json.loads(await asyncio.wait_for(ws.recv(), 20))
                if msg.get("type") == 10 and msg.get("id") == 10 + n:
                    break
    finally:
        await ws.close()


def focused_window_name():
    focus = subprocess.run(["xdotool", "getwindowfocus", "getwindowname"],
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    return focus.stdout.decode().strip()


def focused_window_pid():
    focus = subprocess.run(["xdotool", "getwindowfocus", "getwindowpid"],
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    return focus.stdout.decode().strip()


def wait_until(cond, timeout):
    end = time.time() + timeout
    while time.time() < end:
        if cond():
            return True
        time.sleep(0.2)
    return cond()


async def close_over_channel(client, token=None):
    ws = await ws_open(client.channel_port, token or client.token())
    await ws.send(json.dumps({"type": 3, "id": 1}))
    init = json.loads(await asyncio.wait_for(ws.recv(), 20))
    index = [m[1] for m in init["data"]["app"]["methods"] if m[0] == "close"][0]
    await ws.send(json.dumps({"type": 6, "object": "app", "method": index, "args": [], "id": 2}))
    try:
        await recv_or_none(ws, 5)
        await ws.close()
    except websockets.ConnectionClosed:
        pass  # the client went while answering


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


def instance_socket(client, timeout=60):
    """The path the client's single-instance guard listens on, as it says."""
    end = time.time() + timeout
    while time.time() < end:
        found = re.search(r"SingletonApplication: listening on (\S+)", client.output())
        if found:
            return found.group(1)
        if client.proc.poll() is not None:
            return None
        time.sleep(0.2)
    return None


def check_instance_socket(client, folder):
    """The guard's socket: in `folder` when its path fits a socket address
    (107 bytes), else in the user's short folder under /tmp; the owner's
    only, in a folder nobody else may write to. Its path."""
    path = instance_socket(client)
    check(path is not None, "the single-instance guard listens (%s)" % path)
    if path is None:
        return None
    name = "qv_zaz_client-%d" % os.getuid()
    wanted = os.path.join(folder, name)
    if len(wanted.encode()) <= 107:
        check(path == wanted, "the guard's socket is %s (%s)" % (wanted, path))
    else:
        check(os.path.dirname(path) == "/tmp/lumivo-%d" % os.getuid()
              and os.path.basename(path).startswith(name + "-"),
              "with %s too long the socket is in /tmp/lumivo-%d (%s)"
              % (wanted, os.getuid(), path))
    check(len(path.encode()) <= 107, "the socket's path fits (%d bytes)" % len(path.encode()))
    st = os.lstat(path)
    check(stat.S_ISSOCK(st.st_mode) and stat.S_IMODE(st.st_mode) & 0o077 == 0,
          "the single-instance socket is the owner's only (%o)" % stat.S_IMODE(st.st_mode))
    dir_st = os.lstat(os.path.dirname(path))
    check(stat.S_ISDIR(dir_st.st_mode) and dir_st.st_uid == os.getuid()
          and stat.S_IMODE(dir_st.st_mode) & 0o022 == 0,
          "its folder is the user's own (%o)" % stat.S_IMODE(dir_st.st_mode))
    return path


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
        for port in (client.channel_port, client.relay_port):
            addrs = listening(port)
            loop = ("0100007F", "00000000000000000000000001000000")
            check(bool(addrs) and all(a in loop for a in addrs),
                  "port %d listens on loop-back only (%s)" % (port, addrs))
        check_instance_socket(client, client.env["XDG_RUNTIME_DIR"])
        asyncio.run(channel_checks(client, site))
        # The assist view: the site puts a page there, which lists the objects
        # over the assist channel.
        listed = len(site.reports("objects"))
        asyncio.run(call_app(client, [("SetAssistUrl", [site.origin + "/trial?assist=1"]),
                                      ("ShowAssistWindow", [True])]))
        check(wait_until(lambda: len(site.reports("objects")) > listed, 60),
              "the assist page reports its objects")
        assist = site.reports("objects")[listed:]
        check(bool(assist) and sorted(assist[0]) == H.OBJECTS,
              "the assist page lists the eight objects (%s)" % (assist[:1],))
        asyncio.run(call_app(client, [("ShowAssistWindow", [False])]))
        # A second start while another window has the focus: exit status 255,
        # no window, no log line, and the first instance's window comes
        # forward with the focus.
        H.need_tool("xdotool")
        H.need_tool("xmessage")
        other = H.spawn(["xmessage", "-name", "other", "-title", "other window",
                         "another program"], env=client.env)
        try:
            found = []
            check(wait_until(lambda: found.append(subprocess.run(
                ["xdotool", "search", "--name", "^other window$"], stdout=subprocess.PIPE)
                .stdout.decode().split()) or found[-1], 30), "another program's window shows")
            if found and found[-1]:
                subprocess.run(["xdotool", "windowfocus", "--sync", found[-1][0]],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
            check(wait_until(lambda: focused_window_name() == "other window", 30),
                  "the other window has the focus before the second start (%s)"
                  % focused_window_name())
            starts = client.log_text().count("Starting Lumivo")
            second = client.run(60)
            check(second.returncode == 255, "a second start exits 255 (%d)" % second.returncode)
            check(client.log_text().count("Starting Lumivo") == starts, "and writes no log line")
            # The first instance's window, or a box of its own above it.
            check(wait_until(lambda: focused_window_pid() == str(client.proc.pid), 30),
                  "the first instance has the focus after the second start (%s, pid %s)"
                  % (focused_window_name(), focused_window_pid()))
        finally:
            H.end_group(other)
        asyncio.run(close_over_channel(client))
        code = client.wait(60)
        check(code == 0, "closing the window over the channel ends the client with 0 (%s)" % code)
        log = client.log_text()
        check(log.find("Starting Lumivo") >= 0 and
              log.find("Terminating Lumivo") > log.find("Starting Lumivo"),
              "log.txt holds Starting Lumivo, then Terminating Lumivo")
    finally:
        client.kill()
        site.stop()


class Picture:
    """An RGB picture read through ImageMagick's PPM output."""

    def __init__(self, path):
        data = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True,
                              stdout=subprocess.PIPE).stdout
        magic, dims, maxval, self.px = data.split(b"\n", 3)
        self.w, self.h = map(int, dims.split())

    def at(self, x, y):
        i = (y * self.w + x) * 3
        return self.px[i], self.px[i + 1], self.px[i + 2]


BLUE = (51, 102, 204)


def find_origin(pic):
    """The page's top-left corner: its red marker."""
    for y in range(pic.h // 4):
        if pic.at(0, y) == (255, 0, 0):
            return 0, y
    return None


def settled_screen(path, timeout=90):
    """The screen once the page shows its origin marker and two screenshots
    in a row are the same (the reader has drawn its page); the last one
    after `timeout` seconds otherwise."""
    end = time.time() + timeout
    before = None
    while True:
        H.screenshot(path)
        pic = Picture(path)
        if before is not None and pic.px == before and find_origin(pic) is not None:
            return pic
        if time.time() > end:
            return pic
        before = pic.px


def non_blue_box(pic, ox, oy):
    """The bounding box of what covers the page's blue below its origin."""
    left, top, right, bottom = pic.w, pic.h, -1, -1
    for y in range(oy + 4, pic.h, 1):
        row_hit = False
        for x in range(0, pic.w, 1):
            if pic.at(x, y) != BLUE:
                row_hit = True
                left = min(left, x)
                right = max(right, x)
                break
        if row_hit:
            for x in range(pic.w - 1, left, -1):
                if pic.at(x, y) != BLUE:
                    right = max(right, x)
                    break
            top = min(top, y)
            bottom = max(bottom, y)
    return left, top, right + 1, bottom + 1


def group_placement(args):
    lumivo, js, form, out = args
    # Another program holds the channel's port: the in-page channels must
    # still work and the reader must still be placed.
    blocker = socket.socket()
    blocker.bind(("127.0.0.1", 0))
    blocker.listen(1)
    taken = blocker.getsockname()[1]
    site = H.StandIn(os.path.join(out, "placement-site"), js, form)
    client = H.Client(lumivo, os.path.join(out, "placement-home"),
                      settings={"server": page_url(site, form, geom="10,20,600,800"),
                                "zoom_factor": "1.25"},
                      ports=(taken, H.free_ports(1)[0]))
    client.start()
    try:
        objects = site.wait_report("objects", 90, client.proc)
        check(bool(objects) and sorted(objects[0]) == H.OBJECTS,
              "with the channel's port taken the page still lists the eight objects")
        check("port %d not available" % taken in client.output(),
              "the client found its channel's port taken")
        opened = site.wait_report("opened", 60, client.proc)
        check(opened == [True], "and the form opens (%s)" % (opened,))
        check(client.read_settings().get("zoom_factor") == "1.25", "a stored 1.25 is kept")
        shot = os.path.join(out, "shell-placement.png")
        pic = settled_screen(shot)
        print("screenshot (reader placed at 10, 20, 600 x 800 in page pixels, zoom 1.25): " + shot)
        origin = find_origin(pic)
        check(origin is not None, "the page's origin marker is on the screen")
        if origin:
            box = non_blue_box(pic, *origin)
            got = (box[0] - origin[0], box[1] - origin[1], box[2] - box[0], box[3] - box[1])
            check(got == (13, 25, 750, 1000),
                  "SetGeometry(10, 20, 600, 800) at 1.25 places the reader at 13, 25, "
                  "750 x 1000 (got %s)" % (got,))
            subprocess.run(["convert", shot, "-crop", "%dx%d+%d+%d" % (
                box[2] - box[0], box[3] - box[1], box[0], box[1]), "+repage",
                os.path.join(out, "reader-area.png")], check=True)
            compare_page(pic, box, form, out)
    finally:
        client.kill()
        site.stop()
        blocker.close()


def widget_boxes(form, _unused, ref):
    """Page 1's field widgets as pixel boxes of the reference picture."""
    data = json.loads(subprocess.run(["qpdf", "--json", form], check=True,
                                     stdout=subprocess.PIPE).stdout)
    objects = data.get("qpdf", [{}, {}])[1] if "qpdf" in data else data["objects"]
    page = data["pages"][0]
    mediabox = None
    pobj = objects.get("obj:" + page["object"], objects.get(page["object"], {}))
    pval = pobj.get("value", pobj)
    mediabox = pval.get("/MediaBox", [0, 0, 612, 792])
    sx = ref.w / float(mediabox[2] - mediabox[0])
    sy = ref.h / float(mediabox[3] - mediabox[1])
    boxes = []
    for f in data["acroform"]["fields"]:
        if f.get("pageposfrom1") != 1:
            continue
        ref_name = f["annotation"]["object"]
        obj = objects.get("obj:" + ref_name, objects.get(ref_name, {}))
        rect = obj.get("value", obj).get("/Rect")
        if not rect:
            continue
        x0, y0, x1, y1 = rect
        # One pixel around for the edge's anti-aliasing.
        boxes.append((int((x0 - mediabox[0]) * sx) - 1, int((mediabox[3] - y1) * sy) - 1,
                      int((x1 - mediabox[0]) * sx) + 2, int((mediabox[3] - y0) * sy) + 2))
    return boxes


def compare_page(pic, box, form, out):
    """The reader's first page against pdftoppm's page 1 at the same width,
    pixel by pixel over the part the reader shows."""
    left, top, right, bottom = box
    # The page stands on the frame's background inside a one-pixel border:
    # the first other colour on a row in the middle of the first page is the
    # border, and its last pixel of that colour the right-hand border.
    row = top + (bottom - top) // 3
    background = pic.at(left + 1, row)
    border_x = next((x for x in range(left, right) if pic.at(x, row) != background), None)
    check(border_x is not None, "the reader shows a page")
    if border_x is None:
        return
    border = pic.at(border_x, row)
    right_x = max(x for x in range(border_x + 1, right) if pic.at(x, row) == border)
    px0, width = border_x + 1, right_x - border_x - 1
    column = px0 + width // 2
    border_y = next((y for y in range(top, bottom) if pic.at(column, y) == border), None)
    check(border_y is not None, "the page's top edge is found")
    if border_y is None:
        return
    py0 = border_y + 1
    ref_base = os.path.join(out, "pdftoppm-page1")
    subprocess.run(["pdftoppm", "-f", "1", "-l", "1", "-scale-to-x", str(width), "-scale-to-y",
                    "-1", "-png", "-singlefile", form, ref_base], check=True)
    ref = Picture(ref_base + ".png")
    # The reader tints form fields (its field highlight), which pdftoppm does
    # not: the widgets' rectangles of page 1, from qpdf, are left out.
    masks = widget_boxes(form, None, ref)
    best = None
    for dy in range(-3, 4):
        for dx in range(-3, 4):
            x0, y0 = px0 + dx, py0 + dy
            w = min(ref.w, right - x0)
            h = min(ref.h, bottom - y0)
            if w <= 0 or h <= 0:
                continue
            bad = total = 0
            for y in range(0, h, 2):
                for x in range(0, w, 2):
                    if any(m[0] <= x < m[2] and m[1] <= y < m[3] for m in masks):
                        continue
                    a = pic.at(x0 + x, y0 + y)
                    b = ref.at(x, y)
                    total += 1
                    if max(abs(a[0] - b[0]), abs(a[1] - b[1]), abs(a[2] - b[2])) > 32:
                        bad += 1
            share = bad / total
            if best is None or share < best[0]:
                best = (share, dx, dy, w, h)
    share, dx, dy, w, h = best
    print("page 1 at %d, %d, %d px wide; shown %d x %d; pixels off by over 32 levels: %.2f %%"
          % (px0 + dx - left, py0 + dy - top, width, w, h, share * 100))
    check(share < 0.02, "the reader's page equals pdftoppm's within 2 %% (%.2f %%)" % (share * 100))


def group_settings(args):
    lumivo, js, form, out = args
    site = H.StandIn(os.path.join(out, "settings-site"), js, form)
    # A zoom that is no step becomes 1; the browser folder of an earlier run
    # goes before the first window when "disable-cache" is given.
    first = H.Client(lumivo, os.path.join(out, "settings-home"),
                     settings={"server": page_url(site, form), "zoom_factor": "1.3",
                               "multiple_instance": "1"}, args=["--disable-cache"])
    browser = os.path.join(first.data_dir, "browser")
    os.makedirs(browser)
    marker = os.path.join(browser, "left-over")
    open(marker, "w").write("x")
    first.start()
    second = None
    token = None
    try:
        objects = site.wait_report("objects", 90, first.proc)
        check(bool(objects), "the page of the first instance lists the objects")
        check(not os.path.exists(marker), "disable-cache removed the old browser folder")
        check(first.read_settings().get("zoom_factor") == "1", "a stored 1.3 becomes 1")
        token = first.token()
        # multiple_instance 1: a second process runs beside the first.
        second = H.Client(lumivo, first.home, fresh=False)
        second.env["TMPDIR"] = first.env["TMPDIR"]
        second.out = os.path.join(first.home, "stdout-second.txt")
        second.start()
        # The second instance's page reaching the objects marks it running.
        end = time.time() + 90
        while time.time() < end and len(site.reports("objects")) < 2 and \
                second.proc.poll() is None:
            time.sleep(0.2)
        check(len(site.reports("objects")) >= 2, "the second instance's page lists the objects")
        check(second.proc.poll() is None and first.proc.poll() is None,
              "with multiple_instance 1 both instances run")
        check(first.log_text().count("Starting Lumivo") == first.spawns + second.spawns,
              "both wrote their start line")
    finally:
        if second:
            second.kill()  # with its browser helpers
        if first.proc.poll() is None and token:
            # The second instance wrote its own token over the first's.
            asyncio.run(close_over_channel(first, token))
        code = first.wait(60)
        check(code == 0, "the first instance ends with 0 (%s)" % code)
        if code != 0:
            print("\n".join(l for l in first.output().splitlines()
                             if "has no notify signal" not in l)[-4000:])
        site.stop()
    check(not os.path.exists(browser), "disable-cache removed the browser folder after exit")
    first_start_dialog(lumivo, js, form, out)


def xdo(*args):
    return subprocess.run(["xdotool"] + [str(a) for a in args], check=True,
                          stdout=subprocess.PIPE, text=True).stdout


def first_start_dialog(lumivo, js, form, out):
    """No server stored: the client opens with System Setting; Return there
    does nothing, Save stores the typed address (configparser reads the
    store) and the window opens it."""
    import configparser
    site = H.StandIn(os.path.join(out, "first-site"), js, form)
    client = H.Client(lumivo, os.path.join(out, "first-home"))
    client.start(serving=False)  # the dialog comes before the window and its channel
    try:
        found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name",
                                "^System Setting$"], stdout=subprocess.PIPE, text=True,
                               timeout=90).stdout.split()
        check(len(found) == 1, "the first start shows the System Setting dialog")
        if len(found) != 1:
            return
        dialog = found[0]
        geo = dict(l.split("=", 1) for l in xdo("getwindowgeometry", "--shell", dialog).split())
        w, h = int(geo["WIDTH"]), int(geo["HEIGHT"])

        def click(x, y):  # a point of the designed 451 x 321 form
            xdo("mousemove", "--window", dialog, x * w // 451, y * h // 321)
            xdo("click", 1)
            time.sleep(0.5)

        click(285, 39)  # the server field
        address = page_url(site, form)
        xdo("type", "--delay", 20, address)
        xdo("key", "Return")
        time.sleep(1.5)
        check(not os.path.exists(client.settings_path) or "server" not in client.read_settings(),
              "Return in the dialog stores nothing")
        check(bool(subprocess.run(["xdotool", "search", "--onlyvisible", "--name",
                                   "^System Setting$"], stdout=subprocess.PIPE,
                                  text=True).stdout.split()), "Return leaves the dialog open")
        click(250, 286)  # Save
        objects = site.wait_report("objects", 90, client.proc)
        check(bool(objects), "after Save the window opens the typed address and its page "
              "reaches the objects")
        store = configparser.RawConfigParser()
        store.optionxform = str
        store.read(client.settings_path, encoding="utf-8")
        # Qt writes a value with characters such as '%' or '?' in double quotes.
        general = {k: (v[1:-1] if len(v) > 1 and v[0] == v[-1] == '"' else v)
                   for k, v in (store["General"].items() if store.has_section("General") else [])}
        check(general.get("server") == address, "Save stored the address as typed (%s)"
              % general.get("server"))
        check(general.get("default_font") == "Microsoft YaHei",
              "an empty font is stored as Microsoft YaHei")
        check(general.get("lang") == "zh_CN", "the language shown (Chinese) is stored")
    finally:
        client.kill()
        site.stop()


def parent_of(pid):
    try:
        return int(open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()[1])
    except OSError:
        return None


def renderer_of(pid):
    """The client's renderers: the processes its zygote forked (they keep
    the zygote's command line)."""
    procs = [int(n) for n in os.listdir("/proc") if n.isdigit()]
    zygotes = []
    for p in procs:
        try:
            cmd = open("/proc/%d/cmdline" % p, "rb").read()
        except OSError:
            continue
        if b"--type=zygote" in cmd and parent_of(p) == pid:
            zygotes.append(p)
    return [p for p in procs if parent_of(p) in zygotes]


def group_renderer(args):
    lumivo, js, form, out = args
    site = H.StandIn(os.path.join(out, "renderer-site"), js, form)
    client = H.Client(lumivo, os.path.join(out, "renderer-home"),
                      settings={"server": page_url(site, form)})
    client.start()
    try:
        check(bool(site.wait_report("objects", 90, client.proc)), "the page lists the objects")
        renderers = renderer_of(client.proc.pid)
        check(bool(renderers), "the page has a renderer process")
        for r in renderers:
            os.kill(r, 9)
        end = time.time() + 60
        while time.time() < end and len(site.reports("objects")) < 2:
            time.sleep(0.3)
        again = site.reports("objects")
        check(len(again) >= 2 and sorted(again[-1]) == H.OBJECTS,
              "after kill -9 of the renderer the page reloads and lists the eight objects")
        check(client.proc.poll() is None, "the client lives on")
    finally:
        client.kill()
        site.stop()


def group_instance(args):
    """The guard where the temporary folder's path is too long for a socket
    (and no runtime folder is set): it still keeps the client to one
    instance; and a start whose guard cannot listen does not run."""
    lumivo, js, form, out = args
    site = H.StandIn(os.path.join(out, "instance-site"), js, form)
    home = os.path.join(out, "instance-home")
    client = H.Client(lumivo, home, settings={"server": page_url(site, form)})
    deep = os.path.join(home, "tmp", *(["d" * 40] * 3))
    os.makedirs(deep)
    client.env["TMPDIR"] = deep
    del client.env["XDG_RUNTIME_DIR"]
    check(len(deep.encode()) > 108, "the temporary folder's path is %d bytes" % len(deep.encode()))
    client.start()
    path = None
    try:
        path = check_instance_socket(client, deep)
        check(bool(site.wait_report("objects", 90, client.proc)), "the page lists the objects")
        starts = client.log_text().count("Starting Lumivo")
        second = client.run(60)
        check(second.returncode == 255, "a second start exits 255 (%d)" % second.returncode)
        check(client.proc.poll() is None and client.log_text().count("Starting Lumivo") == starts,
              "and the first runs on alone")
        asyncio.run(close_over_channel(client))
        code = client.wait(60)
        check(code == 0, "the first ends with 0 (%s)" % code)
        check(path is not None and not os.path.exists(path), "its socket went with it")
        if path is None:
            return
        # Three starts at the same moment: one runs, the others hand over.
        os.remove(os.path.join(client.data_dir, "session_token"))
        racers = [subprocess.Popen([lumivo], env=client.env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL) for _ in range(3)]
        end = time.time() + 90
        while time.time() < end and sum(r.poll() is not None for r in racers) < 2:
            time.sleep(0.2)
        codes = sorted(r.poll() for r in racers if r.poll() is not None)
        running = [r for r in racers if r.poll() is None]
        check(codes == [255, 255] and len(running) == 1,
              "of three starts at once one runs and two end with 255 (%s)" % codes)
        if len(running) == 1 and H.wait_port(client.channel_port, 90):
            asyncio.run(close_over_channel(client))
            running[0].wait(60)
        for r in racers:
            if r.poll() is None:
                r.terminate()
                try:
                    r.wait(10)
                except subprocess.TimeoutExpired:
                    r.kill()
                    r.wait()
        # Every racer has ended; one ended by a signal leaves its socket
        # file, which the next start would clear. Cleared here, so that the
        # folder below takes its place.
        end = time.time() + 10
        while os.path.exists(path) and time.time() < end:
            time.sleep(0.2)
        if os.path.exists(path) and not os.path.isdir(path):
            print("note the racers left their socket file; removed")
            os.remove(path)
        # A folder in the socket's place: nothing answers there and it cannot
        # be removed, so the guard cannot listen.
        os.mkdir(path)
        starts = client.log_text().count("Starting Lumivo")
        blocked = client.run(60)
        said = blocked.stdout.decode(errors="replace")
        check(blocked.returncode == 1, "a start that cannot listen ends with 1 (%d)"
              % blocked.returncode)
        check("single-instance guard failed" in said and path in said,
              "and says why: %s" % [l for l in said.splitlines() if "guard" in l])
        check(client.log_text().count("Starting Lumivo") == starts, "before any window")
    finally:
        client.kill()
        site.stop()
        if path and os.path.isdir(path):
            os.rmdir(path)
        # The guard's socket and lock live in the user's shared folder under
        # /tmp here: a racer ended by a signal leaves them, and the next run
        # must not find them.
        for left in ([path, path + ".lock"] if path else []):
            if os.path.exists(left) and not os.path.isdir(left):
                os.remove(left)


async def relay_passes(port, token):
    """True when a text from one relay client reaches another."""
    a = await ws_open(port, token)
    b = await ws_open(port, token)
    try:
        await asyncio.sleep(0.3)
        await a.send("defaults")
        return await recv_or_none(b, 5) == "defaults"
    finally:
        await a.close()
        await b.close()


def group_defaults(args):
    """With nothing set the client serves 12345 and 55857. Another program
    holding one of them is said, and the client must then have tried it."""
    lumivo, js, form, out = args
    site = H.StandIn(os.path.join(out, "defaults-site"), js, form)
    client = H.Client(lumivo, os.path.join(out, "defaults-home"),
                      settings={"server": page_url(site, form)}, ports="default")
    client.start()
    ours = False
    try:
        check(bool(site.wait_report("objects", 90, client.proc)), "the page lists the objects")
        for port in (H.DEFAULT_CHANNEL_PORT, H.DEFAULT_RELAY_PORT):
            end = time.time() + 60
            said = None
            while said is None and time.time() < end and client.proc.poll() is None:
                text = client.output()
                if "listening on port %d" % port in text:
                    said = "listening"
                elif "port %d not available" % port in text:
                    said = "taken"
                else:
                    time.sleep(0.2)
            check(said is not None, "the client tried port %d (%s)" % (port, said))
            if said == "taken":
                print("note: port %d is in use by another program: the client tried it and "
                      "runs on without it" % port, flush=True)
                check(bool(listening(port)), "something else listens on %d" % port)
            elif port == H.DEFAULT_CHANNEL_PORT:
                init = asyncio.run(H.channel_init("ws://127.0.0.1:%d/?token=%s"
                                                  % (port, client.token())))
                ours = sorted(init["data"].keys()) == H.OBJECTS
                check(ours, "the channel on %d is this client's" % port)
            elif said == "listening":
                check(asyncio.run(relay_passes(port, client.token())),
                      "the relay on %d is this client's" % port)
        check(client.proc.poll() is None, "the client runs")
        if ours:
            asyncio.run(close_over_channel(client))
            check(client.wait(60) == 0, "and ends with 0")
    finally:
        client.kill()
        site.stop()


GROUPS = {"channels": group_channels, "placement": group_placement,
          "settings": group_settings, "renderer": group_renderer, "instance": group_instance,
          "defaults": group_defaults}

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

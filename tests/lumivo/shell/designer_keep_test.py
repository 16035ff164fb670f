#!/usr/bin/python3
"""The designer's edits in the client survive its end, beside the reader's
cases of close_test.py: a page on the stand-in drives "config" over the
local channel and changes a template (ConfuseFields renames every field).

- SIGTERM with a template opened by URL: the change is kept in an auto-save
  copy (qpdf reads the new names), and the next start's OpenURL of the same
  template asks (screenshot) and, on Yes, gives the template back modified.
- kill -9 with a local template left changed past the keep interval: the
  periodic copy is there (qpdf reads the new names), and the next start's
  OpenFile of the same file asks and gives the file back modified.

    designer_keep_test.py LUMIVO WEBCHANNEL_JS_TOOL FORM.pdf OUT_FOLDER

A missing tool fails.
"""
import asyncio
import glob
import json
import os
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import close_test as C  # noqa: E402
import shell_harness as H  # noqa: E402

import websockets  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
# The reader's close cases' reporting, shared.
FAILS = C.FAILS
check = C.check


def qpdf_names(path):
    r = subprocess.run(["qpdf", "--json", "--json-key=acroform", path], stdout=subprocess.PIPE)
    if r.returncode not in (0, 3):
        return []
    return [f["fullname"] for f in json.loads(r.stdout)["acroform"]["fields"]]


def make_site(out, name, js, form):
    return H.StandIn(os.path.join(out, name, "site"), js, None,
                     extra_routes={"/close": {"body_file": os.path.join(HERE, "close_page.html"),
                                              "headers": {"Content-Type": "text/html"}},
                                   "/exit": {"body": "ok"},
                                   "/template.pdf": {"body_file": form,
                                                     "headers": {"Content-Type":
                                                                 "application/pdf"}}})


def start_client(out, name, site, fresh=True):
    """A client on the site's page; a second one (fresh False) keeps the
    first one's home, as the next start does."""
    loaded = len(site.reports("loaded"))
    client = H.Client(lumivo_path, os.path.join(out, name, "home"), fresh=fresh,
                      settings={"server": site.origin + "/close"})
    client.start()
    end = time.time() + 120
    while (time.time() < end and len(site.reports("loaded")) <= loaded and
           client.proc.poll() is None):
        time.sleep(0.2)
    if len(site.reports("loaded")) <= loaded or not H.wait_port(client.channel_port, 90):
        raise SystemExit("FAIL: the client did not come up")
    return client


async def connect(client):
    ws = await websockets.connect("ws://127.0.0.1:%d/?token=%s" % (client.channel_port,
                                                                   client.token()),
                                  max_size=None)
    page = C.Page(ws)
    await page.start()
    await page.call("config", "SetVisible", True)
    await page.call("config", "SetGeometry", 10, 20, 900, 700)
    return page


async def wait_ready(page, seconds):
    """True once the designer holds a template with fields (the page's
    documentReady is a signal it would connect to first)."""
    end = time.time() + seconds
    while time.time() < end:
        names = await page.call("config", "GetAllFieldNames")
        if names and json.loads(names):
            return True
        await page.receive(0.3)
    return False


def answer_question(client, shot):
    """The kept-changes question: a new window of the client; its picture,
    then Return (Yes is the default)."""
    end = time.time() + 60
    while time.time() < end:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid",
                                str(client.proc.pid), "--name", "^$|."],
                               stdout=subprocess.PIPE, text=True).stdout.split()
        for w in found:
            geo = subprocess.run(["xdotool", "getwindowgeometry", w], stdout=subprocess.PIPE,
                                 text=True).stdout
            if "Geometry:" in geo:
                size = geo.split("Geometry:")[1].split()[0]
                width, height = (int(v) for v in size.split("x"))
                if 150 < width < 900 and 80 < height < 500:
                    subprocess.run(["xdotool", "windowfocus", "--sync", w])
                    H.screenshot(shot)
                    subprocess.run(["xdotool", "key", "--window", w, "Return"])
                    time.sleep(0.3)
                    subprocess.run(["xdotool", "key", "Return"])
                    return True
        time.sleep(0.3)
    return False


async def by_url(js, form, out):
    site = make_site(out, "designer-sigterm", js, form)
    url = site.origin + "/template.pdf"
    try:
        client = start_client(out, "designer-sigterm", site)
        try:
            page = await connect(client)
            check(await page.call("config", "OpenURL", url) is True, "the designer opens the URL")
            check(await wait_ready(page, 60), "the template is ready")
            before = json.loads(await page.call("config", "GetAllFieldNames"))
            await page.call("config", "ConfuseFields")
            after = json.loads(await page.call("config", "GetAllFieldNames"))
            check(after != before, "ConfuseFields renamed the fields")
            client.proc.send_signal(signal.SIGTERM)
            code = client.wait(60)
            check(code == -signal.SIGTERM, "the client ended by the signal (status %s)" % code)
            log = client.log_text()
            check("unsaved changes kept in " + url in log, "the rescue kept the template")
            check("could not be kept" not in log, "nothing could not be kept")
            copies = glob.glob(os.path.join(client.data_dir, "auto_save", "template-*", "*.pdf"))
            check(len(copies) == 1, "one auto-save copy of the template (%s)" % copies)
            for c in copies:
                check(sorted(qpdf_names(c)) == sorted(after),
                      "qpdf reads the new names in the copy")
        finally:
            client.kill()
        # The next start: asked, Yes, the template comes back changed.
        client = start_client(out, "designer-sigterm", site, fresh=False)
        try:
            page = await connect(client)
            check(await page.call("config", "OpenURL", url) is True, "opened again")
            shot = os.path.join(out, "designer_kept_url_question.png")
            check(answer_question(client, shot), "the kept changes are offered (%s)" % shot)
            check(await wait_ready(page, 60), "the template is ready")
            names = json.loads(await page.call("config", "GetAllFieldNames"))
            check(sorted(names) == sorted(after), "the template comes back with the changes")
        finally:
            client.kill()
    finally:
        site.stop()


async def local(js, form, out):
    site = make_site(out, "designer-kill", js, form)
    copy = os.path.join(out, "designer-kill", "template.pdf")
    shutil.copyfile(form, copy)
    untouched = qpdf_names(copy)
    try:
        client = start_client(out, "designer-kill", site)
        try:
            page = await connect(client)
            check(await page.call("config", "OpenFile", copy) is True,
                  "the designer opens the file")
            before = json.loads(await page.call("config", "GetAllFieldNames"))
            await page.call("config", "ConfuseFields")
            after = json.loads(await page.call("config", "GetAllFieldNames"))
            check(after != before, "ConfuseFields renamed the fields")
            kept = []
            end = time.time() + 40
            while time.time() < end and not kept:
                await page.receive(1)
                kept = glob.glob(os.path.join(client.data_dir, "auto_save", "local", "*.pdf"))
            check(len(kept) == 1, "the periodic copy is kept within the interval (%s)" % kept)
            client.proc.send_signal(signal.SIGKILL)
            client.wait(30)
            for k in kept:
                check(os.path.exists(k + ".json"), "the copy has its note")
                check(sorted(qpdf_names(k)) == sorted(after),
                      "qpdf reads the new names in the copy")
            check(qpdf_names(copy) == untouched, "the person's file is untouched")
        finally:
            client.kill()
        client = start_client(out, "designer-kill", site, fresh=False)
        try:
            page = await connect(client)
            await page.send_call("config", "OpenFile", copy)
            shot = os.path.join(out, "designer_kept_file_question.png")
            check(answer_question(client, shot), "the kept changes are offered (%s)" % shot)
            reply = None
            end = time.time() + 60
            while time.time() < end and reply is None:
                m = await page.receive(1)
                if m and m.get("type") == 10 and m.get("id") == page.next_id:
                    reply = m.get("data")
            check(reply is True, "OpenFile answers true")
            names = json.loads(await page.call("config", "GetAllFieldNames"))
            check(sorted(names) == sorted(after), "the template comes back with the changes")
            check(await page.call("config", "Save") is True, "Save writes the person's file")
            check(sorted(qpdf_names(copy)) == sorted(after), "qpdf reads the changes in the file")
            check(not glob.glob(os.path.join(client.data_dir, "auto_save", "local", "*.pdf")),
                  "the kept copy goes once saved")
        finally:
            client.kill()
    finally:
        site.stop()


def main(lumivo, js, form, out):
    global lumivo_path
    lumivo_path = lumivo
    C.lumivo_path = lumivo
    os.makedirs(out, exist_ok=True)
    for t in ("qpdf", "import", "xdotool"):
        H.need_tool(t)
    asyncio.run(by_url(js, form, out))
    asyncio.run(local(js, form, out))
    print("%d failure(s)" % len(FAILS))
    return 1 if FAILS else 0


lumivo_path = None

if __name__ == "__main__":
    if len(sys.argv) != 5:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(main(*sys.argv[1:]))

#!/usr/bin/python3
"""The designer in the client tells the person what it did not do, and
offers what it kept: a page on the stand-in drives "config" over the local
channel (ConfuseFields renames every field), xdotool answers the questions
and each question is photographed.

- A template opened by URL is changed and the client ends by SIGTERM (the
  change is kept); the server then serves a new version of the template.
  The next start's OpenURL opens the new version and asks about the kept
  changes of the older one: Escape (later) keeps them, and the start after
  asks again; Return opens them as a template of their own, with the
  changes.
- A local template is changed and another program replaces its file:
  config.Save() writes nothing, the page hears the warning event with the
  reason, and the question Save As / Reload / Cancel comes: Escape cancels
  (Save answers false, the other program's file is untouched); Return
  (Save As) and a file name typed into the file dialog save the changes
  there (Save answers true, qpdf reads the new names).

    designer_offer_test.py LUMIVO WEBCHANNEL_JS_TOOL FORM.pdf OUT_FOLDER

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
import designer_keep_test as K  # noqa: E402
import shell_harness as H  # noqa: E402

FAILS = C.FAILS
check = C.check


def new_version(form, out):
    """The same fields in other bytes: qpdf writes the file anew."""
    subprocess.run(["qpdf", "--object-streams=generate", form, out], check=True)
    return out


def visible(w):
    r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^$|."],
                       stdout=subprocess.PIPE, text=True)
    return w in r.stdout.split()


def find_box(client, title, timeout=60, largest=(900, 600)):
    """The client's question (or dialog) of that title: a window of dialog
    size."""
    end = time.time() + timeout
    while time.time() < end:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid",
                                str(client.proc.pid), "--name", "^%s$" % title],
                               stdout=subprocess.PIPE, text=True).stdout.split()
        for w in found:
            name = subprocess.run(["xdotool", "getwindowname", w], stdout=subprocess.PIPE,
                                  text=True).stdout.strip()
            if name != title:
                continue
            geo = subprocess.run(["xdotool", "getwindowgeometry", w], stdout=subprocess.PIPE,
                                 text=True).stdout
            if "Geometry:" not in geo:
                continue
            width, height = (int(v) for v in geo.split("Geometry:")[1].split()[0].split("x"))
            if 150 < width < largest[0] and 80 < height < largest[1]:
                return w
        time.sleep(0.3)
    return None


async def answer(page, client, title, shot, key):
    """Photographs the question of that title and presses the key in it;
    the page's channel is read meanwhile. False when no question came."""
    loop = asyncio.get_running_loop()
    w = await loop.run_in_executor(None, find_box, client, title)
    if not w:
        return False
    await page.receive(0.5)
    H.screenshot(shot)
    # The key closes the question; pressed again while it has not.
    for _ in range(3):
        await focus(page, w)
        subprocess.run(["xdotool", "key", "--clearmodifiers", key])
        end = time.time() + 10
        while time.time() < end and visible(w):
            await page.receive(0.3)
        if not visible(w):
            return True
    return False


async def focus(page, w):
    """The window gets the keyboard as a person gives it: a click on it
    (on its text, no button), the window manager raising it."""
    subprocess.run(["xdotool", "windowactivate", w], stderr=subprocess.DEVNULL, timeout=10)
    subprocess.run(["xdotool", "mousemove", "--window", w, "30", "12", "click", "1"],
                   stderr=subprocess.DEVNULL, timeout=10)
    await page.receive(0.5)


async def reply_to(page, call_id, seconds):
    """The answer to the call, also when it came while a question was
    answered."""
    end = time.time() + seconds
    while time.time() < end:
        for _, m in page.messages:
            if m.get("type") == 10 and m.get("id") == call_id:
                return m.get("data")
        await page.receive(1)
    return "no reply"


def warnings_heard(page, index):
    return [m.get("args") for _, m in page.messages
            if m.get("type") == 1 and m.get("object") == "config" and m.get("signal") == index]


async def older_version(js, form, out):
    served = os.path.join(out, "designer-older", "served.pdf")
    os.makedirs(os.path.dirname(served), exist_ok=True)
    shutil.copyfile(form, served)
    site = K.make_site(out, "designer-older", js, served)
    url = site.origin + "/template.pdf"
    try:
        client = K.start_client(out, "designer-older", site)
        try:
            page = await K.connect(client)
            check(await page.call("config", "OpenURL", url) is True, "the designer opens the URL")
            check(await K.wait_ready(page, 60), "the template is ready")
            before = json.loads(await page.call("config", "GetAllFieldNames"))
            await page.call("config", "ConfuseFields")
            after = json.loads(await page.call("config", "GetAllFieldNames"))
            check(after != before, "ConfuseFields renamed the fields")
            client.proc.send_signal(signal.SIGTERM)
            client.wait(60)
            check("unsaved changes kept in " + url in client.log_text(),
                  "the rescue kept the template")
        finally:
            client.kill()
        # The server's template changes; the kept changes are of the old one.
        os.replace(new_version(form, served + ".new"), served)
        for n, key in ((1, "Escape"), (2, "Return")):
            client = K.start_client(out, "designer-older", site, fresh=False)
            try:
                page = await K.connect(client)
                check(await page.call("config", "OpenURL", url) is True, "opened again (%d)" % n)
                shot = os.path.join(out, "designer_older_version_question_%d.png" % n)
                check(await answer(page, client, "Kept changes of an older version", shot, key),
                      "the kept changes of the older version are offered (%s)" % shot)
                check(await K.wait_ready(page, 60), "a template is ready (%d)" % n)
                await page.receive(1)
                names = json.loads(await page.call("config", "GetAllFieldNames"))
                log = client.log_text()
                aside = glob.glob(os.path.join(client.data_dir, "auto_save", "template-*.*", "*.pdf"))
                if key == "Escape":
                    check(sorted(names) == sorted(before), "the server's new version is open")
                    check("offered: later" in log, "later, as the log says")
                    check(len(aside) == 1, "the kept changes stay for later (%s)" % aside)
                else:
                    check(sorted(names) == sorted(after),
                          "the kept changes open as a template of their own")
                    check("offered: opened" in log, "opened, as the log says")
                    check(len(aside) == 1, "kept until saved or given up (%s)" % aside)
                    H.screenshot(os.path.join(out, "designer_older_version_opened.png"))
            finally:
                client.kill()
    finally:
        site.stop()


async def changed_file(js, form, out):
    site = K.make_site(out, "designer-changed", js, form)
    mine = os.path.join(out, "designer-changed", "template.pdf")
    shutil.copyfile(form, mine)
    elsewhere = os.path.join(out, "designer-changed", "saved elsewhere.pdf")
    if os.path.exists(elsewhere):
        os.remove(elsewhere)
    try:
        client = K.start_client(out, "designer-changed", site)
        try:
            page = await K.connect(client)
            signals = {name: index for name, index in page.init["config"]["signals"]}
            check("warningMessageBox" in signals, "config offers the warning event")
            warning = signals.get("warningMessageBox")
            await page.ws.send(json.dumps({"type": 7, "object": "config", "signal": warning}))
            check(await page.call("config", "OpenFile", mine) is True, "the designer opens it")
            before = json.loads(await page.call("config", "GetAllFieldNames"))
            await page.call("config", "ConfuseFields")
            after = json.loads(await page.call("config", "GetAllFieldNames"))
            check(after != before, "ConfuseFields renamed the fields")
            # Another program replaces the file.
            theirs = new_version(form, mine + ".theirs")
            shutil.copyfile(theirs, mine + ".new")
            os.replace(mine + ".new", mine)
            for key in ("Escape", "Return"):
                await page.send_call("config", "Save")
                call_id = page.next_id
                shot = os.path.join(out, "designer_changed_file_question_%s.png" % key.lower())
                check(await answer(page, client, "The file changed on disk", shot, key),
                      "the save that wrote nothing asks (%s)" % shot)
                if key == "Escape":
                    reply = await reply_to(page, call_id, 30)
                    check(reply is False, "Save answers false (%s)" % reply)
                    heard = warnings_heard(page, warning)
                    check(len(heard) == 1 and "changed on disk by another program" in heard[0][0],
                          "the page hears why (%s)" % heard)
                    with open(mine, "rb") as a, open(theirs, "rb") as b:
                        check(a.read() == b.read(), "the other program's file is untouched")
                    continue
                # Save As: the file dialog takes a name.
                loop = asyncio.get_running_loop()
                dialog = await loop.run_in_executor(None, find_box, client, "Save As", 30,
                                                    (1300, 1000))
                check(dialog is not None, "the file dialog opens")
                await page.receive(1)
                H.screenshot(os.path.join(out, "designer_changed_file_save_as.png"))
                await focus(page, dialog)
                subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+a"])
                subprocess.run(["xdotool", "type", "--delay", "20", elsewhere])
                subprocess.run(["xdotool", "key", "Return"])
                reply = await reply_to(page, call_id, 60)
                check(reply is True, "Save As answers true (%s)" % reply)
                check(os.path.exists(elsewhere) and
                      sorted(K.qpdf_names(elsewhere)) == sorted(after),
                      "qpdf reads the changes in the file named")
                with open(mine, "rb") as a, open(theirs, "rb") as b:
                    check(a.read() == b.read(), "the other program's file is still untouched")
        finally:
            client.kill()
    finally:
        site.stop()


def window_manager(out):
    """openbox on the display, managing it; None when it did not stay."""
    with open(os.path.join(out, "openbox.log"), "a") as log:
        wm = subprocess.Popen(["openbox", "--sm-disable"], stdout=log, stderr=log)
    end = time.time() + 30
    while time.time() < end and wm.poll() is None:
        r = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        if "window id" in r.stdout:
            return wm
        time.sleep(0.2)
    wm.kill()
    return None


def main(lumivo, js, form, out):
    K.lumivo_path = lumivo
    C.lumivo_path = lumivo
    os.makedirs(out, exist_ok=True)
    for t in ("qpdf", "import", "xdotool", "openbox", "xprop"):
        H.need_tool(t)
    wm = window_manager(out)
    if not wm:
        raise SystemExit("FAIL: openbox did not manage the display")
    try:
        asyncio.run(older_version(js, form, out))
        asyncio.run(changed_file(js, form, out))
    finally:
        wm.terminate()
        wm.wait(10)
    print("%d failure(s)" % len(FAILS))
    return 1 if FAILS else 0


if __name__ == "__main__":
    if len(sys.argv) != 5:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(main(*sys.argv[1:]))

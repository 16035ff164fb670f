#!/usr/bin/env python3
"""The README's reader window as a site user meets it: vxview on the sample
form under a private X server, driven by xdotool, the results read back with
qpdf, pdftotext and openssl.

    vxview_client_test.py VXVIEW SAMPLE-FORM WORK-FOLDER GROUP

GROUP is one of
  scripts  a new weight typed into the sample form: the format script shows
           it with one decimal, the calculate script recomputes the
           body-mass index, on screen and in the saved file;
           a form with a document-level script and an open action that uses
           it: both run at open
  keys     text typed with no field focused changes neither zoom, rotation
           nor page; the modified keys still act
  close    closing with unsaved changes asks; Escape (Cancel) keeps the
           window and the changes, Return (Save) saves and closes
  sign     the sample seal (certificate, chain, PKCS#12 with the printed
           password); a click on the unsigned signature field, Return on it
           and Tools > Sign open the signing dialog, Escape cancels it and
           changes nothing; signed with the sample seal, the user's file holds
           the signature as signing ends, with nothing left to save (pdfsig)

  annots   each tool of the tool bar's annotation menu, used by click or
           drag on the sample, adds its annotation to the saved file

Every wait is on a condition (a window, a title, a line, a file) with an
overall time-out; the X server and the viewer end on success and failure.
"""
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from page_area import PageArea

TIMEOUT = 60
# -b -z 1 -s 900x1000 on a 96 dpi screen: a Letter page (816 x 1056 pixels)
# centred in the 900 pixel wide page area, 8 pixels below its top.
AREA = PageArea(612, 792)
px, center = AREA.px, AREA.center


class Failure(Exception):
    pass


def run(args, env=None, check=True):
    r = subprocess.run(args, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if check and r.returncode != 0:
        raise Failure("%s: %s" % (" ".join(args), r.stderr.decode(errors="replace")))
    return r


def qt_leak_options(work):
    """LSAN_OPTIONS for a viewer under the leak checker: Qt's platform
    libraries keep a few allocations to the end of the process; only those
    are excused (the suppressions file is written into `work`)."""
    supp = os.path.join(work, "qt-leaks.supp")
    with open(supp, "w") as f:
        f.write("leak:libdbus-1.so\nleak:libfontconfig.so\nleak:libQt5XcbQpa.so\n")
    return "suppressions=" + supp


def wait_for(what, test, timeout=TIMEOUT):
    end = time.monotonic() + timeout
    while True:
        value = test()
        if value:
            return value
        if time.monotonic() > end:
            raise Failure("timed out waiting for " + what)
        time.sleep(0.05)


def field_values(path):
    out = run(["qpdf", "--json", "--json-key=acroform", path]).stdout
    values = {}
    for f in json.loads(out)["acroform"]["fields"]:
        value = f.get("value")
        if isinstance(value, str) and value.startswith("u:"):
            value = value[2:]
        values[f["fullname"]] = value
    return values


def widget_rects(path):
    out = run(["qpdf", "--json", "--json-key=acroform", "--json-key=qpdf", path]).stdout
    doc = json.loads(out)
    objects = doc["qpdf"][1]
    rects = {}
    for f in doc["acroform"]["fields"]:
        obj = objects.get("obj:" + f["annotation"]["object"], {}).get("value", {})
        if "/Rect" in obj:
            rects[f["fullname"]] = (f["pageposfrom1"], obj["/Rect"])
    return rects


def page_text(path, page):
    return run(["pdftotext", "-layout", "-f", str(page), "-l", str(page), path, "-"]).stdout.decode()


class Screen:
    """A private Xvfb and the viewer on it."""

    def __init__(self, work):
        self.work = work
        self.xvfb = None
        self.viewer = None
        self.env = None

    def __enter__(self):
        r, w = os.pipe()
        # No reset when the last client goes: xdotool polls while the viewer
        # starts, and a reset between two polls refused the viewer ("could
        # not connect to display").
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(w), "-noreset", "-r", "-screen", "0", "1000x1100x24",
             "-dpi", "96", "-nolisten", "tcp"], pass_fds=(w,), stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        os.close(w)
        with os.fdopen(r) as f:
            number = f.readline().strip()
        if not number:
            raise Failure("Xvfb did not start")
        self.env = dict(os.environ, DISPLAY=":" + number)
        for key in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY"):
            self.env.pop(key, None)
        # A private home: the reader's settings, recent files and caches.
        home = os.path.join(self.work, "home")
        os.makedirs(home, exist_ok=True)
        self.env.update(HOME=home, XDG_CONFIG_HOME=home + "/.config",
                        XDG_DATA_HOME=home + "/.local/share", XDG_CACHE_HOME=home + "/.cache",
                        QT_XCB_GL_INTEGRATION="none")
        self.env["LSAN_OPTIONS"] = qt_leak_options(self.work)
        return self

    def __exit__(self, *exc):
        for p in (self.viewer, self.xvfb):
            if p and p.poll() is None:
                p.send_signal(signal.SIGTERM)
                try:
                    p.wait(10)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        for f in ("out", "err"):
            h = getattr(self, f, None)
            if h:
                h.close()

    def start(self, args):
        self.out_path = os.path.join(self.work, "stdout.txt")
        self.err_path = os.path.join(self.work, "stderr.txt")
        self.out = open(self.out_path, "w")
        self.err = open(self.err_path, "w")
        self.viewer = subprocess.Popen(args, env=self.env, stdout=self.out, stderr=self.err)

    def x(self, *args, check=True):
        return run(["xdotool"] + [str(a) for a in args], env=self.env, check=check)

    def windows(self, name=None):
        args = ["search", "--onlyvisible", "--pid", self.viewer.pid]
        if name:
            args += ["--name", name]
        r = self.x(*args, check=False)
        return [w for w in r.stdout.decode().split() if w]

    def title(self, window):
        return self.x("getwindowname", window, check=False).stdout.decode().strip()

    def window_titled(self, pattern):
        def find():
            for w in self.windows():
                if re.search(pattern, self.title(w)):
                    return w
            return None
        return wait_for("a window titled %r" % pattern, find)

    def stdout_line(self, line):
        return wait_for("%r on stdout" % line,
                        lambda: line in open(self.out_path).read().splitlines())

    def stderr_has(self, text):
        return wait_for("%r on stderr" % text, lambda: text in open(self.err_path).read())

    def shot(self, name, window=None):
        path = os.path.join(self.work, name)
        run(["import", "-window", window or "root", path], env=self.env)
        return path

    def steady_shot(self, name, window=None):
        """A shot once two in a row agree: under load a repaint the last
        event asked for may still be on its way."""
        path = self.shot(name, window)
        end = time.monotonic() + TIMEOUT
        while time.monotonic() < end:
            time.sleep(0.2)
            again = self.shot("again-" + name, window)
            if same_picture(path, again):
                return path
            os.replace(again, path)
        raise Failure("the window never settled for " + name)

    def type_into(self, rect, name, text):
        """Clicks the field, replaces its text by typing and leaves it by Tab."""
        self.x("mousemove", *center(rect))
        self.x("click", 1)
        self.stdout_line("fieldSetFocus " + name)
        self.x("key", "ctrl+a")
        self.x("type", text)
        self.x("key", "Tab")

    def exited(self):
        return wait_for("the viewer to end", lambda: self.viewer.poll() is not None)


def same_picture(a, b):
    r = run(["compare", "-metric", "AE", a, b, "null:"], check=False)
    return r.stderr.decode().strip() == "0"


def differing_fraction(a, b, crop):
    """The share of pixels of the crop (WxH+X+Y) differing by more than a
    quarter in a channel."""
    r = run(["compare", "-metric", "AE", "-fuzz", "25%", a + "[%s]" % crop, b + "[%s]" % crop,
             "null:"], check=False)
    w, h = (int(v) for v in crop.split("+")[0].split("x"))
    return float(r.stderr.decode().split()[0]) / (w * h)


def viewer_args(vxview, path, *extra):
    return [vxview, "-b", "-E", "-z", "1", "-s", "900x1000"] + list(extra) + [path]


# ------------------------------------------------------------------ scripts

def add_document_scripts(source, target):
    """The sample form with a document-level script that defines a function
    and an open action that uses it to write the comments field."""
    doc = json.loads(run(["qpdf", "--json", "--json-key=qpdf", source]).stdout)
    objects = doc["qpdf"][1]
    root_ref = objects["trailer"]["value"]["/Root"]
    root = dict(objects["obj:" + root_ref]["value"])
    root["/Names"] = {"/JavaScript": {"/Names": [
        "u:lmvHelpers",
        {"/S": "/JavaScript",
         "/JS": "u:function lmvOpenNote() { return 'checked at open ' + (1 + 1); }"}]}}
    root["/OpenAction"] = {"/S": "/JavaScript",
                           "/JS": "u:this.getField('signoff.comments').value = lmvOpenNote();"}
    update = {"qpdf": [{"jsonversion": 2, "pushedinheritedpageresources": False,
                        "calledgetallpages": False, "maxobjectid": 0},
                       {"obj:" + root_ref: {"value": root}}]}
    upd = target + ".json"
    with open(upd, "w") as f:
        json.dump(update, f)
    run(["qpdf", source, target, "--update-from-json=" + upd])


def group_scripts(vxview, sample, work):
    failures = []
    form = os.path.join(work, "form.pdf")
    shutil.copy(sample, form)
    rects = widget_rects(form)
    page, weight = rects["visit.weight"]
    with Screen(work) as s:
        s.start(viewer_args(vxview, form, "-g", str(page)))
        win = s.window_titled(r"page 2/3")
        s.type_into(weight, "visit.weight", "80")
        s.stdout_line("fieldSetFocus visit.height")
        s.x("key", "Escape")
        s.stdout_line("fieldKillFocus visit.height")
        screen = s.shot("scripts-screen.png", win)
        s.x("key", "ctrl+s")
        s.stderr_has("vxview: saved")
        s.x("key", "ctrl+q")
        s.exited()
    values = field_values(form)
    # The field keeps what its format script made of the typed value.
    if values.get("visit.weight") != "80.0":
        failures.append("visit.weight saved as %r, expected 80.0" % values.get("visit.weight"))
    if values.get("visit.bmi") != "25.2":
        failures.append("visit.bmi saved as %r, expected 25.2" % values.get("visit.bmi"))
    text = page_text(form, 2)
    # The weight's format script shows one decimal: 80 typed reads 80.0.
    for want in ("80.0", "25.2"):
        if want not in text:
            failures.append("%s not on page 2 of the saved file: %r" % (want, text[:400]))
    if "22.9" in text:
        failures.append("the old index 22.9 still on page 2")
    # What the window showed is what the saved file holds.
    ref = os.path.join(work, "scripts-ref")
    run(["pdftoppm", "-r", "96", "-f", "2", "-l", "2", "-png", form, ref])
    left = int((900 - 816) / 2)
    ours = os.path.join(work, "scripts-screen-page.png")
    run(["convert", screen, "-crop", "816x992+%d+8" % left, "+repage", ours])
    for name in ("visit.weight", "visit.bmi"):
        rect = rects[name][1]
        (x0, y0), (x1, y1) = px(rect[0], rect[3]), px(rect[2], rect[1])
        crop = "%dx%d+%d+%d" % (x1 - x0, y1 - y0, x0 - left, y0 - 8)
        run(["convert", ours, "-crop", crop, "+repage", "%s.%s.png" % (ours, name)])
        run(["convert", ref + "-2.png", "-crop", crop, "+repage", "%s.%s.png" % (ref, name)])
        share = differing_fraction("%s.%s.png" % (ours, name), "%s.%s.png" % (ref, name),
                                   "%dx%d+0+0" % (x1 - x0, y1 - y0))
        if share > 0.05:
            failures.append("%s on screen differs from the saved file's (%.3f, crop %s)" %
                            (name, share, crop))

    # Document-level scripts define what the open action then uses.
    scripted = os.path.join(work, "scripted.pdf")
    add_document_scripts(sample, scripted)
    with Screen(os.path.join(work, "docjs")) as s:
        os.makedirs(s.work, exist_ok=True)
        s.start(viewer_args(vxview, scripted, "-g", "3"))
        s.window_titled(r"page 3/3")
        s.x("key", "ctrl+s")
        s.stderr_has("vxview: saved")
        s.x("key", "ctrl+q")
        s.exited()
        errors = open(s.err_path).read()
    got = field_values(scripted).get("signoff.comments")
    if got != "checked at open 2":
        failures.append("signoff.comments after open %r, expected the open action's text "
                        "from the document-level function (stderr %r)" % (got, errors[-300:]))
    return failures


# ------------------------------------------------------------------ keys

def group_keys(vxview, sample, work):
    failures = []
    form = os.path.join(work, "form.pdf")
    shutil.copy(sample, form)
    with Screen(work) as s:
        s.start(viewer_args(vxview, form))
        win = s.window_titled(r"page 1/3 — 100%")
        # Once a field had the focus the fields are highlighted: the picture
        # to hold the others against is taken after one Tab and Escape.
        s.x("key", "Tab")
        s.stdout_line("fieldSetFocus demographics.subject_id")
        s.x("key", "Escape")
        s.stdout_line("fieldKillFocus demographics.subject_id")
        before_title = s.title(win)
        before = s.steady_shot("keys-before.png", win)
        # Letters, capitals (Shift), digits and punctuation, as a person
        # types a note; every letter vxview once took for itself among them.
        # Space stays the page view's key for the next screen (as +, - and
        # the arrows are its own), so the words are typed without it.
        cases = ["Query:checkDOB", "warmphraseMRAHPSW", "0123mrahpsw."]
        for n, text in enumerate(cases):
            s.x("type", "--delay", "20", text)
            # Tab reaches the first field: every key before it was handled.
            s.x("key", "Tab")
            wait_for("focus event %d" % n,
                     lambda: open(s.out_path).read().count("fieldSetFocus ") >= n + 2)
            s.x("key", "Escape")
            wait_for("kill-focus event %d" % n,
                     lambda: open(s.out_path).read().count("fieldKillFocus ") >= n + 2)
            title = s.title(win)
            after = s.steady_shot("keys-after-%d.png" % n, win)
            if title != before_title:
                failures.append("typing %r: title %r, was %r" % (text, title, before_title))
            if not same_picture(before, after):
                failures.append("typing %r changed the view (%s)" % (text, after))
        # The modified keys still act: Ctrl+3 fits the height, Ctrl+0 is 100 %
        # again; Ctrl+R turns, Ctrl+Shift+R turns back.
        s.x("key", "ctrl+3")
        wait_for("fit height", lambda: s.title(win) != before_title)
        s.x("key", "ctrl+0")
        wait_for("actual size", lambda: s.title(win) == before_title)
        s.x("key", "ctrl+r")
        wait_for("a turn", lambda: not same_picture(before, s.shot("keys-turned.png", win)))
        turned = os.path.join(s.work, "keys-turned.png")
        s.x("key", "ctrl+shift+r")
        wait_for("the turn back", lambda: not same_picture(turned, s.shot("keys-back.png", win)))
        s.x("key", "ctrl+q")
        s.exited()
    if run(["cmp", sample, form], check=False).returncode != 0:
        failures.append("the file changed")
    return failures


# ------------------------------------------------------------------ close

def group_close(vxview, sample, work):
    failures = []
    form = os.path.join(work, "form.pdf")
    shutil.copy(sample, form)
    page, subject = widget_rects(form)["demographics.subject_id"]
    with Screen(work) as s:
        s.start(viewer_args(vxview, form))
        win = s.window_titled(r"page 1/3")
        s.type_into(subject, "demographics.subject_id", "LMV-001-099")
        s.stdout_line("fieldKillFocus demographics.subject_id")
        # A read-only file: Ctrl+S says so and offers another place;
        # refused, it could not save, the file stays as it was and the
        # change stays in the window.
        os.chmod(form, 0o444)
        press_to(s, win, "ctrl+s")
        dialog = new_window(s, [win], "the could-not-save warning")
        s.stderr_has("form.pdf is read-only")
        s.shot("save-read-only.png", "root")
        cancel_dialog(s, dialog)
        s.stderr_has("vxview: could not save")
        os.chmod(form, 0o644)
        if os.stat(form).st_mode & 0o777 != 0o644 or s.viewer.poll() is not None:
            failures.append("the window did not go on after the warning")
        for key in ("ctrl+q", "ctrl+w"):
            press_to(s, win, key)
            dialog = wait_for("the question", lambda: [w for w in s.windows() if w != win])[0]
            s.shot("close-question-%s.png" % key, "root")
            cancel_dialog(s, dialog)
            if s.viewer.poll() is not None or win not in s.windows():
                failures.append("Cancel after %s did not keep the window" % key)
                return failures
        if run(["cmp", sample, form], check=False).returncode != 0:
            failures.append("the file changed before the user said Save")
        dialog = ask_to_close(s, win, "ctrl+q", "the question")
        wait_for("the question to take the focus", lambda: focused_window(s) == dialog)
        s.x("key", "Return")
        code = s.exited() and s.viewer.returncode
        if code != 0:
            failures.append("the viewer ended with %r after Save" % code)
        err = open(s.err_path).read()
        if "closed without saving" in err:
            failures.append("stderr: %r" % err)
    got = field_values(form).get("demographics.subject_id")
    if got != "LMV-001-099":
        failures.append("subject_id after Save %r" % got)
    if run(["qpdf", "--check", form], check=False).returncode != 0:
        failures.append("qpdf --check fails on the saved file")
    return failures


# ------------------------------------------------------------------ sign

def controls(s):
    """The "control NAME X Y W H" lines the window printed (-E)."""
    found = {}
    for line in open(s.out_path).read().splitlines():
        parts = line.split()
        if len(parts) == 6 and parts[0] == "control":
            found[parts[1]] = tuple(int(v) for v in parts[2:])
    return found


def control(s, name):
    rect = wait_for("where %s stands" % name, lambda: controls(s).get(name))
    return rect[0] + rect[2] // 2, rect[1] + rect[3] // 2


def focused_window(s):
    return s.x("getwindowfocus", "-f", check=False).stdout.decode().strip()


def new_window(s, known, what):
    return wait_for(what, lambda: [w for w in s.windows() if w not in known])[0]


def event_count(s, prefix):
    return sum(1 for line in open(s.out_path).read().splitlines() if line.startswith(prefix))


def press_to(s, win, key):
    """A key for the window, pressed on the keyboard as a person does when
    the window has the focus; sent to the window itself only when it has
    not. A chord sent to a window (XSendEvent) can leave the toolkit
    holding its modifier: a question it opens then hears Escape as
    Ctrl+Escape and Return as Ctrl+Return, and neither answers it (seen
    under load: a question deaf to three Escapes)."""
    if focused_window(s) == win:
        s.x("key", key, check=False)
    else:
        s.x("key", "--window", win, key, check=False)


def quit_window(s, win):
    """Ctrl+Q to the window where it may close at once: the window can be
    gone before xdotool has sent the key's release, which xdotool reports
    as an error. Whether the viewer ended (or asked) is what the caller
    checks."""
    press_to(s, win, "ctrl+q")


def ask_to_close(s, win, key, what):
    """Sends the key that asks before closing to the window until the
    question shows, and returns the question's window. Under load a key
    that reaches the window while the toolkit is still taking in its focus
    can go unheard: two more tries, ten seconds apart, the last with the
    whole timeout (a key that reaches the window behind a question that has
    shown meanwhile is blocked by it). A viewer that ends instead has closed
    without asking, which is the fault reported."""
    for attempt in range(3):
        press_to(s, win, key)
        end = time.monotonic() + (TIMEOUT if attempt == 2 else 10)
        while time.monotonic() < end:
            if s.viewer.poll() is not None:
                raise Failure("%s: the viewer ended (status %r) without asking" %
                              (what, s.viewer.returncode))
            others = [w for w in s.windows() if w != win]
            if others:
                return others[0]
            time.sleep(0.05)
    raise Failure("timed out waiting for " + what)


def cancel_dialog(s, dialog):
    """Escape, once the dialog holds the focus (a key sent to a window
    that does not have it may go unheard). The display can tell the focus
    moved a moment before the toolkit has taken it in, and a key in that
    moment goes to the window blocked behind the dialog: one still showing
    the dialog after a while gets Escape again, at most twice more. One
    that stays is kept as a picture with the viewer's stacks."""
    for attempt in range(3):
        wait_for("the dialog to take the focus", lambda: focused_window(s) == dialog)
        s.x("key", "Escape")
        try:
            wait_for("the dialog to go", lambda: dialog not in s.windows(),
                     timeout=TIMEOUT if attempt == 2 else 10)
            return
        except Failure:
            if attempt == 2:
                s.shot("dialog-stayed.png")
                try:
                    with open(os.path.join(s.work, "stacks.txt"), "w") as out:
                        subprocess.run(["gdb", "-p", str(s.viewer.pid), "-batch", "-ex",
                                        "thread apply all bt"], stdout=out,
                                       stderr=subprocess.STDOUT, timeout=120)
                except (OSError, subprocess.SubprocessError):
                    pass
                raise Failure("timed out waiting for the dialog %r to go after Escape, three "
                              "times with the focus (viewer %s; its picture and stacks in "
                              "the work folder)" % (
                                  s.title(dialog), "ended with %r" % s.viewer.returncode
                                  if s.viewer.poll() is not None else "running"))


def sign_in_dialog(s, known, password):
    """The signing dialog is open: Sign (its Return key) once it holds the
    focus, then the password in the prompt that follows; waits until the
    signature is made."""
    dialog = new_window(s, known, "the signing dialog")
    wait_for("the signing dialog to take the focus", lambda: focused_window(s) == dialog)
    s.x("key", "Return")
    prompt = new_window(s, known + [dialog], "the password prompt")
    # The prompt takes the keyboard as it shows: typed keys reach it.
    s.x("type", "--delay", "30", password)
    s.x("key", "Return")
    wait_for("the password to be taken",
             lambda: event_count(s, "certPassVerified Sample Investigator") > 0)
    wait_for("the signature to be made", lambda: event_count(s, "signatureFinished") > 0)
    wait_for("the dialogs to go", lambda: dialog not in s.windows() and prompt not in s.windows())


def yellow_pixels(picture, x, y, w, h):
    """How many pixels of the area are the yellow of the reader's
    "validity unknown" mark."""
    ppm = run(["convert", picture, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage", "-depth",
               "8", "ppm:-"]).stdout
    # P6 header: magic, width, height, maximum, then the bytes.
    fields = ppm.split(maxsplit=4)
    data = fields[4]
    return sum(1 for i in range(0, len(data) - 2, 3)
               if data[i] > 200 and data[i + 1] > 150 and data[i + 2] < 90)


def nss_database(work, root_pem):
    """An NSS database that trusts the sample root, for pdfsig."""
    db = os.path.join(work, "nss")
    os.makedirs(db, exist_ok=True)
    run(["certutil", "-N", "-d", "sql:" + db, "--empty-password"])
    run(["certutil", "-A", "-d", "sql:" + db, "-n", "sample-root", "-t", "CT,C,C", "-i", root_pem])
    return db


def signed_file_problems(form, original, db, how, mode=0o640):
    problems = []
    # Saving the signed file keeps who may read the user's file.
    got = os.stat(form).st_mode & 0o777
    if got != mode:
        problems.append("%s: the file's permissions became %o, were %o" % (how, got, mode))
    data = open(form, "rb").read()
    if len(data) <= len(original) or not data.startswith(original):
        problems.append("%s: the file is not the original with a signed revision added "
                        "(%d bytes, was %d)" % (how, len(data), len(original)))
    out = run(["pdfsig", "-nssdir", "sql:" + db, form], check=False).stdout.decode()
    for want in ("Sample Investigator", "Signature is Valid", "Certificate is Trusted",
                 "Total document signed"):
        if want not in out:
            problems.append("%s: pdfsig does not say %r:\n%s" % (how, want, out))
    if run(["qpdf", "--check", form], check=False).returncode != 0:
        problems.append("%s: qpdf --check fails on the signed file" % how)
    return problems


def group_sign(vxview, sample, work):
    """The sample seal is there and opens with its printed password. The
    signing dialog opens three ways: a click on the unsigned signature
    field, Return on it once focused, and Tools > Sign with a rectangle
    drawn on the page; cancelled, nothing changes. Signed for real with the
    sample seal, the user's own file holds the signature as signing ends
    (nothing is left to save: Ctrl+S finds nothing, closing asks nothing);
    pdfsig finds it valid and trusted, covering the whole file. Verified in the
    window (-V), the signed field carries the "validity unknown" mark while
    nothing tells whether the signer was revoked, and none once the root's
    revocation list is known; the window stays on the page signed."""
    failures = []
    seals = os.path.join(os.path.dirname(os.path.realpath(vxview)), "seals")
    for name in ("sample-seal.cer", "sample-seal.pfx", "sample-root.pem", "password.txt"):
        if not os.path.isfile(os.path.join(seals, name)):
            failures.append("no %s in the seal folder %s" % (name, seals))
    if failures:
        return failures
    root_pem = os.path.join(seals, "sample-root.pem")
    chain = run(["openssl", "verify", "-CAfile", root_pem,
                 os.path.join(seals, "sample-seal.cer")], check=False)
    if chain.returncode != 0:
        failures.append("the sample seal's chain: %s" % chain.stdout.decode())
    password = open(os.path.join(seals, "password.txt")).read().strip()
    p12 = run(["openssl", "pkcs12", "-in", os.path.join(seals, "sample-seal.pfx"), "-nokeys",
               "-passin", "pass:" + password], check=False)
    if p12.returncode != 0 or b"Sample Investigator" not in p12.stdout:
        failures.append("the PKCS#12 file does not open with the printed password")
    original = open(sample, "rb").read()
    page, sig = widget_rects(sample)["signoff.signature"]

    # Cancelled three ways, in the page area alone: nothing changes.
    form = os.path.join(work, "form.pdf")
    shutil.copy(sample, form)
    with Screen(os.path.join(work, "cancel")) as s:
        os.makedirs(s.work, exist_ok=True)
        s.start(viewer_args(vxview, form, "-g", str(page)))
        win = s.window_titled(r"page 3/3")
        s.x("mousemove", *center(sig))
        s.x("click", 1)
        dialog = new_window(s, [win], "the signing dialog after a click")
        s.shot("sign-dialog.png", "root")
        cancel_dialog(s, dialog)
        # A click beside the fields leaves the field; Tab walks the fields
        # up to the signature, where Return opens the dialog.
        s.x("mousemove", *AREA.px(300, 200))
        s.x("click", 1)
        s.stdout_line("fieldKillFocus signoff.signature")
        for n in range(40):
            count = event_count(s, "fieldSetFocus ")
            s.x("key", "Tab")
            wait_for("Tab %d to reach a field" % n, lambda: event_count(s, "fieldSetFocus ") > count)
            last = [l for l in open(s.out_path).read().splitlines()
                    if l.startswith("fieldSetFocus ")][-1]
            if last == "fieldSetFocus signoff.signature":
                break
        else:
            raise Failure("Tab never reached the signature field")
        s.x("key", "Return")
        dialog = new_window(s, [win], "the signing dialog after Return")
        cancel_dialog(s, dialog)
        quit_window(s, win)
        s.exited()
    if run(["cmp", sample, form], check=False).returncode != 0:
        failures.append("a cancelled signing changed the file")

    db = nss_database(work, root_pem)
    # The root without its revocation list.
    root_alone = os.path.join(work, "root-alone.pem")
    run(["openssl", "x509", "-in", root_pem, "-out", root_alone])
    # The full window: Tools > Sign and a rectangle drawn opens the dialog
    # (cancelled); a click on the field signs it; Ctrl+S keeps it.
    form = os.path.join(work, "signed-save.pdf")
    shutil.copy(sample, form)
    os.chmod(form, 0o640)
    with Screen(os.path.join(work, "menu")) as s:
        os.makedirs(s.work, exist_ok=True)
        s.start([vxview, "-E", "-z", "1", "-s", "900x1000", "-g", str(page), "-V", "-T",
                 root_alone, form])
        win = s.window_titled(re.escape(os.path.basename(form)))
        view = wait_for("the page view", lambda: controls(s).get("pageview"))
        on_screen = lambda x, y: (view[0] + AREA.px(x, y)[0], view[1] + AREA.px(x, y)[1])
        s.x("mousemove", *control(s, "menu:Tools"))
        s.x("click", 1)
        s.x("mousemove", *control(s, "item:actionSignature_Sign"))
        s.x("click", 1)
        wait_for("the Tools menu to close", lambda: s.windows() == [win])
        s.x("mousemove", *on_screen(300, 300))
        s.x("mousedown", 1)
        s.x("mousemove", *on_screen(400, 340))
        s.x("mousemove", *on_screen(450, 350))
        s.x("mouseup", 1)
        dialog = new_window(s, [win], "the signing dialog after Tools > Sign")
        s.shot("sign-dialog-menu.png", "root")
        cancel_dialog(s, dialog)
        s.x("mousemove", *on_screen((sig[0] + sig[2]) / 2, (sig[1] + sig[3]) / 2))
        s.x("click", 1)
        sign_in_dialog(s, [win], password)
        # Signing wrote the user's file: nothing is left unsaved.
        failures += signed_file_problems(form, original, db, "as signing ended")
        if s.title(win).endswith("*"):
            failures.append("signed, the title %r has a \"*\"" % s.title(win))
        # Verified as it opens again: with the root trusted but no word on
        # revocation, the field carries the "validity unknown" mark at its
        # top right corner.
        s.x("mousemove", 5, 5)
        mark = on_screen(sig[2], sig[3])
        wait_for("the status mark over the signed field", lambda: yellow_pixels(
            s.shot("signed-unknown.png"), mark[0] - 32, mark[1], 32, 32) > 100)
        press_to(s, win, "ctrl+s")
        # Whatever the save says, the file tells whether it holds the
        # signature.
        wait_for("the save to answer", lambda: re.search(
            r"vxview: (saved|no changes to save in|could not save) ", open(s.err_path).read()))
        try:
            wait_for("the title without its mark", lambda: not s.title(win).endswith("*"), 10)
        except Failure:
            failures.append("saved, the title %r still has its \"*\"" % s.title(win))
        quit_window(s, win)
        # Saved, the window closes without a question; one left open is
        # ended with the screen.
        ended = wait_for("the viewer to end or ask", lambda: s.viewer.poll() is not None or [
            w for w in s.windows() if w != win])
        if ended is not True:
            failures.append("after the signature and Ctrl+S, closing still asks to save")
    failures += signed_file_problems(form, original, db, "signed, then Ctrl+S")

    # The page area alone: a click signs; closing asks and Save keeps it.
    form = os.path.join(work, "signed-close.pdf")
    shutil.copy(sample, form)
    os.chmod(form, 0o640)
    # The root with its revocation list (the seal folder's file, as the
    # run command tells a user to give it): the signature checks out.
    with Screen(os.path.join(work, "close")) as s:
        os.makedirs(s.work, exist_ok=True)
        s.start(viewer_args(vxview, form, "-g", str(page), "-V", "-T", root_pem))
        win = s.window_titled(r"page 3/3")
        s.x("mousemove", *center(sig))
        s.x("click", 1)
        sign_in_dialog(s, [win], password)
        # The signed file shows again where the user signed it.
        wait_for("the signed file to be shown", lambda: re.search(r"page \d+/3", s.title(win)))
        title = s.title(win)
        if "page 3/3 — 100%" not in title:
            failures.append("after signing the window shows %r, not page 3 at 100 %%" % title)
        # Valid: no warning mark over the field.
        s.x("mousemove", 5, 5)
        mark = px(sig[2], sig[3])
        picture = s.shot("signed-valid.png")
        if yellow_pixels(picture, mark[0] - 32, mark[1], 32, 32) > 0:
            failures.append("a valid signature shows the unknown mark (%s)" % picture)
        # Nothing is left to save: closing asks nothing.
        quit_window(s, win)
        ended = wait_for("the viewer to end or ask", lambda: s.viewer.poll() is not None or [
            w for w in s.windows() if w != win])
        if ended is not True:
            failures.append("after signing, closing asks to save")
        elif s.viewer.returncode != 0:
            failures.append("the viewer ended with %r" % s.viewer.returncode)
    failures += signed_file_problems(form, original, db, "signed, then closed")
    return failures


# ------------------------------------------------------------------ annots

def page_annot_dicts(path, page):
    """{object: dictionary as qpdf's JSON gives it} of the page's
    annotations."""
    # A resource name of the reader's default CJK font is cut inside a
    # character: qpdf hands those bytes on as they are.
    doc = json.loads(run(["qpdf", "--json", "--json-key=qpdf", "--json-key=pages",
                          path]).stdout.decode("utf-8", "replace"))
    objects = doc["qpdf"][1]
    page_obj = objects["obj:" + doc["pages"][page - 1]["object"]]["value"]
    annots = page_obj.get("/Annots", [])
    if isinstance(annots, str):
        annots = objects["obj:" + annots]["value"]
    return {ref: objects.get("obj:" + ref, {}).get("value", {}) for ref in annots}


def page_annots(path, page):
    """{object: (subtype, intent, line endings)} of the page's annotations."""
    return {ref: (a.get("/Subtype"), a.get("/IT"), str(a.get("/LE", "")))
            for ref, a in page_annot_dicts(path, page).items()}


def choose_annot_tool(s, win, name):
    """Takes the tool `name` (Ink, Line, ...) from the tool bar's annotation
    button: the button's menu part, then the tool's entry."""
    button = wait_for("the annotation button",
                      lambda: controls(s).get("button:actionAnnotTool_Callout"))
    item = "item:actionAnnotTool_" + name
    count = event_count(s, "control %s " % item)
    s.x("mousemove", button[0] + button[2] - 4, button[1] + button[3] // 2)
    s.x("click", 1)
    wait_for("the annotation menu", lambda: event_count(s, "control %s " % item) > count)
    s.x("mousemove", *control(s, item))
    s.x("click", 1)
    wait_for("the menu to close", lambda: s.windows() == [win])


# Each tool of the tool bar's annotation menu, what it is used on (a drag
# over a line of page 2's text or over a blank part of the page; points in
# PDF space) and the annotations it must add.
ANNOT_TOOLS = [
    # The caret goes where a drag over text ends (a click alone selects
    # nothing and adds nothing).
    ("Caret", "drag", [(55, 679), (90, 679)], {"/Caret"}),
    ("Replace", "drag", [(55, 649), (105, 649)], {"/Caret", "/StrikeOut"}),
    ("Strikeout", "drag", [(55, 619), (105, 619)], {"/StrikeOut"}),
    ("Underline", "drag", [(55, 589), (150, 589)], {"/Underline"}),
    ("Highlight", "drag", [(55, 559), (120, 559)], {"/Highlight"}),
    ("Textbox", "drag", [(330, 330), (480, 300)], {"/FreeText"}),
    ("Callout", "drag", [(330, 260), (480, 220)], {"/FreeText"}),
    ("Line", "drag", [(60, 340), (220, 340)], {"/Line"}),
    ("Arrow", "drag", [(60, 310), (220, 310)], {"/Line"}),
    ("Ink", "drag", [(60, 270), (120, 240), (200, 270)], {"/Ink"}),
]


def group_annots(vxview, sample, work):
    """Every tool of the tool bar's annotation menu, chosen from the menu
    and used by click or drag on page 2, adds its annotation; what is typed
    after a text box, callout, caret or replacement is its text. Each is
    saved (Ctrl+S) and read back from the file."""
    failures = []
    form = os.path.join(work, "form.pdf")
    shutil.copy(sample, form)
    with Screen(work) as s:
        s.start([vxview, "-E", "-z", "1", "-s", "900x1000", "-g", "2", form])
        win = s.window_titled(re.escape(os.path.basename(form)))
        view = wait_for("the page view", lambda: controls(s).get("pageview"))

        def on_screen(point):
            x, y = AREA.px(*point)
            return view[0] + x, view[1] + y

        def saves():
            return len(re.findall(r"vxview: (saved|no changes to save in|could not save) ",
                                  open(s.err_path).read()))

        for name, gesture, points, subtypes in ANNOT_TOOLS:
            before = page_annots(form, 2)
            choose_annot_tool(s, win, name)
            s.x("mousemove", *on_screen(points[0]))
            if gesture == "click":
                s.x("click", 1)
            else:
                s.x("mousedown", 1)
                for point in points[1:]:
                    s.x("mousemove", *on_screen(point))
                s.x("mouseup", 1)
            if name in ("Textbox", "Callout"):
                s.x("type", "Note")
            typed = None
            if name in ("Caret", "Replace"):
                # What is typed after placing the mark is its text: the
                # question for it takes the keys, Return gives them.
                typed = "Note on the %s" % name.lower()
                dialog = new_window(s, [win], "the question for the %s's text" % name)
                wait_for("the question to take the focus", lambda: focused_window(s) == dialog)
                s.x("type", typed)
                s.x("key", "Return")
                wait_for("the question to close", lambda: s.windows() == [win])
            count = saves()
            wait_for("the window to hold the focus", lambda: focused_window(s) == win)
            s.x("key", "ctrl+s")
            wait_for("the save after %s" % name, lambda: saves() > count)
            after = page_annots(form, 2)
            added = {ref: v for ref, v in after.items() if ref not in before}
            got = {v[0] for v in added.values()}
            if not subtypes <= got:
                failures.append("%s: added %r, expected %s" % (name, sorted(added.values()),
                                                                sorted(subtypes)))
            if typed is not None:
                texts = [a.get("/Contents") for ref, a in page_annot_dicts(form, 2).items()
                         if ref in added and a.get("/Subtype") == "/Caret"]
                if texts != ["u:" + typed]:
                    failures.append("%s: the saved caret's text is %r, expected %r" %
                                    (name, texts, typed))
            if name == "Line" and any(v[1] == "/LineArrow" or "Arrow" in v[2]
                                      for v in added.values()):
                failures.append("Line: an arrow %r" % sorted(added.values()))
            if name == "Arrow" and not any("Arrow" in v[2] for v in added.values()):
                failures.append("Arrow: no arrow head %r" % sorted(added.values()))
        s.x("key", "ctrl+q")
        ended = wait_for("the viewer to end or ask", lambda: s.viewer.poll() is not None or [
            w for w in s.windows() if w != win])
        if ended is not True:
            failures.append("closing after the last save still asks to save")
    if run(["qpdf", "--check", form], check=False).returncode != 0:
        failures.append("qpdf --check fails on the annotated file")
    if not open(form, "rb").read().startswith(open(sample, "rb").read()):
        failures.append("the original is not a byte prefix of the annotated file")
    return failures


def run_main(doc, tools, groups, outputs=("stdout.txt", "stderr.txt")):
    """The command line of the vxview window tests: VXVIEW SAMPLE WORK GROUP.
    Fails when a tool is missing; runs the group in a fresh folder below
    WORK and prints PASS, or FAIL with what failed and the viewer's last
    output. The exit status."""
    if len(sys.argv) != 5:
        raise SystemExit(doc)
    vxview, sample, work_root, group = sys.argv[1:]
    for tool in tools:
        if not shutil.which(tool):
            print("FAIL: %s is missing" % tool)
            return 1
    if group not in groups:
        raise SystemExit(doc)
    os.makedirs(work_root, exist_ok=True)
    work = tempfile.mkdtemp(prefix=group + "-", dir=work_root)
    try:
        failures = groups[group](vxview, sample, work)
    except Failure as e:
        failures = [str(e)]
    if failures:
        print("FAIL %s\n%s\nwork folder: %s" % (group, "\n".join(failures), work))
        for name in outputs:
            p = os.path.join(work, name)
            if os.path.exists(p):
                print("--- %s\n%s" % (name, open(p).read()[-1500:]))
        return 1
    print("PASS %s (%s)" % (group, work))
    return 0


def main():
    return run_main(__doc__, ("Xvfb", "xdotool", "qpdf", "pdftotext", "pdftoppm", "openssl",
                              "compare", "convert", "import", "pdfsig", "certutil"),
                    {"scripts": group_scripts, "keys": group_keys, "close": group_close,
                     "sign": group_sign, "annots": group_annots})


if __name__ == "__main__":
    sys.exit(main())

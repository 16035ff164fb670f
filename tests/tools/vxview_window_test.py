#!/usr/bin/env python3
"""The reader window on the screen as a person sees it: vxview on the sample
form under a private X server of a given size, driven by xdotool, checked by
the window geometry the X server reports, screenshots and the exit status.

    vxview_window_test.py VXVIEW SAMPLE-FORM WORK-FOLDER GROUP

GROUP is one of
  fit    on screens of 1400x1050 and 1366x768, the first screen and the
         reader window stand wholly on the screen, at their default size
         and with -s larger than the screen (cut to it, said on stderr)
  goto   -g 3: the reader window shows page 3 where the first screen did
         (the two screenshots of the page area agree, with no shift)
  wmfit  the same under a window manager (openbox): the window with the
         frame the manager puts round it stands on the screen, with no -s
         and with -s 900x1000, 1300x700 and 1400x1050; a screenshot shows
         the vertical scroll bar's down arrow
  open   File > Open of a file that is no PDF file and of a damaged one:
         the warning names the file and says why, as the command line
         does; the window keeps the form, and closes with status 0

The first screen is held on the display by a stand-in for the reader
window's program (beside a copy of vxview, where vxview looks for it), which
starts the real one once the test has looked at the first screen.
"""
import os
import re
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time

from vxview_client_test import (Failure, control, focused_window, new_window, qt_leak_options, run,
                                run_main, wait_for)

TIMEOUT = 60


class Display:
    """A private Xvfb of the given size, and vxview on it."""

    def __init__(self, work, width, height, manager=False):
        self.work, self.width, self.height = work, width, height
        self.manager = manager
        self.xvfb = self.viewer = self.openbox = None
        self.out = self.err = None

    def __enter__(self):
        os.makedirs(self.work, exist_ok=True)
        r, w = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(w), "-noreset", "-r", "-screen", "0",
             "%dx%dx24" % (self.width, self.height), "-dpi", "96", "-nolisten", "tcp"],
            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        with os.fdopen(r) as f:
            number = f.readline().strip()
        if not number:
            raise Failure("Xvfb did not start")
        home = os.path.join(self.work, "home")
        os.makedirs(home, exist_ok=True)
        self.env = dict(os.environ, DISPLAY=":" + number, HOME=home,
                        XDG_CONFIG_HOME=home + "/.config", XDG_DATA_HOME=home + "/.local/share",
                        XDG_CACHE_HOME=home + "/.cache", QT_XCB_GL_INTEGRATION="none")
        for key in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "VXVIEW_FIRST_SCREEN"):
            self.env.pop(key, None)
        self.env["LSAN_OPTIONS"] = qt_leak_options(self.work)
        if self.manager:
            self.start_manager()
        return self

    def start_manager(self):
        """openbox on the display, once it manages the screen."""
        if not shutil.which("openbox"):
            raise Failure("openbox is missing")
        env = dict(self.env)
        env.pop("LSAN_OPTIONS", None)
        log = os.path.join(self.work, "openbox.log")

        def managing():
            if self.openbox.poll() is not None:
                return "gone"
            out = run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK", "_NET_WORKAREA"],
                      env=self.env, check=False).stdout.decode()
            return "window id" in out and "not found" not in out
        # A start that ends at once (as on a loaded machine) is made again.
        for attempt in range(3):
            with open(log, "a") as f:
                self.openbox = subprocess.Popen(["openbox", "--sm-disable"], env=env,
                                                stdout=f, stderr=f)
            if wait_for("openbox to manage the screen", managing) is True:
                return
        raise Failure("openbox did not stay: %s" % open(log).read()[-500:])

    def frame(self, window):
        """The window with the frame the manager put round it: the window's
        rectangle on the screen grown by its _NET_FRAME_EXTENTS (left,
        right, top, bottom), or the window alone when it has none. (xwininfo
        gives where the window stands; xdotool adds the extents to it.)"""
        info = run(["xwininfo", "-id", window], env=self.env).stdout.decode()

        def value(key):
            return int(re.search(key + r":\s*(-?\d+)", info).group(1))
        x, y = value("Absolute upper-left X"), value("Absolute upper-left Y")
        w, h = value("Width"), value("Height")
        out = run(["xprop", "-id", window, "_NET_FRAME_EXTENTS"], env=self.env,
                  check=False).stdout.decode()
        found = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", out)
        if not found:
            return (x, y, w, h), None
        l, r, t, b = (int(v) for v in found.groups())
        return (x - l, y - t, w + l + r, h + t + b), (l, r, t, b)

    def __exit__(self, *exc):
        self.stop_viewer()
        if self.openbox and self.openbox.poll() is None:
            self.openbox.terminate()
            self.openbox.wait(10)
        if self.xvfb and self.xvfb.poll() is None:
            self.xvfb.terminate()
            self.xvfb.wait(10)

    def stop_viewer(self):
        if self.viewer and self.viewer.poll() is None:
            self.viewer.send_signal(signal.SIGTERM)
            try:
                self.viewer.wait(10)
            except subprocess.TimeoutExpired:
                self.viewer.kill()
                self.viewer.wait()
        for h in (self.out, self.err):
            if h:
                h.close()
        self.out = self.err = None

    def start(self, args, name):
        self.out_path = os.path.join(self.work, name + ".stdout")
        self.err_path = os.path.join(self.work, name + ".stderr")
        self.out, self.err = open(self.out_path, "w"), open(self.err_path, "w")
        self.viewer = subprocess.Popen(args, env=self.env, stdout=self.out, stderr=self.err)

    def x(self, *args, check=True):
        return run(["xdotool"] + [str(a) for a in args], env=self.env, check=check)

    def windows(self, name=None, pid=True):
        """The visible windows of the viewer (or, `pid` false, of any
        program) whose title holds `name`."""
        args = ["search", "--onlyvisible"] + (["--pid", self.viewer.pid] if pid else
                                              ["--name", re.escape(name)])
        found = [w for w in self.x(*args, check=False).stdout.decode().split() if w]
        if name:
            found = [w for w in found if name in self.title(w)]
        return found

    def title(self, window):
        return self.x("getwindowname", window, check=False).stdout.decode().strip()

    def geometry(self, window):
        out = self.x("getwindowgeometry", "--shell", window).stdout.decode()
        g = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(g["X"]), int(g["Y"]), int(g["WIDTH"]), int(g["HEIGHT"])

    def stderr(self):
        return open(self.err_path).read()

    def shot(self, name):
        path = os.path.join(self.work, name)
        run(["import", "-window", "root", path], env=self.env)
        return path

    def exit_status(self):
        wait_for("the viewer to end", lambda: self.viewer.poll() is not None)
        return self.viewer.returncode


def held_vxview(vxview, work):
    """A copy of vxview whose reader window waits until release() is
    called: (program, release)."""
    folder = os.path.join(work, "held")
    os.makedirs(folder, exist_ok=True)
    program = os.path.join(folder, "vxview")
    shutil.copy(vxview, program)
    go = os.path.join(folder, "go")
    reader = os.path.join(os.path.dirname(os.path.abspath(vxview)), "vxview-reader")
    stand_in = os.path.join(folder, "vxview-reader")
    with open(stand_in, "w") as f:
        f.write("#!/bin/sh\nwhile [ ! -e '%s' ]; do sleep 0.05; done\nexec '%s' \"$@\"\n" %
                (go, reader))
    os.chmod(stand_in, os.stat(stand_in).st_mode | stat.S_IXUSR)
    if os.path.exists(go):
        os.unlink(go)
    return program, lambda: open(go, "w").close()


def first_screen(d, timeout=TIMEOUT):
    """The first screen's window, once it stands on the display."""
    return wait_for("the first screen", lambda: (d.windows("opening", pid=False) or [None])[0],
                    timeout)


def start_shown(d, args, name, tries=3):
    """Starts `args` and returns its first screen's window. vxview skips
    the first screen when the X server takes over five seconds to show it
    (the reader window then comes alone), as it may on a loaded machine:
    such a start is ended and made again."""
    for attempt in range(tries):
        d.start(args, name)
        try:
            return first_screen(d, TIMEOUT if attempt == tries - 1 else 20)
        except Failure:
            if attempt == tries - 1:
                raise
            d.stop_viewer()


def reader_window(d, title):
    """The reader window, once its own first screen has taken the first
    screen's place."""
    win = wait_for("the reader window", lambda: (d.windows(title) or [None])[0])
    wait_for("the first screen to go", lambda: not d.windows("opening", pid=False))
    return win


def outside(d, what, rect):
    x, y, w, h = rect
    if x < 0 or y < 0 or x + w > d.width or y + h > d.height:
        return ["%s at %dx%d+%d+%d does not stand on the %dx%d screen" %
                (what, w, h, x, y, d.width, d.height)]
    return []


def quit(d, window=None):
    if window:
        # Without a window manager nobody gives the focus back after a
        # dialog: a click on the window's menu bar does, as for a user.
        x, y, w, h = d.geometry(window)
        d.x("mousemove", x + w - 40, y + 8)
        d.x("click", 1)
        wait_for("the window to take the focus", lambda: focused_window(d) == window)
    # The window may be gone before xdotool sends the key's release.
    d.x("key", "ctrl+q", check=False)
    status = d.exit_status()
    return [] if status == 0 else ["the viewer ended with status %d" % status]


def end_held_run(d, what):
    """Closes the held viewer's window (what it says went wrong, each line
    headed `what`) and makes the held start wait again."""
    failures = ["%s: %s" % (what, f) for f in quit(d)]
    d.stop_viewer()
    os.unlink(os.path.join(d.work, "held", "go"))
    return failures


def group_fit(vxview, sample, work):
    failures = []
    for width, height in ((1400, 1050), (1366, 768)):
        for label, extra in (("default", []), ("large", ["-s", "3000x3000"])):
            name = "%dx%d-%s" % (width, height, label)
            form = os.path.join(work, name + ".pdf")
            shutil.copy(sample, form)
            with Display(os.path.join(work, name), width, height) as d:
                program, release = held_vxview(vxview, d.work)
                # Twice: without the record of where the window puts its page
                # view, and with it (the second start's first screen uses it).
                for run_number in (1, 2):
                    what = "%s, start %d" % (name, run_number)
                    first = start_shown(d, [program, "-E"] + extra + [form],
                                        "run%d" % run_number)
                    first_rect = d.geometry(first)
                    failures += outside(d, "%s: the first screen" % what, first_rect)
                    release()
                    win = reader_window(d, os.path.basename(form))
                    rect = d.geometry(win)
                    failures += outside(d, "%s: the reader window" % what, rect)
                    view = wait_for("where the page view stands",
                                    lambda: [line for line in open(d.out_path)
                                             if line.startswith("control pageview ")])
                    view_rect = tuple(int(v) for v in view[0].split()[2:])
                    failures += outside(d, "%s: the page view" % what, view_rect)
                    if run_number == 2 and first_rect[2:] != rect[2:]:
                        failures.append("%s: the first screen is %dx%d, the reader window %dx%d"
                                        % (what, first_rect[2], first_rect[3], rect[2], rect[3]))
                    said = "does not fit the screen" in d.stderr()
                    if said != bool(extra):
                        failures.append("%s: %s" % (what, "the cut size is not said" if extra
                                                    else "a cut is said of the default size"))
                    failures += end_held_run(d, what)
            if run(["cmp", sample, form], check=False).returncode != 0:
                failures.append("%s: the form changed" % name)
    return failures


def down_arrow_shown(path, view_rect):
    """Whether the screenshot shows the vertical scroll bar's down arrow:
    the bar's last square above the corner, beside the page view's bottom
    right, holds a drawn arrow (more than one shade), not nothing."""
    x, y, w, h = view_rect
    # The bar is about 17 px wide; its arrow sits above the 17-px corner.
    crop = "12x12+%d+%d" % (x + w - 15, y + h - 31)
    out = run(["convert", path, "-crop", crop, "+repage", "-colorspace", "gray", "-format",
               "%[fx:minima] %[fx:maxima] %w %h", "info:"]).stdout.decode().split()
    low, high, cw, ch = float(out[0]), float(out[1]), int(out[2]), int(out[3])
    return (cw, ch) == (12, 12) and high - low > 0.25


def group_wmfit(vxview, sample, work):
    """The window and its first screen with openbox's frame on the screen."""
    failures = []
    sizes = (("default", []), ("900x1000", ["-s", "900x1000"]), ("1300x700", ["-s", "1300x700"]),
             ("1400x1050", ["-s", "1400x1050"]))
    for width, height in ((1366, 768), (1400, 1050)):
        name = "%dx%d" % (width, height)
        form = os.path.join(work, name + ".pdf")
        shutil.copy(sample, form)
        with Display(os.path.join(work, name), width, height, manager=True) as d:
            program, release = held_vxview(vxview, d.work)
            for label, extra in sizes:
                what = "%s, %s" % (name, label)
                first = start_shown(d, [program, "-E"] + extra + [form], label)
                first_rect, extents = d.frame(first)
                if not extents:
                    failures.append("%s: openbox put no frame round the first screen" % what)
                failures += outside(d, "%s: the first screen's frame" % what, first_rect)
                release()
                win = reader_window(d, os.path.basename(form))
                view = wait_for("where the page view stands",
                                lambda: [line for line in open(d.out_path)
                                         if line.startswith("control pageview ")])
                view_rect = tuple(int(v) for v in view[0].split()[2:])
                rect, extents = wait_for("the window's frame",
                                         lambda: (lambda r: r if r[1] else None)(d.frame(win)))
                failures += outside(d, "%s: the reader window's frame" % what, rect)
                failures += outside(d, "%s: the page view" % what, view_rect)
                if first_rect[2:] != rect[2:]:
                    failures.append("%s: the first screen's frame is %dx%d, the reader "
                                    "window's %dx%d" % (what, first_rect[2], first_rect[3],
                                                        rect[2], rect[3]))
                time.sleep(0.5)
                shot = d.shot("%s.png" % label)
                if not down_arrow_shown(shot, view_rect):
                    failures.append("%s: the screenshot %s shows no down arrow at the bottom "
                                    "of the vertical scroll bar" % (what, shot))
                failures += end_held_run(d, what)
        if run(["cmp", sample, form], check=False).returncode != 0:
            failures.append("%s: the form changed" % name)
    return failures


def rows_profile(path, rect):
    """The mean brightness of each row of the rectangle of a screenshot."""
    x, y, w, h = rect
    ppm = run(["convert", path, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage",
               "-colorspace", "gray", "-depth", "8", "pgm:-"]).stdout
    fields = ppm.split(maxsplit=4)
    cw, ch = int(fields[1]), int(fields[2])
    data = fields[4]
    return [sum(data[r * cw:(r + 1) * cw]) / cw for r in range(ch)]


def best_shift(a, b, limit=250):
    """The shift s for which b[y + s] matches a[y] best."""
    best, best_cost = 0, None
    for s in range(-limit, limit + 1):
        pairs = [(a[y], b[y + s]) for y in range(len(a)) if 0 <= y + s < len(b)]
        if len(pairs) < len(a) // 2:
            continue
        cost = sum(abs(p - q) for p, q in pairs) / len(pairs)
        if best_cost is None or cost < best_cost:
            best, best_cost = s, cost
    return best, best_cost


def group_goto(vxview, sample, work):
    failures = []
    form = os.path.join(work, "form.pdf")
    shutil.copy(sample, form)
    with Display(os.path.join(work, "screen"), 1400, 1050) as d:
        program, release = held_vxview(vxview, d.work)
        for run_number in (1, 2):
            what = "start %d" % run_number
            start_shown(d, [program, "-E", "-g", "3", form], "run%d" % run_number)
            time.sleep(0.3)
            before = d.shot("first-%d.png" % run_number)
            release()
            reader_window(d, "form.pdf")
            view = wait_for("where the page view stands",
                            lambda: [line for line in open(d.out_path)
                                     if line.startswith("control pageview ")])
            rect = tuple(int(v) for v in view[0].split()[2:])
            time.sleep(0.5)
            after = d.shot("reader-%d.png" % run_number)
            # Within the page view, less its scroll bars.
            area = (rect[0], rect[1], rect[2] - 20, rect[3] - 20)
            shift, cost = best_shift(rows_profile(before, area), rows_profile(after, area))
            if shift != 0:
                failures.append("%s: the reader window shows page 3 %d px %s than the first "
                                "screen did" % (what, abs(shift), "lower" if shift > 0 else
                                                "higher"))
            elif cost > 3:
                failures.append("%s: the reader window's page area differs from the first "
                                "screen's (mean row difference %.1f)" % (what, cost))
            failures += end_held_run(d, what)
    return failures


def group_open(vxview, sample, work):
    failures = []
    form = os.path.join(work, "form.pdf")
    shutil.copy(sample, form)
    cases = [("notes.txt", b"Visit notes: nothing to report.\n", "not a PDF file"),
             ("broken.pdf", b"%PDF-1.7\n1 0 obj\n<< /Type /Catalog /Pages 9 0 R\n" + b"x" * 200,
              "damaged PDF file: its structure cannot be read")]
    with Display(os.path.join(work, "screen"), 1400, 1050) as d:
        d.start([vxview, "-E", form], "run")
        win = reader_window(d, "form.pdf")
        for name, data, reason in cases:
            path = os.path.join(work, name)
            with open(path, "wb") as f:
                f.write(data)
            known = d.windows()
            d.x("mousemove", *control(d, "menu:File"))
            d.x("click", 1)
            d.x("mousemove", *control(d, "item:actionFile_Open"))
            d.x("click", 1)
            dialog = new_window(d, known, "the file dialog")
            wait_for("the file dialog to take the focus", lambda: focused_window(d) == dialog)
            d.x("type", "--delay", "20", path)
            d.x("key", "Return")
            said = "Open file failed!\n%s: %s" % (name, reason)
            # The warning: the new window that takes the keyboard (the file
            # name box's completer may flash up and go before it). Without
            # a window manager only the program gives it the keyboard;
            # where it did not, a person clicks the warning first.
            def new_focused():
                w = focused_window(d)
                return w if w not in known + [dialog] and w in d.windows() else None

            try:
                warning = wait_for("the warning to take the focus", new_focused, 20)
            except Failure:
                shown = [w for w in d.windows() if w not in known + [dialog]]
                if not shown:
                    raise
                d.x("windowfocus", "--sync", shown[-1], check=False)
                warning = wait_for("the warning to take the focus", new_focused)
            if said not in d.stderr():
                failures.append("%s: the warning does not say %r: %r" %
                                (name, said, d.stderr()[-300:]))
            # A press of its button and the form is in front again.
            d.x("key", "Return")
            wait_for("the warning to go", lambda: warning not in d.windows())
            if d.windows() != [win] or d.title(win) != "form.pdf":
                failures.append("%s: the form's window is not alone in front: %r" %
                                (name, [d.title(w) for w in d.windows()]))
        failures += quit(d, win)
    if run(["cmp", sample, form], check=False).returncode != 0:
        failures.append("the form changed")
    return failures


def main():
    return run_main(__doc__, ("Xvfb", "xdotool", "xprop", "xwininfo", "import", "convert", "cmp"),
                    {"fit": group_fit, "wmfit": group_wmfit, "goto": group_goto,
                     "open": group_open}, outputs=())


if __name__ == "__main__":
    sys.exit(main())

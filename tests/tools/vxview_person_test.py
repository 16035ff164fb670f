#!/usr/bin/env python3
"""The reader window as a person uses it, on the sample form: vxview on a
private X server driven by xdotool, the outcome read from outside (the
saved file with qpdf and cmp, the screen by screenshots, the process by its
exit status).

    vxview_person_test.py VXVIEW SAMPLE-FORM WORK-FOLDER GROUP

GROUP is one of
  ink       a freehand stroke is an unsaved change the moment it is drawn:
            the title marks it, Ctrl+Q and the window manager's close ask,
            Ctrl+S saves it and the pen goes on, Escape leaves the tool and
            Ctrl+Q with Save keeps the second stroke
  escape    with a tool in use (Tools > Snapshot) Escape leaves the tool and
            the window stays; Escape never closes it (Ctrl+Q and Ctrl+W
            do, asking when changed)
  signtab   Tab onto the unsigned signature field only focuses it: no
            dialog, Ctrl+S stays the window's; Space and Return sign
  tabstart  Tab with nothing focused starts at the page in view; a save
            keeps the focused field, so the next Tab goes on from it
  boxes     after Return or Escape in the zoom or page box the keys are the
            page view's again (Ctrl+R turns, PgDn pages)
  date      a day clicked in the date picker's month is the field's date,
            after a year typed into the calendar too
  kept      unsaved changes the reader kept for the form when it ended are
            offered once as the form opens: Yes opens the form with the
            newest kept copy's changes unsaved (refused on closing, the
            form's copies go), No the form; either way the next start does
            not ask
  typing    Ctrl+S while typing keeps the caret: the next keys add to the
            text; Escape, however often, never closes the window
  undosave  Ctrl+Z after Ctrl+S takes back the last word typed, not the
            field's whole value; the next save writes what it shows
  ended     ended by SIGTERM, SIGHUP, SIGINT, SIGSEGV, SIGABRT or kill -9
            after typing, the reader's next start offers what was typed
  signed    signing a local file writes the signature into it at once
  keptfaults a kept copy that is no PDF, Escape at the question, a full disk:
            a copy is offered until opened or refused, none is called kept
            that cannot be offered
  reopen    another file from the recent list with unsaved typing asks as
            closing asks
  aborted   a form script the engine cannot stop (the field's own validate
            script, a timer that fires while the person types) ends the
            reader; the next start offers the text that was in the field
  appearances fields clicked into and left by Tab, or refused by their validate
            script, keep whole appearances in the saved file: fields without
            an appearance, with a font only their DA names, unchanged
  typingkept typing in a field never left: the title marks it, the copy kept
            as the reader goes holds it (kill -9), a copy kept on a signal
            draws it (pdftotext)
  keepleave typing kept by the periodic copy, more typed, then the field left
            by a click outside the fields, on the next field or on the same
            one, by Tab, or Ctrl+S: the field keeps what it shows, the title
            its "*", a copy stays kept, Ctrl+S saves it, closing asks
  keptown   Yes to the kept changes gives the person's own form with them
            unsaved: Ctrl+S saves into it, the copy goes; No on closing
            refuses them
  inkkept   a stroke with the pen still down is kept on SIGHUP, SIGINT and
            by the periodic copy (kill -9); strokes drawn across the periodic
            copy are saved as one annotation, and Ctrl+Z after it takes back
            the last stroke
  external  the open file replaced, written in place or truncated by another
            program, or saved by a second reader: Ctrl+S writes nothing over
            it and asks; Save As puts the changes elsewhere
  entityrecords one letter typed on a form whose modification records declare
            a large internal entity, then SIGTERM: the reader ends promptly,
            the kept copy holds the letter and the next start offers it
  leftovers the hidden temporary of a save that never finished goes at the
            next open, and so do halves of kept copies once the kept changes
            are taken and saved; a full disk is said to be full
  focusalloc a value typed into one field, Tab, and the next field's focus
            script allocates without bound (one road per run): the reader
            lives (the script is refused or stopped, the window takes keys,
            Ctrl+S saves the typed value) or, for the one road the engine
            cannot be stopped on, keeps the typed value and offers it at the
            next start; each run under a resident-memory cap
"""
import base64
import ctypes
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from vxview_client_test import (AREA, TIMEOUT, Failure, Screen, ask_to_close, cancel_dialog, center,
                                choose_annot_tool, control, controls, event_count, focused_window,
                                new_window, nss_database, page_annot_dicts, page_annots, page_text, press_to,
                                quit_window, run, run_main, same_picture, sign_in_dialog,
                                signed_file_problems, wait_for, widget_rects, field_values)


def full_window(vxview, form, page):
    return [vxview, "-E", "-z", "1", "-s", "900x1000", "-g", str(page), form]


def bare_window(vxview, form, page):
    return [vxview, "-b", "-E", "-z", "1", "-s", "900x1000", "-g", str(page), form]


def stays(s, win, what, seconds=2.0):
    """The viewer is still running with its one window after a while: no
    question, no dialog, not closed."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if s.viewer.poll() is not None:
            return "%s: the viewer ended (status %r)" % (what, s.viewer.returncode)
        others = [w for w in s.windows() if w != win]
        if others:
            return "%s: a window %r appeared" % (what, s.title(others[0]))
        time.sleep(0.1)
    return None


def wm_close(s, window):
    """What the window manager's close button sends: WM_DELETE_WINDOW."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                    ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                    ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("l", ctypes.c_long * 5)]

    class Event(ctypes.Union):
        _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(Event)]
    # The display is a pointer: passed as a C int it loses its upper half.
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(s.env["DISPLAY"].encode())
    if not display:
        raise Failure("no X display for the close message")
    try:
        event = Event()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = int(window)
        event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.l[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        event.xclient.l[1] = 0
        x11.XSendEvent(display, int(window), 0, 0, ctypes.byref(event))
        x11.XFlush(display)
    finally:
        x11.XCloseDisplay(display)


def choose(s, win, menu, item):
    """A menu of the menu bar, then its item, by mouse."""
    count = event_count(s, "control " + item + " ")
    s.x("mousemove", *control(s, menu))
    s.x("click", 1)
    wait_for("the %s menu" % menu, lambda: event_count(s, "control " + item + " ") > count)
    s.x("mousemove", *control(s, item))
    s.x("click", 1)
    wait_for("the menu to close", lambda: s.windows() == [win])
    # Keys sent before the window has the keyboard back would be lost.
    wait_for("the window to hold the focus", lambda: focused_window(s) == win)


def ink_window(s, vxview, form):
    """The reader window on page 2 of `form`, and where a point of the page
    stands on the screen."""
    s.start(full_window(vxview, form, 2))
    win = s.window_titled(re.escape(os.path.basename(form)))
    view = wait_for("the page view", lambda: controls(s).get("pageview"))

    def on_screen(x, y):
        px, py = AREA.px(x, y)
        return view[0] + px, view[1] + py
    return win, on_screen


def ink_stroke(s, on_screen, points, up=True):
    """A stroke through `points` (page space); the pen stays down unless
    `up`."""
    s.x("mousemove", *on_screen(*points[0]))
    s.x("mousedown", 1)
    for point in points[1:]:
        s.x("mousemove", *on_screen(*point))
    if up:
        s.x("mouseup", 1)


def ink_annots(path, page):
    return [ref for ref, v in page_annots(path, page).items() if v[0] == "/Ink"]


# ------------------------------------------------------------------ ink

def group_ink(vxview, sample, work):
    failures = []
    form = os.path.join(work, "form.pdf")
    shutil.copy(sample, form)
    original = open(sample, "rb").read()
    with Screen(work) as s:
        win, on_screen = ink_window(s, vxview, form)

        def stroke(points):
            ink_stroke(s, on_screen, points)

        def saves():
            return len(re.findall(r"vxview: (saved|no changes to save in|could not save) ",
                                  open(s.err_path).read()))

        # Annotation > Ink from the tool bar button's menu.
        choose_annot_tool(s, win, "Ink")
        wait_for("the window to hold the focus", lambda: focused_window(s) == win)
        stroke([(60, 270), (120, 240), (200, 270)])
        try:
            wait_for("the unsaved mark", lambda: s.title(win).endswith("*"), 10)
        except Failure:
            failures.append("after a stroke the title %r has no \"*\"" % s.title(win))
        # Ctrl+Q and the window manager's close ask; Cancel keeps both.
        for how in ("ctrl+q", "close button"):
            try:
                if how == "ctrl+q":
                    dialog = ask_to_close(s, win, "ctrl+q", "the question after ctrl+q")
                else:
                    wm_close(s, win)
                    dialog = new_window(s, [win], "the question after %s" % how)
            except Failure:
                failures.append("%s after a stroke did not ask (viewer %s)" % (
                    how, "ended with %r" % s.viewer.returncode
                    if s.viewer.poll() is not None else "still running"))
                return failures
            cancel_dialog(s, dialog)
            if s.viewer.poll() is not None:
                failures.append("Cancel after %s ended the viewer" % how)
                return failures
        if run(["cmp", sample, form], check=False).returncode != 0:
            failures.append("the file changed before the user saved")
        # Ctrl+S saves the stroke; the pen stays in the hand.
        count = saves()
        press_to(s, win, "ctrl+s")
        wait_for("the save", lambda: saves() > count)
        if "vxview: saved " not in open(s.err_path).read():
            failures.append("Ctrl+S after a stroke did not save: %r" %
                            open(s.err_path).read()[-300:])
        if len(ink_annots(form, 2)) != 1:
            failures.append("after Ctrl+S the file holds %d ink annotations, expected 1" %
                            len(ink_annots(form, 2)))
        try:
            wait_for("the title without its mark", lambda: not s.title(win).endswith("*"), 10)
        except Failure:
            failures.append("saved, the title %r still has its \"*\"" % s.title(win))
        stroke([(60, 200), (150, 180), (220, 200)])
        try:
            wait_for("the unsaved mark again", lambda: s.title(win).endswith("*"), 10)
        except Failure:
            failures.append("a stroke after the save: the title %r has no \"*\" (the pen "
                            "did not stay?)" % s.title(win))
        # Escape leaves the tool (the window stays), the next one does
        # nothing; Ctrl+Q asks: Save keeps the second stroke.
        for what in ("Escape with the ink tool", "Escape after the ink tool"):
            s.x("key", "--window", win, "Escape")
            problem = stays(s, win, what)
            if problem:
                failures.append(problem)
                return failures
        dialog = ask_to_close(s, win, "ctrl+q", "the question after Ctrl+Q")
        wait_for("the question to take the focus", lambda: focused_window(s) == dialog)
        s.x("key", "Return")
        code = s.exited() and s.viewer.returncode
        if code != 0:
            failures.append("the viewer ended with %r after Save" % code)
    inks = ink_annots(form, 2)
    if len(inks) != 2:
        failures.append("closed with Save: the file holds %d ink annotations, expected 2" %
                        len(inks))
    if run(["qpdf", "--check", form], check=False).returncode != 0:
        failures.append("qpdf --check fails on the saved file")
    if not open(form, "rb").read().startswith(original):
        failures.append("the original is not a byte prefix of the saved file")
    return failures


# ------------------------------------------------------------------ keeping as it goes

class ManagedScreen(Screen):
    """A Screen with a window manager (openbox) on it, as a person's
    desktop has: it gives the keyboard back to the window once a question
    goes. Its frames move the window: for roads driven by keys alone."""

    def __enter__(self):
        super().__enter__()
        if not shutil.which("openbox"):
            raise Failure("openbox is missing")
        env = dict(self.env)
        env.pop("LSAN_OPTIONS", None)
        log = os.path.join(self.work, "openbox.log")
        self.openbox = None

        def managing():
            if self.openbox.poll() is not None:
                return "gone"
            out = run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env,
                      check=False).stdout.decode()
            return "window id" in out
        # A start that ends at once (as on a loaded machine) is made again.
        for attempt in range(3):
            with open(log, "a") as f:
                self.openbox = subprocess.Popen(["openbox", "--sm-disable"], env=env,
                                                stdout=f, stderr=f)
            if wait_for("openbox to manage the screen", managing) is True:
                return self
        raise Failure("openbox did not stay: %s" % open(log).read()[-500:])

    def __exit__(self, *exc):
        if self.openbox and self.openbox.poll() is None:
            self.openbox.terminate()
            self.openbox.wait(10)
        return super().__exit__(*exc)


def local_folder(folder):
    return os.path.realpath(os.path.join(folder, "home")) + "/.local/share/Lumivo/auto_save/local"


def same_lines(value, lines):
    return value is not None and re.split(r"\r\n|\r|\n", value) == lines


def kept_copy_problems(what, copy, original, form):
    """qpdf --check on the kept copy, and the form still the original."""
    problems = []
    if run(["qpdf", "--check", copy], check=False).returncode != 0:
        problems.append("%s: qpdf --check fails on the kept copy" % what)
    if run(["cmp", original, form], check=False).returncode != 0:
        problems.append("%s: the form itself changed" % what)
    return problems


def answer_no(s):
    """No in the closing question that holds the focus (Yes, No, Cancel;
    Yes the default): Tab to No and Space, as a person does with the
    keyboard."""
    s.x("key", "Tab")
    s.x("key", "space")


def hold_focus(s, win):
    """The keyboard to `win`, as a click on it gives it."""
    s.x("windowfocus", "--sync", win, check=False)
    wait_for("the window to hold the focus", lambda: focused_window(s) == win)


def group_typingkept(vxview, sample, work):
    """Typing in a field the person never leaves: the title marks it as the
    keys arrive, the copy kept as the reader goes holds it (kill -9 after
    the interval), leaving the field afterwards still commits it, and every
    kept copy draws what it holds (pdftotext reads the typed text, not the
    old value)."""
    failures = []
    # (what, signal, interval, field, lines typed, typed after the first copy
    # and committed by Tab)
    cases = [("multi-line kill", signal.SIGKILL, 2, "signoff.comments",
              ["Relevant condition one", "second line typed", "third line"], None),
             ("single-line kill", signal.SIGKILL, 2, "signoff.investigator",
              ["Dr. Never Left"], " Again"),
             ("single-line SIGTERM", signal.SIGTERM, 0, "signoff.investigator",
              ["Dr. Signal Kept"], None)]
    for what, sig, interval, field, lines, more in cases:
        folder = os.path.join(work, what.replace(" ", "-"))
        os.makedirs(folder)
        form = os.path.join(folder, "form.pdf")
        shutil.copy(sample, form)
        rects = widget_rects(form)
        local = local_folder(folder)
        write_interval(os.path.join(folder, "home"), interval)
        want = list(lines)
        with Screen(folder) as s:
            s.start(bare_window(vxview, form, 3))
            win = s.window_titled(r"page 3/3")
            s.x("mousemove", *center(rects[field][1]))
            s.x("click", 1)
            s.stdout_line("fieldSetFocus " + field)
            s.x("key", "ctrl+a")
            s.x("type", lines[0])
            try:
                wait_for("the unsaved mark while typing", lambda: s.title(win).endswith("*"), 10)
            except Failure:
                failures.append("%s: typing, the title %r has no \"*\"" % (what, s.title(win)))
            for line in lines[1:]:
                s.x("key", "Return")
                s.x("type", line)
            if interval:
                def holds(expected):
                    copies = kept_copies(local)
                    if len(copies) != 1:
                        return False
                    values = while_kept(field_values, os.path.join(local, copies[0]))
                    return values is not None and same_lines(values.get(field), expected)
                try:
                    wait_for("a kept copy with the typing", lambda: holds(want), 20 * interval + 20)
                except Failure:
                    failures.append("%s: no copy kept the typing in the field (copies %r)" %
                                    (what, kept_copies(local)))
                    continue
                if more:
                    # Left after a copy took the typing: the commit runs as usual.
                    s.x("type", more)
                    s.x("key", "Tab")
                    want = [lines[-1] + more]
                    try:
                        wait_for("a copy with the committed value", lambda: holds(want),
                                 20 * interval + 20)
                    except Failure:
                        failures.append("%s: the value committed after a kept copy was not "
                                        "kept (copies %r)" % (what, kept_copies(local)))
                    if not s.title(win).endswith("*"):
                        failures.append("%s: committed, the title %r has no \"*\"" %
                                        (what, s.title(win)))
            os.kill(s.viewer.pid, sig)
            s.exited()
        copies = kept_copies(local)
        if len(copies) != 1:
            failures.append("%s: %d copies kept (%r), expected 1" % (what, len(copies), copies))
            continue
        copy = os.path.join(local, copies[0])
        got = field_values(copy).get(field)
        if not same_lines(got, want):
            failures.append("%s: the kept copy's %s is %r, expected %r" % (what, field, got, want))
        drawn = page_text(copy, 3)
        for line in want:
            if line not in drawn:
                failures.append("%s: the kept copy does not draw %r (pdftotext: %r)" %
                                (what, line, drawn))
        failures += kept_copy_problems(what, copy, sample, form)
    return failures


def click_in(s, win, rect):
    """A click on the middle of a page rectangle, placed from the window's
    corner: a window manager's frame moves the window on the screen."""
    s.x("mousemove", "--window", win, *center(rect))
    s.x("click", 1)


def group_keepleave(vxview, sample, work):
    """A periodic keep takes the typing of a field never left without
    touching the field: typed on after it, the field left by a click (on
    the page outside the fields, on the next field, on the same field), by
    Tab or by Ctrl+S commits what it shows, as without a keep. Until saved,
    the title keeps its "*" and a kept copy holds the typing; Ctrl+S saves
    it, and closing asks first."""
    failures = []
    outside = [60, 300, 80, 320]
    # (road, field, lines typed before the keep, typed after it, how the
    # field is left: a rectangle clicked or a key)
    cases = [("click outside", "demographics.subject_id", ["KEEP-A"], "-B", outside),
             ("click next field", "demographics.subject_id", ["KEEP-A"], "-B", "demographics.site"),
             ("click same field", "demographics.subject_id", ["KEEP-A"], "-B",
              "demographics.subject_id"),
             ("Tab", "demographics.subject_id", ["KEEP-A"], "-B", "Tab"),
             ("Ctrl+S", "demographics.subject_id", ["KEEP-A"], "-B", "ctrl+s"),
             ("multi-line click outside", "demographics.history", ["Kept one", "kept two"], " more",
              outside)]
    for what, field, lines, more, leave in cases:
        folder = os.path.join(work, what.replace(" ", "-").replace("+", ""))
        os.makedirs(folder)
        form = os.path.join(folder, "form.pdf")
        shutil.copy(sample, form)
        rects = widget_rects(form)
        local = local_folder(folder)
        write_interval(os.path.join(folder, "home"), 2)
        want = lines[:-1] + [lines[-1] + more]
        with ManagedScreen(folder) as s:
            s.start(bare_window(vxview, form, 1))
            win = s.window_titled(r"page 1/3")
            hold_focus(s, win)
            click_in(s, win, rects[field][1])
            s.stdout_line("fieldSetFocus " + field)
            s.x("key", "ctrl+a")
            s.x("type", lines[0])
            for line in lines[1:]:
                s.x("key", "Return")
                s.x("type", line)

            def holds(expected):
                copies = kept_copies(local)
                values = copies and while_kept(field_values, os.path.join(local, copies[-1]))
                return bool(values) and same_lines(values.get(field), expected)
            try:
                wait_for("a kept copy with the typing", lambda: holds(lines), 60)
            except Failure:
                failures.append("%s: no copy kept the typing (copies %r)" %
                                (what, kept_copies(local)))
                quit_window(s, win)
                continue
            s.x("type", "--", more)
            if isinstance(leave, list) or leave in rects:
                click_in(s, win, leave if isinstance(leave, list) else rects[leave][1])
            else:
                count = saved_count(s)
                s.x("key", leave)
                if leave == "ctrl+s":
                    wait_for("the save", lambda: saved_count(s) > count)
            if leave != "ctrl+s":
                # Two keeps' time: the field, the title and the copy stay.
                time.sleep(5)
                if not s.title(win).endswith("*"):
                    failures.append("%s: the title %r lost its \"*\"" % (what, s.title(win)))
                try:
                    wait_for("a kept copy with what the field shows", lambda: holds(want), 30)
                except Failure:
                    failures.append("%s: no kept copy holds %r (copies %r)" %
                                    (what, want, kept_copies(local)))
                count = saved_count(s)
                s.x("key", "ctrl+s")
                wait_for("the save", lambda: saved_count(s) > count)
            said = open(s.err_path).read()
            if "no changes to save" in said:
                failures.append("%s: Ctrl+S said there were no changes to save" % what)
            got = field_values(form).get(field)
            if not same_lines(got, want):
                failures.append("%s: saved %r, expected %r" % (what, got, want))
            # Typed on and left the same way once more: closing asks, Save
            # writes it.
            click_in(s, win, rects[field][1])
            s.x("key", "ctrl+End")
            s.x("type", "!")
            want[-1] += "!"
            try:
                wait_for("a kept copy with the typing", lambda: holds(want), 60)
            except Failure:
                failures.append("%s: the typing after the save was not kept" % what)
            click_in(s, win, outside)
            try:
                dialog = ask_to_close(s, win, "ctrl+q", "%s: the closing question" % what)
            except Failure as e:
                failures.append(str(e))
                continue
            wait_for("the question to take the focus", lambda: focused_window(s) == dialog)
            s.x("key", "Return")
            s.exited()
        got = field_values(form).get(field)
        if not same_lines(got, want):
            failures.append("%s: closed with Save, the form holds %r, expected %r" %
                            (what, got, want))
        if run(["qpdf", "--check", form], check=False).returncode != 0:
            failures.append("%s: qpdf --check fails on the saved file" % what)
    return failures


def group_keptown(vxview, sample, work):
    """Yes to the kept changes gives the person their own form: its name in
    the title with "*", Ctrl+S saves into the form (qpdf reads the value)
    and removes the kept copy, and the next start offers nothing. No on
    closing instead refuses them: the form stays as it was and the copy
    goes."""
    failures = []
    form = os.path.join(work, "form.pdf")
    shutil.copy(sample, form)
    original = open(sample, "rb").read()
    rects = widget_rects(form)
    local = local_folder(work)
    write_interval(os.path.join(work, "home"), 0)

    def ended_with(text):
        with Screen(work) as s:
            s.start(bare_window(vxview, form, 3))
            type_and_end(s, form, text)
        copies = kept_copies(local)
        return os.path.join(local, copies[0]) if len(copies) == 1 else None

    def take(s):
        """Yes to the question; the reader window once it shows the form."""
        wait_for("the question", lambda: len(s.windows()) >= 2 and focused_window(
            s) in s.windows() and focused_window(s))
        s.x("key", "Return")
        win = s.window_titled(r"^form\.pdf\*$")
        # With no window manager the keyboard does not come back by itself
        # once the question goes: the person clicks the window.
        hold_focus(s, win)
        return win

    copy = ended_with("Dr. Kept Own")
    if not copy:
        return ["SIGTERM after typing kept %r" % kept_copies(local)]
    with ManagedScreen(work) as s:
        s.start(full_window(vxview, form, 3))
        try:
            win = take(s)
        except Failure:
            failures.append("after Yes no window shows form.pdf with \"*\" (titles %r)" %
                            [s.title(w) for w in s.windows()])
            return failures
        s.shot("kept-own.png", win)
        count = saved_count(s)
        press_to(s, win, "ctrl+s")
        wait_for("the save", lambda: saved_count(s) > count)
        if "vxview: saved form.pdf\n" not in open(s.err_path).read():
            failures.append("Ctrl+S did not save form.pdf: %r" % open(s.err_path).read()[-400:])
        try:
            wait_for("the title without its mark", lambda: s.title(win) == "form.pdf", 10)
        except Failure:
            failures.append("saved, the title is %r" % s.title(win))
        quit_window(s, win)
        ended = wait_for("the viewer to end or ask", lambda: s.viewer.poll() is not None or [
            w for w in s.windows() if w != win])
        if ended is not True:
            failures.append("saved, closing asks")
            return failures
    if field_values(form).get("signoff.investigator") != "Dr. Kept Own":
        failures.append("the form holds %r after Yes and Ctrl+S" %
                        field_values(form).get("signoff.investigator"))
    if run(["qpdf", "--check", form], check=False).returncode != 0:
        failures.append("qpdf --check fails on the form")
    if not open(form, "rb").read().startswith(original):
        failures.append("the form's old bytes are not a prefix of the saved form")
    if os.path.exists(copy) or os.path.exists(copy + ".json"):
        failures.append("saved, the kept copy stays: %r" % os.listdir(local))
    # The next start offers nothing and shows the saved value.
    with Screen(work) as s:
        s.start(bare_window(vxview, form, 3))
        win = s.window_titled(r"page 3/3")
        problem = stays(s, win, "the start after the save")
        if problem:
            failures.append(problem)
        quit_window(s, win)
        s.exited()
    # Refused on closing: the form keeps its value, the copy goes.
    saved = open(form, "rb").read()
    copy = ended_with("Dr. Refused")
    if not copy:
        return failures + ["the second SIGTERM kept %r" % kept_copies(local)]
    with ManagedScreen(work) as s:
        s.start(full_window(vxview, form, 3))
        win = take(s)
        dialog = ask_to_close(s, win, "ctrl+q", "the question on closing the kept changes")
        wait_for("the question to take the focus", lambda: focused_window(s) == dialog)
        answer_no(s)
        code = s.exited() and s.viewer.returncode
        if code != 0:
            failures.append("No on closing: the viewer ended with %r" % code)
    if open(form, "rb").read() != saved:
        failures.append("refused, the form changed")
    if kept_copies(local) or [n for n in os.listdir(local) if n.endswith(".json")]:
        failures.append("refused, kept copies stay: %r" % os.listdir(local))
    return failures


def group_inkkept(vxview, sample, work):
    """A stroke with the pen still down is kept: on SIGHUP and SIGINT, and
    by the copy kept as the reader goes (then kill -9); the kept copy holds
    an ink annotation on the page drawn on."""
    failures = []
    for what, sig, interval in (("SIGHUP", signal.SIGHUP, 0), ("SIGINT", signal.SIGINT, 0),
                                ("periodic", signal.SIGKILL, 2)):
        folder = os.path.join(work, what)
        os.makedirs(folder)
        form = os.path.join(folder, "form.pdf")
        shutil.copy(sample, form)
        local = local_folder(folder)
        write_interval(os.path.join(folder, "home"), interval)
        with Screen(folder) as s:
            win, on_screen = ink_window(s, vxview, form)
            choose_annot_tool(s, win, "Ink")
            wait_for("the window to hold the focus", lambda: focused_window(s) == win)
            s.x("mousemove", *on_screen(60, 270))
            s.x("mousedown", 1)
            for point in ((90, 250), (120, 240), (160, 260), (200, 270)):
                s.x("mousemove", *on_screen(*point))
            if interval:
                try:
                    wait_for("a kept copy with the stroke", lambda: kept_copies(local) and
                             while_kept(ink_annots, os.path.join(local, kept_copies(local)[0]), 2),
                             20 * interval + 20)
                except Failure:
                    failures.append("%s: no copy kept the stroke being drawn (%r)" %
                                    (what, kept_copies(local)))
                # The pen goes on after the copy: the stroke still draws.
                s.x("mousemove", *on_screen(230, 300))
            os.kill(s.viewer.pid, sig)
            s.exited()
            s.x("mouseup", 1, check=False)
        copies = kept_copies(local)
        if len(copies) != 1:
            failures.append("%s: %d copies kept (%r), expected 1" % (what, len(copies), copies))
            continue
        copy = os.path.join(local, copies[0])
        if not ink_annots(copy, 2):
            failures.append("%s: the kept copy holds no ink annotation (%r)" %
                            (what, page_annots(copy, 2)))
        if run(["qpdf", "--check", copy], check=False).returncode != 0:
            failures.append("%s: qpdf --check fails on the kept copy" % what)
    failures += inkkept_saved(vxview, sample, os.path.join(work, "saved"))
    return failures


def ink_lists(path, page):
    """The /InkList of each ink annotation of the page, strokes as lists of
    (x, y)."""
    out = []
    for a in page_annot_dicts(path, page).values():
        if a.get("/Subtype") == "/Ink":
            out.append([list(zip(k[0::2], k[1::2])) for k in a.get("/InkList", [])])
    return out


def inkkept_saved(vxview, sample, folder):
    """Strokes drawn across the periodic copy, one of them with the pen
    down while it is kept, are saved as the one annotation they are without
    a copy; the copy holds them as they stood; Ctrl+Z after it takes back
    the last stroke, as without it."""
    failures = []
    os.makedirs(folder)
    form = os.path.join(folder, "form.pdf")
    shutil.copy(sample, form)
    local = local_folder(folder)
    write_interval(os.path.join(folder, "home"), 2)
    with Screen(folder) as s:
        win, on_screen = ink_window(s, vxview, form)
        choose_annot_tool(s, win, "Ink")
        wait_for("the window to hold the focus", lambda: focused_window(s) == win)

        def stroke(points, up=True):
            ink_stroke(s, on_screen, points, up)

        def kept_with(strokes):
            copies = kept_copies(local)
            inks = copies and while_kept(ink_lists, os.path.join(local, copies[0]), 2)
            return inks if inks and sum(len(i) for i in inks) >= strokes else None

        stroke([(60, 270), (120, 240), (200, 270)])
        stroke([(60, 200), (120, 190), (160, 200)], up=False)
        kept = None
        try:
            kept = wait_for("a kept copy with both strokes", lambda: kept_with(2), 60)
        except Failure:
            failures.append("saved: no copy kept the strokes (%r)" % kept_copies(local))
        if kept and len(kept) != 1:
            failures.append("saved: the kept copy holds %d ink annotations, expected 1" %
                            len(kept))
        # The pen goes on, then a third stroke, which Ctrl+Z takes back.
        s.x("mousemove", *on_screen(230, 220))
        s.x("mousemove", *on_screen(260, 230))
        s.x("mouseup", 1)
        stroke([(60, 150), (150, 140), (220, 150)])
        if not s.title(win).endswith("*"):
            failures.append("saved: after the copy the title %r has no \"*\"" % s.title(win))
        press_to(s, win, "ctrl+z")
        press_to(s, win, "ctrl+s")
        wait_for("the save", lambda: "vxview: saved " in open(s.err_path).read())
        quit_window(s, win)
        if s.exited() and s.viewer.returncode != 0:
            failures.append("saved: the viewer ended with %r" % s.viewer.returncode)
    inks = ink_lists(form, 2)
    strokes = [len(k) for k in inks]
    if len(inks) != 1 or len(inks[0]) != 2:
        failures.append("saved: the file holds ink annotations of %r strokes, expected one of 2" %
                        strokes)
    elif max(x for x, _ in inks[0][1]) - max(x for x, _ in inks[0][0]) < 30:
        failures.append("saved: the stroke drawn across the copy lacks its end (%r)" % inks[0][1])
    if run(["qpdf", "--check", form], check=False).returncode != 0:
        failures.append("saved: qpdf --check fails on the saved file")
    return failures


# ------------------------------------------------------------------ external

def file_dialog_save(s, known, path):
    """The save dialog that opened over `known`: the path typed into its
    name box, then Return."""
    dialog = new_window(s, known, "the save dialog")
    wait_for("the save dialog to take the focus", lambda: focused_window(s) == dialog)
    s.x("key", "ctrl+a")
    s.x("type", path)
    s.x("key", "Return")
    return dialog


def group_external(vxview, sample, work):
    """The file on disk changed under the reader before Ctrl+S: replaced by
    a rename, written in place, truncated, or saved by another reader. The
    save writes nothing over it and says so; Cancel goes on with the changes
    in the window, Save As puts them in another file (which the window is
    from then on); nothing the other program wrote is lost."""
    failures = []
    other = os.path.join(work, "other.pdf")
    run(["qpdf", sample, other])

    def rename_over(form):
        temp = form + ".new"
        shutil.copy(other, temp)
        os.rename(temp, form)

    def in_place(form):
        with open(form, "r+b") as f:
            f.write(open(other, "rb").read())
            f.truncate()

    def truncate(form):
        with open(form, "r+b") as f:
            f.truncate(os.path.getsize(form) // 2)

    for what, change in (("rename", rename_over), ("in place", in_place),
                         ("truncated", truncate)):
        folder = os.path.join(work, what.replace(" ", "-"))
        os.makedirs(folder)
        form = os.path.join(folder, "form.pdf")
        shutil.copy(sample, form)
        rects = widget_rects(form)
        write_interval(os.path.join(folder, "home"), 0)
        with Screen(folder) as s:
            s.start(bare_window(vxview, form, 3))
            win = s.window_titled(r"page 3/3")
            s.type_into(rects["signoff.investigator"][1], "signoff.investigator", "Dr. Mine")
            wait_for("the unsaved mark", lambda: s.title(win).endswith("*"))
            change(form)
            theirs = open(form, "rb").read()
            press_to(s, win, "ctrl+s")
            try:
                dialog = new_window(s, [win], "the question about the changed file")
            except Failure:
                failures.append("%s: Ctrl+S over a changed file asked nothing (stderr %r)" %
                                (what, open(s.err_path).read()[-300:]))
                continue
            s.shot("changed-%s.png" % what.replace(" ", "-"), "root")
            if open(form, "rb").read() != theirs:
                failures.append("%s: the other program's file was written over" % what)
            cancel_dialog(s, dialog)
            hold_focus(s, win)
            if open(form, "rb").read() != theirs:
                failures.append("%s: after Cancel the file changed" % what)
            if not s.title(win).endswith("*"):
                failures.append("%s: after Cancel the title %r lost its \"*\"" %
                                (what, s.title(win)))
            if what == "rename":
                # Save As: the changes go into another file.
                elsewhere = os.path.join(folder, "mine.pdf")
                press_to(s, win, "ctrl+s")
                dialog = new_window(s, [win], "the question again")
                wait_for("the question to take the focus", lambda: focused_window(s) == dialog)
                s.x("key", "Return")
                file_dialog_save(s, [win, dialog], elsewhere)
                try:
                    wait_for("the window named after the new file",
                             lambda: s.title(win).startswith("mine.pdf") and
                             not s.title(win).endswith("*"))
                except Failure:
                    failures.append("saved elsewhere, the title is %r" % s.title(win))
                if field_values(elsewhere).get("signoff.investigator") != "Dr. Mine" \
                        if os.path.exists(elsewhere) else True:
                    failures.append("Save As after the question did not write mine.pdf")
                if open(form, "rb").read() != theirs:
                    failures.append("saving elsewhere changed the other program's file")
            hold_focus(s, win)
            quit_window(s, win)
            wait_for("the viewer to end or ask", lambda: s.viewer.poll() is not None or [
                w for w in s.windows() if w != win])
    # Two readers on one file: A saves a change, then B's save sees it.
    folder = os.path.join(work, "two")
    os.makedirs(folder)
    form = os.path.join(folder, "form.pdf")
    shutil.copy(sample, form)
    rects = widget_rects(form)
    with Screen(os.path.join(folder, "a")) as a, Screen(os.path.join(folder, "b")) as b:
        a.start(bare_window(vxview, form, 1))
        b.start(bare_window(vxview, form, 1))
        wa = a.window_titled(r"page 1/3")
        wb = b.window_titled(r"page 1/3")
        a.type_into(rects["demographics.subject_id"][1], "demographics.subject_id", "LMV-A")
        b.type_into(rects["demographics.history"][1], "demographics.history", "None known")
        count = saved_count(a)
        hold_focus(a, wa)
        press_to(a, wa, "ctrl+s")
        wait_for("A's save", lambda: saved_count(a) > count)
        after_a = open(form, "rb").read()
        count = saved_count(b)
        hold_focus(b, wb)
        press_to(b, wb, "ctrl+s")
        answer = wait_for("B's save to answer", lambda: saved_count(b) > count or [
            w for w in b.windows() if w != wb])
        if answer is True:
            failures.append("two readers: B's save over A's asked nothing (%r)" %
                            open(b.err_path).read()[-300:])
        else:
            cancel_dialog(b, answer[0])
        if open(form, "rb").read() != after_a:
            failures.append("two readers: B's save wrote over A's")
        if field_values(form).get("demographics.subject_id") != "LMV-A":
            failures.append("two readers: A's change is gone (%r)" %
                            field_values(form).get("demographics.subject_id"))
    return failures


def take_kept(s):
    """Yes (Return) to the start's question about kept changes: the window
    that shows form.pdf with them unsaved."""
    wait_for("the question", lambda: len(s.windows()) >= 2 and focused_window(s))
    s.x("key", "Return")
    return s.window_titled(r"^form\.pdf\*$")


def kept_halves(vxview, sample, folder):
    """Halves of kept copies a kill left in the kept copies' folder go once
    the kept changes are taken (Yes) and saved (Ctrl+S); another form's, and
    one a running keep holds locked, stay."""
    failures = []
    os.makedirs(folder)
    form = os.path.join(folder, "form.pdf")
    shutil.copy(sample, form)
    local = os.path.join(folder, "home", ".local", "share", "Lumivo", "auto_save", "local")
    os.makedirs(local)
    local = os.path.realpath(local)
    copy = "form-20260102090000000.pdf"
    shutil.copy(sample, os.path.join(local, copy))
    with open(os.path.join(local, copy + ".json"), "w") as f:
        json.dump({"copy": copy, "source": os.path.realpath(form),
                   "time": "2026-01-02T09:00:00.000Z"}, f)
    half = open(sample, "rb").read()[:5000]
    names = {"stale": ".form-20260102090500000.pdf.0123456789abcdef0123456789abcdef.tmp",
             "other": ".other-20260102090500000.pdf.0123456789abcdef0123456789abcdef.tmp",
             "held": ".form-20260102091000000.pdf.fedcba9876543210fedcba9876543210.tmp"}
    for name in names.values():
        with open(os.path.join(local, name), "wb") as f:
            f.write(half)
    import fcntl
    holder = open(os.path.join(local, names["held"]), "rb")
    fcntl.flock(holder, fcntl.LOCK_EX)
    write_interval(os.path.join(folder, "home"), 0)
    with ManagedScreen(folder) as s:
        s.start(full_window(vxview, form, 1))
        try:
            win = take_kept(s)
        except Failure:
            holder.close()
            return ["kept halves: the kept copy was not offered (titles %r)" %
                    [s.title(w) for w in s.windows()]]
        hold_focus(s, win)
        count = saved_count(s)
        press_to(s, win, "ctrl+s")
        wait_for("the save", lambda: saved_count(s) > count)
        try:
            wait_for("the half copy to go",
                     lambda: not os.path.exists(os.path.join(local, names["stale"])), 20)
        except Failure:
            failures.append("kept halves: after Yes and Ctrl+S the half copy stays (%r)" %
                            sorted(os.listdir(local)))
        for what in ("other", "held"):
            if not os.path.exists(os.path.join(local, names[what])):
                failures.append("kept halves: the %s half was removed" % what)
        quit_window(s, win)
        s.exited()
    holder.close()
    return failures


def group_leftovers(vxview, sample, work):
    """A save killed before its rename leaves its hidden temporary beside
    the form: the next open removes it (one another reader is writing, held
    locked, stays). A full disk says the disk is full."""
    failures = []
    form = os.path.join(work, "form.pdf")
    shutil.copy(sample, form)
    stale = os.path.join(work, ".form.pdf.0123456789abcdef0123456789abcdef.tmp")
    with open(stale, "wb") as f:
        f.write(open(sample, "rb").read()[:5000])
    unrelated = os.path.join(work, ".other.pdf.0123456789abcdef0123456789abcdef.tmp")
    shutil.copy(stale, unrelated)
    held = os.path.join(work, ".form.pdf.fedcba9876543210fedcba9876543210.tmp")
    shutil.copy(stale, held)
    import fcntl
    holder = open(held, "rb")
    fcntl.flock(holder, fcntl.LOCK_EX)
    with Screen(work) as s:
        s.start(bare_window(vxview, form, 3))
        win = s.window_titled(r"page 3/3")
        try:
            wait_for("the leftover to go", lambda: not os.path.exists(stale), 20)
        except Failure:
            failures.append("the unfinished save's temporary file stays beside the form")
        if not os.path.exists(held):
            failures.append("a temporary another save holds was removed")
        if not os.path.exists(unrelated):
            failures.append("another file's temporary was removed")
        quit_window(s, win)
        s.exited()
    holder.close()
    failures += kept_halves(vxview, sample, os.path.join(work, "kept"))
    # A full disk: the form on a small file system with no room to save.
    full = os.path.join(work, "full")
    os.makedirs(full)
    size = 4 * 1024 * 1024
    mount = ('mount -t tmpfs -o size=%d tmpfs "$1" && cp "$2" "$1/form.pdf" && '
             '(head -c %d /dev/zero > "$1/filler" || true) && shift 2 && exec "$@"'
             % (size, size))
    target = os.path.join(full, "disk")
    os.makedirs(target)
    inner = os.path.join(target, "form.pdf")
    with Screen(full) as s:
        s.start(["unshare", "-m", "--propagation", "private", "sh", "-c", mount, "sh",
                 target, sample] + bare_window(vxview, inner, 3))
        win = s.window_titled(r"page 3/3")
        rects = widget_rects(sample)
        s.type_into(rects["signoff.investigator"][1], "signoff.investigator", "Dr. Full")
        wait_for("the unsaved mark", lambda: s.title(win).endswith("*"))
        press_to(s, win, "ctrl+s")
        try:
            s.stderr_has("disk holding form.pdf is full")
        except Failure:
            failures.append("a full disk is not said so: %r" % open(s.err_path).read()[-400:])
        if not s.title(win).endswith("*"):
            failures.append("on a full disk the typing left the window")
        os.kill(s.viewer.pid, signal.SIGKILL)
        s.exited()
    return failures


# ------------------------------------------------------------------ escape

def group_escape(vxview, sample, work):
    failures = []
    form = os.path.join(work, "form.pdf")
    shutil.copy(sample, form)
    with Screen(work) as s:
        s.start(full_window(vxview, form, 3))
        win = s.window_titled(re.escape(os.path.basename(form)))
        wait_for("the page view", lambda: controls(s).get("pageview"))
        # Unchanged: Snapshot, Escape leaves it and the window stays.
        choose(s, win, "menu:Tools", "item:actionSelectZoom_SnapshotTool")
        s.x("key", "Escape")
        problem = stays(s, win, "Escape with the snapshot tool")
        if problem:
            failures.append(problem)
            return failures
        # A changed field, the tool again: Escape leaves the tool; the next
        # asks, Cancel keeps the window; Ctrl+Q and Save keep the value.
        rect = widget_rects(form)["signoff.investigator"][1]
        view = controls(s)["pageview"]
        at = AREA.center(rect)
        s.x("mousemove", view[0] + at[0], view[1] + at[1])
        s.x("click", 1)
        s.stdout_line("fieldSetFocus signoff.investigator")
        s.x("key", "ctrl+a")
        s.x("type", "Dr. E. Scape")
        # Tab keeps the typing (Escape would drop it); Escape then leaves
        # the next field.
        s.x("key", "Tab")
        s.stdout_line("fieldSetFocus signoff.comments")
        s.x("key", "Escape")
        s.stdout_line("fieldKillFocus signoff.comments")
        wait_for("the unsaved mark", lambda: s.title(win).endswith("*"))
        choose(s, win, "menu:Tools", "item:actionSelectZoom_SnapshotTool")
        s.x("key", "Escape")
        problem = stays(s, win, "Escape with the snapshot tool and a change")
        if problem:
            failures.append(problem)
            return failures
        s.x("key", "Escape")
        problem = stays(s, win, "Escape with a change and no tool")
        if problem:
            failures.append(problem)
            return failures
        dialog = ask_to_close(s, win, "ctrl+w", "the question after Ctrl+W")
        cancel_dialog(s, dialog)
        if s.viewer.poll() is not None:
            failures.append("Cancel ended the viewer")
            return failures
        dialog = ask_to_close(s, win, "ctrl+q", "the question after Ctrl+Q")
        wait_for("the question to take the focus", lambda: focused_window(s) == dialog)
        s.x("key", "Return")
        code = s.exited() and s.viewer.returncode
        if code != 0:
            failures.append("the viewer ended with %r after Save" % code)
    got = field_values(form).get("signoff.investigator")
    if got != "Dr. E. Scape":
        failures.append("signoff.investigator saved as %r" % got)
    # No change and no tool: Escape leaves the window as it is; Ctrl+W
    # closes it at once, status 0.
    form2 = os.path.join(work, "plain.pdf")
    shutil.copy(sample, form2)
    with Screen(os.path.join(work, "plain")) as s:
        os.makedirs(s.work, exist_ok=True)
        s.start(bare_window(vxview, form2, 1))
        win = s.window_titled(r"page 1/3")
        s.x("mousemove", *AREA.px(300, 60))
        s.x("click", 1)
        s.x("key", "Escape")
        problem = stays(s, win, "Escape with nothing to leave")
        if problem:
            failures.append(problem)
        s.x("key", "ctrl+w", check=False)
        code = s.exited() and s.viewer.returncode
        if code != 0:
            failures.append("Ctrl+W with nothing changed ended with %r" % code)
    if run(["cmp", sample, form2], check=False).returncode != 0:
        failures.append("closing an unchanged file changed it")
    return failures


# ------------------------------------------------------------------ signtab

def last_focus(s):
    lines = [l for l in open(s.out_path).read().splitlines() if l.startswith("fieldSetFocus ")]
    return lines[-1][len("fieldSetFocus "):] if lines else None


def tab_to(s, name, key="Tab", limit=20):
    for n in range(limit):
        count = event_count(s, "fieldSetFocus ")
        s.x("key", key)
        wait_for("%s %d to reach a field" % (key, n),
                 lambda: event_count(s, "fieldSetFocus ") > count)
        if last_focus(s) == name:
            return
    raise Failure("%s never reached %s" % (key, name))


def group_signtab(vxview, sample, work):
    failures = []
    form = os.path.join(work, "form.pdf")
    shutil.copy(sample, form)
    rects = widget_rects(form)
    sig = rects["signoff.signature"][1]
    with Screen(work) as s:
        s.start(bare_window(vxview, form, 3))
        win = s.window_titled(r"page 3/3")
        s.x("mousemove", *center(rects["signoff.investigator"][1]))
        s.x("click", 1)
        s.stdout_line("fieldSetFocus signoff.investigator")
        s.x("mousemove", 5, 5)
        (x0, y0), (x1, y1) = AREA.px(sig[0], sig[3]), AREA.px(sig[2], sig[1])
        crop = "%dx%d+%d+%d" % (x1 - x0 + 8, y1 - y0 + 8, x0 - 4, y0 - 4)
        before = s.shot("sig-before.png", win)
        tab_to(s, "signoff.signature")
        problem = stays(s, win, "Tab onto the signature field")
        if problem:
            failures.append(problem)
            dialogs = [w for w in s.windows() if w != win]
            if dialogs:
                cancel_dialog(s, dialogs[0])
        after = s.shot("sig-focused.png", win)
        run(["convert", before, "-crop", crop, "+repage", before + ".crop.png"])
        run(["convert", after, "-crop", crop, "+repage", after + ".crop.png"])
        if same_picture(before + ".crop.png", after + ".crop.png"):
            failures.append("the focused signature field looks as before (%s)" % after)
        # Ctrl+S is still the window's: nothing to save, no dialog.
        errors = len(open(s.err_path).read())
        s.x("key", "ctrl+s")
        s.stderr_has("vxview: no changes to save in")
        if len(open(s.err_path).read()) == errors:
            failures.append("Ctrl+S on the focused signature did not reach the window")
        # Space, then Return on it open the signing dialog.
        for key in ("space", "Return"):
            if last_focus(s) != "signoff.signature" or event_count(
                    s, "fieldKillFocus signoff.signature") >= event_count(
                    s, "fieldSetFocus signoff.signature"):
                tab_to(s, "signoff.signature", "shift+Tab")
            s.x("key", key)
            try:
                dialog = new_window(s, [win], "the signing dialog after %s" % key)
            except Failure:
                failures.append("%s on the focused signature opened no dialog" % key)
                continue
            s.shot("sign-%s.png" % key, "root")
            cancel_dialog(s, dialog)
        quit_window(s, win)
        code = s.exited() and s.viewer.returncode
        if code != 0:
            failures.append("the viewer ended with %r" % code)
    if run(["cmp", sample, form], check=False).returncode != 0:
        failures.append("the file changed")
    return failures


# ------------------------------------------------------------------ tabstart

def group_tabstart(vxview, sample, work):
    failures = []
    form = os.path.join(work, "form.pdf")
    shutil.copy(sample, form)
    with Screen(work) as s:
        s.start(bare_window(vxview, form, 3))
        win = s.window_titled(r"page 3/3")
        # A click beside the fields gives the window the keyboard.
        s.x("mousemove", *AREA.px(300, 60))
        s.x("click", 1)
        # (key, the page shown, the field it must reach: a name or a prefix)
        cases = [("Tab", 3, "signoff.investigator"), ("shift+Tab", 3, "signoff.date"),
                 ("Tab", 2, "visit."), ("shift+Tab", 2, "visit.")]
        for key, page, want in cases:
            for _ in range(3):
                shown = int(re.search(r"page (\d+)/3", s.title(win)).group(1))
                if shown == page:
                    break
                s.x("key", "Next" if shown < page else "Prior")
                wait_for("another page", lambda: "page %d/3" % shown not in s.title(win))
            count = event_count(s, "fieldSetFocus ")
            s.x("key", key)
            wait_for("%s to reach a field" % key, lambda: event_count(s, "fieldSetFocus ") > count)
            got = last_focus(s)
            if not (got == want or (want.endswith(".") and got.startswith(want))):
                failures.append("%s with nothing focused on page %d reached %r, expected %r" %
                                (key, page, got, want))
            kills = event_count(s, "fieldKillFocus ")
            s.x("key", "Escape")
            wait_for("the field to be left", lambda: event_count(s, "fieldKillFocus ") > kills)
        # On page 3 again, a field clicked and typed into, Ctrl+S: the next
        # Tab goes on from it.
        s.x("key", "End")
        wait_for("page 3", lambda: re.search(r"page 3/3", s.title(win)))
        count = event_count(s, "fieldSetFocus ")
        s.x("mousemove", *center(widget_rects(form)["signoff.investigator"][1]))
        s.x("click", 1)
        wait_for("the click to focus the field", lambda: event_count(s, "fieldSetFocus ") > count)
        s.x("key", "ctrl+a")
        s.x("type", "Dr. T. Abstart")
        s.x("key", "ctrl+s")
        s.stderr_has("vxview: saved ")
        count = event_count(s, "fieldSetFocus ")
        s.x("key", "Tab")
        wait_for("Tab after the save to reach a field",
                 lambda: event_count(s, "fieldSetFocus ") > count)
        if last_focus(s) != "signoff.comments":
            failures.append("Tab after Ctrl+S reached %r, expected signoff.comments" %
                            last_focus(s))
        s.x("key", "Escape")
        s.x("key", "ctrl+q")
        code = s.exited() and s.viewer.returncode
        if code != 0:
            failures.append("the viewer ended with %r" % code)
    got = field_values(form).get("signoff.investigator")
    if got != "Dr. T. Abstart":
        failures.append("signoff.investigator saved as %r" % got)
    return failures


# ------------------------------------------------------------------ boxes

def group_boxes(vxview, sample, work):
    failures = []
    form = os.path.join(work, "form.pdf")
    shutil.copy(sample, form)
    with Screen(work) as s:
        s.start(full_window(vxview, form, 1))
        win = s.window_titled(re.escape(os.path.basename(form)))
        view = wait_for("the page view", lambda: controls(s).get("pageview"))
        crop = "%dx%d+%d+%d" % (view[2], view[3], view[0], view[1])
        shots = [0]

        def picture():
            shots[0] += 1
            path = s.shot("boxes-%d.png" % shots[0])
            run(["convert", path, "-crop", crop, "+repage", path])
            return path

        def changes(what, key):
            """The key changes the page view."""
            s.x("mousemove", 5, 5)
            time.sleep(0.5)
            before = picture()
            s.x("key", key)
            try:
                wait_for(what, lambda: not same_picture(before, picture()), 10)
            except Failure:
                failures.append("%s: %s did not reach the page view" % (what, key))

        # (box, typed, the key that ends it)
        cases = [("zoom_combox", "150", "Return"), ("pagenumber_edit", "2", "Return"),
                 ("zoom_combox", "300", "Escape"), ("pagenumber_edit", "3", "Escape")]
        for box, typed, end in cases:
            rect = wait_for("the %s" % box, lambda: controls(s).get(box))
            s.x("mousemove", rect[0] + min(20, rect[2] // 3), rect[1] + rect[3] // 2)
            s.x("click", 1)
            s.x("key", "ctrl+a")
            s.x("type", typed)
            s.x("key", end)
            what = "after %s in the %s" % (end, box)
            changes(what + " (Ctrl+R)", "ctrl+r")
            changes(what + " (PgDn)", "Next")
            changes(what + " (Ctrl+Shift+R)", "ctrl+shift+r")
            changes(what + " (PgUp)", "Prior")
        s.x("key", "ctrl+q")
        code = s.exited() and s.viewer.returncode
        if code != 0:
            failures.append("the viewer ended with %r" % code)
    if run(["cmp", sample, form], check=False).returncode != 0:
        failures.append("the file changed")
    return failures


# ------------------------------------------------------------------ date

def group_date(vxview, sample, work):
    failures = []
    rect = widget_rects(sample)["demographics.birth_date"][1]
    # (the year typed or None, the grid cell clicked (row, column; row 0
    # is the day names), the dates the click may stand for: the week may
    # start on Monday or Sunday)
    cases = [("1985", 3, 2, ("1985-04-10", "1985-04-16")),
             (None, 4, 4, ("1978-04-20", "1978-04-19"))]
    for n, (year, row, column, wants) in enumerate(cases):
        form = os.path.join(work, "form-%d.pdf" % n)
        shutil.copy(sample, form)
        with Screen(os.path.join(work, "case-%d" % n)) as s:
            os.makedirs(s.work, exist_ok=True)
            s.start(bare_window(vxview, form, 1))
            win = s.window_titled(r"page 1/3")
            s.x("mousemove", *center(rect))
            s.x("click", 1)
            picker = new_window(s, [win], "the date picker")
            grid = wait_for("the day grid",
                            lambda: controls(s).get("part:qt_calendar_calendarview"))
            if year:
                s.x("mousemove", *control(s, "part:qt_calendar_yearbutton"))
                s.x("click", 1)
                time.sleep(0.5)
                s.x("key", "ctrl+a")
                s.x("type", "--delay", "60", year)
                time.sleep(0.5)
            s.shot("picker-%d.png" % n, "root")
            w, h = grid[2] / 7.0, grid[3] / 7.0
            s.x("mousemove", int(grid[0] + w * (column + 0.5)), int(grid[1] + h * (row + 0.5)))
            s.x("click", 1)
            try:
                wait_for("the picker to close", lambda: picker not in s.windows(), 10)
            except Failure:
                failures.append("case %d: the click on a day left the picker open" % n)
            # A new date is an unsaved change: the title ends with "*".
            try:
                wait_for("the unsaved mark", lambda: s.title(win).endswith("*"), 10)
            except Failure:
                failures.append("case %d: the title %r has no \"*\" after the pick" %
                                (n, s.title(win)))
            press_to(s, win, "ctrl+s")
            wait_for("the save to answer", lambda: re.search(
                r"vxview: (saved|no changes to save in|could not save) ",
                open(s.err_path).read()))
            if s.title(win).endswith("*"):
                failures.append("case %d: saved, the title %r keeps its \"*\"" %
                                (n, s.title(win)))
            quit_window(s, win)
            ended = wait_for("the viewer to end or ask", lambda: s.viewer.poll() is not None or [
                w for w in s.windows() if w != win])
            if ended is not True:
                failures.append("case %d: saved, closing still asks" % n)
        got = field_values(form).get("demographics.birth_date")
        if got not in wants:
            failures.append("case %d (year %s, cell %d,%d): the field holds %r, expected one of "
                            "%s" % (n, year, row, column, got, wants))
    return failures


# ------------------------------------------------------------------ kept

def group_kept(vxview, sample, work):
    failures = []
    form = os.path.join(work, "form.pdf")
    shutil.copy(sample, form)
    # The reader's data folder under the Screen's private data home.
    local = os.path.join(work, "home", ".local", "share", "Lumivo", "auto_save", "local")
    os.makedirs(local)
    # The reader names copies by their canonical path.
    local = os.path.realpath(local)

    def keep(name, source, day):
        """A kept copy and its note, as the reader leaves them."""
        shutil.copy(sample, os.path.join(local, name))
        with open(os.path.join(local, name + ".json"), "w") as f:
            json.dump({"copy": name, "source": os.path.realpath(source),
                       "time": "2026-01-%02dT09:00:00.000Z" % day}, f)
        return os.path.join(local, name)

    def note_states():
        return sorted(n for n in os.listdir(local) if n.endswith(".json"))

    older = keep("form-20260101090000000.pdf", form, 1)
    newest = keep("form-20260102090000000.pdf", form, 2)
    other = keep("other-20260103090000000.pdf", os.path.join(work, "other.pdf"), 3)

    def question(s, offered):
        """The reader's question about `offered`, once it holds the focus."""
        s.stderr_has("vxview: unsaved changes of form.pdf were kept in %s" % offered)
        return wait_for("the question", lambda: len(s.windows()) >= 2 and focused_window(
            s) in s.windows() and focused_window(s))

    # Yes: the window shows the form with the newest copy's changes, not
    # saved yet; No on closing refuses them, and the form's copies go.
    with Screen(work) as s:
        s.start(full_window(vxview, form, 1))
        dialog = question(s, newest)
        err = open(s.err_path).read()
        for path in (older, newest):
            if "were kept in %s\n" % path not in err:
                failures.append("stderr does not name the kept copy %s: %r" % (path, err))
        if other in err:
            failures.append("a copy of another file was offered: %r" % err)
        s.shot("kept-question.png", "root")
        s.x("key", "Return")
        try:
            win = s.window_titled(r"^form\.pdf\*$")
        except Failure:
            failures.append("after Yes no window shows form.pdf changed (titles %r)" % [
                s.title(w) for w in s.windows()])
            return failures
        if dialog in s.windows():
            failures.append("the question stayed after Yes")
        hold_focus(s, win)
        closing = ask_to_close(s, win, "ctrl+q", "the question on closing the kept changes")
        wait_for("the question to take the focus", lambda: focused_window(s) == closing)
        answer_no(s)
        s.exited()
    want = sorted([os.path.basename(other) + ".json"])
    if note_states() != want:
        failures.append("after Yes and No on closing the notes are %r, expected %r" %
                        (note_states(), want))
    for path in (older, newest):
        if os.path.exists(path):
            failures.append("refused on closing, the kept copy %s stays" % path)
    # A second start shows the form and asks nothing.
    with Screen(work) as s:
        s.start(full_window(vxview, form, 1))
        win = s.window_titled(r"(^|/)form\.pdf")
        problem = stays(s, win, "a second start")
        if problem:
            failures.append(problem)
        if "were kept" in open(s.err_path).read():
            failures.append("a second start told of kept copies again")
        quit_window(s, win)
        s.exited()
    # No (Escape): the form opens, and the copy is not offered again.
    later = keep("form-20260104090000000.pdf", form, 4)
    with Screen(work) as s:
        s.start(full_window(vxview, form, 1))
        cancel_dialog(s, question(s, later))
        try:
            win = s.window_titled(r"(^|/)form\.pdf")
        except Failure:
            failures.append("after No the form is not shown (titles %r)" % [
                s.title(w) for w in s.windows()])
            return failures
        quit_window(s, win)
        s.exited()
    if os.path.basename(later) + ".offered.json" not in note_states():
        failures.append("after No the copy is still to be offered: %r" % note_states())
    for path in (other, later):
        if run(["cmp", sample, path], check=False).returncode != 0:
            failures.append("the kept copy %s changed or is gone" % path)
    if run(["cmp", sample, form], check=False).returncode != 0:
        failures.append("the form changed")
    return failures


# ------------------------------------------------------------------ typing

def saved_count(s):
    return len(re.findall(r"vxview: (saved|no changes to save in|could not save) ",
                          open(s.err_path).read()))


def group_typing(vxview, sample, work):
    """Ctrl+S in the middle of typing: the field keeps the caret where it
    was, nothing selected, so the keys after it add to the text. Escape
    drops a field's typing but never closes the window, however often."""
    failures = []
    form = os.path.join(work, "form.pdf")
    shutil.copy(sample, form)
    rects = widget_rects(form)
    # (field, typed before Ctrl+S, typed after it): one line, multi-line.
    cases = [("signoff.investigator", "Dr. C", "ole"),
             ("signoff.comments", "No dev", "iations found")]
    with Screen(work) as s:
        s.start(bare_window(vxview, form, 3))
        win = s.window_titled(r"page 3/3")
        for name, before, after in cases:
            s.x("mousemove", *center(rects[name][1]))
            s.x("click", 1)
            s.stdout_line("fieldSetFocus " + name)
            s.x("key", "ctrl+a")
            s.x("type", before)
            count = saved_count(s)
            s.x("key", "ctrl+s")
            wait_for("the save", lambda: saved_count(s) > count)
            s.x("type", after)
            count = saved_count(s)
            s.x("key", "ctrl+s")
            wait_for("the second save", lambda: saved_count(s) > count)
            got = field_values(form).get(name)
            if got != before + after:
                failures.append("%s: %r, Ctrl+S, %r saved %r, expected %r" %
                                (name, before, after, got, before + after))
        # Typing, Escape (the field's old value back), Escape and Escape
        # again: the window stays, and nothing asks.
        s.x("mousemove", *center(rects["signoff.investigator"][1]))
        s.x("click", 1)
        s.x("key", "ctrl+a")
        s.x("type", "Dropped")
        for n in range(3):
            s.x("key", "Escape")
            problem = stays(s, win, "Escape %d after typing" % (n + 1))
            if problem:
                failures.append(problem)
                return failures
        # Typed and committed, Escape still does not close a changed file.
        s.x("mousemove", *center(rects["signoff.investigator"][1]))
        s.x("click", 1)
        s.x("key", "ctrl+a")
        s.x("type", "Dr. Escape Proof")
        s.x("key", "Tab")
        wait_for("the unsaved mark", lambda: s.title(win).endswith("*"))
        for n in range(3):
            s.x("key", "Escape")
            problem = stays(s, win, "Escape %d with a change" % (n + 1))
            if problem:
                failures.append(problem)
                return failures
        dialog = ask_to_close(s, win, "ctrl+w", "the question after Ctrl+W")
        wait_for("the question to take the focus", lambda: focused_window(s) == dialog)
        s.x("key", "Return")
        code = s.exited() and s.viewer.returncode
        if code != 0:
            failures.append("the viewer ended with %r after Save" % code)
    got = field_values(form).get("signoff.investigator")
    if got != "Dr. Escape Proof":
        failures.append("closed with Save, signoff.investigator holds %r" % got)
    if run(["qpdf", "--check", form], check=False).returncode != 0:
        failures.append("qpdf --check fails on the saved file")
    return failures


def group_undosave(vxview, sample, work):
    """Ctrl+S while typing keeps the field's word steps: Ctrl+Z after it
    takes back the last word typed, not the whole field, and the next save
    writes what the field then shows; typing goes on from there."""
    failures = []
    form = os.path.join(work, "form.pdf")
    shutil.copy(sample, form)
    rects = widget_rects(form)
    # (field, typed, Ctrl+Z presses after Ctrl+S, saved then, typed after
    # them): a word and the spaces after it are one step.
    cases = [("signoff.investigator", "Alpha Beta", 1, "Alpha ", "Gamma"),
             ("signoff.comments", "Alpha Beta", 2, "", "Delta")]
    with Screen(work) as s:
        s.start(bare_window(vxview, form, 3))
        s.window_titled(r"page 3/3")
        for name, typed, undos, undone, more in cases:
            s.x("mousemove", *center(rects[name][1]))
            s.x("click", 1)
            s.stdout_line("fieldSetFocus " + name)
            s.x("key", "ctrl+a")
            s.x("type", typed)
            for keys, what, want in (([], "typed", typed), (["ctrl+z"] * undos, "undone", undone),
                                     (None, "typed on", undone + more)):
                if keys is None:
                    s.x("type", more)
                else:
                    for key in keys:
                        s.x("key", key)
                count = saved_count(s)
                s.x("key", "ctrl+s")
                wait_for("the save", lambda: saved_count(s) > count)
                got = field_values(form).get(name) or ""
                if got != want:
                    failures.append("%s: %s, Ctrl+S saved %r, expected %r" % (name, what, got, want))
        quit_window(s, s.window_titled(r"page 3/3"))
        s.exited()
    if run(["qpdf", "--check", form], check=False).returncode != 0:
        failures.append("qpdf --check fails on the saved file")
    return failures


# ------------------------------------------------------------------ ended

def write_interval(home, seconds, more=""):
    data = os.path.join(home, ".local", "share", "Lumivo")
    os.makedirs(data, exist_ok=True)
    with open(os.path.join(data, "config.xml"), "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<app><autosave><interval>%d'
                '</interval></autosave>%s</app>\n' % (seconds, more))


def while_kept(read, copy, *args):
    """`read` of a kept copy that a periodic keep may replace (and remove)
    while qpdf reads it: None then, to look again."""
    try:
        return read(copy, *args)
    except Failure:
        return None


def kept_copies(local):
    if not os.path.isdir(local):
        return []
    return sorted(n for n in os.listdir(local) if n.endswith(".pdf") and os.path.isfile(
        os.path.join(local, n + ".json")))


def kept_investigator(what, local, failures):
    """The one copy kept in `local` and the investigator's value it holds;
    (None, None) with the failure told when there is not exactly one."""
    copies = kept_copies(local)
    if len(copies) != 1:
        failures.append("%s: %d copies kept (%r), expected 1" % (what, len(copies), copies))
        return None, None
    copy = os.path.join(local, copies[0])
    return copy, field_values(copy).get("signoff.investigator")


def group_ended(vxview, sample, work):
    """The reader ended from outside or by a crash after typing: the next
    start offers what was typed. SIGTERM, SIGHUP and SIGINT keep it on the
    way out, the text still in the focused field too; SIGSEGV and SIGABRT
    keep it from a copy of the process; kill -9 finds what the reader kept
    as it went (every 2 s here). Each copy is checked with qpdf, then
    offered at the next start and opened."""
    failures = []
    # (signal, the periodic keeps' interval, whether the text still being
    # typed is kept). With the keeps off, only the signal's own handling
    # can keep anything.
    cases = [(signal.SIGTERM, 0, True), (signal.SIGHUP, 0, True), (signal.SIGINT, 0, True),
             (signal.SIGSEGV, 0, True), (signal.SIGABRT, 0, True), (signal.SIGKILL, 2, False)]
    for sig, interval, pending in cases:
        name = sig.name
        folder = os.path.join(work, name)
        os.makedirs(folder)
        form = os.path.join(folder, "form.pdf")
        shutil.copy(sample, form)
        rects = widget_rects(form)
        local = os.path.realpath(os.path.join(folder, "home")) + "/.local/share/Lumivo/auto_save/local"
        write_interval(os.path.join(folder, "home"), interval)
        committed, typing = "Dr. %s" % name, "still typing"
        with Screen(folder) as s:
            s.start(bare_window(vxview, form, 3))
            win = s.window_titled(r"page 3/3")
            s.type_into(rects["signoff.investigator"][1], "signoff.investigator", committed)
            s.stdout_line("fieldSetFocus signoff.comments")
            s.x("key", "ctrl+a")
            s.x("type", typing)
            wait_for("the unsaved mark", lambda: s.title(win).endswith("*"))
            if interval:
                # Committed work is kept within the interval, with slack.
                try:
                    wait_for("a kept copy", lambda: kept_copies(local), 20 * interval + 20)
                except Failure:
                    failures.append("%s: nothing kept while the reader ran" % name)
                    continue
            os.kill(s.viewer.pid, sig)
            code = s.exited() and s.viewer.returncode
            if code != -sig:
                failures.append("%s: the reader ended with %r, not by the signal" % (name, code))
        copies = kept_copies(local)
        if len(copies) != 1:
            failures.append("%s: %d copies kept (%r), expected 1" % (name, len(copies), copies))
            continue
        copy = os.path.join(local, copies[0])
        values = field_values(copy)
        want = {"signoff.investigator": committed}
        if pending:
            want["signoff.comments"] = typing
        for field, value in want.items():
            if values.get(field) != value:
                failures.append("%s: the kept copy's %s is %r, expected %r" %
                                (name, field, values.get(field), value))
        if run(["qpdf", "--check", copy], check=False).returncode != 0:
            failures.append("%s: qpdf --check fails on the kept copy" % name)
        if run(["cmp", sample, form], check=False).returncode != 0:
            failures.append("%s: the form itself changed" % name)
        # The next start offers it; Yes opens it.
        with Screen(folder) as s:
            s.start(full_window(vxview, form, 3))
            try:
                s.stderr_has("vxview: unsaved changes of form.pdf were kept in %s" % copy)
            except Failure:
                failures.append("%s: the next start offered nothing" % name)
                continue
            dialog = wait_for("the question", lambda: len(s.windows()) >= 2 and focused_window(
                s) in s.windows() and focused_window(s))
            s.x("key", "Return")
            try:
                win = s.window_titled(r"^form\.pdf\*$")
            except Failure:
                failures.append("%s: after Yes no window shows the form with the kept "
                                "changes" % name)
                continue
            hold_focus(s, win)
            closing = ask_to_close(s, win, "ctrl+q", "the question on closing")
            wait_for("the question to take the focus", lambda: focused_window(s) == closing)
            answer_no(s)
            s.exited()
    failures += periodic_copies(vxview, sample, os.path.join(work, "periodic"))
    return failures


def periodic_copies(vxview, sample, folder):
    """The copy kept as the reader goes is one per document: a later change
    replaces it, a save takes it away, and so does closing with Save; the
    next start then asks nothing."""
    failures = []
    os.makedirs(folder)
    form = os.path.join(folder, "form.pdf")
    shutil.copy(sample, form)
    rects = widget_rects(form)
    home = os.path.join(folder, "home")
    local = os.path.realpath(home) + "/.local/share/Lumivo/auto_save/local"
    write_interval(home, 1)
    with Screen(folder) as s:
        s.start(bare_window(vxview, form, 3))
        win = s.window_titled(r"page 3/3")
        s.type_into(rects["signoff.investigator"][1], "signoff.investigator", "Dr. One")
        first = wait_for("a kept copy", lambda: kept_copies(local), 60)
        s.x("key", "Escape")
        s.type_into(rects["signoff.investigator"][1], "signoff.investigator", "Dr. Two")
        try:
            second = wait_for("a newer kept copy", lambda: kept_copies(local) != first and
                              kept_copies(local), 60)
            if len(second) != 1:
                failures.append("after a second change %d copies are kept: %r" %
                                (len(second), second))
            elif field_values(os.path.join(local, second[0])).get(
                    "signoff.investigator") != "Dr. Two":
                failures.append("the newer kept copy lacks the second change")
        except Failure:
            failures.append("a second change was not kept (%r)" % kept_copies(local))
        count = saved_count(s)
        s.x("key", "ctrl+s")
        wait_for("the save", lambda: saved_count(s) > count)
        try:
            wait_for("the kept copy to go after the save", lambda: not kept_copies(local), 30)
        except Failure:
            failures.append("saved, the kept copy stays: %r" % kept_copies(local))
        s.x("key", "Escape")
        s.type_into(rects["signoff.comments"][1], "signoff.comments", "After the save")
        try:
            wait_for("a kept copy after the save", lambda: kept_copies(local), 60)
        except Failure:
            failures.append("a change after the save was not kept")
        dialog = ask_to_close(s, win, "ctrl+q", "the closing question")
        wait_for("the question to take the focus", lambda: focused_window(s) == dialog)
        s.x("key", "Return")
        s.exited()
    if kept_copies(local) or [n for n in os.listdir(local) if n.endswith(".json")]:
        failures.append("closed with Save, kept copies stay: %r" % os.listdir(local))
    if field_values(form).get("signoff.comments") != "After the save":
        failures.append("closed with Save, the form lacks the last change")
    return failures


# ------------------------------------------------------------------ signed

def group_signed(vxview, sample, work):
    """Signing a local file writes the signed revision into it as signing
    ends: pdfsig finds it valid before any save, the title has no "*",
    Ctrl+S finds nothing to save and closing asks nothing."""
    failures = []
    seals = os.path.join(os.path.dirname(os.path.realpath(vxview)), "seals")
    password = open(os.path.join(seals, "password.txt")).read().strip()
    db = nss_database(work, os.path.join(seals, "sample-root.pem"))
    original = open(sample, "rb").read()
    form = os.path.join(work, "form.pdf")
    shutil.copy(sample, form)
    os.chmod(form, 0o640)
    sig = widget_rects(form)["signoff.signature"][1]
    with Screen(work) as s:
        s.start(bare_window(vxview, form, 3))
        win = s.window_titled(r"page 3/3")
        s.x("mousemove", *center(sig))
        s.x("click", 1)
        sign_in_dialog(s, [win], password)
        wait_for("the signed file to be shown", lambda: re.search(r"page \d+/3", s.title(win)))
        time.sleep(1)
        if s.title(win).endswith("*"):
            failures.append("signed, the title %r has a \"*\"" % s.title(win))
        failures += signed_file_problems(form, original, db, "as signing ended")
        count = saved_count(s)
        press_to(s, win, "ctrl+s")
        wait_for("the save to answer", lambda: saved_count(s) > count)
        if "vxview: no changes to save in" not in open(s.err_path).read():
            failures.append("Ctrl+S after signing found something to save")
        quit_window(s, win)
        ended = wait_for("the viewer to end or ask", lambda: s.viewer.poll() is not None or [
            w for w in s.windows() if w != win])
        if ended is not True:
            failures.append("after signing, closing asks")
    failures += signed_file_problems(form, original, db, "after closing")
    return failures


# ------------------------------------------------------------------ keptfaults

def reader_log(home):
    path = os.path.join(home, ".local", "share", "Lumivo", "log", "log.txt")
    return open(path, errors="replace").read() if os.path.exists(path) else ""


def type_and_end(s, form, text):
    """Types `text` into the investigator's field, leaves it, and ends the
    reader with SIGTERM; its exit status."""
    win = s.window_titled(r"page 3/3")
    s.type_into(widget_rects(form)["signoff.investigator"][1], "signoff.investigator", text)
    wait_for("the unsaved mark", lambda: s.title(win).endswith("*"))
    os.kill(s.viewer.pid, signal.SIGTERM)
    return s.exited() and s.viewer.returncode


def group_keptfaults(vxview, sample, work):
    """Kept copies are offered until the person opened or refused them: a
    newest copy that is no PDF is said so and the older one offered next;
    Escape at the question answers No and opens the form, every time. On a
    full disk (a small tmpfs in a private mount namespace) a copy whose
    note does not fit is not called kept, and nothing broken is left."""
    failures = []
    form = os.path.join(work, "form.pdf")
    shutil.copy(sample, form)
    local = os.path.join(work, "home", ".local", "share", "Lumivo", "auto_save", "local")
    os.makedirs(local)
    local = os.path.realpath(local)

    def keep(name, day, data=None):
        path = os.path.join(local, name)
        if data is None:
            shutil.copy(sample, path)
        else:
            open(path, "wb").write(data)
        with open(path + ".json", "w") as f:
            json.dump({"copy": name, "source": os.path.realpath(form),
                       "time": "2026-02-%02dT09:00:00.000Z" % day}, f)
        return path

    def notes():
        return sorted(n for n in os.listdir(local) if n.endswith(".json"))

    def question(s):
        return wait_for("the question", lambda: len(s.windows()) >= 2 and focused_window(
            s) in s.windows() and focused_window(s))

    # A newest copy that is no PDF: Yes says it does not open (Return to
    # the message), then the older copy is offered; Yes opens it.
    older = keep("form-20260201090000000.pdf", 1)
    broken = keep("form-20260202090000000.pdf", 2, b"this is not a PDF file\n")
    with Screen(work) as s:
        s.start(full_window(vxview, form, 1))
        s.stderr_has("were kept in %s" % broken)
        question(s)
        s.x("key", "Return")
        s.stderr_has("cannot be opened")
        message = question(s)
        s.shot("broken-copy.png", "root")
        s.x("key", "Return")
        wait_for("the message to go", lambda: message not in s.windows())
        if s.viewer.poll() is not None:
            failures.append("Yes on a copy that is no PDF ended the reader (%r)" %
                            s.viewer.returncode)
            return failures
        question(s)
        s.x("key", "Return")
        try:
            # The form, with the older copy's changes unsaved; refused on
            # closing, that copy goes.
            win = s.window_titled(r"^form\.pdf\*$")
            hold_focus(s, win)
            closing = ask_to_close(s, win, "ctrl+q", "the question on closing")
            wait_for("the question to take the focus", lambda: focused_window(s) == closing)
            answer_no(s)
        except Failure:
            failures.append("the older copy's changes are not shown after the broken one "
                            "(titles %r)" % [s.title(w) for w in s.windows()])
        s.exited()
    want = [os.path.basename(broken) + ".offered.json"]
    if notes() != want:
        failures.append("after the broken copy the notes are %r, expected %r" % (notes(), want))
    if os.path.exists(older):
        failures.append("refused on closing, the older copy stays")

    # Escape at the question: No, the form opens, the copy is refused.
    for n in range(3):
        copy = keep("form-2026021%d090000000.pdf" % n, 10 + n)
        with Screen(work) as s:
            s.start(full_window(vxview, form, 1))
            s.stderr_has("were kept in %s" % copy)
            cancel_dialog(s, question(s))
            try:
                win = s.window_titled(r"(^|/)form\.pdf")
            except Failure:
                failures.append("Escape %d at the question: the form is not shown (viewer %r)" %
                                (n, s.viewer.poll()))
                continue
            problem = stays(s, win, "Escape %d at the question" % n)
            if problem:
                failures.append(problem)
                continue
            quit_window(s, win)
            s.exited()
        if os.path.basename(copy) + ".offered.json" not in notes():
            failures.append("Escape %d at the question left the copy to be offered" % n)
    # A full disk. How much room a copy takes: one kept with room to spare.
    roomy = os.path.join(work, "roomy")
    os.makedirs(roomy)
    form2 = os.path.join(roomy, "form.pdf")
    shutil.copy(sample, form2)
    with Screen(roomy) as s:
        s.start(bare_window(vxview, form2, 3))
        type_and_end(s, form2, "Dr. Full Disk")
    roomy_local = os.path.join(roomy, "home", ".local", "share", "Lumivo", "auto_save", "local")
    sizes = [os.path.getsize(os.path.join(roomy_local, n)) for n in kept_copies(roomy_local)]
    if len(sizes) != 1:
        failures.append("with room to spare %d copies were kept" % len(sizes))
        return failures
    # Room for the copy's pages and not one page more: the note cannot fit.
    page = 4096
    room = (sizes[0] + page - 1) // page * page
    full = os.path.join(work, "full")
    full_local = os.path.join(full, "home", ".local", "share", "Lumivo", "auto_save", "local")
    os.makedirs(full_local)
    form3 = os.path.join(full, "form.pdf")
    shutil.copy(sample, form3)
    size = room + 16 * page
    mount = ('mount -t tmpfs -o size=%d tmpfs "$1" && head -c %d /dev/zero > "$1/filler" && '
             'shift && exec "$@"' % (size, size - room))
    with Screen(full) as s:
        s.start(["unshare", "-m", "--propagation", "private", "sh", "-c", mount, "sh",
                 full_local] + bare_window(vxview, form3, 3))
        code = type_and_end(s, form3, "Dr. Full Disk")
        if code != -signal.SIGTERM:
            failures.append("on a full disk the reader ended with %r" % code)
    log = reader_log(os.path.join(full, "home"))
    if "unsaved changes kept in" in log:
        failures.append("on a full disk the log says the changes were kept:\n%s" % log[-800:])
    if "could not be kept" not in log:
        failures.append("on a full disk the log does not say the changes could not be kept:\n%s"
                        % log[-800:])
    # The tmpfs went with the namespace; nothing half-written under it.
    if os.listdir(full_local):
        failures.append("under the full disk's folder: %r" % os.listdir(full_local))
    return failures


# ------------------------------------------------------------------ reopen

def group_reopen(vxview, sample, work):
    """Another file chosen from the recent list while the form has unsaved
    typing asks as closing asks: Cancel keeps the form in front with its
    typing, Save saves it and shows the other file; the form then holds the
    typing (qpdf) and the other file is unchanged (cmp)."""
    failures = []
    form = os.path.join(work, "form.pdf")
    other = os.path.join(work, "other.pdf")
    shutil.copy(sample, form)
    shutil.copy(sample, other)
    # The other file first, so that the recent list holds it.
    with Screen(work) as s:
        s.start(full_window(vxview, other, 1))
        win = s.window_titled(r"(^|/)other\.pdf")
        quit_window(s, win)
        s.exited()
    rect = widget_rects(form)["signoff.investigator"][1]
    with Screen(work) as s:
        s.start(full_window(vxview, form, 3))
        win = s.window_titled(r"(^|/)form\.pdf")
        view = wait_for("the page view", lambda: controls(s).get("pageview"))
        at = AREA.center(rect)
        s.x("mousemove", view[0] + at[0], view[1] + at[1])
        s.x("click", 1)
        s.stdout_line("fieldSetFocus signoff.investigator")
        s.x("key", "ctrl+a")
        s.x("type", "Dr. Re Open")
        s.x("key", "Tab")
        wait_for("the unsaved mark", lambda: s.title(win).endswith("*"))
        for answer in ("Escape", "Return"):
            count = event_count(s, "control item:actionRecentFile_2 ")
            s.x("mousemove", *control(s, "menu:File"))
            s.x("click", 1)
            wait_for("the File menu",
                     lambda: event_count(s, "control item:actionRecentFile_2 ") > count)
            s.x("mousemove", *control(s, "item:actionRecentFile_2"))
            s.x("click", 1)
            try:
                dialog = new_window(s, [win], "the question before another file")
            except Failure:
                failures.append("another file opened over the changed form without a question"
                                " (title %r)" % s.title(win))
                break
            if answer == "Escape":
                cancel_dialog(s, dialog)
                if not re.search(r"(^|/)form\.pdf", s.title(win)):
                    failures.append("Cancel: the window shows %r" % s.title(win))
            else:
                wait_for("the question to take the focus", lambda: focused_window(s) == dialog)
                s.x("key", "Return")
                try:
                    wait_for("the other file", lambda: re.search(r"(^|/)other\.pdf", s.title(win)))
                except Failure:
                    failures.append("Save: the other file is not shown (%r)" % s.title(win))
        quit_window(s, win)
        s.exited()
    got = field_values(form).get("signoff.investigator")
    if got != "Dr. Re Open":
        failures.append("the form holds %r after Save" % got)
    if run(["cmp", sample, other], check=False).returncode != 0:
        failures.append("the other file changed")
    return failures


def records_with_entity(sample, target):
    """`sample` whose Info lists one modification records stream declaring a
    50,000-character internal entity referenced 20,000 times (expanded, a
    gigabyte)."""
    doc = json.loads(run(["qpdf", "--json", "--json-key=qpdf", sample]).stdout)
    objects = doc["qpdf"][1]
    info_ref = objects["trailer"]["value"]["/Info"]
    info = dict(objects["obj:" + info_ref]["value"])
    new_ref = "%d 0 R" % (doc["qpdf"][0]["maxobjectid"] + 1)
    uses = "".join('<record name="&big;" new_val="&big;"/>' for _ in range(20000))
    xml = ('<?xml version="1.0"?><!DOCTYPE mod_records [<!ENTITY big "%s">]>'
           '<mod_records><version id="1">%s</version></mod_records>' % ("E" * 50000, uses))
    info["/ModRecords"] = [new_ref]
    update_objects(sample, target, {info_ref: info}, {
        new_ref: {"stream": {"dict": {"/Type": "/ModRecords", "/Subtype": "/XML"},
                             "data": base64.b64encode(xml.encode()).decode()}}})


def group_entityrecords(vxview, sample, work):
    """A form whose modification records declare a large internal entity: one
    letter typed (left by Tab, or still in the field), then SIGTERM. The
    reader ends about as soon as on the plain form (the entity is never
    expanded) with a kept copy holding the letter; the next start offers
    it, and Yes and Ctrl+S put the letter into the person's file."""
    failures = []
    hostile = os.path.join(work, "records-entity.pdf")
    records_with_entity(sample, hostile)
    # (what, the form, whether the letter is committed by Tab)
    cases = [("plain form, left", sample, True), ("entity records, left", hostile, True),
             ("entity records, in the field", hostile, False)]
    ended_in = {}
    for what, source, leave in cases:
        folder = os.path.join(work, what.replace(" ", "-").replace(",", ""))
        os.makedirs(folder)
        form = os.path.join(folder, "form.pdf")
        shutil.copy(source, form)
        local = local_folder(folder)
        write_interval(os.path.join(folder, "home"), 0)
        rect = widget_rects(form)["signoff.investigator"][1]
        with Screen(folder) as s:
            s.start(bare_window(vxview, form, 3))
            win = s.window_titled(r"page 3/3")
            s.x("mousemove", *center(rect))
            s.x("click", 1)
            s.stdout_line("fieldSetFocus signoff.investigator")
            s.x("key", "ctrl+a")
            s.x("type", "Q")
            if leave:
                s.x("key", "Tab")
            wait_for("the unsaved mark", lambda: s.title(win).endswith("*"))
            t0 = time.monotonic()
            os.kill(s.viewer.pid, signal.SIGTERM)
            # The plain form's end bounds the others' (the first case).
            bound = max(ended_in.get(True, 0), 0.5) * 20 if ended_in else TIMEOUT
            try:
                wait_for("the reader to end", lambda: s.viewer.poll() is not None, bound)
            except Failure:
                failures.append("%s: still running %.1f s after SIGTERM (the plain form ended in "
                                "%.1f s)" % (what, time.monotonic() - t0, ended_in.get(True, 0)))
                continue
            ended_in.setdefault(True, time.monotonic() - t0)
        # The records were read on the way out, not passed by.
        if source == hostile and "document type declaration refused" not in reader_log(
                os.path.join(folder, "home")):
            failures.append("%s: the reader's log never read the records" % what)
        copy, got = kept_investigator(what, local, failures)
        if not copy:
            continue
        if got != "Q":
            failures.append("%s: the kept copy holds %r, expected 'Q'" % (what, got))
        if run(["qpdf", "--check", copy], check=False).returncode != 0:
            failures.append("%s: qpdf --check fails on the kept copy" % what)
        with ManagedScreen(folder) as s:
            s.start(full_window(vxview, form, 3))
            try:
                win = take_kept(s)
            except Failure:
                failures.append("%s: the next start offered nothing (titles %r)" %
                                (what, [s.title(w) for w in s.windows()]))
                continue
            hold_focus(s, win)
            count = saved_count(s)
            press_to(s, win, "ctrl+s")
            wait_for("the save", lambda: saved_count(s) > count)
            quit_window(s, win)
            s.exited()
        got = field_values(form).get("signoff.investigator")
        if got != "Q":
            failures.append("%s: Yes and Ctrl+S saved %r, expected 'Q'" % (what, got))
    return failures


# ------------------------------------------------------------------ appearances

def update_objects(source, target, changes, streams=None):
    """`source` with the objects of `changes` ({"N 0 R": new value}) replaced
    and those of `streams` ({"N 0 R": {"stream": ...}} as qpdf's JSON has
    them) written, as `target` by qpdf."""
    objects = {"obj:" + ref: {"value": value} for ref, value in changes.items()}
    objects.update({"obj:" + ref: stream for ref, stream in (streams or {}).items()})
    update = {"qpdf": [{"jsonversion": 2, "pushedinheritedpageresources": False,
                        "calledgetallpages": False, "maxobjectid": 0}, objects]}
    upd = target + ".json"
    with open(upd, "w") as f:
        json.dump(update, f)
    run(["qpdf", source, target, "--update-from-json=" + upd])


def partial_appearances(path):
    """Every widget's normal appearance that is not a whole form XObject (a
    stream with /BBox), as 'object: what it is'."""
    doc = json.loads(run(["qpdf", "--json", "--json-key=qpdf", path]).stdout)
    objects = doc["qpdf"][1]
    found = []
    for ref, obj in objects.items():
        value = obj.get("value") if isinstance(obj, dict) else None
        if not isinstance(value, dict) or value.get("/Subtype") != "/Widget":
            continue
        if "/AP" not in value:
            continue
        ap = value["/AP"]
        ap = objects.get("obj:" + ap, {}).get("value") if isinstance(ap, str) else ap
        normal = ap.get("/N") if isinstance(ap, dict) else None
        targets = [normal]
        if isinstance(normal, dict):
            targets = list(normal.values())  # the states of a check box
        for t in targets:
            stream = objects.get("obj:" + t, {}).get("stream") if isinstance(t, str) else None
            d = stream.get("dict", {}) if stream else {}
            if not stream or "/BBox" not in d or d.get("/Subtype") != "/Form":
                found.append("%s: %r" % (ref[4:], stream and d))
    return found


def group_appearances(vxview, sample, work):
    """Fields Tabbed through keep whole appearances, and so does one whose
    validate script refuses the typing, after another field is typed into
    and the form saved: the saved file
    lists every widget's normal appearance as a form XObject with its box,
    and pdftoppm draws it without complaint. On the sample form's own
    fields, and on a copy where the investigator's widget has no appearance,
    the date's DA names a font the form does not list and the comments'
    validate script refuses every value."""
    failures = []
    form = os.path.join(work, "form.pdf")
    objects = json.loads(run(["qpdf", "--json", "--json-key=qpdf", sample]).stdout)["qpdf"][1]
    rects = widget_rects(sample)
    fields = {f: objects["obj:" + ref]["value"] for f, ref in
              (("investigator", "50 0 R"), ("comments", "52 0 R"), ("date", "56 0 R"))}
    for name, widget in fields.items():
        if widget.get("/Rect") != rects["signoff." + name][1]:
            raise Failure("the sample's %s widget is not object %r" % (name, widget))
    bare = dict(fields["investigator"])
    del bare["/AP"]
    refusing = dict(fields["comments"])
    refusing["/AA"] = {"/V": {"/S": "/JavaScript", "/JS": "u:event.rc = false;"}}
    courier = dict(fields["date"])
    courier["/DA"] = "u:/Cour 10 Tf 0 g"
    del courier["/AP"]
    fixture = os.path.join(work, "fixture.pdf")
    update_objects(sample, fixture, {"50 0 R": bare, "52 0 R": refusing, "56 0 R": courier})
    for original, what in ((sample, "the sample form"), (fixture, "the fixture")):
        shutil.copy(original, form)
        with Screen(work) as s:
            s.start(bare_window(vxview, form, 3))
            win = s.window_titled(r"page 3/3")
            # Tab through the page from the investigator's field: nothing
            # typed there or in the date, the comments refuse what is typed
            # (on the fixture); then the subject's number on page 1 is
            # typed into.
            def focus(name, *keys):
                count = event_count(s, "fieldSetFocus " + name)
                s.x(*keys)
                wait_for("the focus on " + name,
                         lambda: event_count(s, "fieldSetFocus " + name) > count)

            s.x("mousemove", *center(rects["signoff.investigator"][1]))
            focus("signoff.investigator", "click", 1)
            focus("signoff.comments", "key", "Tab")
            s.x("type", "Refused")
            focus("signoff.signature", "key", "Tab")
            focus("signoff.date", "key", "Tab")
            focus("demographics.subject_id", "key", "Tab")
            s.x("key", "ctrl+a")
            s.x("type", "LMV-001-099")
            s.x("key", "Tab")
            wait_for("the unsaved mark", lambda: s.title(win).endswith("*"))
            count = saved_count(s)
            s.x("key", "ctrl+s")
            wait_for("the save", lambda: saved_count(s) > count)
            quit_window(s, win)
            s.exited()
        if field_values(form).get("demographics.subject_id") != "LMV-001-099":
            failures.append("%s: the typing was not saved" % what)
        for problem in partial_appearances(form):
            failures.append("%s: a widget's appearance is not whole: %s" % (what, problem))
        r = run(["pdftoppm", "-r", "36", "-png", form, os.path.join(work, "page")], check=False)
        err = r.stderr.decode(errors="replace")
        if r.returncode != 0 or "Bad form bounding box" in err:
            failures.append("%s: pdftoppm on the saved file: %s" % (what, err.strip()[:300]))
    return failures


# ------------------------------------------------------------------ aborted

# A loop whose key collection never looks at the engine's stop: the reader
# keeps the open documents and ends once the stop's grace has passed.
DEAF_SCRIPT = "var s = 'x'.repeat(1e8); var n = 0; for (var k in s) n++;"


def group_aborted(vxview, sample, work):
    """The script engine ends the reader from inside a form script it
    cannot stop: the investigator's own validate script as the typing is
    committed by Tab, or a timer its focus script set that fires while the
    person is still typing. The reader ends with SIGABRT after keeping the
    document; the kept copy holds the text that was in the field, and the
    next start offers it and opens it."""
    failures = []
    objects = json.loads(run(["qpdf", "--json", "--json-key=qpdf", sample]).stdout)["qpdf"][1]
    widget = objects["obj:50 0 R"]["value"]
    if widget.get("/T") != "u:investigator":
        raise Failure("the sample's investigator widget is not object 50: %r" % widget)
    timer = "app.setTimeOut(%s, 1500);" % json.dumps(DEAF_SCRIPT)
    # (case, the widget's scripts, whether the typing is left by Tab)
    cases = [("validate", {"/V": DEAF_SCRIPT}, True),
             ("timer", {"/Fo": timer}, False)]
    for name, scripts, tab in cases:
        folder = os.path.join(work, name)
        os.makedirs(folder)
        form = os.path.join(folder, "form.pdf")
        changed = dict(widget)
        changed["/AA"] = {k: {"/S": "/JavaScript", "/JS": "u:" + js} for k, js in scripts.items()}
        update_objects(sample, form, {"50 0 R": changed})
        original = form + ".original"
        shutil.copy(form, original)
        rects = widget_rects(form)
        home = os.path.join(folder, "home")
        # No keeps as the reader goes: only the end's own can keep the text.
        # A script job is stopped after 2 s, so the loop's key collection
        # surely outlasts the stop and its grace.
        write_interval(home, 0, "<javascript><job><timelimit>2</timelimit></job></javascript>")
        local = os.path.realpath(home) + "/.local/share/Lumivo/auto_save/local"
        typed = "Dr. Kept %s" % name.title()
        with Screen(folder) as s:
            s.start(bare_window(vxview, form, 3))
            s.window_titled(r"page 3/3")
            s.x("mousemove", *center(rects["signoff.investigator"][1]))
            s.x("click", 1)
            s.stdout_line("fieldSetFocus signoff.investigator")
            s.x("key", "ctrl+a")
            s.x("type", typed)
            if tab:
                s.x("key", "Tab")
            # The job's limit, the stop's grace, the keeping: with slack.
            wait_for("the reader to end", lambda: s.viewer.poll() is not None, 120)
            code = s.viewer.returncode
        log = reader_log(home)
        if code != -signal.SIGABRT:
            failures.append("%s: the reader ended with %r, not by its abort" % (name, code))
        if "keeping the unsaved changes" not in log:
            failures.append("%s: the log does not say the changes were kept" % name)
        copy, got = kept_investigator(name, local, failures)
        if not copy:
            continue
        if got != typed:
            failures.append("%s: the kept copy's investigator is %r, expected %r" %
                            (name, got, typed))
        failures += kept_copy_problems(name, copy, original, form)
        # The next start offers it; Yes opens it.
        with Screen(folder) as s:
            s.start(full_window(vxview, form, 3))
            try:
                s.stderr_has("vxview: unsaved changes of form.pdf were kept in %s" % copy)
            except Failure:
                failures.append("%s: the next start offered nothing" % name)
                continue
            wait_for("the question", lambda: len(s.windows()) >= 2 and focused_window(
                s) in s.windows() and focused_window(s))
            s.x("key", "Return")
            try:
                win = s.window_titled(r"^form\.pdf\*$")
            except Failure:
                failures.append("%s: after Yes no window shows the form with the kept "
                                "changes" % name)
                continue
            hold_focus(s, win)
            closing = ask_to_close(s, win, "ctrl+q", "the question on closing")
            wait_for("the question to take the focus", lambda: focused_window(s) == closing)
            answer_no(s)
            s.exited()
    return failures


# ------------------------------------------------------------------ focusalloc

def add_focus_script(source, target, field, script):
    """`source` with `script` as the focus action of `field`'s widget."""
    doc = json.loads(run(["qpdf", "--json", "--json-key=acroform", "--json-key=qpdf",
                          source]).stdout)
    objects = doc["qpdf"][1]
    ref = [f["annotation"]["object"] for f in doc["acroform"]["fields"]
           if f["fullname"] == field][0]
    widget = dict(objects["obj:" + ref]["value"])
    widget["/AA"] = {"/Fo": {"/S": "/JavaScript", "/JS": "u:" + script}}
    update = {"qpdf": [{"jsonversion": 2, "pushedinheritedpageresources": False,
                        "calledgetallpages": False, "maxobjectid": 0},
                       {"obj:" + ref: {"value": widget}}]}
    path = target + ".json"
    with open(path, "w") as f:
        json.dump(update, f)
    run(["qpdf", source, target, "--update-from-json=" + path])


class MemoryCap:
    """Kills the viewer once its resident memory passes `cap` bytes, as a
    cgroup's limit would; `passed` tells whether it did and at what size."""

    def __init__(self, pid, cap):
        import threading
        self.pid, self.cap, self.passed, self.most = pid, cap, None, 0
        self.done = threading.Event()
        self.thread = threading.Thread(target=self.watch, daemon=True)
        self.thread.start()

    def resident(self):
        try:
            with open("/proc/%d/status" % self.pid) as f:
                for line in f:
                    if line.startswith("VmRSS:"):
                        return int(line.split()[1]) * 1024
        except OSError:
            pass
        return None

    def watch(self):
        while not self.done.is_set():
            size = self.resident()
            if size is None:
                return
            self.most = max(self.most, size)
            if size > self.cap:
                self.passed = size
                try:
                    os.kill(self.pid, signal.SIGKILL)
                except OSError:
                    pass
                return
            time.sleep(0.01)

    def stop(self):
        self.done.set()
        self.thread.join()


def sanitized(pid):
    """The viewer runs with the address sanitizer's runtime."""
    try:
        return "libasan" in open("/proc/%d/maps" % pid).read()
    except OSError:
        return False


# Each road a focus script may take to allocate without bound, and what the
# reader must do: "lives" (the script is refused or stopped and the window
# goes on) or "kept" (it cannot be stopped: the reader keeps the typed value
# and ends; it may live too, should the engine stop it after all).
FOCUS_ROADS = [
    ("an array-like walk of 2^53-1",
     "Array.prototype.indexOf.call({length: 9007199254740991}, 1);", "lives"),
    ("a map over an array-like of 2^32-1",
     "Array.prototype.map.call({length: 4294967295}, function (x) { return x; });", "lives"),
    ("a map over a typed array of 1e8",
     "Array.prototype.map.call(new Uint8Array(1e8), function (x) { return x; });", "lives"),
    ("repeat(2^29) pieces kept in an array",
     "var kept = []; for (;;) kept.push('x'.repeat(Math.pow(2, 29)) + kept.length);", "lives"),
    ("repeat(2^24) pieces, each made flat, kept",
     "var kept = []; for (;;) kept.push(('y'.repeat(Math.pow(2, 24)) + kept.length)"
     ".toUpperCase());", "lives"),
    ("objects until the heap is full",
     "var kept = []; for (;;) kept.push({n: kept.length, s: 'v' + kept.length});", "lives"),
    ("the segments of a long text",
     "[...new Intl.Segmenter('en', {granularity: 'word'}).segment('x '.repeat(1e7))];",
     "lives"),
    ("the segments of 5e4 characters, kept",
     "[...new Intl.Segmenter().segment('x'.repeat(50000))];", "lives"),
    ("the entries of a typed array of 3.2e6",
     "Object.entries(new Uint8Array(3.2e6));", "lives"),
    ("the matches of a long text",
     "[...'x'.repeat(3e7).matchAll(/x/g)];", "lives"),
    ("a for-in over a long text",
     "var text = 'x'.repeat(1e8), n = 0; for (var k in text) n++;", "kept"),
]


def group_focusalloc(vxview, sample, work):
    failures, table = [], []
    # Resident memory the reader may take: its heap of 512 MiB may grow to
    # four times that while a stop is on its way, with buffers and the
    # window besides; the sanitizers' own memory comes on top.
    cap = 3 << 30
    for n, (road, script, must) in enumerate(FOCUS_ROADS):
        folder = os.path.join(work, "road%d" % n)
        os.makedirs(folder)
        form = os.path.join(folder, "form.pdf")
        add_focus_script(sample, form, "signoff.comments", script)
        rects = widget_rects(form)
        local = os.path.realpath(os.path.join(folder, "home")) + \
            "/.local/share/Lumivo/auto_save/local"
        # No periodic keeps: only the reader's answer to the script keeps.
        write_interval(os.path.join(folder, "home"), 0)
        typed, after = "Dr. Road %d" % n, "typed after"
        outcome, detail = None, ""
        with Screen(folder) as s:
            s.start(bare_window(vxview, form, 3))
            win = s.window_titled(r"page 3/3")
            watch = MemoryCap(s.viewer.pid, cap * (2 if sanitized(s.viewer.pid) else 1))
            try:
                s.type_into(rects["signoff.investigator"][1], "signoff.investigator", typed)
                # The focus script runs as the field takes the focus; it
                # ends in an error, or the reader ends.
                wait_for("the focus script's end", lambda: s.viewer.poll() is not None or any(
                    line.startswith("javascriptError") for line in
                    open(s.out_path).read().splitlines()), 120)
                if s.viewer.poll() is None:
                    # The window answers keys: typing into the focused
                    # field, and Ctrl+S saves both values.
                    s.stdout_line("fieldSetFocus signoff.comments")
                    s.x("key", "ctrl+a")
                    s.x("type", after)
                    s.x("key", "Tab")
                    count = saved_count(s)
                    press_to(s, win, "ctrl+s")
                    wait_for("the save", lambda: saved_count(s) > count, 60)
                    quit_window(s, win)
                    s.exited()
                    outcome = "lives"
                else:
                    s.exited()
                    outcome = "ended %r" % s.viewer.returncode
            except Failure as e:
                outcome, detail = "failed", str(e)
            finally:
                watch.stop()
            errors = open(s.err_path).read()
            lines = [line for line in open(s.out_path).read().splitlines()
                     if line.startswith("javascriptError")]
        if watch.passed:
            outcome = "memory %d MiB" % (watch.passed >> 20)
        said = lines[0][:160] if lines else errors.strip().splitlines()[-1][:160] \
            if errors.strip() else ""
        table.append((road, outcome, watch.most >> 20, said))
        if outcome == "lives":
            values = field_values(form)
            for field, value in (("signoff.investigator", typed), ("signoff.comments", after)):
                if values.get(field) != value:
                    failures.append("%s: the saved %s is %r, expected %r" %
                                    (road, field, values.get(field), value))
            if run(["qpdf", "--check", form], check=False).returncode != 0:
                failures.append("%s: qpdf --check fails on the saved file" % road)
            continue
        if must == "lives" or not outcome.startswith("ended"):
            failures.append("%s: the reader did not live: %s %s" % (road, outcome, detail))
            continue
        # Ended: the typed value is in the kept copy, offered at the next
        # start, and Yes opens it.
        copies = kept_copies(local)
        if len(copies) != 1:
            failures.append("%s: %d copies kept (%r), expected 1" % (road, len(copies), copies))
            continue
        copy = os.path.join(local, copies[0])
        got = field_values(copy).get("signoff.investigator")
        if got != typed:
            failures.append("%s: the kept copy's value is %r, expected %r" % (road, got, typed))
        if run(["qpdf", "--check", copy], check=False).returncode != 0:
            failures.append("%s: qpdf --check fails on the kept copy" % road)
        with Screen(folder) as s:
            s.start(full_window(vxview, form, 3))
            try:
                s.stderr_has("vxview: unsaved changes of form.pdf were kept in %s" % copy)
                wait_for("the question", lambda: len(s.windows()) >= 2 and focused_window(
                    s) in s.windows() and focused_window(s))
                s.x("key", "Return")
                # Yes: the form with the kept changes, not saved yet; No on
                # closing refuses them.
                win = s.window_titled(r"^form\.pdf\*$")
                hold_focus(s, win)
                closing = ask_to_close(s, win, "ctrl+q", "the question on closing")
                wait_for("the question to take the focus", lambda: focused_window(s) == closing)
                answer_no(s)
                s.exited()
            except Failure as e:
                failures.append("%s: the next start did not offer the kept copy: %s" % (road, e))
    print("%-44s %-14s %9s  %s" % ("road", "outcome", "most MiB", "what the reader said"))
    for road, outcome, most, said in table:
        print("%-44s %-14s %9d  %s" % (road, outcome, most, said))
    return failures


def main():
    return run_main(__doc__, ("Xvfb", "xdotool", "qpdf", "compare", "convert", "import", "cmp",
                              "pdftoppm", "pdftotext"),
                    {"ink": group_ink, "escape": group_escape, "signtab": group_signtab,
                     "tabstart": group_tabstart, "boxes": group_boxes, "date": group_date,
                     "kept": group_kept, "typing": group_typing, "ended": group_ended,
                     "signed": group_signed, "keptfaults": group_keptfaults,
                     "reopen": group_reopen, "appearances": group_appearances,
                     "aborted": group_aborted, "focusalloc": group_focusalloc,
                     "typingkept": group_typingkept, "keepleave": group_keepleave,
                     "keptown": group_keptown,
                     "inkkept": group_inkkept, "external": group_external,
                     "leftovers": group_leftovers, "undosave": group_undosave,
                     "entityrecords": group_entityrecords})


if __name__ == "__main__":
    sys.exit(main())

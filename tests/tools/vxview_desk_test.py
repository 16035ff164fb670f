#!/usr/bin/env python3
"""The reader window as a desktop user expects it, on the sample form: vxview
on a private X server driven by xdotool, the outcome read from outside (the
menus and tool bar the window tells with -E, screenshots, the saved file
with qpdf).

    vxview_desk_test.py VXVIEW SAMPLE-FORM WORK-FOLDER GROUP

GROUP is one of
  menus   every menu of the bar opens with entries in it (Help, whose one
          entry is hidden, is not in the bar); at the default size the
          signing tools (Sign, Review, Certify, Seal) stand on the tool bar,
          not behind its overflow
  keys    Ctrl+O opens the file dialog; in a text field Ctrl+Z takes back a
          typed word at a time, Ctrl+Shift+Z and Ctrl+Y put it back
  ink     with the ink tool, Ctrl+Z takes back the last stroke on the
          screen, Ctrl+Y and Ctrl+Shift+Z bring it back, and a save keeps
          the strokes on the screen
"""
import os
import re
import shutil
import sys
import time

from vxview_client_test import (AREA, Failure, Screen, choose_annot_tool, control, controls,
                                event_count, field_values, focused_window, new_window,
                                page_annot_dicts, press_to, run, run_main, wait_for,
                                widget_rects)


def default_window(vxview, form, *extra):
    return [vxview, "-E"] + list(extra) + [form]


def quit_saved(s, win):
    """Ctrl+Q, and Save when the window asks."""
    press_to(s, win, "ctrl+q")
    end = time.monotonic() + 30
    while s.viewer.poll() is None and time.monotonic() < end:
        others = [w for w in s.windows() if w != win]
        if others:
            wait_for("the question to take the focus", lambda: focused_window(s) == others[0])
            s.x("key", "Return")
            break
        time.sleep(0.2)
    s.exited()


# ------------------------------------------------------------------ menus

def group_menus(vxview, sample, work):
    failures = []
    form = os.path.join(work, "form.pdf")
    shutil.copy(sample, form)
    with Screen(work) as s:
        s.start(default_window(vxview, form))
        win = s.window_titled(re.escape(os.path.basename(form)))
        told = wait_for("the window's controls", lambda: controls(s).get("pageview") and controls(s))
        menus = sorted(name for name in told if name.startswith("menu:"))
        if "menu:Help" in menus:
            failures.append("the Help menu, whose entries are all hidden, is in the menu bar")
        for must in ("menu:File", "menu:View", "menu:Tools"):
            if must not in menus:
                failures.append("%s is not in the menu bar: %r" % (must, menus))
        # Each menu shown opens with something in it.
        for name in menus:
            count = event_count(s, "control item:")
            s.x("mousemove", *control(s, name))
            s.x("click", 1)
            try:
                wait_for("the entries of %s" % name,
                         lambda: event_count(s, "control item:") > count, 10)
            except Failure:
                failures.append("%s opens with no entry" % name)
            s.x("key", "Escape")
            wait_for("the menu to close", lambda: s.windows() == [win])
        out = s.x("getwindowgeometry", "--shell", win).stdout.decode()
        g = dict(line.split("=", 1) for line in out.split() if "=" in line)
        right = int(g["X"]) + int(g["WIDTH"])
        for tool in ("actionSignature_Sign", "actionSignature_Review", "actionSignature_Certify",
                     "actionSignature_Seal"):
            rect = told.get(tool)
            if not rect:
                failures.append("%s is not on the tool bar at the default size (behind its "
                                "overflow)" % tool)
            elif rect[0] + rect[2] > right:
                failures.append("%s stands at x %d..%d, past the window's right edge %d" %
                                (tool, rect[0], rect[0] + rect[2], right))
        press_to(s, win, "ctrl+q")
        s.exited()
    return failures


# ------------------------------------------------------------------ keys

def group_keys(vxview, sample, work):
    failures = []
    form = os.path.join(work, "form.pdf")
    shutil.copy(sample, form)
    page, subject = widget_rects(form)["demographics.subject_id"]
    with Screen(work) as s:
        s.start(default_window(vxview, form, "-z", "1", "-s", "900x1000", "-g", str(page)))
        win = s.window_titled(re.escape(os.path.basename(form)))
        # Without a window manager nobody gives the window the keyboard: a
        # click on its menu bar's empty end does, as for a user.
        out = s.x("getwindowgeometry", "--shell", win).stdout.decode()
        g = dict(line.split("=", 1) for line in out.split() if "=" in line)
        s.x("mousemove", int(g["X"]) + int(g["WIDTH"]) - 40, int(g["Y"]) + 8)
        s.x("click", 1)
        wait_for("the window to hold the focus", lambda: focused_window(s) == win)
        # Ctrl+O: File > Open's dialog.
        press_to(s, win, "ctrl+o")
        try:
            dialog = new_window(s, [win], "the file dialog after Ctrl+O")
            wait_for("the file dialog to take the focus", lambda: focused_window(s) == dialog)
            s.x("key", "Escape")
            wait_for("the file dialog to go", lambda: s.windows() == [win])
        except Failure:
            failures.append("Ctrl+O opened no file dialog")
        if s.viewer.poll() is not None:
            failures.append("the viewer ended after Ctrl+O")
            return failures
        # A field emptied, then two words typed: each undo key takes back or
        # puts back a word. Without word steps, or without either redo key,
        # the field ends otherwise.
        view = wait_for("the page view", lambda: controls(s).get("pageview"))
        cx, cy = AREA.center(subject)
        s.x("mousemove", view[0] + cx, view[1] + cy)
        s.x("click", 1)
        s.stdout_line("fieldSetFocus demographics.subject_id")
        s.x("key", "ctrl+a", "BackSpace")
        s.x("type", "--delay", "30", "alpha beta")
        for key in ("ctrl+z", "ctrl+shift+z", "ctrl+z", "ctrl+y", "ctrl+z"):
            s.x("key", key)
            time.sleep(0.2)
        s.x("key", "Tab")
        s.stdout_line("fieldKillFocus demographics.subject_id")
        quit_saved(s, win)
    got = field_values(form).get("demographics.subject_id")
    if (got or "").rstrip() != "alpha":
        failures.append("typed \"alpha beta\", then Ctrl+Z, Ctrl+Shift+Z, Ctrl+Z, Ctrl+Y, Ctrl+Z: "
                        "the field holds %r, expected \"alpha \"" % got)
    return failures


# ------------------------------------------------------------------ ink

def ink_strokes(path, page):
    """The number of strokes of each ink annotation of the page."""
    return [len(a.get("/InkList", [])) for a in page_annot_dicts(path, page).values()
            if a.get("/Subtype") == "/Ink"]


def group_ink(vxview, sample, work):
    failures = []
    form = os.path.join(work, "form.pdf")
    shutil.copy(sample, form)
    before = ink_strokes(form, 2)
    with Screen(work) as s:
        s.start(default_window(vxview, form, "-z", "1", "-s", "900x1000", "-g", "2"))
        win = s.window_titled(re.escape(os.path.basename(form)))
        view = wait_for("the page view", lambda: controls(s).get("pageview"))
        crop = "%dx%d+%d+%d" % (view[2] - 20, view[3] - 20, view[0], view[1])

        def stroke(points):
            def on_screen(x, y):
                px, py = AREA.px(x, y)
                return view[0] + px, view[1] + py
            s.x("mousemove", *on_screen(*points[0]))
            s.x("mousedown", 1)
            for point in points[1:]:
                s.x("mousemove", *on_screen(*point))
            s.x("mouseup", 1)

        def shot(name):
            time.sleep(0.6)
            return s.shot(name)

        def differing(a, b):
            r = run(["compare", "-metric", "AE", "-fuzz", "25%", a + "[%s]" % crop,
                     b + "[%s]" % crop, "null:"], check=False)
            return int(float(r.stderr.decode().split()[0]))

        def same(a, b):
            # A stroke a pixel wide and 150 long changes a few hundred
            # pixels; the caret or a repaint's edge a handful.
            return differing(a, b) < 30

        choose_annot_tool(s, win, "Ink")
        wait_for("the window to hold the focus", lambda: focused_window(s) == win)
        stroke([(60, 270), (120, 240), (200, 270)])
        one = shot("one-stroke.png")
        stroke([(60, 200), (150, 180), (220, 200)])
        two = shot("two-strokes.png")
        if differing(one, two) < 80:
            raise Failure("the second stroke does not show (%d pixels differ)" %
                          differing(one, two))
        steps = [("ctrl+z", one, "takes the second stroke back"),
                 ("ctrl+y", two, "brings it back"),
                 ("ctrl+z", one, "takes it back again"),
                 ("ctrl+shift+z", two, "brings it back")]
        for i, (key, want, what) in enumerate(steps):
            press_to(s, win, key)
            got = shot("after-%d-%s.png" % (i, key))
            if not same(got, want):
                failures.append("%s after two strokes: the screen does not show that it %s "
                                "(%s)" % (key, what, got))
        quit_saved(s, win)
    after = ink_strokes(form, 2)
    added = sorted(after)
    for n in before:
        if n in added:
            added.remove(n)
    if added != [2]:
        failures.append("saved, page 2 holds new ink annotations of %r strokes, expected one of "
                        "2" % added)
    return failures


def main():
    return run_main(__doc__, ("Xvfb", "xdotool", "qpdf", "compare", "convert", "import"),
                    {"menus": group_menus, "keys": group_keys, "ink": group_ink})


if __name__ == "__main__":
    sys.exit(main())

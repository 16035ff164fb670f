#!/usr/bin/env python3
"""A keystroke a field refuses, as a person meets it in vxview on the sample
form under a private X server, driven by xdotool; the outcome read from the
saved file (qpdf) and the windows on the screen.

    vxview_keystroke_test.py VXVIEW SAMPLE-FORM WORK-FOLDER GROUP

GROUP is one of
  decimal   "80," typed into the weight, whose decimals follow a point: the
            comma is refused with a message box saying why, the field keeps
            80 (never 805 once the 5 follows); after the box ".5" and Tab
            save 80.5. A commit the field refuses ("80,5" pasted, a date
            that is no date under its picture) says why too, and the file
            keeps the old value.
"""
import os
import shutil
import sys
import time

from vxview_client_test import (Failure, Screen, center, field_values, focused_window,
                                new_window, run_main, wait_for, widget_rects)
from vxview_person_test import bare_window, saved_count, tab_to


def refusal_box(s, win, what, failures):
    """The message box the refusal opens, answered with Return; False when
    none opened."""
    try:
        box = new_window(s, [win], what)
    except Failure:
        failures.append("%s: no message said why" % what)
        return False
    s.shot("%s.png" % what.replace(" ", "-"), "root")
    wait_for("the box to take the focus", lambda: focused_window(s) == box)
    s.x("key", "Return")
    wait_for("the box to close", lambda: box not in s.windows())
    return True


def group_decimal(vxview, sample, work):
    failures = []
    form = os.path.join(work, "form.pdf")
    shutil.copy(sample, form)
    rects = widget_rects(form)
    with Screen(work) as s:
        s.start(bare_window(vxview, form, 2))
        win = s.window_titled(r"page 2/3")
        s.x("mousemove", *center(rects["visit.weight"][1]))
        s.x("click", 1)
        s.stdout_line("fieldSetFocus visit.weight")
        s.x("key", "ctrl+a")
        s.x("type", "--delay", "80", "80")
        time.sleep(0.3)
        s.x("type", ",")
        if refusal_box(s, win, "the decimal comma", failures):
            s.x("type", "--delay", "80", ".5")
            s.x("key", "Tab")
            wait_for("the unsaved mark", lambda: s.title(win).endswith("*"))
            count = saved_count(s)
            s.x("key", "ctrl+s")
            wait_for("the save", lambda: saved_count(s) > count)
            got = field_values(form).get("visit.weight")
            if got != "80.5":
                failures.append("80, refused, then .5 and Tab: the weight holds %r, expected "
                                "'80.5'" % got)
        # A date is judged as it is committed: one its picture would read as
        # another date is refused with why, and the file keeps the old one.
        before = field_values(form).get("visit.date")
        tab_to(s, "visit.date", "shift+Tab")
        s.x("key", "ctrl+a")
        s.x("type", "--delay", "60", "31/12/2024")
        s.x("key", "Tab")
        refusal_box(s, win, "the date off its picture", failures)
        count = saved_count(s)
        s.x("key", "ctrl+s")
        wait_for("the save", lambda: saved_count(s) > count)
        got = field_values(form).get("visit.date")
        if got != before:
            failures.append("31/12/2024 refused: the file holds %r, expected the old %r" %
                            (got, before))
    return failures


def main():
    return run_main(__doc__, ("Xvfb", "xdotool", "qpdf", "import"), {"decimal": group_decimal})


if __name__ == "__main__":
    sys.exit(main())

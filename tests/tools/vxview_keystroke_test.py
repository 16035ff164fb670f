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
  comma     a comma typed into the weight among other keys, at a person's
            pace: the box saying why comes once the typing stops, or as the
            field is left, never taking the keys after the comma; the field
            keeps what was typed before it, and what is saved is never a
            number the person did not type ("1,500" never 1.0, "80,5"
            never 80.0).
  pastecut  20 characters pasted into a field of at most 11: the field
            keeps the first 11 and says so once the typing stops; Tab and
            Ctrl+S save the 11.
"""
import json
import os
import shutil
import sys
import time

from vxview_client_test import (Failure, Screen, center, field_values, focused_window,
                                new_window, run, run_main, wait_for, widget_rects)
from vxview_person_test import bare_window, saved_count, tab_to, update_objects


def into_field(s, rects, name):
    """A click into the field, its text selected for the keys that follow."""
    s.x("mousemove", *center(rects[name][1]))
    s.x("click", 1)
    s.stdout_line("fieldSetFocus " + name)
    s.x("key", "ctrl+a")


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
        into_field(s, rects, "visit.weight")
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


def group_comma(vxview, sample, work):
    failures = []
    form = os.path.join(work, "form.pdf")
    shutil.copy(sample, form)
    rects = widget_rects(form)
    # (what, typed, how the field is left after the box, the weight saved,
    # None for the one before): the box after the typing stopped, then the
    # person's correction; or the field left at once, the box then, and
    # the weight as it was.
    cases = [("1,500 then a pause", "1,500", ".5", "1.5"),
             ("80,5 then Tab", "80,5", None, None)]
    with Screen(work) as s:
        s.start(bare_window(vxview, form, 2))
        win = s.window_titled(r"page 2/3")
        for what, typed, correction, want in cases:
            want = want or field_values(form).get("visit.weight")
            into_field(s, rects, "visit.weight")
            if correction is None:
                s.x("type", "--delay", "40", typed)
                s.x("key", "Tab")
            else:
                # A key at a time, the screen looked at after each: no box
                # while the person types.
                for key in typed:
                    s.x("type", key)
                    if len(s.windows()) != 1:
                        failures.append("%s: a box opened while typing, after %r" % (what, key))
                        return failures
            if not refusal_box(s, win, what, failures):
                return failures
            if correction is not None:
                s.x("type", "--delay", "40", correction)
                s.x("key", "Tab")
            # Nothing more asks (a key the box had taken would leave it
            # open, or open another).
            time.sleep(1.5)
            if len(s.windows()) != 1:
                failures.append("%s: %d windows after the box" % (what, len(s.windows())))
                return failures
            count = saved_count(s)
            s.x("key", "ctrl+s")
            wait_for("the save", lambda: saved_count(s) > count)
            got = field_values(form).get("visit.weight")
            if got != want:
                failures.append("%s: the weight holds %r, expected %r" % (what, got, want))
    return failures


def group_pastecut(vxview, sample, work):
    failures = []
    form = os.path.join(work, "form.pdf")
    doc = json.loads(run(["qpdf", "--json", "--json-key=acroform", "--json-key=qpdf",
                          sample]).stdout)
    ref = [f["object"] for f in doc["acroform"]["fields"]
           if f["fullname"] == "demographics.subject_id"][0]
    field = dict(doc["qpdf"][1]["obj:" + ref]["value"])
    field["/MaxLen"] = 11
    update_objects(sample, form, {ref: field})
    rects = widget_rects(form)
    pasted = "ABCDEFGHIJKLMNOPQRST"
    with Screen(work) as s:
        s.start(bare_window(vxview, form, 1))
        win = s.window_titled(r"page 1/3")
        # The text to paste, copied from another field of the form.
        into_field(s, rects, "demographics.history")
        s.x("type", pasted)
        s.x("key", "ctrl+a")
        s.x("key", "ctrl+c")
        into_field(s, rects, "demographics.subject_id")
        s.x("key", "ctrl+v")
        refusal_box(s, win, "the paste cut to 11", failures)
        s.x("key", "Tab")
        count = saved_count(s)
        s.x("key", "ctrl+s")
        wait_for("the save", lambda: saved_count(s) > count)
    got = field_values(form).get("demographics.subject_id")
    if got != pasted[:11]:
        failures.append("the cut paste saved %r, expected %r" % (got, pasted[:11]))
    return failures


def main():
    return run_main(__doc__, ("Xvfb", "xdotool", "qpdf", "import"),
                    {"decimal": group_decimal, "comma": group_comma,
                     "pastecut": group_pastecut})


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""The reader window when the form's file on disk is not what the person
left it: another program changed it while it was open, it is a link, or it
cannot be written. vxview on the sample form under a private X server with
openbox, driven by xdotool, read back with qpdf.

    vxview_disk_test.py VXVIEW SAMPLE-FORM WORK-FOLDER GROUP

GROUP is one of
  changed   the file touched, an identical copy moved over it (a sync
            tool), a line appended, an older version copied over it in
            place, truncated, after typing that was kept: typing goes on
            being kept; Ctrl+S saves at once when the bytes are the same,
            else asks, and Save As puts the changes into the person's own
            file (after a question) or another one, whole
  ended     the same changes in place, then SIGTERM: the next start offers
            the newest kept copy (also when the file is now empty), and its
            changes go into the person's file
  reload    Ctrl+Q and Yes on a changed file ask the same question (Cancel
            keeps the window); Reload asks before it drops the typing, then
            shows the file as the other program left it
  link      a form opened through a link is saved into the file the link
            leads to; the link stays a link
  failures  a folder renamed while open, a read-only file, a folder that
            takes no new file: Ctrl+S says which, and offers another place
            at once, where the changes go
  moved     the form's folder renamed while open, then SIGTERM: the copy
            kept is offered when the form is opened where it now is
"""
import os
import re
import shutil
import signal
import sys
import time

from vxview_client_test import (Failure, cancel_dialog, center, controls, field_values,
                                focused_window, press_to, run, run_main, wait_for,
                                widget_rects)
from vxview_person_test import (ManagedScreen, bare_window, file_dialog_save, kept_copies,
                                local_folder, saved_count, while_kept, write_interval)

FIELD = "signoff.investigator"


def investigator(path):
    return field_values(path).get(FIELD)


def whole(path):
    return run(["qpdf", "--check", path], check=False).returncode == 0


def kept_with(local, value):
    """A copy kept in `local` that holds `value` in the investigator's
    field, or None."""
    for name in kept_copies(local):
        if while_kept(investigator, os.path.join(local, name)) == value:
            return name
    return None


def focused_dialog(s, known, what):
    """The new window that has the focus. Not merely the first new one: a
    dialog just answered (the save dialog) may still be on the screen while
    the next one opens."""
    def focused_new():
        focus = focused_window(s)
        return focus if focus and focus not in known and focus in s.windows() else None

    return wait_for("%s to take the focus" % what, focused_new)


def start(s, vxview, form):
    s.rects = widget_rects(form)
    s.start(bare_window(vxview, form, 3))
    return s.window_titled(r"page 3/3")


def type_into(s, value):
    """Clicks the investigator's field where the window manager put the
    page view, types `value` over its text and leaves it by Tab."""
    view = wait_for("the page view", lambda: controls(s).get("pageview"))
    x, y = center(s.rects[FIELD][1])
    s.x("mousemove", view[0] + x, view[1] + y)
    s.x("click", 1)
    s.stdout_line("fieldSetFocus " + FIELD)
    s.x("key", "ctrl+a")
    s.x("type", value)
    s.x("key", "Tab")


def type_kept(s, win, form, local, value, what):
    """Types `value` into the investigator's field and leaves it; waits for
    a kept copy of it. A failure text, or None."""
    type_into(s, value)
    wait_for("the unsaved mark", lambda: s.title(win).endswith("*"))
    try:
        wait_for("a copy kept of %r" % value, lambda: kept_with(local, value), 20)
    except Failure:
        return "%s: no copy was kept of %r (kept: %r; %r)" % (
            what, value, kept_copies(local), open(s.err_path).read()[-300:])
    return None


def kept_then_changed(s, vxview, form, other, local, what, change):
    """The window on `form`, typing kept, then `change` by another program:
    the window and a failure text (None when all went as a person sees it)."""
    win = start(s, vxview, form)
    problem = type_kept(s, win, form, local, "Dr. Before", what)
    if not problem:
        change(form, other)
    return win, problem


def take_kept(s, vxview, form):
    """Starts the window on `form` and answers Yes to the offer of the kept
    changes: the window showing them unsaved, None when nothing is offered."""
    s.start(bare_window(vxview, form, 3))
    try:
        s.stderr_has("Changes to form.pdf that were not saved were kept")
        # The question over the reader window, with the keyboard.
        wait_for("the offer of the kept copy", lambda: len(s.windows()) >= 2 and
                 focused_window(s) in s.windows())
    except Failure:
        return None
    s.x("key", "Return")
    return s.window_titled(r"page 3/3.*\*$")


def touch(form, other):
    os.utime(form, (time.time() + 5, time.time() + 5))


def moved_over(form, other):
    shutil.copy(form, form + ".sync")
    os.rename(form + ".sync", form)


def appended(form, other):
    with open(form, "ab") as f:
        f.write(b"% a line another program added\n")


def older_in_place(form, other):
    with open(form, "r+b") as f:
        f.write(open(other, "rb").read())
        f.truncate()


def truncated(form, other):
    with open(form, "r+b") as f:
        f.truncate(0)


def save_as(s, win, path, own):
    """Return on the question (Save As... is its default), `path` in the
    save dialog, and for the person's own file the replace question's
    Replace button."""
    known = [win]
    dialog = focused_dialog(s, known, "the question about the changed file")
    if "changed on disk" not in s.title(dialog):
        raise Failure("the question is %r" % s.title(dialog))
    s.x("key", "Return")
    wait_for("the question to go", lambda: dialog not in s.windows())
    file_dialog_save(s, known, path)
    if own:
        replace = focused_dialog(s, known, "the question before replacing the changed file")
        s.x("key", "alt+r")
        wait_for("the replace question to go", lambda: replace not in s.windows())


def prepare(work, sample, what):
    folder = os.path.join(work, what.replace(" ", "-"))
    os.makedirs(folder)
    form = os.path.join(folder, "form.pdf")
    shutil.copy(sample, form)
    other = os.path.join(folder, "older.pdf")
    run(["qpdf", "--object-streams=generate", sample, other])
    write_interval(os.path.join(folder, "home"), 1)
    return folder, form, other


def group_changed(vxview, sample, work):
    failures = []
    # (what, change, same bytes, where Save As puts the changes)
    cases = (("touched", touch, True, None), ("moved over", moved_over, True, None),
             ("appended", appended, False, "mine.pdf"),
             ("older in place", older_in_place, False, "form.pdf"),
             ("truncated", truncated, False, "form.pdf"))
    for what, change, same, target in cases:
        folder, form, other = prepare(work, sample, what)
        local = local_folder(folder)
        with ManagedScreen(folder) as s:
            win, problem = kept_then_changed(s, vxview, form, other, local, what, change)
            if problem:
                failures.append(problem)
                continue
            theirs = open(form, "rb").read()
            problem = type_kept(s, win, form, local, "Dr. After", what + ", after the change")
            if problem:
                failures.append(problem)
            count = saved_count(s)
            press_to(s, win, "ctrl+s")
            try:
                if same:
                    wait_for("the save", lambda: saved_count(s) > count or [
                        w for w in s.windows() if w != win])
                    if saved_count(s) == count:
                        failures.append("%s: the same bytes were taken as a change (%r)" % (
                            what, [s.title(w) for w in s.windows()]))
                        continue
                else:
                    path = os.path.join(folder, target)
                    save_as(s, win, path, target == "form.pdf")
                    wait_for("the save", lambda: saved_count(s) > count)
            except Failure as e:
                failures.append("%s: %s (stderr %r)" % (what, e, open(s.err_path).read()[-400:]))
                continue
            saved = os.path.join(folder, target or "form.pdf")
            if "vxview: saved %s\n" % os.path.basename(saved) not in open(s.err_path).read():
                failures.append("%s: not saved: %r" % (what, open(s.err_path).read()[-400:]))
            if investigator(saved) != "Dr. After" or not whole(saved):
                failures.append("%s: %s holds %r (qpdf --check %s)" % (
                    what, target or "form.pdf", investigator(saved),
                    "passes" if whole(saved) else "fails"))
            if target == "mine.pdf" and open(form, "rb").read() != theirs:
                failures.append("%s: saved elsewhere, the other program's file changed" % what)
            # Saved, the copies go; closing asks nothing.
            try:
                wait_for("the kept copies to go", lambda: not kept_copies(local), 20)
            except Failure:
                failures.append("%s: saved, kept copies stay: %r" % (what, kept_copies(local)))
            press_to(s, win, "ctrl+q")
            ended = wait_for("the viewer to end or ask", lambda: s.viewer.poll() is not None or [
                w for w in s.windows() if w != win])
            if ended is not True:
                failures.append("%s: saved, closing asks" % what)
    return failures


def group_ended(vxview, sample, work):
    failures = []
    for what, change in (("older in place", older_in_place), ("truncated", truncated)):
        folder, form, other = prepare(work, sample, what)
        local = local_folder(folder)
        with ManagedScreen(folder) as s:
            win, problem = kept_then_changed(s, vxview, form, other, local, what, change)
            if problem:
                failures.append(problem)
                continue
            type_into(s, "Dr. After")
            wait_for("the field's value", lambda: s.title(win).endswith("*"))
            os.kill(s.viewer.pid, signal.SIGTERM)
            s.exited()
        if not kept_with(local, "Dr. After"):
            failures.append("%s: SIGTERM kept no copy of the typing after the change (%r)" % (
                what, [(n, while_kept(investigator, os.path.join(local, n)))
                       for n in kept_copies(local)]))
            continue
        with ManagedScreen(folder) as s:
            win = take_kept(s, vxview, form)
            if not win:
                failures.append("%s: the next start offers nothing (%r)" % (
                    what, open(s.err_path).read()[-300:]))
                continue
            count = saved_count(s)
            press_to(s, win, "ctrl+s")
            try:
                asked = wait_for("the save or a question", lambda: saved_count(s) > count or [
                    w for w in s.windows() if w != win])
                if asked is not True:
                    # The other program's version is there: replaced only
                    # after the questions.
                    save_as(s, win, form, True)
                    wait_for("the save", lambda: saved_count(s) > count)
            except Failure as e:
                failures.append("%s: %s (stderr %r)" % (what, e, open(s.err_path).read()[-400:]))
                continue
            if investigator(form) != "Dr. After" or not whole(form):
                failures.append("%s: after the offer and Ctrl+S the form holds %r" % (
                    what, investigator(form)))
            os.kill(s.viewer.pid, signal.SIGKILL)
            s.exited()
    return failures


def group_reload(vxview, sample, work):
    failures = []
    folder, form, other = prepare(work, sample, "reload")
    local = local_folder(folder)
    with ManagedScreen(folder) as s:
        win = start(s, vxview, form)
        problem = type_kept(s, win, form, local, "Dr. Mine", "reload")
        if problem:
            return [problem]
        older_in_place(form, other)
        theirs = open(form, "rb").read()
        # Closing: Yes asks the changed file's question; Cancel stays.
        press_to(s, win, "ctrl+q")
        closing = focused_dialog(s, [win], "the question on closing")
        s.x("key", "Return")
        try:
            dialog = wait_for("the changed file's question", lambda: [
                w for w in s.windows() if w not in (win, closing) and
                "changed on disk" in s.title(w)])[0]
        except Failure:
            return ["Ctrl+Q and Yes on a changed file: %r (stderr %r)" % (
                [s.title(w) for w in s.windows()], open(s.err_path).read()[-300:])]
        cancel_dialog(s, dialog)
        if s.viewer.poll() is not None or not s.title(win).endswith("*"):
            failures.append("Cancel after closing's Yes: the window went or lost its \"*\"")
        # Reload: asked first, as it drops the typing.
        wait_for("the window to hold the focus", lambda: focused_window(s) == win)
        press_to(s, win, "ctrl+s")
        dialog = focused_dialog(s, [win], "the changed file's question")
        s.x("key", "alt+r")
        try:
            confirm = wait_for("the question before dropping the typing", lambda: [
                w for w in s.windows() if w not in (win, dialog)])[0]
        except Failure:
            return failures + ["Reload dropped the typing without asking"]
        wait_for("the question to take the focus", lambda: focused_window(s) == confirm)
        s.x("key", "alt+d")
        try:
            win = wait_for("the file shown again", lambda: [
                w for w in s.windows() if re.search(r"page \d/3 .*%$", s.title(w))])[0]
        except Failure:
            failures.append("after Reload the window is %r" % [s.title(w) for w in s.windows()])
        if open(form, "rb").read() != theirs:
            failures.append("Reload changed the other program's file")
        press_to(s, win, "ctrl+q")
        ended = wait_for("the viewer to end or ask", lambda: s.viewer.poll() is not None or [
            w for w in s.windows() if w != win])
        if ended is not True:
            failures.append("reloaded, closing asks")
    return failures


def group_link(vxview, sample, work):
    failures = []
    desktop = os.path.join(work, "Desktop")
    docs = os.path.join(work, "docs")
    os.makedirs(desktop)
    os.makedirs(docs)
    form = os.path.join(docs, "form.pdf")
    shutil.copy(sample, form)
    link = os.path.join(desktop, "form-link.pdf")
    os.symlink("../docs/form.pdf", link)
    write_interval(os.path.join(work, "home"), 0)
    with ManagedScreen(work) as s:
        win = start(s, vxview, link)
        type_into(s, "Dr. Linked")
        wait_for("the unsaved mark", lambda: s.title(win).endswith("*"))
        count = saved_count(s)
        press_to(s, win, "ctrl+s")
        wait_for("the save", lambda: saved_count(s) > count)
        try:
            s.stderr_has("form-link.pdf is a link: the changes went into %s" % form)
        except Failure:
            failures.append("the save does not say where the changes went: %r" %
                            open(s.err_path).read()[-300:])
        press_to(s, win, "ctrl+q")
        s.exited()
    if not os.path.islink(link) or os.readlink(link) != "../docs/form.pdf":
        failures.append("the link is no longer the link to ../docs/form.pdf")
    if investigator(form) != "Dr. Linked" or not whole(form):
        failures.append("docs/form.pdf holds %r" % investigator(form))
    if [n for n in os.listdir(desktop) if n != "form-link.pdf"]:
        failures.append("files left beside the link: %r" % os.listdir(desktop))
    return failures


def group_failures(vxview, sample, work):
    """The reader runs without the right to override permissions (as a
    person's account has none), so that a read-only file or folder is one."""
    failures = []

    def folder_renamed(folder, form):
        os.rename(folder, folder + "-renamed")

    def read_only_file(folder, form):
        os.chmod(form, 0o444)

    def read_only_folder(folder, form):
        os.chmod(folder, 0o555)

    cases = (("folder renamed", folder_renamed, "is not there (it was removed, renamed or moved)"),
             ("read-only file", read_only_file, "form.pdf is read-only"),
             ("read-only folder", read_only_folder, "does not let you add files"))
    for what, cause, said in cases:
        base = os.path.join(work, what.replace(" ", "-"))
        folder = os.path.join(base, "visits")
        os.makedirs(folder)
        form = os.path.join(folder, "form.pdf")
        shutil.copy(sample, form)
        write_interval(os.path.join(base, "home"), 0)
        elsewhere = os.path.join(base, "mine.pdf")
        with ManagedScreen(base) as s:
            s.rects = widget_rects(form)
            s.start(["setpriv", "--inh-caps=-all", "--bounding-set=-dac_override,-dac_read_search,"
                     "-fowner"] + bare_window(vxview, form, 3))
            win = s.window_titled(r"page 3/3")
            type_into(s, "Dr. Elsewhere")
            wait_for("the unsaved mark", lambda: s.title(win).endswith("*"))
            cause(folder, form)
            count = saved_count(s)
            press_to(s, win, "ctrl+s")
            try:
                offer = focused_dialog(s, [win], "the reason and the offer of another place")
                s.stderr_has(said)
            except Failure:
                failures.append("%s: Ctrl+S does not say %r with an offer (%r)" % (
                    what, said, open(s.err_path).read()[-400:]))
                os.kill(s.viewer.pid, signal.SIGKILL)
                continue
            s.x("key", "Return")
            wait_for("the offer to go", lambda: offer not in s.windows())
            file_dialog_save(s, [win], elsewhere)
            try:
                wait_for("the save elsewhere", lambda: saved_count(s) > count)
            except Failure:
                failures.append("%s: the changes did not go elsewhere (%r)" % (
                    what, open(s.err_path).read()[-400:]))
            if "vxview: saved mine.pdf\n" not in open(s.err_path).read():
                failures.append("%s: not saved as mine.pdf: %r" % (
                    what, open(s.err_path).read()[-300:]))
            os.kill(s.viewer.pid, signal.SIGKILL)
            s.exited()
        if investigator(elsewhere) != "Dr. Elsewhere" if os.path.exists(elsewhere) else True:
            failures.append("%s: mine.pdf does not hold the typing" % what)
        os.chmod(folder if os.path.isdir(folder) else base, 0o755)
    return failures


def group_moved(vxview, sample, work):
    """The form's folder renamed while it was open, then SIGTERM: the copy
    kept then is offered when the form is opened where it is now, and saved
    into it."""
    base = os.path.join(work, "moved")
    folder = os.path.join(base, "visits")
    os.makedirs(folder)
    form = os.path.join(folder, "form.pdf")
    shutil.copy(sample, form)
    write_interval(os.path.join(base, "home"), 0)
    local = local_folder(base)
    with ManagedScreen(base) as s:
        win = start(s, vxview, form)
        type_into(s, "Dr. Moved")
        wait_for("the unsaved mark", lambda: s.title(win).endswith("*"))
        os.rename(folder, folder + "-2024")
        os.kill(s.viewer.pid, signal.SIGTERM)
        s.exited()
    if not kept_with(local, "Dr. Moved"):
        return ["SIGTERM after the folder moved kept nothing (%r)" % kept_copies(local)]
    moved = os.path.join(folder + "-2024", "form.pdf")
    with ManagedScreen(base) as s:
        win = take_kept(s, vxview, moved)
        if not win:
            return ["the moved form's next start offers nothing (%r)" %
                    open(s.err_path).read()[-300:]]
        count = saved_count(s)
        press_to(s, win, "ctrl+s")
        wait_for("the save", lambda: saved_count(s) > count)
        os.kill(s.viewer.pid, signal.SIGKILL)
        s.exited()
    if investigator(moved) != "Dr. Moved" or not whole(moved):
        return ["the moved form holds %r after the offer and Ctrl+S" % investigator(moved)]
    return []


def main():
    return run_main(__doc__, ("Xvfb", "xdotool", "qpdf", "openbox", "setpriv"),
                    {"changed": group_changed, "ended": group_ended, "reload": group_reload,
                     "link": group_link, "failures": group_failures, "moved": group_moved})


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""The README's run command as a new user meets it on a machine without a
display (CI, ssh): scripts/run.sh itself, with DISPLAY and WAYLAND_DISPLAY
unset and a data folder that has never seen it (XDG_DATA_HOME), on the
built Release tree it builds (its install and build steps then do nothing).

    run_sh_test.py SOURCE-FOLDER WORK-FOLDER

Each case checks the status, the messages and the PNG files in
build/release/out: how many, their names, 150 dpi, and that the first page
rendered is not blank (ImageMagick reads them). The pages of an earlier run
of the same file go; those of a file whose name only starts alike stay.
"""
import os
import re
import shutil
import subprocess
import sys

# The sample form: three US Letter pages, 1275 x 1650 pixels at 150 dpi.
SAMPLE_PAGES = 3
PAGE_SIZE = (1275, 1650)


class Failure(Exception):
    pass


def out_pages(out, name):
    """This file's pages in the output folder, by page number."""
    pattern = re.compile(re.escape(name) + r"-(\d+)\.png$")
    pages = {}
    for entry in os.listdir(out):
        m = pattern.match(entry)
        if m:
            pages[int(m.group(1))] = os.path.join(out, entry)
    return pages


def image_facts(path):
    """(width, height, share of dark pixels) by ImageMagick."""
    r = subprocess.run(["convert", path, "-colorspace", "Gray", "-threshold", "90%",
                        "-format", "%w %h %[fx:mean]", "info:"],
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if r.returncode != 0:
        raise Failure("convert %s: %s" % (path, r.stderr))
    w, h, white = r.stdout.split()
    return int(w), int(h), 1 - float(white)


def main():
    source, work = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    run_sh = os.path.join(source, "scripts", "run.sh")
    build = os.path.join(source, "build", "release")
    out = os.path.join(build, "out")
    sample = os.path.join(build, "sample", "sample-crf.pdf")

    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    data = os.path.join(work, "data")
    env = dict(os.environ)
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
        env.pop(name, None)
    # As a user runs it: scripts/test.sh's configuration options would have
    # the build step configure the tree again beside the running tests.
    env.pop("VX_CMAKE_ARGS", None)
    env["XDG_DATA_HOME"] = data
    user_copy = os.path.join(data, "lumivo", "sample-crf.pdf")

    # A file of the user's with a space in its name, and the same form
    # encrypted (user password "user").
    form = os.path.join(work, "run sh form.pdf")
    shutil.copyfile(sample, form)
    locked = os.path.join(work, "run-sh-locked.pdf")
    subprocess.run(["qpdf", "--encrypt", "user", "owner", "256", "--", sample, locked],
                   check=True)
    missing = os.path.join(work, "run-sh-missing.pdf")

    os.makedirs(out, exist_ok=True)
    # The earlier run's pages of the sample, and a file whose name only
    # starts alike.
    stale = os.path.join(out, "sample-crf-7.png")
    neighbour = os.path.join(out, "sample-crf-copy-1.png")
    for path in (stale, neighbour):
        subprocess.run(["convert", "-size", "10x10", "xc:white", path], check=True)

    no_display = "run.sh: no display; rendering PNG files with vxrender instead"
    # (what, arguments, status, message, name of the pages, pages expected)
    cases = [
        ("no argument: the user's copy of the sample", [], 0,
         "run.sh: the sample form: " + user_copy, "sample-crf", [1, 2, 3]),
        ("-g 2 without a file: the sample from page 2", ["-g", "2"], 0,
         "run.sh: the sample form: " + user_copy, "sample-crf", [2, 3]),
        ("a file", [form], 0, None, "run sh form", [1, 2, 3]),
        ("-g 2: from page 2", ["-g", "2", form], 0, None, "run sh form", [2, 3]),
        ("options after the file", [form, "-z", "1.5", "-g", "3", "-b"], 0, None,
         "run sh form", [3]),
        ("a page past the end: the last", ["-g", "99", form], 0, None, "run sh form", [3]),
        ("the password", ["-p", "user", locked], 0, None, "run-sh-locked", [1, 2, 3]),
        ("a wrong password", ["-p", "wrong", locked], 1,
         "vxview: cannot open %s: wrong password" % locked, "run-sh-locked", None),
        ("no password", [locked], 1, "vxview: cannot open %s: it is encrypted" % locked,
         "run-sh-locked", None),
        ("-z abc", ["-z", "abc", form], 1, "vxview: bad value 'abc' for -z", "run sh form",
         None),
        ("a value missing", ["-g"], 1, "vxview: -g needs a value", "sample-crf", None),
        ("a missing file", [missing], 1, "vxview: cannot open %s: no such file" % missing,
         "run-sh-missing", None),
    ]
    failures = []
    try:
        for what, args, status, message, name, pages in cases:
            before = out_pages(out, name)
            r = subprocess.run([run_sh] + args, env=env, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, text=True, timeout=300)
            problems = []
            if r.returncode != status:
                problems.append("status %d, not %d" % (r.returncode, status))
            if no_display not in r.stderr:
                problems.append("no word of the missing display")
            if message and message not in r.stderr:
                problems.append("no message '%s'" % message)
            now = out_pages(out, name)
            if pages is None:
                # Refused: nothing written, nothing of an earlier run gone.
                if now != before:
                    problems.append("pages changed: %s" % sorted(now))
            else:
                if sorted(now) != pages:
                    problems.append("pages %s, not %s" % (sorted(now), pages))
                for n in now:
                    if now[n] not in r.stdout:
                        problems.append("page %d not listed" % n)
                if sorted(now) == pages:
                    w, h, dark = image_facts(now[min(now)])
                    if (w, h) != PAGE_SIZE:
                        problems.append("page %d is %dx%d, not %dx%d at 150 dpi" %
                                        ((min(now), w, h) + PAGE_SIZE))
                    if dark < 0.001:
                        problems.append("page %d is blank (%.5f dark)" % (min(now), dark))
            if problems:
                failures.append("%s (run.sh %s): %s\n--- stdout:\n%s--- stderr:\n%s" %
                                (what, " ".join(args), "; ".join(problems), r.stdout, r.stderr))
            else:
                print("ok: %s" % what)
            if not args:
                # The copy is the sample's bytes, made once and kept.
                if not os.path.isfile(user_copy) or open(user_copy, "rb").read() != open(
                        sample, "rb").read():
                    failures.append("the user's copy %s is not the sample" % user_copy)
                if os.path.exists(stale):
                    failures.append("the earlier run's page %s stayed" % stale)
                if not os.path.exists(neighbour):
                    failures.append("another file's page %s went" % neighbour)
    finally:
        for path in [neighbour, stale]:
            if os.path.exists(path):
                os.remove(path)
        for name in ("run sh form", "run-sh-locked"):
            for path in out_pages(out, name).values():
                os.remove(path)
    if failures:
        print("\n".join(failures))
        return 1
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except Failure as e:
        print("FAIL: %s" % e)
        sys.exit(1)

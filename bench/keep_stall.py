#!/usr/bin/env python3
"""The longest stall of the reader window's event loop while a 50 MB form
is kept as the person types, beside the same typing with no keep.

    bench/keep_stall.py path/to/vxview path/to/sample-crf.pdf [rounds] [MB]

The form is the sample with an attachment of MB (default 50) random
mebibytes (qpdf --add-attachment), so that each kept copy is that large.
vxview runs on a private Xvfb with VXVIEW_STALLS set (each gap of 8 ms or
more between two turns of its event loop is said on stderr); the person
clicks into the subject number and types a letter every 1.5 s, the keep
interval set to 1 s, so that a copy is kept after each letter; the
reference run types the same with keeping off. Each figure is the longest
gap while typing, in ms, the best and the median of ROUNDS (default 3)
runs, interleaved; the number of copies kept shows the keeps happened. The
goal is under 16 ms (one frame at 60 Hz). A missing tool or a run that
fails exits with status 1.
"""
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "tools"))
from vxview_client_test import Screen, center, field_values, widget_rects  # noqa: E402

LETTERS = 8


def make_form(sample, out, mb):
    blob = os.path.join(os.path.dirname(out), "attached.bin")
    with open(blob, "wb") as f:
        f.write(os.urandom(mb * 1048576))
    subprocess.run(["qpdf", sample, "--add-attachment", blob, "--", out], check=True)
    os.remove(blob)


def one_run(vxview, form, work, interval):
    os.makedirs(work)
    data = os.path.join(work, "home", ".local", "share", "Lumivo")
    os.makedirs(data)
    with open(os.path.join(data, "config.xml"), "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<app><autosave><interval>%d'
                '</interval></autosave></app>\n' % interval)
    rects = widget_rects(form)
    local = os.path.join(data, "auto_save", "local")
    with Screen(work) as s:
        s.env["VXVIEW_STALLS"] = "1"
        s.start([vxview, "-b", "-E", "-z", "1", "-s", "900x1000", "-g", "1", form])
        s.window_titled(r"page 1/3")
        s.x("mousemove", *center(rects["demographics.subject_id"][1]))
        s.x("click", 1)
        s.stdout_line("fieldSetFocus demographics.subject_id")
        s.x("key", "ctrl+a")
        time.sleep(1)
        start = time.monotonic() * 1000
        for i in range(LETTERS):
            s.x("type", chr(ord("A") + i))
            time.sleep(1.5)
        end = time.monotonic() * 1000
        s.viewer.kill()
        s.viewer.wait()
        gaps = [float(m.group(1)) for m in re.finditer(r"event-loop stall ([\d.]+) ms at (\d+)",
                                                       open(s.err_path).read())
                if start <= int(m.group(2)) <= end]
    copies = sorted(n for n in os.listdir(local) if n.endswith(".pdf")) if interval else []
    if interval:
        # The copy kept last is whole and holds the typing.
        if len(copies) != 1:
            raise SystemExit("error: %d kept copies (%r), expected 1" % (len(copies), copies))
        copy = os.path.join(local, copies[0])
        if subprocess.run(["qpdf", "--check", copy], stdout=subprocess.DEVNULL).returncode != 0:
            raise SystemExit("error: qpdf --check fails on the kept copy")
        value = field_values(copy).get("demographics.subject_id") or ""
        if not value.startswith("ABCDE"):
            raise SystemExit("error: the kept copy holds %r, not the typing" % value)
    return max(gaps, default=0.0), len(copies)


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 1
    vxview, sample = sys.argv[1], sys.argv[2]
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    mb = int(sys.argv[4]) if len(sys.argv) > 4 else 50
    for tool in ("Xvfb", "xdotool", "qpdf"):
        if not shutil.which(tool):
            print("error: %s is not installed" % tool, file=sys.stderr)
            return 1
    work = tempfile.mkdtemp(prefix="keep-stall-")
    try:
        form = os.path.join(work, "form.pdf")
        make_form(sample, form, mb)
        keeping, reference, kept = [], [], []
        for r in range(rounds):
            stall, copies = one_run(vxview, form, os.path.join(work, "keep-%d" % r), 1)
            keeping.append(stall)
            kept.append(copies)
            stall, _ = one_run(vxview, form, os.path.join(work, "none-%d" % r), 0)
            reference.append(stall)
        size = os.path.getsize(form) / 1048576.0
        print("form: %.1f MiB; %d letters, one every 1.5 s; longest event-loop stall, ms "
              "(0: none of 8 ms or more)" % (size, LETTERS))
        print("%-22s best %7.1f  median %7.1f  worst %7.1f" % (
            "keeping every 1 s", min(keeping), statistics.median(keeping), max(keeping)))
        print("%-22s best %7.1f  median %7.1f  worst %7.1f" % (
            "keeping off", min(reference), statistics.median(reference), max(reference)))
        print("ratio (median, stalls under 8 ms counted as 8) %.2f; copies kept: %r" %
              (max(statistics.median(keeping), 8.0) / max(statistics.median(reference), 8.0),
               kept))
        return 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())

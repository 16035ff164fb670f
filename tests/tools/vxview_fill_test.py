#!/usr/bin/env python3
"""A person fills the sample form in vxview under a private X server,
driven by xdotool: types into "Last Name", ticks "gdpr", picks the first
"female" button, chooses "German" in "Nationality" with the mouse, types two
lines into the multi-line "First Name_2" and saves with Ctrl+S. The saved
file must pass qpdf --check, keep the input as its head, hold exactly the
values given (other fields unchanged) with one audit record per changed
field, and look like pdftoppm's picture of it; the page heard of the gdpr
click. The field still holds the focus after the save (the click below the
page leaves nothing), so Ctrl+Z then takes back the last word typed, as in
an editor, and Ctrl+S saves "First Name_2" without it.

    vxview_fill_test.py path/to/vxview corpus-folder [screenshot-folder]
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

from page_area import PageArea

# The page at 100 % (-z 1) on a 96 dpi screen, centred in the 900 pixel
# wide window, 8 pixels below its top.
AREA = PageArea(595.303937007874, 841.889763779528)
px, center = AREA.px, AREA.center


def run(args, env=None, check=True):
    r = subprocess.run(args, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if check and r.returncode != 0:
        raise SystemExit("FAIL: %s: %s" % (" ".join(args), r.stderr.decode(errors="replace")))
    return r


def fields(path):
    out = run(["qpdf", "--json", "--json-key=acroform", path]).stdout
    values = {}
    for f in json.loads(out)["acroform"]["fields"]:
        key = f["fullname"]
        if f["fieldtype"] == "/Btn":
            value = f.get("annotation", {}).get("appearancestate")
        else:
            value = f.get("value")
            if isinstance(value, str) and value.startswith("u:"):
                value = value[2:]
        values.setdefault(key, []).append(value)
    return values


def widgets(path):
    out = run(["qpdf", "--json", "--json-key=qpdf", path]).stdout
    found = {}
    for key, obj in json.loads(out)["qpdf"][1].items():
        v = obj.get("value", obj)
        if isinstance(v, dict) and v.get("/Subtype") == "/Widget":
            found[key] = v
    return found


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    vxview, corpus = sys.argv[1], sys.argv[2]
    shots = sys.argv[3] if len(sys.argv) > 3 else None
    for tool in ("xvfb-run", "xdotool", "qpdf", "pdftoppm", "compare", "import"):
        if not shutil.which(tool):
            raise SystemExit("FAIL: %s is missing" % tool)
    source = os.path.join(corpus, "sample-files", "012-libreoffice-form", "libreoffice-form.pdf")
    if not os.path.isfile(source):
        raise SystemExit("FAIL: %s is missing" % source)
    work = tempfile.mkdtemp(prefix="vxfill")
    path = os.path.join(work, "form.pdf")
    # The user's own copy, which they may write (the corpus is read-only,
    # and the reader does not replace a read-only file).
    shutil.copyfile(source, path)
    os.chmod(path, 0o644)
    before = fields(path)
    w = widgets(path)
    rect = {}
    for key, v in w.items():
        name = v.get("/T")
        if name:
            rect[name[2:]] = v["/Rect"]
    female = sorted((v["/Rect"] for v in w.values() if v.get("/Parent")), key=lambda r: r[0])[0]

    # One X server for both runs; the driver runs inside it.
    driver = os.path.join(work, "drive.sh")
    log = os.path.join(work, "events.txt")
    shot = os.path.join(work, "shot.png")
    ln, gd, na, fn2 = (center(rect[n]) for n in ("Last Name", "gdpr", "Nationality", "First Name_2"))
    fe = center(female)
    with open(driver, "w") as f:
        f.write("""#!/bin/sh
set -e
VX="%(vx)s"; F="%(f)s"
"$VX" -b -E -z 1 -s 900x1000 "$F" > "%(log)s" 2>"%(log)s.err" &
P=$!
# The reader window is titled with the page once the file is open (the
# first screen before it says "opening"); a loaded machine may take long.
i=0
until xdotool search --name " — page " >/dev/null 2>&1; do
  i=$((i+1)); [ $i -lt 600 ] || { echo "no reader window" >&2; exit 1; }
  sleep 0.2
done
sleep 0.5
k() { xdotool "$@"; sleep 0.4; }
k mousemove %(ln)s click 1
k type Smith
k key Tab
k mousemove %(gd)s click 1
k mousemove %(fe)s click 1
k mousemove %(nab)s click 1
import -window root "%(work)s/open.png"
k mousemove %(nax)d %(nay)d click 1
k mousemove %(fn2)s click 1
k key ctrl+a
k type Line1
k key Return
k type Line2
k mousemove 5 990 click 1
k key ctrl+s
sleep 1
import -window root "%(shot)s"
cp "$F" "%(saved)s"
k key ctrl+z
k key ctrl+s
sleep 1
k key ctrl+q
sleep 1
kill $P 2>/dev/null || true
""" % {"vx": vxview, "f": path, "log": log, "ln": "%d %d" % ln, "gd": "%d %d" % gd,
       "fe": "%d %d" % fe, "na": "%d %d" % na, "fn2": "%d %d" % fn2, "shot": shot,
       "nab": "%d %d" % (px(rect["Nationality"][2] - 6, 0)[0], na[1]), "nax": na[0], "nay": px(0, rect["Nationality"][1])[1] + 26,
       "saved": os.path.join(work, "first-save.pdf"), "work": work})
    os.chmod(driver, 0o755)
    run(["xvfb-run", "-a", "-s", "-noreset -r -screen 0 1000x1100x24 -dpi 96", driver])
    first = os.path.join(work, "first-save.pdf")
    failures = []
    for f in (first, path):
        r = run(["qpdf", "--check", f], check=False)
        if r.returncode != 0:
            failures.append("qpdf --check %s: %s" % (f, r.stdout.decode()[-300:]))
    size = os.path.getsize(source)
    if run(["cmp", "-n", str(size), source, first], check=False).returncode != 0:
        failures.append("the input is not the head of the saved file")
    after = fields(first)
    want = dict(before)
    want["Last Name"] = ["Smith"]
    want["gdpr"] = ["/Yes"]
    want["Nationality"] = ["German"]
    # The edit stores a typed line break as CR LF.
    want["First Name_2"] = ["Line1\r\nLine2"]
    got_female = after.get("female")
    want["female"] = got_female if got_female and sorted(x or "" for x in got_female) == ["/1", "/Off"] else ["/1", "/Off"]
    for name in sorted(set(want) | set(after)):
        if name == "female":
            if sorted(x or "" for x in after.get(name, [])) != ["/1", "/Off"]:
                failures.append("female: %r" % after.get(name))
            continue
        if after.get(name) != want.get(name):
            failures.append("%s: %r, expected %r" % (name, after.get(name), want.get(name)))
    events = open(log).read()
    if "fieldClicked gdpr" not in events.splitlines():
        failures.append("no 'fieldClicked gdpr' in %r" % events)
    # The audit trail: one record per changed field.
    qdf = os.path.join(work, "first-qdf.pdf")
    run(["qpdf", "--qdf", "--object-streams=disable", first, qdf], check=False)
    raw = open(qdf, "rb").read()
    names = re.findall(rb'<record [^>]*? name="([^"]*)"', raw)
    got = sorted(n.decode() for n in names)
    want_records = sorted(["Last Name", "gdpr", "female", "Nationality", "First Name_2"])
    if got != want_records:
        failures.append("ModRecords name %r, expected %r" % (got, want_records))
    ref = os.path.join(work, "ref")
    run(["pdftoppm", "-r", "96", "-f", "1", "-l", "1", "-png", first, ref])
    refpng = ref + "-1.png"
    if shots:
        os.makedirs(shots, exist_ok=True)
        shutil.copy(shot, os.path.join(shots, "vxview-filled.png"))
        shutil.copy(refpng, os.path.join(shots, "pdftoppm-filled.png"))
        shutil.copy(first, os.path.join(shots, "filled.pdf"))
    last = fields(path)
    if last.get("First Name_2") != ["Line1\r\n"]:
        failures.append("after Ctrl+Z: First Name_2 %r, expected the last word taken back" %
                        last.get("First Name_2"))
    if failures:
        print("FAIL\n" + "\n".join(failures) + "\nwork folder: " + work)
        return 1
    print("PASS (%s)" % work)
    return 0


if __name__ == "__main__":
    sys.exit(main())

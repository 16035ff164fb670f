#!/usr/bin/env python3
"""A person fills a generated form's picker fields in vxview under a private
X server, driven by xdotool: clicks the date field (AFDate_FormatEx
"yyyy-mm-dd") and presses Return, clicks the time field (AFTime_Format)
and presses Return, clicks the field bound to a dictionary of the form's
embedded configuration and clicks its second word, clicks the picture
field, types a PNG's path into the file dialog and presses Return, then
saves with Ctrl+S. qpdf must show today's date (date +%F), a time within a
minute of date +%H:%M and the word; the picture's embedded-file stream
must equal the PNG (qpdf --filtered-stream-data | cmp) with the PNG's
md5sum as CheckSum, and pdfimages -list must show the picture.

    vxview_pickers_test.py path/to/vxview [screenshot-folder]
"""
import datetime
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile
import zlib

from form_files import field_file, write_objects
from page_area import SCALE, PageArea

PAGE = 400.0
# A page smaller than the 900 x 1000 window stands centred in it.
AREA = PageArea(PAGE, PAGE, top=(1000 - PAGE * SCALE) / 2)
px, center = AREA.px, AREA.center

FIELDS = {
    "date": [40, 330, 240, 350],
    "time": [40, 290, 240, 310],
    "word": [40, 250, 240, 270],
    "pic": [40, 60, 240, 160],
}

CONFIG = (b'<?xml version="1.0" encoding="UTF-8"?><config>'
          b'<dict name="Colours"><word name="Red"/><word name="Blue"/><word name="Green"/></dict>'
          b'<fields><field name="word" options="Colours"/></fields></config>')


def run(args, check=True):
    r = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if check and r.returncode != 0:
        raise SystemExit("FAIL: %s: %s" % (" ".join(args), r.stderr.decode(errors="replace")))
    return r


def write_pdf(path):
    def widget(name, extra):
        r = FIELDS[name]
        return ("<< /Type /Annot /Subtype /Widget /FT /Tx /T (%s) /F 4 /Rect [%d %d %d %d] "
                "/DA (/Helv 10 Tf 0 g) /MK << /BC [0 0 0] >> %s >>" % ((name,) + tuple(r) + (extra,)))
    objs = [
        "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 5 0 R 6 0 R 7 0 R] "
        "/DA (/Helv 10 Tf 0 g) /DR << /Font << /Helv 8 0 R >> >> >> "
        "/Names << /EmbeddedFiles << /Names [(__tabrix_config__.xml) 9 0 R] >> >> >>",
        "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 400] /Annots [4 0 R 5 0 R 6 0 R 7 0 R] >>",
        widget("date", "/AA << /F << /S /JavaScript /JS (AFDate_FormatEx\\(\"yyyy-mm-dd\"\\);) >> >>"),
        widget("time", "/AA << /F << /S /JavaScript /JS (AFTime_Format\\(0\\);) >> >>"),
        widget("word", ""),
        widget("pic", "/Ff 1048576 /Tabrix << /FI (Picture) >>"),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        "<< /Type /Filespec /F (__tabrix_config__.xml) /UF (__tabrix_config__.xml) /EF << /F 10 0 R >> >>",
        b"<< /Type /EmbeddedFile /Length %d >>\nstream\n" % len(CONFIG) + CONFIG + b"\nendstream",
        "<< /Producer (vxview picker test) >>",
    ]
    write_objects(path, objs, info=11)


def write_png(path, w=48, h=32):
    raw = b""
    for y in range(h):
        raw += b"\x00" + b"".join(bytes([(x * 5) % 256, (y * 7) % 256, 128]) for x in range(w))

    def chunk(kind, data):
        return (len(data).to_bytes(4, "big") + kind + data +
                (zlib.crc32(kind + data) & 0xFFFFFFFF).to_bytes(4, "big"))
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", w.to_bytes(4, "big") + h.to_bytes(4, "big") +
                                       b"\x08\x02\x00\x00\x00") +
           chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(png)


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    vxview = sys.argv[1]
    shots = sys.argv[2] if len(sys.argv) > 2 else None
    for tool in ("xvfb-run", "xdotool", "qpdf", "pdfimages", "import", "cmp", "md5sum"):
        if not shutil.which(tool):
            raise SystemExit("FAIL: %s is missing" % tool)
    work = tempfile.mkdtemp(prefix="vxpick")
    path = os.path.join(work, "form.pdf")
    png = os.path.join(work, "picture.png")
    write_pdf(path)
    write_png(png)
    run(["qpdf", "--check", path])
    d, t, w, p = (center(FIELDS[n]) for n in ("date", "time", "word", "pic"))
    # The dictionary picker opens over the field's top edge, centred on it,
    # 240 pixels wide; its list starts 69 pixels down, 30 a row.
    wl, wt = px(FIELDS["word"][0], FIELDS["word"][3])
    wr = px(FIELDS["word"][2], 0)[0]
    pick_x = wl + (wr - wl - 240) // 2 + 120
    pick_y = wt + 69 + 1 + 30 + 15
    driver = os.path.join(work, "drive.sh")
    with open(driver, "w") as f:
        f.write("""#!/bin/sh
set -e
"%(vx)s" -b -z 1 -s 900x1000 "%(f)s" > "%(work)s/out.txt" 2>"%(work)s/err.txt" &
P=$!
# A loaded or sanitized build can take long to show its window: wait for
# it rather than for a fixed time, then let it paint.
timeout 120 xdotool search --sync --onlyvisible --pid $P > /dev/null || true
sleep 1
k() { xdotool "$@"; sleep 0.6; }
k mousemove %(d)s click 1
sleep 0.5
import -window root "%(work)s/date-picker.png"
k key Return
k mousemove %(t)s click 1
sleep 0.5
import -window root "%(work)s/time-picker.png"
k key Return
k mousemove %(w)s click 1
sleep 0.8
import -window root "%(work)s/dictionary-picker.png"
k mousemove %(px)d %(py)d click 1
k mousemove %(p)s click 1
sleep 1.5
import -window root "%(work)s/file-dialog.png"
xdotool type --delay 20 "%(png)s"
sleep 0.3
k key Return
# Keys go to the focused window: wait until the file dialog has gone, or the
# save key below reaches the closing dialog instead of the viewer.
i=0
while [ "$(xdotool search --onlyvisible --pid $P 2>/dev/null | wc -l)" -gt 1 ] && [ $i -lt 120 ]; do
  sleep 0.5; i=$((i+1))
done
sleep 1
k mousemove 5 990 click 1
# A loaded or sanitized build may take seconds to save: quit only once the
# file has changed (pressing the save key again now and then, in case one
# was lost), and wait for the viewer to end before reading it.
before=$(md5sum < "%(f)s")
k key ctrl+s
i=0
while [ "$(md5sum < "%(f)s")" = "$before" ] && [ $i -lt 120 ]; do
  sleep 0.5; i=$((i+1))
  if [ $((i %% 20)) -eq 0 ]; then k mousemove 5 990 click 1; k key ctrl+s; fi
done
sleep 0.5
import -window root "%(work)s/filled.png"
date +%%H:%%M > "%(work)s/now.txt"
k key ctrl+q
i=0
while kill -0 $P 2>/dev/null && [ $i -lt 60 ]; do sleep 0.5; i=$((i+1)); done
kill $P 2>/dev/null || true
""" % {"vx": vxview, "f": path, "work": work, "d": "%d %d" % d, "t": "%d %d" % t,
       "w": "%d %d" % w, "p": "%d %d" % p, "px": pick_x, "py": pick_y, "png": png})
    os.chmod(driver, 0o755)
    before = datetime.datetime.now()
    run(["xvfb-run", "-a", "-s", "-noreset -r -screen 0 1000x1100x24 -dpi 96", driver])
    if shots:
        os.makedirs(shots, exist_ok=True)
        for name in ("date-picker", "time-picker", "dictionary-picker", "file-dialog", "filled"):
            src = os.path.join(work, name + ".png")
            if os.path.exists(src):
                shutil.copy(src, os.path.join(shots, name + ".png"))
    failures = []
    r = run(["qpdf", "--check", path], check=False)
    if r.returncode != 0:
        failures.append("qpdf --check: " + r.stdout.decode()[-300:])
    data = json.loads(run(["qpdf", "--json", path]).stdout)
    values = {}
    for fld in data["acroform"]["fields"]:
        v = fld.get("value")
        if isinstance(v, str) and v.startswith("u:"):
            v = v[2:]
        values[fld["fullname"]] = v
    today = run(["date", "+%F"]).stdout.decode().strip()
    if values.get("date") != today:
        failures.append("date: %r, expected %r" % (values.get("date"), today))
    got = values.get("time") or ""
    now = open(os.path.join(work, "now.txt")).read().strip()
    try:
        gh, gm = (int(x) for x in got.split(":"))
        nh, nm = (int(x) for x in now.split(":"))
        if abs((nh * 60 + nm) - (gh * 60 + gm)) % (24 * 60) > 1:
            failures.append("time %r is not within a minute of %r" % (got, now))
    except ValueError:
        failures.append("time: %r" % got)
    if values.get("word") != "Blue":
        failures.append("word: %r, expected 'Blue'" % values.get("word"))
    # The picture field's Filespec dictionary and its stream.
    filespec, ef_object, stream = field_file(path, "pic", data)
    if not filespec:
        failures.append("the picture field has no Filespec dictionary")
    else:
        if stream != open(png, "rb").read():
            failures.append("the embedded stream differs from the PNG")
        params = (ef_object or {}).get("stream", {}).get("dict", {}).get("/Params", {})
        md5 = run(["md5sum", png]).stdout.decode().split()[0]
        checksum = params.get("/CheckSum", "")
        if md5 not in checksum.lower():
            failures.append("CheckSum %r, md5sum %s" % (checksum, md5))
    images = run(["pdfimages", "-list", path]).stdout.decode()
    if "48    32" not in images and " 48 " not in images:
        failures.append("pdfimages -list shows no 48x32 picture:\n" + images)
    if failures:
        print("FAIL\n" + "\n".join(failures) + "\nwork folder: " + work)
        return 1
    print("PASS (%s)" % work)
    return 0


if __name__ == "__main__":
    sys.exit(main())

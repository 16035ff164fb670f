#!/usr/bin/env python3
"""A person uses a file-select field in vxview under a private X server,
driven by xdotool, while a script timer of the form removes that field.
Moving onto the field starts the timer (its enter script); the click opens
the file dialog, the timer fires while it is open, and the person then
types a file's path and presses Return; a right-click opens the field's
menu while a second timer fires, and Escape closes it. The reader must
stay up (a sanitized build's report fails the run), refuse the removals
with the reason as a script error, keep the field with the chosen file
(qpdf --filtered-stream-data | cmp after Ctrl+S), and end normally.

    vxview_fileselect_test.py path/to/vxview [screenshot-folder]
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

from form_files import field_file, qpdf_json, write_objects
from page_area import SCALE, PageArea

PAGE = 400.0
AREA = PageArea(PAGE, PAGE, top=(1000 - PAGE * SCALE) / 2)
FIELD = [40, 200, 240, 260]
REMOVE = ("try { this.removeField('attach'); app.log('removed'); } "
          "catch (e) { app.log('refused: ' + e.message); }")
# Each entry onto the field starts one timer that fires 2.5 seconds later.
ENTER = "app.setTimeOut(%s, 2500);" % json.dumps(REMOVE)


def run(args, check=True):
    r = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if check and r.returncode != 0:
        raise SystemExit("FAIL: %s: %s" % (" ".join(args), r.stderr.decode(errors="replace")))
    return r


def pdf_literal(text):
    return "(" + text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)") + ")"


def write_pdf(path):
    objs = [
        "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] /DA (/Helv 10 Tf 0 g) "
        "/DR << /Font << /Helv 5 0 R >> >> >> >>",
        "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 400] /Annots [4 0 R] >>",
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (attach) /F 4 /Ff 1048576 "
        "/Rect [%d %d %d %d] /DA (/Helv 10 Tf 0 g) /MK << /BC [0 0 0] >> "
        "/AA << /E << /S /JavaScript /JS %s >> >> >>" % (tuple(FIELD) + (pdf_literal(ENTER),)),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
    ]
    write_objects(path, objs)


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    vxview = sys.argv[1]
    shots = sys.argv[2] if len(sys.argv) > 2 else None
    for tool in ("xvfb-run", "xdotool", "qpdf", "import", "cmp"):
        if not shutil.which(tool):
            raise SystemExit("FAIL: %s is missing" % tool)
    work = tempfile.mkdtemp(prefix="vxfsel")
    path = os.path.join(work, "form.pdf")
    chosen = os.path.join(work, "notes.txt")
    write_pdf(path)
    with open(chosen, "w") as f:
        f.write("notes of the visit\n")
    run(["qpdf", "--check", path])
    x, y = AREA.center(FIELD)
    driver = os.path.join(work, "drive.sh")
    with open(driver, "w") as f:
        f.write("""#!/bin/sh
# The desktop's D-Bus library keeps a buffer to the end, which a sanitized
# build would report as a leak; the engine's own leak checks run without a
# window.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
  "%(vx)s" -E -b -z 1 -s 900x1000 "%(f)s" > "%(work)s/out.txt" 2>"%(work)s/err.txt" &
P=$!
timeout 120 xdotool search --sync --onlyvisible --pid $P > /dev/null || true
sleep 1
k() { xdotool "$@"; sleep 0.6; }
windows() { xdotool search --onlyvisible --pid $P 2>/dev/null | wc -l; }
# The file dialog: entered, clicked, then left open past the timer.
k mousemove 5 990
k mousemove %(x)d %(y)d
k click 1
i=0
while [ "$(windows)" -lt 2 ] && [ $i -lt 60 ]; do sleep 0.5; i=$((i+1)); done
sleep 4
import -window root "%(work)s/file-dialog.png"
xdotool type --delay 20 "%(chosen)s"
sleep 0.3
k key Return
i=0
while [ "$(windows)" -gt 1 ] && [ $i -lt 120 ]; do sleep 0.5; i=$((i+1)); done
sleep 1
# The menu: entered again, right-clicked, left open past the timer.
k mousemove 5 990
k mousemove %(x)d %(y)d
k click 3
sleep 4
import -window root "%(work)s/menu.png"
k key Escape
sleep 1
k mousemove 5 990 click 1
before=$(md5sum < "%(f)s")
k key ctrl+s
i=0
while [ "$(md5sum < "%(f)s")" = "$before" ] && [ $i -lt 120 ]; do
  sleep 0.5; i=$((i+1))
  if [ $((i %% 20)) -eq 0 ]; then k mousemove 5 990 click 1; k key ctrl+s; fi
done
k key ctrl+q
i=0
while kill -0 $P 2>/dev/null && [ $i -lt 60 ]; do sleep 0.5; i=$((i+1)); done
kill $P 2>/dev/null || true
wait $P
echo $? > "%(work)s/status.txt"
""" % {"vx": vxview, "f": path, "work": work, "x": x, "y": y, "chosen": chosen})
    os.chmod(driver, 0o755)
    run(["xvfb-run", "-a", "-s", "-noreset -r -screen 0 1000x1100x24 -dpi 96", driver])
    if shots:
        os.makedirs(shots, exist_ok=True)
        for name in ("file-dialog", "menu"):
            src = os.path.join(work, name + ".png")
            if os.path.exists(src):
                shutil.copy(src, os.path.join(shots, "fileselect-" + name + ".png"))
    failures = []
    errors = open(os.path.join(work, "err.txt"), errors="replace").read()
    out = open(os.path.join(work, "out.txt"), errors="replace").read()
    status = open(os.path.join(work, "status.txt")).read().strip()
    if "ERROR: AddressSanitizer" in errors or "runtime error:" in errors:
        failures.append("the sanitizer reported:\n" + errors[-4000:])
    if status != "0":
        failures.append("the reader ended with status %s" % status)
    refusals = out.count("nothing is removed while the form waits on a dialog or menu")
    if refusals < 2:
        failures.append("%d refusals heard, 2 expected (dialog and menu):\n%s" % (refusals, out[-3000:]))
    if "removed\n" in out.replace("refused: ", ""):
        failures.append("a removal went through:\n" + out[-3000:])
    r = run(["qpdf", "--check", path], check=False)
    if r.returncode != 0:
        failures.append("qpdf --check: " + r.stdout.decode()[-300:])
    data = qpdf_json(path)
    names = [fld["fullname"] for fld in data["acroform"]["fields"]]
    if names != ["attach"]:
        failures.append("fields %r, expected the field kept" % names)
    filespec, _, stream = field_file(path, "attach", data)
    if not filespec:
        failures.append("the field holds no file")
    elif stream != open(chosen, "rb").read():
        failures.append("the embedded file differs from the chosen one")
    if failures:
        print("FAIL\n" + "\n".join(failures) + "\nwork folder: " + work)
        return 1
    print("PASS (%s)" % work)
    return 0


if __name__ == "__main__":
    sys.exit(main())

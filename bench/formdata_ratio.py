#!/usr/bin/env python3
"""Times the form-data report and the XFDF export beside qpdf --json.

    formdata_ratio.py VXFORM [RUNS]

Writes a form of 500 text fields with values and 200 comments (ten pages
of 50 fields and 20 free-text annotations), then runs, RUNS times each
(default 5): "vxform FILE export formdata OUT", "vxform FILE export xfdf
OUT" and "qpdf --json FILE". Prints the median wall time of each and the
ratios to qpdf, and the median of vxform's own export_cpu_seconds (the
export alone, without opening the file).
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

FIELDS, ANNOTS, PAGES = 500, 200, 10


def build(path):
    objs = [None, None]  # catalog and pages first
    page_nums, field_nums = [], []
    per_page, annots_per_page = FIELDS // PAGES, ANNOTS // PAGES
    next_num = 3
    bodies = {}
    for p in range(PAGES):
        page_num = next_num
        next_num += 1
        refs = []
        for i in range(per_page):
            n = next_num
            next_num += 1
            k = p * per_page + i
            y = 780 - i * 15
            js = "AFNumber_Format(2, 0, 0, 0, \"\", true);" if k % 5 == 0 else ""
            aa = " /AA << /F << /S /JavaScript /JS (%s) >> >>" % js if js else ""
            bodies[n] = ("<< /Type /Annot /Subtype /Widget /FT /Tx /T (f%d) /V (value %d & <%d>)"
                         " /Rect [%d %d %d %d] /P %d 0 R%s >>" %
                         (k, k, k, 20 + (i % 2) * 250, y, 220 + (i % 2) * 250, y + 12, page_num, aa))
            refs.append(n)
            field_nums.append(n)
        for a in range(annots_per_page):
            n = next_num
            next_num += 1
            bodies[n] = ("<< /Type /Annot /Subtype /FreeText /Rect [500 %d 580 %d] /T (Author %d)"
                         " /Contents (comment %d) /CreationDate (D:20240102030405Z) /DA (/Helv 9 Tf) >>" %
                         (20 + a * 30, 40 + a * 30, a, p * annots_per_page + a))
            refs.append(n)
        bodies[page_num] = ("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [%s] >>" %
                            " ".join("%d 0 R" % r for r in refs))
        page_nums.append(page_num)
    bodies[1] = "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [%s] >> >>" % " ".join(
        "%d 0 R" % n for n in field_nums)
    bodies[2] = "<< /Type /Pages /Count %d /Kids [%s] >>" % (PAGES, " ".join("%d 0 R" % n for n in page_nums))
    out = bytearray(b"%PDF-1.7\n")
    offsets = {}
    for n in sorted(bodies):
        offsets[n] = len(out)
        out += b"%d 0 obj\n%s\nendobj\n" % (n, bodies[n].encode())
    start = len(out)
    size = max(bodies) + 1
    out += b"xref\n0 %d\n0000000000 65535 f \n" % size
    for n in range(1, size):
        out += b"%010d 00000 n \n" % offsets[n]
    out += b"trailer\n<< /Size %d /Root 1 0 R /ID [<01> <02>] >>\nstartxref\n%d\n%%%%EOF\n" % (size, start)
    with open(path, "wb") as f:
        f.write(out)


def timed(cmd):
    start = time.perf_counter()
    out = subprocess.run(cmd, check=True, capture_output=True, text=True).stdout
    return time.perf_counter() - start, out


def main():
    vxform = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    folder = tempfile.mkdtemp()
    pdf = os.path.join(folder, "form500.pdf")
    build(pdf)
    rows = {"formdata": [], "xfdf": [], "qpdf": []}
    inner = {"formdata": [], "xfdf": []}
    for _ in range(runs):
        for kind in ("formdata", "xfdf"):
            t, out = timed([vxform, pdf, "export", kind, os.path.join(folder, "out." + kind)])
            rows[kind].append(t)
            inner[kind].append(float(out.split("export_cpu_seconds=")[1].split()[0]))
        t, _ = timed(["qpdf", "--json", pdf])
        rows["qpdf"].append(t)
    q = statistics.median(rows["qpdf"])
    print("qpdf --json: %.4f s" % q)
    for kind in ("formdata", "xfdf"):
        m = statistics.median(rows[kind])
        print("vxform export %s: %.4f s (%.2f x qpdf), export alone %.4f s CPU" %
              (kind, m, m / q, statistics.median(inner[kind])))


main()

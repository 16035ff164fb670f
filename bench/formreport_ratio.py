#!/usr/bin/env python3
"""CPU time of the form layer's field reports beside qpdf's form listing.

Generates a form of FIELDS text fields (default 1000) on 20 pages, each
with a value, an alternate name and, for every fourth, a number format
script. Then REPEAT times (default 7), interleaved so that load from other
processes hits all alike, runs `formreport FILE states`, `formreport FILE
fields` and `qpdf --json --json-key=acroform FILE`. Checks that each
report names exactly the fields qpdf lists, and prints the smallest CPU
time (user + system) of each and the ratios to qpdf. Use a Release build
of formreport.

    bench/formreport_ratio.py path/to/formreport [fields] [repeat]
"""
import json
import os
import subprocess
import sys
import tempfile


def cpu_seconds(args):
    """Runs the command; its user + system CPU seconds and its output."""
    process = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    out = process.stdout.read()
    _, status, usage = os.wait4(process.pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("%s failed: %s" % (args[0], process.stderr.read().decode("utf-8", "replace")))
    return usage.ru_utime + usage.ru_stime, out


def generate(path, fields):
    pages = 20
    per_page = (fields + pages - 1) // pages
    objects = ["<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [%s] >> >>", None]
    page_numbers = list(range(3, 3 + pages))
    first_field = 3 + pages
    kids = " ".join("%d 0 R" % n for n in page_numbers)
    objects[1] = "<< /Type /Pages /Count %d /Kids [%s] >>" % (pages, kids)
    field_refs = []
    annots = [[] for _ in range(pages)]
    for i in range(fields):
        page = i // per_page
        row, column = divmod(i % per_page, 5)
        num = first_field + i
        field_refs.append("%d 0 R" % num)
        annots[page].append("%d 0 R" % num)
    for p in range(pages):
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [%s] >>"
                       % " ".join(annots[p]))
    for i in range(fields):
        page = i // per_page
        row, column = divmod(i % per_page, 5)
        x = 20 + column * 115
        y = 760 - row * 70
        script = ""
        if i % 4 == 0:
            script = " /AA << /F << /S /JavaScript /JS (AFNumber_Format\\(2, 0, 0, 0, \"\", true\\);) >> >>"
        objects.append("<< /Type /Annot /Subtype /Widget /FT /Tx /T (f%04d) /TU (Field %d) "
                       "/V (value %d) /Rect [%d %d %d %d] /P %d 0 R%s >>"
                       % (i, i, i, x, y, x + 100, y + 20, page_numbers[page], script))
    objects[0] = objects[0] % " ".join(field_refs)
    data = bytearray(b"%PDF-1.4\n")
    offsets = []
    for n, body in enumerate(objects, 1):
        offsets.append(len(data))
        data += b"%d 0 obj\n%s\nendobj\n" % (n, body.encode("latin-1"))
    xref = len(data)
    data += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        data += b"%010d 00000 n \n" % offset
    data += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    with open(path, "wb") as out:
        out.write(data)


def main(argv):
    if len(argv) < 2:
        sys.exit(__doc__)
    tool = argv[1]
    fields = int(argv[2]) if len(argv) > 2 else 1000
    repeat = int(argv[3]) if len(argv) > 3 else 7
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "form.pdf")
        generate(path, fields)
        best = {"states": None, "fields": None, "qpdf": None}
        for _ in range(repeat):
            seconds, out = cpu_seconds([tool, path, "states"])
            states = set(json.loads(out))
            best["states"] = min(seconds, best["states"] or seconds)
            seconds, out = cpu_seconds([tool, path, "fields"])
            listed = [f["name"] for f in json.loads(out)]
            best["fields"] = min(seconds, best["fields"] or seconds)
            seconds, out = cpu_seconds(["qpdf", "--json", "--json-key=acroform", path])
            theirs = set(f["fullname"] for f in json.loads(out)["acroform"]["fields"])
            best["qpdf"] = min(seconds, best["qpdf"] or seconds)
            if states != theirs or set(listed) != theirs or len(listed) != len(theirs):
                sys.exit("the reports and qpdf name different fields")
        print("%d fields: GetFieldStates %.3fs  GetFieldsJson %.3fs  qpdf --json %.3fs"
              % (fields, best["states"], best["fields"], best["qpdf"]))
        print("ratio states/qpdf: %.2f  fields/qpdf: %.2f"
              % (best["states"] / best["qpdf"], best["fields"] / best["qpdf"]))


if __name__ == "__main__":
    main(sys.argv)

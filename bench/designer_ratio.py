#!/usr/bin/env python3
"""The designer's field property panel selecting every widget of a form,
beside qpdf's form listing.

Generates a form of WIDGETS widgets (default 2000) on 20 pages: text
fields (some with a number format, a maximum length and an alternate
name), check boxes and combo boxes. Then REPEAT times (default 5),
interleaved, runs `designerbench FILE` (which selects each widget in turn
in the panel and reports the CPU milliseconds of the selections alone)
and `qpdf --json --json-key=acroform FILE`. Checks that every widget was
selected, that selecting wrote nothing, and that qpdf lists as many
widgets; prints the smallest figures, the milliseconds per selection and
the ratio of all selections to qpdf's whole listing. Use a Release build.

    bench/designer_ratio.py path/to/designerbench [widgets] [repeat]
"""
import json
import os
import subprocess
import sys
import tempfile


def run(args):
    """Runs the command; its user + system CPU seconds and its output."""
    process = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    out = process.stdout.read()
    _, status, usage = os.wait4(process.pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("%s failed: %s" % (args[0], process.stderr.read().decode("utf-8", "replace")))
    return usage.ru_utime + usage.ru_stime, out


def generate(path, widgets):
    pages = 20
    per_page = (widgets + pages - 1) // pages
    first = 3 + pages + 1  # after the pages and the font
    font = 3 + pages
    objects = [None, None]
    annots = [[] for _ in range(pages)]
    fields = []
    for i in range(widgets):
        num = first + i
        fields.append("%d 0 R" % num)
        annots[i // per_page].append("%d 0 R" % num)
    objects[0] = ("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [%s] /DA (/Helv 0 Tf 0 g) "
                  "/DR << /Font << /Helv %d 0 R >> >> >> >>" % (" ".join(fields), font))
    objects[1] = "<< /Type /Pages /Count %d /Kids [%s] >>" % (
        pages, " ".join("%d 0 R" % (3 + p) for p in range(pages)))
    for p in range(pages):
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [%s] >>"
                       % " ".join(annots[p]))
    objects.append("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
    for i in range(widgets):
        page = i // per_page
        row, column = divmod(i % per_page, 5)
        rect = "%d %d %d %d" % (20 + column * 115, 760 - row * 7, 120 + column * 115, 766 - row * 7)
        common = ("/Type /Annot /Subtype /Widget /T (w%04d) /TU (Widget %d) /Rect [%s] /P %d 0 R "
                  "/DA (/Helv 9 Tf 0 g)" % (i, i, rect, 3 + page))
        kind = i % 10
        if kind < 7:
            extra = "/FT /Tx /MaxLen 20 /V (value %d)" % i
            if kind == 0:
                extra += (" /AA << /F << /S /JavaScript /JS (AFNumber_Format\\(2, 0, 0, 0, \"\", "
                          "true\\);) >> >>")
        elif kind < 9:
            extra = "/FT /Btn /V /Off /AS /Off /MK << /R 90 >>"
        else:
            extra = "/FT /Ch /Ff 131072 /Opt [(a) (b) (c)] /V (b)"
        objects.append("<< %s %s >>" % (common, extra))
    out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for n, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n%s\nendobj\n" % (n, body.encode("latin-1"))
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for off in offsets:
        out += b"%010d 00000 n \n" % off
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    with open(path, "wb") as f:
        f.write(out)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    tool = sys.argv[1]
    widgets = int(sys.argv[2]) if len(sys.argv) > 2 else 2000
    repeat = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "designer-form.pdf")
        generate(path, widgets)
        best = {"select_cpu_ms": None, "select_wall_ms": None, "tool_cpu_s": None, "qpdf_cpu_s": None}
        for _ in range(repeat):
            cpu, out = run([tool, path])
            report = json.loads(out)
            if report["widgets"] != widgets or report["selected"] != widgets or report["modified"]:
                sys.exit("designerbench: %s" % out.decode())
            qcpu, qout = run(["qpdf", "--json", "--json-key=acroform", path])
            listed = len(json.loads(qout)["acroform"]["fields"])
            if listed != widgets:
                sys.exit("qpdf lists %d widgets, expected %d" % (listed, widgets))
            for key, value in (("select_cpu_ms", report["cpu_ms"]),
                               ("select_wall_ms", report["wall_ms"]),
                               ("tool_cpu_s", cpu), ("qpdf_cpu_s", qcpu)):
                if best[key] is None or value < best[key]:
                    best[key] = value
        qpdf_ms = best["qpdf_cpu_s"] * 1000
        print("widgets: %d, repeats: %d (smallest figures)" % (widgets, repeat))
        print("selections: %.1f ms CPU (%.1f ms wall), %.3f ms per selection"
              % (best["select_cpu_ms"], best["select_wall_ms"], best["select_cpu_ms"] / widgets))
        print("designerbench process: %.1f ms CPU" % (best["tool_cpu_s"] * 1000))
        print("qpdf --json --json-key=acroform: %.1f ms CPU" % qpdf_ms)
        print("ratio, all selections / qpdf listing: %.2f" % (best["select_cpu_ms"] / qpdf_ms))


if __name__ == "__main__":
    main()

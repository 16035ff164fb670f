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
import sys
import tempfile

from bench_forms import form_skeleton, run, write_pdf


def generate(path, widgets):
    objects, _, _, per_page = form_skeleton(widgets, 20)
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
    write_pdf(path, objects)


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
            cpu, _, out = run([tool, path])
            report = json.loads(out)
            if report["widgets"] != widgets or report["selected"] != widgets or report["modified"]:
                sys.exit("designerbench: %s" % out.decode())
            qcpu, _, qout = run(["qpdf", "--json", "--json-key=acroform", path])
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

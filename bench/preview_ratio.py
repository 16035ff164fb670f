#!/usr/bin/env python3
"""Entering the designer's preview mode on a generated template, beside
qpdf rewriting the same file.

Generates a template of FIELDS empty fields (default 1000) on 20 pages:
text fields (plain, integer, float, percent and date formats), check
boxes and combo boxes. Then REPEAT times (default 5), interleaved, runs
`previewbench FILE` (which opens the template in the designer window and
reports the CPU milliseconds of entering preview alone and the peak
resident size) and `qpdf FILE OUT`, whose CPU time and peak resident size
come from wait4. Checks that preview was reached and that every field got
a sample; prints the smallest figures and the ratios. Use a Release build.

    bench/preview_ratio.py path/to/previewbench [fields] [repeat]
"""
import json
import os
import sys
import tempfile

from bench_forms import form_skeleton, run, write_pdf

FORMATS = [
    "",
    "AFNumber_Format\\(0, 0, 0, 0, \"\", true\\);",
    "AFNumber_Format\\(2, 0, 0, 0, \"\", true\\);",
    "AFPercent_Format\\(1, 0\\);",
    "AFDate_FormatEx\\(\"dd/mm/yyyy\"\\);",
]


def generate(path, fields):
    pages = 20
    # The skeleton's extra object is the check boxes' appearance.
    objects, _, font, per_page = form_skeleton(
        fields, pages, ["<< /Length 0 >>\nstream\n\nendstream"])
    for i in range(fields):
        page = i // per_page
        row, column = divmod(i % per_page, 5)
        rect = "%d %d %d %d" % (20 + column * 115, 760 - row * 14, 120 + column * 115,
                                772 - row * 14)
        common = ("/Type /Annot /Subtype /Widget /T (f%04d) /Rect [%s] /P %d 0 R "
                  "/DA (/Helv 9 Tf 0 g)" % (i, rect, 3 + page))
        kind = i % 10
        if kind < 7:
            script = FORMATS[kind % len(FORMATS)]
            extra = "/FT /Tx"
            if script:
                extra += " /AA << /F << /S /JavaScript /JS (%s) >> >>" % script
        elif kind < 9:
            extra = "/FT /Btn /AP << /N << /Yes %d 0 R /Off %d 0 R >> >> /AS /Off" % (
                font + 1, font + 1)
        else:
            extra = "/FT /Ch /Ff 131072 /Opt [(a) (b) (c)]"
        objects.append("<< %s %s >>" % (common, extra))
    write_pdf(path, objects)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    tool = sys.argv[1]
    fields = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
    repeat = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "template.pdf")
        generate(path, fields)
        best = {}

        def keep(key, value):
            if key not in best or value < best[key]:
                best[key] = value

        for _ in range(repeat):
            _, rss, out = run([tool, path])
            report = json.loads(out)
            if report["preview"] != 1 or report["fields"] != fields or report["filled"] != fields:
                sys.exit("previewbench: %s" % out.decode())
            qcpu, qrss, _ = run(["qpdf", path, os.path.join(folder, "out.pdf")])
            keep("preview_cpu_ms", report["cpu_ms"])
            keep("preview_wall_ms", report["wall_ms"])
            keep("tool_rss_kb", rss)
            keep("qpdf_cpu_ms", qcpu * 1000)
            keep("qpdf_rss_kb", qrss)
        print("fields: %d, repeats: %d (smallest figures)" % (fields, repeat))
        print("entering preview: %.1f ms CPU (%d ms wall), previewbench peak RSS %.1f MiB"
              % (best["preview_cpu_ms"], best["preview_wall_ms"], best["tool_rss_kb"] / 1024))
        print("qpdf in.pdf out.pdf: %.1f ms CPU, peak RSS %.1f MiB"
              % (best["qpdf_cpu_ms"], best["qpdf_rss_kb"] / 1024))
        print("ratios, preview / qpdf: time %.2f, peak RSS %.2f"
              % (best["preview_cpu_ms"] / max(best["qpdf_cpu_ms"], 0.1),
                 best["tool_rss_kb"] / best["qpdf_rss_kb"]))


if __name__ == "__main__":
    main()

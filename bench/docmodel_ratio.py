#!/usr/bin/env python3
"""CPU time of opening each file as a document of the document model, on
its plain host, with every page's annotations loaded (vxannots), beside
`qpdf --json` on the same file.
Runs are interleaved so that load from other processes hits both alike;
each figure is the smallest user+system time of REPEAT runs, with the
median beside it. Before timing, the page and annotation counts vxannots
prints are checked against those in qpdf's JSON.

    bench/docmodel_ratio.py path/to/vxannots [repeat] [file.pdf|folder ...]

REPEAT defaults to 5. The files default to VX_BENCH_FILES (a file or
folder, e.g. ../shared/corpus/sample-files), else to the files
bench/gen_bench_files.py writes. A file a tool fails on is reported and
left out of the totals; when that tool is ours, the status is 1.
"""
import json
import os
import resource
import statistics
import shutil
import subprocess
import sys
import tempfile

from bench_files import need_tools, pdf_files

PASSWORDS = {"libreoffice-writer-password.pdf": "openpassword"}


def cpu(args, ok=(0,)):
    """User + system seconds of one run; None when the command fails (exits
    with a status not in `ok`)."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    code = subprocess.run(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                          stdin=subprocess.DEVNULL).returncode
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if code not in ok:
        return None
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def qpdf_counts(args):
    """Pages and annotations of the file as `qpdf --json` sees them."""
    run = subprocess.run(args, capture_output=True, stdin=subprocess.DEVNULL)
    if run.returncode not in (0, 3):
        return None
    data = json.loads(run.stdout)
    objects = {}
    for key, value in data["qpdf"][1].items():
        if key.startswith("obj:"):
            objects[key[4:]] = value.get("value")

    def resolve(item):
        seen = 0
        while isinstance(item, str) and item.endswith(" R") and seen < 32:
            item = objects.get(item)
            seen += 1
        return item

    annots = 0
    for page in data["pages"]:
        entry = resolve(objects.get(page["object"])) or {}
        found = resolve(entry.get("/Annots"))
        if isinstance(found, list):
            annots += len(found)
    return len(data["pages"]), annots


def our_counts(args):
    """Pages and annotations vxannots prints for one file."""
    run = subprocess.run(args, capture_output=True, text=True, stdin=subprocess.DEVNULL)
    if run.returncode != 0:
        return None
    words = run.stdout.rsplit(":", 1)[-1].replace(",", " ").split()
    return int(words[0]), int(words[2])


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    tool = sys.argv[1]
    if len(sys.argv) > 2 and not sys.argv[2].isdigit():
        sys.exit("docmodel_ratio: the repeat count must be a number\n" + __doc__)
    repeat = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    need_tools(tool, "qpdf")
    scratch = tempfile.mkdtemp(prefix="vx_docmodel_")
    try:
        files = pdf_files(sys.argv[3:], scratch)
        total_v = total_q = median_v = median_q = 0.0
        measured = failed = 0
        print("  ours   qpdf  ratio  (median: ours   qpdf  ratio) file")
        for path in files:
            name = os.path.basename(path)
            password = PASSWORDS.get(name)
            ours = [tool] + (["-p", password] if password else []) + [path]
            theirs = (["qpdf", "--json"] + (["--password=" + password] if password else []) +
                      [path])
            seen, expected = our_counts(ours), qpdf_counts(theirs)
            if seen is None:
                bad = ["vxannots"]
            elif expected is None:
                bad = ["qpdf"]
            elif seen != expected:
                print("error: %s: vxannots sees %d pages and %d annotations, qpdf %d and %d" %
                      ((name,) + seen + expected), file=sys.stderr)
                failed += 1
                continue
            else:
                bad = []
            vs, qs = [], []
            for _ in range(repeat if not bad else 0):
                t = cpu(ours)
                if t is None:
                    bad.append("vxannots")
                    break
                vs.append(t)
                t = cpu(theirs, ok=(0, 3))  # 3: warnings only
                if t is None:
                    bad.append("qpdf")
                    break
                qs.append(t)
            if bad:
                # Ours failing is an error; qpdf refusing a file is noted.
                print("%s: %s failed on %s" % ("error" if bad[0] == "vxannots" else "note",
                                               bad[0], name), file=sys.stderr)
                failed += bad[0] == "vxannots"
                continue
            measured += 1
            v, q = min(vs), min(qs)
            mv, mq = statistics.median(vs), statistics.median(qs)
            total_v += v
            total_q += q
            median_v += mv
            median_q += mq
            print("%6.3f %6.3f %5.2fx         %6.3f %6.3f %5.2fx  %s" %
                  (v, q, v / q if q else 0, mv, mq, mv / mq if mq else 0, name))
        if not measured:
            sys.exit("error: nothing was measured")
        print("%6.3f %6.3f %5.2fx         %6.3f %6.3f %5.2fx  TOTAL" %
              (total_v, total_q, total_v / total_q if total_q else 0, median_v, median_q,
               median_v / median_q if median_q else 0))
        if failed:
            sys.exit("error: %d file(s) left out of the figures (see above)" % failed)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()

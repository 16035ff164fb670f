#!/usr/bin/env python3
"""CPU time of opening each corpus file as a reader document with every
page's annotations loaded (vxannots), beside `qpdf --json` on the same file.
Runs are interleaved so that load from other processes hits both alike;
each figure is the smallest user+system time of REPEAT runs.

    bench/docmodel_ratio.py path/to/vxannots [repeat]   (default 5)
"""
import os
import resource
import subprocess
import sys

PASSWORDS = {"libreoffice-writer-password.pdf": "openpassword"}


def cpu(args):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    tool = sys.argv[1]
    repeat = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    corpus = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "shared",
                          "corpus", "sample-files")
    files = sorted(os.path.join(d, f) for d, _, names in os.walk(corpus) for f in names
                   if f.endswith(".pdf"))
    total_v = total_q = 0.0
    print("  ours   qpdf ratio file")
    for path in files:
        password = PASSWORDS.get(os.path.basename(path))
        ours = [tool] + (["-p", password] if password else []) + [path]
        theirs = ["qpdf", "--json"] + (["--password=" + password] if password else []) + [path]
        v = q = float("inf")
        for _ in range(repeat):
            v = min(v, cpu(ours))
            q = min(q, cpu(theirs))
        total_v += v
        total_q += q
        print("%6.3f %6.3f %5.2fx %s" % (v, q, v / q if q else 0, os.path.basename(path)))
    print("%6.3f %6.3f %5.2fx TOTAL" % (total_v, total_q, total_v / total_q if total_q else 0))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""CPU time to the first complete screen of page 1 of each corpus file in
the viewer window (vxview -q at fit width in a 900 x 1000 window, on Qt's
offscreen platform: start, open, lay out, render, paint, close), beside
`pdftoppm -r 96 -f 1 -l 1` (page 1 at the screen's 96 dpi into a PPM file).
Runs are interleaved so that load from other processes hits both alike;
each figure is the smallest user+system time of REPEAT runs. A run that
fails is reported and the script exits with status 1.

    bench/viewer_ratio.py path/to/vxview [repeat]   (default 5)
"""
import os
import resource
import subprocess
import sys
import tempfile

PASSWORDS = {"libreoffice-writer-password.pdf": "openpassword"}


def cpu(args, env=None):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    code = subprocess.run(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                          env=env).returncode
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime), code


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    tool = sys.argv[1]
    repeat = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    corpus = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "shared",
                          "corpus", "sample-files")
    files = sorted(os.path.join(d, f) for d, _, names in os.walk(corpus) for f in names
                   if f.endswith(".pdf"))
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    out = tempfile.mkdtemp()
    failed = False
    total_v = total_p = 0.0
    print("vxview pdftop ratio file")
    for path in files:
        name = os.path.basename(path)
        password = PASSWORDS.get(name)
        ours = [tool, "-q", "-s", "900x1000"] + (["-p", password] if password else []) + [path]
        theirs = (["pdftoppm", "-r", "96", "-f", "1", "-l", "1"] +
                  (["-upw", password] if password else []) + [path, os.path.join(out, "p")])
        v = p = float("inf")
        for _ in range(repeat):
            t, code = cpu(ours, env)
            if code != 0:
                print("error: vxview exits with %d on %s" % (code, name))
                failed = True
                break
            v = min(v, t)
            t, code = cpu(theirs)
            p = min(p, t) if code == 0 else p
        if v == float("inf") or p == float("inf"):
            print("   -      -      -   %s (not measured)" % name)
            continue
        total_v += v
        total_p += p
        print("%6.3f %6.3f %5.2fx %s" % (v, p, v / p if p else 0, name))
    print("%6.3f %6.3f %5.2fx TOTAL" % (total_v, total_p, total_v / total_p if total_p else 0))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()

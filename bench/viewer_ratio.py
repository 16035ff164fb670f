#!/usr/bin/env python3
"""CPU time to the first complete screen of page 1 of each file in
the viewer window (vxview -q at fit width in a 900 x 1000 window, on Qt's
offscreen platform: start, open, lay out, render, paint, close), beside
`pdftoppm -r 96 -f 1 -l 1` (page 1 at the screen's 96 dpi into a PPM file).
Runs are interleaved so that load from other processes hits both alike;
each figure is the smallest user+system time of REPEAT runs. A run that
fails, a file that could not be measured, or no file at all is reported and
the script exits with status 1.

    bench/viewer_ratio.py path/to/vxview [repeat] [file.pdf|folder ...]

REPEAT defaults to 5; the files default to the file or folder
VX_BENCH_FILES names, else to the build's sample form (the sample/ folder
beside the tools/ folder of vxview's build); folders are searched for PDF
files, e.g. the shared corpus's sample-files.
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
    if len(sys.argv) > 2 and not sys.argv[2].isdigit():
        sys.exit("viewer_ratio: the repeat count must be a number\n" + __doc__)
    repeat = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    if not os.access(tool, os.X_OK):
        print("error: %s is not a program (build vxview first)" % tool)
        sys.exit(1)
    build = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(tool))))
    given = (sys.argv[3:] or
             ([os.environ["VX_BENCH_FILES"]] if os.environ.get("VX_BENCH_FILES") else []) or
             [os.path.join(build, "sample", "sample-crf.pdf")])
    files = []
    for item in given:
        if os.path.isdir(item):
            files += sorted(os.path.join(d, f) for d, _, names in os.walk(item) for f in names
                            if f.endswith(".pdf"))
        elif os.path.isfile(item):
            files.append(item)
        else:
            print("error: no such file or folder: %s" % item)
            sys.exit(1)
    if not files:
        print("error: no PDF files to measure in %s" % " ".join(given))
        sys.exit(1)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    out = tempfile.mkdtemp()
    failed = False
    total_v = total_p = 0.0
    measured = 0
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
            failed = True
            continue
        measured += 1
        total_v += v
        total_p += p
        print("%6.3f %6.3f %5.2fx %s" % (v, p, v / p if p else 0, name))
    if not measured:
        print("error: nothing was measured")
        sys.exit(1)
    print("%6.3f %6.3f %5.2fx TOTAL" % (total_v, total_p, total_v / total_p if total_p else 0))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()

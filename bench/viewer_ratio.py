#!/usr/bin/env python3
"""CPU time to the first complete screen of page 1 of each file in the
viewer window (vxview -q at fit width in a 900 x 1000 window: start, open,
lay out, render, put on the display, close), beside
`pdftoppm -r 96 -f 1 -l 1` (page 1 at the screen's 96 dpi into a PPM file).
With --xvfb the window goes to a real X display (a private Xvfb server at
96 dpi, started once for the run), as a person sees it: there the first
screen is vxview's own, drawn before the reader window is made (set
VXVIEW_FIRST_SCREEN=0 to time the reader window's instead); otherwise to
Qt's offscreen platform, where the reader window draws it. Runs are interleaved so that load from other processes
hits both alike; each figure is the smallest user+system time of REPEAT
runs, and the wall time to the first complete screen is shown beside it. A
run that fails, a file that could not be measured, or no file at all is
reported and the script exits with status 1.

    bench/viewer_ratio.py [--xvfb] path/to/vxview [repeat] [file.pdf|folder ...]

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
import time

PASSWORDS = {"libreoffice-writer-password.pdf": "openpassword"}


def cpu(args, env=None, wall=None):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    code = subprocess.run(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                          env=env).returncode
    if wall is not None:
        wall.append(time.monotonic() - start)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime), code


def start_xvfb():
    """A private Xvfb server; (process, display) or exits when none starts."""
    for number in range(91, 120):
        if os.path.exists("/tmp/.X11-unix/X%d" % number) or os.path.exists("/tmp/.X%d-lock" % number):
            continue
        try:
            server = subprocess.Popen(["Xvfb", ":%d" % number, "-noreset", "-screen", "0", "1024x1100x24",
                                       "-dpi", "96", "-nolisten", "tcp"],
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        except OSError as error:
            sys.exit("viewer_ratio: cannot start Xvfb: %s" % error)
        for _ in range(100):
            if os.path.exists("/tmp/.X11-unix/X%d" % number):
                return server, ":%d" % number
            if server.poll() is not None:
                break
            time.sleep(0.05)
        server.kill()
        server.wait()
    sys.exit("viewer_ratio: no X display could be started with Xvfb")


def main():
    args = sys.argv[1:]
    xvfb = "--xvfb" in args
    args = [a for a in args if a != "--xvfb"]
    if len(args) < 1:
        sys.exit(__doc__)
    tool = args[0]
    if len(args) > 1 and not args[1].isdigit():
        sys.exit("viewer_ratio: the repeat count must be a number\n" + __doc__)
    repeat = int(args[1]) if len(args) > 1 else 5
    if not os.access(tool, os.X_OK):
        print("error: %s is not a program (build vxview first)" % tool)
        sys.exit(1)
    build = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(tool))))
    given = (args[2:] or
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
    server = None
    if xvfb:
        server, display = start_xvfb()
        env = dict(os.environ, DISPLAY=display)
        env.pop("QT_QPA_PLATFORM", None)
        env.pop("WAYLAND_DISPLAY", None)
    else:
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    try:
        run(tool, repeat, files, env, "xvfb" if xvfb else "offscreen")
    finally:
        if server:
            server.kill()
            server.wait()


def run(tool, repeat, files, env, where):
    out = tempfile.mkdtemp()
    failed = False
    total_v = total_p = total_w = 0.0
    measured = 0
    print("first complete screen on %s; CPU seconds, vxview wall seconds" % where)
    print("vxview pdftop ratio   wall file")
    for path in files:
        name = os.path.basename(path)
        password = PASSWORDS.get(name)
        ours = [tool, "-q", "-s", "900x1000"] + (["-p", password] if password else []) + [path]
        theirs = (["pdftoppm", "-r", "96", "-f", "1", "-l", "1"] +
                  (["-upw", password] if password else []) + [path, os.path.join(out, "p")])
        v = p = float("inf")
        wall = []
        for _ in range(repeat):
            t, code = cpu(ours, env, wall)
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
        total_w += min(wall)
        print("%6.3f %6.3f %5.2fx %6.3f %s" % (v, p, v / p if p else 0, min(wall), name))
    if not measured:
        print("error: nothing was measured")
        sys.exit(1)
    print("%6.3f %6.3f %5.2fx %6.3f TOTAL" % (total_v, total_p, total_v / total_p if total_p else 0,
                                             total_w))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()

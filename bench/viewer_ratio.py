#!/usr/bin/env python3
"""CPU time to the first complete screen of page 1 of each corpus file in
the viewer window (vxview -q at fit width in a 900 x 1000 window: start,
open, lay out, render, put on the display, close), beside
`pdftoppm -r 96 -f 1 -l 1` (page 1 at the screen's 96 dpi into a PPM file).
With --xvfb the window goes to a real X display (a private Xvfb server at
96 dpi, started once for the run), as a person sees it; otherwise to Qt's
offscreen platform. Runs are interleaved so that load from other processes
hits both alike; each figure is the smallest user+system time of REPEAT
runs, and the wall time to the first complete screen is shown beside it. A
run that fails is reported and the script exits with status 1.

    bench/viewer_ratio.py [--xvfb] path/to/vxview [repeat]   (default 5)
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
            server = subprocess.Popen(["Xvfb", ":%d" % number, "-screen", "0", "1024x1100x24",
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
    repeat = int(args[1]) if len(args) > 1 else 5
    corpus = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "shared",
                          "corpus", "sample-files")
    files = sorted(os.path.join(d, f) for d, _, names in os.walk(corpus) for f in names
                   if f.endswith(".pdf"))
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
            continue
        total_v += v
        total_p += p
        total_w += min(wall)
        print("%6.3f %6.3f %5.2fx %6.3f %s" % (v, p, v / p if p else 0, min(wall), name))
    print("%6.3f %6.3f %5.2fx %6.3f TOTAL" % (total_v, total_p, total_v / total_p if total_p else 0,
                                             total_w))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Wall time until the full reader window is ready for work, and its memory,
beside mupdf's X11 viewer on the same file and the same private Xvfb.

    bench/viewer_interactive.py path/to/vxview [repeat] [file.pdf]

Ready means the first key is answered: for vxview (the full window, with
menus and tool bar, 900 x 1000 page area, -E printing page events) the
time from start until Tab has focused the form's first field (the
"fieldSetFocus" event: modules, fields and scripts loaded); for mupdf-x11
the time from start until its next-page key has turned the page (its
title no longer says 1/N). The key is sent as soon as the program's window is on
the display, again every 20 ms until answered, so that neither waits on
the other's timing. Memory is the resident set (VmRSS, with vxview's
first-screen process added) at that moment. Each figure is the smallest of
REPEAT runs (default 5), interleaved; the file defaults to the build's
sample form. A run that fails or a missing tool is reported and the
script exits with status 1.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

TIMEOUT = 60


def start_xvfb():
    r, w = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-noreset", "-screen", "0", "1024x1200x24",
                               "-dpi", "96", "-nolisten", "tcp"], pass_fds=(w,),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(w)
    with os.fdopen(r) as f:
        number = f.readline().strip()
    if not number:
        sys.exit("viewer_interactive: Xvfb did not start")
    return server, ":" + number


def xdo(env, *args):
    return subprocess.run(["xdotool"] + [str(a) for a in args], env=env,
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout.decode()


def rss_kib(pids):
    total = 0
    for pid in pids:
        try:
            with open("/proc/%d/status" % pid) as f:
                for line in f:
                    if line.startswith("VmRSS:"):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


def same_command(pid):
    """Processes running the same command line as `pid` (vxview's first
    screen stays in a process forked from it)."""
    try:
        mine = open("/proc/%d/cmdline" % pid, "rb").read()
    except OSError:
        return [pid]
    found = [pid]
    for name in os.listdir("/proc"):
        if name.isdigit() and int(name) != pid:
            try:
                if open("/proc/%s/cmdline" % name, "rb").read() == mine:
                    found.append(int(name))
            except OSError:
                pass
    return found


def measure(args, env, ready_key, answered, title=None):
    """Starts `args`; once a window of it is visible (by its process, or by
    `title` for a program that does not tell its process on its windows),
    sends `ready_key` until `answered(output, window, env)`; (seconds, KiB)
    or None."""
    out = tempfile.NamedTemporaryFile(prefix="viewer-interactive-", suffix=".txt", delete=False)
    start = time.monotonic()
    process = subprocess.Popen(args, env=env, stdout=out, stderr=subprocess.DEVNULL)
    try:
        end = start + TIMEOUT
        window = None
        while time.monotonic() < end and process.poll() is None:
            found = xdo(env, "search", "--onlyvisible", *(
                ["--name", title] if title else ["--pid", process.pid])).split()
            # vxview's first screen window belongs to another process; the
            # reader window is the one of this process.
            if found:
                window = found[-1]
                break
            time.sleep(0.005)
        if not window:
            return None
        last = 0
        while time.monotonic() < end and process.poll() is None:
            if answered(out.name, window, env):
                seconds = time.monotonic() - start
                return seconds, rss_kib(same_command(process.pid))
            now = time.monotonic()
            if now - last > 0.02:
                xdo(env, "key", "--window", window, ready_key)
                last = now
            time.sleep(0.002)
        return None
    finally:
        process.terminate()
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
        out.close()
        os.unlink(out.name)


def vxview_ready(path, window, env):
    with open(path) as f:
        return "fieldSetFocus " in f.read()


def mupdf_ready(path, window, env):
    # Past page 1 (repeated keys may have gone on to later pages).
    return re.search(r" - ([2-9]|\d\d+)/\d+", xdo(env, "getwindowname", window)) is not None


def main():
    args = sys.argv[1:]
    if not args:
        sys.exit(__doc__)
    tool = args[0]
    repeat = int(args[1]) if len(args) > 1 and args[1].isdigit() else 5
    build = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(tool))))
    files = [a for a in args[1:] if not a.isdigit()] or [
        os.path.join(build, "sample", "sample-crf.pdf")]
    failed = False
    for need in ("Xvfb", "xdotool"):
        if not shutil.which(need):
            print("error: %s is missing" % need)
            failed = True
    # Debian's mupdf package keeps the X11 viewer beside its wrapper.
    mupdf = shutil.which("mupdf-x11") or shutil.which("mupdf-x11", path="/usr/lib/mupdf")
    if not mupdf:
        print("error: mupdf-x11 is missing (Debian's mupdf package)")
        failed = True
    if not os.access(tool, os.X_OK):
        print("error: %s is not a program (build vxview first)" % tool)
        failed = True
    if failed:
        sys.exit(1)
    server, display = start_xvfb()
    home = tempfile.mkdtemp(prefix="viewer-interactive-home-")
    env = dict(os.environ, DISPLAY=display, HOME=home, XDG_CONFIG_HOME=home + "/.config",
               XDG_CACHE_HOME=home + "/.cache", XDG_DATA_HOME=home + "/.local/share")
    env.pop("QT_QPA_PLATFORM", None)
    env.pop("WAYLAND_DISPLAY", None)
    try:
        print("until the first key is answered on Xvfb; wall seconds, resident MiB")
        print("vxview  mupdf  ratio   vxview  mupdf  ratio  file")
        for path in files:
            work = tempfile.mkdtemp(prefix="viewer-interactive-")
            # A copy each: nothing the window might write reaches the file.
            copy = os.path.join(work, os.path.basename(path))
            shutil.copy(path, copy)
            ours = [tool, "-E", "-s", "900x1000", copy]
            theirs = [mupdf, "-r", "96", copy, "1"]
            v = m = None
            for _ in range(repeat):
                a = measure(ours, env, "Tab", vxview_ready)
                b = measure(theirs, env, "period", mupdf_ready,
                            title=re.escape(os.path.basename(copy)))
                if a is None or b is None:
                    print("error: %s did not become ready on %s" %
                          ("vxview" if a is None else "mupdf-x11", path))
                    failed = True
                    break
                v = a if v is None else (min(v[0], a[0]), min(v[1], a[1]))
                m = b if m is None else (min(m[0], b[0]), min(m[1], b[1]))
            shutil.rmtree(work, ignore_errors=True)
            if v is None or m is None:
                continue
            print("%6.3f %6.3f %5.2fx  %6.1f %6.1f %5.2fx  %s" %
                  (v[0], m[0], v[0] / m[0], v[1] / 1024, m[1] / 1024, v[1] / m[1],
                   os.path.basename(path)))
    finally:
        server.kill()
        server.wait()
        shutil.rmtree(home, ignore_errors=True)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Times rendering every page of each file with vxrender beside mutool draw
and pdftoppm, each file a whole process pinned to one core, the tools in
turns, best of several runs (user + system CPU time), for PNG output, raw
output and no output, and sums the bytes written.

    bench/render_table.py path/to/vxrender [--before path/to/older/vxrender]
                          [--dpi 72 150 300] [--runs N] [--cpu C] [--corpus DIR]

The older build (before -F existed) is timed with PNG output only. The
files: --corpus DIR (a folder or file, e.g. ../shared/corpus/sample-files),
else VX_BENCH_FILES, else the files bench/gen_bench_files.py writes. A run
that fails is reported and its file left out of every column; when the
program that failed is ours, the script exits with status 1.
"""
import argparse
import os
import resource
import shutil
import subprocess
import sys
import tempfile

from bench_files import need_tools, pdf_files

HERE = os.path.dirname(os.path.abspath(__file__))


def run(cmd, cpu):
    """User + system seconds of one run; None when the command fails."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    code = subprocess.run(["taskset", "-c", str(cpu)] + cmd, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL).returncode
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if code != 0:
        return None
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def folder_bytes(folder):
    total = 0
    for name in os.listdir(folder):
        total += os.path.getsize(os.path.join(folder, name))
        os.unlink(os.path.join(folder, name))
    return total


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("vxrender")
    ap.add_argument("--before")
    ap.add_argument("--dpi", type=int, nargs="+", default=[72, 150, 300])
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--cpu", type=int, default=0)
    ap.add_argument("--corpus", help="a folder or file of PDF files")
    args = ap.parse_args()
    vx = os.path.abspath(args.vxrender)
    need_tools(vx, "mutool", "pdftoppm", "taskset")
    if args.before:
        need_tools(os.path.abspath(args.before))
    out = tempfile.mkdtemp(prefix="vx_render_table_")
    scratch = tempfile.mkdtemp(prefix="vx_render_files_")
    failures = 0
    try:
        files = pdf_files([args.corpus] if args.corpus else [], scratch)
        for dpi in args.dpi:
            r = str(dpi)

            def configs(pdf):
                pw = "password" in pdf
                vp = ["-p", "openpassword"] if pw else []
                pp = ["-upw", "openpassword"] if pw else []
                o = os.path.join(out, "x")
                c = [("vxrender png", [vx, "-r", r] + vp + [pdf, o]),
                     ("vxrender ppm", [vx, "-r", r, "-F", "ppm"] + vp + [pdf, o]),
                     ("vxrender none", [vx, "-r", r, "-F", "none"] + vp + [pdf, o]),
                     ("mutool png", ["mutool", "draw", "-q", "-r", r] + vp +
                      ["-F", "png", "-o", o + "-%d.png", pdf]),
                     ("mutool pam", ["mutool", "draw", "-q", "-r", r] + vp +
                      ["-F", "pam", "-o", o + "-%d.pam", pdf]),
                     ("mutool none", ["mutool", "draw", "-q", "-r", r] + vp + [pdf]),
                     ("pdftoppm png", ["pdftoppm", "-r", r] + pp + ["-png", pdf, o]),
                     ("pdftoppm ppm", ["pdftoppm", "-r", r] + pp + [pdf, o])]
                if args.before:
                    c.append(("before png", [os.path.abspath(args.before), "-r", r] + vp +
                              [pdf, o]))
                return c

            names = [n for n, _ in configs(files[0])]
            seconds = dict.fromkeys(names, 0.0)
            sizes = dict.fromkeys(names, 0)
            measured = 0
            for pdf in files:
                best = dict.fromkeys(names, None)
                written = dict.fromkeys(names, 0)
                failed = False
                for round_ in range(args.runs):
                    for name, cmd in configs(pdf):
                        t = run(cmd, args.cpu)
                        size = folder_bytes(out)
                        if t is None:
                            # Ours failing is an error; a reference tool
                            # refusing a file it cannot read is noted.
                            ours = name.startswith(("vxrender", "before"))
                            print("%s: %s failed on %s" % ("error" if ours else "note", name,
                                                           os.path.basename(pdf)),
                                  file=sys.stderr)
                            failures += ours
                            failed = True
                            continue
                        if round_ == 0:
                            written[name] = size
                        if best[name] is None or t < best[name]:
                            best[name] = t
                # A file with a failed run stays out of every column alike.
                if failed:
                    continue
                measured += 1
                for name in names:
                    seconds[name] += best[name]
                    sizes[name] += written[name]
            if not measured:
                print("error: nothing was measured", file=sys.stderr)
                return 1
            print("%d dpi, %d files (user+sys seconds, best of %d)" % (dpi, measured, args.runs))
            base = seconds["mutool png"] or 1e-9
            for name in names:
                print("  %-14s %8.3f s  %5.2fx mutool png  %11d bytes" %
                      (name, seconds[name], seconds[name] / base, sizes[name]))
    finally:
        shutil.rmtree(out, ignore_errors=True)
        shutil.rmtree(scratch, ignore_errors=True)
    if failures:
        print("error: %d run(s) of ours failed; their files are left out (see above)" % failures,
              file=sys.stderr)
        return 1
    return 0


sys.exit(main())

#!/usr/bin/env python3
"""Times rendering every page of each file with vxrender beside mutool draw
and pdftoppm, each file a whole process pinned to one core, the tools in
turns, best and median of several runs (user + system CPU time), for PNG
output, raw output and no output, with the peak resident size of each, and
sums the bytes written. Per file it prints vxrender with no output against
mutool drawing to /dev/null (best and median ratio, peak sizes).

    bench/render_table.py path/to/vxrender [--before path/to/older/vxrender]
                          [--dpi 72 150 300] [--runs N] [--cpu C] [--corpus DIR]

The older build (before -F existed) is timed with PNG output only. The
files: --corpus DIR (a folder or file, e.g. ../shared/corpus/sample-files),
else VX_BENCH_FILES, else the files bench/gen_bench_files.py writes. A run
that fails is reported and its file left out of every column; when the
program that failed is ours, the script exits with status 1. A page
vxrender draws blank where pdftoppm draws something counts as a failure of
vxrender.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

from bench_files import blank_pages, need_tools, pdf_files

HERE = os.path.dirname(os.path.abspath(__file__))


def run(cmd, cpu, scratch):
    """(user + system seconds, peak resident KB) of one run; None when the
    command fails. The peak comes from /usr/bin/time, whose small process
    is what the tool starts from, rather than a copy of this script."""
    sizes = os.path.join(scratch, "peak")
    proc = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", sizes, "taskset", "-c", str(cpu)] +
                            cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            stdin=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    proc.returncode = os.waitstatus_to_exitcode(status)
    if proc.returncode != 0:
        return None
    with open(sizes) as f:
        peak = int(f.read().split()[-1])
    return usage.ru_utime + usage.ru_stime, peak


def median(values):
    v = sorted(values)
    n = len(v)
    return v[n // 2] if n % 2 else (v[n // 2 - 1] + v[n // 2]) / 2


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
    need_tools(vx, "mutool", "pdftoppm", "identify", "taskset", "/usr/bin/time")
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
                     ("mutool null", ["mutool", "draw", "-q", "-r", r] + vp +
                      ["-F", "pnm", "-o", "/dev/null", pdf]),
                     ("pdftoppm png", ["pdftoppm", "-r", r] + pp + ["-png", pdf, o]),
                     ("pdftoppm ppm", ["pdftoppm", "-r", r] + pp + [pdf, o])]
                if args.before:
                    c.append(("before png", [os.path.abspath(args.before), "-r", r] + vp +
                              [pdf, o]))
                return c

            names = [n for n, _ in configs(files[0])]
            seconds = dict.fromkeys(names, 0.0)
            medians = dict.fromkeys(names, 0.0)
            peaks = dict.fromkeys(names, 0)
            sizes = dict.fromkeys(names, 0)
            measured = 0
            print("%d dpi, per file: vxrender none / mutool -F pnm -o /dev/null "
                  "(CPU best, median; peak KB of each)" % dpi)
            for pdf in files:
                times = {n: [] for n in names}
                peak = dict.fromkeys(names, 0)
                written = dict.fromkeys(names, 0)
                failed = False
                # A page we draw blank where pdftoppm draws something is a
                # failure of ours, not a figure.
                pw = "password" in pdf
                blank = blank_pages(vx, pdf, dpi, ["-p", "openpassword"] if pw else [],
                                    ["-upw", "openpassword"] if pw else [], scratch)
                if blank:
                    print("error: %s: page(s) %s draw nothing, where pdftoppm draws them" %
                          (os.path.basename(pdf), " ".join(blank)), file=sys.stderr)
                    failures += 1
                    continue
                for round_ in range(args.runs):
                    for name, cmd in configs(pdf):
                        got = run(cmd, args.cpu, scratch)
                        size = folder_bytes(out)
                        if got is None:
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
                        times[name].append(got[0])
                        peak[name] = max(peak[name], got[1])
                # A file with a failed run stays out of every column alike.
                if failed:
                    continue
                measured += 1
                for name in names:
                    seconds[name] += min(times[name])
                    medians[name] += median(times[name])
                    peaks[name] = max(peaks[name], peak[name])
                    sizes[name] += written[name]
                ours, theirs = times["vxrender none"], times["mutool null"]
                print("  %5.2fx best %5.2fx median  %7d KB / %7d KB  %s" %
                      (min(ours) / max(min(theirs), 1e-9), median(ours) / max(median(theirs), 1e-9),
                       peak["vxrender none"], peak["mutool null"], os.path.basename(pdf)))
            if not measured:
                print("error: nothing was measured", file=sys.stderr)
                return 1
            print("%d dpi, %d files (user+sys seconds, best and median of %d; largest peak)" %
                  (dpi, measured, args.runs))
            base = seconds["mutool png"] or 1e-9
            for name in names:
                print("  %-14s %8.3f s best %8.3f s median  %5.2fx mutool png  %8d KB  %11d bytes" %
                      (name, seconds[name], medians[name], seconds[name] / base, peaks[name],
                       sizes[name]))
            null_best = seconds["mutool null"] or 1e-9
            null_median = medians["mutool null"] or 1e-9
            print("  vxrender none / mutool null: best %.2fx, median %.2fx, peak %.2fx" %
                  (seconds["vxrender none"] / null_best, medians["vxrender none"] / null_median,
                   peaks["vxrender none"] / max(peaks["mutool null"], 1)))
    finally:
        shutil.rmtree(out, ignore_errors=True)
        shutil.rmtree(scratch, ignore_errors=True)
    if failures:
        print("error: %d run(s) of ours failed; their files are left out (see above)" % failures,
              file=sys.stderr)
        return 1
    return 0


sys.exit(main())

#!/usr/bin/env python3
"""Times saving with vxsave beside qpdf and mutool clean, as whole processes
(user + system CPU time, each tool pinned to one core, in turns, best of
several runs), and checks how saving scales.

    bench/save_tools.py path/to/vxsave [--runs N] [--cpu C] [--corpus DIR]
                        [--before path/to/older/vxsave] [--skip-table]

1. Scaling: generated files of 10^3, 10^4 and 10^5 pages (bench/gen_pages.py)
   saved full and incrementally after one change, with and without object
   streams. Each step may cost at most 12 times the step before; every
   output must pass `qpdf --check`; the 10^5-page full save must make at most
   a few hundred brk/mmap calls (strace -c).
2. The save table: 5,000 and 100,000 pages and the files, vxsave (full
   save) beside `qpdf in out` and `mutool clean in out`. The files: --corpus
   DIR (a folder or file, e.g. ../shared/corpus/sample-files), else
   VX_BENCH_FILES, else the files bench/gen_bench_files.py writes.
A file a tool refuses is left out of the table; exits with status 1 when a
check fails or vxsave refuses a file.
"""
import argparse
import os
import re
import resource
import shutil
import subprocess
import sys
import tempfile

from bench_files import need_tools, pdf_files

HERE = os.path.dirname(os.path.abspath(__file__))


def cpu_time(cmd, cpu):
    """User + system seconds of one run of cmd pinned to a core; None on failure."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    done = subprocess.run(["taskset", "-c", str(cpu)] + cmd, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    # qpdf says 3 when it wrote the file with warnings.
    if done.returncode != 0 and not (cmd[0] == "qpdf" and done.returncode == 3):
        return None
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def best_of(commands, runs, cpu):
    """Runs the commands in turns, `runs` rounds; the best time of each."""
    best = [None] * len(commands)
    for _ in range(runs):
        for i, cmd in enumerate(commands):
            t = cpu_time(cmd, cpu)
            if t is None:
                best[i] = float("nan")
                continue
            if best[i] is None or t < best[i]:
                best[i] = t
    return best


def qpdf_ok(path):
    # 0: no problems; 3: warnings only.
    return subprocess.run(["qpdf", "--check", path], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode in (0, 3)


def memory_calls(cmd):
    """brk + mmap calls of one run, from strace -c; None without strace."""
    if not shutil.which("strace"):
        return None
    out = subprocess.run(["strace", "-f", "-c", "-e", "trace=brk,mmap"] + cmd,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True).stderr
    calls = 0
    for line in out.splitlines():
        m = re.match(r"\s*[\d.]+\s+[\d.]+\s+\d+\s+(\d+)\s+(?:\d+\s+)?(brk|mmap)$", line)
        if m:
            calls += int(m.group(1))
    return calls


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("vxsave")
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--cpu", type=int, default=0)
    ap.add_argument("--corpus", help="a folder or file of PDF files")
    ap.add_argument("--skip-table", action="store_true")
    # An older build, timed in the same turns for a before/after column.
    ap.add_argument("--before")
    args = ap.parse_args()
    vxsave = os.path.abspath(args.vxsave)
    need_tools(vxsave, "qpdf", "taskset")
    if not args.skip_table:
        need_tools("mutool")
    failed = False
    work = tempfile.mkdtemp(prefix="vx_save_tools_")
    try:
        docs = {}
        for pages in (1000, 5000, 10000, 100000):
            docs[pages] = os.path.join(work, "pages-%d.pdf" % pages)
            subprocess.run([sys.executable, os.path.join(HERE, "gen_pages.py"), str(pages),
                            docs[pages]], check=True)
        out = os.path.join(work, "out.pdf")
        modes = [("full", []), ("full, object streams", ["-s"]),
                 ("incremental, one change", ["-i", "-t", "Retitled"]),
                 ("incremental, one change, object streams", ["-i", "-s", "-t", "Retitled"])]
        print("Scaling (vxsave, user+sys seconds, best of %d)" % args.runs)
        print("%-42s %10s %10s %10s" % ("mode", "10^3", "10^4", "10^5"))
        for name, options in modes:
            times = []
            for pages in (1000, 10000, 100000):
                cmd = [vxsave] + options + [docs[pages], out]
                times.append(best_of([cmd], args.runs, args.cpu)[0])
                if not qpdf_ok(out):
                    print("  FAIL: qpdf --check refuses the %s save of %d pages" % (name, pages))
                    failed = True
            print("%-42s %10.3f %10.3f %10.3f" % (name, times[0], times[1], times[2]))
            for small, large in ((0, 1), (1, 2)):
                # Below 10 ms the clock's grain decides; nothing to compare.
                if times[large] > 0.01 and times[large] > 12 * max(times[small], 0.001):
                    print("  FAIL: %s: %.3f s for 10x the pages of %.3f s" %
                          (name, times[large], times[small]))
                    failed = True
        calls = memory_calls([vxsave, docs[100000], out])
        if calls is None:
            print("FAIL: strace is not installed (package strace)")
            failed = True
        else:
            print("brk + mmap calls, full save of 10^5 pages: %d" % calls)
            if calls > 1000:
                print("  FAIL: more than 1,000")
                failed = True
        if args.skip_table:
            return 1 if failed else 0
        tools = [("vxsave", lambda i, o: [vxsave, i, o]),
                 ("qpdf", lambda i, o: ["qpdf", i, o]),
                 ("mutool clean", lambda i, o: ["mutool", "clean", i, o])]
        if args.before:
            before = os.path.abspath(args.before)
            tools.append(("before", lambda i, o: [before, i, o]))
        print()
        print("Full save (user+sys seconds, best of %d)" % args.runs)
        print("%-22s %10s %10s %14s %14s %s" % ("input", "vxsave", "qpdf", "mutool clean",
                                                "vx/qpdf vx/mu", " before" if args.before else ""))
        rows = [("5,000 pages", [docs[5000]]), ("100,000 pages", [docs[100000]])]
        # The corpus's encrypted file needs a password none of the commands gives.
        files = [p for p in pdf_files([args.corpus] if args.corpus else [], work)
                 if "password" not in os.path.basename(p)]
        if not files:
            print("FAIL: no files for the table")
            return 1
        rows.append(("files (%d)" % len(files), files))
        for label, inputs in rows:
            totals = [0.0] * len(tools)
            for path in inputs:
                cmds = [make(path, os.path.join(work, "o%d.pdf" % i))
                        for i, (_, make) in enumerate(tools)]
                times = best_of(cmds, args.runs, args.cpu)
                refused = [tools[i][0] for i, t in enumerate(times) if t != t]
                if refused:
                    # A file one tool refuses stays out of every column alike;
                    # ours refusing it is a failure, a reference tool only noted.
                    print("  %s: %s refused %s" % ("FAIL" if "vxsave" in refused else "note",
                                                  ", ".join(refused), os.path.basename(path)))
                    failed = failed or "vxsave" in refused
                    continue
                for i, t in enumerate(times):
                    totals[i] += t
            print("%-22s %10.3f %10.3f %14.3f %7.2f %6.2f %s" %
                  (label, totals[0], totals[1], totals[2], totals[0] / max(totals[1], 1e-9),
                   totals[0] / max(totals[2], 1e-9),
                   " %.3f" % totals[3] if args.before else ""))
        return 1 if failed else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


sys.exit(main())

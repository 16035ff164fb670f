#!/usr/bin/env python3
"""CPU time of finding the widget object of every control of a generated
50-page form of 2,000 widgets without /P (open, form layer, GetWidget for
each; vx_bench BM_InterFormGetWidgets2000NoP, CPU time per iteration),
beside `qpdf --json --json-key=acroform` on the same file (user+system time
of the process). Runs are interleaved; each figure is the smallest of REPEAT.

    bench/interform_ratio.py path/to/vx_bench [repeat]   (default 5)
"""
import json
import os
import resource
import subprocess
import sys

FILE = os.path.join(os.environ.get("VX_BENCH_FORM_DIR", "/tmp/vx_bench_form"),
                    "form-2000-nop.pdf")


def cpu(args):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    code = subprocess.run(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                          check=False).returncode
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if code not in (0, 3):  # 3: qpdf's warnings
        sys.exit("error: %s exits with %d on %s" % (args[0], code, args[-1]))
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def ours(bench):
    done = subprocess.run([bench, "--benchmark_filter=BM_InterFormGetWidgets2000NoP",
                           "--benchmark_format=json"], capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit("error: vx_bench exits with %d: %s" % (done.returncode, done.stderr.strip()))
    runs = json.loads(done.stdout).get("benchmarks", [])
    if not runs:
        sys.exit("error: vx_bench has no BM_InterFormGetWidgets2000NoP")
    run = runs[0]
    if run.get("error_occurred"):
        sys.exit("vx_bench: " + run.get("error_message", "failed"))
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[run["time_unit"]]
    return run["cpu_time"] * scale


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    bench = sys.argv[1]
    repeat = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    v = q = float("inf")
    for _ in range(repeat):
        v = min(v, ours(bench))  # also writes the file on the first run
        q = min(q, cpu(["qpdf", "--json", "--json-key=acroform", FILE]))
    print("GetWidget x 2000 (open included): %.4fs  qpdf --json --json-key=acroform: %.4fs"
          % (v, q))
    print("ratio ours/qpdf: %.3f" % (v / q))


if __name__ == "__main__":
    main()

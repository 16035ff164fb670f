#!/usr/bin/env python3
"""CPU time of generating every widget appearance of a form and saving it:
`vxform FILE regen save OUT` (through the reader's form layer) beside
`qpdf --generate-appearances` and `vxsave -a` (the engine's generator) on
the same generated forms of 100, 1,000 and 5,000 widgets (text, check box
and combo box; bench/gen_form_widgets.py --count N). Runs are interleaved
so that load from other processes hits all alike; each figure is the
smallest user+system time of REPEAT runs, start-up included, and the
vxform/qpdf ratio is given for the medians too. vxform's own regen time
(its regen_cpu_seconds line) is printed too. vxform must report an
appearance for every widget, and qpdf must find its output sound.

    bench/form_regen_ratio.py path/to/vxform path/to/vxsave [repeat] [count ...]

REPEAT defaults to 5, the counts to 100 1000 5000. A tool failing on a
form is reported; when that tool is ours, the status is 1.
"""
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def cpu(args, ok=(0,), capture=False):
    """User + system seconds of one run and its output; None for the time
    when the command exits with a status not in `ok`."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    run = subprocess.run(args, stdout=subprocess.PIPE if capture else subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    out = run.stdout.decode("utf-8", "replace") if capture else ""
    if run.returncode not in ok:
        return None, out
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime), out


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    vxform, vxsave = sys.argv[1], sys.argv[2]
    rest = sys.argv[3:]
    if rest and not rest[0].isdigit():
        sys.exit("form_regen_ratio: the repeat count must be a number\n" + __doc__)
    repeat = int(rest[0]) if rest else 5
    counts = [int(c) for c in rest[1:]] or [100, 1000, 5000]
    for tool in (vxform, vxsave, "qpdf", "python3"):
        if not shutil.which(tool):
            sys.exit("error: %s not found (not installed, or not built)" % tool)
    scratch = tempfile.mkdtemp(prefix="vx_form_regen_")
    status = 0
    measured = 0
    try:
        print("widgets  vxform  (regen)    qpdf  vxsave-a  vxform/qpdf  vxform/vxsave"
              "  median: vxform    qpdf  vxform/qpdf")
        for count in counts:
            form = os.path.join(scratch, "form%d.pdf" % count)
            subprocess.run(["python3", os.path.join(HERE, "gen_form_widgets.py"), form,
                            "--count", str(count)], check=True)
            out = os.path.join(scratch, "out.pdf")
            v = q = s = regen = float("inf")
            vs, qs = [], []
            failed = []
            for _ in range(repeat):
                t, text = cpu([vxform, form, "regen", "save", out], capture=True)
                if t is None:
                    failed.append("vxform")
                else:
                    vs.append(t)
                    made = None
                    for word in text.split():
                        if word.startswith("regen_cpu_seconds="):
                            regen = min(regen, float(word.split("=")[1]))
                        if word.startswith("regen_widgets="):
                            made = int(word.split("=")[1])
                    check = subprocess.run(["qpdf", "--check", out], stdout=subprocess.DEVNULL,
                                           stderr=subprocess.DEVNULL).returncode
                    if made != count or check not in (0, 3):
                        print("%7d  vxform made %s of %d appearances; qpdf --check on its file: %d"
                              % (count, made, count, check), file=sys.stderr)
                        failed.append("vxform")
                # qpdf exits 3 for warnings (check boxes without states).
                t, _ = cpu(["qpdf", "--generate-appearances", form, out], ok=(0, 3))
                if t is None:
                    failed.append("qpdf")
                else:
                    qs.append(t)
                t, _ = cpu([vxsave, "-a", form, out])
                if t is None:
                    failed.append("vxsave")
                else:
                    s = min(s, t)
            if failed:
                print("%7d  failed: %s" % (count, ", ".join(sorted(set(failed)))))
                if "vxform" in failed or "vxsave" in failed:
                    status = 1
                continue
            measured += 1
            v, q = min(vs), min(qs)
            mv, mq = statistics.median(vs), statistics.median(qs)
            print("%7d  %6.3f  (%5.3f)  %6.3f  %8.3f  %11.2f  %13.2f          %6.3f  %6.3f  %11.2f" %
                  (count, v, regen, q, s, v / q if q else 0, v / s if s else 0, mv, mq,
                   mv / mq if mq else 0))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    if not measured:
        print("nothing measured")
        return 1
    return status


if __name__ == "__main__":
    sys.exit(main())

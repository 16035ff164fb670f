#!/usr/bin/env python3
"""What the call guard costs: form script jobs with the guard and with the
engine's own builtins (jsbench -u), for a small calculation (js_calc.js),
a job that calls many string and array builtins (js_builtins.js) and a
tight loop of intrinsic calls (js_loop.js). REPEAT rounds (default 7),
the two interleaved so that load from other processes hits both alike;
prints the smallest CPU time of each and the ratio guarded / unguarded.
Both must compute the same result. Use a Release build of jsbench.

    bench/js_guard_ratio.py path/to/jsbench [repeat]
"""
import os
import sys

from js_ratio import run

# (script, jobs): each run takes a second or so.
CASES = [("js_calc.js", 20000), ("js_builtins.js", 4000), ("js_loop.js", 400)]


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    jsbench = sys.argv[1]
    repeat = int(sys.argv[2]) if len(sys.argv) > 2 else 7
    here = os.path.dirname(os.path.abspath(__file__))
    for name, jobs in CASES:
        script = os.path.join(here, name)
        guarded, bare = [], []
        for _ in range(repeat):
            a = run([jsbench, "jobs", str(jobs), script])
            b = run([jsbench, "-u", "jobs", str(jobs), script])
            if a["result"] != b["result"]:
                sys.exit("%s: results differ: %s / %s" % (name, a["result"], b["result"]))
            guarded.append(float(a["cpu"]))
            bare.append(float(b["cpu"]))
        g, u = min(guarded), min(bare)
        print("%-16s %6d jobs  guarded %.3f s  unguarded %.3f s  ratio %.2f" %
              (name, jobs, g, u, g / u))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""CPU time of form script jobs beside node, and the memory of runtimes.

Runs the 20-line calculation bench/js_calc.js JOBS times (default 10000)
as the reader does, each a job (context taken, run, released), with
jsbench, and the same body JOBS times in node with vm.runInContext in
one context. REPEAT times (default 7), interleaved so that load from
other processes hits both alike; each program reports the CPU time
(user + system, all its threads) of its loop only. Checks that both
compute the same result, and prints the smallest time of each and the
ratio jsbench / node. Then the resident memory of jsbench with 1, 10
and 50 documents' runtimes. Use a Release build of jsbench.

    bench/js_ratio.py path/to/jsbench [jobs] [repeat]
"""
import os
import subprocess
import sys

NODE = r"""
const vm = require('vm');
const fs = require('fs');
const body = fs.readFileSync(process.argv[1], 'utf8');
const count = Number(process.argv[2]);
const context = vm.createContext({});
const start = process.cpuUsage();
for (let i = 0; i < count; i++) vm.runInContext(body, context);
const used = process.cpuUsage(start);
console.log('cpu ' + ((used.user + used.system) / 1e6).toFixed(6));
console.log('result ' + vm.runInContext('String(result)', context));
"""


def run(args):
    out = subprocess.run(args, check=True, capture_output=True, text=True).stdout
    return dict(line.split(" ", 1) for line in out.strip().splitlines())


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    jsbench = sys.argv[1]
    jobs = sys.argv[2] if len(sys.argv) > 2 else "10000"
    repeat = int(sys.argv[3]) if len(sys.argv) > 3 else 7
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "js_calc.js")
    ours, theirs = [], []
    for _ in range(repeat):
        a = run([jsbench, "jobs", jobs, script])
        b = run(["node", "-e", NODE, script, jobs])
        if a["result"] != b["result"]:
            sys.exit("results differ: jsbench %s, node %s" % (a["result"], b["result"]))
        ours.append(float(a["cpu"]))
        theirs.append(float(b["cpu"]))
    print("%s jobs: jsbench %.3f s, node %.3f s, ratio %.2f (result %s)"
          % (jobs, min(ours), min(theirs), min(ours) / min(theirs), a["result"]))
    for count in ("1", "10", "50"):
        m = run([jsbench, "runtimes", count])
        before, after = int(m["rss_before_kib"]), int(m["rss_after_kib"])
        print("%s runtimes: resident %d KiB -> %d KiB (+%d KiB, %d KiB each)"
              % (count, before, after, after - before, (after - before) // int(count)))


if __name__ == "__main__":
    main()

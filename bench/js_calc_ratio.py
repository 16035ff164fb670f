#!/usr/bin/env python3
"""calculateNow on a 200-field form beside node running the same calculations.

jsbench makes a form of 100 inputs and 100 calculated fields (each reads
two inputs with getField and answers a new value every round) and runs
ROUNDS jobs (default 50) of `round++; calculateNow()`, reporting the CPU
seconds of those jobs. node runs the same 100 scripts ROUNDS times as a
script host would: each one with vm.runInContext in one context that holds
getField, event and round, the answer stored as the field's text. Both
report the sum of the calculated values, which must agree. REPEAT rounds
(default 7), the two alternating; prints the smallest time and the median
of each and the ratios jsbench / node. Use a Release build of jsbench.
jsbench's stderr (the form events' log lines, echoed) goes to a file, shown
when it fails: a pipe drained by this script would add its wake-ups to the
CPU time measured.

    bench/js_calc_ratio.py path/to/jsbench [rounds] [repeat]
"""
import statistics
import subprocess
import sys
import tempfile

FIELDS = 200

NODE = r"""
const vm = require('vm');
const inputs = Number(process.argv[1]) / 2, rounds = Number(process.argv[2]);
const values = {};
for (let k = 0; k < inputs; k++) { values['in.' + k] = String(k + 1); values['out.' + k] = ''; }
const scripts = [];
for (let k = 0; k < inputs; k++)
  scripts.push('var a = Number(getField("in.' + k + '").value), b = Number(getField("in.' +
               ((k + 1) % inputs) + '").value); event.value = (a * 1.5 + b + round).toFixed(2);');
const context = vm.createContext({
  getField: (name) => (name in values ? { name: name, get value() { return values[name]; } } : null),
  event: null, round: 0 });
const start = process.cpuUsage();
for (let r = 0; r < rounds; r++) {
  context.round++;
  for (let k = 0; k < inputs; k++) {
    context.event = { value: values['out.' + k] };
    vm.runInContext(scripts[k], context);
    values['out.' + k] = String(context.event.value);
  }
}
const used = process.cpuUsage(start);
let s = 0;
for (let k = 0; k < inputs; k++) s += Number(values['out.' + k]);
console.log('cpu ' + ((used.user + used.system) / 1e6).toFixed(6));
console.log('result ' + s.toFixed(2));
"""


def run(args):
    with tempfile.TemporaryFile() as err:
        done = subprocess.run(args, stdout=subprocess.PIPE, stderr=err, text=True)
        if done.returncode != 0:
            err.seek(0)
            sys.stderr.write(err.read()[-4000:].decode("utf-8", "replace"))
            sys.exit("%s failed with status %d" % (args[0], done.returncode))
    return dict(line.split(" ", 1) for line in done.stdout.strip().splitlines())


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    jsbench = sys.argv[1]
    rounds = sys.argv[2] if len(sys.argv) > 2 else "50"
    repeat = int(sys.argv[3]) if len(sys.argv) > 3 else 7
    ours, theirs = [], []
    for _ in range(repeat):
        a = run([jsbench, "calc", str(FIELDS), rounds])
        b = run(["node", "-e", NODE, str(FIELDS), rounds])
        if a["result"] != b["result"]:
            sys.exit("results differ: jsbench %s, node %s" % (a["result"], b["result"]))
        ours.append(float(a["cpu"]))
        theirs.append(float(b["cpu"]))
    print("[ figure ] calculateNow x %s on %d fields: jsbench %.4f s (median %.4f), node %.4f s "
          "(median %.4f); ratio best %.2f, median %.2f (sum %s)"
          % (rounds, FIELDS, min(ours), statistics.median(ours), min(theirs),
             statistics.median(theirs), min(ours) / min(theirs),
             statistics.median(ours) / statistics.median(theirs), a["result"]))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""CPU time of the reader's global-data handling beside jq.

Generates a global-data object of SIZE MiB (default 5) with members of
every kind the page sends (integers, reals, texts with non-ASCII letters,
booleans, nulls, and small arrays and objects, which are not variables).
Then REPEAT times (default 7), interleaved so that load from other
processes hits both alike, hands it to a reader with vxvars (the variable
set is rebuilt and the script text written anew) and runs `jq -c .` on it.
Checks that vxvars counts exactly the scalar members jq finds, and prints
the smallest CPU time (user + system) of each and the ratio vxvars / jq.
Use a Release build of vxvars.

    bench/vars_ratio.py path/to/vxvars [size_mib] [repeat]
"""
import json
import os
import random
import subprocess
import sys
import tempfile


def cpu_seconds(args, stdout=subprocess.DEVNULL):
    """Runs the command; its user + system CPU seconds and its output."""
    process = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    out = process.stdout.read()
    _, status, usage = os.wait4(process.pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("%s failed: %s" % (args[0], process.stderr.read().decode("utf-8", "replace")))
    return usage.ru_utime + usage.ru_stime, out


def generate(path, size):
    rng = random.Random(45)
    members = []
    total = 0
    i = 0
    while total < size:
        kind = i % 7
        if kind == 0:
            value = rng.randint(-10**12, 10**12)
        elif kind == 1:
            value = rng.uniform(-1e6, 1e6)
        elif kind == 2:
            value = "Patient %d – visite n°%d, été" % (i, rng.randint(1, 99))
        elif kind == 3:
            value = rng.random() < 0.5
        elif kind == 4:
            value = None
        elif kind == 5:
            value = [rng.randint(0, 100) for _ in range(5)]
        else:
            value = {"code": "C%05d" % i, "label": "Item %d" % i}
        text = json.dumps("file_VAR%07d" % i) + ":" + json.dumps(value, ensure_ascii=False)
        members.append(text)
        total += len(text.encode("utf-8")) + 1
        i += 1
    with open(path, "w", encoding="utf-8") as out:
        out.write("{" + ",".join(members) + "}")


def main(argv):
    if len(argv) < 2:
        sys.exit(__doc__)
    vxvars = os.path.abspath(argv[1])
    size = int(argv[2]) if len(argv) > 2 else 5
    repeat = int(argv[3]) if len(argv) > 3 else 7
    with tempfile.TemporaryDirectory() as work:
        data = os.path.join(work, "global.json")
        generate(data, size << 20)
        _, out = cpu_seconds(["jq", "[.[] | select(type != \"array\" and type != \"object\")]"
                              " | length", data])
        scalars = int(out)
        best = {"vxvars": float("inf"), "jq": float("inf")}
        os.environ["QT_QPA_PLATFORM"] = "offscreen"
        for _ in range(repeat):
            seconds, out = cpu_seconds([vxvars, data])
            if int(out) != scalars:
                sys.exit("vxvars found %s variables, jq %d" % (out.strip(), scalars))
            best["vxvars"] = min(best["vxvars"], seconds)
            seconds, _ = cpu_seconds(["jq", "-c", ".", data])
            best["jq"] = min(best["jq"], seconds)
        print("file: %.1f MiB, %d variables" % (os.path.getsize(data) / 1048576.0, scalars))
        for key in ("vxvars", "jq"):
            print("%-7s %.3f s CPU" % (key, best[key]))
        print("ratio vxvars / jq: %.2f" % (best["vxvars"] / best["jq"]))


if __name__ == "__main__":
    main(sys.argv)

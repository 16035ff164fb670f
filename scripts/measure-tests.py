#!/usr/bin/env python3
"""Wall and processor seconds of each test of a build folder.

usage: measure-tests.py BUILD_DIR [JOBS] [REGEX]

Runs each test through its own ctest (JOBS at a time; the tests that share
a resource lock one after another) and prints "name wall cpu share" lines,
the costliest first: share is the processor time over the wall time, so a
test that mostly waits on a display, a server or a timer shows well below
one. cmake/vx_test_costs.txt is written from these figures.
"""
import json
import os
import re
import subprocess
import sys
import threading
import time


def tests_of(build):
    out = subprocess.run(["ctest", "--show-only=json-v1"], cwd=build, capture_output=True,
                         text=True, check=True).stdout
    found = []
    for test in json.loads(out)["tests"]:
        locks = []
        for prop in test.get("properties", []):
            if prop["name"] == "RESOURCE_LOCK":
                locks = prop["value"]
        found.append((test["name"], tuple(locks)))
    return found


def run(build, name):
    start = time.monotonic()
    proc = subprocess.Popen(["ctest", "-R", "^" + re.escape(name) + "$", "--timeout", "1200"],
                            cwd=build, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.monotonic() - start
    return wall, usage.ru_utime + usage.ru_stime, os.waitstatus_to_exitcode(status)


def main():
    build = sys.argv[1]
    jobs = int(sys.argv[2]) if len(sys.argv) > 2 else 2
    pattern = re.compile(sys.argv[3]) if len(sys.argv) > 3 else None
    tests = [t for t in tests_of(build) if not pattern or pattern.search(t[0])]
    free = [t for t in tests if not t[1]]
    locked = [t for t in tests if t[1]]
    results, lock = [], threading.Lock()

    def worker(queue):
        while True:
            with lock:
                if not queue:
                    return
                name = queue.pop(0)[0]
            wall, cpu, rc = run(build, name)
            with lock:
                results.append((name, wall, cpu, rc))

    threads = [threading.Thread(target=worker, args=(free,)) for _ in range(max(1, jobs - 1))]
    threads.append(threading.Thread(target=worker, args=(locked,)))
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for name, wall, cpu, rc in sorted(results, key=lambda r: -r[1]):
        print("%s %.1f %.1f %.2f%s" % (name, wall, cpu, cpu / wall if wall else 0,
                                       "" if rc == 0 else " FAILED"))


if __name__ == "__main__":
    main()

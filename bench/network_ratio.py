#!/usr/bin/env python3
"""CPU time of the reader's network client beside curl on loopback.

Starts the tests' stand-in server on 127.0.0.1, makes a file of SIZE MiB
(default 50), then REPEAT times (default 5), interleaved so that load from
other processes hits both alike: downloads it with vxfetch and with curl,
and uploads it (multipart, part "tabrix_file") with each. Prints the
smallest and the median CPU time (user + system of the client process) of
each and the ratios vxfetch / curl. A 1 KiB upload by each, timed the same
way, shows what start-up alone costs, and the upload's ratio is also
printed with that subtracted (the transfer itself). Use a Release build of
vxfetch.

    bench/network_ratio.py path/to/vxfetch [size_mib] [repeat]
"""
import hashlib
import json
import os
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
STAND_IN = os.path.join(HERE, "..", "tests", "reader", "framework", "network", "zaz_stand_in.py")


def cpu_seconds(args, env=None):
    """Runs the command; its user + system CPU seconds and exit status."""
    process = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
    _, status, usage = os.wait4(process.pid, 0)
    process.returncode = os.waitstatus_to_exitcode(status)
    err = process.stderr.read().decode("utf-8", "replace")
    process.stderr.close()
    if process.returncode != 0:
        sys.exit("%s failed: %s" % (args[0], err.strip()))
    return usage.ru_utime + usage.ru_stime


def main(argv):
    if len(argv) < 2:
        sys.exit(__doc__)
    vxfetch = os.path.abspath(argv[1])
    size = int(argv[2]) if len(argv) > 2 else 50
    repeat = int(argv[3]) if len(argv) > 3 else 5
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "source.pdf")
        with open(source, "wb") as out:
            out.write(os.urandom(size << 20))
        tiny = os.path.join(work, "tiny.pdf")
        with open(tiny, "wb") as out:
            out.write(os.urandom(1024))
        with open(source, "rb") as data:
            md5 = hashlib.md5(data.read()).hexdigest()
        script = os.path.join(work, "script.json")
        with open(script, "w") as out:
            json.dump({"routes": {
                "/file": {"body_file": source},
                "/upload": {"keep_body": False, "json": {"status": "success"}},
            }}, out)
        log = os.path.join(work, "requests.jsonl")
        server = subprocess.Popen([sys.executable, STAND_IN, script, log],
                                  stdout=subprocess.PIPE, text=True)
        try:
            port = int(server.stdout.readline().split()[1])
            base = "http://127.0.0.1:%d" % port
            env = dict(os.environ)
            # The client's data and logs stay in the work folder.
            env["XDG_DATA_HOME"] = os.path.join(work, "data")
            env["HOME"] = work
            env["QT_QPA_PLATFORM"] = "offscreen"
            got = os.path.join(work, "got.pdf")
            times = {key: [] for key in ("vx down", "curl down", "vx up", "curl up",
                                         "vx tiny", "curl tiny")}
            for _ in range(repeat):
                runs = [
                    ("vx down", [vxfetch, "download", base + "/file", got]),
                    ("curl down", ["curl", "-s", "-f", "-o", got, base + "/file"]),
                    ("vx up", [vxfetch, "upload", base + "/upload", source]),
                    ("curl up", ["curl", "-s", "-f", "-o", "/dev/null", "-F",
                                 "tabrix_file=@%s;filename=bench.pdf" % source,
                                 base + "/upload"]),
                    ("vx tiny", [vxfetch, "upload", base + "/upload", tiny]),
                    ("curl tiny", ["curl", "-s", "-f", "-o", "/dev/null", "-F",
                                   "tabrix_file=@%s;filename=bench.pdf" % tiny,
                                   base + "/upload"]),
                ]
                for key, args in runs:
                    times[key].append(cpu_seconds(args, env))
                    if key.endswith("down"):
                        with open(got, "rb") as data:
                            if hashlib.md5(data.read()).hexdigest() != md5:
                                sys.exit("%s: the download differs from the source" % key)
            # Every large upload (two a round) and every small one arrived whole.
            sizes = []
            with open(log) as lines:
                for line in lines:
                    entry = json.loads(line)
                    if entry["path"] == "/upload":
                        sizes.append(entry["body_size"])
            if (sum(1 for n in sizes if n >= (size << 20)) != 2 * repeat or
                    sum(1 for n in sizes if 1024 <= n < (size << 20)) != 2 * repeat):
                sys.exit("an upload arrived short")
        finally:
            server.kill()
            server.wait()
    print("%d MiB on loopback, %d rounds, CPU seconds (user+sys)" % (size, repeat))
    print("                  vxfetch    curl   ratio")
    for what in ("down", "up"):
        name = "download" if what == "down" else "upload"
        for label, pick in (("best", min), ("median", statistics.median)):
            vx, curl = pick(times["vx " + what]), pick(times["curl " + what])
            print("%-8s %-6s %9.3f %7.3f %6.2fx" % (name, label, vx, curl, vx / curl if curl else 0))
    for label, pick in (("best", min), ("median", statistics.median)):
        vx, curl = pick(times["vx tiny"]), pick(times["curl tiny"])
        print("%-8s %-6s %9.3f %7.3f %6.2fx" % ("1 KiB up", label, vx, curl, vx / curl if curl else 0))
    for label, pick in (("best", min), ("median", statistics.median)):
        vx = pick(times["vx up"]) - pick(times["vx tiny"])
        curl = pick(times["curl up"]) - pick(times["curl tiny"])
        print("%-8s %-6s %9.3f %7.3f %6.2fx" % ("transfer", label, vx, curl, vx / curl if curl > 0 else 0))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

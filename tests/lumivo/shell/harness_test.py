#!/usr/bin/python3
"""The test harness ends what a test starts. Each case runs a small test
that starts the stand-in server and a stand-in client (a process tree, in
some cases with a daemon that left its parent), records their process ids
and then fails on purpose, or is stopped by SIGTERM as ctest's time-out
stops a test. Afterwards no process it started may be running.

    harness_test.py WEBCHANNEL_JS_TOOL OUT_FOLDER

Every process of a case carries a tag in its environment, so what survives
is found even when its id was never recorded.
"""
import os
import signal
import subprocess
import sys
import time
import uuid

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
REAP = os.path.join(ROOT, "tests", "support", "reap.py")
PY = "/usr/bin/python3"
TAG = "LUMIVO_HARNESS_TAG"
FAILS = []

# A client that starts a helper and keeps running; with "daemon" also a
# process that leaves it (setsid in a child that exits), which no process
# group reaches.
CLIENT = r"""
import os, subprocess, sys, time
subprocess.Popen(["sleep", "1000"])
if sys.argv[1] == "daemon" and os.fork() == 0:
    os.setsid()
    if os.fork() == 0:
        os.execvp("sleep", ["sleep", "1001"])
    os._exit(0)
time.sleep(1000)
"""

# A client that binds its two ports, as lumivo does, and says so in lumivo's
# words.
SERVING = r"""
import os, socket, time
held = []
for name in ("LUMIVO_CHANNEL_PORT", "LUMIVO_RELAY_PORT"):
    port = int(os.environ[name])
    s = socket.socket()
    try:
        s.bind(("127.0.0.1", port))
        s.listen()
        held.append(s)
        print("listening on port %d" % port, flush=True)
    except OSError:
        print("port %d not available" % port, flush=True)
time.sleep(1000)
"""


def check(cond, what):
    print(("ok   " if cond else "FAIL ") + what, flush=True)
    if not cond:
        FAILS.append(what)


def tagged(tag):
    """Live processes whose environment holds the tag."""
    found = []
    needle = ("%s=%s" % (TAG, tag)).encode()
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) == os.getpid():
            continue
        try:
            with open("/proc/%s/environ" % entry, "rb") as f:
                env = f.read().split(b"\0")
            with open("/proc/%s/stat" % entry) as f:
                state = f.read().rsplit(")", 1)[1].split()[0]
        except OSError:
            continue
        if needle in env and state not in ("Z", "X"):
            found.append(int(entry))
    return found


def wait_for(cond, timeout):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if cond():
            return True
        time.sleep(0.1)
    return cond()


# ---- the test that fails on purpose (run as a child of this script) ----

def child(js_tool, work, client_kind, ending):
    sys.path.insert(0, HERE)
    import shell_harness as H
    site = H.StandIn(os.path.join(work, "site"), js_tool, None)
    client = H.spawn([PY, "-c", CLIENT, client_kind])
    with open(os.path.join(work, "started"), "w") as f:
        f.write("%d %d\n" % (site.proc.pid, client.pid))
    if ending == "fail":
        assert False, "this test fails on purpose"
    time.sleep(1000)  # until SIGTERM


# ---- the cases ----

def run_case(name, js_tool, out, reaped, client_kind, ending, strict=False):
    work = os.path.join(out, name)
    os.makedirs(work, exist_ok=True)
    started = os.path.join(work, "started")
    if os.path.exists(started):
        os.remove(started)
    tag = uuid.uuid4().hex
    env = dict(os.environ, **{TAG: tag})
    cmd = [PY, os.path.abspath(__file__), "child", js_tool, work, client_kind, ending]
    if reaped:
        cmd = [PY, REAP] + (["--strict"] if strict else []) + ["--grace", "5"] + cmd
    # Output to a file: a process that survives would hold a pipe open.
    err_path = os.path.join(work, "stderr.txt")
    with open(err_path, "w") as err_file:
        proc = subprocess.Popen(cmd, env=env, stdout=err_file, stderr=subprocess.STDOUT)
    try:
        if ending == "sigterm":
            check(wait_for(lambda: os.path.exists(started) or proc.poll() is not None, 120),
                  "%s: the test started its processes" % name)
            # The stand-in and the client with its helpers (and the daemon).
            want = 4 if client_kind == "daemon" else 3
            check(wait_for(lambda: len(tagged(tag)) >= want or proc.poll() is not None, 60)
                  and proc.poll() is None,
                  "%s: %d processes run before the stop (%d)" % (name, want, len(tagged(tag))))
            proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(timeout=120)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
            check(False, "%s: the test ended within 120 s" % name)
        err = open(err_path, errors="replace").read()
        check(proc.returncode != 0, "%s: the test fails (status %s)" % (name, proc.returncode))
        check(os.path.exists(started), "%s: it had started the server and the client" % name)
        if not os.path.exists(started):
            print(err[-2000:])
        survivors = tagged(tag)
        check(not survivors, "%s: nothing it started survives (%s)" % (name, survivors))
        return err
    finally:
        for pid in tagged(tag):
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass


def taken_port(out):
    """A free port taken by somebody else between the harness picking it and
    the client binding it: the client starts again on new ports."""
    import socket
    sys.path.insert(0, HERE)
    import shell_harness as H
    script = os.path.join(out, "serving.py")
    with open(script, "w") as f:
        f.write("#!%s\n%s" % (PY, SERVING))
    os.chmod(script, 0o755)
    client = H.Client(script, os.path.join(out, "ports-home"))
    picked = client.channel_port
    other = socket.socket()
    other.bind(("127.0.0.1", picked))
    other.listen()
    try:
        client.start(timeout=30)
        check(client.spawns == 2 and client.channel_port != picked,
              "a taken port: the client started again on new ports (%d starts)" % client.spawns)
        check([client.port_state(p) for p in (client.channel_port, client.relay_port)] ==
              ["listening", "listening"], "and listens on both")
    finally:
        client.kill()
        other.close()
    # A port named by the test is kept, taken or not.
    held = socket.socket()
    held.bind(("127.0.0.1", 0))
    held.listen()
    port = held.getsockname()[1]
    client = H.Client(script, os.path.join(out, "named-home"), ports=(port, H.free_ports(1)[0]))
    try:
        client.start(timeout=30)
        time.sleep(1)
        check(client.spawns == 1 and client.port_state(port) == "taken",
              "a port the test named is tried once")
    finally:
        client.kill()
        held.close()


def main(js_tool, out):
    os.makedirs(out, exist_ok=True)
    taken_port(out)
    # The harness alone, as a developer runs a test by hand.
    run_case("harness-fails", js_tool, out, False, "tree", "fail")
    run_case("harness-sigterm", js_tool, out, False, "tree", "sigterm")
    # Under the reaper, as ctest runs a test: also what left its parent.
    run_case("reaped-fails", js_tool, out, True, "daemon", "fail")
    run_case("reaped-sigterm", js_tool, out, True, "daemon", "sigterm")
    # The reaper names what a test left and, when strict, fails it even
    # when the test itself passed.
    work = os.path.join(out, "strict")
    tag = uuid.uuid4().hex
    os.makedirs(work, exist_ok=True)
    err_path = os.path.join(work, "stderr.txt")
    with open(err_path, "w") as err_file:
        code = subprocess.call([PY, REAP, "--strict", "--grace", "1", "bash", "-c",
                                "setsid sleep 1002 & exit 0"], env=dict(os.environ, **{TAG: tag}),
                               stdout=err_file, stderr=subprocess.STDOUT, timeout=120)
    err = open(err_path).read().strip()
    check(code == 1 and "sleep" in err,
          "strict: a passing test that leaves a process fails and names it (%d, %s)" % (code, err))
    check(not tagged(tag), "strict: the process it left was ended")
    # Xvfb started by xvfb-run, under the reaper, with the failing test.
    if subprocess.run(["which", "xvfb-run"], stdout=subprocess.PIPE).returncode == 0:
        tag = uuid.uuid4().hex
        with open(err_path, "w") as err_file:
            code = subprocess.call([PY, REAP, "--grace", "5", "xvfb-run", "-a", PY,
                                    os.path.abspath(__file__), "child", js_tool, work, "daemon",
                                    "fail"], env=dict(os.environ, **{TAG: tag}),
                                   stdout=err_file, stderr=subprocess.STDOUT, timeout=120)
        check(code != 0, "xvfb-run: the test fails (%d)" % code)
        check(not tagged(tag), "xvfb-run: neither Xvfb nor the test's processes survive")
    else:
        check(False, "xvfb-run is missing")
    print("%d failure(s)" % len(FAILS))
    return 1 if FAILS else 0


if __name__ == "__main__":
    if len(sys.argv) == 6 and sys.argv[1] == "child":
        child(*sys.argv[2:])
    elif len(sys.argv) == 3:
        sys.exit(main(*sys.argv[1:]))
    else:
        print(__doc__, file=sys.stderr)
        sys.exit(2)

#!/usr/bin/python3
"""Starts lumivo for its tests and for scripts/run_shell.sh: the stand-in
server (tests/reader/framework/network/zaz_stand_in.py) serving the trial
page, Qt's qwebchannel.js and a form, a private home (settings, data,
temporary folder) and the client on the current display.

    shell_harness.py demo LUMIVO WEBCHANNEL_JS_TOOL FORM.pdf SCREENSHOT.png

runs the demonstration of run_shell.sh: the page lists the objects, places
the reader, opens the form; a screenshot is saved; the page closes the
shell. Exit 0 only when the page saw the eight objects and the form opened.
"""
import asyncio
import atexit
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
STAND_IN = os.path.join(ROOT, "tests", "reader", "framework", "network", "zaz_stand_in.py")
OBJECTS = sorted(["app", "reader", "config", "fingerSample", "certMaker", "autoCertMaker",
                  "webOffice", "readerDialog"])
# The client's default ports. Only the defaults test uses them; every other
# client gets free ports of its own (Client), so test runs and a user's own
# client never meet.
DEFAULT_CHANNEL_PORT = 12345
DEFAULT_RELAY_PORT = 55857


def free_ports(count):
    """Ports nobody listens on now, as the kernel hands them out."""
    import socket
    held = []
    try:
        for _ in range(count):
            s = socket.socket()
            s.bind(("127.0.0.1", 0))
            held.append(s)
        return [s.getsockname()[1] for s in held]
    finally:
        for s in held:
            s.close()


# Every process group this harness started and has not ended yet: ended
# on every way out (a failure, an exception, SIGTERM from ctest's
# time-out), so that no server, client or browser helper outlives a test.
STARTED = []


def spawn(args, **kwargs):
    """Popen in a process group of its own, ended by end_group or at exit."""
    proc = subprocess.Popen(args, start_new_session=True, **kwargs)
    STARTED.append(proc)
    return proc


def end_group(proc, grace=10):
    """SIGTERM to the process (its own orderly end), then its whole group;
    SIGKILL to the group after `grace` seconds."""
    if proc is None:
        return
    for sig, wait in ((signal.SIGTERM, grace), (signal.SIGKILL, grace)):
        if proc.poll() is None:
            try:
                proc.send_signal(sig)
            except OSError:
                pass
            try:
                proc.wait(wait)
            except subprocess.TimeoutExpired:
                pass
        try:
            os.killpg(proc.pid, sig)  # what it started, once it is gone
        except OSError:
            break
    if proc in STARTED:
        STARTED.remove(proc)


def end_all():
    for proc in list(STARTED):
        end_group(proc, grace=5)


def _stop_on_signal(signum, _frame):
    # Unwinds the test's finally blocks; atexit then ends the rest.
    raise SystemExit(128 + signum)


atexit.register(end_all)
for _sig in (signal.SIGTERM, signal.SIGHUP):
    signal.signal(_sig, _stop_on_signal)


def need_tool(name):
    if not shutil.which(name):
        raise SystemExit("FAIL: the tool %s is missing" % name)


def browser_flags():
    """Switches for the test runs only: no GPU under Xvfb, and no sandbox
    when running as root (Chromium refuses to start otherwise)."""
    flags = ["--disable-gpu"]
    if os.geteuid() == 0:
        print("note: running as root, so this test run starts the browser with --no-sandbox "
              "(the client itself never adds it)", flush=True)
        flags.append("--no-sandbox")
    return " ".join(flags)


class StandIn:
    """The stand-in server with the trial site's routes."""

    def __init__(self, work, webchannel_js_tool, form, extra_routes=None, tls=None):
        self.work = work
        os.makedirs(work, exist_ok=True)
        js = os.path.join(work, "qwebchannel.js")
        r = subprocess.run([webchannel_js_tool, js], stderr=subprocess.PIPE)
        if r.returncode != 0:
            raise SystemExit("FAIL: qwebchannel.js: " + r.stderr.decode(errors="replace"))
        html = {"Content-Type": "text/html; charset=utf-8"}
        routes = {
            "/": {"body_file": os.path.join(HERE, "trial_page.html"), "headers": html},
            "/trial": {"body_file": os.path.join(HERE, "trial_page.html"), "headers": html},
            "/qwebchannel.js": {"body_file": js,
                                "headers": {"Content-Type": "application/javascript"}},
            "/report": {"json": {"ok": True}},
        }
        if form:
            routes["/form.pdf"] = {"body_file": form,
                                   "headers": {"Content-Type": "application/pdf"}}
        routes.update(extra_routes or {})
        self.script = os.path.join(work, "script.json")
        with open(self.script, "w") as f:
            json.dump({"routes": routes, "default": {"status": 404, "body": "no route"}}, f)
        self.log = os.path.join(work, "requests.jsonl")
        open(self.log, "w").close()
        args = ["/usr/bin/python3", STAND_IN, self.script, self.log]
        if tls:
            args += ["--tls", tls[0], tls[1]]
        self.proc = spawn(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        line = self.proc.stdout.readline().decode().split()
        if len(line) != 2 or line[0] != "PORT":
            self.stop()
            raise SystemExit("FAIL: the stand-in server did not start")
        self.port = int(line[1])
        scheme = "https" if tls else "http"
        self.origin = "%s://127.0.0.1:%d" % (scheme, self.port)

    def requests(self):
        with open(self.log) as f:
            return [json.loads(line) for line in f if line.endswith("\n") and line.strip()]

    def reports(self, kind):
        out = []
        for r in self.requests():
            if r["path"] == "/report":
                q = dict(r["query_pairs"])
                if q.get("kind") == kind:
                    out.append(json.loads(q.get("data", "null")))
        return out

    def wait_report(self, kind, timeout=60, proc=None):
        end = time.time() + timeout
        while time.time() < end:
            got = self.reports(kind)
            if got:
                return got
            if proc is not None and proc.poll() is not None:
                return []
            time.sleep(0.2)
        return []

    def stop(self):
        end_group(self.proc)


class Client:
    """One lumivo process in a private home, with its own runtime folder (so
    its single-instance guard is its own) and, unless `ports` is "default",
    its own channel and relay ports: a (channel, relay) pair, or free ones."""

    def __init__(self, lumivo, home, settings=None, args=None, fresh=True, ports=None):
        self.home = home
        if fresh and os.path.exists(home):
            shutil.rmtree(home)
        for sub in ("config/TESVAR", "data", "tmp", "cache"):
            os.makedirs(os.path.join(home, sub), exist_ok=True)
        os.makedirs(os.path.join(home, "run"), mode=0o700, exist_ok=True)
        self.env = dict(os.environ)
        self.env.update({
            "HOME": home,
            "XDG_CONFIG_HOME": os.path.join(home, "config"),
            "XDG_DATA_HOME": os.path.join(home, "data"),
            "XDG_CACHE_HOME": os.path.join(home, "cache"),
            "TMPDIR": os.path.join(home, "tmp"),
            "XDG_RUNTIME_DIR": os.path.join(home, "run"),
            "QT_XCB_GL_INTEGRATION": "none",
            "QTWEBENGINE_CHROMIUM_FLAGS": browser_flags(),
            "ASAN_OPTIONS": "detect_leaks=0",
        })
        # Free ports are only free when asked: another test's client may take
        # one before this client binds it, so start() retries with new ones.
        self.picked_ports = ports is None
        if ports == "default":
            self.channel_port, self.relay_port = DEFAULT_CHANNEL_PORT, DEFAULT_RELAY_PORT
            self.env.pop("LUMIVO_CHANNEL_PORT", None)
            self.env.pop("LUMIVO_RELAY_PORT", None)
        else:
            self.use_ports(*(ports or free_ports(2)))
        if settings is not None:
            self.write_settings(settings)
        self.lumivo = lumivo
        self.args = args or []
        self.proc = None
        self.spawns = 0
        self.out = os.path.join(home, "stdout.txt")

    @property
    def settings_path(self):
        return os.path.join(self.home, "config", "TESVAR", "Lumivo.conf")

    @property
    def data_dir(self):
        return os.path.join(self.home, "data", "TESVAR", "Lumivo")

    def write_settings(self, settings):
        with open(self.settings_path, "w") as f:
            f.write("[General]\n")
            for k, v in settings.items():
                f.write("%s=%s\n" % (k, v))

    def read_settings(self):
        values = {}
        if os.path.exists(self.settings_path):
            for line in open(self.settings_path):
                if "=" in line:
                    k, v = line.rstrip("\n").split("=", 1)
                    values[k] = v
        return values

    def use_ports(self, channel, relay):
        self.channel_port, self.relay_port = channel, relay
        self.env["LUMIVO_CHANNEL_PORT"] = str(channel)
        self.env["LUMIVO_RELAY_PORT"] = str(relay)

    def spawn(self):
        self.spawns += 1
        with open(self.out, "w") as out:
            self.proc = spawn([self.lumivo] + self.args, env=self.env, stdout=out,
                              stderr=subprocess.STDOUT)

    def port_state(self, port):
        """"listening", "taken" or None, as the client's output says."""
        text = self.output()
        if re.search(r"listening on port %d\b" % port, text):
            return "listening"
        if re.search(r"port %d not available" % port, text):
            return "taken"
        return None

    def start(self, serving=True, timeout=120, tries=5):
        """Starts the client. With ports of its own picking and `serving`,
        waits until it listens on both and starts it again on new ports when
        one was taken meanwhile; a client that ends or never says is left to
        the test."""
        self.spawn()
        if not (serving and self.picked_ports):
            return self
        for _ in range(tries):
            end = time.time() + timeout
            states = [None, None]
            while time.time() < end and self.proc.poll() is None:
                states = [self.port_state(p) for p in (self.channel_port, self.relay_port)]
                if None not in states or "taken" in states:
                    break
                time.sleep(0.2)
            if "taken" not in states:
                return self
            print("note: port %d or %d was taken before the client bound it; new ports"
                  % (self.channel_port, self.relay_port), flush=True)
            end_group(self.proc)
            self.use_ports(*free_ports(2))
            self.spawn()
        return self

    def run(self, timeout=60):
        """Runs the client to its end; its group is ended either way."""
        proc = spawn([self.lumivo] + self.args, env=self.env, stdout=subprocess.PIPE,
                     stderr=subprocess.STDOUT)
        try:
            out, _ = proc.communicate(timeout=timeout)
            return subprocess.CompletedProcess(proc.args, proc.returncode, out)
        finally:
            end_group(proc)

    def token(self, timeout=30):
        path = os.path.join(self.data_dir, "session_token")
        end = time.time() + timeout
        while time.time() < end:
            if os.path.exists(path) and os.path.getsize(path) > 0:
                return open(path).read().strip()
            time.sleep(0.1)
        raise SystemExit("FAIL: no session token file")

    def log_text(self):
        path = os.path.join(self.data_dir, "log", "log.txt")
        return open(path, encoding="utf-8", errors="replace").read() if os.path.exists(path) else ""

    def output(self):
        return open(self.out, errors="replace").read() if os.path.exists(self.out) else ""

    def wait(self, timeout=60):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            self.kill()
            return None

    def kill(self):
        """SIGTERM (the client's orderly close), then its browser helpers."""
        end_group(self.proc)


def wait_port(port, timeout=60):
    """True once something listens on 127.0.0.1:port."""
    import socket
    end = time.time() + timeout
    while time.time() < end:
        s = socket.socket()
        try:
            s.settimeout(0.5)
            s.connect(("127.0.0.1", port))
            return True
        except OSError:
            time.sleep(0.2)
        finally:
            s.close()
    return False


async def channel_init(url, origin=None):
    """Connects, sends the channel's init request; the objects' data."""
    import websockets
    headers = {"Origin": origin} if origin else None
    async with websockets.connect(url, origin=origin, max_size=None) as ws:
        await ws.send(json.dumps({"type": 3, "id": 1}))
        reply = json.loads(await asyncio.wait_for(ws.recv(), 20))
        return reply


def screenshot(path):
    need_tool("import")
    subprocess.run(["import", "-window", "root", path], check=True)


def demo(lumivo, js_tool, form, shot):
    work = tempfile.mkdtemp(prefix="lumivo-shell-")
    site = StandIn(os.path.join(work, "site"), js_tool, form)
    page = "%s/trial?form=%s&close_after=%d" % (site.origin, urllib.parse.quote(form), 6000)
    client = Client(lumivo, os.path.join(work, "home"), settings={"server": page})
    client.start()
    try:
        objects = site.wait_report("objects", 90, client.proc)
        opened = site.wait_report("opened", 60, client.proc)
        time.sleep(1.5)
        if client.proc.poll() is None:
            screenshot(shot)
            print("screenshot: %s" % shot)
        code = client.wait(60)
    finally:
        client.kill()
        site.stop()
    ok = bool(objects) and sorted(objects[0]) == OBJECTS and opened == [True]
    print("page saw objects: %s" % (objects[0] if objects else "none"))
    print("form opened: %s" % (opened[0] if opened else "no answer"))
    print("shell exit status: %s" % code)
    return 0 if ok and code == 0 else 1


if __name__ == "__main__":
    if len(sys.argv) == 6 and sys.argv[1] == "demo":
        sys.exit(demo(*sys.argv[2:]))
    print(__doc__, file=sys.stderr)
    sys.exit(2)

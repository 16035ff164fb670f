#!/usr/bin/python3
"""Runs one test command so that nothing it starts outlives it.

    reap.py [--strict] [--grace SECONDS] COMMAND [ARG...]

The command runs in a session of its own, and this process becomes the
subreaper of everything below it: a process that leaves its parent (a
daemon, a double fork, a setsid) is handed to this one, not to init, so it
is still found, and ctest's kill of a timed-out test's process tree still
reaches it. When the command ends, and when this process gets SIGTERM,
SIGINT or SIGHUP, every process below it gets SIGTERM, and SIGKILL once
the grace period (default 10 s) has passed.

Exit status: the command's, or 128 + the signal that ended it or this
process. With --strict a passing run fails (status 1) when something it
started was still running a grace period after the command ended; those
processes are named on stderr either way.
"""
import ctypes
import os
import select
import signal
import subprocess
import sys
import time

PR_SET_CHILD_SUBREAPER = 36
STOP_SIGNALS = (signal.SIGTERM, signal.SIGINT, signal.SIGHUP)


def become_subreaper():
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        print("reap.py: cannot become a subreaper (errno %d); orphans may escape"
              % ctypes.get_errno(), file=sys.stderr)


def proc_table():
    """pid -> (parent, session, state, name) of every process we can read."""
    table = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                text = f.read()
        except OSError:
            continue
        name = text[text.find("(") + 1:text.rfind(")")]
        fields = text[text.rfind(")") + 2:].split()
        table[int(entry)] = (int(fields[1]), int(fields[3]), fields[0], name)
    return table


def below(me, session):
    """Live processes under `me` or in the command's session: pid -> name."""
    table = proc_table()
    found = {}
    for pid, (_, sid, state, name) in table.items():
        if pid == me or state in ("Z", "X"):
            continue
        chain, at = set(), pid
        while at in table and at not in chain and at > 1:
            chain.add(at)
            at = table[at][0]
            if at == me:
                break
        if at == me or sid == session:
            found[pid] = name
    return found


def reap_zombies():
    """Collects every child that ended; the command's status when it did."""
    ended = {}
    while True:
        try:
            pid, status = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return ended
        if pid == 0:
            return ended
        ended[pid] = status


def exit_code(status):
    if os.WIFSIGNALED(status):
        return 128 + os.WTERMSIG(status)
    return os.WEXITSTATUS(status)


class Reaper:
    def __init__(self, grace):
        self.grace = grace
        self.me = os.getpid()
        self.signalled = None
        self.wake_r, wake_w = os.pipe()
        os.set_blocking(wake_w, False)
        signal.set_wakeup_fd(wake_w)
        for sig in STOP_SIGNALS:
            signal.signal(sig, self.on_stop)
        signal.signal(signal.SIGCHLD, lambda *_: None)

    def on_stop(self, signum, _frame):
        if self.signalled is None:
            self.signalled = signum

    def sleep(self, seconds):
        """Until a signal arrives or `seconds` pass (None: no limit)."""
        ready, _, _ = select.select([self.wake_r], [], [], seconds)
        if ready:
            os.read(self.wake_r, 4096)

    def run(self, argv):
        # Default dispositions and an empty mask for the command.
        child = subprocess.Popen(argv, start_new_session=True,
                                 restore_signals=True)
        status = None
        while status is None:
            status = reap_zombies().get(child.pid)
            if status is None and self.signalled is not None:
                break
            if status is None:
                self.sleep(None)
        if status is None:
            # Stopped from outside: the command's group first, then the rest.
            self.signal_group(child.pid, signal.SIGTERM)
            deadline = time.monotonic() + self.grace
            while status is None and time.monotonic() < deadline:
                status = reap_zombies().get(child.pid)
                if status is None:
                    self.sleep(0.1)
        return child.pid, status

    @staticmethod
    def signal_group(pgid, sig):
        try:
            os.killpg(pgid, sig)
        except OSError:
            pass

    def settle(self, session, patient):
        """Waits, when `patient`, a grace period for what is left to end by
        itself; then ends the rest. Returns what had to be ended."""
        deadline = time.monotonic() + (self.grace if patient else 0)
        left = below(self.me, session)
        while left and time.monotonic() < deadline:
            reap_zombies()
            self.sleep(0.1)
            left = below(self.me, session)
        lingering = dict(left)
        for sig, wait in ((signal.SIGTERM, self.grace), (signal.SIGKILL, 5)):
            for pid in left:
                try:
                    os.kill(pid, sig)
                except OSError:
                    pass
            deadline = time.monotonic() + wait
            while left and time.monotonic() < deadline:
                reap_zombies()
                self.sleep(0.1)
                left = below(self.me, session)
            if not left:
                break
        reap_zombies()
        return lingering


def main(args):
    strict = False
    grace = 10.0
    while args and args[0].startswith("--"):
        if args[0] == "--strict":
            strict = True
            args = args[1:]
        elif args[0] == "--grace" and len(args) > 1:
            grace = float(args[1])
            args = args[2:]
        else:
            break
    if not args:
        print(__doc__, file=sys.stderr)
        return 2
    become_subreaper()
    reaper = Reaper(grace)
    session, status = reaper.run(args)
    lingering = reaper.settle(session, patient=reaper.signalled is None)
    if lingering:
        print("reap.py: ended what the test left running: %s" % ", ".join(
            "%s (%d)" % (name, pid) for pid, name in sorted(lingering.items())), file=sys.stderr)
    if reaper.signalled is not None:
        return 128 + reaper.signalled
    code = exit_code(status) if status is not None else 1
    if strict and lingering and code == 0:
        return 1
    return code


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

#!/usr/bin/python3
"""Times the client's local web channel beside a plain WebSocket echo.

    shell_channel_ratio.py build/release/tools/lumivo [count] [form.pdf] [rounds]

Starts lumivo (under xvfb-run when there is no display) on the tests'
stand-in trial site, then, in `rounds` (5) alternating rounds so that load
from other processes hits both alike, makes `count` (1000) calls over the
WebSocket channel on 127.0.0.1 and the same number of round trips to a
python3-websockets echo server on 127.0.0.1. The timed call is
app.get_AppTitle(), which only answers (each answer is checked against the
title the channel listed); app.update() is timed too and shown apart, as it
also repaints the whole window. Prints the best and the median of each, their
ratios, and the start-up time (process start to the page's list of objects).
Exit 1 when nothing could be measured or an answer was wrong.
"""
import asyncio
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "lumivo", "shell"))
import shell_harness as H  # noqa: E402
import websockets  # noqa: E402


class WrongAnswer(Exception):
    pass


async def channel_calls(port, token, count, method):
    """Seconds for `count` calls of app.`method`(); each answer is checked."""
    async with websockets.connect("ws://127.0.0.1:%d/?token=%s" % (port, token),
                                  max_size=None) as ws:
        await ws.send(json.dumps({"type": 3, "id": 0}))
        init = json.loads(await ws.recv())
        app = init["data"]["app"]
        index = [m[1] for m in app["methods"] if m[0] == method][0]
        # The getter must answer what the channel listed as the property.
        titles = [p[3] for p in app["properties"] if p[1] == "appTitle"]
        expect = titles[0] if method == "get_AppTitle" else None
        start = time.perf_counter()
        for i in range(1, count + 1):
            await ws.send(json.dumps({"type": 6, "object": "app", "method": index, "args": [],
                                      "id": i}))
            while True:
                answer = json.loads(await ws.recv())
                if answer.get("id") == i:
                    break
            if answer.get("type") != 10 or answer.get("data") != expect:
                raise WrongAnswer("call %d of %s answered %r" % (i, method, answer))
        return time.perf_counter() - start


async def echo_calls(count):
    async def echo(ws, path=None):
        async for message in ws:
            await ws.send(message)
    async with websockets.serve(echo, "127.0.0.1", 0) as server:
        port = server.sockets[0].getsockname()[1]
        async with websockets.connect("ws://127.0.0.1:%d/" % port) as ws:
            start = time.perf_counter()
            for i in range(1, count + 1):
                message = json.dumps({"type": 6, "object": "app", "method": 1, "args": [],
                                      "id": i})
                await ws.send(message)
                if await ws.recv() != message:
                    raise WrongAnswer("the echo answered something else")
            return time.perf_counter() - start


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    if not os.environ.get("DISPLAY"):
        H.need_tool("xvfb-run")
        return subprocess.call(["xvfb-run", "-a", "-s", "-noreset -screen 0 1600x1400x24",
                                sys.executable] + sys.argv)
    tools = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
    root = os.path.abspath(os.path.join(HERE, ".."))
    form = sys.argv[3] if len(sys.argv) > 3 else os.path.join(
        root, "build", "release", "sample", "sample-crf.pdf")
    rounds = int(sys.argv[4]) if len(sys.argv) > 4 else 5
    work = tempfile.mkdtemp(prefix="lumivo-bench-")
    site = H.StandIn(os.path.join(work, "site"), os.path.join(tools, "lumivo_webchannel_js"), form)
    client = H.Client(os.path.join(tools, "lumivo"), os.path.join(work, "home"),
                      settings={"server": site.origin + "/trial"})
    started = time.perf_counter()
    client.start()
    times = {"get": [], "update": [], "echo": []}
    try:
        if not site.wait_report("objects", 120, client.proc):
            print("shell_channel_ratio: the page never listed the objects")
            return 1
        startup = time.perf_counter() - started
        token = client.token()
        # One untimed round warms both up.
        asyncio.run(channel_calls(client.channel_port, token, 100, "get_AppTitle"))
        asyncio.run(echo_calls(100))
        for _ in range(rounds):
            times["get"].append(
                asyncio.run(channel_calls(client.channel_port, token, count, "get_AppTitle")))
            times["echo"].append(asyncio.run(echo_calls(count)))
            times["update"].append(
                asyncio.run(channel_calls(client.channel_port, token, count, "update")))
    except WrongAnswer as error:
        print("shell_channel_ratio: %s" % error)
        return 1
    finally:
        client.kill()
        site.stop()
    print("start-up to the page's object list: %.2f s" % startup)
    print("%d calls each, %d rounds, wall seconds" % (count, rounds))
    echo = times["echo"]
    print("%-44s %8s %8s" % ("", "best", "median"))
    for key, label in (("echo", "python3-websockets echo"),
                       ("get", "channel: app.get_AppTitle() (answers only)"),
                       ("update", "channel: app.update() (repaints the window)")):
        print("%-44s %8.3f %8.3f   (%.1f us each)"
              % (label, min(times[key]), statistics.median(times[key]),
                 min(times[key]) / count * 1e6))
    for key, label in (("get", "get_AppTitle"), ("update", "update")):
        print("ratio channel %s / echo: best %.2f, median %.2f"
              % (label, min(times[key]) / min(echo),
                 statistics.median(times[key]) / statistics.median(echo)))
    return 0


if __name__ == "__main__":
    sys.exit(main())

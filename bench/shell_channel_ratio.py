#!/usr/bin/python3
"""Times the client's local web channel beside a plain WebSocket echo.

    shell_channel_ratio.py build/release/tools/lumivo [count] [form.pdf]

Starts lumivo (under xvfb-run when there is no display) on the tests'
stand-in trial site, then makes `count` (1000) calls over the WebSocket
channel on 127.0.0.1 (app.update(), a call that only answers) and the
same number of round trips to a python3-websockets echo server on
127.0.0.1; prints both, their ratio, and the start-up time (process start to
the page's list of objects). Exit 1 when nothing could be measured.
"""
import asyncio
import json
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "lumivo", "shell"))
import shell_harness as H  # noqa: E402
import websockets  # noqa: E402


async def channel_calls(port, token, count):
    async with websockets.connect("ws://127.0.0.1:%d/?token=%s" % (port, token),
                                  max_size=None) as ws:
        await ws.send(json.dumps({"type": 3, "id": 0}))
        init = json.loads(await ws.recv())
        index = [m[1] for m in init["data"]["app"]["methods"] if m[0] == "update"][0]
        start = time.perf_counter()
        for i in range(1, count + 1):
            await ws.send(json.dumps({"type": 6, "object": "app", "method": index, "args": [],
                                      "id": i}))
            while json.loads(await ws.recv()).get("id") != i:
                pass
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
                await ws.send(json.dumps({"type": 6, "object": "app", "method": 1, "args": [],
                                          "id": i}))
                await ws.recv()
            return time.perf_counter() - start


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    if not os.environ.get("DISPLAY"):
        H.need_tool("xvfb-run")
        return subprocess.call(["xvfb-run", "-a", "-s", "-screen 0 1600x1400x24",
                                sys.executable] + sys.argv)
    tools = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
    root = os.path.abspath(os.path.join(HERE, ".."))
    form = sys.argv[3] if len(sys.argv) > 3 else os.path.join(
        root, "build", "release", "sample", "sample-crf.pdf")
    work = tempfile.mkdtemp(prefix="lumivo-bench-")
    site = H.StandIn(os.path.join(work, "site"), os.path.join(tools, "lumivo_webchannel_js"), form)
    client = H.Client(os.path.join(tools, "lumivo"), os.path.join(work, "home"),
                      settings={"server": site.origin + "/trial"})
    started = time.perf_counter()
    client.start()
    try:
        if not site.wait_report("objects", 120, client.proc):
            print("shell_channel_ratio: the page never listed the objects")
            return 1
        startup = time.perf_counter() - started
        token = client.token()
        ours = min(asyncio.run(channel_calls(client.channel_port, token, count)) for _ in range(3))
        echo = min(asyncio.run(echo_calls(count)) for _ in range(3))
    finally:
        client.kill()
        site.stop()
    print("start-up to the page's object list: %.2f s" % startup)
    print("%d calls over the web channel: %.3f s (%.1f us each)" % (count, ours, ours / count * 1e6))
    print("%d round trips to a python3-websockets echo: %.3f s (%.1f us each)"
          % (count, echo, echo / count * 1e6))
    print("ratio channel / echo: %.2f" % (ours / echo))
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""The page's highlight, colour and tool-tip properties of the channel
object "reader", end to end under a virtual display: a python3-websockets
client on the local channel reads each default, writes a value, hears the
property update, reads the value back (alpha dropped), finds the reader
log's line, writes the same value again and hears a second update; then the
page's Reset keeps maskColor and the tool-tip values and gives the others
their defaults; commentColor stays invalid.

    reader_colours_test.py LUMIVO WEBCHANNEL_JS_TOOL FORM.pdf OUT_FOLDER

A missing tool fails.
"""
import asyncio
import json
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import shell_harness as H  # noqa: E402
from reader_road_test import Channel  # noqa: E402

import websockets  # noqa: E402

FAILS = []

# name, default, written, read back, log line, kept by Reset
ROWS = [
    ("enableHighlight", True, False, False, "put_EnableHighlight(false)", False),
    ("highlightColor", "#ccd7ff", "#80010203", "#010203", "put_HighlightColor(#010203)", False),
    ("enableSignatureHighlight", True, False, False, "put_EnableSignatureHighlight(false)", False),
    ("signatureHighlightColor", "#fbf6e7", "#102030", "#102030",
     "put_SignatureHighlightColor(#102030)", False),
    ("enableDataCheckHighlight", True, False, False, "put_EnableDataCheckHighlight(false)", False),
    ("dataCheckHighlightColor", "#f0ad4e", "#ff0001", "#ff0001",
     "put_DataCheckHighlightColor(#ff0001)", False),
    ("enableMarkHighlight", True, False, False, "put_EnableQueryHighlight(false)", False),
    ("markHighlightColor", "#f0ad4e", "#0000ff00", "#00ff00", "put_MarkHighlightColor(#00ff00)",
     False),
    ("enableMouseOverHighlight", False, True, True, "put_EnableMouseOverHighlight(true)", False),
    ("mouseOverHighlightColor", "#0000ff", "#090909", "#090909",
     "put_MouseOverHighlightColor(#090909)", False),
    ("enableRequiredHighlight", False, True, True, "put_EnableRequiredHighlight(true)", False),
    ("naHighlightColor", "#f0f0f0", "#010101", "#010101", "put_NAHighlightColor(#010101)", False),
    ("frozenHighlightColor", "#e5e5e5", "#020202", "#020202",
     "put_FrozenHighlightColor(#020202)", False),
    ("fieldSelectedColor", "#008aff", "#030303", "#030303", "put_FieldSelectedColor(#030303)",
     False),
    ("maskColor", "#000000", "#01aabbcc", "#aabbcc", "put_MaskColor(#aabbcc)", True),
    ("tipColor", "#333333", "#000080", "#000080", "put_TipColor(#000080)", True),
    ("tipBackgroundColor", "#fff29d", "#ffffe0", "#ffffe0", "put_TipBackgroundColor(#ffffe0)",
     True),
    ("tipFontSize", 12, 10.5, 10.5, "put_TipFontSize(10.500000)", True),
]


def check(cond, what):
    print(("ok   " if cond else "FAIL ") + what, flush=True)
    if not cond:
        FAILS.append(what)


def colour(value):
    """A colour as the channel hands it over, lower case; other values as
    they are."""
    return value.lower() if isinstance(value, str) else value


async def updates_of(ch, name, count, timeout=20):
    """Waits until `count` property updates named the property's signal;
    the values they carried."""
    end = time.time() + timeout
    while time.time() < end:
        got = [s[2] for s in ch.seen if s[0] == "props" and name + "Changed" in s[1]]
        if len(got) >= count:
            return got
        await ch.receive(end - time.time())
    return [s[2] for s in ch.seen if s[0] == "props" and name + "Changed" in s[1]]


async def read_all(ch):
    now = await ch.request({"type": 3})
    return {p[1]: p[3] for p in now["reader"]["properties"]}


async def table(client, out):
    ws = await websockets.connect("ws://127.0.0.1:%d/?token=%s" % (client.channel_port,
                                                                   client.token()),
                                  max_size=None)
    ch = Channel(ws)
    await ch.start()
    start = await read_all(ch)
    # Qt names an invalid colour "#000000" on the channel.
    check(start.get("commentColor") == "#000000",
          "commentColor starts invalid (%r)" % start.get("commentColor"))
    for name, default, written, back, line, _ in ROWS:
        prop = ch.props[name]
        check(colour(start[name]) == default, "%s default %r (%r)" % (name, default, start[name]))
        before = len(client.log_text())
        await ws.send(json.dumps({"type": 9, "object": "reader", "property": prop[0],
                                  "value": written}))
        got = await updates_of(ch, name, 1)
        check(len(got) >= 1, "%s: the page hears the change" % name)
        now = await read_all(ch)
        check(colour(now[name]) == back, "%s reads %r back (%r)" % (name, back, now[name]))
        log = client.log_text()[before:]
        check(log.count(line) == 1, "%s: the log has %s once" % (name, line))
        # The same value again: the page hears it again.
        await ws.send(json.dumps({"type": 9, "object": "reader", "property": prop[0],
                                  "value": written}))
        got = await updates_of(ch, name, 2)
        check(len(got) == 2, "%s: an equal value is heard again (%d)" % (name, len(got)))

    # commentColor: logged and heard, never stored.
    before = len(client.log_text())
    await ws.send(json.dumps({"type": 9, "object": "reader",
                              "property": ch.props["commentColor"][0], "value": "#0a141e"}))
    await updates_of(ch, "commentColor", 1)
    now = await read_all(ch)
    check(now["commentColor"] == start["commentColor"],
          "commentColor still reads invalid (%r)" % now["commentColor"])
    check("put_CommentColor(#0a141e)" in client.log_text()[before:], "commentColor is logged")

    await ch.call("Reset")
    after = await read_all(ch)
    for name, default, _, back, _, kept in ROWS:
        want = back if kept else default
        check(colour(after[name]) == want,
              "%s after Reset %r (%r)" % (name, want, after[name]))
    await ws.close()


def main(lumivo, js, form, out):
    os.makedirs(out, exist_ok=True)
    site = H.StandIn(os.path.join(out, "colours-site"), js, form)
    client = H.Client(lumivo, os.path.join(out, "colours-home"),
                      settings={"server": site.origin + "/trial"})
    client.start()
    try:
        objects = site.wait_report("objects", 90, client.proc)
        check(bool(objects), "the page came up with its objects")
        if objects:
            asyncio.run(table(client, out))
    finally:
        client.kill()
        site.stop()
    print("%d failure(s)" % len(FAILS))
    return 1 if FAILS else 0


if __name__ == "__main__":
    if len(sys.argv) != 5:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(main(*sys.argv[1:]))

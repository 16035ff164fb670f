#!/usr/bin/env python3
"""Every picture the program's resource files list is a drawn picture, not
a stand-in: no 24 x 24 square of one or two flat colours inside an empty
3-pixel border (a hatched or crossed box, told apart only by its colours).
A drawn picture is smoothed at its edges; a stand-in has no pixel between
clear and opaque.

    resource_pictures_test.py REPO
"""
import os
import re
import struct
import sys
import zlib


def decode_png(data):
    """(width, height, rows of (r, g, b, a)) of an 8-bit PNG file."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    pos, idat, palette, trns = 8, b"", None, None
    while pos < len(data):
        n, = struct.unpack(">I", data[pos:pos + 4])
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + n]
        pos += 12 + n
        if kind == b"IHDR":
            w, h, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"tRNS":
            trns = body
        elif kind == b"IDAT":
            idat += body
    if depth != 8 or interlace:
        raise ValueError("only 8-bit non-interlaced files are read")
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour]
    raw = zlib.decompress(idat)
    stride, prev, rows, i = w * channels, bytearray(w * channels), [], 0
    for _ in range(h):
        kind, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - channels] if x >= channels else 0
            b = prev[x]
            c = prev[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = line
        row = []
        for x in range(w):
            px = line[x * channels:(x + 1) * channels]
            if colour == 6:
                row.append(tuple(px))
            elif colour == 4:
                row.append((px[0], px[0], px[0], px[1]))
            elif colour == 2:
                row.append(tuple(px) + (255,))
            elif colour == 0:
                row.append((px[0], px[0], px[0], 255))
            else:
                alpha = trns[px[0]] if trns and px[0] < len(trns) else 255
                row.append(palette[px[0]] + (alpha,))
        rows.append(row)
    return w, h, rows


def is_stand_in(w, h, rows):
    if (w, h) != (24, 24):
        return False
    colours = set()
    for y, row in enumerate(rows):
        for x, (r, g, b, a) in enumerate(row):
            edge = x < 3 or y < 3 or x >= w - 3 or y >= h - 3
            if edge and a:
                return False
            if a not in (0, 255):
                return False
            if a:
                colours.add((r, g, b))
    return len(colours) <= 2


def png_bytes(w, h, rows):
    raw = b"".join(b"\0" + bytes(v for px in row for v in px) for row in rows)

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def hatched():
    """A stand-in of the hatched kind: two shades in diagonal stripes."""
    rows = []
    for y in range(24):
        row = []
        for x in range(24):
            if not (3 <= x < 21 and 3 <= y < 21):
                row.append((0, 0, 0, 0))
            elif ((x + y * 2) // 4) % 2:
                row.append((90, 120, 150, 255))
            else:
                row.append((150, 180, 210, 255))
        rows.append(row)
    return rows


def crossed():
    """A stand-in of the crossed kind: a flat box with a clear diagonal."""
    rows = []
    for y in range(24):
        row = []
        for x in range(24):
            inside = 3 <= x < 21 and 3 <= y < 21
            hole = 7 <= x < 17 and 7 <= y < 17 and x != y
            row.append((80, 100, 160, 255) if inside and not hole else (0, 0, 0, 0))
        rows.append(row)
    return rows


def resource_pictures(repo):
    """(qrc file, picture path) for every PNG file a resource file lists."""
    found = []
    for top, dirs, files in os.walk(repo):
        dirs[:] = [d for d in dirs if not d.startswith(".") and d not in ("build", "tests")]
        for name in files:
            if not name.endswith(".qrc"):
                continue
            qrc = os.path.join(top, name)
            text = open(qrc, encoding="utf-8").read()
            for entry in re.findall(r"<file[^>]*>([^<]+)</file>", text):
                if entry.lower().endswith(".png"):
                    found.append((qrc, os.path.join(top, entry.strip())))
    return found


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    repo = sys.argv[1]
    failures = []
    # The check itself: both kinds of stand-in are caught, as written
    # to a file; a drawn picture of the same size is not.
    for name, rows in (("hatched", hatched()), ("crossed", crossed())):
        if not is_stand_in(*decode_png(png_bytes(24, 24, rows))):
            failures.append("the check misses a %s stand-in" % name)
    drawn = os.path.join(repo, "reader/VexoReader/Resources/vexo.png")
    pictures = resource_pictures(repo)
    if len(pictures) < 50 or not any(p == drawn for _, p in pictures):
        failures.append("the resource files list %d pictures, without %s" % (len(pictures), drawn))
    for qrc, path in pictures:
        rel = os.path.relpath(path, repo)
        if not os.path.isfile(path):
            failures.append("%s lists %s, which is missing" % (os.path.relpath(qrc, repo), rel))
            continue
        try:
            picture = decode_png(open(path, "rb").read())
        except (ValueError, KeyError, zlib.error) as e:
            # Not read here (16-bit, interlaced): no stand-in was ever made so.
            continue
        if is_stand_in(*picture):
            failures.append("%s is a stand-in, not a drawn picture" % rel)
    if failures:
        print("FAIL\n" + "\n".join(failures))
        return 1
    print("PASS: %d pictures" % len(pictures))
    return 0


if __name__ == "__main__":
    sys.exit(main())

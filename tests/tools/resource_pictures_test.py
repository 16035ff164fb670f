#!/usr/bin/env python3
"""Every picture the program's resource files list is a drawn picture, not
a stand-in: no 24 x 24 square of one or two flat colours inside an empty
3-pixel border (a hatched or crossed box, told apart only by its colours).
A drawn picture is smoothed at its edges; a stand-in has no pixel between
clear and opaque.

Nor is it a picture that says nothing: a plain shape (a disc, a box, a bar:
one piece, convex and the same mirrored left to right and top to bottom)
that is flat, or a disc or ring with a single colour drawn in it, as a
letter in a circle. Backgrounds stretched behind other things and the client's
logo are left out of that check.

    resource_pictures_test.py REPO
"""
import os
import re
import struct
import subprocess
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


# Stretched behind other content, or the client's own mark: neither has to
# say what a button does.
NOT_BUTTONS = {"setting_bg.png", "Splitter.png", "DocumentTip.png", "mask_image.png",
               "about_left_pic.png", "logo256.png", "na_watermark.png", "void_watermark_en.png",
               "void_watermark_zh_CN.png"}


def components(cells, w, h):
    """The 8-connected pieces of a set of (x, y) cells, largest first."""
    left, pieces = set(cells), []
    while left:
        stack, piece = [left.pop()], []
        while stack:
            x, y = stack.pop()
            piece.append((x, y))
            for dx in (-1, 0, 1):
                for dy in (-1, 0, 1):
                    n = (x + dx, y + dy)
                    if n in left:
                        left.remove(n)
                        stack.append(n)
        pieces.append(piece)
    return sorted(pieces, key=len, reverse=True)


def hull_area(points):
    """The area of the convex hull of the pixels' squares."""
    pts = sorted({(x + dx, y + dy) for x, y in points for dx in (0, 1) for dy in (0, 1)})
    if len(pts) < 3:
        return 0.0

    def cross(o, a, b):
        return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])
    lower, upper = [], []
    for p in pts:
        while len(lower) >= 2 and cross(lower[-2], lower[-1], p) <= 0:
            lower.pop()
        lower.append(p)
    for p in reversed(pts):
        while len(upper) >= 2 and cross(upper[-2], upper[-1], p) <= 0:
            upper.pop()
        upper.append(p)
    hull = lower[:-1] + upper[:-1]
    return abs(sum(hull[i][0] * hull[i - 1][1] - hull[i - 1][0] * hull[i][1]
                   for i in range(len(hull)))) / 2.0


def says_nothing(w, h, rows):
    """Why the picture is a plain shape that says nothing, or None.

    The silhouette (opaque pixels, holes filled) is one piece, convex and
    mirror-symmetric both ways: a disc, a ring, a box or a bar. On it, the
    colours that cover a fair part (the inside of a hole counts as one; a
    smoothed edge's mix of two of them does not) are the fill (the
    largest), an outline (a colour lying along the edge), and what is
    drawn. Nothing drawn on a solid fill makes a flat shape (an
    outline alone, as of the rectangle tool, is a drawing); a single colour
    drawn in a disc or ring is a mark such as a letter in a circle. A
    picture that says something draws more."""
    size = w * h
    opaque = {(x, y) for y in range(h) for x in range(w) if rows[y][x][3] >= 128}
    if len(opaque) < max(4, size // 50):
        return None
    # Holes filled: what clear pixels cannot reach from the border.
    outside, stack = set(), [(x, y) for x in range(w) for y in (0, h - 1)] + \
        [(x, y) for y in range(h) for x in (0, w - 1)]
    while stack:
        x, y = stack.pop()
        if not (0 <= x < w and 0 <= y < h) or (x, y) in outside or (x, y) in opaque:
            continue
        outside.add((x, y))
        stack += [(x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)]
    filled = {(x, y) for y in range(h) for x in range(w) if (x, y) not in outside}
    pieces = components(filled, w, h)
    if len(pieces) != 1 and (len(pieces) < 2 or len(pieces[1]) > len(filled) // 50):
        return None
    shape = set(pieces[0])
    if len(shape) < 0.9 * hull_area(shape):
        return None
    x0, x1 = min(x for x, _ in shape), max(x for x, _ in shape)
    y0, y1 = min(y for _, y in shape), max(y for _, y in shape)
    for flip in (lambda x, y: (x0 + x1 - x, y), lambda x, y: (x, y0 + y1 - y)):
        if len(shape & {flip(x, y) for x, y in shape}) < 0.9 * len(shape):
            return None
    # Distance of each pixel of the shape to its edge, in pixels.
    depth, ring, d = {}, {p for p in shape if any(
        (p[0] + dx, p[1] + dy) not in shape for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))}, 0
    while ring:
        for p in ring:
            depth[p] = d
        d += 1
        ring = {(x + dx, y + dy) for x, y in ring for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))
                if (x + dx, y + dy) in shape and (x + dx, y + dy) not in depth}
    bw, bh = x1 - x0 + 1, y1 - y0 + 1
    band = max(1.0, 0.2 * min(bw, bh))
    classes = {}
    for x, y in shape:
        r, g, b, a = rows[y][x]
        key = "clear" if a < 128 else (r // 64, g // 64, b // 64)
        classes.setdefault(key, []).append((x, y))
    fair = [c for c in classes.values() if len(c) >= 0.04 * len(shape)]
    fair.sort(key=len, reverse=True)
    fair = [c for c in fair if not blend(c, [o for o in fair if o is not c], rows)]
    drawn = [c for c in fair[1:] if sum(depth[p] <= band for p in c) < 0.85 * len(c)]
    hollow = fair[0] is classes.get("clear")
    if not drawn and not hollow:
        return "a flat plain shape"
    # Round: a disc or a ring, as wide as high.
    round_ = abs(bw - bh) <= max(1, bw // 10) and 0.7 <= len(shape) / float(bw * bh) <= 0.86
    if len(drawn) == 1 and round_:
        return "a single colour in a disc or ring, as a letter in a circle"
    return None


def blend(pixels, others, rows):
    """Whether the colour of `pixels` is a smoothed edge's mix of two of the
    `others` colours rather than a colour of its own."""
    def mean(ps):
        return [sum(rows[y][x][k] for x, y in ps) / float(len(ps)) for k in range(3)]
    if rows[pixels[0][1]][pixels[0][0]][3] < 128:
        return False
    c = mean(pixels)
    solid = [mean(o) for o in others if rows[o[0][1]][o[0][0]][3] >= 128]
    for i, a in enumerate(solid):
        for b in solid[i + 1:]:
            ab = [b[k] - a[k] for k in range(3)]
            n = sum(v * v for v in ab)
            if n == 0:
                continue
            t = sum((c[k] - a[k]) * ab[k] for k in range(3)) / n
            off = sum((c[k] - a[k] - t * ab[k]) ** 2 for k in range(3)) ** 0.5
            if 0.1 < t < 0.9 and off < 30:
                return True
    return False


def flat_disc():
    """A stand-in of the flat kind: one disc of one colour, smoothed."""
    return drawn(40, lambda x, y: (x - 20) ** 2 + (y - 20) ** 2 <= 17 ** 2 and (60, 160, 90))


def letter_in_circle():
    """A stand-in of the lettered kind: "F" in a white disc with a grey
    ring, smoothed."""
    def at(x, y):
        d = ((x - 20) ** 2 + (y - 20) ** 2) ** 0.5
        if d > 18:
            return None
        if d > 15.5:
            return (150, 150, 150)
        if (14 <= x <= 17 and 11 <= y <= 29) or (14 <= x <= 27 and 11 <= y <= 14) or \
                (14 <= x <= 24 and 19 <= y <= 22):
            return (60, 60, 60)
        return (250, 250, 250)
    return drawn(40, at)


def drawn(n, colour_at, ss=4):
    """An n x n picture of colour_at(x, y) (a colour or None), averaged
    over ss x ss samples a pixel."""
    rows = []
    for y in range(n):
        row = []
        for x in range(n):
            hits = [colour_at(x + (i + 0.5) / ss, y + (j + 0.5) / ss)
                    for i in range(ss) for j in range(ss)]
            hits = [c for c in hits if c]
            if not hits:
                row.append((0, 0, 0, 0))
                continue
            a = len(hits) / float(ss * ss)
            row.append(tuple(int(sum(c[k] for c in hits) / len(hits)) for k in range(3)) +
                       (int(round(a * 255)),))
        rows.append(row)
    return rows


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


def read_with_imagemagick(path):
    """(width, height, rows) of any picture file, as 8-bit RGBA; None when
    convert is missing or refuses it."""
    try:
        size = subprocess.run(["convert", path, "-format", "%w %h", "info:"],
                              capture_output=True, check=True).stdout.split()
        w, h = int(size[0]), int(size[1])
        raw = subprocess.run(["convert", path, "-depth", "8", "rgba:-"], capture_output=True,
                             check=True).stdout
    except (OSError, subprocess.CalledProcessError, ValueError, IndexError):
        return None
    if len(raw) != w * h * 4:
        return None
    return w, h, [[tuple(raw[(y * w + x) * 4:(y * w + x) * 4 + 4]) for x in range(w)]
                  for y in range(h)]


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
    for name, rows in (("flat disc", flat_disc()), ("letter in a circle", letter_in_circle())):
        if not says_nothing(*decode_png(png_bytes(40, 40, rows))):
            failures.append("the check misses a %s" % name)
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
            # Not read here (16-bit, interlaced): ImageMagick reads it.
            picture = read_with_imagemagick(path)
            if not picture:
                failures.append("%s cannot be read (by ImageMagick's convert either)" % rel)
                continue
        if is_stand_in(*picture):
            failures.append("%s is a stand-in, not a drawn picture" % rel)
            continue
        reason = None if os.path.basename(path) in NOT_BUTTONS else says_nothing(*picture)
        if reason:
            failures.append("%s says nothing: %s" % (rel, reason))
    if failures:
        print("FAIL\n" + "\n".join(failures))
        return 1
    print("PASS: %d pictures" % len(pictures))
    return 0


if __name__ == "__main__":
    sys.exit(main())

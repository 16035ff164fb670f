#!/usr/bin/python3
"""Draws the client's own pictures (tool-bar icons, field marks, watermarks,
the settings dialog's background and the logo) as PNG files.

    draw_pictures.py [REPO]

Every picture is made from a few shapes with 4x4 supersampling, so the
files can be made again on any machine with python3 alone. The pictures are
this project's own work and carry its licence.
"""
import math
import os
import struct
import sys
import zlib

SS = 4  # samples per pixel side


def png_bytes(w, h, px):
    rows = []
    for y in range(h):
        row = bytearray(b"\0")
        for x in range(w):
            r, g, b, a = px[y * w + x]
            if a <= 0:
                row += b"\0\0\0\0"
                continue
            # Straight alpha in the file: undo the premultiplication.
            row += bytes([min(255, int(round(c / a * 255))) for c in (r, g, b)])
            row.append(min(255, int(round(a * 255))))
        rows.append(bytes(row))

    def chunk(t, d):
        return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


class Canvas:
    """Premultiplied RGBA in 0..1 (colour channels scaled by 255 for speed)."""

    def __init__(self, w, h, fill=None):
        self.w, self.h = w, h
        base = (0.0, 0.0, 0.0, 0.0)
        if fill:
            a = fill[3] / 255.0 if len(fill) > 3 else 1.0
            base = (fill[0] * a, fill[1] * a, fill[2] * a, a)
        self.px = [base] * (w * h)

    def paint(self, inside, color, box=None, rot=0.0, center=None):
        """Composites `color` (r, g, b[, a]) where inside(x, y) holds; the
        shape's coordinates are in pixels, optionally turned by `rot`
        degrees about `center`."""
        ca = color[3] / 255.0 if len(color) > 3 else 1.0
        x0, y0, x1, y1 = box if box else (0, 0, self.w, self.h)
        x0, y0 = max(0, int(x0)), max(0, int(y0))
        x1, y1 = min(self.w, int(math.ceil(x1))), min(self.h, int(math.ceil(y1)))
        c, s = math.cos(math.radians(rot)), math.sin(math.radians(rot))
        cx, cy = center if center else (self.w / 2.0, self.h / 2.0)
        offs = [(i + 0.5) / SS for i in range(SS)]
        for y in range(y0, y1):
            for x in range(x0, x1):
                hits = 0
                for oy in offs:
                    for ox in offs:
                        px, py = x + ox, y + oy
                        if rot:
                            dx, dy = px - cx, py - cy
                            px, py = cx + dx * c + dy * s, cy - dx * s + dy * c
                        if inside(px, py):
                            hits += 1
                if not hits:
                    continue
                a = ca * hits / (SS * SS)
                r, g, b, da = self.px[y * self.w + x]
                self.px[y * self.w + x] = (color[0] * a + r * (1 - a), color[1] * a + g * (1 - a),
                                           color[2] * a + b * (1 - a), a + da * (1 - a))

    def save(self, path):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        px = [(r / 255.0, g / 255.0, b / 255.0, a) for r, g, b, a in self.px]
        with open(path, "wb") as f:
            f.write(png_bytes(self.w, self.h, px))


# ---- shapes: functions of a point in pixels ----

def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r, w, start=None, end=None):
    """A ring of width w; with start/end (degrees, counter-clockwise from
    the right, y up) only that arc."""
    def f(x, y):
        d = math.hypot(x - cx, y - cy)
        if abs(d - r) > w / 2:
            return False
        if start is None:
            return True
        ang = math.degrees(math.atan2(cy - y, x - cx)) % 360
        return (ang - start) % 360 <= (end - start) % 360
    return f


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def roundrect(x0, y0, x1, y1, r):
    def f(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        dx = max(x0 + r - x, 0, x - (x1 - r))
        dy = max(y0 + r - y, 0, y - (y1 - r))
        return dx * dx + dy * dy <= r * r
    return f


def polygon(pts):
    def f(x, y):
        inside = False
        n = len(pts)
        for i in range(n):
            (xa, ya), (xb, yb) = pts[i], pts[(i + 1) % n]
            if (ya > y) != (yb > y) and x < (xb - xa) * (y - ya) / (yb - ya) + xa:
                inside = not inside
        return inside
    return f


def seg_dist(x, y, a, b):
    (xa, ya), (xb, yb) = a, b
    dx, dy = xb - xa, yb - ya
    ll = dx * dx + dy * dy
    t = 0 if ll == 0 else max(0, min(1, ((x - xa) * dx + (y - ya) * dy) / ll))
    return math.hypot(x - (xa + t * dx), y - (ya + t * dy))


def stroke(lines, width):
    """Polylines (lists of points) drawn with round caps."""
    segs = [(p[i], p[i + 1]) for p in lines for i in range(len(p) - 1)]
    half = width / 2.0
    return lambda x, y: any(seg_dist(x, y, a, b) <= half for a, b in segs)


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def minus(a, b):
    return lambda x, y: a(x, y) and not b(x, y)


# Block letters on a unit cell (x right, y down), as polylines.
LETTERS = {
    "N": [[(0, 1), (0, 0), (1, 1), (1, 0)]],
    "A": [[(0, 1), (0.5, 0), (1, 1)], [(0.22, 0.62), (0.78, 0.62)]],
    "/": [[(0.1, 1), (0.9, 0)]],
    "V": [[(0, 0), (0.5, 1), (1, 0)]],
    "O": "ring",
    "I": [[(0.5, 0), (0.5, 1)]],
    "D": [[(0, 0), (0, 1), (0.45, 1), (0.8, 0.85), (1, 0.5), (0.8, 0.15), (0.45, 0), (0, 0)]],
    # "Void" in Chinese (zuo fei), drawn as square characters.
    "\u4f5c": [[(0.30, 0.0), (0.04, 0.48)], [(0.18, 0.26), (0.18, 1.0)],
               [(0.58, 0.0), (0.42, 0.32)], [(0.50, 0.17), (1.0, 0.17)],
               [(0.60, 0.17), (0.60, 1.0)], [(0.60, 0.46), (0.96, 0.46)],
               [(0.60, 0.73), (0.96, 0.73)]],
    "\u5e9f": [[(0.50, 0.0), (0.56, 0.09)], [(0.10, 0.15), (1.0, 0.15)],
               [(0.12, 0.15), (0.12, 0.62), (0.0, 1.0)],
               [(0.38, 0.28), (0.32, 0.42)], [(0.80, 0.27), (0.88, 0.36)],
               [(0.26, 0.44), (0.98, 0.44)], [(0.58, 0.28), (0.48, 0.68), (0.28, 1.0)],
               [(0.46, 0.64), (0.86, 0.64), (0.36, 1.0)], [(0.56, 0.76), (0.98, 1.0)]],
}


def text(word, x, y, cell_w, cell_h, gap, width):
    shapes = []
    for ch in word:
        if LETTERS[ch] == "ring":
            cx, cy = x + cell_w / 2.0, y + cell_h / 2.0
            rx, ry = cell_w / 2.0, cell_h / 2.0

            def ell(px, py, cx=cx, cy=cy, rx=rx, ry=ry):
                # Distance to an ellipse, good enough for a stroke.
                d = math.hypot((px - cx) / rx, (py - cy) / ry)
                return abs(d - 1) * min(rx, ry) <= width / 2.0
            shapes.append(ell)
        else:
            shapes.append(stroke([[(x + u * cell_w, y + v * cell_h) for u, v in line]
                                  for line in LETTERS[ch]], width))
        x += cell_w + gap
    return union(*shapes)


def text_width(word, cell_w, gap):
    return len(word) * cell_w + (len(word) - 1) * gap


# ---- the pictures ----

BLUE = (45, 140, 240)
DARK = (60, 70, 85)
RED = (214, 48, 49)
GREEN = (32, 160, 80)
GOLD = (230, 160, 20)


def arrow(c, left):
    s = c.w / 48.0
    pts = [(10, 24), (24, 10), (24, 18), (38, 18), (38, 30), (24, 30), (24, 38)]
    if not left:
        pts = [(48 - px, py) for px, py in pts]
    c.paint(polygon([(px * s, py * s) for px, py in pts]), DARK)


def refresh(c, color=DARK):
    s = c.w / 48.0
    c.paint(ring(24 * s, 24 * s, 14 * s, 5 * s, 110, 20), color)
    c.paint(polygon([(30 * s, 8 * s), (44 * s, 10 * s), (36 * s, 22 * s)]), color)


def pictures():
    out = {}

    def icon(name, size=48):
        c = Canvas(size, size)
        out[name] = c
        return c

    # The shell's navigation bar, menu and page icons.
    arrow(icon("lumivo/shell/Resources/tool_previous.png"), True)
    arrow(icon("lumivo/shell/Resources/tool_next.png"), False)
    c = icon("lumivo/shell/Resources/tool_stop.png")
    c.paint(stroke([[(13, 13), (35, 35)], [(35, 13), (13, 35)]], 6), RED)
    refresh(icon("lumivo/shell/Resources/tool_refresh.png"))
    c = icon("lumivo/shell/Resources/tool_menu.png")
    c.paint(stroke([[(10, y), (38, y)] for y in (13, 24, 35)], 5), DARK)
    c = icon("lumivo/shell/Resources/dialog-error.png", 32)
    c.paint(circle(16, 16, 14), RED)
    c.paint(union(roundrect(14, 6, 18, 19, 2), circle(16, 24.5, 2.4)), (255, 255, 255))
    refresh(icon("lumivo/shell/Resources/view-refresh.png", 32), BLUE)
    c = icon("lumivo/shell/Resources/text-html.png", 32)
    c.paint(polygon([(6, 2), (20, 2), (27, 9), (27, 30), (6, 30)]), (120, 130, 145))
    c.paint(polygon([(7.5, 3.5), (19.5, 3.5), (25.5, 9.5), (25.5, 28.5), (7.5, 28.5)]),
            (255, 255, 255))
    c.paint(stroke([[(14, 14), (10, 19), (14, 24)], [(19, 14), (23, 19), (19, 24)]], 2), BLUE)
    c = icon("lumivo/shell/Resources/logo256.png", 256)
    c.paint(roundrect(8, 8, 248, 248, 48), BLUE)
    c.paint(stroke([[(88, 60), (88, 190), (176, 190)]], 30), (255, 255, 255))
    c.paint(circle(176, 84, 22), (255, 255, 255))
    # The settings dialog's background: a light panel with a band at the top.
    c = Canvas(480, 320, (250, 251, 253))
    c.paint(rect(0, 0, 480, 56), (45, 140, 240, 64))
    c.paint(rect(0, 56, 480, 58), (45, 140, 240, 90))
    for i in range(6):
        c.paint(circle(430 + i * 9, 290 - i * 14, 60 - i * 8), (45, 140, 240, 10))
    out["lumivo/shell/Resources/setting_bg.png"] = c

    # The reader's floating tool bars.
    c = icon("reader/VexoReader/Resources/new_ui/tool_toolbar.png", 44)
    c.paint(roundrect(4, 8, 40, 36, 5), (255, 255, 255, 230))
    c.paint(stroke([[(10, 16), (34, 16)], [(10, 22), (34, 22)], [(10, 28), (26, 28)]], 3), DARK)
    c = icon("reader/VexoReader/Resources/new_ui/tool_exit.png", 44)
    c.paint(circle(22, 22, 19), (255, 255, 255, 230))
    c.paint(stroke([[(14, 14), (30, 30)], [(30, 14), (14, 30)]], 6.5), DARK)
    c.paint(stroke([[(14, 14), (30, 30)], [(30, 14), (14, 30)]], 4), RED)

    # Signing and mark tools of the reader's tool bar.
    pen = [(34, 6), (42, 14), (20, 36), (10, 38), (12, 28)]
    c = icon("reader/VexoReader/Resources/signature/signature_sign.png")
    c.paint(polygon(pen), BLUE)
    c.paint(stroke([[(6, 43), (42, 43)]], 2.5), DARK)
    c = icon("reader/VexoReader/Resources/signature/signature_certify_invisible.png")
    c.paint(polygon([(16, 28), (10, 44), (17, 40), (21, 46), (24, 32)]), RED)
    c.paint(polygon([(32, 28), (38, 44), (31, 40), (27, 46), (24, 32)]), RED)
    c.paint(circle(24, 19, 14), GOLD)
    c.paint(stroke([[(17, 19), (22, 24), (31, 14)]], 3.5), (255, 255, 255))
    c = icon("reader/VexoReader/Resources/signature/review_sign.png")
    c.paint(polygon([(px * 0.8, py * 0.8) for px, py in pen]), BLUE)
    c.paint(stroke([[(26, 36), (32, 42), (44, 28)]], 4), GREEN)
    c = icon("reader/VexoReader/Resources/annots/AnnotTool_Mark.png")
    c.paint(stroke([[(12, 6), (12, 44)]], 3), DARK)
    c.paint(polygon([(13, 7), (38, 12), (30, 19), (38, 26), (13, 24)]), RED)
    for name, check in (("signature_seal.png", False), ("signature_seal_valid.png", True)):
        c = icon("reader/VexoReader/Resources/signature/" + name)
        c.paint(ring(24, 24, 17, 4), RED)
        c.paint(circle(24, 24, 4), RED)
        c.paint(polygon([(24, 11), (27, 19), (35, 19), (29, 24), (31, 32), (24, 27), (17, 32),
                         (19, 24), (13, 19), (21, 19)]), RED)
        if not check:
            # The stamp that makes it, lifted off its mark.
            c.paint(stroke([[(33, 15), (43, 5)]], 5), (120, 75, 40))
            c.paint(circle(44, 4, 4), (120, 75, 40))
        if check:
            c.paint(circle(36, 36, 11), GREEN)
            c.paint(stroke([[(31, 36), (35, 40), (42, 32)]], 3), (255, 255, 255))

    # The mark at the top left corner of an unsigned signature field: an
    # orange tag with a pen on its line, "sign here".
    c = Canvas(32, 15)
    c.paint(polygon([(0.5, 0.5), (25, 0.5), (31.5, 7.5), (25, 14.5), (0.5, 14.5)]), (235, 120, 20))
    c.paint(polygon([(5, 11.5), (6, 8.5), (15, 2), (17.5, 4.5), (8.5, 11)]), (255, 255, 255))
    c.paint(stroke([[(11, 11.8), (23, 11.8)]], 1.3), (255, 255, 255))
    out["reader/VexoReader/Resources/signature/signature_field.png"] = c

    # Field marks, at the size the reader scales them to.
    c = Canvas(26, 16)
    c.paint(roundrect(0.5, 0.5, 25.5, 15.5, 3), (255, 255, 255, 235))
    c.paint(minus(roundrect(0.5, 0.5, 25.5, 15.5, 3), roundrect(1.7, 1.7, 24.3, 14.3, 2)), RED)
    c.paint(text("N/A", 3.5, 4, 5, 8, 1.5, 1.5), RED)
    out["reader/VexoReader/Resources/form/field_na.png"] = c
    c = Canvas(40, 16)
    c.paint(roundrect(0.5, 0.5, 39.5, 15.5, 3), (255, 255, 255, 235))
    c.paint(minus(roundrect(0.5, 0.5, 39.5, 15.5, 3), roundrect(1.7, 1.7, 38.3, 14.3, 2)), RED)
    c.paint(text("VOID", 5, 4, 6, 8, 1.5, 1.5), RED)
    out["reader/VexoReader/Resources/form/field_void.png"] = c
    c = Canvas(18, 18)
    c.paint(roundrect(0.5, 0.5, 17.5, 17.5, 4), (225, 240, 255, 235))
    arms = [[(9 - 7 * math.cos(a), 9 - 7 * math.sin(a)), (9 + 7 * math.cos(a), 9 + 7 * math.sin(a))]
            for a in (math.pi / 2, math.pi / 6, -math.pi / 6)]
    c.paint(stroke(arms, 1.5), (30, 110, 200))
    out["reader/VexoReader/Resources/form/field_frozen.png"] = c
    c = Canvas(18, 18)
    c.paint(ring(9, 7, 3.6, 1.8, 0, 180), DARK)
    c.paint(stroke([[(5.4, 7), (5.4, 9)], [(12.6, 7), (12.6, 9)]], 1.8), DARK)
    c.paint(roundrect(3, 8.5, 15, 16.5, 1.5), GOLD)
    c.paint(union(circle(9, 11.6, 1.4), rect(8.4, 11.6, 9.6, 14.4)), DARK)
    out["reader/VexoReader/Resources/form/field_locked.png"] = c
    # The mask hides the field's content: opaque grey with a hatch, tiled.
    c = Canvas(16, 16, (205, 208, 214))
    c.paint(lambda x, y: ((x + y) % 8) < 2.2, (160, 165, 175))
    out["reader/VexoReader/Resources/form/mask_image.png"] = c

    # Page watermarks: the reader lowers their opacity to a quarter.
    def watermark(word, color):
        c = Canvas(384, 384)
        cw, gap = (70, 16) if len(word) <= 3 else (50, 12)
        if not word.isascii():
            cw, gap = (90, 14)  # square characters
        tw = text_width(word, cw, gap)
        shape = text(word, 192 - tw / 2.0, 142, cw, 100, gap, 16)
        frame = minus(roundrect(192 - tw / 2.0 - 24, 118, 192 + tw / 2.0 + 24, 266, 16),
                      roundrect(192 - tw / 2.0 - 14, 128, 192 + tw / 2.0 + 14, 256, 10))
        c.paint(union(shape, frame), color, rot=-30)
        return c
    out["reader/VexoReader/Resources/na_watermark.png"] = watermark("N/A", (110, 110, 110))
    out["reader/VexoReader/Resources/void_watermark_en.png"] = watermark("VOID", RED)
    out["reader/VexoReader/Resources/void_watermark_zh_CN.png"] = watermark("\u4f5c\u5e9f", RED)
    tool_pictures(out)
    panel_pictures(out)
    capture_pictures(out)
    window_icons(out)
    return out


# ---- the tool bar's own pictures, 24 x 24 ----
#
# The reader's and the template designer's buttons, and the reader's window
# icon. A desktop icon theme stands in front of most of them; these show
# where it has none.

PAPER = (255, 255, 255)
EDGE = (110, 120, 135)
YELLOW = (250, 215, 40)


def sheet(c, x0, y0, x1, y1, fold=3.0):
    """A page: white with a grey edge and its top right corner folded."""
    outer = [(x0, y0), (x1 - fold, y0), (x1, y0 + fold), (x1, y1), (x0, y1)]
    c.paint(polygon(outer), EDGE)
    c.paint(polygon([(x0 + 1, y0 + 1), (x1 - fold - 0.4, y0 + 1), (x1 - 1, y0 + fold + 0.4),
                     (x1 - 1, y1 - 1), (x0 + 1, y1 - 1)]), PAPER)
    if fold:
        c.paint(polygon([(x1 - fold, y0), (x1 - fold, y0 + fold), (x1, y0 + fold)]), EDGE)


def frame(x0, y0, x1, y1, w=1.6):
    """A rectangle's outline, `w` wide, inside the box."""
    return minus(rect(x0, y0, x1, y1), rect(x0 + w, y0 + w, x1 - w, y1 - w))


def head(tip, back, half):
    """A filled arrow head from the point `back` to `tip`, `half` wide on
    each side."""
    (tx, ty), (bx, by) = tip, back
    dx, dy = tx - bx, ty - by
    n = math.hypot(dx, dy)
    nx, ny = -dy / n * half, dx / n * half
    return polygon([(tx, ty), (bx + nx, by + ny), (bx - nx, by - ny)])


def line_arrow(c, a, b, color, width=2.2, size=4.0):
    """A line from a to b ending in a head at b."""
    (ax, ay), (bx, by) = a, b
    n = math.hypot(bx - ax, by - ay)
    back = (bx - (bx - ax) / n * size, by - (by - ay) / n * size)
    c.paint(stroke([[a, back]], width), color)
    c.paint(head(b, back, size * 0.75), color)


def turn_arrow(c, clockwise, color=DARK):
    """A page with most of a circle round it, its head on top: a turn."""
    sheet(c, 8.5, 8.5, 15.5, 17, 0)
    if clockwise:
        c.paint(ring(12, 12.5, 8.5, 2.2, 100, 20), color)
        c.paint(polygon([(16, 4.1), (10.5, 0.4), (10.5, 7.8)]), color)
    else:
        c.paint(ring(12, 12.5, 8.5, 2.2, 160, 80), color)
        c.paint(polygon([(8, 4.1), (13.5, 0.4), (13.5, 7.8)]), color)


def magnifier(c, cx=10, cy=10, r=6.2):
    c.paint(circle(cx, cy, r), (230, 240, 252))
    c.paint(ring(cx, cy, r, 2.2), DARK)
    c.paint(stroke([[(cx + r * 0.75, cy + r * 0.75), (21, 21)]], 3.4), DARK)


def letter_t(c, x0, y0, x1, y1, color=DARK, w=2.2):
    mid = (x0 + x1) / 2.0
    c.paint(stroke([[(x0, y0), (x1, y0)], [(mid, y0), (mid, y1)]], w), color)


def pen(c, s=0.5, dx=0, dy=0, color=BLUE):
    pts = [(34, 6), (42, 14), (20, 36), (10, 38), (12, 28)]
    c.paint(polygon([(px * s + dx, py * s + dy) for px, py in pts]), color)


def pointer(c, x, y, s=1.0, color=DARK):
    pts = [(0, 0), (0, 15), (3.6, 11.6), (6.2, 17), (8.6, 16), (6, 10.6), (11, 10.6)]
    c.paint(polygon([(x + px * s, y + py * s) for px, py in pts]), (255, 255, 255))
    inner = [(0.9, 2.2), (0.9, 12.8), (3.9, 9.9), (6.6, 15.7), (7.4, 15.4), (4.7, 9.7), (8.9, 9.7)]
    c.paint(minus(polygon([(x + px * s, y + py * s) for px, py in pts]),
                  polygon([(x + px * s, y + py * s) for px, py in inner])), color)


def tool_pictures(out):
    def tb(name):
        c = Canvas(24, 24)
        out[name] = c
        return c

    R = "reader/VexoReader/Resources/"
    T = "TemplateConfig/Resources/"

    # Files.
    c = tb(R + "File_Open.png")
    c.paint(polygon([(2, 5), (9, 5), (11, 7.5), (20, 7.5), (20, 19), (2, 19)]), (200, 135, 15))
    c.paint(polygon([(5, 10.5), (23, 10.5), (19.5, 20), (1.5, 20)]), GOLD)
    c = tb(R + "File_Save.png")
    c.paint(roundrect(3, 3, 21, 21, 2), BLUE)
    c.paint(rect(7, 3, 17, 9.5), PAPER)
    c.paint(rect(13, 4.2, 15.3, 8.3), BLUE)
    c.paint(rect(6, 13, 18, 21), PAPER)
    c.paint(stroke([[(8, 16), (16, 16)], [(8, 18.6), (16, 18.6)]], 1), EDGE)
    c = tb(R + "File_SaveAs.png")
    c.paint(roundrect(2, 2, 17, 17, 1.8), BLUE)
    c.paint(rect(5.5, 2, 13.5, 7.5), PAPER)
    c.paint(rect(11, 3, 12.8, 6.5), BLUE)
    c.paint(rect(5, 10.5, 14, 17), PAPER)
    pen(c, 0.42, 5, 4.5, DARK)
    c = tb(R + "File_Print.png")
    c.paint(rect(6, 2.5, 18, 9), EDGE)
    c.paint(rect(7, 3.5, 17, 9), PAPER)
    c.paint(roundrect(2, 8.5, 22, 18, 2), DARK)
    c.paint(circle(18.5, 11.5, 1.1), GREEN)
    c.paint(rect(6, 14.5, 18, 22), EDGE)
    c.paint(rect(7, 15.5, 17, 21), PAPER)
    c.paint(stroke([[(9, 17.5), (15, 17.5)], [(9, 19.5), (13, 19.5)]], 0.9), EDGE)
    c = tb(R + "File_Email.png")
    c.paint(rect(2, 5, 22, 19), DARK)
    c.paint(rect(3.2, 6.2, 20.8, 17.8), PAPER)
    c.paint(stroke([[(3.5, 6.8), (12, 13.5), (20.5, 6.8)]], 1.6), BLUE)

    # Help and the way back.
    # About: an "i" in a speech balloon.
    c = tb(R + "About.png")
    c.paint(union(roundrect(2, 2, 22, 17, 4), polygon([(6, 15), (6, 22), (12, 15)])), BLUE)
    c.paint(union(circle(12, 5.6, 1.5), roundrect(10.8, 8, 13.2, 14.5, 0.8)), PAPER)
    c = tb(R + "BackToMain.png")
    c.paint(polygon([(12, 2.5), (22.5, 12), (19.5, 12), (19.5, 21), (4.5, 21), (4.5, 12),
                     (1.5, 12)]), DARK)
    c.paint(rect(10, 14, 14, 21), PAPER)
    c = tb(R + "ExternalBack.png")
    c.paint(frame(9, 3, 22, 21, 1.8), EDGE)
    line_arrow(c, (17, 12), (2, 12), BLUE, 2.6, 6)

    # Panels.
    c = tb(R + "Navigate_Dictionary.png")
    c.paint(roundrect(4, 2.5, 20, 21.5, 1.5), (150, 60, 40))
    c.paint(rect(6, 17.5, 20, 20), PAPER)
    c.paint(stroke([[(8.5, 7), (16, 7)], [(8.5, 10), (14, 10)]], 1.3), PAPER)

    # Page display.
    c = tb(R + "PageDisplay_FullScreen.png")
    c.paint(stroke([[(3, 9), (3, 3), (9, 3)], [(15, 3), (21, 3), (21, 9)],
                    [(21, 15), (21, 21), (15, 21)], [(9, 21), (3, 21), (3, 15)]], 2.4), DARK)
    c.paint(rect(7, 7, 17, 17), BLUE)
    turn_arrow(tb(R + "PageDisplay_RotateClosewise.png"), True)
    turn_arrow(tb(R + "PageDisplay_RotateCounterclockwise.png"), False)
    c = tb(R + "PageDisplay_SinglePage.png")
    sheet(c, 5, 2, 19, 22)
    c.paint(stroke([[(7.5, y), (16.5 if y > 8 else 13, y)] for y in (7, 10.5, 14, 17.5)], 1.1),
            EDGE)
    c = tb(R + "PageDisplay_SinglePageContinuous.png")
    sheet(c, 6, 1, 18, 11, 0)
    sheet(c, 6, 13, 18, 23, 0)
    c = tb(R + "PageDisplay_TwoUp.png")
    sheet(c, 1.5, 4, 11.5, 20, 0)
    sheet(c, 12.5, 4, 22.5, 20, 0)
    c = tb(R + "PageDisplay_TwoUpContinuous.png")
    for x0 in (2, 12.5):
        for y0 in (1, 12.5):
            sheet(c, x0, y0, x0 + 9.5, y0 + 10.5, 0)
    c = tb(R + "PageDisplay_SplitView.png")
    c.paint(frame(2, 4, 22, 20, 1.8), DARK)
    c.paint(rect(11.1, 4, 12.9, 20), DARK)
    c.paint(rect(3.8, 5.8, 11.1, 18.2), (210, 228, 250))

    # Page navigation.
    c = tb(R + "PageNavigation_FirstPage.png")
    c.paint(union(rect(4, 5, 7, 19), polygon([(8, 12), (19, 4.5), (19, 19.5)])), DARK)
    c = tb(R + "PageNavigation_PreviousPage.png")
    c.paint(polygon([(6, 12), (18, 4.5), (18, 19.5)]), DARK)
    c = tb(R + "PageNavigation_NextPage.png")
    c.paint(polygon([(18, 12), (6, 4.5), (6, 19.5)]), DARK)
    c = tb(R + "PageNavigation_LastPage.png")
    c.paint(union(rect(17, 5, 20, 19), polygon([(16, 12), (5, 4.5), (5, 19.5)])), DARK)
    c = tb(R + "PageNavigation_PreviousView.png")
    c.paint(ring(13, 13, 7, 2.4, 270, 150), BLUE)
    c.paint(polygon([(1.5, 9.5), (9.5, 3.5), (10, 12)]), BLUE)
    c = tb(R + "PageNavigation_NextView.png")
    c.paint(ring(11, 13, 7, 2.4, 30, 270), BLUE)
    c.paint(polygon([(22.5, 9.5), (14.5, 3.5), (14, 12)]), BLUE)

    # Tools and zoom.
    pointer(tb(R + "SelectZoom_SelectTool.png"), 7, 3)
    c = tb(R + "SelectZoom_HandTool.png")
    skin = (245, 215, 180)
    fingers = union(roundrect(6.5, 5, 9.3, 14, 1.4), roundrect(9.6, 2.5, 12.4, 13, 1.4),
                    roundrect(12.7, 3, 15.5, 13, 1.4), roundrect(15.8, 5.5, 18.6, 14, 1.4),
                    roundrect(6.5, 10, 18.6, 21.5, 3.5), stroke([[(8, 17), (3.5, 11.5)]], 3))
    c.paint(fingers, DARK)
    inner = union(roundrect(7.5, 6, 8.3, 14, 0.4), roundrect(10.6, 3.5, 11.4, 13, 0.4),
                  roundrect(13.7, 4, 14.5, 13, 0.4), roundrect(16.8, 6.5, 17.6, 14, 0.4),
                  roundrect(7.5, 11, 17.6, 20.5, 2.5), stroke([[(8, 17), (3.5, 11.5)]], 1))
    c.paint(inner, skin)
    c = tb(R + "SelectZoom_ZoomIn.png")
    magnifier(c)
    c.paint(stroke([[(7, 10), (13, 10)], [(10, 7), (10, 13)]], 1.8), DARK)
    c = tb(R + "SelectZoom_ZoomOut.png")
    magnifier(c)
    c.paint(stroke([[(7, 10), (13, 10)]], 1.8), DARK)
    c = tb(R + "SelectZoom_ActualSize.png")
    c.paint(frame(2, 4, 22, 20, 1.6), DARK)
    c.paint(stroke([[(6, 9.5), (8, 8), (8, 16.5)], [(16, 9.5), (18, 8), (18, 16.5)]], 1.8), BLUE)
    c.paint(union(circle(12, 10, 1.1), circle(12, 14.5, 1.1)), BLUE)
    c = tb(R + "SelectZoom_FitWidth.png")
    c.paint(frame(2, 4, 22, 20, 1.6), DARK)
    line_arrow(c, (12, 12), (4.5, 12), BLUE, 1.8, 3.5)
    line_arrow(c, (12, 12), (19.5, 12), BLUE, 1.8, 3.5)
    c = tb(R + "SelectZoom_FitHeight.png")
    c.paint(frame(4, 2, 20, 22, 1.6), DARK)
    line_arrow(c, (12, 12), (12, 4.5), BLUE, 1.8, 3.5)
    line_arrow(c, (12, 12), (12, 19.5), BLUE, 1.8, 3.5)
    c = tb(R + "SelectZoom_FitPage.png")
    c.paint(frame(2, 2, 22, 22, 1.6), DARK)
    sheet(c, 7.5, 5, 16.5, 19, 0)
    c = tb(R + "SelectZoom_SnapshotTool.png")
    c.paint(rect(8, 4, 15, 8), DARK)
    c.paint(roundrect(2, 6.5, 22, 20, 2), DARK)
    c.paint(circle(12, 13.3, 5), PAPER)
    c.paint(circle(12, 13.3, 3), BLUE)
    c.paint(circle(18.5, 9.3, 0.9), GOLD)
    # The shell stretches it over its splitters' handles, whatever their
    # size: a light band with a soft line down its middle.
    c = tb(R + "Splitter.png")
    c.paint(rect(0, 0, 24, 24), (222, 226, 232))
    c.paint(rect(10.3, 0, 13.7, 24), (170, 178, 190))

    # Annotation tools.
    c = tb(R + "annots/AnnotTool_Line.png")
    c.paint(stroke([[(4, 20), (20, 4)]], 2.2), BLUE)
    line_arrow(tb(R + "annots/AnnotTool_Arrow.png"), (4, 20), (20.5, 3.5), BLUE, 2.2, 6)
    tb(R + "annots/AnnotTool_Rectangle.png").paint(
        minus(roundrect(3, 5, 21, 19, 1.5), roundrect(5, 7, 19, 17, 0.8)), BLUE)
    tb(R + "annots/AnnotTool_Circle.png").paint(ring(12, 12, 8.5, 2), BLUE)
    c = tb(R + "annots/AnnotTool_Textbox.png")
    c.paint(frame(2.5, 3.5, 21.5, 20.5, 1.5), EDGE)
    letter_t(c, 7.5, 8, 16.5, 17)
    c = tb(R + "annots/AnnotTool_Callout.png")
    c.paint(frame(8, 2, 22.5, 15, 1.4), EDGE)
    letter_t(c, 11.5, 5.5, 19, 12, DARK, 1.8)
    c.paint(stroke([[(8.5, 14), (2.5, 21.5)]], 1.6), BLUE)
    c = tb(R + "annots/annot_underline.png")
    letter_t(c, 6, 4, 18, 16.5)
    c.paint(stroke([[(4, 20.5), (20, 20.5)]], 2), BLUE)
    c = tb(R + "annots/annot_strikeout.png")
    letter_t(c, 6, 4, 18, 20)
    c.paint(stroke([[(3.5, 13), (20.5, 13)]], 2), RED)
    c = tb(R + "annots/annot_caret.png")
    c.paint(stroke([[(2.5, 8), (21.5, 8)]], 1.4), EDGE)
    c.paint(stroke([[(6, 20), (12, 10), (18, 20)]], 2.4), BLUE)
    c = tb(R + "annots/annot_replace.png")
    c.paint(stroke([[(2.5, 7), (21.5, 7)]], 1.4), EDGE)
    c.paint(stroke([[(4, 7), (15, 7)]], 2), RED)
    c.paint(stroke([[(8, 20), (13, 12), (18, 20)]], 2.2), BLUE)
    c = tb(R + "annots/AnnotTool_Highlight.png")
    c.paint(rect(2, 7, 22, 17), YELLOW)
    c.paint(stroke([[(4.5, 10), (19.5, 10)], [(4.5, 14), (15, 14)]], 1.5), DARK)
    c = tb(R + "annots/annot_ink.png")
    wave = [(3 + i * 0.5, 12 - 6 * math.sin(i * 0.5 / 18 * 2 * math.pi) * (1 - i / 80.0))
            for i in range(37)]
    c.paint(stroke([wave], 2.2), BLUE)
    c = tb(R + "form/form_handwriting.png")
    pen(c, 0.45, 3, -1, DARK)
    c.paint(stroke([[(2.5, 20), (5, 17), (7.5, 20.5), (10, 17.5), (12.5, 21), (15, 18)]], 1.5),
            BLUE)

    # Other tools of the reader.
    c = tb(R + "object_view.png")
    c.paint(stroke([[(6, 7), (6, 18), (12, 18)], [(6, 12), (12, 12)]], 1.4), EDGE)
    c.paint(rect(3, 3, 9, 8.5), BLUE)
    c.paint(rect(12, 9.5, 21, 14.5), DARK)
    c.paint(rect(12, 15.5, 21, 20.5), DARK)
    c = tb(R + "tool_field_check.png")
    c.paint(frame(3, 3, 21, 21, 1.6), EDGE)
    c.paint(stroke([[(7, 12.5), (10.5, 16), (17.5, 8)]], 2.6), GREEN)
    c = tb(R + "tool_ocr.png")
    c.paint(stroke([[(3, 8), (3, 3), (8, 3)], [(16, 3), (21, 3), (21, 8)],
                    [(21, 16), (21, 21), (16, 21)], [(8, 21), (3, 21), (3, 16)]], 1.8), EDGE)
    letter_t(c, 7.5, 7.5, 16.5, 17, BLUE, 2.4)

    # The template designer's tool bar.
    c = tb(T + "Import.png")
    c.paint(stroke([[(3, 14), (3, 21), (21, 21), (21, 14)]], 2), DARK)
    line_arrow(c, (12, 2), (12, 17), BLUE, 2.6, 6)
    c = tb(T + "Export.png")
    c.paint(stroke([[(3, 14), (3, 21), (21, 21), (21, 14)]], 2), DARK)
    line_arrow(c, (12, 17), (12, 2), BLUE, 2.6, 6)
    c = tb(T + "AddDict.png")
    c.paint(roundrect(3, 2.5, 17, 21.5, 1.5), (150, 60, 40))
    c.paint(rect(5, 17.5, 17, 20), PAPER)
    c.paint(circle(17.5, 17.5, 5.5), GREEN)
    c.paint(stroke([[(14.5, 17.5), (20.5, 17.5)], [(17.5, 14.5), (17.5, 20.5)]], 1.8), PAPER)
    c = tb(T + "ViewSource.png")
    c.paint(stroke([[(8, 6), (2.5, 12), (8, 18)], [(16, 6), (21.5, 12), (16, 18)]], 2.2), BLUE)
    c.paint(stroke([[(13.5, 4), (10.5, 20)]], 1.8), DARK)
    c = tb(T + "DataDefinitions.png")
    c.paint(rect(2.5, 3.5, 21.5, 8.5), BLUE)
    c.paint(frame(2.5, 3.5, 21.5, 20.5, 1.4), DARK)
    c.paint(stroke([[(2.5, 14.5), (21.5, 14.5)], [(9, 8.5), (9, 20.5)]], 1.2), DARK)
    c = tb(T + "Settings.png")
    teeth = []
    for i in range(32):
        a = i * math.pi / 16 + math.pi / 32
        r = 10 if (i // 2) % 2 == 0 else 7.2
        teeth.append((12 + r * math.cos(a), 12 + r * math.sin(a)))
    c.paint(minus(polygon(teeth), circle(12, 12, 3.2)), DARK)
    c = tb(T + "Tools.png")
    c.paint(stroke([[(5, 19), (13.5, 10.5)]], 3.6), DARK)
    c.paint(minus(circle(15.5, 8.5, 5.5), union(circle(18, 6, 2.6), rect(17, 2, 23, 6.5))), DARK)
    c = tb(T + "Replace.png")
    line_arrow(c, (3, 8), (20.5, 8), BLUE, 2.2, 5)
    line_arrow(c, (21, 16), (3.5, 16), GREEN, 2.2, 5)
    c = tb(T + "FieldSelect.png")
    dashes = [[(x, 3), (x + 2.5, 3)] for x in (3, 7.5, 12)] + \
             [[(3, y), (3, y + 2.5)] for y in (3, 7.5, 12)] + \
             [[(x, 16), (x + 2.5, 16)] for x in (3, 7.5)] + [[(16, y), (16, y + 2.5)] for y in (3, 7.5)]
    c.paint(stroke(dashes, 1.4), EDGE)
    pointer(c, 11, 9, 0.85)


# ---- the signature panel's, the document tip's and the capture screens' ----
#
# Drawn on a 32-unit grid and scaled to the picture's size, so that one
# drawing serves every size a picture comes in.

LIGHT_BLUE = (205, 225, 250)
LIME = (110, 200, 90)


def scaled(c, unit=32.0):
    """A painter on a `unit` x `unit` grid over the whole canvas."""
    k = c.w / unit

    def P(pts):
        return [(x * k, y * k) for x, y in pts]

    class G:
        def poly(self, pts, colour):
            c.paint(polygon(P(pts)), colour)

        def lines(self, lines, width, colour):
            c.paint(stroke([P(l) for l in lines], width * k), colour)

        def disc(self, x, y, r, colour):
            c.paint(circle(x * k, y * k, r * k), colour)

        def ring(self, x, y, r, w, colour, start=None, end=None):
            c.paint(ring(x * k, y * k, r * k, w * k, start, end), colour)

        def box(self, x0, y0, x1, y1, colour, r=0):
            c.paint(roundrect(x0 * k, y0 * k, x1 * k, y1 * k, r * k) if r else
                    rect(x0 * k, y0 * k, x1 * k, y1 * k), colour)

        def frame(self, x0, y0, x1, y1, w, colour):
            c.paint(frame(x0 * k, y0 * k, x1 * k, y1 * k, w * k), colour)

        def page(self, x0, y0, x1, y1, fold=6, rows=(), row_colour=EDGE):
            sheet(c, x0 * k, y0 * k, x1 * k, y1 * k, fold * k)
            for y, x_end in rows:
                self.lines([[(x0 + 3, y), (x_end, y)]], 1.6, row_colour)

        def arrow(self, a, b, colour, width=2.4, size=5.0):
            line_arrow(c, (a[0] * k, a[1] * k), (b[0] * k, b[1] * k), colour, width * k, size * k)

        def check(self, pts, width, colour):
            self.lines([pts], width, colour)

        def cross(self, x, y, r, width, colour):
            self.lines([[(x - r, y - r), (x + r, y + r)], [(x + r, y - r), (x - r, y + r)]], width,
                       colour)

        def squiggle(self, x0, y0, x1, amp, width, colour):
            n = 24
            pts = [(x0 + (x1 - x0) * i / n,
                    y0 - amp * math.sin(i / n * 3 * math.pi) * (1 - 0.5 * i / n)) for i in range(n + 1)]
            self.lines([pts], width, colour)

        def pen(self, dx, dy, s, colour):
            self.poly([(dx + px * s, dy + py * s) for px, py in
                       [(34, 6), (42, 14), (20, 36), (10, 38), (12, 28)]], colour)

    return G()


def panel_pictures(out):
    S = "reader/VexoReader/Resources/signature/"
    R = "reader/VexoReader/Resources/"

    def pic(name, size=32):
        c = Canvas(size, size)
        out[name] = c
        return scaled(c)

    # Verify all: a list whose every row is ticked.
    g = pic(S + "verify_all.png")
    g.box(3, 3, 29, 29, EDGE, 2.5)
    g.box(4.5, 4.5, 27.5, 27.5, PAPER, 1.5)
    for y in (9.5, 16, 22.5):
        g.check([(6.5, y), (8.5, y + 2.2), (12.5, y - 2.4)], 2.0, GREEN)
        g.lines([[(15, y), (25, y)]], 1.8, EDGE)
    # View source data: the document's data under a magnifier.
    g = pic(S + "view_data.png")
    g.page(4, 2, 22, 27, 5, [(10, 18), (14, 16), (18, 17), (22, 13)])
    g.disc(20.5, 19, 6.2, (230, 240, 252))
    g.ring(20.5, 19, 6.2, 2.4, DARK)
    g.lines([[(25, 23.5), (29.5, 28.5)]], 3.4, DARK)
    g.lines([[(18.5, 16.5), (16.5, 19), (18.5, 21.5)], [(22.5, 16.5), (24.5, 19), (22.5, 21.5)]],
            1.4, BLUE)
    # Modify records: a document with its changes being written.
    g = pic(S + "modify_log.png")
    g.page(4, 2, 24, 29, 5, [(10, 19), (14.5, 17), (19, 14)])
    g.lines([[(7, 23.5), (13, 23.5)]], 1.6, RED)
    g.pen(12, 6, 0.48, BLUE)
    # The signature panel: a window with its side panel open, a signature
    # line in the panel.
    for name, size in ((S + "signature_panel.png", 32), (R + "Navigate_Signature.png", 24)):
        g = pic(name, size)
        g.frame(2, 4, 30, 28, 2, DARK)
        g.box(2, 4, 30, 8.5, DARK)
        g.box(4, 8.5, 13.5, 26, LIGHT_BLUE)
        g.lines([[(13.5, 8.5), (13.5, 26)]], 1.6, DARK)
        g.squiggle(5.5, 17.5, 12, 3, 1.4, BLUE)
        g.lines([[(5.5, 21.5), (12, 21.5)]], 1.0, DARK)
        g.lines([[(17, 14), (27, 14)], [(17, 18.5), (25, 18.5)], [(17, 23), (26, 23)]], 1.5, EDGE)

    # Signature states beside each signature in the panel.
    # Validity unknown: a warning sign with a question mark.
    g = pic(S + "signature_unknown.png")
    g.poly([(16, 2.5), (30, 28), (2, 28)], GOLD)
    g.ring(16, 13.5, 3.6, 2.4, DARK, 300, 180)
    g.lines([[(18.6, 16), (16, 18), (16, 20.5)]], 2.4, DARK)
    g.disc(16, 24.3, 1.5, DARK)
    # Not yet verified: a signature on its line, waiting for a check.
    g = pic(S + "signature_uncheck.png")
    g.squiggle(3, 18, 24, 6, 2.2, (120, 120, 200))
    g.lines([[(2, 25), (23, 25)]], 1.6, DARK)
    g.disc(25, 9, 6, (150, 155, 165))
    g.ring(25, 8, 2.4, 1.6, PAPER, 300, 180)
    g.disc(25, 13, 1.0, PAPER)
    # The certificate has expired: a certificate with a clock on it.
    g = pic(S + "signature_cert_expired.png")
    g.page(3, 3, 23, 25, 0, [(9, 18), (13, 16), (17, 14)])
    g.disc(22.5, 22, 8, (235, 120, 20))
    g.disc(22.5, 22, 6, PAPER)
    g.lines([[(22.5, 17.8), (22.5, 22), (26, 23.5)]], 1.8, DARK)
    # Certified and unchanged: a rosette with its ribbons and a tick.
    g = pic(S + "signatue_certifyok.png")
    g.poly([(10.5, 18), (6, 30), (11, 27), (14, 31), (16, 21)], BLUE)
    g.poly([(21.5, 18), (26, 30), (21, 27), (18, 31), (16, 21)], BLUE)
    g.disc(16, 12.5, 10, GOLD)
    g.ring(16, 12.5, 8, 1.2, (255, 235, 170))
    g.check([(11.5, 12.5), (15, 16), (21, 9)], 2.6, PAPER)
    # Removed by a later update: a signature struck out.
    g = pic(S + "signature_remove.png")
    g.squiggle(3, 16, 28, 6, 2.2, (120, 130, 150))
    g.lines([[(2, 23), (29, 23)]], 1.6, DARK)
    g.lines([[(4, 27), (28, 6)]], 2.8, RED)

    # The document tip bar's buttons and facts.
    g = pic(R + "form/form.png")
    g.page(4, 2, 28, 30, 6, [(8, 16)])
    g.frame(7, 11, 25, 16, 1.2, BLUE)
    g.lines([[(7, 19.5), (14, 19.5)]], 1.4, EDGE)
    g.frame(7, 21.5, 25, 26.5, 1.2, BLUE)
    g.box(8.5, 23, 13, 25, BLUE)
    g = pic(R + "form/form_field_Highlight.png")
    g.page(4, 2, 28, 30, 6, [(8, 16)])
    g.box(7, 11, 25, 16, (205, 220, 255))
    g.frame(7, 11, 25, 16, 1.0, BLUE)
    g.box(7, 21, 25, 26, (205, 220, 255))
    g.frame(7, 21, 25, 26, 1.0, BLUE)
    g.lines([[(22, 4), (27.5, 9.5)], [(26, 3), (28.5, 5.5)]], 1.8, GOLD)
    # Hide comments: a note crossed out.
    g = pic(R + "View_HideAnnot.png")
    g.poly([(4, 5), (28, 5), (28, 21), (14, 21), (8, 27), (8, 21), (4, 21)], (240, 200, 40))
    g.lines([[(8, 10.5), (24, 10.5)], [(8, 15.5), (20, 15.5)]], 1.6, (140, 100, 20))
    g.lines([[(4, 29), (29, 3)]], 2.6, RED)
    # Attachments: a paper clip on a page.
    g = pic(R + "attachment/attachment_open.png")
    g.page(5, 4, 27, 30, 6, [(14, 20), (18, 22), (22, 18)])
    g.lines([[(12, 21), (12, 6), (9.5, 3), (7, 6), (7, 24), (10, 27.5), (14, 24), (14, 9)]], 1.8,
            DARK)
    # The message box's information: an "i" in a speech balloon.
    c = Canvas(35, 35)
    out[R + "information.png"] = c
    g = scaled(c)
    g.box(2, 2, 30, 24, BLUE, 6)
    g.poly([(8, 22), (8, 30.5), (16, 22)], BLUE)
    g.disc(16, 7.5, 1.9, PAPER)
    g.box(14.4, 11, 17.6, 20, PAPER, 0.8)
    # The signature panel's "close": a cross; red behind it under the
    # pointer.
    for name, hot in (("Navigate_Close_Default.png", False), ("Navigate_Close_Selected.png", True)):
        c = Canvas(16, 16)
        out[R + name] = c
        g = scaled(c)
        if hot:
            g.box(0.5, 0.5, 31.5, 31.5, RED, 6)
        g.cross(16, 16, 9, 4.5, PAPER if hot else DARK)

    # The shell's error: a page with a red cross on it.
    c = Canvas(32, 32)
    out["lumivo/shell/Resources/dialog-error.png"] = c
    g = scaled(c)
    g.page(3, 2, 22, 26, 5, [(9, 17), (13, 15), (17, 12)])
    g.disc(22, 22, 9, RED)
    g.cross(22, 22, 4, 2.8, PAPER)


def capture_pictures(out):
    """The photo and video screens' buttons, over the camera's picture: on
    a light disc, so that they read on a dark or a bright picture."""
    C = "lumivo/capture/images/"

    def pic(name):
        c = Canvas(40, 40)
        out[C + name] = c
        g = scaled(c)
        g.disc(16, 16, 15.5, (255, 255, 255, 235))
        g.ring(16, 16, 15, 1, (150, 155, 165))
        return g

    # Focus: the finder's corners round a point.
    g = pic("camera_focus.png")
    g.lines([[(10, 14), (10, 10), (14, 10)], [(18, 10), (22, 10), (22, 14)],
             [(22, 18), (22, 22), (18, 22)], [(14, 22), (10, 22), (10, 18)]], 2.2, DARK)
    g.ring(16, 16, 3.4, 1.8, GREEN)
    g.disc(16, 16, 1.2, GREEN)
    # Shutter: the release button.
    g = pic("camera_capture.png")
    g.ring(16, 16, 10, 2.6, DARK)
    g.disc(16, 16, 7, RED)
    # Take again: the shutter inside a turning arrow.
    g = pic("camera_redo_capture.png")
    g.ring(16, 16, 9, 2.4, DARK, 110, 40)
    g.poly([(21.5, 4.5), (27.5, 9.5), (20, 12)], DARK)
    g.disc(16, 16, 4.2, RED)
    # Switch camera: a camera with arrows going round.
    g = pic("camera_switch.png")
    g.box(7, 10, 25, 23, DARK, 2)
    g.box(12, 7.5, 18, 10.5, DARK)
    g.disc(16, 16.5, 4.4, PAPER)
    g.disc(16, 16.5, 2.6, BLUE)
    g.arrow((27, 17), (27, 9), BLUE, 1.8, 3.2)
    g.arrow((5, 15), (5, 23), BLUE, 1.8, 3.2)
    # Turn the picture left and right: a page and a turning arrow.
    for name, clockwise in (("rotate_left.png", False), ("rotate_right.png", True)):
        g = pic(name)
        g.page(11, 11, 21, 24, 0)
        if clockwise:
            g.ring(16, 17, 10.5, 2.4, BLUE, 20, 150)
            g.poly([(26.5, 12), (28.5, 20.5), (21.5, 17)], BLUE)
        else:
            g.ring(16, 17, 10.5, 2.4, BLUE, 30, 160)
            g.poly([(5.5, 12), (3.5, 20.5), (10.5, 17)], BLUE)
    # Crop frame: the marks of a cut round the part kept.
    g = pic("camera_rectangle.png")
    g.lines([[(10, 5), (10, 22), (27, 22)], [(5, 10), (22, 10), (22, 27)]], 2.4, DARK)
    g.box(12, 12, 20, 20, (120, 170, 235))
    # Recognition: text lines in the finder's corners.
    g = pic("camera_ocr.png")
    g.lines([[(7, 11), (7, 7), (11, 7)], [(21, 7), (25, 7), (25, 11)],
             [(25, 21), (25, 25), (21, 25)], [(11, 25), (7, 25), (7, 21)]], 2.0, DARK)
    g.lines([[(11, 11), (21, 11)], [(16, 11), (16, 18)]], 3, BLUE)
    g.lines([[(11.5, 21.5), (20.5, 21.5)]], 1.6, DARK)
    # Take the recognised text in: an arrow into a tray.
    g = pic("camera_import.png")
    g.lines([[(8, 19), (8, 25), (24, 25), (24, 19)]], 2.2, DARK)
    g.arrow((16, 6), (16, 21), BLUE, 2.6, 6)
    # Keep the picture: a disk.
    g = pic("camera_save.png")
    g.box(8, 8, 24, 24, BLUE, 2)
    g.box(11, 8, 21, 13.5, PAPER)
    g.box(16.5, 9, 20, 12.8, DARK)
    g.box(11, 17, 21, 24, PAPER)
    g.lines([[(13, 19.5), (19, 19.5)], [(13, 22), (19, 22)]], 1.4, DARK)
    # The video screen's recording: a camera that records, a stop with the
    # recording's mark in it, pause and play; each with a light edge, so
    # that it reads on a dark or a bright picture.
    HALO = (255, 255, 255, 235)

    def recorder(name, draw):
        c = Canvas(44, 44)
        out[C + name] = c
        g = scaled(c)
        draw(g, 1.6, HALO)
        draw(g, 0, DARK)
        return g

    def camera(g, e, colour):
        g.box(3 - e, 9 - e, 21 + e, 25 + e, colour, 2.5 + e)
        g.poly([(20 - e, 15 - e * 0.6), (29.5 + e, 9.5 - e * 1.6), (29.5 + e, 24.5 + e * 1.6),
                (20 - e, 19 + e * 0.6)], colour)
    recorder("record_start.png", camera).disc(12, 17, 4.5, RED)
    recorder("record_stop.png",
             lambda g, e, colour: g.box(6 - e, 6 - e, 26 + e, 26 + e, colour, 3 + e)).disc(
                 16, 16, 4, RED)

    def bars(g, e, colour):
        g.box(8 - e, 6 - e, 14 + e, 26 + e, colour, 1.5 + e)
        g.box(18 - e, 6 - e, 24 + e, 26 + e, colour, 1.5 + e)
    recorder("record_pause.png", bars)
    recorder("record_play.png", lambda g, e, colour: g.poly(
        [(9 - e, 5 - e * 1.8), (27 + e * 2, 16), (9 - e, 27 + e * 1.8)], colour))
    # Leave without keeping anything: a cross.
    g = pic("camera_cancel.png")
    g.cross(16, 16, 7, 5, DARK)
    g.cross(16, 16, 7, 3, RED)


def window_icons(out):
    """The reader window's icon: a form with its fields, one ticked, in
    the sizes a desktop asks for."""
    R = "reader/VexoReader/Resources/"
    for size in (16, 24, 32, 48, 64, 128, 256):
        c = Canvas(size, size)
        out[R + ("vexo.png" if size == 24 else "vexo_%d.png" % size)] = c
        g = scaled(c)
        g.poly([(4, 1), (22, 1), (28, 7), (28, 31), (4, 31)], (30, 90, 170))
        g.poly([(5.6, 2.6), (21.3, 2.6), (26.4, 7.7), (26.4, 29.4), (5.6, 29.4)], PAPER)
        g.poly([(22, 1), (22, 7), (28, 7)], (30, 90, 170))
        g.box(5.6, 8.5, 26.4, 12, BLUE)
        for y in (17, 24):
            g.frame(8, y - 2.5, 13, y + 2.5, 1.3 if size >= 32 else 1.8, DARK)
            g.lines([[(15.5, y), (24, y)]], 1.6 if size >= 32 else 2.2, EDGE)
        g.check([(8.8, 16.8), (10.4, 18.6), (13.8, 14)], 1.8 if size >= 32 else 2.4, GREEN)


def main():
    repo = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    for path, canvas in sorted(pictures().items()):
        canvas.save(os.path.join(repo, path))
        print(path)


if __name__ == "__main__":
    main()

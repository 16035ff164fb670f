#!/usr/bin/env python3
"""Writes the benchmarks' default files into a folder: a handful of varied
PDF files made by this script alone, so that every benchmark runs in a bare
clone. The same bytes on every run (no clock, no random source).

    gen_bench_files.py out_folder

  text-fonts.pdf      10 pages of running text in six standard fonts and a
                      Type 3 font, kerning, spacing, render modes, rotation
  vector-art.pdf      4 pages of paths: strokes, dashes, curves, clipping,
                      shadings, patterns, transparency, a reused form XObject
  images.pdf          3 pages of images: RGB, gray, CMYK, indexed, stencil
                      mask, soft mask, an inline image
  form-fields.pdf     a form without appearance streams (NeedAppearances):
                      text, check box, radio, combo, list fields, and notes
  report-objstm.pdf   40 pages of tables with outlines, in object streams
                      under a cross-reference stream
  sample-crf.pdf      the project's sample case report form
                      (tools/gen_sample_form.py)
"""
import importlib.machinery
import math
import os
import sys
import types
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


class Name(str):
    pass


class Ref:
    def __init__(self, num):
        self.num = num


class Raw(str):
    """Written as it is (e.g. a hex string)."""


class Stream:
    def __init__(self, entries, data, compress=True):
        data = data.encode("latin-1") if isinstance(data, str) else bytes(data)
        self.entries = dict(entries)
        if compress:
            self.entries["Filter"] = Name("FlateDecode")
            data = zlib.compress(data, 9)
        self.data = data


def num(x):
    if isinstance(x, int):
        return str(x)
    text = ("%.3f" % x).rstrip("0").rstrip(".")
    return "0" if text in ("", "-0") else text


def serialize(v):
    if isinstance(v, Ref):
        return "%d 0 R" % v.num
    if isinstance(v, Name):
        return "/" + v
    if isinstance(v, Raw):
        return str(v)
    if isinstance(v, bool):
        return "true" if v else "false"
    if isinstance(v, (int, float)):
        return num(v)
    if isinstance(v, str):
        out = v.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")
        return "(" + out + ")"
    if isinstance(v, list):
        return "[" + " ".join(serialize(x) for x in v) + "]"
    if isinstance(v, dict):
        return "<< " + " ".join("/%s %s" % (k, serialize(x)) for k, x in v.items()) + " >>"
    raise TypeError(type(v))


def pdf_text(s):
    """A string operand in WinAnsi bytes."""
    out = s.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")
    return "(" + "".join(c if ord(c) < 128 else "\\%03o" % ord(c) for c in out) + ")"


class Writer:
    def __init__(self):
        self.objects = []

    def reserve(self):
        self.objects.append(None)
        return Ref(len(self.objects))

    def put(self, ref, value):
        self.objects[ref.num - 1] = value
        return ref

    def add(self, value):
        return self.put(self.reserve(), value)

    def body(self, value):
        if isinstance(value, Stream):
            entries = dict(value.entries, Length=len(value.data))
            return serialize(entries).encode("latin-1") + b"\nstream\n" + value.data + \
                b"\nendstream"
        return serialize(value).encode("latin-1")

    def output(self, root, info):
        """A classic cross-reference table."""
        out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
        offsets = []
        for i, value in enumerate(self.objects, 1):
            offsets.append(len(out))
            out += b"%d 0 obj\n" % i + self.body(value) + b"\nendobj\n"
        xref = len(out)
        out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(offsets) + 1)
        for off in offsets:
            out += b"%010d 00000 n \n" % off
        out += b"trailer\n<< /Size %d /Root %d 0 R /Info %d 0 R >>\n" % (
            len(offsets) + 1, root.num, info.num)
        out += b"startxref\n%d\n%%%%EOF\n" % xref
        return bytes(out)

    def output_compact(self, root, info, per_stream=100):
        """Object streams for every non-stream object, under a cross-reference
        stream."""
        out = bytearray(b"%PDF-1.5\n%\xe2\xe3\xcf\xd3\n")
        count = len(self.objects)
        # (type, field 2, field 3) per object number; 0 is the free head.
        entries = [(0, 0, 65535)] + [None] * count
        plain = [i for i, v in enumerate(self.objects, 1) if not isinstance(v, Stream)]
        for i, value in enumerate(self.objects, 1):
            if isinstance(value, Stream):
                entries[i] = (1, len(out), 0)
                out += b"%d 0 obj\n" % i + self.body(value) + b"\nendobj\n"
        next_num = count + 1
        for start in range(0, len(plain), per_stream):
            members = plain[start:start + per_stream]
            header, bodies = [], bytearray()
            for index, n in enumerate(members):
                header.append("%d %d" % (n, len(bodies)))
                bodies += self.body(self.objects[n - 1]) + b"\n"
                entries[n] = (2, next_num, index)
            head = (" ".join(header) + "\n").encode("latin-1")
            stream = Stream({"Type": Name("ObjStm"), "N": len(members), "First": len(head)},
                            head + bytes(bodies))
            entries.append((1, len(out), 0))
            out += b"%d 0 obj\n" % next_num + self.body(stream) + b"\nendobj\n"
            next_num += 1
        xref_num = next_num
        entries.append((1, len(out), 0))
        table = bytearray()
        for kind, field2, field3 in entries:
            table += bytes([kind]) + field2.to_bytes(4, "big") + field3.to_bytes(2, "big")
        stream = Stream({"Type": Name("XRef"), "Size": xref_num + 1, "W": [1, 4, 2],
                         "Root": root, "Info": info}, table)
        xref = len(out)
        out += b"%d 0 obj\n" % xref_num + self.body(stream) + b"\nendobj\n"
        out += b"startxref\n%d\n%%%%EOF\n" % xref
        return bytes(out)


class Rng:
    """A fixed linear congruential sequence: the same words on every run."""

    def __init__(self, seed):
        self.state = seed

    def next(self, n):
        self.state = (self.state * 1103515245 + 12345) & 0x7FFFFFFF
        return (self.state >> 8) % n


WORDS = ("subject visit dose baseline week screening adverse event serious "
         "investigator protocol deviation consent randomised arm placebo "
         "laboratory haemoglobin creatinine systolic diastolic pressure heart "
         "rate temperature weight height medication concomitant withdrawal "
         "follow-up site monitor query resolved signature date récupéré "
         "naïve café déjà").split()


def sentence(rng, words):
    text = " ".join(WORDS[rng.next(len(WORDS))] for _ in range(words))
    return text[0].upper() + text[1:] + "."


def wrap(text, width):
    lines, line = [], ""
    for word in text.split():
        if line and len(line) + 1 + len(word) > width:
            lines.append(line)
            line = word
        else:
            line = (line + " " + word).strip()
    if line:
        lines.append(line)
    return lines


def finish(w, pages, pages_ref, extra_catalog=None, title="Benchmark file"):
    w.put(pages_ref, {"Type": Name("Pages"), "Count": len(pages), "Kids": pages})
    catalog = {"Type": Name("Catalog"), "Pages": pages_ref}
    catalog.update(extra_catalog or {})
    root = w.add(catalog)
    info = w.add({"Title": title, "Producer": "Lumivo gen_bench_files.py"})
    return root, info


def std_font(w, base):
    return w.add({"Type": Name("Font"), "Subtype": Name("Type1"), "BaseFont": Name(base),
                  "Encoding": Name("WinAnsiEncoding")})


def type3_font(w):
    """Three glyphs drawn as paths: a square (a), a triangle (b), a diamond (c)."""
    procs = {
        "square": "600 0 0 0 500 500 d1 50 50 400 400 re f",
        "triangle": "600 0 0 0 500 500 d1 50 50 m 450 50 l 250 450 l h f",
        "diamond": "600 0 0 0 500 500 d1 250 20 m 480 250 l 250 480 l 20 250 l h f",
    }
    charprocs = {k: w.add(Stream({}, v)) for k, v in procs.items()}
    return w.add({"Type": Name("Font"), "Subtype": Name("Type3"),
                  "FontBBox": [0, 0, 500, 500], "FontMatrix": [0.001, 0, 0, 0.001, 0, 0],
                  "CharProcs": charprocs, "Resources": {},
                  "Encoding": {"Type": Name("Encoding"),
                               "Differences": [97, Name("square"), Name("triangle"),
                                               Name("diamond")]},
                  "FirstChar": 97, "LastChar": 99, "Widths": [600, 600, 600]})


def text_fonts():
    w = Writer()
    pages_ref = w.reserve()
    fonts = {"F1": std_font(w, "Helvetica"), "F2": std_font(w, "Helvetica-Bold"),
             "F3": std_font(w, "Times-Roman"), "F4": std_font(w, "Times-Italic"),
             "F5": std_font(w, "Courier"), "F6": std_font(w, "Helvetica-Oblique"),
             "F7": type3_font(w)}
    resources = w.add({"Font": fonts})
    rng = Rng(66)
    pages = []
    for p in range(10):
        ops = ["BT /F2 18 Tf 54 740 Td %s Tj ET" % pdf_text("Visit report, part %d" % (p + 1))]
        ops.append("BT /F3 11 Tf 13 TL 54 712 Td")
        for _ in range(3):
            for line in wrap(" ".join(sentence(rng, 6 + rng.next(9)) for _ in range(3)), 92):
                ops.append("%s '" % pdf_text(line))
            ops.append("T*")
        ops.append("ET")
        # Kerned, spaced and scaled lines.
        ops.append("BT /F4 12 Tf 54 470 Td [(Kerned) -120 (W) 80 (A) 80 (V) -40 (E) 200 (line)] TJ")
        ops.append("0 -16 Td 2 Tc 4 Tw %s Tj 0 Tc 0 Tw" % pdf_text(sentence(rng, 8)))
        ops.append("0 -16 Td 80 Tz %s Tj 100 Tz ET" % pdf_text(sentence(rng, 10)))
        # A listing in Courier.
        ops.append("BT /F5 9 Tf 10 TL 54 410 Td")
        for i in range(12):
            ops.append("%s '" % pdf_text("%04d  %-14s %6d.%02d  %s" % (
                p * 100 + i, WORDS[rng.next(len(WORDS))][:14], rng.next(900), rng.next(100),
                "Y" if rng.next(2) else "N")))
        ops.append("ET")
        # Outlined and filled-and-stroked headings, rotated text.
        ops.append("0.2 0.3 0.7 rg 0.7 0.1 0.1 RG 0.6 w")
        ops.append("BT 1 Tr /F1 28 Tf 54 250 Td (Outline) Tj 2 Tr 180 0 Td (Both) Tj 0 Tr ET")
        ops.append("BT /F6 10 Tf 0.866 0.5 -0.5 0.866 420 120 Tm %s Tj ET" %
                   pdf_text("Rotated note on page %d" % (p + 1)))
        ops.append("0 g BT /F7 14 Tf 54 200 Td (abcabccbaab) Tj ET")
        ops.append("BT /F1 8 Tf 54 40 Td %s Tj ET" % pdf_text("Page %d of 10" % (p + 1)))
        content = w.add(Stream({}, "\n".join(ops)))
        pages.append(w.add({"Type": Name("Page"), "Parent": pages_ref,
                            "MediaBox": [0, 0, 612, 792], "Resources": resources,
                            "Contents": content}))
    return w.output(*finish(w, pages, pages_ref, title="Text in several fonts"))


def circle(cx, cy, r):
    k = 0.5523 * r
    return ("%s %s m %s %s %s %s %s %s c %s %s %s %s %s %s c "
            "%s %s %s %s %s %s c %s %s %s %s %s %s c h" % tuple(num(v) for v in (
                cx + r, cy, cx + r, cy + k, cx + k, cy + r, cx, cy + r,
                cx - k, cy + r, cx - r, cy + k, cx - r, cy,
                cx - r, cy - k, cx - k, cy - r, cx, cy - r,
                cx + k, cy - r, cx + r, cy - k, cx + r, cy)))


def star(cx, cy, r, points=5):
    coords = []
    for i in range(points):
        a = math.pi / 2 + i * 4 * math.pi / points
        coords.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    path = "%s %s m " % (num(coords[0][0]), num(coords[0][1]))
    path += " ".join("%s %s l" % (num(x), num(y)) for x, y in coords[1:])
    return path + " h"


def vector_art():
    w = Writer()
    pages_ref = w.reserve()
    pages = []

    # Page 1: fills and strokes in three colour spaces, caps, joins, dashes.
    ops = []
    for row in range(6):
        for col in range(8):
            x, y = 40 + col * 68, 620 - row * 80
            kind = (row * 8 + col) % 3
            if kind == 0:
                ops.append("%s %s %s rg" % (num(col / 7), num(row / 5), 0.5))
            elif kind == 1:
                ops.append("%s g" % num((row + col) / 13))
            else:
                ops.append("%s %s %s %s k" % (num(col / 7), num(row / 5), 0.2, 0.1))
            ops.append("%d 0 %d RG %s w" % (row % 2, col % 2, num(0.5 + col * 0.6)))
            ops.append("%d J %d j" % (col % 3, row % 3))
            if row % 2:
                ops.append("[%d %d] 0 d" % (2 + col, 1 + row))
            else:
                ops.append("[] 0 d")
            ops.append("%d %d 56 60 re B" % (x, y))
    ops.append("[] 0 d 0 0 1 RG 2 w 0.9 0.8 0.2 rg")
    for i in range(6):
        ops.append(star(80 + i * 90, 130, 40) + (" f*" if i % 2 else " f"))
        ops.append(circle(80 + i * 90, 50, 25) + " S")
    pages.append(ops)

    # Page 2: transformations and clipping.
    ops = ["q 1 0 0 1 306 560 cm"]
    for i in range(36):
        ops.append("q %s %s %s %s 0 0 cm %s %s %s rg 0 0 0 RG 0.5 w %s B Q" % (
            num(math.cos(i * math.pi / 18)), num(math.sin(i * math.pi / 18)),
            num(-math.sin(i * math.pi / 18)), num(math.cos(i * math.pi / 18)),
            num(i / 36), num(1 - i / 36), 0.6, circle(110, 0, 30)))
    ops.append("Q q %s W n" % circle(306, 220, 150))
    for i in range(40):
        ops.append("%s %s %s rg %d 60 8 320 re f" % (num(i / 40), 0.3, num(1 - i / 40),
                                                     150 + i * 8))
    ops.append("Q q 0.5 0 0 0.5 40 40 cm 0 g 4 w 10 10 m 200 300 50 -100 400 200 c S Q")
    pages.append(ops)

    # Page 3: shadings and patterns.
    fn = {"FunctionType": 2, "Domain": [0, 1], "C0": [0.9, 0.2, 0.1], "C1": [0.1, 0.3, 0.9],
          "N": 1}
    axial = w.add({"ShadingType": 2, "ColorSpace": Name("DeviceRGB"),
                   "Coords": [60, 0, 550, 0], "Function": fn, "Extend": [True, True]})
    radial = w.add({"ShadingType": 3, "ColorSpace": Name("DeviceRGB"),
                    "Coords": [306, 250, 10, 306, 250, 150], "Function": fn,
                    "Extend": [False, True]})
    tile = w.add(Stream({"Type": Name("Pattern"), "PatternType": 1, "PaintType": 1,
                         "TilingType": 1, "BBox": [0, 0, 20, 20], "XStep": 20, "YStep": 20,
                         "Resources": {}},
                        "0.2 0.6 0.3 rg 0 0 10 10 re f 0.9 0.9 0.3 rg 10 10 10 10 re f"))
    shade_pattern = w.add({"PatternType": 2, "Shading": axial})
    ops = ["q 60 500 490 200 re W n /Sh1 sh Q",
           "q 60 80 490 380 re W n /Sh2 sh Q",
           "/Pattern cs /P1 scn 80 520 200 160 re f",
           "/P2 scn %s f" % star(420, 600, 80)]
    pages.append((ops, {"Shading": {"Sh1": axial, "Sh2": radial},
                        "Pattern": {"P1": tile, "P2": shade_pattern}}))

    # Page 4: transparency and one form XObject drawn many times.
    half = w.add({"Type": Name("ExtGState"), "ca": 0.5, "CA": 0.5})
    multiply = w.add({"Type": Name("ExtGState"), "ca": 0.7, "BM": Name("Multiply")})
    logo = w.add(Stream({"Type": Name("XObject"), "Subtype": Name("Form"),
                         "BBox": [0, 0, 40, 40], "Resources": {}},
                        "0.1 0.4 0.8 rg %s f 1 g 12 12 16 16 re f 0.8 0.1 0.1 RG 2 w "
                        "0 0 m 40 40 l S" % circle(20, 20, 18)))
    ops = ["q /GS1 gs"]
    for i, (r, g, b) in enumerate([(1, 0, 0), (0, 1, 0), (0, 0, 1)]):
        ops.append("%d %d %d rg %s f" % (r, g, b, circle(230 + i * 70, 600 - (i % 2) * 60, 90)))
    ops.append("Q q /GS2 gs 0.9 0.7 0.1 rg 100 420 400 60 re f 0.2 0.8 0.8 rg 300 380 60 "
               "140 re f Q")
    for i in range(50):
        s = 0.5 + (i % 5) * 0.25
        ops.append("q %s 0 0 %s %d %d cm /X1 Do Q" % (num(s), num(s), 40 + (i % 10) * 54,
                                                      60 + (i // 10) * 60))
    pages.append((ops, {"ExtGState": {"GS1": half, "GS2": multiply}, "XObject": {"X1": logo}}))

    refs = []
    for page in pages:
        ops, res = page if isinstance(page, tuple) else (page, {})
        content = w.add(Stream({}, "\n".join(ops)))
        refs.append(w.add({"Type": Name("Page"), "Parent": pages_ref,
                           "MediaBox": [0, 0, 612, 792], "Resources": res, "Contents": content}))
    return w.output(*finish(w, refs, pages_ref, title="Vector graphics"))


def images():
    w = Writer()
    pages_ref = w.reserve()
    # RGB: a gradient with rings.
    width, height = 320, 240
    rgb = bytearray()
    for y in range(height):
        for x in range(width):
            ring = int(math.hypot(x - 160, y - 120)) // 12 % 2
            rgb += bytes([x * 255 // width, y * 255 // height, 200 if ring else 60])
    img_rgb = w.add(Stream({"Type": Name("XObject"), "Subtype": Name("Image"), "Width": width,
                            "Height": height, "ColorSpace": Name("DeviceRGB"),
                            "BitsPerComponent": 8}, rgb))
    gray = bytes((x ^ y) & 0xFF for y in range(128) for x in range(128))
    img_gray = w.add(Stream({"Type": Name("XObject"), "Subtype": Name("Image"), "Width": 128,
                             "Height": 128, "ColorSpace": Name("DeviceGray"),
                             "BitsPerComponent": 8}, gray))
    cmyk = bytearray()
    for y in range(100):
        for x in range(100):
            cmyk += bytes([x * 2, y * 2, (x + y), 255 if (x // 10 + y // 10) % 7 == 0 else 0])
    img_cmyk = w.add(Stream({"Type": Name("XObject"), "Subtype": Name("Image"), "Width": 100,
                             "Height": 100, "ColorSpace": Name("DeviceCMYK"),
                             "BitsPerComponent": 8}, cmyk))
    palette = "".join("%02X%02X%02X" % (i * 60 % 256, 255 - i * 40, i * 25) for i in range(6))
    indexed = bytes((x // 16 + y // 16) % 6 for y in range(96) for x in range(96))
    img_indexed = w.add(Stream({"Type": Name("XObject"), "Subtype": Name("Image"), "Width": 96,
                                "Height": 96, "BitsPerComponent": 8,
                                "ColorSpace": [Name("Indexed"), Name("DeviceRGB"), 5,
                                               Raw("<%s>" % palette)]}, indexed))
    # A 1-bit stencil: a checkerboard of 8-pixel squares, 64 x 64.
    mask = bytearray()
    for y in range(64):
        for xb in range(8):
            mask.append(0xFF if (xb + y // 8) % 2 else 0x00)
    img_mask = w.add(Stream({"Type": Name("XObject"), "Subtype": Name("Image"), "Width": 64,
                             "Height": 64, "ImageMask": True, "BitsPerComponent": 1}, mask))
    alpha = bytes(min(255, int(math.hypot(x - 64, y - 64) * 4)) for y in range(128)
                  for x in range(128))
    smask = w.add(Stream({"Type": Name("XObject"), "Subtype": Name("Image"), "Width": 128,
                          "Height": 128, "ColorSpace": Name("DeviceGray"),
                          "BitsPerComponent": 8}, alpha))
    img_soft = w.add(Stream({"Type": Name("XObject"), "Subtype": Name("Image"), "Width": 128,
                             "Height": 128, "ColorSpace": Name("DeviceGray"),
                             "BitsPerComponent": 8, "SMask": smask}, gray))
    inline = "".join("%02X%02X%02X" % (x * 16, y * 16, 128) for y in range(16) for x in range(16))
    pages = [
        (["q 480 0 0 360 66 380 cm /Im1 Do Q", "q 200 0 0 200 66 120 cm /Im2 Do Q",
          "q 128 0 0 128 320 160 cm /Im2 Do Q"],
         {"Im1": img_rgb, "Im2": img_gray}),
        (["q 250 0 0 250 50 480 cm /Im3 Do Q", "q 200 0 0 200 340 500 cm /Im4 Do Q",
          "0.8 0.1 0.3 rg q 240 0 0 240 60 160 cm /Im5 Do Q",
          "0.2 0.5 0.9 rg 320 150 250 260 re f q 250 0 0 250 320 150 cm /Im6 Do Q"],
         {"Im3": img_cmyk, "Im4": img_indexed, "Im5": img_mask, "Im6": img_soft}),
        (["q 300 0 0 300 150 300 cm BI /W 16 /H 16 /BPC 8 /CS /RGB /F /AHx ID\n%s>\nEI Q"
          % inline, "q 100 0 0 100 40 40 cm /Im1 Do Q"],
         {"Im1": img_rgb}),
    ]
    refs = []
    for ops, xobjects in pages:
        content = w.add(Stream({}, "\n".join(ops)))
        refs.append(w.add({"Type": Name("Page"), "Parent": pages_ref,
                           "MediaBox": [0, 0, 612, 792], "Resources": {"XObject": xobjects},
                           "Contents": content}))
    return w.output(*finish(w, refs, pages_ref, title="Images"))


def form_fields():
    w = Writer()
    pages_ref = w.reserve()
    page = w.reserve()
    helv = std_font(w, "Helvetica")
    zadb = w.add({"Type": Name("Font"), "Subtype": Name("Type1"),
                  "BaseFont": Name("ZapfDingbats")})
    fields, annots = [], []
    labels = ["BT /F1 16 Tf 54 740 Td (Visit form) Tj ET", "BT /F1 10 Tf"]

    def widget(extra, rect):
        d = {"Type": Name("Annot"), "Subtype": Name("Widget"), "Rect": rect, "P": page,
             "F": 4, "MK": {"BC": [0], "BG": [0.95]}, "BS": {"W": 1, "S": Name("S")}}
        d.update(extra)
        return d

    rows = [("Subject", {"FT": Name("Tx"), "V": "LMV-017"}),
            ("Initials", {"FT": Name("Tx"), "V": "AM", "MaxLen": 3}),
            ("Weight (kg)", {"FT": Name("Tx"), "V": "72.5", "Q": 2}),
            ("Notes", {"FT": Name("Tx"), "Ff": 4096, "V": "Seen at the site.\rNo change."}),
            ("Visit", {"FT": Name("Ch"), "Ff": 131072, "V": "Week 4",
                       "Opt": ["Screening", "Baseline", "Week 4", "Week 8"]}),
            ("Arm", {"FT": Name("Ch"), "V": "B", "Opt": ["A", "B", "C", "D"]})]
    y = 690
    for i, (text, entries) in enumerate(rows):
        high = 50 if entries.get("Ff") == 4096 or (entries["FT"] == "Ch" and "Ff" not in entries) \
            else 20
        labels.append("1 0 0 1 54 %d Tm (%s) Tj" % (y + 6, text))
        entries = dict(entries, T="f%d" % i, DA="/Helv 10 Tf 0 g")
        ref = w.add(widget(entries, [180, y + 20 - high, 420, y + 20]))
        fields.append(ref)
        annots.append(ref)
        y -= high + 16
    for i, text in enumerate(["Consent signed", "Fasting"]):
        labels.append("1 0 0 1 54 %d Tm (%s) Tj" % (y + 6, text))
        ref = w.add(widget({"FT": Name("Btn"), "T": "c%d" % i, "V": Name("Yes" if i == 0 else "Off"),
                            "AS": Name("Yes" if i == 0 else "Off"), "DA": "/ZaDb 0 Tf 0 g",
                            "MK": {"BC": [0], "BG": [1], "CA": "4"}}, [180, y, 198, y + 18]))
        fields.append(ref)
        annots.append(ref)
        y -= 30
    radio = w.reserve()
    kids = []
    labels.append("1 0 0 1 54 %d Tm (Sex) Tj" % (y + 6))
    for i, state in enumerate(["Female", "Male", "Other"]):
        ref = w.add(widget({"Parent": radio, "AS": Name("Male" if state == "Male" else "Off"),
                            "MK": {"BC": [0], "BG": [1], "CA": "l"}, "DA": "/ZaDb 0 Tf 0 g"},
                           [180 + i * 80, y, 198 + i * 80, y + 18]))
        labels.append("1 0 0 1 %d %d Tm (%s) Tj" % (202 + i * 80, y + 6, state))
        kids.append(ref)
        annots.append(ref)
    w.put(radio, {"FT": Name("Btn"), "Ff": 49152, "T": "sex", "V": Name("Male"), "Kids": kids})
    fields.append(radio)
    y -= 50
    labels.append("ET")
    for i, (sub, extra) in enumerate([("Text", {"Name": Name("Comment"), "Open": False}),
                                      ("Square", {"IC": [1, 1, 0.6]}),
                                      ("Circle", {"IC": [0.8, 1, 0.8]}),
                                      ("Line", {"L": [380, y - 40, 540, y + 30]})]):
        annots.append(w.add({"Type": Name("Annot"), "Subtype": Name(sub), "F": 4,
                             "Rect": [60 + i * 120, y - 40, 160 + i * 120, y + 30],
                             "C": [0.8, 0.1, 0.1], "Contents": "Monitor note %d" % (i + 1),
                             "T": "Monitor", "P": page, **extra}))
    content = w.add(Stream({}, "\n".join(labels)))
    w.put(page, {"Type": Name("Page"), "Parent": pages_ref, "MediaBox": [0, 0, 612, 792],
                 "Resources": {"Font": {"F1": helv}}, "Contents": content, "Annots": annots})
    acro = {"Fields": fields, "NeedAppearances": True, "DA": "/Helv 10 Tf 0 g",
            "DR": {"Font": {"Helv": helv, "ZaDb": zadb}}}
    return w.output(*finish(w, [page], pages_ref, {"AcroForm": acro}, title="Form fields"))


def report_objstm():
    w = Writer()
    pages_ref = w.reserve()
    outlines = w.reserve()
    fonts = {"F1": std_font(w, "Helvetica"), "F2": std_font(w, "Helvetica-Bold"),
             "F3": std_font(w, "Times-Roman")}
    resources = w.add({"Font": fonts})
    rng = Rng(1966)
    pages, items = [], []
    for p in range(40):
        ops = ["BT /F2 14 Tf 54 750 Td (Listing of vital signs, page %d) Tj ET" % (p + 1),
               "0.5 w 0.6 g"]
        for r in range(0, 36, 2):
            ops.append("54 %d 504 16 re f" % (700 - r * 18))
        ops.append("0 G 0 g")
        for c in range(7):
            ops.append("%d 70 m %d 720 l S" % (54 + c * 84, 54 + c * 84))
        ops.append("BT /F1 8 Tf")
        for r in range(36):
            cells = ["%03d-%03d" % (p, r), "W%d" % rng.next(12), str(90 + rng.next(80)),
                     str(50 + rng.next(50)), str(50 + rng.next(60)),
                     "%d.%d" % (36 + rng.next(3), rng.next(10))]
            for c, cell in enumerate(cells):
                ops.append("1 0 0 1 %d %d Tm (%s) Tj" % (58 + c * 84, 704 - r * 18, cell))
        ops.append("ET BT /F3 9 Tf 54 50 Td (%s) Tj ET" % sentence(rng, 12).replace("é", "e")
                   .replace("ï", "i").replace("à", "a"))
        content = w.add(Stream({}, "\n".join(ops)))
        page = w.add({"Type": Name("Page"), "Parent": pages_ref, "MediaBox": [0, 0, 612, 792],
                      "Resources": resources, "Contents": content})
        pages.append(page)
        items.append(w.reserve())
    for i, item in enumerate(items):
        entry = {"Title": "Page %d" % (i + 1), "Parent": outlines,
                 "Dest": [pages[i], Name("XYZ"), 0, 792, 0]}
        if i > 0:
            entry["Prev"] = items[i - 1]
        if i + 1 < len(items):
            entry["Next"] = items[i + 1]
        w.put(item, entry)
    w.put(outlines, {"Type": Name("Outlines"), "First": items[0], "Last": items[-1],
                     "Count": len(items)})
    root, info = finish(w, pages, pages_ref, {"Outlines": outlines,
                                              "PageMode": Name("UseOutlines")},
                        title="Report in object streams")
    return w.output_compact(root, info)


def sample_form():
    path = os.path.join(HERE, "..", "tools", "gen_sample_form.py")
    loader = importlib.machinery.SourceFileLoader("gen_sample_form", path)
    module = types.ModuleType(loader.name)
    loader.exec_module(module)
    return module.build()


FILES = [("text-fonts.pdf", text_fonts), ("vector-art.pdf", vector_art),
         ("images.pdf", images), ("form-fields.pdf", form_fields),
         ("report-objstm.pdf", report_objstm), ("sample-crf.pdf", sample_form)]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, make in FILES:
        data = make()
        # Written beside and renamed, so a reader never sees half a file.
        path = os.path.join(folder, name)
        with open(path + ".tmp", "wb") as out:
            out.write(data)
        os.replace(path + ".tmp", path)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the project's sample case report form: three pages with text,
check box, radio, combo box, list box, date and signature fields holding
values, a body-mass index computed by a calculate script, and markup
annotations (note, free text, highlight, square, ink). Every widget and
annotation carries its appearance stream, so any viewer shows the same form.
The output depends on nothing but this script: the same bytes on every run.

    gen_sample_form.py out.pdf
"""
import hashlib
import sys

PAGE_W, PAGE_H = 612, 792


class Name(str):
    pass


class Ref:
    def __init__(self, num):
        self.num = num


class Stream:
    def __init__(self, entries, data):
        self.entries = entries
        self.data = data.encode("latin-1") if isinstance(data, str) else data


def num(x):
    if isinstance(x, int):
        return str(x)
    text = ("%.3f" % x).rstrip("0").rstrip(".")
    return "0" if text in ("", "-0") else text


def text_string(s):
    out = s.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")
    return "(" + out.replace("\r", "\\r").replace("\n", "\\n") + ")"


def serialize(v):
    if isinstance(v, Ref):
        return "%d 0 R" % v.num
    if isinstance(v, Name):
        return "/" + v
    if isinstance(v, bool):
        return "true" if v else "false"
    if isinstance(v, (int, float)):
        return num(v)
    if isinstance(v, str):
        return text_string(v)
    if isinstance(v, list):
        return "[" + " ".join(serialize(x) for x in v) + "]"
    if isinstance(v, dict):
        return "<< " + " ".join("/%s %s" % (k, serialize(x)) for k, x in v.items()) + " >>"
    raise TypeError(type(v))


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

    def output(self, root, info):
        out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
        offsets = []
        for i, value in enumerate(self.objects, 1):
            offsets.append(len(out))
            out += b"%d 0 obj\n" % i
            if isinstance(value, Stream):
                entries = dict(value.entries, Length=len(value.data))
                out += serialize(entries).encode("latin-1") + b"\nstream\n"
                out += value.data + b"\nendstream"
            else:
                out += serialize(value).encode("latin-1")
            out += b"\nendobj\n"
        # The file identifier comes from the content, so it stays the same
        # from run to run.
        ident = hashlib.md5(bytes(out)).hexdigest().upper()
        xref = len(out)
        out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(offsets) + 1)
        for off in offsets:
            out += b"%010d 00000 n \n" % off
        out += b"trailer\n<< /Size %d /Root %d 0 R /Info %d 0 R /ID [<%s> <%s>] >>\n" % (
            len(offsets) + 1, root.num, info.num, ident.encode(), ident.encode())
        out += b"startxref\n%d\n%%%%EOF\n" % xref
        return bytes(out)


# Helvetica's advance widths (per 1000 units) for the printable ASCII range,
# to centre and right-align text in appearance streams.
HELV_WIDTHS = [
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278,
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556,
    1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778,
    667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556,
    333, 556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556,
    556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584]


def text_width(s, size):
    return sum(HELV_WIDTHS[ord(c) - 32] if 32 <= ord(c) < 127 else 556 for c in s) * size / 1000


def baseline(height, size):
    # Centres Helvetica's cap height and descender in the box.
    return height / 2 - 0.2555 * size


def circle(cx, cy, r):
    k = 0.5523 * r
    return ("%s %s m %s %s %s %s %s %s c %s %s %s %s %s %s c "
            "%s %s %s %s %s %s c %s %s %s %s %s %s c h" % tuple(num(v) for v in (
                cx + r, cy,
                cx + r, cy + k, cx + k, cy + r, cx, cy + r,
                cx - k, cy + r, cx - r, cy + k, cx - r, cy,
                cx - r, cy - k, cx - k, cy - r, cx, cy - r,
                cx + k, cy - r, cx + r, cy - k, cx + r, cy)))


class Form:
    FONT_SIZE = 10

    def __init__(self):
        self.w = Writer()
        self.helv = self.w.add({"Type": Name("Font"), "Subtype": Name("Type1"),
                                "BaseFont": Name("Helvetica"),
                                "Encoding": Name("WinAnsiEncoding")})
        self.helv_bold = self.w.add({"Type": Name("Font"), "Subtype": Name("Type1"),
                                     "BaseFont": Name("Helvetica-Bold"),
                                     "Encoding": Name("WinAnsiEncoding")})
        self.zadb = self.w.add({"Type": Name("Font"), "Subtype": Name("Type1"),
                                "BaseFont": Name("ZapfDingbats")})
        self.fields = []
        self.calc_order = []
        self.pages = []

    # -- appearance streams --------------------------------------------------

    def xobject(self, width, height, content, fonts=None, extra=None):
        entries = {"Type": Name("XObject"), "Subtype": Name("Form"),
                   "BBox": [0, 0, width, height]}
        resources = {}
        if fonts:
            resources["Font"] = fonts
        if extra:
            resources.update(extra)
        if resources:
            entries["Resources"] = resources
        return self.w.add(Stream(entries, content))

    @staticmethod
    def frame(width, height):
        return ("1 g 0 0 %s %s re f 0.45 G 1 w 0.5 0.5 %s %s re S\n" %
                (num(width), num(height), num(width - 1), num(height - 1)))

    def text_ap(self, width, height, lines, align=0, multiline=False):
        size = self.FONT_SIZE
        parts = [self.frame(width, height), "/Tx BMC q 1 1 %s %s re W n BT /Helv %d Tf 0 g\n" %
                 (num(width - 2), num(height - 2), size)]
        if not multiline:
            y = baseline(height, size)
            x = 2 if align == 0 else width - 2 - text_width(lines[0], size)
            parts.append("%s %s Td %s Tj\n" % (num(x), num(y), text_string(lines[0])))
        else:
            leading = size * 1.15
            parts.append("%s TL 2 %s Td\n" % (num(leading), num(height - 2 - size)))
            for line in lines:
                parts.append("%s Tj T*\n" % text_string(line))
        parts.append("ET Q EMC")
        return self.xobject(width, height, "".join(parts), {"Helv": self.helv})

    def check_ap(self, width, height, on):
        content = self.frame(width, height)
        if on:
            size = height * 0.8
            glyph_w = 0.846 * size  # ZapfDingbats "4", the check mark
            content += "q BT /ZaDb %s Tf 0 g %s %s Td (4) Tj ET Q" % (
                num(size), num((width - glyph_w) / 2), num(height * 0.22))
        return self.xobject(width, height, content, {"ZaDb": self.zadb})

    def radio_ap(self, size, on):
        r = size / 2
        content = "1 g %s f 0.45 G 1 w %s S\n" % (circle(r, r, r - 0.5), circle(r, r, r - 0.5))
        if on:
            content += "0 g %s f" % circle(r, r, r * 0.45)
        return self.xobject(size, size, content)

    def list_ap(self, width, height, options, selected):
        size = self.FONT_SIZE
        row = size * 1.15
        parts = [self.frame(width, height), "/Tx BMC q 1 1 %s %s re W n\n" %
                 (num(width - 2), num(height - 2))]
        for i, option in enumerate(options):
            top = height - 1 - i * row
            if option in selected:
                parts.append("0.6 0.75 0.95 rg 1 %s %s %s re f\n" %
                             (num(top - row), num(width - 2), num(row)))
            parts.append("BT /Helv %d Tf 0 g 2 %s Td %s Tj ET\n" %
                         (size, num(top - row + 0.26 * size), text_string(option)))
        parts.append("Q EMC")
        return self.xobject(width, height, "".join(parts), {"Helv": self.helv})

    def signature_ap(self, width, height):
        content = ("0.96 0.97 1 rg 0 0 %s %s re f 0.45 G 1 w 0.5 0.5 %s %s re S\n"
                   "0.6 G 0.5 w 8 12 m %s 12 l S\n"
                   "BT /Helv 8 Tf 0.5 g 8 3 Td (Sign here) Tj ET" %
                   (num(width), num(height), num(width - 1), num(height - 1), num(width - 8)))
        return self.xobject(width, height, content, {"Helv": self.helv})

    # -- fields ---------------------------------------------------------------

    def group(self, name):
        ref = self.w.reserve()
        node = {"T": name, "Kids": []}
        self.w.put(ref, node)
        self.fields.append(ref)
        return ref, node

    def widget(self, page, rect, extra):
        entry = {"Type": Name("Annot"), "Subtype": Name("Widget"), "Rect": rect,
                 "F": 4, "P": page["ref"]}
        entry.update(extra)
        ref = self.w.add(entry)
        page["annots"].append(ref)
        return ref

    def terminal(self, parent, page, rect, entries, ap):
        node = self.w.objects[parent[0].num - 1]
        ref = self.widget(page, rect, dict(entries, Parent=parent[0],
                                           AP={"N": ap},
                                           MK={"BC": [0.45, 0.45, 0.45], "BG": [1, 1, 1]}))
        node["Kids"].append(ref)
        return ref

    def text_field(self, parent, page, name, rect, value, flags=0, script=None, align=0):
        width, height = rect[2] - rect[0], rect[3] - rect[1]
        entries = {"T": name, "FT": Name("Tx"), "V": value,
                   "DA": "/Helv %d Tf 0 g" % self.FONT_SIZE}
        if flags:
            entries["Ff"] = flags
        if align:
            entries["Q"] = align
        if script:
            entries["AA"] = script
        # A multiline field's text runs from the top, line by line.
        lines = value.split("\n") if flags & 4096 else [value]
        ap = self.text_ap(width, height, lines, align, bool(flags & 4096))
        return self.terminal(parent, page, rect, entries, ap)

    def check_field(self, parent, page, name, rect, on):
        width, height = rect[2] - rect[0], rect[3] - rect[1]
        state = Name("Yes") if on else Name("Off")
        entries = {"T": name, "FT": Name("Btn"), "V": state, "AS": state,
                   "DA": "/ZaDb 0 Tf 0 g"}
        ap = {"Yes": self.check_ap(width, height, True), "Off": self.check_ap(width, height, False)}
        ref = self.terminal(parent, page, rect, entries, ap)
        self.w.objects[ref.num - 1]["MK"]["CA"] = "4"
        return ref

    def radio_field(self, parent, page, name, choices, value):
        # Radio flag with no-toggle-to-off: one choice always stays chosen.
        ref = self.w.reserve()
        field = {"T": name, "FT": Name("Btn"), "Ff": 49152, "Parent": parent[0],
                 "V": Name(value), "Kids": []}
        self.w.put(ref, field)
        self.w.objects[parent[0].num - 1]["Kids"].append(ref)
        for state, rect in choices:
            size = rect[2] - rect[0]
            kid = self.widget(page, rect, {
                "Parent": ref, "AS": Name(state if state == value else "Off"),
                "MK": {"BC": [0.45, 0.45, 0.45], "BG": [1, 1, 1], "CA": "l"},
                "DA": "/ZaDb 0 Tf 0 g",
                "AP": {"N": {state: self.radio_ap(size, True), "Off": self.radio_ap(size, False)}}})
            field["Kids"].append(kid)
        return ref

    def combo_field(self, parent, page, name, rect, options, value):
        width, height = rect[2] - rect[0], rect[3] - rect[1]
        entries = {"T": name, "FT": Name("Ch"), "Ff": 131072, "Opt": options, "V": value,
                   "DA": "/Helv %d Tf 0 g" % self.FONT_SIZE}
        return self.terminal(parent, page, rect, entries, self.text_ap(width, height, [value]))

    def list_field(self, parent, page, name, rect, options, values):
        width, height = rect[2] - rect[0], rect[3] - rect[1]
        entries = {"T": name, "FT": Name("Ch"), "Ff": 2097152, "Opt": options, "V": values,
                   "I": [options.index(v) for v in values],
                   "DA": "/Helv %d Tf 0 g" % self.FONT_SIZE}
        return self.terminal(parent, page, rect, entries,
                             self.list_ap(width, height, options, values))

    def signature_field(self, parent, page, name, rect):
        width, height = rect[2] - rect[0], rect[3] - rect[1]
        entries = {"T": name, "FT": Name("Sig")}
        return self.terminal(parent, page, rect, entries, self.signature_ap(width, height))

    # -- markup annotations -------------------------------------------------

    def markup(self, page, subtype, rect, entries, ap):
        base = {"Type": Name("Annot"), "Subtype": Name(subtype), "Rect": rect, "F": 4,
                "P": page["ref"], "T": "Monitor", "M": "D:20240305093000Z"}
        base.update(entries)
        base["AP"] = {"N": ap}
        ref = self.w.add(base)
        page["annots"].append(ref)
        return ref

    def note(self, page, x, y, text):
        # A sticky note: a folded yellow sheet with three lines of writing.
        content = ("1 0.85 0.3 rg 0.35 0.3 0.1 RG 1 w 0.5 0.5 m 0.5 19.5 l 19.5 19.5 l "
                   "19.5 5.5 l 14.5 0.5 l h B\n14.5 0.5 m 14.5 5.5 l 19.5 5.5 l S\n"
                   "0.6 w 4 15 m 16 15 l 4 11.5 m 16 11.5 l 4 8 m 12 8 l S")
        ap = self.xobject(20, 20, content)
        return self.markup(page, "Text", [x, y, x + 20, y + 20],
                           {"Contents": text, "Name": Name("Note"), "C": [1, 0.85, 0.3]}, ap)

    def free_text(self, page, rect, text):
        width, height = rect[2] - rect[0], rect[3] - rect[1]
        content = ("1 1 0.88 rg 0.8 0.2 0.1 RG 1 w 0.5 0.5 %s %s re B\n"
                   "BT /Helv 9 Tf 0.8 0.2 0.1 rg 11 TL 4 %s Td %s Tj ET" %
                   (num(width - 1), num(height - 1), num(height - 12), text_string(text)))
        ap = self.xobject(width, height, content, {"Helv": self.helv})
        return self.markup(page, "FreeText", rect, {
            "Contents": text, "DA": "/Helv 9 Tf 0.8 0.2 0.1 rg", "C": [1, 1, 0.88],
            "BS": {"W": 1}}, ap)

    def highlight(self, page, x0, y0, x1, y1, text):
        width, height = x1 - x0, y1 - y0
        ap = self.xobject(width, height, "/GS0 gs 1 0.93 0.2 rg 0 0 %s %s re f" %
                          (num(width), num(height)),
                          extra={"ExtGState": {"GS0": {"Type": Name("ExtGState"),
                                                       "BM": Name("Multiply")}}})
        return self.markup(page, "Highlight", [x0, y0, x1, y1], {
            "Contents": text, "C": [1, 0.93, 0.2],
            "QuadPoints": [x0, y1, x1, y1, x0, y0, x1, y0]}, ap)

    def square(self, page, rect, text):
        width, height = rect[2] - rect[0], rect[3] - rect[1]
        ap = self.xobject(width, height, "0.85 0.1 0.1 RG 1.5 w 0.75 0.75 %s %s re S" %
                          (num(width - 1.5), num(height - 1.5)))
        return self.markup(page, "Square", rect, {
            "Contents": text, "C": [0.85, 0.1, 0.1], "BS": {"W": 1.5}}, ap)

    def ink(self, page, strokes, text):
        xs = [p for s in strokes for p in s[0::2]]
        ys = [p for s in strokes for p in s[1::2]]
        rect = [min(xs) - 2, min(ys) - 2, max(xs) + 2, max(ys) + 2]
        width, height = rect[2] - rect[0], rect[3] - rect[1]
        path = []
        for s in strokes:
            pts = [(s[i] - rect[0], s[i + 1] - rect[1]) for i in range(0, len(s), 2)]
            path.append("%s %s m " % (num(pts[0][0]), num(pts[0][1])) +
                        " ".join("%s %s l" % (num(x), num(y)) for x, y in pts[1:]))
        ap = self.xobject(width, height, "0.1 0.25 0.8 RG 1.5 w 1 J 1 j " + " ".join(path) + " S")
        return self.markup(page, "Ink", rect, {
            "Contents": text, "C": [0.1, 0.25, 0.8], "BS": {"W": 1.5}, "InkList": strokes}, ap)

    # -- pages ----------------------------------------------------------------

    def new_page(self):
        page = {"ref": self.w.reserve(), "annots": [], "content": []}
        self.pages.append(page)
        return page

    def finish(self):
        pages_ref = self.w.reserve()
        count = len(self.pages)
        for n, page in enumerate(self.pages, 1):
            footer = ("BT /F1 8 Tf 0.4 g 54 36 Td (Lumivo sample form  -  study LMV-001  -  "
                      "not for clinical use) Tj ET\nBT /F1 8 Tf 0.4 g 520 36 Td "
                      "(Page %d of %d) Tj ET\n" % (n, count))
            contents = self.w.add(Stream({}, "".join(page["content"]) + footer))
            self.w.put(page["ref"], {
                "Type": Name("Page"), "Parent": pages_ref, "MediaBox": [0, 0, PAGE_W, PAGE_H],
                "Resources": {"Font": {"F1": self.helv, "F2": self.helv_bold}},
                "Contents": contents, "Annots": page["annots"]})
        self.w.put(pages_ref, {"Type": Name("Pages"), "Count": count,
                               "Kids": [p["ref"] for p in self.pages]})
        acroform = {"Fields": self.fields, "CO": self.calc_order,
                    "DR": {"Font": {"Helv": self.helv, "ZaDb": self.zadb}},
                    "DA": "/Helv 0 Tf 0 g"}
        root = self.w.add({"Type": Name("Catalog"), "Pages": pages_ref, "AcroForm": acroform,
                           "PageMode": Name("UseNone")})
        info = self.w.add({"Title": "Sample case report form (study LMV-001)",
                           "Author": "Lumivo", "Creator": "gen_sample_form.py",
                           "Producer": "Lumivo"})
        return self.w.output(root, info)


def js(code):
    return {"S": Name("JavaScript"), "JS": code}


DATE_SCRIPT = {"F": js('AFDate_FormatEx("yyyy-mm-dd");'),
               "K": js('AFDate_KeystrokeEx("yyyy-mm-dd");')}


def number_script(decimals):
    # The reader's AFNumber_Format only tells what the field holds (a number
    # of so many decimals): it leaves the value as typed. The script itself
    # shows the decimals, so that 80 typed in the weight reads 80.0.
    fmt = ("AFNumber_Format(%d, 0, 0, 0, \"\", true);\n"
           "if (event.value !== \"\" && !isNaN(event.value))\n"
           "  event.value = util.printf(\"%%.%df\", Number(event.value));" % (decimals, decimals))
    return {"F": js(fmt),
            "K": js("AFNumber_Keystroke(%d, 0, 0, 0, \"\", true);" % decimals)}


def heading(page, y, text):
    page["content"].append(
        "0.2 0.35 0.6 rg 54 %s 504 1.5 re f BT /F2 12 Tf 0.2 0.35 0.6 rg 54 %s Td %s Tj ET\n" %
        (num(y - 6), num(y), text_string(text)))


def label(page, y, text, x=54):
    page["content"].append("BT /F1 10 Tf 0 g %s %s Td %s Tj ET\n" %
                           (num(x), num(y), text_string(text)))


def title(page, text, subtitle):
    page["content"].append(
        "0.2 0.35 0.6 rg 0 742 612 50 re f BT /F2 18 Tf 1 g 54 760 Td %s Tj ET\n"
        "BT /F1 10 Tf 1 g 54 748 Td %s Tj ET\n" % (text_string(text), text_string(subtitle)))


def build():
    f = Form()
    row_h = 20
    x = 230

    # Page 1: the subject.
    p1 = f.new_page()
    title(p1, "Case report form: screening visit", "Study LMV-001  -  Site 04  -  Visit 1")
    demo = f.group("demographics")
    heading(p1, 700, "1. Subject")
    rows = [("Subject number", 670), ("Site", 640), ("Date of birth (yyyy-mm-dd)", 610),
            ("Sex", 580), ("Informed consent signed", 550)]
    for text, y in rows:
        label(p1, y + 6, text)
    f.text_field(demo, p1, "subject_id", [x, 670, x + 200, 670 + row_h], "LMV-001-017", flags=0)
    f.combo_field(demo, p1, "site", [x, 640, x + 200, 640 + row_h],
                  ["Berlin", "Boston", "Lyon", "Osaka"], "Lyon")
    f.text_field(demo, p1, "birth_date", [x, 610, x + 120, 610 + row_h], "1978-04-12",
                 script=DATE_SCRIPT)
    f.radio_field(demo, p1, "sex", [("female", [x, 582, x + 14, 596]),
                                    ("male", [x + 90, 582, x + 104, 596])], "female")
    label(p1, 586, "Female", x + 20)
    label(p1, 586, "Male", x + 110)
    f.check_field(demo, p1, "consent", [x, 551, x + 16, 567], True)
    heading(p1, 500, "2. Medical history")
    label(p1, 476, "Relevant conditions")
    f.text_field(demo, p1, "history", [x, 410, x + 300, 490],
                 "Seasonal allergy (since 2010)\nAppendectomy 1995", flags=4096)
    f.note(p1, x + 310, 470, "Please confirm the year of the appendectomy with the subject.")
    f.free_text(p1, [54, 330, 360, 370], "Source documents checked on 2024-03-05.")

    # Page 2: the visit's measurements.
    p2 = f.new_page()
    title(p2, "Case report form: vital signs", "Study LMV-001  -  Subject LMV-001-017")
    visit = f.group("visit")
    heading(p2, 700, "3. Vital signs")
    rows = [("Visit date (yyyy-mm-dd)", 670), ("Weight (kg)", 640), ("Height (cm)", 610),
            ("Body-mass index (kg/m2, computed)", 580), ("Current smoker", 550)]
    for text, y in rows:
        label(p2, y + 6, text)
    f.text_field(visit, p2, "date", [x, 670, x + 120, 670 + row_h], "2024-03-04",
                 script=DATE_SCRIPT)
    weight, height = 72.5, 178
    f.text_field(visit, p2, "weight", [x, 640, x + 80, 640 + row_h], "72.5", align=2,
                 script=number_script(1))
    f.text_field(visit, p2, "height", [x, 610, x + 80, 610 + row_h], "178", align=2,
                 script=number_script(0))
    bmi = "%.1f" % (weight / (height / 100.0) ** 2)
    calc = ('var w = this.getField("visit.weight").value;\n'
            'var h = this.getField("visit.height").value / 100;\n'
            'event.value = (w > 0 && h > 0) ? util.printf("%.1f", w / (h * h)) : "";')
    bmi_ref = f.text_field(visit, p2, "bmi", [x, 580, x + 80, 580 + row_h], bmi, flags=1,
                           align=2, script=dict(number_script(1), C=js(calc)))
    f.calc_order.append(bmi_ref)
    f.check_field(visit, p2, "smoker", [x, 551, x + 16, 567], False)
    heading(p2, 500, "4. Adverse events since the last visit")
    label(p2, 476, "Events (choose all that apply)")
    events = ["Dizziness", "Fatigue", "Headache", "Nausea", "Rash"]
    f.list_field(visit, p2, "events", [x, 410, x + 160, 410 + 5 * 11.5 + 2], events,
                 ["Fatigue", "Headache"])
    label(p2, 380, "Headache on day 2 resolved without treatment.")
    f.highlight(p2, 52, 376, 54 + text_width("Headache on day 2 resolved without treatment.",
                                             10) + 2, 390, "Check against the diary.")
    f.square(p2, [x - 4, 406, x + 164, 474], "Query: onset date of the fatigue?")

    # Page 3: the investigator's sign-off.
    p3 = f.new_page()
    title(p3, "Case report form: sign-off", "Study LMV-001  -  Subject LMV-001-017")
    sign = f.group("signoff")
    heading(p3, 700, "5. Investigator statement")
    label(p3, 676, "I confirm that the data on this form are complete and correct.")
    rows = [("Investigator", 640), ("Comments", 600), ("Signature", 520), ("Date signed", 480)]
    for text, y in rows:
        label(p3, y + 6, text)
    f.text_field(sign, p3, "investigator", [x, 640, x + 200, 640 + row_h], "Dr. A. Moreau")
    f.text_field(sign, p3, "comments", [x, 560, x + 300, 616], "No deviations.", flags=4096)
    f.signature_field(sign, p3, "signature", [x, 510, x + 200, 550])
    f.text_field(sign, p3, "date", [x, 480, x + 120, 480 + row_h], "", script=DATE_SCRIPT)
    f.ink(p3, [[x + 230, 520, x + 240, 536, x + 250, 518, x + 262, 534, x + 274, 520],
               [x + 226, 512, x + 280, 512]], "Initials of the monitor")
    return f.finish()


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    data = build()
    with open(sys.argv[1], "wb") as out:
        out.write(data)


if __name__ == "__main__":
    main()

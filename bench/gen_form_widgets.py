#!/usr/bin/env python3
"""Writes form files without appearance streams, the same bytes every run.

    gen_form_widgets.py OUT.pdf            every widget kind at MK R 0, 90,
                                           180 and 270 and in each border
                                           style (two pages per rotation)
    gen_form_widgets.py OUT.pdf --count N  N text, check-box and choice
                                           widgets, 50 to a page
    gen_form_widgets.py OUT.pdf --values   prints each shown value of the
                                           first form, one a line, instead

The first form's widgets carry distinct values, so that a text extractor
can find each one: text "T<r><s>", comb "<r><s>789", password "abcde"
(shown as "*****"), combo label "Label<r><s>", list item "Beta<r><s>",
button caption "B<mode><r><s>", where r is the rotation's index and s the
border style's. NeedAppearances is true, so other tools make appearances
from the same file.
"""
import sys

STYLES = ["S", "D", "B", "I", "U"]
ROTATIONS = [0, 90, 180, 270]
CELL = 76
SIZE = 66


def pdf_string(text):
    return "(" + text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)") + ")"


class writer:
    def __init__(self):
        self.objects = []

    def add(self, body):
        self.objects.append(body)
        return len(self.objects)

    def set(self, num, body):
        self.objects[num - 1] = body

    def reserve(self):
        return self.add(None)

    def bytes(self, root):
        out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
        offsets = []
        for i, body in enumerate(self.objects, 1):
            offsets.append(len(out))
            out += ("%d 0 obj\n%s\nendobj\n" % (i, body)).encode("latin-1")
        xref = len(out)
        out += ("xref\n0 %d\n0000000000 65535 f \n" % (len(self.objects) + 1)).encode()
        for offset in offsets:
            out += ("%010d 00000 n \n" % offset).encode()
        out += ("trailer\n<< /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" %
                (len(self.objects) + 1, root, xref)).encode()
        return bytes(out)


def widget_common(rect, page, rotation, style, width):
    mk = "/MK << /R %d /BG [0.92 0.92 1] /BC [0 0 0.6] %%s >>" % rotation
    return ("/Type /Annot /Subtype /Widget /Rect [%g %g %g %g] /P %d 0 R /F 4 "
            "/BS << /W %d /S /%s >> " % (rect + (page, width, style))), mk


def kinds(r, s):
    """(name, field entries, MK extra, widget extra, shown values) per row."""
    tag = "%d%d" % (r, s)
    rows = [
        ("tx", "/FT /Tx /V (T%s) /DA (/Helv 9 Tf 0 0 0.5 rg)" % tag, "", "", ["T" + tag]),
        ("comb", "/FT /Tx /Ff 25165824 /MaxLen 5 /V (%s789) /DA (/Helv 0 Tf 0 g)" % tag, "", "",
         [tag + "789"]),
        ("pw", "/FT /Tx /Ff 8192 /V (abcde) /DA (/Helv 9 Tf 0 g)", "", "", ["*****"]),
        ("combo", "/FT /Ch /Ff 131072 /Opt [[(ex) (Label%s)] [(ey) (Other)]] /V (ex) "
         "/DA (/Helv 8 Tf 0 g)" % tag, "", "", ["Label" + tag]),
        ("list", "/FT /Ch /Opt [(Alpha) (Beta%s) (Gamma)] /V (Beta%s) /I [1] "
         "/DA (/Helv 8 Tf 0 g)" % (tag, tag), "", "", ["Beta" + tag]),
    ]
    for mark in ["", "8", "H", "l", "n", "u"]:
        ca = "/CA (%s)" % mark if mark else ""
        rows.append(("cb" + (mark or "x"), "/FT /Btn /V /Yes", ca, "/AS /Yes", []))
    for mark in ["", "4", "n"]:
        ca = "/CA (%s)" % mark if mark else ""
        rows.append(("rb" + (mark or "x"), "/FT /Btn /Ff 49152 /V /Yes", ca, "/AS /Yes", []))
    for mode in ["N", "I", "O", "P", "T"]:
        caption = "B%s%s" % (mode, tag)
        rows.append(("pb" + mode, "/FT /Btn /Ff 65536 /DA (/Helv 8 Tf 0 g)",
                     "/CA (%s)" % caption, "/H /%s" % mode, [caption]))
    rows.append(("sig", "/FT /Sig", "", "", []))
    return rows


def every_kind(values_only):
    w = writer()
    catalog = w.reserve()
    pages_num = w.reserve()
    helv = w.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
                 "/Encoding /WinAnsiEncoding >>")
    fields, page_refs, shown = [], [], []
    per_page = 10
    for ri, rotation in enumerate(ROTATIONS):
        rows = kinds(ri, 0)
        for half in range(0, len(rows), per_page):
            page = w.reserve()
            page_refs.append(page)
            annots = []
            for row in range(half, min(half + per_page, len(rows))):
                for si, style in enumerate(STYLES):
                    name, entries, mk_extra, widget_extra, values = kinds(ri, si)[row]
                    x = 20 + si * (CELL + 20)
                    y = 792 - 20 - (row - half + 1) * CELL
                    rect = (x, y, x + SIZE, y + SIZE)
                    common, mk = widget_common(rect, page, rotation, style, 1 + si % 2)
                    num = w.add("<< %s %s %s /T (%s_r%d_%s) %s >>" %
                                (common, mk % mk_extra, widget_extra, name, rotation, style,
                                 entries))
                    annots.append(num)
                    fields.append(num)
                    shown.extend(values)
            w.set(page, "<< /Type /Page /Parent %d 0 R /MediaBox [0 0 612 792] "
                        "/Annots [%s] >>" % (pages_num, " ".join("%d 0 R" % a for a in annots)))
    w.set(pages_num, "<< /Type /Pages /Kids [%s] /Count %d >>" %
          (" ".join("%d 0 R" % p for p in page_refs), len(page_refs)))
    w.set(catalog, "<< /Type /Catalog /Pages %d 0 R /AcroForm << /Fields [%s] "
                   "/NeedAppearances true /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv %d 0 R >> >> "
                   ">> >>" % (pages_num, " ".join("%d 0 R" % f for f in fields), helv))
    if values_only:
        return "\n".join(shown) + "\n"
    return w.bytes(catalog)


def many(count):
    w = writer()
    catalog = w.reserve()
    pages_num = w.reserve()
    helv = w.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
                 "/Encoding /WinAnsiEncoding >>")
    fields, page_refs = [], []
    per_page = 50
    for start in range(0, count, per_page):
        page = w.reserve()
        page_refs.append(page)
        annots = []
        for i in range(start, min(start + per_page, count)):
            k = i - start
            x, y = 20 + (k % 5) * 115, 740 - (k // 5) * 72
            rect = "%d %d %d %d" % (x, y, x + 100, y + 24)
            common = ("/Type /Annot /Subtype /Widget /Rect [%s] /P %d 0 R /F 4 "
                      "/MK << /BG [0.92 0.92 1] /BC [0 0 0.6] >> /T (f%d) " % (rect, page, i))
            kind = i % 4
            if kind == 0 or kind == 3:
                body = "/FT /Tx /V (Value %d) /DA (/Helv 9 Tf 0 g)" % i
            elif kind == 1:
                rect = "%d %d %d %d" % (x, y, x + 20, y + 20)
                common = common.replace("/Rect [%d %d %d %d]" % (x, y, x + 100, y + 24),
                                        "/Rect [%s]" % rect)
                body = "/FT /Btn /V /Yes /AS /Yes"
            else:
                body = ("/FT /Ch /Ff 131072 /Opt [(One) (Two %d) (Three)] /V (Two %d) "
                        "/DA (/Helv 9 Tf 0 g)" % (i, i))
            num = w.add("<< %s %s >>" % (common, body))
            annots.append(num)
            fields.append(num)
        w.set(page, "<< /Type /Page /Parent %d 0 R /MediaBox [0 0 612 792] /Annots [%s] >>" %
              (pages_num, " ".join("%d 0 R" % a for a in annots)))
    w.set(pages_num, "<< /Type /Pages /Kids [%s] /Count %d >>" %
          (" ".join("%d 0 R" % p for p in page_refs), len(page_refs)))
    w.set(catalog, "<< /Type /Catalog /Pages %d 0 R /AcroForm << /Fields [%s] "
                   "/NeedAppearances true /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv %d 0 R >> >> "
                   ">> >>" % (pages_num, " ".join("%d 0 R" % f for f in fields), helv))
    return w.bytes(catalog)


def main(argv):
    if len(argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    if len(argv) == 4 and argv[2] == "--count":
        data = many(int(argv[3]))
    elif len(argv) == 3 and argv[2] == "--values":
        sys.stdout.write(every_kind(True))
        return 0
    elif len(argv) == 2:
        data = every_kind(False)
    else:
        sys.stderr.write(__doc__)
        return 2
    with open(argv[1], "wb") as f:
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

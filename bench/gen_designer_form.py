#!/usr/bin/env python3
"""A designer template for the field-list benchmark: PAGES pages of five
widgets each (text fields, a radio group with one button per page, check
boxes, combo boxes), rows with jittered positions so rows cluster."""
import sys

pages = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
out = sys.argv[1]
objs = {}
n = [0]


def new(body=None):
    n[0] += 1
    if body is not None:
        objs[n[0]] = body
    return n[0]


catalog, pages_obj, font, ap = new(), new(), new(), new()
objs[font] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"
objs[ap] = "<< /Length 0 >>\nstream\n\nendstream"
radio = new()
radio_kids = []
fields = [radio]
page_refs = []
for p in range(pages):
    page = new()
    page_refs.append(page)
    annots = []
    for i in range(5):
        y = 700 - i * 60 - (p * 7 + i * 3) % 9
        x = 50 + (p * 11 + i * 5) % 13
        rect = "[%d %d %d %d]" % (x, y, x + 120, y + 20)
        common = "/Type /Annot /Subtype /Widget /P %d 0 R /Rect %s /DA (/Helv 10 Tf 0 g)" % (page, rect)
        if i == 2:
            w = new("<< %s /Parent %d 0 R /AP << /N << /p%d %d 0 R /Off %d 0 R >> >> /AS /Off >>"
                    % (common, radio, p, ap, ap))
            radio_kids.append(w)
        elif i == 3:
            w = new("<< %s /FT /Btn /T (chk%d) /AP << /N << /On %d 0 R /Off %d 0 R >> >> /AS /Off >>"
                    % (common, p, ap, ap))
            fields.append(w)
        elif i == 4:
            w = new("<< %s /FT /Ch /Ff 131072 /T (cmb%d) /Opt [(a) (b)] >>" % (common, p))
            fields.append(w)
        else:
            w = new("<< %s /FT /Tx /T (txt%d_%d) >>" % (common, p, i))
            fields.append(w)
        annots.append(w)
    objs[page] = ("<< /Type /Page /Parent %d 0 R /MediaBox [0 0 612 792] /Annots [%s] >>"
                  % (pages_obj, " ".join("%d 0 R" % a for a in annots)))
objs[radio] = "<< /FT /Btn /Ff 49152 /T (radio) /Kids [%s] >>" % " ".join("%d 0 R" % k for k in radio_kids)
objs[pages_obj] = "<< /Type /Pages /Count %d /Kids [%s] >>" % (pages, " ".join("%d 0 R" % r for r in page_refs))
objs[catalog] = ("<< /Type /Catalog /Pages %d 0 R /AcroForm << /Fields [%s] /DA (/Helv 0 Tf 0 g) "
                 "/DR << /Font << /Helv %d 0 R >> >> >> >>"
                 % (pages_obj, " ".join("%d 0 R" % f for f in fields), font))
data = bytearray(b"%PDF-1.4\n")
offsets = []
for i in range(1, n[0] + 1):
    offsets.append(len(data))
    data += b"%d 0 obj\n%s\nendobj\n" % (i, objs[i].encode())
xref = len(data)
data += b"xref\n0 %d\n0000000000 65535 f \n" % (n[0] + 1)
for o in offsets:
    data += b"%010d 00000 n \n" % o
data += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (n[0] + 1, xref)
open(out, "wb").write(data)

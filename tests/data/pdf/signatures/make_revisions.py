#!/usr/bin/env python3
"""Writes signed-looking PDF files with incremental revisions, for the
revision-attack detector's tests and benchmark.

    make_revisions.py CASE OUT.pdf      one of the cases below
    make_revisions.py chain N OUT.pdf   N revisions, one signature each

The signatures are placeholders (ByteRange and Contents only): the files
exercise the structure the detector reads, not cryptography.
"""
import sys

HEADER = b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n"


def sig_value(byte_range):
    return ("<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.detached "
            "/ByteRange [%s] /Contents <3082000102> >>" % byte_range)


def sig_field(name, value):
    return ("<< /FT /Sig /T (%s) /Type /Annot /Subtype /Widget /Rect [0 0 0 0] /P 3 0 R /F 132 "
            "/V %d 0 R >>" % (name, value))


class Writer:
    def __init__(self):
        self.data = bytearray(HEADER)
        self.last_xref = None
        self.size = 1

    def revision(self, objects, prev_override=None, broken_startxref=False):
        """objects: list of (number, body); a number may repeat. Writes
        them, a cross-reference section for the last definition of each
        number, the trailer and %%EOF."""
        offsets = {}
        for num, body in objects:
            offsets[num] = len(self.data)
            self.data += b"%d 0 obj\n%s\nendobj\n" % (num, body.encode("latin-1"))
            self.size = max(self.size, num + 1)
        xref = len(self.data)
        out = b"xref\n"
        if self.last_xref is None:
            out += b"0 1\n0000000000 65535 f \n"
        for num in sorted(offsets):
            out += b"%d 1\n%010d 00000 n \n" % (num, offsets[num])
        trailer = "<< /Size %d /Root 1 0 R" % self.size
        prev = self.last_xref if prev_override is None else prev_override
        if prev is not None:
            trailer += " /Prev %d" % prev
        trailer += " >>"
        self.data += out + b"trailer\n" + trailer.encode() + b"\n"
        start = xref + 7 if broken_startxref else xref
        self.data += b"startxref\n%d\n%%%%EOF\n" % start
        self.last_xref = xref


def base(w, sigflags="/SigFlags 3", fields="[4 0 R]", extra=()):
    objs = [
        (1, "<< /Type /Catalog /Pages 2 0 R /AcroForm 5 0 R >>"),
        (2, "<< /Type /Pages /Count 1 /Kids [3 0 R] >>"),
        (3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [4 0 R] >>"),
        (4, sig_field("S1", 6)),
        (5, "<< /Fields %s %s >>" % (fields, sigflags)),
        (6, sig_value("0 100 300 50")),
    ]
    w.revision(objs + list(extra))


def second(w, body, sigflags="/SigFlags 3", fields="[4 0 R 7 0 R]", **kw):
    """A second revision adding field 7 and the objects of body in order."""
    w.revision([(7, sig_field("S2", 8)), (5, "<< /Fields %s %s >>" % (fields, sigflags))] + body,
               **kw)


def make(case, path, n=0):
    w = Writer()
    filler = "<< /Filler true >>"
    equal_a, equal_b = sig_value("0 100 300 50"), sig_value("0 120 400 30")
    unequal = sig_value("0 120 400 31")
    if case == "attack":
        base(w)
        second(w, [(8, equal_a), (9, filler), (9, filler), (10, equal_b)])
    elif case == "unequal":
        base(w)
        second(w, [(8, equal_a), (9, filler), (9, filler), (10, unequal)])
    elif case == "repeat-outside":
        base(w)
        second(w, [(9, filler), (9, filler), (8, equal_a), (10, equal_b), (11, filler),
                   (11, filler)])
    elif case == "no-repeat":
        base(w)
        second(w, [(8, equal_a), (9, filler), (10, equal_b)])
    elif case == "three":
        # s1 and s3 have equal sums, s2 another; the repeat lies between s1
        # and s2, so only the pair (s1, s2) is suspicious and it differs.
        base(w)
        second(w, [(8, equal_a), (9, filler), (9, filler), (10, unequal), (11, equal_b)])
    elif case == "rebuilt":
        base(w)
        second(w, [(8, equal_a), (9, filler), (9, filler), (10, equal_b)], broken_startxref=True)
    elif case == "broken-prev":
        base(w)
        second(w, [(8, equal_a), (9, filler), (9, filler), (10, equal_b)], prev_override=99999999)
    elif case == "no-sigflags":
        base(w, sigflags="")
        second(w, [(8, equal_a), (9, filler), (9, filler), (10, equal_b)], sigflags="")
    elif case == "no-sigflags-clean":
        base(w, sigflags="")
        second(w, [(8, sig_value("0 900 1200 40"))], sigflags="")
    elif case == "sigflags-2":
        base(w, sigflags="/SigFlags 2")
        second(w, [(8, equal_a), (9, filler), (9, filler), (10, equal_b)], sigflags="/SigFlags 2")
    elif case == "unsigned":
        w.revision([(1, "<< /Type /Catalog /Pages 2 0 R >>"),
                    (2, "<< /Type /Pages /Count 1 /Kids [3 0 R] >>"),
                    (3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>")])
    elif case == "clean":
        base(w)
        second(w, [(8, sig_value("0 900 1200 40"))])
    elif case == "chain":
        base(w)
        fields = ["4 0 R"]
        num = 7
        for i in range(1, n):
            fields.append("%d 0 R" % num)
            w.revision([(num, sig_field("S%d" % (i + 1), num + 1)),
                        (num + 1, sig_value("0 %d %d 40" % (1000 + i, 2000 + i))),
                        (5, "<< /Fields [%s] /SigFlags 3 >>" % " ".join(fields))])
            num += 2
    else:
        raise SystemExit("unknown case " + case)
    with open(path, "wb") as f:
        f.write(bytes(w.data))


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "chain":
        make("chain", sys.argv[3], int(sys.argv[2]))
    elif len(sys.argv) == 3:
        make(sys.argv[1], sys.argv[2])
    else:
        raise SystemExit(__doc__)

#!/usr/bin/env python3
"""Writes a PDF file of N Letter pages of running text: 48 lines of about
70 characters in 10 pt Helvetica per page, one text object per line, under
a classic cross-reference table.

    gen_text_pages.py N out.pdf
"""
import sys

WORDS = ("visit subject dose adverse event baseline screening randomised "
         "placebo follow up laboratory value within normal range reported "
         "investigator site monitor query resolved signed").split()


def main():
    if len(sys.argv) != 3 or not sys.argv[1].isdigit() or int(sys.argv[1]) < 1:
        sys.exit("usage: gen_text_pages.py N out.pdf")
    pages = int(sys.argv[1])
    out = [b"%PDF-1.7\n"]
    offsets = []

    def obj(body):
        offsets.append(sum(len(c) for c in out))
        out.append(b"%d 0 obj\n%s\nendobj\n" % (len(offsets), body))

    obj(b"<< /Type /Catalog /Pages 2 0 R >>")
    kids = b" ".join(b"%d 0 R" % (4 + 2 * i) for i in range(pages))
    obj(b"<< /Type /Pages /Count %d /Kids [%s] >>" % (pages, kids))
    obj(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>")
    n = 0
    for p in range(pages):
        lines = []
        for line in range(48):
            words = []
            while sum(len(w) + 1 for w in words) < 68:
                words.append(WORDS[n % len(WORDS)])
                n += 7
            text = " ".join(words)
            lines.append(b"BT /F1 10 Tf 56 %d Td (%s) Tj ET" % (740 - 14 * line, text.encode()))
        content = b"\n".join(lines)
        obj(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
            b"/Resources << /Font << /F1 3 0 R >> >> /Contents %d 0 R >>" % (5 + 2 * p))
        obj(b"<< /Length %d >>\nstream\n%s\nendstream" % (len(content), content))
    xref = sum(len(c) for c in out)
    out.append(b"xref\n0 %d\n0000000000 65535 f \n" % (len(offsets) + 1))
    out.extend(b"%010d 00000 n \n" % o for o in offsets)
    out.append(b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n"
               % (len(offsets) + 1, xref))
    with open(sys.argv[2], "wb") as f:
        f.write(b"".join(out))


if __name__ == "__main__":
    main()

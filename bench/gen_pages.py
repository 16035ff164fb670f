#!/usr/bin/env python3
"""Writes a PDF file of N pages for the save benchmarks: pages 100 to an
inner node of the page tree, each with its own small content stream and a
shared font, under a classic cross-reference table.

    gen_pages.py N out.pdf
"""
import sys


def main():
    if len(sys.argv) != 3 or not sys.argv[1].isdigit() or int(sys.argv[1]) < 1:
        sys.exit("usage: gen_pages.py N out.pdf")
    pages = int(sys.argv[1])
    inner = (pages + 99) // 100
    first_inner = 4
    first_page = first_inner + inner
    chunks = [b"%PDF-1.7\n"]
    size = len(chunks[0])
    offsets = []

    def obj(body):
        nonlocal size
        offsets.append(size)
        data = b"%d 0 obj\n%s\nendobj\n" % (len(offsets), body)
        chunks.append(data)
        size += len(data)

    obj(b"<< /Type /Catalog /Pages 2 0 R >>")
    kids = b" ".join(b"%d 0 R" % (first_inner + i) for i in range(inner))
    obj(b"<< /Type /Pages /Count %d /Kids [%s] >>" % (pages, kids))
    obj(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
    for i in range(inner):
        count = min(100, pages - i * 100)
        k = b" ".join(b"%d 0 R" % (first_page + 2 * (i * 100 + p)) for p in range(count))
        obj(b"<< /Type /Pages /Parent 2 0 R /Count %d /Kids [%s] >>" % (count, k))
    for p in range(pages):
        obj(b"<< /Type /Page /Parent %d 0 R /MediaBox [0 0 612 792] "
            b"/Resources << /Font << /F1 3 0 R >> >> /Contents %d 0 R >>"
            % (first_inner + p // 100, first_page + 2 * p + 1))
        content = b"BT /F1 12 Tf 72 720 Td (Page %d) Tj ET" % (p + 1)
        obj(b"<< /Length %d >>\nstream\n%s\nendstream" % (len(content), content))
    xref = size
    table = [b"xref\n0 %d\n0000000000 65535 f \n" % (len(offsets) + 1)]
    table += [b"%010d 00000 n \n" % off for off in offsets]
    table.append(b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n"
                 % (len(offsets) + 1, xref))
    with open(sys.argv[2], "wb") as f:
        f.write(b"".join(chunks + table))


main()

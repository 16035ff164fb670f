#!/usr/bin/env python3
"""Writes the verification benchmark's forms: about 10 MB of pages, 200
text fields and 20 signature fields, then signs 1, 5 and 20 of them by
increments (each signature after a filled field, as at a clinical site).

make_bench.py OUTDIR KEY CERT CHAIN
"""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
INCREMENT = os.path.join(HERE, "..", "..", "tests", "reader", "modules", "Signature",
                         "sg_increment.py")


def base(path, pages=40, fields=200, sigs=20):
    objs = []

    def add(body):
        objs.append(body)
        return len(objs)

    catalog = add(None)
    pages_num = add(None)
    font = add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
    page_nums, field_nums, sig_nums, annots = [], [], [], {}
    line = b"BT /F1 6 Tf 10 %d Td (Protocol text line %05d of the case report form.) Tj ET\n"
    for p in range(pages):
        data = b"".join(line % (800 - (i % 130) * 6, i) for i in range(3800))
        content = add(b"<< /Length %d >>\nstream\n" % len(data) + data + b"\nendstream")
        page_nums.append(add(None))
        annots[page_nums[-1]] = []
        objs[page_nums[-1] - 1] = content  # content number, page set later
    for i in range(fields):
        page = page_nums[i % pages]
        n = add(b"<< /Type /Annot /Subtype /Widget /FT /Tx /T (f%d) /Rect [10 %d 100 %d] /P %d 0 R "
                b"/F 4 /DA (/Helv 8 Tf 0 g) >>" % (i, 10 + (i % 50) * 15, 22 + (i % 50) * 15, page))
        field_nums.append(n)
        annots[page].append(n)
    for i in range(sigs):
        page = page_nums[i % pages]
        n = add(b"<< /Type /Annot /Subtype /Widget /FT /Sig /T (s%d) /Rect [0 0 0 0] /P %d 0 R "
                b"/F 4 >>" % (i, page))
        sig_nums.append(n)
        annots[page].append(n)
    for page in page_nums:
        content = objs[page - 1]
        objs[page - 1] = (b"<< /Type /Page /Parent %d 0 R /MediaBox [0 0 612 842] /Resources << "
                          b"/Font << /F1 %d 0 R >> >> /Contents %d 0 R /Annots [%s] >>" % (
                              pages_num, font, content,
                              b" ".join(b"%d 0 R" % a for a in annots[page])))
    objs[pages_num - 1] = b"<< /Type /Pages /Count %d /Kids [%s] >>" % (
        pages, b" ".join(b"%d 0 R" % p for p in page_nums))
    objs[catalog - 1] = (b"<< /Type /Catalog /Pages %d 0 R /AcroForm << /Fields [%s] "
                         b"/DR << /Font << /Helv %d 0 R >> >> /DA (/Helv 0 Tf 0 g) /SigFlags 3 >> >>" % (
                             pages_num, b" ".join(b"%d 0 R" % f for f in field_nums + sig_nums), font))
    out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for i, body in enumerate(objs):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % (i + 1) + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objs) + 1)
    for off in offsets:
        out += b"%010d 00000 n \n" % off
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objs) + 1, xref)
    open(path, "wb").write(out)
    return field_nums, sig_nums


def main(argv):
    outdir, key, cert, chain = argv[1:5]
    os.makedirs(outdir, exist_ok=True)
    path = os.path.join(outdir, "bench0.pdf")
    field_nums, sig_nums = base(path)
    signed = 0
    for target in (1, 5, 20):
        while signed < target:
            nxt = os.path.join(outdir, "tmp%d.pdf" % signed)
            subprocess.run(["python3", INCREMENT, path, nxt, "setkey", str(field_nums[signed]), "/V",
                            "(value %d)" % signed, "sign", str(sig_nums[signed]), "key=" + key,
                            "cert=" + cert, "chain=" + chain], check=True)
            if path != os.path.join(outdir, "bench0.pdf") and not path.endswith(
                    ("bench1.pdf", "bench5.pdf")):
                os.remove(path)
            path = nxt
            signed += 1
        final = os.path.join(outdir, "bench%d.pdf" % target)
        os.replace(path, final)
        path = final


if __name__ == "__main__":
    main(sys.argv)

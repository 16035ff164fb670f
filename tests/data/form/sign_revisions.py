#!/usr/bin/env python3
"""Writes a form PDF in two incremental revisions, each signed by
openssl cms over its byte range: sign_revisions.py OUT CERT KEY.
Both signatures review the field "rv" and carry a DocMDP reference."""
import subprocess, sys, re
out, cert, key = sys.argv[1:4]
PLACE = 8192  # hex digits of Contents

def obj(n, body):
    return b"%d 0 obj\n" % n + body + b"\nendobj\n"

def sigdict(reason, review, docmdp):
    ref = b" /Reference [<< /Type /SigRef /TransformMethod /DocMDP /TransformParams << /P 2 /V /1.2 >> >>]" if docmdp else b""
    return (b"<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.detached "
            b"/ByteRange [0 0000000000 0000000000 0000000000] /Contents <" + b"0" * PLACE + b">"
            b" /Reason (" + reason + b") /M (D:20240102030405Z) /Tabrix << /ReviewVal (" + review + b") >>" + ref + b" >>")

def sign(data, path):
    # Fill the byte range, then the signature over both ranges.
    m = data.rfind(b"/ByteRange [0 0000000000")
    c = data.index(b"/Contents <", m) + len(b"/Contents ")
    a, b = c, c + PLACE + 2
    rng = b"/ByteRange [0 %010d %010d %010d]" % (a, b, len(data) - b)
    data = data[:m] + rng + data[m + len(rng):]
    signed = data[:a] + data[b:]
    open(path + ".in", "wb").write(signed)
    der = subprocess.check_output(["openssl", "cms", "-sign", "-binary", "-outform", "DER", "-nosmimecap",
                                   "-signer", cert, "-inkey", key, "-in", path + ".in"])
    hexsig = der.hex().encode().ljust(PLACE, b"0")
    return data[:a + 1] + hexsig + data[b - 1:]

def xref(offsets, start, prev=None, size=None):
    s = b"xref\n"
    for n in sorted(offsets):
        s += b"%d 1\n%010d 00000 n \n" % (n, offsets[n])
    t = b"trailer\n<< /Size %d /Root 1 0 R /ID [<0A0B> <0C0D>]" % size
    if prev is not None:
        t += b" /Prev %d" % prev
    return s + t + b" >>\nstartxref\n%d\n%%%%EOF\n" % start

data = b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n"
objs = {
    1: b"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 5 0 R] /SigFlags 3 >> /Perms << /DocMDP 6 0 R >> >>",
    2: b"<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
    3: b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [4 0 R 5 0 R] >>",
    4: b"<< /Type /Annot /Subtype /Widget /FT /Tx /T (rv) /V (own) /Rect [10 150 90 170] >>",
    5: b"<< /Type /Annot /Subtype /Widget /FT /Sig /T (s1) /V 6 0 R /Rect [0 0 0 0] /Tabrix << /REVIEW 4 0 R >> /Lock << /Action /Include /Fields [(rv)] >> >>",
    6: sigdict(b"first", b"v1", True),
}
offsets = {}
for n in sorted(objs):
    offsets[n] = len(data)
    data += obj(n, objs[n])
start = len(data)
data += b"xref\n0 7\n0000000000 65535 f \n" + b"".join(b"%010d 00000 n \n" % offsets[n] for n in range(1, 7))
data += b"trailer\n<< /Size 7 /Root 1 0 R /ID [<0A0B> <0C0D>] >>\nstartxref\n%d\n%%%%EOF\n" % start
data = sign(data, out)
prev = start
objs2 = {
    1: b"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 5 0 R 7 0 R] /SigFlags 3 >> /Perms << /DocMDP 6 0 R >> >>",
    3: b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [4 0 R 5 0 R 7 0 R] >>",
    7: b"<< /Type /Annot /Subtype /Widget /FT /Sig /T (s2) /V 8 0 R /Rect [0 0 0 0] /Tabrix << /REVIEW 4 0 R >> >>",
    8: sigdict(b"second", b"v2", True),
}
offsets = {}
for n in sorted(objs2):
    offsets[n] = len(data)
    data += obj(n, objs2[n])
start = len(data)
data += xref(offsets, start, prev, 9)
data = sign(data, out)
open(out, "wb").write(data)

#!/usr/bin/env python3
"""Writes a one-page PDF with one embedded file "data.bin" of SIZE bytes.

    attach_fixture.py OUT.pdf SIZE [flate|plain] [damage|short]

The file's bytes are a fixed pseudo-random pattern that compresses to about
three quarters; `flate` stores it FlateDecode-compressed. `damage` spoils
the compressed data part-way through, `short` cuts them off half-way (flate
only), so that decoding fails there. Also writes OUT.pdf.bin, the file's
own bytes, for comparing an extraction.
"""
import sys
import zlib


def payload(size):
    # Half the bytes repeat, half vary: neither trivial nor incompressible.
    block = bytearray()
    x = 12345
    for i in range(65536):
        x = (x * 1103515245 + 12345) & 0x7FFFFFFF
        block.append((x >> 16) & 0xFF if i % 2 else 0x41 + i % 7)
    reps = size // len(block) + 1
    return (bytes(block) * reps)[:size]


def main():
    out, size = sys.argv[1], int(sys.argv[2])
    mode = sys.argv[3] if len(sys.argv) > 3 else "flate"
    spoil = sys.argv[4] if len(sys.argv) > 4 else ""
    data = payload(size)
    with open(out + ".bin", "wb") as f:
        f.write(data)
    if mode == "flate":
        stored = bytearray(zlib.compress(data, 6))
        if spoil == "short":
            del stored[len(stored) // 2:]
        if spoil == "damage":
            # A run of bad bytes past the middle: the header is fine, the
            # deflate blocks there are not.
            mid = len(stored) // 2
            stored[mid:mid + 64] = b"\xff" * 64
        filt = b" /Filter /FlateDecode"
    else:
        stored = data
        filt = b""
    objs = [
        b"<< /Type /Catalog /Pages 2 0 R /Names << /EmbeddedFiles << /Names [(data.bin) 4 0 R] >> >> >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
        b"<< /Type /Filespec /F (data.bin) /UF (data.bin) /EF << /F 5 0 R >> >>",
    ]
    body = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for i, o in enumerate(objs, 1):
        offsets.append(len(body))
        body += b"%d 0 obj\n" % i + o + b"\nendobj\n"
    offsets.append(len(body))
    body += (b"5 0 obj\n<< /Type /EmbeddedFile /Length %d%s /Params << /Size %d >> >>\nstream\n"
             % (len(stored), filt, size))
    body += stored + b"\nendstream\nendobj\n"
    xref = len(body)
    body += b"xref\n0 6\n0000000000 65535 f \n"
    for off in offsets:
        body += b"%010d 00000 n \n" % off
    body += b"trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % xref
    with open(out, "wb") as f:
        f.write(body)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes filters.pdf: one stream per case of the stream filters (Flate with
PNG and TIFF predictors, LZW with and without early change, ASCIIHex,
ASCII85, RunLength, and chains of them). The decoder tests compare our
decoding of each stream with qpdf's; this script only has to write valid
encodings, which qpdf then checks independently.

Run from this folder: python3 make_filters_pdf.py  (deterministic output)."""
import random
import struct
import zlib

rnd = random.Random(20261213)


# ---------------------------------------------------------------- encoders
def lzw_encode(data, early=1):
    out_bits = []
    width = 9

    def emit(code):
        out_bits.append((code, width))

    table = {bytes([i]): i for i in range(256)}
    next_code = 258
    emit(256)
    w = b""
    for b in data:
        wc = w + bytes([b])
        if wc in table:
            w = wc
            continue
        emit(table[w])
        table[wc] = next_code
        next_code += 1
        if next_code + early == 513:
            width = 10
        elif next_code + early == 1025:
            width = 11
        elif next_code + early == 2049:
            width = 12
        elif next_code + early >= 4094:
            emit(256)
            table = {bytes([i]): i for i in range(256)}
            next_code = 258
            width = 9
        w = bytes([b])
    if w:
        emit(table[w])
    emit(257)
    acc = 0
    nbits = 0
    res = bytearray()
    for code, n in out_bits:
        acc = (acc << n) | code
        nbits += n
        while nbits >= 8:
            nbits -= 8
            res.append((acc >> nbits) & 0xFF)
    if nbits:
        res.append((acc << (8 - nbits)) & 0xFF)
    return bytes(res)


def a85_encode(data):
    out = bytearray()
    for i in range(0, len(data), 4):
        chunk = data[i:i + 4]
        n = len(chunk)
        v = struct.unpack(">I", chunk + b"\0" * (4 - n))[0]
        if n == 4 and v == 0:
            out += b"z"
            continue
        digits = []
        for _ in range(5):
            digits.append(v % 85)
            v //= 85
        digits.reverse()
        out += bytes(d + 33 for d in digits[:n + 1])
        if len(out) % 70 < 5:
            out += b"\n"
    return bytes(out) + b"~>"


def hex_encode(data):
    h = data.hex().upper().encode()
    lines = [h[i:i + 64] for i in range(0, len(h), 64)]
    return b"\n".join(lines) + b">"


def rl_encode(data):
    out = bytearray()
    i = 0
    while i < len(data):
        j = i
        while j < len(data) and j - i < 128 and data[j] == data[i]:
            j += 1
        if j - i >= 2:
            out += bytes([257 - (j - i), data[i]])
            i = j
            continue
        j = i + 1
        while j < len(data) and j - i < 128 and not (j + 1 < len(data) and data[j] == data[j + 1]):
            j += 1
        out += bytes([j - i - 1]) + data[i:j]
        i = j
    return bytes(out) + b"\x80"


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def png_predict(data, colors, bpc, columns, tags):
    row = (colors * bpc * columns + 7) // 8
    bpp = (colors * bpc + 7) // 8
    out = bytearray()
    prev = bytes(row)
    for r in range(0, len(data), row):
        cur = data[r:r + row]
        tag = tags[(r // row) % len(tags)]
        out.append(tag)
        for i, x in enumerate(cur):
            a = cur[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            v = {0: x, 1: x - a, 2: x - b, 3: x - (a + b) // 2, 4: x - paeth(a, b, c)}[tag]
            out.append(v & 0xFF)
        prev = cur
    return bytes(out)


def tiff_predict(data, colors, bpc, columns):
    row = (colors * bpc * columns + 7) // 8
    out = bytearray()
    mask = (1 << bpc) - 1
    for r in range(0, len(data), row):
        cur = data[r:r + row]
        bits = "".join(format(b, "08b") for b in cur)
        n = colors * columns
        samples = [int(bits[k * bpc:(k + 1) * bpc], 2) for k in range(n)]
        diff = samples[:colors] + [(samples[k] - samples[k - colors]) & mask for k in range(colors, n)]
        nb = "".join(format(s, "0%db" % bpc) for s in diff)
        nb += bits[len(nb):]
        out += bytes(int(nb[k:k + 8], 2) for k in range(0, len(nb), 8))
    return bytes(out)


# ---------------------------------------------------------------- data
def gradient(colors, bpc, columns, rows):
    row = (colors * bpc * columns + 7) // 8
    out = bytearray()
    for y in range(rows):
        bits = ""
        for x in range(columns):
            for c in range(colors):
                v = ((x * 7 + y * 3 + c * 50) * (1 << bpc) // 97) % (1 << bpc)
                if rnd.random() < 0.05:
                    v = rnd.randrange(1 << bpc)
                bits += format(v, "0%db" % bpc)
        bits += "0" * (row * 8 - len(bits))
        out += bytes(int(bits[k:k + 8], 2) for k in range(0, len(bits), 8))
    return bytes(out)


text = b"".join(b"Line %d: the quick brown fox jumps over the lazy dog %d times.\n" % (i, i * i)
                for i in range(300))
noise = bytes(rnd.randrange(256) for _ in range(6000))
runs = b"".join(bytes([rnd.randrange(4)]) * rnd.randrange(1, 300) for _ in range(200))

streams = []  # (dict entries, encoded bytes)


def add(filters, encoded, parms=None):
    f = filters[0] if len(filters) == 1 else "[" + " ".join(filters) + "]"
    d = "/Filter " + f
    if parms:
        d += " /DecodeParms " + parms
    streams.append((d, encoded))


# Flate with PNG predictors: tags cycle so every filter type appears.
for colors, bpc, columns in [(1, 8, 37), (3, 8, 20), (4, 8, 9), (1, 16, 12), (3, 16, 7),
                             (1, 1, 75), (1, 2, 30), (1, 4, 33), (2, 4, 5)]:
    raw = gradient(colors, bpc, columns, 24)
    for pred, tags in [(10, [0]), (11, [1]), (12, [2]), (13, [3]), (14, [4]), (15, [0, 1, 2, 3, 4])]:
        enc = zlib.compress(png_predict(raw, colors, bpc, columns, tags))
        add(["/FlateDecode"], enc, "<< /Predictor %d /Colors %d /BitsPerComponent %d /Columns %d >>"
            % (pred, colors, bpc, columns))
# Flate with the TIFF predictor at every PDF depth.
for colors, bpc, columns in [(1, 8, 40), (3, 8, 17), (1, 16, 10), (3, 16, 6), (1, 1, 70), (1, 2, 31),
                             (1, 4, 21), (3, 4, 9), (2, 2, 13)]:
    raw = gradient(colors, bpc, columns, 20)
    enc = zlib.compress(tiff_predict(raw, colors, bpc, columns))
    add(["/FlateDecode"], enc, "<< /Predictor 2 /Colors %d /BitsPerComponent %d /Columns %d >>"
        % (colors, bpc, columns))
# LZW, both early-change settings, long enough to fill and clear the table.
for data in (text, noise, runs):
    add(["/LZWDecode"], lzw_encode(data, 1))
    add(["/LZWDecode"], lzw_encode(data, 0), "<< /EarlyChange 0 >>")
raw = gradient(3, 8, 25, 30)
add(["/LZWDecode"], lzw_encode(png_predict(raw, 3, 8, 25, [4, 2, 1]), 1),
    "<< /Predictor 12 /Colors 3 /Columns 25 >>")
add(["/LZWDecode"], lzw_encode(tiff_predict(raw, 3, 8, 25), 0),
    "<< /Predictor 2 /Colors 3 /Columns 25 /EarlyChange 0 >>")
# The ASCII filters, run-length and chains.
add(["/ASCIIHexDecode"], hex_encode(noise[:500]))
add(["/ASCII85Decode"], a85_encode(noise[:999] + bytes(12)))
add(["/RunLengthDecode"], rl_encode(runs))
add(["/ASCII85Decode", "/FlateDecode"], a85_encode(zlib.compress(text)))
add(["/ASCIIHexDecode", "/LZWDecode"], hex_encode(lzw_encode(text, 1)))
add(["/ASCII85Decode", "/RunLengthDecode", "/FlateDecode"], a85_encode(rl_encode(zlib.compress(runs))))
add(["/FlateDecode", "/RunLengthDecode"], zlib.compress(rl_encode(runs)))
add(["/ASCII85Decode", "/LZWDecode"], a85_encode(lzw_encode(noise, 0)),
    "[null << /EarlyChange 0 >>]")
add(["/AHx", "/Fl"], hex_encode(zlib.compress(text)))

# ---------------------------------------------------------------- the file
objs = [b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [] /Count 0 >>"]
for d, data in streams:
    objs.append(("<< %s /Length %d >>\nstream\n" % (d, len(data))).encode() + data + b"\nendstream")
out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
offsets = []
for i, body in enumerate(objs, 1):
    offsets.append(len(out))
    out += b"%d 0 obj\n" % i + body + b"\nendobj\n"
xref = len(out)
out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objs) + 1)
for off in offsets:
    out += b"%010d 00000 n \n" % off
out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objs) + 1, xref)
with open("filters.pdf", "wb") as f:
    f.write(out)
with open("filters.txt", "w") as f:
    f.write("# object number, then the stream dictionary's filter entries\n")
    for i, (d, _) in enumerate(streams, 3):
        f.write("%d %s\n" % (i, d))

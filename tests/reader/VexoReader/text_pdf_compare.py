#!/usr/bin/env python3
"""Compares a text PDF with its source through qpdf's JSON: the same object
numbers both ways, equal values, and for every stream equal data and
dictionaries (Length, Filter and DecodeParms aside). Streams still coded
with an image filter are compared as coded: the hexadecimal layer of the
text PDF is undone here, and plain leading filters of the source that qpdf
leaves in place (in front of an image filter) are undone here too.
Prints one line per difference; exit status 0 when there is none.
Usage: text_pdf_compare.py SOURCE TEXT_PDF [PASSWORD]"""
import base64
import binascii
import json
import re
import subprocess
import sys
import zlib

SKIP = {"/Length", "/Filter", "/DecodeParms"}
ABBREV = {"/AHx": "/ASCIIHexDecode", "/A85": "/ASCII85Decode", "/Fl": "/FlateDecode",
          "/DCT": "/DCTDecode", "/CCF": "/CCITTFaxDecode", "/RL": "/RunLengthDecode",
          "/LZW": "/LZWDecode"}


def objects(path, password=None):
    cmd = ["qpdf", "--json=2", "--json-key=qpdf", "--json-stream-data=inline",
           "--decode-level=generalized"]
    if password:
        cmd.append("--password=" + password)
    cmd.append(path)
    run = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    found = {}
    for key, value in json.loads(run.stdout)["qpdf"][1].items():
        m = re.match(r"obj:(\d+) \d+ R$", key)
        if m:
            found[int(m.group(1))] = value
    return found


def zero_generations(value):
    # Generations are written as 0; references compare by number.
    return json.loads(re.sub(r'"(\d+) \d+ R"', r'"\1 0 R"', json.dumps(value)))


def same(a, b):
    """Equal values; numbers as the engine keeps them, in single precision
    written with six significant digits."""
    if isinstance(a, bool) or isinstance(b, bool):
        return a == b
    if isinstance(a, (int, float)) and isinstance(b, (int, float)):
        return abs(a - b) <= 1e-5 * max(1.0, abs(a))
    if isinstance(a, dict) and isinstance(b, dict):
        return set(a) == set(b) and all(same(a[k], b[k]) for k in a)
    if isinstance(a, list) and isinstance(b, list):
        return len(a) == len(b) and all(same(x, y) for x, y in zip(a, b))
    return a == b


def difference(a, b, where=""):
    """Where two values part, with both sides there."""
    if isinstance(a, dict) and isinstance(b, dict):
        for key in sorted(set(a) | set(b)):
            if not same(a.get(key), b.get(key)):
                return difference(a.get(key), b.get(key), where + "/" + str(key))
    if isinstance(a, list) and isinstance(b, list) and len(a) == len(b):
        for i, (x, y) in enumerate(zip(a, b)):
            if not same(x, y):
                return difference(x, y, "%s[%d]" % (where, i))
    return "%s: %s / %s" % (where, str(a)[:120], str(b)[:120])


def as_list(value):
    if value is None:
        return []
    return value if isinstance(value, list) else [value]


def undo_hex(data):
    text = re.sub(rb"\s", b"", data)
    if text.endswith(b">"):
        text = text[:-1]
    return binascii.unhexlify(text)


def undo_plain(name, data):
    if name == "/FlateDecode":
        return zlib.decompress(data)
    if name == "/ASCIIHexDecode":
        return undo_hex(data)
    if name == "/ASCII85Decode":
        return base64.a85decode(data.strip(), adobe=data.strip().startswith(b"<~"))
    if name == "/RunLengthDecode":
        out, i = bytearray(), 0
        while i < len(data) and data[i] != 128:
            if data[i] < 128:
                out += data[i + 1:i + 2 + data[i]]
                i += 2 + data[i]
            else:
                out += bytes([data[i + 1]]) * (257 - data[i])
                i += 2
        return bytes(out)
    raise ValueError("cannot undo " + name)


def main():
    source = objects(sys.argv[1], sys.argv[3] if len(sys.argv) > 3 else None)
    ours = objects(sys.argv[2])
    problems = []
    for n in sorted(set(source) - set(ours)):
        problems.append("object %d missing from the text PDF" % n)
    for n in sorted(set(ours) - set(source)):
        problems.append("object %d not in the source" % n)
    for n in sorted(set(source) & set(ours)):
        s, o = zero_generations(source[n]), zero_generations(ours[n])
        if "stream" not in s:
            if not same(s, o):
                problems.append("object %d differs: %s" % (n, difference(s, o)))
            continue
        if "stream" not in o:
            problems.append("object %d is no stream in the text PDF" % n)
            continue
        sd, od = s["stream"]["dict"], o["stream"]["dict"]
        sk = {k: v for k, v in sd.items() if k not in SKIP}
        ok = {k: v for k, v in od.items() if k not in SKIP}
        if not same(sk, ok):
            problems.append("object %d: dictionaries differ: %s" % (n, difference(sk, ok)))
        sdata = base64.b64decode(s["stream"]["data"])
        odata = base64.b64decode(o["stream"]["data"])
        sf = [ABBREV.get(f, f) for f in as_list(sd.get("/Filter"))]
        sp = as_list(sd.get("/DecodeParms")) or [None] * len(sf)
        of = [ABBREV.get(f, f) for f in as_list(od.get("/Filter"))]
        op = as_list(od.get("/DecodeParms")) or [None] * len(of)
        if of:
            if of[0] != "/ASCIIHexDecode":
                problems.append("object %d: filters %s" % (n, of))
                continue
            odata, of, op = undo_hex(odata), of[1:], op[1:]
        try:
            while len(sf) > len(of):
                sdata, sf, sp = undo_plain(sf[0], sdata), sf[1:], sp[1:]
        except Exception as error:  # noqa: BLE001 - reported as a difference
            problems.append("object %d: %s" % (n, error))
            continue
        sp = [p if p != "null" else None for p in sp]
        op = [p if p != "null" else None for p in op]
        if sf != of or sp != op:
            problems.append("object %d: filters %s %s / %s %s" % (n, sf, sp, of, op))
        if sdata != odata:
            problems.append("object %d: stream data differ (%d / %d bytes)"
                            % (n, len(sdata), len(odata)))
    for line in problems:
        print(line)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

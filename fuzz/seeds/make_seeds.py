#!/usr/bin/env python3
"""Writes the fuzz targets' own seeds into fuzz/seeds/<target>/.

usage: make_seeds.py [FOLDER]   (FOLDER: fuzz/seeds beside this script)

Each walker over boxes, segments, markers, chunks, tables or entries gets
small well-formed inputs that reach its loop, and the damaged forms that
once broke one: lengths past the room left, lengths that wrap, counts that
overrun. The bytes are the same on every run; the output is checked in, the
smoke pass runs every target on its folder and scripts/fuzz.sh starts from
it.
"""
import os
import struct
import sys
import zlib

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))


def put(target, name, data):
    folder = os.path.join(ROOT, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


# ---------------------------------------------------------------- JPEG 2000
def box(kind, payload, extended=False):
    if extended:
        return struct.pack(">I4sQ", 1, kind, 16 + len(payload)) + payload
    return struct.pack(">I4s", 8 + len(payload), kind) + payload


def codestream(width=8, height=8):
    # SOC, SIZ (one 8-bit component), COD, QCD, then EOC: enough for the size
    # check and the library's header reader.
    siz = struct.pack(">HIIIIIIIIH", 0, width, height, 0, 0, width, height, 0, 0, 1) + b"\x07\x01\x01"
    cod = b"\x00\x00\x00\x01\x00\x05\x04\x04\x00\x01"
    qcd = b"\x40" + b"\x40" * 16
    return (b"\xff\x4f" + b"\xff\x51" + struct.pack(">H", 2 + len(siz)) + siz + b"\xff\x52" +
            struct.pack(">H", 2 + len(cod)) + cod + b"\xff\x5c" + struct.pack(">H", 2 + len(qcd)) +
            qcd + b"\xff\xd9")


signature = box(b"jP  ", b"\r\n\x87\n")
ftyp = box(b"ftyp", b"jp2 \x00\x00\x00\x00jp2 ")
ihdr = box(b"ihdr", struct.pack(">IIHBBBB", 8, 8, 1, 7, 7, 0, 0))
colr = box(b"colr", b"\x01\x00\x00\x00\x00\x00\x11")
jp2h = box(b"jp2h", ihdr + colr)
put("fuzz_jpx", "codestream.j2k", codestream())
put("fuzz_jpx", "boxes.jp2", signature + ftyp + jp2h + box(b"jp2c", codestream()))
put("fuzz_jpx", "extended-length.jp2",
    signature + box(b"ftyp", b"jp2 \x00\x00\x00\x00jp2 ", True) + jp2h +
    box(b"jp2c", codestream(), True))
# A last box of length 0 reaches to the end of the data.
put("fuzz_jpx", "open-last-box.jp2",
    signature + ftyp + jp2h + struct.pack(">I4s", 0, b"jp2c") + codestream())
put("fuzz_jpx", "wrapping-length.jp2", bytes.fromhex("000000017064ffffffffffffffffffff"))
put("fuzz_jpx", "length-past-end.jp2", signature + struct.pack(">I4s", 0x7FFFFFF0, b"ftyp") + b"jp2 ")

# -------------------------------------------------------------------- JBIG2
def segment(number, kind, data, page=1, referred=(), length=None):
    flags = kind
    head = struct.pack(">IB", number, flags)
    head += bytes([len(referred) << 5]) + bytes(referred)
    head += bytes([page])
    head += struct.pack(">I", len(data) if length is None else length)
    return head + data


def page_info(width=64, height=64):
    return segment(0, 48, struct.pack(">IIIIBH", width, height, 0, 0, 0, 0))


def region_info(width, height, x=0, y=0):
    return struct.pack(">IIIIB", width, height, x, y, 0)


def arith(n, seed):
    out = bytearray()
    state = seed
    for _ in range(n):
        state = (state * 1103515245 + 12345) & 0xFFFFFFFF
        out.append((state >> 16) & 0xFF)
    return bytes(out)


def fuzz_input(page, globals_=b"", organisation=3):
    return bytes([organisation, len(globals_)]) + globals_ + page


end_of_page = segment(9, 49, b"")
# Generic regions of each template, with typical prediction and without.
for template in range(4):
    at = b"\x03\xff\xfd\xff\x02\xfe\xfe\xfe" if template == 0 else b"\x03\xff"
    for tpgdon in (0, 1):
        flags = bytes([(template << 1) | (tpgdon << 3)])
        data = region_info(64, 64) + flags + at + arith(96, template * 2 + tpgdon) + b"\xff\xac"
        put("fuzz_jbig2", "generic-t%d-%d.jb2" % (template, tpgdon),
            fuzz_input(page_info() + segment(1, 38, data) + end_of_page))
# A generic region of unknown length, ended by its marker and row count.
data = region_info(64, 64) + b"\x00" + b"\x03\xff\xfd\xff\x02\xfe\xfe\xfe" + arith(60, 7)
data += b"\xff\xac" + struct.pack(">I", 64)
put("fuzz_jbig2", "generic-open-length.jb2",
    fuzz_input(page_info() + segment(1, 38, data, length=0xFFFFFFFF) + end_of_page))
# A refinement of the page, template 0 and 1, with typical prediction.
for template in (0, 1):
    for tpgron in (0, 1):
        at = b"\xff\xff\xff\xff" if template == 0 else b""
        data = region_info(64, 64) + bytes([template | (tpgron << 1)]) + at + arith(96, 40 + template)
        put("fuzz_jbig2", "refine-t%d-%d.jb2" % (template, tpgron),
            fuzz_input(page_info() + segment(1, 40, data) + end_of_page))
# A symbol dictionary (arithmetic, refinement/aggregation on) and a text
# region that places its symbols.
sd_flags = struct.pack(">H", 0x0002)  # SDREFAGG, templates 0
sd = sd_flags + b"\x03\xff\xfd\xff\x02\xfe\xfe\xfe" + b"\xff\xff\xff\xff" + struct.pack(">II", 4, 4)
sd += arith(120, 99)
text = region_info(64, 64) + struct.pack(">H", 0x0002) + struct.pack(">I", 8) + arith(120, 5)
put("fuzz_jbig2", "symbols-and-text.jb2",
    fuzz_input(page_info() + segment(1, 0, sd, page=1) + segment(2, 6, text, referred=(1,)) +
               end_of_page))
put("fuzz_jbig2", "symbols-as-globals.jb2",
    fuzz_input(page_info() + segment(2, 6, text, referred=(1,)) + end_of_page,
               globals_=segment(1, 0, sd, page=0)))
# Damaged walks: a data length past the end, and one that wraps a 32-bit sum.
put("fuzz_jbig2", "length-past-end.jb2",
    fuzz_input(page_info() + segment(1, 38, region_info(8, 8) + b"\x00", length=0x7FFFFFFF)))
put("fuzz_jbig2", "length-wraps.jb2",
    fuzz_input(page_info() + segment(1, 62, b"x", length=0xFFFFFFF0) + end_of_page))
# The file organisations.
header = b"\x97JB2\r\n\x1a\n"
put("fuzz_jbig2", "file-sequential.jb2",
    fuzz_input(header + b"\x01" + struct.pack(">I", 1) + page_info() + segment(1, 38, region_info(
        64, 64) + b"\x00\x03\xff\xfd\xff\x02\xfe\xfe\xfe" + arith(64, 3)) + end_of_page, organisation=0))

# --------------------------------------------------------------------- JPEG
def marker(code, payload):
    return b"\xff" + bytes([code]) + struct.pack(">H", 2 + len(payload)) + payload


def tiff_ifd(entries, big_endian=False):
    e = ">" if big_endian else "<"
    out = (b"MM\x00\x2a" if big_endian else b"II\x2a\x00") + struct.pack(e + "I", 8)
    out += struct.pack(e + "H", len(entries))
    for tag, kind, count, value in entries:
        out += struct.pack(e + "HHI", tag, kind, count) + value
    return out + struct.pack(e + "I", 0)


def base_jpeg():
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "..", "..", "tests", "data", "codec", "small.jpg"), "rb") as f:
        return f.read()


jpeg = base_jpeg()
exif = tiff_ifd([(282, 5, 1, struct.pack("<I", 26)), (283, 5, 1, struct.pack("<I", 26)),
                 (296, 3, 1, struct.pack("<HH", 2, 0)), (315, 2, 4, b"abc\x00")])
exif += struct.pack("<II", 300, 1)
icc = b"\x00" * 128
pieces = [marker(0xE2, b"ICC_PROFILE\x00" + bytes([i + 1, 2]) + icc[i * 64:(i + 1) * 64]) for i in range(2)]
app3 = bytes([5]) + b"Alice" + b"\x14" + b"2026:01:02 03:04:05\x00"
put("fuzz_jpeg", "segments.jpg",
    jpeg[:2] + marker(0xE1, b"Exif\x00\x00" + exif) + b"".join(pieces) + marker(0xE3, app3) + jpeg[2:])
put("fuzz_jpeg", "exif-offsets-past-end.jpg",
    jpeg[:2] + marker(0xE1, b"Exif\x00\x00" + tiff_ifd([(315, 2, 0x40000000, struct.pack("<I", 0xFFFFFFF0))],
                                                       True)) + jpeg[2:])
put("fuzz_jpeg", "icc-count-mismatch.jpg", jpeg[:2] + pieces[1] + pieces[1] + jpeg[2:])
put("fuzz_jpeg", "app3-count-past-segment.jpg",
    jpeg[:2] + marker(0xE3, bytes([250]) + b"x" * 21) + jpeg[2:])


# ---------------------------------------------------------------------- PNG
def chunk(kind, payload, length=None):
    n = len(payload) if length is None else length
    return struct.pack(">I", n) + kind + payload + struct.pack(">I", zlib.crc32(kind + payload))


ihdr = chunk(b"IHDR", struct.pack(">IIBBBBB", 8, 8, 8, 0, 0, 0, 0))
idat = chunk(b"IDAT", zlib.compress(b"".join(b"\x00" + bytes(range(i, i + 8)) for i in range(8))))
sig = b"\x89PNG\r\n\x1a\n"
put("fuzz_png", "chunks.png",
    sig + ihdr + chunk(b"pHYs", struct.pack(">IIB", 11811, 11811, 1)) +
    chunk(b"tEXt", b"Author\x00Alice") + chunk(b"tEXt", b"Time\x002026:01:02 03:04:05") +
    chunk(b"zTXt", b"Comment\x00\x00" + zlib.compress(b"z" * 64)) + idat + chunk(b"IEND", b""))
put("fuzz_png", "chunk-length-past-end.png", sig + ihdr + chunk(b"tEXt", b"a\x00b", length=0x7FFFFFF0))
put("fuzz_png", "text-chunk-wraps.png", sig + ihdr + chunk(b"tEXt", b"", length=0xFFFFFFFF) + idat)


# ---------------------------------------------------------------------- fonts
def sfnt(tables, version=0x00010000):
    count = len(tables)
    out = struct.pack(">IHHHH", version, count, 16, 0, 0)
    offset = 12 + 16 * count
    body = b""
    for tag, data in tables:
        out += struct.pack(">4sIII", tag, 0, offset + len(body), len(data))
        body += data + b"\x00" * (-len(data) % 4)
    return out + body


def name_table(records):
    strings = b""
    head = struct.pack(">HHH", 0, len(records), 6 + 12 * len(records))
    for platform, encoding, language, name_id, text in records:
        head += struct.pack(">HHHHHH", platform, encoding, language, name_id, len(text), len(strings))
        strings += text
    return head + strings


names = name_table([(1, 0, 0, 1, b"Seed"), (3, 1, 0x409, 1, "Seed".encode("utf-16-be")),
                    (3, 1, 0x409, 4, "Seed Regular".encode("utf-16-be"))])
os2 = struct.pack(">HhHH", 3, 500, 400, 0) + b"\x00" * 88
face = sfnt([(b"OS/2", os2), (b"name", names)])
put("fuzz_font", "tables.ttf", face)
put("fuzz_font", "collection.ttc",
    b"ttcf" + struct.pack(">III", 0x00010000, 2, 20) + struct.pack(">I", 20) + face)
bad_names = struct.pack(">HHH", 0, 1, 18) + struct.pack(">HHHHHH", 3, 1, 0x409, 1, 0xFFFF, 0xFFF0)
put("fuzz_font", "name-past-table.ttf", sfnt([(b"name", bad_names)]))
put("fuzz_font", "table-past-file.ttf",
    struct.pack(">IHHHH", 0x00010000, 1, 16, 0, 0) + struct.pack(">4sIII", b"name", 0, 0xFFFFFFF0, 0x20))
put("fuzz_font", "collection-offset-past-file.ttc",
    b"ttcf" + struct.pack(">III", 0x00010000, 0x10000000, 0xFFFFFFF8))

# ---------------------------------------------------------------------- CMaps
put("fuzz_cmap", "ranges.cmap",
    b"/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Seed def\n"
    b"2 begincodespacerange <00> <80> <8140> <FFFF> endcodespacerange\n"
    b"2 begincidrange <00> <7f> 1 <8140> <817e> 633 endcidrange\n"
    b"1 begincidchar <8180> 700 endcidchar\n"
    b"1 beginnotdefrange <00> <1f> 0 endnotdefrange endcmap CMapName currentdict /CMap defineresource pop end end\n")
put("fuzz_cmap", "tounicode.cmap",
    b"begincmap 1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
    b"2 beginbfchar <0003> <0020> <0011> <D835DC00> endbfchar\n"
    b"2 beginbfrange <0020> <007e> <0020> <0100> <0102> [<0041> <0042> <0043>] endbfrange\n"
    b"endcmap\n")
put("fuzz_cmap", "ranges-past-space.cmap",
    b"1 begincodespacerange <00000000> <FFFFFFFF> endcodespacerange\n"
    b"1 begincidrange <00000000> <FFFFFFFF> 4294967295 endcidrange\n"
    b"1 beginbfrange <0000> <FFFF> <FFFFFFFF> endbfrange\n")

# ------------------------------------------------------------------------ XML
put("fuzz_xml", "namespaces.xml",
    b"<?xml version='1.0' encoding='UTF-8'?>\n<x:xmpmeta xmlns:x='adobe:ns:meta/'>"
    b"<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
    b"<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/' dc:format='application/pdf'>"
    b"<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>T&amp;&#x41;&#66;</rdf:li></rdf:Alt></dc:title>"
    b"</rdf:Description></rdf:RDF></x:xmpmeta>")
put("fuzz_xml", "xfdf.xml",
    b"<?xml version='1.0'?><xfdf xmlns='http://ns.adobe.com/xfdf/' xml:space='preserve'>"
    b"<fields><field name='a'><value>1</value></field><field name='b'><value><![CDATA[<x>]]></value>"
    b"</field></fields><ids original='0A' modified='0B'/></xfdf>")
put("fuzz_xml", "many-attributes.xml",
    b"<r " + b" ".join(b"a%d='%d'" % (i, i) for i in range(300)) + b"/>")
put("fuzz_xml", "odd-name.xml", b"<-\xff:=>")
put("fuzz_xml", "odd-prefix.xml", b"<-\xff:-=>")
put("fuzz_xml", "doctype.xml",
    b"<?xml version='1.0'?><!DOCTYPE r [<!ENTITY e SYSTEM 'file:///etc/passwd'>]><r>&e;</r>")

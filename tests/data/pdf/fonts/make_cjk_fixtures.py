#!/usr/bin/env python3
"""Writes the CJK text fixtures: one-page PDFs whose text is shown with a
subset of Noto Sans CJK SC embedded as a bare CID-keyed CFF (CIDFontType0C),
through Identity-H and Identity-V (with a ToUnicode map, as Adobe-Identity
codes carry no meaning of their own) and through UniGB-UCS2-H and
UniGB-UCS2-V (without one, so text comes from the CMap and the Adobe-GB1
collection).

The subset's glyphs are renamed to the Adobe-GB1 CIDs the UCS-2 CMaps give
their characters, vertical variants included, so one font draws every
fixture right; Identity codes are those CIDs too.

Needs fonts-noto-cjk, poppler-data and fontTools.
Run: python3 make_cjk_fixtures.py OUTDIR
"""
import io
import os
import re
import sys
import zlib

try:
    from fontTools.ttLib import TTFont
except ImportError:  # a Python outside Debian's: use Debian's packages
    sys.path.append('/usr/lib/python3/dist-packages')
    from fontTools.ttLib import TTFont
from fontTools import subset

NOTO = '/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc'
CMAPS = '/usr/share/poppler/cMap/Adobe-GB1/'
FACE = 'NotoSansCJKsc-Regular'

# Two runs of text: "clinical trial form (No. 3)." and "subject, visit".
LINES = ['临床试验表格（第3号）。', '受试者，访视']


def read_cmap(name):
    """Code -> CID of a UCS-2 CMap file, its usecmap parent first."""
    text = open(CMAPS + name, encoding='latin-1').read()
    out = {}
    parent = re.search(r'/(\S+)\s+usecmap', text)
    if parent:
        out.update(read_cmap(parent.group(1)))
    for block in re.findall(r'begincidrange(.*?)endcidrange', text, re.S):
        for lo, hi, cid in re.findall(r'<(\w+)>\s*<(\w+)>\s*(\d+)', block):
            for c in range(int(lo, 16), int(hi, 16) + 1):
                out[c] = int(cid) + c - int(lo, 16)
    for block in re.findall(r'begincidchar(.*?)endcidchar', text, re.S):
        for code, cid in re.findall(r'<(\w+)>\s*(\d+)', block):
            out[int(code, 16)] = int(cid)
    return out


def sc_face():
    for i in range(16):
        font = TTFont(NOTO, fontNumber=i)
        if font['name'].getDebugName(6) == FACE:
            return font
    raise SystemExit('no %s in %s' % (FACE, NOTO))


def vertical_forms(font):
    """Glyph -> its vertical form, from the 'vert' feature."""
    out = {}
    if 'GSUB' not in font:
        return out
    table = font['GSUB'].table
    for record in table.FeatureList.FeatureRecord:
        if record.FeatureTag != 'vert':
            continue
        for index in record.Feature.LookupListIndex:
            lookup = table.LookupList.Lookup[index]
            for sub in lookup.SubTable:
                if lookup.LookupType == 7:
                    sub = sub.ExtSubTable
                out.update(getattr(sub, 'mapping', {}))
    return out


def make_cff(chars, horizontal, vertical):
    """A bare CID-keyed CFF whose glyph for CID horizontal[c] (and
    vertical[c]) draws character c; and each CID's advance."""
    font = sc_face()
    options = subset.Options()
    options.desubroutinize = True
    options.layout_features = ['vert']
    options.notdef_outline = True
    options.name_IDs = []
    sub = subset.Subsetter(options)
    sub.populate(unicodes=[ord(c) for c in chars])
    sub.subset(font)
    best = font.getBestCmap()
    hmtx = font['hmtx'].metrics
    top = font['CFF '].cff.topDictIndex[0]
    strings = top.CharStrings
    old_fd = top.FDSelect.gidArray if hasattr(top, 'FDSelect') else None
    order = font.getGlyphOrder()
    upright = vertical_forms(font)
    # CID -> old glyph name, .notdef as CID 0.
    glyphs = {0: order[0]}
    for c in chars:
        glyph = best[ord(c)]
        glyphs[horizontal[ord(c)]] = glyph
        if vertical[ord(c)] != horizontal[ord(c)]:
            glyphs[vertical[ord(c)]] = upright.get(glyph, glyph)
    names, programs, fds, widths = [], {}, [], {}
    for cid in sorted(glyphs):
        old = glyphs[cid]
        name = '.notdef' if cid == 0 else 'cid%05d' % cid
        names.append(name)
        programs[name] = strings[old]
        if old_fd is not None:
            fds.append(old_fd[order.index(old)])
        widths[cid] = hmtx[old][0]
    top.charset = names
    strings.charStringsAreIndexed = False
    strings.charStrings = programs
    if old_fd is not None:
        top.FDSelect.gidArray = fds
        top.FDSelect.format = 3
    top.CIDCount = max(glyphs) + 1
    top.ROS = ('Adobe', 'GB1', 5)
    font.setGlyphOrder(names)
    out = io.BytesIO()
    font['CFF '].cff.compile(out, font)
    return out.getvalue(), widths


def stream(dict_body, data, compress=False):
    if compress:
        data = zlib.compress(data, 9)
        dict_body += ' /Filter /FlateDecode'
    return (b'<< ' + dict_body.encode() + b' /Length %d >>\nstream\n' % len(data) + data +
            b'\nendstream')


def to_unicode(mapping):
    lines = ['/CIDInit /ProcSet findresource begin', '12 dict begin', 'begincmap',
             '/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def',
             '/CMapName /Adobe-Identity-UCS def', '/CMapType 2 def',
             '1 begincodespacerange', '<0000> <FFFF>', 'endcodespacerange',
             '%d beginbfchar' % len(mapping)]
    for code, u in sorted(mapping.items()):
        lines.append('<%04X> <%04X>' % (code, u))
    lines += ['endbfchar', 'endcmap', 'CMapName currentdict /CMap defineresource pop', 'end',
              'end']
    return ('\n'.join(lines) + '\n').encode()


def write_pdf(path, objects):
    out = b'%PDF-1.7\n%\xe2\xe3\xcf\xd3\n'
    offsets = []
    for i, body in enumerate(objects):
        offsets.append(len(out))
        out += b'%d 0 obj\n' % (i + 1) + body + b'\nendobj\n'
    xref = len(out)
    out += b'xref\n0 %d\n0000000000 65535 f \n' % (len(objects) + 1)
    for off in offsets:
        out += b'%010d 00000 n \n' % off
    out += (b'trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n' %
            (len(objects) + 1, xref))
    with open(path, 'wb') as f:
        f.write(out)


def fixture(path, cmap, vertical, cff, widths, codes_of, tounicode):
    if vertical:
        content = 'BT /F1 20 Tf 240 280 Td <%s> Tj ET\nBT /F1 20 Tf 200 280 Td [<%s>] TJ ET\n'
    else:
        content = 'BT /F1 20 Tf 20 250 Td <%s> Tj ET\nBT /F1 20 Tf 20 220 Td [<%s>] TJ ET\n'
    content %= tuple(''.join('%04X' % codes_of(c) for c in line) for line in LINES)
    identity = cmap.startswith('Identity')
    ordering = 'Identity' if identity else 'GB1'
    supplement = 0 if identity else 5
    w = ' '.join('%d [%d]' % (cid, widths[cid]) for cid in sorted(widths) if cid)
    base = 'VXCJKA+' + FACE
    objects = [
        b'<< /Type /Catalog /Pages 2 0 R >>',
        b'<< /Type /Pages /Count 1 /Kids [3 0 R] >>',
        b'<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 4 0 R '
        b'/Resources << /Font << /F1 5 0 R >> >> >>',
        stream('', content.encode()),
        ('<< /Type /Font /Subtype /Type0 /BaseFont /%s-%s /Encoding /%s '
         '/DescendantFonts [6 0 R]%s >>' % (base, cmap, cmap,
                                            ' /ToUnicode 9 0 R' if tounicode else '')).encode(),
        ('<< /Type /Font /Subtype /CIDFontType0 /BaseFont /%s /CIDSystemInfo << /Registry '
         '(Adobe) /Ordering (%s) /Supplement %d >> /FontDescriptor 7 0 R /DW 1000 /W [%s]%s >>' %
         (base, ordering, supplement, w, ' /DW2 [880 -1000]' if vertical else '')).encode(),
        ('<< /Type /FontDescriptor /FontName /%s /Flags 4 /FontBBox [-1000 -300 3000 1100] '
         '/ItalicAngle 0 /Ascent 880 /Descent -120 /CapHeight 733 /StemV 80 /FontFile3 8 0 R >>'
         % base).encode(),
        stream('/Subtype /CIDFontType0C', cff, compress=True),
    ]
    if tounicode:
        objects.append(stream('', to_unicode(tounicode)))
    write_pdf(path, objects)


def main():
    out = sys.argv[1]
    chars = sorted(set(''.join(LINES)))
    h = read_cmap('UniGB-UCS2-H')
    v = read_cmap('UniGB-UCS2-V')
    cff, widths = make_cff(chars, h, v)
    for name, cmap, vertical in (('identity_h', 'Identity-H', False),
                                 ('identity_v', 'Identity-V', True)):
        table = v if vertical else h
        fixture(os.path.join(out, 'cjk_%s.pdf' % name), cmap, vertical, cff, widths,
                lambda c, t=table: t[ord(c)], {table[ord(c)]: ord(c) for c in chars})
    for name, cmap, vertical in (('unigb_h', 'UniGB-UCS2-H', False),
                                 ('unigb_v', 'UniGB-UCS2-V', True)):
        fixture(os.path.join(out, 'cjk_%s.pdf' % name), cmap, vertical, cff, widths, ord, None)


main()

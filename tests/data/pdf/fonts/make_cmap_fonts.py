#!/usr/bin/env python3
"""Writes small TrueType fonts whose cmap tables hold the subtable cases
of simple fonts' glyph maps: (3,1) Unicode, (3,0) symbol at 0xF000 + c,
(1,0) Mac Roman, (3,0) with (1,0), and none at all.

Glyph i advances 300 + 7 * i units of 1000 per em, so widths read from a
face tell the glyphs apart.

Run: python3 make_cmap_fonts.py OUTDIR
"""
import os
import sys

try:
    from fontTools.fontBuilder import FontBuilder
except ImportError:  # a Python outside Debian's: use Debian's packages
    sys.path.append('/usr/lib/python3/dist-packages')
    from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib.tables._c_m_a_p import CmapSubtable

GLYPHS = ['space', 'gA', 'gB', 'gE', 'gQ', 'ga']

FONTS = {
    'unicode': [(3, 1, {0x20: 'space', 0x41: 'gA', 0x42: 'gB', 0xE9: 'gE',
                        0x2019: 'gQ', 0x61: 'ga'})],
    'symbol': [(3, 0, {0xF020: 'space', 0xF041: 'gA', 0xF042: 'gB',
                       0xF061: 'ga'})],
    'mac': [(1, 0, {0x20: 'space', 0x41: 'gA', 0x8A: 'gE', 0xD5: 'gQ',
                    0x61: 'ga'})],
    'symbolmac': [(3, 0, {0xF041: 'gA'}), (1, 0, {0x42: 'gB', 0x41: 'gE'})],
    'none': [],
}


def box(size):
    pen = TTGlyphPen(None)
    pen.moveTo((50, 0))
    pen.lineTo((50, size))
    pen.lineTo((250, size))
    pen.lineTo((250, 0))
    pen.closePath()
    return pen.glyph()


def make(path, cmaps):
    order = ['.notdef'] + GLYPHS
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({})
    fb.setupGlyf({g: box(500 + 20 * i) for i, g in enumerate(order)})
    fb.setupHorizontalMetrics({g: (300 + 7 * i, 50) for i, g in enumerate(order)})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({'familyName': 'CmapCase', 'styleName': 'Regular'})
    fb.setupOS2(sTypoAscender=800, usWinAscent=800, usWinDescent=200)
    fb.setupPost()
    tables = []
    for platform, encoding, mapping in cmaps:
        table = CmapSubtable.newSubtable(4)
        table.platformID = platform
        table.platEncID = encoding
        table.language = 0
        table.cmap = dict(mapping)
        tables.append(table)
    fb.font['cmap'].tables = tables
    fb.save(path)


def main():
    out = sys.argv[1]
    for name, cmaps in sorted(FONTS.items()):
        make(os.path.join(out, name + '.ttf'), cmaps)


main()

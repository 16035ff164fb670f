#!/usr/bin/env python3
"""Writes a TrueType font holding only the ten digits of a font installed
on the machine, for faces drawn in a font program of their own.

sg_digit_font.py SOURCE OUT

Prints the glyph numbers of 0 to 9 in the written font, one line.
"""
import sys

try:
    from fontTools import subset
except ImportError:  # a Python outside Debian's: use Debian's packages
    sys.path.append('/usr/lib/python3/dist-packages')
    from fontTools import subset
from fontTools.ttLib import TTFont


def main(argv):
    options = subset.Options()
    options.notdef_outline = True
    options.name_IDs = []
    options.layout_features = []
    options.hinting = False
    font = TTFont(argv[1])
    subsetter = subset.Subsetter(options)
    subsetter.populate(text='0123456789')
    subsetter.subset(font)
    font.save(argv[2])
    font = TTFont(argv[2])
    cmap = font.getBestCmap()
    order = font.getGlyphOrder()
    print(' '.join(str(order.index(cmap[ord(c)])) for c in '0123456789'))


main(sys.argv)

#!/usr/bin/env python3
"""Generates src/pdf/font/pdf_fonttables.inc: the Adobe Glyph List (glyph
name <-> Unicode) and the predefined encodings of simple fonts that can be
derived from data: WinAnsi (1), MacRoman (2), Standard (4), the built-in
encodings of Symbol (5) and ZapfDingbats (6), PDFDoc (7) and Symbol with
standard Unicode values (8).

With --metrics it generates src/pdf/font/pdf_stdmetrics.inc instead: the
advance widths of the 14 standard fonts by glyph name.

Data: the glyph list, Adobe's standard encoding and the Mac OS Roman glyph
names come from fontTools (Debian python3-fonttools); the code pages from
Python's cp1252 codec; the Symbol and ZapfDingbats glyph names and all the
widths from the AFM files of the metric-compatible URW fonts (Debian
fonts-urw-base35); the Unicode values of the Dingbats from Perl's Encode
(AdobeZdingbat).

Run: python3 tools/gen_font_tables.py > src/pdf/font/pdf_fonttables.inc
     python3 tools/gen_font_tables.py --metrics > src/pdf/font/pdf_stdmetrics.inc
The output is deterministic.
"""
import subprocess
import sys

try:
    from fontTools import agl
except ImportError:  # a Python outside Debian's: use Debian's packages
    sys.path.append('/usr/lib/python3/dist-packages')
    from fontTools import agl
from fontTools.encodings.MacRoman import MacRoman
from fontTools.encodings.StandardEncoding import StandardEncoding

NAME2UV = {name: uvs[0] for name, uvs in agl.LEGACY_AGL2UV.items()}


def name_of(uv):
    """The glyph list's preferred name of a Unicode value, or None."""
    if uv in agl.UV2AGL:
        return agl.UV2AGL[uv]
    names = sorted(n for n, v in NAME2UV.items() if v == uv)
    return names[0] if names else None


def win_ansi():
    names = [None] * 256
    for code in range(32, 256):
        try:
            names[code] = name_of(ord(bytes([code]).decode('cp1252')))
        except UnicodeDecodeError:
            names[code] = None
    for code in (0x7F, 0x81, 0x8D, 0x8F, 0x90, 0x9D):
        names[code] = 'bullet'
    names[0x80] = 'Euro'
    names[0xA0] = 'space'
    names[0xAD] = 'hyphen'
    return [NAME2UV[n] if n else 0 for n in names], names


def mac_roman():
    names = [None] * 256
    for code in range(32, 256):
        names[code] = MacRoman[code]
    names[0x7F] = None
    names[0xCA] = 'space'
    names[0xDB] = 'currency'
    # Glyphs PDF's MacRomanEncoding lacks keep their names but no value.
    lacking = {0xAD, 0xB0, 0xB2, 0xB3, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xBD,
               0xC3, 0xC5, 0xC6, 0xD7, 0xF0}
    values = [0 if (n is None or c in lacking) else NAME2UV[n]
              for c, n in enumerate(names)]
    return values, names


def standard():
    names = [None] * 256
    for code in range(32, 256):
        n = StandardEncoding[code]
        names[code] = None if n == '.notdef' else n
    return [NAME2UV[n] if n else 0 for n in names], names


def pdf_doc():
    values = list(range(24)) + [0x02D8, 0x02C7, 0x02C6, 0x02D9, 0x02DD,
                                0x02DB, 0x02DA, 0x02DC]
    values += list(range(32, 127)) + [0]
    values += [0x2022, 0x2020, 0x2021, 0x2026, 0x2014, 0x2013, 0x0192,
               0x2044, 0x2039, 0x203A, 0x2212, 0x2030, 0x201E, 0x201C,
               0x201D, 0x2018, 0x2019, 0x201A, 0x2122, 0xFB01, 0xFB02,
               0x0141, 0x0152, 0x0160, 0x0178, 0x017D, 0x0131, 0x0142,
               0x0153, 0x0161, 0x017E, 0, 0x20AC]
    values += list(range(0xA1, 0x100))
    values[0xAD] = 0
    assert len(values) == 256
    names = [None] * 24 + [name_of(v) if v else None for v in values[24:]]
    return values, names


AFM_DIR = '/usr/share/fonts/type1/urw-base35'
# AFM file of each standard font, in the order of the standard index.
STANDARD_AFMS = [
    'NimbusMonoPS-Regular', 'NimbusMonoPS-Bold', 'NimbusMonoPS-BoldItalic',
    'NimbusMonoPS-Italic', 'NimbusSans-Regular', 'NimbusSans-Bold',
    'NimbusSans-BoldItalic', 'NimbusSans-Italic', 'NimbusRoman-Regular',
    'NimbusRoman-Bold', 'NimbusRoman-BoldItalic', 'NimbusRoman-Italic',
    'StandardSymbolsPS', 'D050000L',
]


def read_afm(name):
    """(code -> glyph name of the built-in encoding, glyph name -> width)."""
    encoding, widths = {}, {}
    with open('%s/%s.afm' % (AFM_DIR, name), encoding='latin-1') as f:
        for line in f:
            if not line.startswith('C '):
                continue
            fields = {}
            for part in line.split(';'):
                words = part.split()
                if len(words) >= 2:
                    fields[words[0]] = words[1]
            code, glyph = int(fields['C']), fields['N']
            widths[glyph] = int(round(float(fields['WX'])))
            if 0 <= code <= 255:
                encoding[code] = glyph
    return encoding, widths


def symbol():
    encoding, _ = read_afm('StandardSymbolsPS')
    names = [encoding.get(c) if c >= 32 else None for c in range(256)]
    return [NAME2UV.get(n, 0) if n else 0 for n in names], names


def zapf_dingbats():
    encoding, _ = read_afm('D050000L')
    names = [encoding.get(c) if c >= 32 else None for c in range(256)]
    script = ('for my $c (0..255) { my $s = decode("AdobeZdingbat", chr($c), '
              'Encode::FB_DEFAULT); printf("%04X\\n", ord($s)); }')
    out = subprocess.run(['perl', '-MEncode', '-e', script], check=True,
                         capture_output=True, text=True).stdout.split()
    values = [0 if v == 'FFFD' else int(v, 16) for v in out]
    # The ornaments at 0x80 to 0x8D have private-use values only: no value.
    for code in list(range(0x7F, 0xA1)) + [0xF0, 0xFF]:
        values[code] = 0
    for code in range(32):
        values[code] = 0
    return values, names


def symbol_unicode():
    """Symbol as a TrueType font named Symbol shows it: standard values."""
    values, _ = symbol()
    values = list(values)
    for code, uv in ((0x60, 0x203E), (0xA4, 0x2215), (0xA9, 0x2664),
                     (0xB7, 0x2219), (0xBC, 0x22EF), (0xD2, 0x00AE),
                     (0xD3, 0x00A9), (0xD4, 0x2122)):
        values[code] = uv
    for code in ([0xA0, 0xBD, 0xBE, 0xC0, 0xE2, 0xE3, 0xE4, 0xF4] +
                 list(range(0xE6, 0xF0)) + list(range(0xF6, 0xFF))):
        values[code] = 0
    return values, None


def metrics():
    """The standard fonts' widths by glyph name: one shared sorted name
    table and one width row per font (0xFFFF where the font lacks it)."""
    per_font = [read_afm(name)[1] for name in STANDARD_AFMS]
    wanted = set(NAME2UV)
    for enc in (read_afm('StandardSymbolsPS')[0], read_afm('D050000L')[0]):
        wanted.update(enc.values())
    names = sorted((n for n in wanted if any(n in w for w in per_font)),
                   key=lambda s: s.encode())
    out = ['// Generated by tools/gen_font_tables.py --metrics; do not edit.', '']
    out.append('static const char* const kStdGlyphNames[%d] = {' % len(names))
    for n in names:
        out.append('    "%s",' % n)
    out.append('};')
    out.append('')
    out.append('static const uint16_t kStdWidths[14][%d] = {' % len(names))
    for widths in per_font:
        row = [widths.get(n, 0xFFFF) for n in names]
        out.append('    {')
        for i in range(0, len(row), 12):
            out.append('        ' + ' '.join('%d,' % v for v in row[i:i + 12]))
        out.append('    },')
    out.append('};')
    print('\n'.join(out))


def c_name(n):
    return '"%s"' % n if n else 'nullptr'


def main():
    out = ['// Generated by tools/gen_font_tables.py; do not edit.', '']
    out.append('// Glyph names and their Unicode values, sorted by name.')
    out.append('static const PDF_GlyphName kGlyphNames[] = {')
    for name in sorted(NAME2UV, key=lambda s: s.encode()):
        out.append('    {"%s", 0x%04X},' % (name, NAME2UV[name]))
    out.append('};')
    out.append('')
    out.append('// Preferred name of each Unicode value the list knows, sorted by value.')
    out.append('static const PDF_GlyphName kUnicodeNames[] = {')
    for uv in sorted(set(NAME2UV.values())):
        out.append('    {"%s", 0x%04X},' % (name_of(uv), uv))
    out.append('};')
    sets = [(1, win_ansi(), 32), (2, mac_roman(), 32), (4, standard(), 32),
            (5, symbol(), 32), (6, zapf_dingbats(), 32), (7, pdf_doc(), 24),
            (8, symbol_unicode(), 32)]
    for number, (values, names), first in sets:
        out.append('')
        out.append('static const uint16_t kUnicodes%d[256] = {' % number)
        for row in range(0, 256, 8):
            out.append('    ' + ' '.join('0x%04X,' % v for v in values[row:row + 8]))
        out.append('};')
        if names is None:
            continue
        out.append('static const char* const kNames%d[%d] = {' % (number, 256 - first))
        for code in range(first, 256):
            out.append('    %s,' % c_name(names[code]))
        out.append('};')
    print('\n'.join(out))


if len(sys.argv) > 1 and sys.argv[1] == '--metrics':
    metrics()
else:
    main()

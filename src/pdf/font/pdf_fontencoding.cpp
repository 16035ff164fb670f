// Predefined encodings and the glyph list; the tables are generated.
#include "pdf/pdf_fontencoding.h"

#include <stdlib.h>
#include <string.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "pdf/pdf_objects.h"

namespace {

// The name is held in place, not pointed to: a pointer per entry would be
// a relocation the loader writes at every start, some 8000 of them, into
// memory no other process shares. The longest name has 39 characters.
struct PDF_GlyphName {
  // Room for 39 characters and the terminating null that strcmp relies on. A longer name in the
  // generated table needs a larger field.
  char name[40];
  uint16_t unicode;
};

#include "pdf_fonttables.inc"

struct PDF_AltStr {
  uint16_t unicode;
  const char* text;
};

// ASCII stand-ins, sorted by value.
const PDF_AltStr kAltStrs[] = {
    {0x00A0, " "},   {0x00A1, "!"},   {0x00A2, "c"},    {0x00A3, "P"},   {0x00A4, "o"},
    {0x00A5, "Y"},   {0x00A6, "|"},   {0x00A7, "S"},    {0x00A9, "(C)"}, {0x00AA, "a"},
    {0x00AB, "<<"},  {0x00AC, "-|"},  {0x00AE, "(R)"},  {0x00AF, "-"},   {0x00B0, "o"},
    {0x00B1, "+/-"}, {0x00B2, "^2"},  {0x00B3, "^3"},   {0x00B4, "'"},   {0x00B5, "u"},
    {0x00B6, "P"},   {0x00B7, "."},   {0x00B9, "^1"},   {0x00BA, "o"},   {0x00BB, ">>"},
    {0x00BC, "1/4"}, {0x00BD, "1/2"}, {0x00BE, "3/4"},  {0x00BF, "?"},   {0x00C0, "A"},
    {0x00C1, "A"},   {0x00C2, "A"},   {0x00C3, "A"},    {0x00C4, "A"},   {0x00C5, "A"},
    {0x00C6, "AE"},  {0x00C7, "C"},   {0x00C8, "E"},    {0x00C9, "E"},   {0x00CA, "E"},
    {0x00CB, "E"},   {0x00CC, "I"},   {0x00CD, "I"},    {0x00CE, "I"},   {0x00CF, "I"},
    {0x00D1, "N"},   {0x00D2, "O"},   {0x00D3, "O"},    {0x00D4, "O"},   {0x00D5, "O"},
    {0x00D6, "O"},   {0x00D7, "x"},   {0x00D8, "O"},    {0x00D9, "U"},   {0x00DA, "U"},
    {0x00DB, "U"},   {0x00DC, "U"},   {0x00DD, "Y"},    {0x00DF, "S"},   {0x00E0, "a"},
    {0x00E1, "a"},   {0x00E2, "a"},   {0x00E3, "a"},    {0x00E4, "a"},   {0x00E5, "a"},
    {0x00E6, "ae"},  {0x00E7, "c"},   {0x00E8, "e"},    {0x00E9, "e"},   {0x00EA, "e"},
    {0x00EB, "e"},   {0x00EC, "i"},   {0x00ED, "i"},    {0x00EE, "i"},   {0x00EF, "i"},
    {0x00F1, "n"},   {0x00F2, "o"},   {0x00F3, "o"},    {0x00F4, "o"},   {0x00F5, "o"},
    {0x00F6, "o"},   {0x00F7, "/"},   {0x00F8, "o"},    {0x00F9, "u"},   {0x00FA, "u"},
    {0x00FB, "u"},   {0x00FC, "u"},   {0x00FD, "y"},    {0x00FF, "y"},   {0x02B0, "h"},
    {0x02B2, "j"},   {0x02B3, "r"},   {0x02B7, "w"},    {0x02B8, "y"},   {0x02B9, "'"},
    {0x02BA, "\""},  {0x02BB, "'"},   {0x02BC, "'"},    {0x02BD, "'"},   {0x02BE, "'"},
    {0x02BF, "'"},   {0x02C2, "<"},   {0x02C3, ">"},    {0x02C4, "^"},   {0x02C5, "v"},
    {0x02C6, "^"},   {0x02C7, "v"},   {0x02C8, "'"},    {0x02C9, "-"},   {0x02CA, "'"},
    {0x02CB, "'"},   {0x02CC, "."},   {0x02CD, "_"},    {0x2010, "-"},   {0x2012, "-"},
    {0x2013, "-"},   {0x2014, "--"},  {0x2015, "--"},   {0x2016, "|"},   {0x2017, "_"},
    {0x2018, "'"},   {0x2019, "'"},   {0x201A, ","},    {0x201B, "'"},   {0x201C, "\""},
    {0x201D, "\""},  {0x201E, ","},   {0x201F, "'"},    {0x2020, "+"},   {0x2021, "+"},
    {0x2022, "*"},   {0x2023, ">"},   {0x2024, "."},    {0x2025, ".."},  {0x2027, "."},
    {0x2032, "'"},   {0x2033, "\""},  {0x2035, "'"},    {0x2036, "\""},  {0x2038, "^"},
    {0x2039, "<"},   {0x203A, ">"},   {0x203B, "*"},    {0x203C, "!!"},  {0x203D, "?!"},
    {0x203E, "-"},   {0x2044, "/"},   {0x2047, "??"},   {0x2048, "?!"},  {0x2049, "!?"},
    {0x204E, "*"},   {0x2052, "%"},   {0x2122, "(TM)"}, {0x2212, "-"},   {0x2215, "/"},
    {0x2216, "\\"},  {0x2217, "*"},   {0x2218, "*"},    {0x2219, "*"},   {0x2223, "|"},
    {0x22C5, "."},   {0x266F, "#"},   {0xF6D9, "(C)"},  {0xF6DA, "(C)"}, {0xF6DB, "(TM)"},
    {0xF8E8, "(C)"}, {0xF8E9, "(C)"}, {0xF8EA, "(TM)"}, {0xFB01, "fi"},  {0xFB02, "fl"},
};

// Gives the name table of a set and, through `first`, the code its entry 0 stands for. Callers
// subtract `first` and index up to code 255, so a table needs 224 entries when it starts at 32 and
// 232 when it starts at 24. Sets without names, MS Symbol among them, give null although they may
// have a character table.
const char* const* NamesOf(int set, int& first) {
  first = 32;
  switch (set) {
    case PDFFONT_ENCODING_WINANSI:
      return kNames1;
    case PDFFONT_ENCODING_MACROMAN:
      return kNames2;
    case PDFFONT_ENCODING_STANDARD:
      return kNames4;
    case PDFFONT_ENCODING_ADOBE_SYMBOL:
      return kNames5;
    case PDFFONT_ENCODING_ZAPFDINGBATS:
      return kNames6;
    case PDFFONT_ENCODING_PDFDOC:
      first = 24;
      return kNames7;
    default:
      return nullptr;
  }
}

}  // namespace

// Callers index the result with any byte, so each table must hold 256 entries. There is no table
// for MacExpert, which therefore gives null like an unknown set; callers have to test for that.
const uint16_t* PDF_UnicodesForPredefinedCharSet(int set) {
  switch (set) {
    case PDFFONT_ENCODING_WINANSI:
      return kUnicodes1;
    case PDFFONT_ENCODING_MACROMAN:
      return kUnicodes2;
    case PDFFONT_ENCODING_STANDARD:
      return kUnicodes4;
    case PDFFONT_ENCODING_ADOBE_SYMBOL:
      return kUnicodes5;
    case PDFFONT_ENCODING_ZAPFDINGBATS:
      return kUnicodes6;
    case PDFFONT_ENCODING_PDFDOC:
      return kUnicodes7;
    case PDFFONT_ENCODING_MS_SYMBOL:
      return kUnicodes8;
    default:
      return nullptr;
  }
}

const char* PDF_CharNameFromPredefinedCharSet(int set, uint8_t code) {
  int first;
  const char* const* names = NamesOf(set, first);
  // Codes below the table's start have no name. In WinAnsi 'A' (65) reads entry 65 - 32 = 33, in
  // PDFDoc entry 65 - 24 = 41.
  if (!names || code < first) return nullptr;
  return names[code - first];
}

// Scans upwards, so the lowest code wins when a character occurs twice. A result of 0 can mean no
// table, no match or a match at code 0; pdf_font_encoding::CharCodeFromUnicode has a separate
// value for no match.
uint32_t PDF_PredefinedCharCodeFromUnicode(int set, wchar_t u) {
  const uint16_t* table = PDF_UnicodesForPredefinedCharSet(set);
  if (!table) return 0;
  for (uint32_t code = 0; code < 256; ++code) {
    if (table[code] == (uint16_t)u) return code;
  }
  return 0;
}

namespace {

// The predefined set behind a FreeType charmap encoding, or -1.
int SetOfCharmap(int encoding, bool to_code) {
  switch ((uint32_t)encoding) {
    case FT_ENCODING_ADOBE_STANDARD:
      return PDFFONT_ENCODING_STANDARD;
    case FT_ENCODING_ADOBE_EXPERT:
      // This set has no character table, so both conversions below end in 0 for such a charmap.
      return PDFFONT_ENCODING_MACEXPERT;
    case FT_ENCODING_APPLE_ROMAN:
      return PDFFONT_ENCODING_MACROMAN;
    case FT_ENCODING_ADOBE_LATIN_1:
      return PDFFONT_ENCODING_WINANSI;
    case FT_ENCODING_ADOBE_CUSTOM:
      return to_code ? PDFFONT_ENCODING_PDFDOC : -1;
    case FT_ENCODING_MS_SYMBOL:
      return to_code ? PDFFONT_ENCODING_MS_SYMBOL : -1;
    case 7:
      return to_code ? -1 : PDFFONT_ENCODING_PDFDOC;
    default:
      return -1;
  }
}

}  // namespace

// A Unicode charmap's codes are the characters themselves. For other charmaps only the low byte of
// the code counts, which keeps the index inside the 256 entries; 0 means the encoding has no table
// or the code no character.
wchar_t FT_UnicodeFromCharCode(int encoding, uint32_t code) {
  if ((uint32_t)encoding == FT_ENCODING_UNICODE) return (wchar_t)code;
  const uint16_t* table = PDF_UnicodesForPredefinedCharSet(SetOfCharmap(encoding, false));
  return table ? (wchar_t)table[code & 0xFF] : 0;
}

uint32_t FT_CharCodeFromUnicode(int encoding, wchar_t u) {
  if ((uint32_t)encoding == FT_ENCODING_UNICODE) return (uint32_t)u;
  int set = SetOfCharmap(encoding, true);
  return set < 0 ? 0 : PDF_PredefinedCharCodeFromUnicode(set, u);
}

// Binary search, so kGlyphNames has to be sorted in strcmp order, which is by byte value with
// capitals before small letters. The match is exact: suffixes and "uni" forms are left to
// PDF_UnicodeFromGlyphName. Null and unlisted names give 0.
wchar_t PDF_UnicodeFromAdobeName(const char* name) {
  if (!name) return 0;
  size_t lo = 0, hi = sizeof(kGlyphNames) / sizeof(kGlyphNames[0]);
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    int cmp = strcmp(kGlyphNames[mid].name, name);
    if (cmp == 0) return kGlyphNames[mid].unicode;
    if (cmp < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return 0;
}

namespace {

// The value of `digits` hexadecimal digits (upper case only, as the
// list's names are written); -1 for anything else.
long HexValue(const char* text, size_t digits) {
  long value = 0;
  for (size_t i = 0; i < digits; i++) {
    char c = text[i];
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) return -1;
    value = value * 16 + d;
  }
  return value;
}

// Rejects 0, the surrogates and values past U+10FFFF. The -1 HexValue returns for bad digits fails
// the first test, so callers need no check of their own.
bool IsCharacter(long u) { return u > 0 && u < 0x110000 && !(u >= 0xD800 && u <= 0xDFFF); }

}  // namespace

// Drops everything from the first dot, then tries the glyph list, then the spelled-out forms.
// "A.small" is looked up as "A"; ".notdef" has nothing before its dot and gives 0. The list comes
// first so that a listed name beginning with "u" is not read as hexadecimal. Names of 64 or more
// characters before the dot do not fit the buffer and give 0.
wchar_t PDF_UnicodeFromGlyphName(const char* name) {
  if (!name || !*name) return 0;
  char base[64];
  size_t len = strcspn(name, ".");
  if (len == 0 || len >= sizeof(base)) return 0;
  memcpy(base, name, len);
  base[len] = 0;
  wchar_t u = PDF_UnicodeFromAdobeName(base);
  if (u) return u;
  // "uni" names of one character; longer ones spell sequences.
  if (len == 7 && strncmp(base, "uni", 3) == 0) {
    long v = HexValue(base + 3, 4);
    return IsCharacter(v) ? (wchar_t)v : 0;
  }
  // Takes "u" with four to six digits: "u1F600" has length 6, so five digits are read and give
  // 0x1F600.
  if (len >= 5 && len <= 7 && base[0] == 'u') {
    long v = HexValue(base + 1, len - 1);
    return IsCharacter(v) ? (wchar_t)v : 0;
  }
  return 0;
}

// The reverse lookup uses its own table, which must be sorted by character value. A character
// without a name gives an empty string.
vx_string PDF_AdobeNameFromUnicode(wchar_t u) {
  size_t lo = 0, hi = sizeof(kUnicodeNames) / sizeof(kUnicodeNames[0]);
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    if ((wchar_t)kUnicodeNames[mid].unicode == u) return vx_string(kUnicodeNames[mid].name);
    if ((wchar_t)kUnicodeNames[mid].unicode < u) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return vx_string();
}

// Finds the ASCII spelling of a character, possibly several letters long: U+00C6 gives "AE". Null
// means there is no entry, as for U+2026, and the caller must handle that. New entries have to go
// in at their sorted place or the search will miss them.
const char* FCS_GetAltStr(wchar_t u) {
  size_t lo = 0, hi = sizeof(kAltStrs) / sizeof(kAltStrs[0]);
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    if ((wchar_t)kAltStrs[mid].unicode == u) return kAltStrs[mid].text;
    if ((wchar_t)kAltStrs[mid].unicode < u) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return nullptr;
}

// The -1 covers every other name, "StandardEncoding" included, so it does not by itself mean that
// a name is invalid.
int PDF_EncodingFromName(const vx_stringc& name) {
  if (name == "WinAnsiEncoding") return PDFFONT_ENCODING_WINANSI;
  if (name == "MacRomanEncoding") return PDFFONT_ENCODING_MACROMAN;
  if (name == "MacExpertEncoding") return PDFFONT_ENCODING_MACEXPERT;
  if (name == "PDFDocEncoding") return PDFFONT_ENCODING_PDFDOC;
  return -1;
}

pdf_font_encoding::pdf_font_encoding() { memset(m_Unicodes, 0, sizeof(m_Unicodes)); }

// A set without a table gives an encoding with all codes at 0, the same as the default
// constructor.
pdf_font_encoding::pdf_font_encoding(int set) {
  const uint16_t* table = PDF_UnicodesForPredefinedCharSet(set);
  for (int i = 0; i < 256; ++i) m_Unicodes[i] = table ? table[i] : 0;
}

int pdf_font_encoding::IsIdentical(const pdf_font_encoding* other) const {
  return other && memcmp(m_Unicodes, other->m_Unicodes, sizeof(m_Unicodes)) == 0 ? 1 : 0;
}

// No match is 0xFFFFFFFF, because 0 is a valid code. Unmapped codes hold 0, so searching for 0
// finds the first of them.
uint32_t pdf_font_encoding::CharCodeFromUnicode(wchar_t u) const {
  for (uint32_t code = 0; code < 256; ++code) {
    if (m_Unicodes[code] == u) return code;
  }
  return 0xFFFFFFFFu;
}

// Writes the shortest form that fits: a predefined name, null, or a dictionary listing the
// differences from WinAnsi. The tests go from cheapest to most general, and the dictionary is only
// built once they have all failed.
pdf_object* pdf_font_encoding::Realize() const {
  static const struct {
    int set;
    const char* name;
  } kNamed[] = {{PDFFONT_ENCODING_WINANSI, "WinAnsiEncoding"},
                {PDFFONT_ENCODING_MACROMAN, "MacRomanEncoding"},
                {PDFFONT_ENCODING_MACEXPERT, "MacExpertEncoding"}};
  for (const auto& named : kNamed) {
    // Without this test a set that has no table would compare as all zeros, and an empty encoding
    // would be written under that set's name.
    if (!PDF_UnicodesForPredefinedCharSet(named.set)) continue;
    pdf_font_encoding predefined(named.set);
    if (IsIdentical(&predefined)) return new pdf_name(named.name);
  }
  pdf_font_encoding standard(PDFFONT_ENCODING_STANDARD);
  // Null stands for no Encoding entry at all; the Standard and Symbol encodings are left for the
  // font itself to supply.
  if (IsIdentical(&standard)) return nullptr;
  pdf_font_encoding symbol(PDFFONT_ENCODING_ADOBE_SYMBOL);
  if (IsIdentical(&symbol)) return nullptr;
  const uint16_t* win = PDF_UnicodesForPredefinedCharSet(PDFFONT_ENCODING_WINANSI);
  pdf_dictionary* dict = new pdf_dictionary;
  dict->SetAtName("BaseEncoding", "WinAnsiEncoding");
  pdf_array* differences = new pdf_array;
  for (int code = 0; code < 256; ++code) {
    // Each changed code is written with its own number, even in a run: changes at 65 and 66 give
    // 65, name, 66, name.
    if (m_Unicodes[code] == (wchar_t)win[code]) continue;
    differences->AddInteger(code);
    differences->AddName(PDF_AdobeNameFromUnicode(m_Unicodes[code]));
  }
  dict->SetAt("Differences", differences);
  return dict;
}

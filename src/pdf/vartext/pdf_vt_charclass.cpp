/*
 * Sorts code points into overlapping classes and decides from two neighbours whether a line may
 * break between them. The classes rest on a flag table for codes below 128, built at compile time,
 * and on sorted range lists above it. PDF_VT_IsBreakBefore runs the class tests in a fixed order
 * in which the first match wins, so moving one changes the result. Its only state is the caller's
 * openRun flag, so a caller walks the text forwards and passes the same flag to each call.
 */
#include "pdf_vt_charclass.h"

namespace {

// Single bits, since a character can be in several classes: '(' carries kOpen and kPunct, 0x0C,
// and '-' carries kPunct and kJoiner, 0x28.
enum : unsigned char {
  kLatin = 0x01,
  kDigit = 0x02,
  kOpen = 0x04,
  kPunct = 0x08,
  kDollar = 0x10,
  kJoiner = 0x20,
};

constexpr unsigned char AsciiFlags(unsigned c) {
  unsigned char f = 0;
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) f |= kLatin;
  if (c >= '0' && c <= '9') f |= kDigit;
  if (c == '(' || c == '[' || c == '{' || c == 1 || c == 3) f |= kOpen;
  if ((c >= 1 && c <= 4) || c == '!' || c == '"' || c == '\'' || c == '(' || c == ')' || c == ',' ||
      c == '-' || c == '.' || c == '/' || c == ':' || c == ';' || c == '?' || c == '[' ||
      c == ']' || c == '{' || c == '}')
    f |= kPunct;
  if (c == '$') f |= kDollar;
  if (c == '\'' || c == ',' || c == '-' || c == '.' || c == '/' || c == 6) f |= kJoiner;
  return f;
}

struct AsciiTable {
  unsigned char flags[128];
  constexpr AsciiTable() : flags() {
    for (unsigned c = 0; c < 128; c++) flags[c] = AsciiFlags(c);
  }
};
constexpr AsciiTable kAscii;

struct Range {
  VX_DWORD first;
  VX_DWORD last;
};

// The ranges must ascend, because the search gives up at the first one that starts above ch. In
// kPunctRanges, 0x2014 passes 0x2010 to 0x2013 and stops at 0x2018 with false.
template <size_t N>
bool InRanges(const Range (&ranges)[N], VX_DWORD ch) {
  for (const Range& r : ranges) {
    if (ch < r.first) return false;  // sorted
    if (ch <= r.last) return true;
  }
  return false;
}

const Range kLatinRanges[] = {{0xC0, 0x24F},    {0x1E00, 0x1EFF}, {0x2C60, 0x2C7F},
                              {0xA720, 0xA7FF}, {0xFF21, 0xFF3A}, {0xFF41, 0xFF5A}};

const Range kOpenRanges[] = {{0x300A, 0x300A}, {0x300C, 0x300C}, {0x300E, 0x300E},
                             {0x3010, 0x3010}, {0x3014, 0x3014}, {0x3016, 0x3016},
                             {0x3018, 0x3018}, {0x301A, 0x301A}, {0xFF08, 0xFF08},
                             {0xFF3B, 0xFF3B}, {0xFF5B, 0xFF5B}, {0xFF62, 0xFF62}};

const Range kPunctRanges[] = {
    {0x80, 0x94},     {0x96, 0x96},     {0xB4, 0xB4},     {0xB8, 0xB8},     {0x2010, 0x2013},
    {0x2018, 0x201F}, {0x2032, 0x2037}, {0x203C, 0x203E}, {0x2044, 0x2044}, {0x3001, 0x3003},
    {0x3005, 0x3005}, {0x3009, 0x3011}, {0x3014, 0x301B}, {0x301D, 0x301F}, {0xFE50, 0xFE5E},
    {0xFE63, 0xFE63}, {0xFF01, 0xFF02}, {0xFF07, 0xFF09}, {0xFF0C, 0xFF0C}, {0xFF0E, 0xFF0F},
    {0xFF1A, 0xFF1B}, {0xFF1F, 0xFF1F}, {0xFF3B, 0xFF3B}, {0xFF3D, 0xFF3D}, {0xFF40, 0xFF40},
    {0xFF5B, 0xFF5D}, {0xFF61, 0xFF65}, {0xFF9E, 0xFF9F}};

const Range kPrefixRanges[] = {{0x80, 0x80},     {0xA2, 0xA5},     {0x20A0, 0x20CF},
                               {0x2116, 0x2116}, {0xFE69, 0xFE69}, {0xFF04, 0xFF04},
                               {0xFFE0, 0xFFE1}, {0xFFE5, 0xFFE6}};

// 0x3005 is also in kPunctRanges; punctuation is tested first, so it does not start a line even
// after another CJK character.
const Range kCJKRanges[] = {{0x1100, 0x11FF}, {0x2E80, 0x2FFF}, {0x3005, 0x3006}, {0x3021, 0x3029},
                            {0x3031, 0x3035}, {0x3040, 0x9FBF}, {0xAC00, 0xD7AF}, {0xF900, 0xFAFF},
                            {0xFE30, 0xFE4F}, {0xFF66, 0xFF9D}};

// The bound is checked before the lookup and keeps ch inside the table. Higher codes give false,
// so no character above ASCII is a joiner.
bool Ascii(VX_DWORD ch, unsigned char flag) { return ch < 128 && (kAscii.flags[ch] & flag); }

}  // namespace

bool PDF_VT_IsSpace(VX_DWORD ch) { return ch == 0x20 || ch == 0x3000; }

bool PDF_VT_IsLatinOrDigit(VX_DWORD ch) {
  return ch < 128 ? Ascii(ch, kLatin | kDigit) : InRanges(kLatinRanges, ch);
}

bool PDF_VT_IsOpenPunct(VX_DWORD ch) {
  return ch < 128 ? Ascii(ch, kOpen) : InRanges(kOpenRanges, ch);
}

bool PDF_VT_IsPunct(VX_DWORD ch) {
  return ch < 128 ? Ascii(ch, kPunct) : InRanges(kPunctRanges, ch);
}

bool PDF_VT_IsJoiner(VX_DWORD ch) { return Ascii(ch, kJoiner); }

bool PDF_VT_IsPrefixSymbol(VX_DWORD ch) {
  return ch < 128 ? Ascii(ch, kDollar) : InRanges(kPrefixRanges, ch);
}

bool PDF_VT_IsCJK(VX_DWORD ch) { return InRanges(kCJKRanges, ch); }

bool PDF_VT_IsBreakBefore(VX_DWORD prev, VX_DWORD ch, bool& openRun) {
  if (openRun) {
    // Nothing breaks inside "(" or "( (" and the word it opens.
    if (!PDF_VT_IsSpace(ch) && !PDF_VT_IsOpenPunct(ch)) openRun = false;
    return false;
  }
  // Must come before the punctuation test, which also matches '(' and would forbid this break.
  if (PDF_VT_IsOpenPunct(ch)) {
    openRun = true;
    return true;
  }
  if (PDF_VT_IsLatinOrDigit(prev) && PDF_VT_IsLatinOrDigit(ch)) return false;
  // A joiner holds both its sides: in "3.5" neither the dot nor the 5 may start a line, while in
  // "a;b" the b may.
  if (PDF_VT_IsSpace(ch) || PDF_VT_IsPunct(ch) || PDF_VT_IsJoiner(prev) || PDF_VT_IsJoiner(ch))
    return false;
  if (PDF_VT_IsSpace(prev) || PDF_VT_IsPunct(prev)) return true;
  // A prefix symbol stays with what follows it, so "$5" is kept whole, but "5$" may break before
  // the symbol.
  if (PDF_VT_IsPrefixSymbol(prev)) return false;
  if (PDF_VT_IsPrefixSymbol(ch)) return true;
  if (PDF_VT_IsCJK(ch) || PDF_VT_IsCJK(prev)) return true;
  return false;
}

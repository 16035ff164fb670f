// The 14 standard PDF fonts: their names, the spellings PDF producers use
// for them, and name normalisation for matching installed faces.
#include <string.h>

#include "vx/vx_fontmapper.h"
#include "vx/vx_system.h"

namespace {

// The order is relied on elsewhere. Families start at 0, 4 and 8, and within each the offsets are
// 0 regular, 1 bold, 2 bold italic and 3 italic; VX_GuessStandardIndex computes indices from this
// and the alias table stores them directly.
const char* const kStandardNames[14] = {
    "Courier",     "Courier-Bold",   "Courier-BoldOblique",   "Courier-Oblique",
    "Helvetica",   "Helvetica-Bold", "Helvetica-BoldOblique", "Helvetica-Oblique",
    "Times-Roman", "Times-Bold",     "Times-BoldItalic",      "Times-Italic",
    "Symbol",      "ZapfDingbats",
};

// Maps one accepted spelling to its position in kStandardNames. A new entry must go in its folded
// sort position, where a comma comes before a hyphen and both before letters: "Arial,Bold",
// "Arial-Bold", "ArialBold". A misplaced entry can make the search miss it or its neighbours.
struct _AltFontName {
  const char* name;
  int index;
};

// Sorted for a binary search with ASCII case folding.
const _AltFontName kAltFontNames[] = {
    {"Arial", 4},
    {"Arial,Bold", 5},
    {"Arial,BoldItalic", 6},
    {"Arial,Italic", 7},
    {"Arial-Bold", 5},
    {"Arial-BoldItalic", 6},
    {"Arial-BoldItalicMT", 6},
    {"Arial-BoldMT", 5},
    {"Arial-Italic", 7},
    {"Arial-ItalicMT", 7},
    {"ArialBold", 5},
    {"ArialBoldItalic", 6},
    {"ArialItalic", 7},
    {"ArialMT", 4},
    {"ArialMT,Bold", 5},
    {"ArialMT,BoldItalic", 6},
    {"ArialMT,Italic", 7},
    {"Courier", 0},
    {"Courier,Bold", 1},
    {"Courier,BoldItalic", 2},
    {"Courier,Italic", 3},
    {"Courier-Bold", 1},
    {"Courier-BoldOblique", 2},
    {"Courier-Oblique", 3},
    {"CourierBold", 1},
    {"CourierBoldItalic", 2},
    {"CourierItalic", 3},
    {"CourierNew", 0},
    {"CourierNew,Bold", 1},
    {"CourierNew,BoldItalic", 2},
    {"CourierNew,Italic", 3},
    {"CourierNew-Bold", 1},
    {"CourierNew-BoldItalic", 2},
    {"CourierNew-Italic", 3},
    {"CourierNewBold", 1},
    {"CourierNewBoldItalic", 2},
    {"CourierNewItalic", 3},
    {"CourierNewPS-BoldItalicMT", 2},
    {"CourierNewPS-BoldMT", 1},
    {"CourierNewPS-ItalicMT", 3},
    {"CourierNewPSMT", 0},
    {"CourierStd", 0},
    {"CourierStd-Bold", 1},
    {"CourierStd-BoldOblique", 2},
    {"CourierStd-Oblique", 3},
    {"Helvetica", 4},
    {"Helvetica,Bold", 5},
    {"Helvetica,BoldItalic", 6},
    {"Helvetica,Italic", 7},
    {"Helvetica-Bold", 5},
    {"Helvetica-BoldItalic", 6},
    {"Helvetica-BoldOblique", 6},
    {"Helvetica-Italic", 7},
    {"Helvetica-Oblique", 7},
    {"HelveticaBold", 5},
    {"HelveticaBoldItalic", 6},
    {"HelveticaItalic", 7},
    {"Symbol", 12},
    {"SymbolMT", 12},
    {"Times-Bold", 9},
    {"Times-BoldItalic", 10},
    {"Times-Italic", 11},
    {"Times-Roman", 8},
    {"TimesBold", 9},
    {"TimesBoldItalic", 10},
    {"TimesItalic", 11},
    {"TimesNewRoman", 8},
    {"TimesNewRoman,Bold", 9},
    {"TimesNewRoman,BoldItalic", 10},
    {"TimesNewRoman,Italic", 11},
    {"TimesNewRoman-Bold", 9},
    {"TimesNewRoman-BoldItalic", 10},
    {"TimesNewRoman-Italic", 11},
    {"TimesNewRomanBold", 9},
    {"TimesNewRomanBoldItalic", 10},
    {"TimesNewRomanItalic", 11},
    {"TimesNewRomanPS", 8},
    {"TimesNewRomanPS-Bold", 9},
    {"TimesNewRomanPS-BoldItalic", 10},
    {"TimesNewRomanPS-BoldItalicMT", 10},
    {"TimesNewRomanPS-BoldMT", 9},
    {"TimesNewRomanPS-Italic", 11},
    {"TimesNewRomanPS-ItalicMT", 11},
    {"TimesNewRomanPSMT", 8},
    {"TimesNewRomanPSMT,Bold", 9},
    {"TimesNewRomanPSMT,BoldItalic", 10},
    {"TimesNewRomanPSMT,Italic", 11},
    {"ZapfDingbats", 13},
};

// Folds only A to Z, so the order does not depend on the locale and matches the table's. Bytes are
// compared unsigned, which puts non-ASCII characters after all ASCII ones. A name that is a prefix
// of another sorts first, because its terminator is the smallest byte.
int _CompareNoCase(const char* a, const char* b) {
  for (;; a++, b++) {
    unsigned char ca = (unsigned char)*a;
    unsigned char cb = (unsigned char)*b;
    if (ca >= 'A' && ca <= 'Z') ca = (unsigned char)(ca + 32);
    if (cb >= 'A' && cb <= 'Z') cb = (unsigned char)(cb + 32);
    if (ca != cb) return ca < cb ? -1 : 1;
    // Both bytes are equal at this point, so a zero means both strings ended together.
    if (!ca) return 0;
  }
}

}  // namespace

// Any index outside 0 to 13 gives null, including the -1 that VX_GetStandardFontName returns for
// an unknown name.
const char* VX_GetStandardName(int index) {
  return index >= 0 && index < 14 ? kStandardNames[index] : nullptr;
}

// Binary search over the aliases that replaces the name with its standard form on a match:
// "arial,bold" becomes "Helvetica-Bold" and 5 is returned. The whole spelling must match apart
// from case, so "Arial Bold" with a space is not found. On a miss the result is -1 and the name is
// left as it was.
int VX_GetStandardFontName(vx_string& name) {
  int lo = 0;
  int hi = (int)(sizeof(kAltFontNames) / sizeof(kAltFontNames[0])) - 1;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    int cmp = _CompareNoCase(name.c_str(), kAltFontNames[mid].name);
    if (cmp == 0) {
      int index = kAltFontNames[mid].index;
      name = kStandardNames[index];
      return index;
    }
    if (cmp < 0) {
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  }
  return -1;
}

// Drops spaces, hyphens and commas and lowers the case, so different spellings of a face compare
// equal: "Times New Roman,Bold" and "TimesNewRoman-Bold" both become "timesnewromanbold".
vx_string VX_NormalizeFontName(const vx_stringc& name) {
  vx_string out;
  for (int i = 0; i < name.GetLength(); i++) {
    char c = (char)name[i];
    if (c == ' ' || c == '-' || c == ',') continue;
    out += c;
  }
  int plus = out.Find('+');
  if (plus > 0) out = out.Left(plus);
  out.MakeLower();
  return out;
}

namespace {

// Family-name fragments (lower case) that tell a font's kind.
const char* const kSansHints[] = {
    "sans",         "gothic",     "grotesk",   "arial",    "helvetica", "verdana", "tahoma",
    "calibri",      "segoe",      "frutiger",  "optima",   "futura",    "univers", "gill",
    "trebuchet",    "myriad",     "avenir",    "franklin", "candara",   "corbel",  "geneva",
    "lucidagrande", "avantgarde", "eurostile", "akzidenz", "officina",
};
// Consulted only after the sans list has failed. That order matters for a name such as
// "SansSerif", which contains "serif" but has to count as sans.
const char* const kSerifHints[] = {
    "serif",    "times",      "roman",   "georgia", "cambria",      "garamond",   "palatino",
    "bookman",  "antiqua",    "century", "minion",  "baskerville",  "caslon",     "bodoni",
    "didot",    "schoolbook", "utopia",  "charter", "constantia",   "goudy",      "perpetua",
    "rockwell", "mincho",     "song",    "ming",    "lucidabright", "cheltenham", "sabon",
    "janson",   "plantin",    "bembo",   "joanna",
};
// Matched anywhere in the name, so "bold" also covers "semibold" and "extrabold".
const char* const kBoldHints[] = {"bold", "black", "heavy", "demi", "extrab", "ultrab", "fett"};
const char* const kItalicHints[] = {"italic", "oblique", "ital", "kursiv", "slant", "inclined"};

// The array length is deduced from the argument, so a hint list can grow without a count to
// maintain. The search is case-sensitive and the hints are lower case, so the name must be lowered
// first.
template <size_t N>
bool HasHint(const vx_string& lower, const char* const (&hints)[N]) {
  for (const char* hint : hints) {
    if (lower.Find(hint) >= 0) return true;
  }
  return false;
}

}  // namespace

int VX_GuessStandardIndex(const vx_string& name, VX_DWORD flags, int weight, int italic_angle) {
  vx_string lower;
  for (int i = 0; i < name.GetLength(); i++) {
    char c = (char)name[i];
    // Separators go so that multi-word names match the joined hints: "Lucida Bright" becomes
    // "lucidabright" once lowered.
    if (c == ' ' || c == '-' || c == ',' || c == '_') continue;
    lower += c;
  }
  // A subset tag ("ABCDEF+") says nothing about the family.
  if (lower.GetLength() > 7 && lower[6] == '+') lower = lower.Mid(7);
  lower.MakeLower();
  int base = 4;  // Helvetica
  // The pitch flag outranks the name in both directions: a fixed-pitch "Arial" gets Courier, while
  // "Courier New" without the flag or a serif flag stays at the Helvetica base.
  if (flags & VX_FONTFLAG_FIXEDPITCH) {
    base = 0;  // Courier: only the flag makes text monospaced
  } else if (HasHint(lower, kSansHints)) {
    base = 4;
  } else if (HasHint(lower, kSerifHints) || (flags & VX_FONTFLAG_SERIF)) {
    // The serif flag counts only when no sans hint matched, so "Arial" flagged as serif still gets
    // Helvetica.
    base = 8;  // Times
  }
  // One sign is enough for either style: a flag, a number or a name hint. Weights from 600 up
  // count as bold, and angles from -2 to 2 count as upright.
  const bool bold = (flags & VX_FONTFLAG_FORCEBOLD) || weight >= 600 || HasHint(lower, kBoldHints);
  const bool italic = (flags & VX_FONTFLAG_ITALIC) || italic_angle <= -3 || italic_angle >= 3 ||
                      HasHint(lower, kItalicHints);
  // Standard order within a family: regular, bold, bold italic, italic.
  return base + (bold ? (italic ? 2 : 1) : (italic ? 3 : 0));
}

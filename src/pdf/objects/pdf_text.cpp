// PDF names, numbers, literal strings and text strings.
#include "pdf/pdf_text.h"

#include <limits.h>

#include "pdf_internal.h"
#include "vx/vx_conv.h"

using pdfi::Bytes;
using pdfi::Len;

// The short names keep the table at sixteen entries a row, so a code's hex digits give its row and
// column: '(' is 0x28, row 2, column 8, a D_. They are undefined again after the table.
#define W_ 'W'
#define D_ 'D'
#define N_ 'N'
#define R_ 'R'
// clang-format off
const char _PDF_CharType[256] = {
  // 0x00
  W_, R_, R_, R_, R_, R_, R_, R_, R_, W_, W_, R_, W_, W_, R_, R_,
  R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_,
  // 0x20: space ! " # $ % & ' ( ) * + , - . /
  W_, R_, R_, R_, R_, D_, R_, R_, D_, D_, R_, N_, R_, N_, N_, D_,
  // 0x30: 0-9 : ; < = > ?
  N_, N_, N_, N_, N_, N_, N_, N_, N_, N_, R_, R_, D_, R_, D_, R_,
  // 0x40
  R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_,
  // 0x50: ... [ \ ] ^ _
  R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, D_, R_, D_, R_, R_,
  // 0x60
  R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_,
  // 0x70: ... { | } ~ DEL
  R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, D_, R_, D_, R_, R_,
  // 0x80
  W_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_,
  R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_,
  R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_,
  R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_,
  R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_,
  R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_,
  R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_,
  R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_, R_,
};
// clang-format on
#undef W_
#undef D_
#undef N_
#undef R_

// PDFDocEncoding: Unicode value of each code; 0 for the undefined codes.
static const unsigned short g_PDFDocEncoding[256] = {
    0x0000, 0x0001, 0x0002, 0x0003, 0x0004, 0x0005, 0x0006, 0x0007, 0x0008, 0x0009, 0x000a, 0x000b,
    0x000c, 0x000d, 0x000e, 0x000f, 0x0010, 0x0011, 0x0012, 0x0013, 0x0014, 0x0015, 0x0016, 0x0017,
    0x02d8, 0x02c7, 0x02c6, 0x02d9, 0x02dd, 0x02db, 0x02da, 0x02dc, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002a, 0x002b, 0x002c, 0x002d, 0x002e, 0x002f,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003a, 0x003b,
    0x003c, 0x003d, 0x003e, 0x003f, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004a, 0x004b, 0x004c, 0x004d, 0x004e, 0x004f, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005a, 0x005b, 0x005c, 0x005d, 0x005e, 0x005f,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006a, 0x006b,
    0x006c, 0x006d, 0x006e, 0x006f, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007a, 0x007b, 0x007c, 0x007d, 0x007e, 0x0000, 0x2022, 0x2020, 0x2021, 0x2026,
    0x2014, 0x2013, 0x0192, 0x2044, 0x2039, 0x203a, 0x2212, 0x2030, 0x201e, 0x201c, 0x201d, 0x2018,
    0x2019, 0x201a, 0x2122, 0xfb01, 0xfb02, 0x0141, 0x0152, 0x0160, 0x0178, 0x017d, 0x0131, 0x0142,
    0x0153, 0x0161, 0x017e, 0x0000, 0x20ac, 0x00a1, 0x00a2, 0x00a3, 0x00a4, 0x00a5, 0x00a6, 0x00a7,
    0x00a8, 0x00a9, 0x00aa, 0x00ab, 0x00ac, 0x0000, 0x00ae, 0x00af, 0x00b0, 0x00b1, 0x00b2, 0x00b3,
    0x00b4, 0x00b5, 0x00b6, 0x00b7, 0x00b8, 0x00b9, 0x00ba, 0x00bb, 0x00bc, 0x00bd, 0x00be, 0x00bf,
    0x00c0, 0x00c1, 0x00c2, 0x00c3, 0x00c4, 0x00c5, 0x00c6, 0x00c7, 0x00c8, 0x00c9, 0x00ca, 0x00cb,
    0x00cc, 0x00cd, 0x00ce, 0x00cf, 0x00d0, 0x00d1, 0x00d2, 0x00d3, 0x00d4, 0x00d5, 0x00d6, 0x00d7,
    0x00d8, 0x00d9, 0x00da, 0x00db, 0x00dc, 0x00dd, 0x00de, 0x00df, 0x00e0, 0x00e1, 0x00e2, 0x00e3,
    0x00e4, 0x00e5, 0x00e6, 0x00e7, 0x00e8, 0x00e9, 0x00ea, 0x00eb, 0x00ec, 0x00ed, 0x00ee, 0x00ef,
    0x00f0, 0x00f1, 0x00f2, 0x00f3, 0x00f4, 0x00f5, 0x00f6, 0x00f7, 0x00f8, 0x00f9, 0x00fa, 0x00fb,
    0x00fc, 0x00fd, 0x00fe, 0x00ff};

static const char kHexUpper[] = "0123456789ABCDEF";

// Returns -1 for anything but a hex digit, so callers must test the result before using it in
// arithmetic.
static int HexValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Limits v to the range 0 to 1. NaN fails both comparisons and is returned unchanged.
float PDF_ClipFloat(float v) {
  if (v < 0) return 0;
  if (v > 1) return 1;
  return v;
}

vx_string PDF_NameDecode(const vx_stringc& name) {
  const unsigned char* p = Bytes(name);
  int n = Len(name);
  if (n <= 0) return vx_string();
  // Most names hold no escape and are copied straight away.
  if (!memchr(p, '#', n)) return vx_string(name);
  pdfi::bytes out;
  out.reserve(n);
  for (int i = 0; i < n; i++) {
    // An escape needs two characters after the '#'. "A#42" becomes "AB", but in "A#4" the '#' has
    // just one behind it and stays as it is.
    if (p[i] == '#' && i + 2 < n) {
      int hi = HexValue(p[i + 1]);
      int lo = HexValue(p[i + 2]);
      // A character that is not a hex digit counts as 0, so "#G1" gives the byte 0x01 and the name
      // is still read to its end.
      if (hi < 0) hi = 0;
      if (lo < 0) lo = 0;
      out.push((unsigned char)(hi * 16 + lo));
      i += 2;
    } else {
      out.push(p[i]);
    }
  }
  return out.str();
}

vx_string PDF_NameDecode(const vx_string& name) { return PDF_NameDecode(vx_stringc(name)); }

// '#' itself must be escaped, or PDF_NameDecode would take it for the start of an escape. White
// space and delimiters would end the name early when it is parsed.
static bool NameByteNeedsEscape(unsigned char c) {
  return c >= 0x80 || c == '#' || PDF_IsWhiteSpace(c) || PDF_IsDelimiter(c);
}

// Expects the name without its leading slash, because a slash is a delimiter and would be escaped
// too.
vx_string PDF_NameEncode(const vx_string& name) {
  const unsigned char* p = Bytes(name);
  int n = Len(name);
  int escapes = 0;
  for (int i = 0; i < n; i++)
    if (NameByteNeedsEscape(p[i])) escapes++;
  if (!escapes) return name;
  pdfi::bytes out;
  // An escaped byte grows from one character to three, hence two extra for each. "A B" has 3 bytes
  // and 1 escape, so 5 characters are reserved for "A#20B".
  out.reserve((size_t)n + 2 * (size_t)escapes);
  for (int i = 0; i < n; i++) {
    unsigned char c = p[i];
    if (NameByteNeedsEscape(c)) {
      out.push('#');
      out.push(kHexUpper[c >> 4]);
      out.push(kHexUpper[c & 15]);
    } else {
      out.push(c);
    }
  }
  return out.str();
}

// Writes the bytes with their enclosing marks, as hex or as a literal string: "Hi" becomes <4869>
// or (Hi).
vx_string PDF_EncodeString(const vx_string& bytes, int hex) {
  const unsigned char* p = Bytes(bytes);
  int n = Len(bytes);
  pdfi::bytes out;
  if (hex) {
    out.reserve(2 * (size_t)n + 2);
    out.push('<');
    for (int i = 0; i < n; i++) {
      out.push(kHexUpper[p[i] >> 4]);
      out.push(kHexUpper[p[i] & 15]);
    }
    out.push('>');
    return out.str();
  }
  // This is a lower bound, since escapes in the loop below add characters.
  out.reserve((size_t)n + 2);
  out.push('(');
  for (int i = 0; i < n; i++) {
    unsigned char c = p[i];
    // Line ends must be written as escapes: PDF readers turn a bare carriage return inside a
    // literal string into a line feed, which would alter the bytes.
    if (c == '\n') {
      out.push('\\');
      out.push('n');
    } else if (c == '\r') {
      out.push('\\');
      out.push('r');
    } else {
      // Parentheses are escaped even when they balance, which saves having to match them up.
      if (c == '(' || c == ')' || c == '\\') out.push('\\');
      out.push(c);
    }
  }
  out.push(')');
  return out.str();
}

// Expects an optional sign, digits and at most one point; exponents are not supported. For "-12.5"
// the whole part builds up as 1, then 12, the fraction adds 5 * 0.1, and the sign is applied last.
float PDF_String2Float(const vx_stringc& text) {
  const unsigned char* p = Bytes(text);
  int n = Len(text);
  if (n <= 0) return 0;
  int i = 0;
  bool negative = false;
  if (p[0] == '+' || p[0] == '-') {
    negative = p[0] == '-';
    i++;
  }
  float value = 0;
  for (; i < n && p[i] != '.'; i++) value = value * 10 + (float)(p[i] - '0');
  if (i < n && p[i] == '.') {
    // One factor for each decimal place. Digits after the eleventh are ignored, being far below
    // what a float of ordinary size can show.
    static const float kFractions[11] = {0.1f,     0.01f,     0.001f,     0.0001f,
                                         0.00001f, 0.000001f, 0.0000001f, 0.00000001f,
                                         1e-9f,    1e-10f,    1e-11f};
    i++;
    for (int k = 0; k < 11 && i < n; k++, i++) value += (float)(p[i] - '0') * kFractions[k];
  }
  // A hostile number of digits must not turn into an infinity that later
  // arithmetic and formatting cannot handle.
  if (!(value <= 3.4e38f)) value = 3.4e38f;
  // Written as a negated comparison, like the test above, so that NaN would be caught too: it
  // compares false with everything, and the first test has already replaced it with the upper
  // limit.
  if (!(value >= -3.4e38f)) value = -3.4e38f;
  return negative ? -value : value;
}

// Stores a float or an int through value and reports which in is_integer, so value must point to
// storage suited to either. The presence of a point decides, not the size of the number.
void PDF_String2Number(const vx_stringc& text, int& is_integer, void* value) {
  const unsigned char* p = Bytes(text);
  int n = Len(text);
  if (n > 0 && memchr(p, '.', n)) {
    is_integer = 0;
    *(float*)value = PDF_String2Float(text);
    return;
  }
  is_integer = 1;
  int i = 0;
  bool negative = false;
  if (n > 0 && (p[0] == '+' || p[0] == '-')) {
    negative = p[0] == '-';
    i++;
  }
  // Accumulate the magnitude in 64 bits and saturate at the int range.
  long long magnitude = 0;
  // Stops at the first character that is not a digit: "12abc" gives 12, and empty text gives 0.
  for (; i < n && p[i] >= '0' && p[i] <= '9'; i++) {
    magnitude = magnitude * 10 + (p[i] - '0');
    // Capping at every step keeps the next multiplication by 10 within 64 bits. The cap is one
    // above INT_MAX because "-2147483648" needs that magnitude; without the minus sign it is cut
    // to 2147483647 below.
    if (magnitude > (long long)INT_MAX + 1) magnitude = (long long)INT_MAX + 1;
  }
  long long v = negative ? -magnitude : magnitude;
  if (v > INT_MAX) v = INT_MAX;
  if (v < INT_MIN) v = INT_MIN;
  *(int*)value = (int)v;
}

namespace {
// Wide text builder over the scratch byte block.
class wide_out {
 public:
  void push(wchar_t c) { m_b.append(&c, sizeof(c)); }
  // Converts the byte count back to characters; an empty builder gives an empty string without
  // touching its data pointer.
  vx_wstring str() const {
    int n = (int)(m_b.size() / sizeof(wchar_t));
    return n ? vx_wstring((const wchar_t*)m_b.data(), n) : vx_wstring();
  }
  void reserve(size_t chars) { m_b.reserve(chars * sizeof(wchar_t)); }

 private:
  pdfi::bytes m_b;
};
}  // namespace

// A byte-order mark at the start selects UTF-16 in either byte order. Without one, a byte stands
// for one PDFDocEncoding character.
vx_wstring PDF_DecodeText(const unsigned char* data, unsigned size, vx_charmap* map) {
  if (!data || !size) return vx_wstring();
  bool be = size >= 2 && data[0] == 0xFE && data[1] == 0xFF;
  bool le = size >= 2 && data[0] == 0xFF && data[1] == 0xFE;
  wide_out out;
  if (be || le) {
    // The mark takes 2 bytes, and an odd byte at the end is dropped: 7 bytes give 2 units.
    unsigned units = (size - 2) / 2;
    out.reserve(units);
    bool in_escape = false;
    for (unsigned i = 0; i < units; i++) {
      const unsigned char* u = data + 2 + 2 * i;
      unsigned unit = be ? (u[0] << 8 | u[1]) : (u[1] << 8 | u[0]);
      // The same unit opens and closes the escape, so it works as a toggle. If the closing one is
      // missing, the rest of the text is dropped.
      if (unit == 0x001B) {  // language escape: dropped with its content
        in_escape = !in_escape;
        continue;
      }
      if (in_escape) continue;
      // A high surrogate is joined with the low one after it, provided there is a next unit to
      // look at. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600; wchar_t must be wide
      // enough to hold such a value.
      if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units) {
        const unsigned char* v = data + 2 + 2 * (i + 1);
        unsigned next = be ? (v[0] << 8 | v[1]) : (v[1] << 8 | v[0]);
        if (next >= 0xDC00 && next <= 0xDFFF) {
          out.push((wchar_t)(0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00)));
          i++;
          continue;
        }
      }
      // A surrogate without its partner is passed on as it stands.
      out.push((wchar_t)unit);
    }
    return out.str();
  }
  if (map) return vx_wstring();
  out.reserve(size);
  // Codes 0x7F, 0x9F and 0xAD have 0 in the table and come out as U+0000, so the output has as
  // many characters as there are bytes.
  for (unsigned i = 0; i < size; i++) out.push((wchar_t)g_PDFDocEncoding[data[i]]);
  return out.str();
}

vx_wstring PDF_DecodeText(const vx_string& bytes, vx_charmap* map) {
  return PDF_DecodeText(Bytes(bytes), (unsigned)Len(bytes), map);
}

// The codes PDFDocEncoding leaves undefined: below 0x18 all but tab, line
// feed and carriage return, and 0x7F, 0x9F, 0xAD. The table reads them as
// their own values (a file may hold them); text is never written with them,
// since readers take such bytes for binary data.
static bool IsDefinedPDFDocCode(int code) {
  if (code < 0x18) return code == 0x09 || code == 0x0A || code == 0x0D;
  return code != 0x7F && code != 0x9F && code != 0xAD;
}

// Scans the table for the lowest usable code of a character: the euro sign, U+20AC, is found at
// 0xA0. The check for defined codes keeps control characters from matching their own entries.
static int SearchPDFDocCode(wchar_t c) {
  for (int code = 0; code < 256; code++)
    if (g_PDFDocEncoding[code] == (unsigned)c && IsDefinedPDFDocCode(code)) return code;
  return -1;
}

// The first code of a character, or -1. Characters below 256 (nearly all
// text) are answered from a table made once: searching the encoding for
// every character was most of the cost of writing a text string.
static int PDFDocCodeOf(wchar_t c) {
  // Zero has to be answered here, because the search rejects code 0 as undefined and would return
  // -1.
  if (c == 0) return 0;
  // wchar_t may be signed, and the table holds 16-bit values, so characters outside that range
  // cannot have a code.
  if (c < 0 || c > 0xFFFF) return -1;
  if (c < 256) {
    // Being a local static, the table is filled on the first call that gets here, and C++ runs
    // that initialisation once even with several threads.
    static const struct latin_codes {
      short code[256];
      latin_codes() {
        // Characters without a code are stored as -1. U+00A0 is one of them, although it lies
        // below 256, because code 0xA0 stands for the euro sign.
        for (int u = 0; u < 256; u++) code[u] = (short)SearchPDFDocCode((wchar_t)u);
      }
    } table;
    return table.code[c];
  }
  return SearchPDFDocCode(c);
}

vx_string PDF_EncodeText(const wchar_t* text, int length, vx_charmap* map) {
  if (!text) return vx_string();
  // A negative length means that the text ends with a null character.
  if (length < 0) length = (int)wcslen(text);
  if (length == 0) return vx_string();
  pdfi::bytes out;
  if (!map) {
    out.reserve(length);
    bool all = true;
    // Tries the one-byte encoding first and gives up at the first character without a code, since
    // a string cannot mix the two encodings.
    for (int i = 0; i < length && all; i++) {
      int code = PDFDocCodeOf(text[i]);
      if (code < 0)
        all = false;
      else
        out.push((unsigned char)code);
    }
    // Bytes that begin with a byte-order mark would be read back as UTF-16,
    // so such text goes out as UTF-16 itself.
    if (all && !(length >= 2 && ((out.data()[0] == 0xFE && out.data()[1] == 0xFF) ||
                                 (out.data()[0] == 0xFF && out.data()[1] == 0xFE))))
      return out.str();
    // Discards the bytes gathered before the attempt failed; the UTF-16 form starts from the
    // beginning.
    out.clear();
  }
  // The worst case is two bytes for the mark and a surrogate pair of four bytes for every
  // character.
  out.reserve(2 + 4 * (size_t)length);
  out.push(0xFE);
  out.push(0xFF);
  for (int i = 0; i < length; i++) {
    unsigned c = (unsigned)text[i];
    // Values beyond Unicode, including a negative wchar_t that became huge in the conversion, are
    // replaced with U+FFFD.
    if (c > 0x10FFFF) c = 0xFFFD;
    // Characters above 0xFFFF are split into a surrogate pair, the reverse of the joining in
    // PDF_DecodeText. For U+1F600, c becomes 0xF600, hi is 0xD800 + 0x3D and lo is 0xDC00 + 0x200,
    // written as D8 3D DE 00.
    if (c >= 0x10000) {
      c -= 0x10000;
      unsigned hi = 0xD800 + (c >> 10), lo = 0xDC00 + (c & 0x3FF);
      out.push((unsigned char)(hi >> 8));
      out.push((unsigned char)hi);
      out.push((unsigned char)(lo >> 8));
      out.push((unsigned char)lo);
    } else {
      // High byte first, to match the FE FF mark; the cast in the next line keeps the low byte.
      out.push((unsigned char)(c >> 8));
      out.push((unsigned char)c);
    }
  }
  return out.str();
}

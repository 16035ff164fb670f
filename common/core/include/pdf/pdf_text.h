// PDF names, numbers, literal strings and text strings: conversions between
// their PDF byte forms and the engine's strings and numbers.
#ifndef PDF_TEXT_H
#define PDF_TEXT_H

#include "vx/vx_string.h"
#include "vx/vx_system.h"

struct vx_charmap;

// Byte classes shared by every PDF lexer.
enum {
  PDF_CHAR_REGULAR = 'R',
  PDF_CHAR_WHITESPACE = 'W',
  PDF_CHAR_DELIMITER = 'D',
  PDF_CHAR_NUMERIC = 'N',
};
// One entry per byte value: 'W' white space (0x00, tab, LF, FF, CR, space and
// 0x80), 'D' delimiter, 'N' numeric (+ - . and digits), 'R' regular.
extern const char _PDF_CharType[256];

inline bool PDF_IsWhiteSpace(unsigned char c) { return _PDF_CharType[c] == 'W'; }
inline bool PDF_IsDelimiter(unsigned char c) { return _PDF_CharType[c] == 'D'; }
inline bool PDF_IsNumeric(unsigned char c) { return _PDF_CharType[c] == 'N'; }
inline bool PDF_IsRegular(unsigned char c) { return _PDF_CharType[c] == 'R'; }

// The value clamped to 0..1.
float PDF_ClipFloat(float v);

// Name bytes with their #xx escapes decoded.
vx_string PDF_NameDecode(const vx_stringc& name);
vx_string PDF_NameDecode(const vx_string& name);
// Name bytes with bytes >= 0x80, '#', delimiters and white space escaped as
// '#' and two upper-case hex digits (no leading slash).
vx_string PDF_NameEncode(const vx_string& name);

// The bytes as a literal string "(...)" or, with hex set, as "<...>".
vx_string PDF_EncodeString(const vx_string& bytes, int hex);

// Reads a number: a text with '.' is a real (is_integer 0, a float stored
// through value), otherwise an int (is_integer 1). Integers saturate at the
// 32-bit range.
void PDF_String2Number(const vx_stringc& text, int& is_integer, void* value);
float PDF_String2Float(const vx_stringc& text);

// PDF text strings: PDFDocEncoding, or UTF-16 with a byte-order mark.
// Characters above U+FFFF travel as surrogate pairs in UTF-16.
vx_wstring PDF_DecodeText(const unsigned char* data, unsigned size, vx_charmap* map = nullptr);
vx_wstring PDF_DecodeText(const vx_string& bytes, vx_charmap* map = nullptr);
// A length of -1 means up to the terminating zero.
vx_string PDF_EncodeText(const wchar_t* text, int length = -1, vx_charmap* map = nullptr);

#endif  // PDF_TEXT_H

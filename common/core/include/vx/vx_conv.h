// Conversions between wide text and bytes (the local encoding is UTF-8),
// number parsing and formatting helpers, and the VXSYS_ replacements of
// C-runtime functions that the rest of the engine calls.
#ifndef VX_CONV_H
#define VX_CONV_H

#include <stdio.h>

#include "vx/vx_string.h"
#include "vx/vx_system.h"

// ---------------------------------------------------------------------------
// Whole-text conversions
// ---------------------------------------------------------------------------
class vx_string_converter {
 public:
  // `len` < 0 means up to the NUL; a null pointer or a first byte of 0 gives
  // the empty string even when a length is given. Invalid sequences are
  // skipped; overlong forms, surrogates and values above 0x10FFFF are
  // decoded as they come.
  static vx_wstring utf8_to_unicode(const char* bytes, int len);
  // `len` < 0 means up to the terminating zero; a null pointer or a first
  // character of 0 gives the empty string. Negative values are dropped;
  // values up to 0x7FFFFFFF take up to six bytes.
  static vx_string unicode_to_utf8(const wchar_t* text, int len);
  static vx_wstring local_to_unicode(const char* bytes, int len) {
    return utf8_to_unicode(bytes, len);
  }
  static vx_string unicode_to_local(const wchar_t* text, int len) {
    return unicode_to_utf8(text, len);
  }
};

// Streaming UTF-8 decoder: feed bytes with Input, read the characters
// decoded so far with GetResult.
class vx_utf8_decoder {
 public:
  vx_utf8_decoder();
  ~vx_utf8_decoder();
  void Input(VX_BYTE byte);
  // Empties the result and the pending state.
  void Clear();
  // Appends a character directly.
  void AppendChar(VX_DWORD code);
  vx_wstringc GetResult() const { return vx_wstringc(m_pBuf, m_nLength); }

 private:
  vx_utf8_decoder(const vx_utf8_decoder&) = delete;
  vx_utf8_decoder& operator=(const vx_utf8_decoder&) = delete;
  int m_nPending;
  VX_DWORD m_Accumulator;
  wchar_t* m_pBuf;
  int m_nLength;
  int m_nCapacity;
};

// Streaming UTF-8 encoder: feed characters with Input, read the bytes with
// GetResult.
class vx_utf8_encoder {
 public:
  vx_utf8_encoder();
  ~vx_utf8_encoder();
  void Input(wchar_t ch);
  void Clear() { m_nLength = 0; }
  vx_stringc GetResult() const { return vx_stringc(m_pBuf, m_nLength); }

 private:
  vx_utf8_encoder(const vx_utf8_encoder&) = delete;
  vx_utf8_encoder& operator=(const vx_utf8_encoder&) = delete;
  VX_BYTE* m_pBuf;
  int m_nLength;
  int m_nCapacity;
};

// Pair of text-conversion entry points; text decoders call them with the
// charmap itself as first argument. Font charmaps derive from it.
struct vx_charmap {
  vx_wstring (*m_GetWideString)(vx_charmap* charmap, const vx_string& bytes);
  vx_string (*m_GetByteString)(vx_charmap* charmap, const vx_wstring& text);
  void* m_pContext;

  // UTF-8 in both directions; null context.
  static vx_charmap* GetDefaultMapper();
};
vx_wstring _DefMap_GetWideString(vx_charmap* charmap, const vx_string& bytes);
vx_string _DefMap_GetByteString(vx_charmap* charmap, const vx_wstring& text);

// Encodes one character as UTF-8 into `out` (room for 6 bytes); returns the
// number of bytes (0 for a negative value).
int VX_EncodeUTF8Char(VX_DWORD code, VX_BYTE* out);

// ---------------------------------------------------------------------------
// C-runtime shims
// ---------------------------------------------------------------------------
// Optional "-", then decimal digits up to the first non-digit; no white
// space or "+". Null gives 0. Values beyond the type wrap.
VX_INT64 VXSYS_atoi64(const char* text);
VX_INT64 VXSYS_wtoi64(const wchar_t* text);
int VXSYS_wtoi(const wchar_t* text);

// Decimal text (radix ignored) into `buffer` (room for 21 characters);
// returns the buffer.
char* VXSYS_i64toa(VX_INT64 value, char* buffer, int radix);
wchar_t* VXSYS_i64tow(VX_INT64 value, wchar_t* buffer, int radix);
char* VXSYS_itoa(int value, char* buffer, int radix);

// The active code page: always 936.
int VXSYS_GetACP();
// One character per byte, read as signed 8-bit; count <= 0 gives 0.
// Stores while `output` is not null and the index is below `outputSize`.
// Returns count.
int VXSYS_MultiByteToWideChar(int codePage, VX_DWORD flags, const char* bytes, int count,
                              wchar_t* output, int outputSize);
// Characters below 256 (negative values too) become their low byte; others
// are skipped. Returns the number of bytes produced, stored or not.
int VXSYS_WideCharToMultiByte(int codePage, VX_DWORD flags, const wchar_t* text, int count,
                              char* output, int outputSize, const char* defaultChar,
                              VX_BOOL* usedDefault);

// fopen with a wide path and mode (converted to UTF-8).
FILE* VXSYS_wfopen(const wchar_t* path, const wchar_t* mode);

// Fold A-Z to a-z on both sides; the difference of the folded values at the
// first difference or end (bytes read as unsigned).
int VXSYS_stricmp(const char* a, const char* b);
int VXSYS_wcsicmp(const wchar_t* a, const wchar_t* b);
// ASCII letters folded in place; null allowed; return the text.
char* VXSYS_strupr(char* text);
char* VXSYS_strlwr(char* text);
wchar_t* VXSYS_wcsupr(wchar_t* text);
wchar_t* VXSYS_wcslwr(wchar_t* text);
// Reverse in place up to the NUL; null allowed.
char* VXSYS_strrev(char* text);
wchar_t* VXSYS_wcsrev(wchar_t* text);
// Re-entrant tokenizer: a null text continues at *cursor.
char* VXSYS_strtok(char* text, const char* delimiters, char** cursor);
wchar_t* VXSYS_wcstok(wchar_t* text, const wchar_t* delimiters, wchar_t** cursor);
// Copies up to and including the terminating 0, at most `count`
// characters; never pads. Returns the destination.
wchar_t* VXSYS_wcsncpy(wchar_t* dstStr, const wchar_t* srcStr, size_t count);

// Number readers.
// Single precision: optional sign, integer part up to "." (bytes are not
// checked for being digits), up to 11 fraction digits; no exponent.
float VXSYS_atof(const vx_stringc& text);
// A view containing "." gives a float (isInteger 0), else an int
// (isInteger 1) into the 4-byte slot at `output`.
void VXSYS_aton(const vx_stringc& text, VX_BOOL* isInteger, void* output);
// Optional sign, digits, optional "." and fraction digits; `consumed`
// receives the number of characters read.
float VXSYS_wcstof(const wchar_t* pwsStr, int len, int* consumed);

extern "C" double VXSYS_strtod(const char* text, char** end);

#endif  // VX_CONV_H

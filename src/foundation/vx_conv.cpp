#include "vx/vx_conv.h"

#include <limits.h>
#include <math.h>
#include <stdlib.h>

#include "vx_format.h"

// ---------------------------------------------------------------------------
// UTF-8
// ---------------------------------------------------------------------------
int VX_EncodeUTF8Char(VX_DWORD code, VX_BYTE* out) {
  if (code < 0x80) {
    out[0] = static_cast<VX_BYTE>(code);
    return 1;
  }
  if (code & 0x80000000u) return 0;  // negative as a wchar_t
  int n;
  VX_BYTE lead;
  if (code < 0x800) {
    n = 2;
    lead = 0xC0;
  } else if (code < 0x10000) {
    n = 3;
    lead = 0xE0;
  } else if (code < 0x200000) {
    n = 4;
    lead = 0xF0;
  } else if (code < 0x4000000) {
    n = 5;
    lead = 0xF8;
  } else {
    n = 6;
    lead = 0xFC;
  }
  for (int i = n - 1; i > 0; i--) {
    out[i] = static_cast<VX_BYTE>(0x80 | (code & 0x3F));
    code >>= 6;
  }
  out[0] = static_cast<VX_BYTE>(lead | code);
  return n;
}

vx_wstring vx_string_converter::utf8_to_unicode(const char* bytes, int len) {
  if (!bytes || !bytes[0]) return vx_wstring();
  if (len < 0) len = static_cast<int>(strlen(bytes));
  if (len == 0) return vx_wstring();
  // Never more characters than bytes.
  vx_wstring result;
  wchar_t* out = result.GetBuffer(len);
  int n = 0;
  VX_UTF8DecodeState st;
  const VX_BYTE* p = reinterpret_cast<const VX_BYTE*>(bytes);
  for (int i = 0; i < len; i++) {
    VX_DWORD code;
    if (VX_UTF8DecodeStep(&st, p[i], &code)) out[n++] = static_cast<wchar_t>(code);
  }
  result.ReleaseBuffer(n);
  if (n == 0) result.Empty();
  return result;
}

vx_string vx_string_converter::unicode_to_utf8(const wchar_t* text, int len) {
  if (!text || !text[0]) return vx_string();
  if (len < 0) len = static_cast<int>(wcslen(text));
  if (len == 0) return vx_string();
  // Measure, then write: the exact size avoids any slack or overrun.
  VX_INT64 total = 0;
  VX_BYTE tmp[6];
  for (int i = 0; i < len; i++) total += VX_EncodeUTF8Char(static_cast<VX_DWORD>(text[i]), tmp);
  VX_ASSERT(total <= INT_MAX);
  if (total == 0) return vx_string();
  vx_string result;
  VX_BYTE* out = reinterpret_cast<VX_BYTE*>(result.GetBuffer(static_cast<int>(total)));
  int n = 0;
  for (int i = 0; i < len; i++) n += VX_EncodeUTF8Char(static_cast<VX_DWORD>(text[i]), out + n);
  result.ReleaseBuffer(n);
  return result;
}

vx_utf8_decoder::vx_utf8_decoder()
    : m_nPending(0), m_Accumulator(0), m_pBuf(nullptr), m_nLength(0), m_nCapacity(0) {}

vx_utf8_decoder::~vx_utf8_decoder() { VX_FreeMemory(m_pBuf); }

void vx_utf8_decoder::Clear() {
  m_nLength = 0;
  m_nPending = 0;
  m_Accumulator = 0;
}

void vx_utf8_decoder::AppendChar(VX_DWORD code) {
  if (m_nLength == m_nCapacity) {
    VX_ASSERT(m_nCapacity < INT_MAX / 2);
    int cap = m_nCapacity ? m_nCapacity * 2 : 32;
    m_pBuf = static_cast<wchar_t*>(
        VX_ReallocMemoryOrAbort(m_pBuf, static_cast<size_t>(cap) * sizeof(wchar_t)));
    m_nCapacity = cap;
  }
  m_pBuf[m_nLength++] = static_cast<wchar_t>(code);
}

void vx_utf8_decoder::Input(VX_BYTE byte) {
  VX_UTF8DecodeState st;
  st.nPending = m_nPending;
  st.nAccumulator = m_Accumulator;
  VX_DWORD code;
  bool done = VX_UTF8DecodeStep(&st, byte, &code);
  m_nPending = st.nPending;
  m_Accumulator = st.nAccumulator;
  if (done) AppendChar(code);
}

vx_utf8_encoder::vx_utf8_encoder() : m_pBuf(nullptr), m_nLength(0), m_nCapacity(0) {}

vx_utf8_encoder::~vx_utf8_encoder() { VX_FreeMemory(m_pBuf); }

void vx_utf8_encoder::Input(wchar_t ch) {
  if (m_nCapacity - m_nLength < 6) {
    VX_ASSERT(m_nCapacity < INT_MAX / 2);
    int cap = m_nCapacity ? m_nCapacity * 2 : 64;
    m_pBuf = static_cast<VX_BYTE*>(VX_ReallocMemoryOrAbort(m_pBuf, static_cast<size_t>(cap)));
    m_nCapacity = cap;
  }
  m_nLength += VX_EncodeUTF8Char(static_cast<VX_DWORD>(ch), m_pBuf + m_nLength);
}

vx_wstring _DefMap_GetWideString(vx_charmap*, const vx_string& bytes) {
  return vx_string_converter::utf8_to_unicode(bytes.c_str(),
                                              static_cast<int>(strlen(bytes.c_str())));
}

vx_string _DefMap_GetByteString(vx_charmap*, const vx_wstring& text) {
  return vx_string_converter::unicode_to_utf8(text.c_str(), static_cast<int>(wcslen(text.c_str())));
}

vx_charmap* vx_charmap::GetDefaultMapper() {
  static vx_charmap s_Default = {_DefMap_GetWideString, _DefMap_GetByteString, nullptr};
  return &s_Default;
}

// ---------------------------------------------------------------------------
// Integer text
// ---------------------------------------------------------------------------
namespace {
template <class C>
VX_INT64 ParseInt64(const C* text) {
  if (!text) return 0;
  bool negative = false;
  if (*text == '-') {
    negative = true;
    text++;
  }
  // Unsigned arithmetic: values beyond the type wrap instead of overflowing.
  VX_UINT64 v = 0;
  for (; *text >= '0' && *text <= '9'; text++) v = v * 10 + static_cast<VX_UINT64>(*text - '0');
  if (negative) v = 0 - v;
  return static_cast<VX_INT64>(v);
}

template <class C>
C* Int64ToText(VX_INT64 value, C* buffer) {
  VX_UINT64 u = static_cast<VX_UINT64>(value);
  bool negative = value < 0;
  if (negative) u = 0 - u;
  int digits = 1;
  for (VX_UINT64 t = u; t >= 10; t /= 10) digits++;
  C* p = buffer;
  if (negative) *p++ = '-';
  p[digits] = 0;
  for (int i = digits - 1; i >= 0; i--) {
    p[i] = static_cast<C>('0' + u % 10);
    u /= 10;
  }
  return buffer;
}
}  // namespace

VX_INT64 VXSYS_atoi64(const char* text) { return ParseInt64(text); }
VX_INT64 VXSYS_wtoi64(const wchar_t* text) { return ParseInt64(text); }
int VXSYS_wtoi(const wchar_t* text) {
  return static_cast<int>(static_cast<VX_UINT32>(static_cast<VX_UINT64>(ParseInt64(text))));
}

char* VXSYS_i64toa(VX_INT64 value, char* buffer, int) { return Int64ToText(value, buffer); }
wchar_t* VXSYS_i64tow(VX_INT64 value, wchar_t* buffer, int) { return Int64ToText(value, buffer); }
char* VXSYS_itoa(int value, char* buffer, int) { return Int64ToText<char>(value, buffer); }

// ---------------------------------------------------------------------------
// Code-page shims
// ---------------------------------------------------------------------------
int VXSYS_GetACP() { return 936; }

int VXSYS_MultiByteToWideChar(int, VX_DWORD, const char* bytes, int count, wchar_t* output,
                              int outputSize) {
  if (count <= 0 || !bytes) return 0;
  for (int i = 0; i < count; i++) {
    if (output && i < outputSize) output[i] = static_cast<signed char>(bytes[i]);
  }
  return count;
}

int VXSYS_WideCharToMultiByte(int, VX_DWORD, const wchar_t* text, int count, char* output,
                              int outputSize, const char*, VX_BOOL*) {
  if (count <= 0 || !text) return 0;
  int n = 0;
  for (int i = 0; i < count; i++) {
    if (text[i] < 256) {
      if (output && n < outputSize) output[n] = static_cast<char>(text[i] & 0xFF);
      n++;
    }
  }
  return n;
}

FILE* VXSYS_wfopen(const wchar_t* path, const wchar_t* mode) {
  vx_string p = vx_string_converter::unicode_to_utf8(path, -1);
  vx_string m = vx_string_converter::unicode_to_utf8(mode, -1);
  return fopen(p.c_str(), m.c_str());
}

// ---------------------------------------------------------------------------
// Text shims
// ---------------------------------------------------------------------------
namespace {
template <class C>
unsigned FoldLower(C c) {
  unsigned u = static_cast<unsigned>(c);
  if (sizeof(C) == 1) u &= 0xFF;
  return (u >= 'A' && u <= 'Z') ? u - 'A' + 'a' : u;
}

template <class C>
int CompareNoCase(const C* a, const C* b) {
  for (;; a++, b++) {
    int fa;
    int fb;
    if (sizeof(C) == 1) {
      fa = static_cast<int>(FoldLower(*a));
      fb = static_cast<int>(FoldLower(*b));
    } else {
      // Wide characters compare as signed values.
      fa = (*a >= 'A' && *a <= 'Z') ? static_cast<int>(*a - 'A' + 'a') : static_cast<int>(*a);
      fb = (*b >= 'A' && *b <= 'Z') ? static_cast<int>(*b - 'A' + 'a') : static_cast<int>(*b);
    }
    if (fa != fb || !*a) {
      // Difference without overflow for extreme wide values.
      VX_INT64 d = static_cast<VX_INT64>(fa) - fb;
      return d < 0 ? (d < INT_MIN ? INT_MIN : static_cast<int>(d))
                   : (d > INT_MAX ? INT_MAX : static_cast<int>(d));
    }
  }
}

template <class C>
C* FoldCase(C* text, bool upper) {
  if (!text) return text;
  for (C* p = text; *p; p++) {
    if (upper && *p >= 'a' && *p <= 'z') *p = static_cast<C>(*p - 'a' + 'A');
    if (!upper && *p >= 'A' && *p <= 'Z') *p = static_cast<C>(*p - 'A' + 'a');
  }
  return text;
}

template <class C>
C* Reverse(C* text) {
  if (!text) return text;
  C* end = text;
  while (*end) end++;
  for (C* b = text; b < end;) {
    --end;
    if (b >= end) break;
    C t = *b;
    *b++ = *end;
    *end = t;
  }
  return text;
}

template <class C>
bool IsDelimiter(C c, const C* delims) {
  for (; *delims; delims++) {
    if (*delims == c) return true;
  }
  return false;
}

template <class C>
C* Tokenize(C* text, const C* delims, C** cursor) {
  if (!text) text = *cursor;
  if (!text) return nullptr;
  static const C kNoDelimiters[1] = {0};
  if (!delims) delims = kNoDelimiters;
  while (*text && IsDelimiter(*text, delims)) text++;
  if (!*text) {
    *cursor = text;
    return nullptr;
  }
  C* token = text;
  while (*text && !IsDelimiter(*text, delims)) text++;
  if (*text) {
    *text = 0;
    *cursor = text + 1;
  } else {
    *cursor = text;
  }
  return token;
}
}  // namespace

int VXSYS_stricmp(const char* a, const char* b) { return CompareNoCase(a, b); }
int VXSYS_wcsicmp(const wchar_t* a, const wchar_t* b) { return CompareNoCase(a, b); }
char* VXSYS_strupr(char* text) { return FoldCase(text, true); }
char* VXSYS_strlwr(char* text) { return FoldCase(text, false); }
wchar_t* VXSYS_wcsupr(wchar_t* text) { return FoldCase(text, true); }
wchar_t* VXSYS_wcslwr(wchar_t* text) { return FoldCase(text, false); }
char* VXSYS_strrev(char* text) { return Reverse(text); }
wchar_t* VXSYS_wcsrev(wchar_t* text) { return Reverse(text); }
char* VXSYS_strtok(char* text, const char* delimiters, char** cursor) {
  return Tokenize(text, delimiters, cursor);
}
wchar_t* VXSYS_wcstok(wchar_t* text, const wchar_t* delimiters, wchar_t** cursor) {
  return Tokenize(text, delimiters, cursor);
}

wchar_t* VXSYS_wcsncpy(wchar_t* dstStr, const wchar_t* srcStr, size_t count) {
  VX_ASSERT(dstStr != nullptr && srcStr != nullptr && count > 0);
  for (size_t i = 0; i < count; i++) {
    dstStr[i] = srcStr[i];
    if (!srcStr[i]) break;
  }
  return dstStr;
}

// ---------------------------------------------------------------------------
// Number readers
// ---------------------------------------------------------------------------
float VXSYS_atof(const vx_stringc& text) {
  int len = text.GetLength();
  if (len == 0) return 0.0f;
  const VX_BYTE* p = text.GetPtr();
  int i = 0;
  bool negative = false;
  if (p[0] == '+' || p[0] == '-') {
    negative = p[0] == '-';
    i++;
  }
  float value = 0.0f;
  // Bytes are not checked for being digits: readers of this number syntax
  // rely on that.
  while (i < len && p[i] != '.') {
    value = value * 10 + static_cast<float>(static_cast<int>(p[i]) - '0');
    i++;
  }
  if (i < len && p[i] == '.') {
    static const float kFraction[11] = {0.1f,  0.01f, 0.001f, 0.0001f, 0.00001f, 1e-6f,
                                        1e-7f, 1e-8f, 1e-9f,  1e-10f,  1e-11f};
    i++;
    for (int k = 0; k < 11 && i < len; k++, i++) {
      value += static_cast<float>(static_cast<int>(p[i]) - '0') * kFraction[k];
    }
  }
  return negative ? -value : value;
}

void VXSYS_aton(const vx_stringc& text, VX_BOOL* isInteger, void* output) {
  const VX_BYTE* p = text.GetPtr();
  int len = text.GetLength();
  bool hasDot = len > 0 && memchr(p, '.', static_cast<size_t>(len)) != nullptr;
  if (hasDot) {
    if (isInteger) *isInteger = FALSE;
    float f = VXSYS_atof(text);
    memcpy(output, &f, sizeof(f));
    return;
  }
  if (isInteger) *isInteger = TRUE;
  int i = 0;
  bool negative = false;
  if (len > 0 && (p[0] == '+' || p[0] == '-')) {
    negative = p[0] == '-';
    i++;
  }
  int value = 0;
  for (; i < len && p[i] >= '0' && p[i] <= '9'; i++) {
    VX_INT64 next = static_cast<VX_INT64>(value) * 10 + (p[i] - '0');
    // A digit that would overflow ends the number.
    if (next > INT_MAX) break;
    value = static_cast<int>(next);
  }
  if (negative) value = -value;
  memcpy(output, &value, sizeof(value));
}

float VXSYS_wcstof(const wchar_t* pwsStr, int len, int* consumed) {
  VX_ASSERT(pwsStr != nullptr);
  if (len < 0) len = static_cast<int>(wcslen(pwsStr));
  if (consumed) *consumed = 0;
  if (len == 0) return 0.0f;
  int i = 0;
  bool negative = false;
  if (pwsStr[0] == '+' || pwsStr[0] == '-') {
    negative = pwsStr[0] == '-';
    i++;
  }
  float value = 0.0f;
  while (i < len && pwsStr[i] >= '0' && pwsStr[i] <= '9') {
    value = static_cast<float>(pwsStr[i] - '0') + value * 10;
    i++;
  }
  if (i < len && pwsStr[i] == '.') {
    i++;
    float weight = 0.1f;
    while (i < len && pwsStr[i] >= '0' && pwsStr[i] <= '9') {
      value += static_cast<float>(pwsStr[i] - '0') * weight;
      weight *= 0.1f;
      i++;
    }
  }
  if (consumed) *consumed = i;
  return negative ? -value : value;
}

extern "C" double VXSYS_strtod(const char* text, char** end) {
  if (!text) {
    if (end) *end = nullptr;
    return 0;
  }
  const char* p = text;
  while (*p == ' ' || *p == '\t') p++;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    p++;
  }
  double whole = 0;
  bool anyDigit = false;
  while (*p >= '0' && *p <= '9') {
    whole = whole * 10 + (*p - '0');
    anyDigit = true;
    p++;
  }
  // Fraction digits beyond nine are read but do not add precision: the
  // accumulator stays within 32 bits.
  VX_UINT32 fraction = 0;
  VX_UINT32 scale = 1;
  if (*p == '.') {
    p++;
    while (*p >= '0' && *p <= '9') {
      if (scale < 1000000000u) {
        fraction = fraction * 10 + static_cast<VX_UINT32>(*p - '0');
        scale *= 10;
      }
      anyDigit = true;
      p++;
    }
  }
  if (!anyDigit) {
    if (end) *end = const_cast<char*>(text);
    return 0;
  }
  double value = whole + static_cast<double>(fraction) / scale;
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    bool expNegative = false;
    if (*q == '+' || *q == '-') {
      expNegative = *q == '-';
      q++;
    }
    if (*q >= '0' && *q <= '9') {
      int exponent = 0;
      while (*q >= '0' && *q <= '9') {
        // Beyond a few hundred the value is already infinite or zero.
        if (exponent < 10000) exponent = exponent * 10 + (*q - '0');
        q++;
      }
      if (exponent > 400) exponent = 400;
      for (int i = 0; i < exponent; i++) value = expNegative ? value / 10 : value * 10;
      p = q;
    }
  }
  if (end) *end = const_cast<char*>(p);
  return negative ? -value : value;
}

// Reference-counted, copy-on-write byte strings (vx_string) and wide strings
// (vx_wstring), with their read-only views vx_stringc and vx_wstringc.
//
// Byte strings are UTF-8 where they hold text but the class is
// encoding-blind: lengths and indexes count bytes. Wide strings hold one code
// point per 32-bit wchar_t. Copies share one data block; every change first
// makes the block private. Reference counts are atomic, so copies of one
// value may be made and dropped on different threads at once; a single
// string object is still changed by one thread at a time.
#ifndef VX_STRING_H
#define VX_STRING_H

#include <stdarg.h>

#include <atomic>

#include "vx/vx_memory.h"
#include "vx/vx_system.h"

class vx_string;
class vx_wstring;

// ---------------------------------------------------------------------------
// Shared data blocks
// ---------------------------------------------------------------------------
// One block layout and one implementation (vx_string_core) for both
// classes; the count is atomic since copies of one string are taken and
// dropped on several threads (fonts and glyph caches are shared).
template <typename CharT>
struct vx_string_block {
  std::atomic<VX_INT32> nRefCount;  // sharing strings; 1 = private; negative = locked
  VX_INT32 nDataLength;             // characters (bytes for vx_string) of text
  VX_INT32 nCapacity;               // characters the block holds without reallocation
  CharT data[1];                    // capacity + 1 characters; zero after the text
};
typedef vx_string_block<char> VX_StringData;
typedef vx_string_block<wchar_t> VX_WStringData;

// First occurrence of `pattern` in `data`, compared byte by byte over the
// given lengths; null when the pattern is empty, longer than the data or
// absent.
const char* VX_strstr(const char* data, int dataLen, const char* pattern, int patternLen);

// Flags of vx_string::FromInteger.
enum {
  VX_FROMINT_SIGNED = 1,  // negative values get "-" and their magnitude
  VX_FROMINT_HEX = 2,     // hexadecimal digits
  VX_FROMINT_UPPER = 4,   // with VX_FROMINT_HEX: "A".."F"
};

// ---------------------------------------------------------------------------
// vx_stringc: non-owning view of bytes (pointer and length)
// ---------------------------------------------------------------------------
class vx_stringc {
 public:
  vx_stringc() : m_Ptr(nullptr), m_Length(0) {}
  // NUL-terminated text; null gives the empty view.
  vx_stringc(const char* text)  // NOLINT: implicit by design
      : m_Ptr(reinterpret_cast<const VX_BYTE*>(text)),
        m_Length(text ? static_cast<int>(strlen(text)) : 0) {}
  // `len` < 0 means up to the NUL.
  vx_stringc(const char* text, int len)
      : m_Ptr(reinterpret_cast<const VX_BYTE*>(text)),
        m_Length(!text     ? 0
                 : len < 0 ? static_cast<int>(strlen(text))
                           : len) {}
  vx_stringc(const VX_BYTE* bytes, int len) : m_Ptr(bytes), m_Length(bytes && len > 0 ? len : 0) {}
  vx_stringc(const vx_string& str);  // NOLINT: implicit by design

  const VX_BYTE* GetPtr() const { return m_Ptr; }
  // The bytes; not NUL-terminated in general (views cut ranges).
  const char* GetCStr() const { return reinterpret_cast<const char*>(m_Ptr); }
  int GetLength() const { return m_Length; }
  bool IsEmpty() const { return m_Length == 0; }
  bool IsValidIndex(int index) const { return index >= 0 && index < m_Length; }
  VX_BYTE GetAt(int index) const {
    VX_ASSERT(IsValidIndex(index));
    return m_Ptr[index];
  }
  VX_BYTE operator[](int index) const { return GetAt(index); }
  // Up to four bytes from `index` packed first byte most significant;
  // missing low bytes are zero; 0 at or past the end.
  VX_DWORD GetID(int index = 0) const;
  // Sub-range, clamped to the view.
  vx_stringc Mid(int first, int count = -1) const;

 private:
  const VX_BYTE* m_Ptr;
  int m_Length;
};

// Byte-wise equality (lengths included).
inline bool operator==(const vx_stringc& a, const vx_stringc& b) {
  return a.GetLength() == b.GetLength() &&
         (a.GetLength() == 0 || a.GetPtr() == b.GetPtr() ||
          memcmp(a.GetPtr(), b.GetPtr(), static_cast<size_t>(a.GetLength())) == 0);
}
inline bool operator!=(const vx_stringc& a, const vx_stringc& b) { return !(a == b); }

// ---------------------------------------------------------------------------
// vx_wstringc: non-owning view of wide characters
// ---------------------------------------------------------------------------
class vx_wstringc {
 public:
  vx_wstringc() : m_Ptr(nullptr), m_Length(0) {}
  vx_wstringc(const wchar_t* text)  // NOLINT: implicit by design
      : m_Ptr(text), m_Length(text ? static_cast<int>(wcslen(text)) : 0) {}
  vx_wstringc(const wchar_t* text, int len)
      : m_Ptr(text),
        m_Length(!text     ? 0
                 : len < 0 ? static_cast<int>(wcslen(text))
                           : len) {}
  vx_wstringc(const vx_wstring& str);  // NOLINT: implicit by design

  const wchar_t* GetPtr() const { return m_Ptr; }
  int GetLength() const { return m_Length; }
  bool IsEmpty() const { return m_Length == 0; }
  bool IsValidIndex(int index) const { return index >= 0 && index < m_Length; }
  wchar_t GetAt(int index) const {
    VX_ASSERT(IsValidIndex(index));
    return m_Ptr[index];
  }
  wchar_t operator[](int index) const { return GetAt(index); }
  vx_wstringc Mid(int first, int count = -1) const;

 private:
  const wchar_t* m_Ptr;
  int m_Length;
};

inline bool operator==(const vx_wstringc& a, const vx_wstringc& b) {
  return a.GetLength() == b.GetLength() &&
         (a.GetLength() == 0 || a.GetPtr() == b.GetPtr() ||
          wmemcmp(a.GetPtr(), b.GetPtr(), static_cast<size_t>(a.GetLength())) == 0);
}
inline bool operator!=(const vx_wstringc& a, const vx_wstringc& b) { return !(a == b); }

// ---------------------------------------------------------------------------
// vx_string
// ---------------------------------------------------------------------------
class vx_string {
 public:
  vx_string() : m_pData(nullptr) {}
  vx_string(const vx_string& other);
  vx_string(vx_string&& other) noexcept : m_pData(other.m_pData) { other.m_pData = nullptr; }
  // `len` -1 means up to the NUL; a null pointer or any other len <= 0
  // gives the empty string.
  vx_string(const char* text, int len = -1);  // NOLINT: implicit by design
  vx_string(const VX_BYTE* bytes, int len);
  // `count` copies of `ch`; count must be >= 1.
  vx_string(char ch, int count);
  vx_string(const vx_stringc& view);  // NOLINT: implicit by design
  vx_string(const vx_stringc& a, const vx_stringc& b);
  ~vx_string();

  vx_string& operator=(const vx_string& other);
  vx_string& operator=(vx_string&& other) noexcept;
  vx_string& operator=(char ch);
  vx_string& operator=(const char* text);
  vx_string& operator=(const vx_stringc& view);

  // Drops the block.
  void Empty();

  // UTF-8 of wide text; `len` < 0 means up to the terminating zero.
  static vx_string FromUnicode(const wchar_t* text, int len = -1);
  static vx_string FromUnicode(const vx_wstring& text);

  // --- Accessors ---------------------------------------------------------
  int GetLength() const { return m_pData ? m_pData->nDataLength : 0; }
  bool IsEmpty() const { return !m_pData || m_pData->nDataLength == 0; }
  // NUL-terminated bytes (a static empty text when there is no block).
  const char* c_str() const { return m_pData ? m_pData->data : ""; }
  const VX_BYTE* GetPtr() const { return reinterpret_cast<const VX_BYTE*>(c_str()); }
  char GetAt(int index) const {
    VX_ASSERT(index >= 0 && index < GetLength());
    return m_pData->data[index];
  }
  char operator[](int index) const { return GetAt(index); }
  vx_stringc AsStringC() const { return vx_stringc(*this); }
  // Whether two strings share one block (copy-on-write observability).
  bool SharesBlockWith(const vx_string& other) const { return m_pData && m_pData == other.m_pData; }

  // --- Changing operations (each makes the block private first) ----------
  vx_string& operator+=(const vx_string& str);
  vx_string& operator+=(char ch);
  vx_string& operator+=(const char* text);  // null appends nothing
  vx_string& operator+=(const vx_stringc& view);

  // Requires a valid index.
  void SetAt(int index, char ch);
  // Index clamped to 0..length; return the new length.
  int Insert(int index, char ch);
  int Insert(int index, const char* text);
  // Index clamped to >= 0; nothing for count <= 0 or index >= length;
  // requires index + count <= length. Returns the length before the call.
  int Delete(int index, int count = 1);
  // Every occurrence; returns how many.
  int Remove(char ch);
  int Replace(char oldCh, char newCh);
  // Non-overlapping occurrences, left to right, also behind embedded zero
  // bytes; an empty replacement deletes. Returns the number replaced.
  int Replace(const vx_stringc& pattern, const vx_stringc& replacement);

  // ASCII letters only; stop at the first zero byte.
  void MakeUpper();
  void MakeLower();
  // Reverses the bytes before the first zero byte.
  void MakeReverse();

  // White space as isspace() classifies it, one byte, or any byte of a set.
  void TrimRight();
  void TrimRight(char ch);
  void TrimRight(const char* set);
  void TrimLeft();
  void TrimLeft(char ch);
  void TrimLeft(const char* set);
  void Trim();
  void Trim(char ch);
  void Trim(const char* set);

  // Direct writing: GetBuffer(n) returns room for at least n bytes;
  // ReleaseBuffer(n) sets the length (-1: up to the first zero byte).
  char* GetBuffer(int minLength);
  void ReleaseBuffer(int newLength = -1);
  // Keeps the text and makes the capacity at least n.
  void Reserve(int n);

  // printf-style. Byte-string conversions: %s %hs %hS; wide-string
  // conversions (written as UTF-8): %S %ls %lS; %c %hc %hC a byte; %C %lc
  // %lC a wide character (as UTF-8). Numbers as in printf ("l" = long,
  // "ll" = long long, "L" = long double). Unsupported conversions are
  // fatal assertions. The text ends at the first zero byte produced.
  void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void FormatV(const char* format, va_list args);

  // --- Reading operations ------------------------------------------------
  // Unsigned byte order; a prefix sorts first. -1, 0 or 1.
  int Compare(const vx_stringc& other) const;
  // ASCII case folding (VXSYS_stricmp); see the implementation for nulls.
  int CompareNoCase(const char* text) const;

  vx_string Mid(int first, int count) const;
  vx_string Mid(int first) const;
  vx_string Left(int count) const;
  vx_string Right(int count) const;
  vx_string SpanIncluding(const char* set) const;
  vx_string SpanExcluding(const char* set) const;

  // Index or -1. The byte searches stop at the first zero byte.
  int Find(char ch, int start = 0) const;
  int ReverseFind(char ch) const;
  int FindOneOf(const char* set) const;
  // Compared over the whole length; -1 for an empty pattern.
  int Find(const vx_stringc& pattern, int start = 0) const;

  int GetInteger() const;
  float GetFloat() const;
  double GetDouble() const;

  // Flags VX_FROMINT_*: without VX_FROMINT_SIGNED the value is read as an
  // unsigned 32-bit number.
  static vx_string FromInteger(int value, int flags = 0);
  // No exponent, at most six significant digits from 1 up and six decimals
  // below 1; 0 is "0".
  static vx_string FromFloat(float value);

 private:
  friend class vx_wstring;
  void CopyBeforeWrite();
  void AllocBeforeWrite(int len);
  void AssignCopy(const char* src, int len);
  void ConcatInPlace(const char* src, int len);
  void Release();
  static void ReleaseData(VX_StringData* data);

  VX_StringData* m_pData;
};

vx_string operator+(const vx_stringc& a, const vx_stringc& b);
vx_string operator+(const vx_stringc& a, char ch);
vx_string operator+(char ch, const vx_stringc& b);
inline bool operator<(const vx_string& a, const vx_string& b) { return a.Compare(b) < 0; }

// ---------------------------------------------------------------------------
// vx_wstring
// ---------------------------------------------------------------------------
class vx_wstring {
 public:
  vx_wstring() : m_pData(nullptr) {}
  vx_wstring(const vx_wstring& other);
  vx_wstring(vx_wstring&& other) noexcept : m_pData(other.m_pData) { other.m_pData = nullptr; }
  vx_wstring(const wchar_t* text, int len = -1);  // NOLINT: implicit by design
  vx_wstring(wchar_t ch, int count);
  vx_wstring(const vx_wstringc& view);  // NOLINT: implicit by design
  vx_wstring(const vx_wstringc& a, const vx_wstringc& b);
  ~vx_wstring();

  vx_wstring& operator=(const vx_wstring& other);
  vx_wstring& operator=(vx_wstring&& other) noexcept;
  vx_wstring& operator=(wchar_t ch);
  vx_wstring& operator=(const wchar_t* text);
  vx_wstring& operator=(const vx_wstringc& view);

  void Empty();

  // --- Conversions ---------------------------------------------------------
  // One character per byte, masked to 7 bits.
  static vx_wstring FromASCII(const char* bytes, int len = -1);
  // UTF-8 decoding (the local encoding is UTF-8).
  static vx_wstring FromLocal(const char* bytes, int len = -1);
  static vx_wstring FromUTF8(const char* bytes, int len = -1);
  static vx_wstring FromUTF8(const vx_stringc& bytes) {
    return FromUTF8(bytes.GetCStr(), bytes.GetLength());
  }
  // One character per byte, the byte read as signed 8-bit.
  static vx_wstring FromDefANSI(const char* bytes, int len = -1);
  // One character per unit; surrogates are not combined. -1: up to a 0 unit.
  static vx_wstring FromUTF16LE(const unsigned short* units, int count = -1);
  // UTF-8 of the whole length; empty when the first character is 0.
  vx_string UTF8Encode() const;
  // Two bytes per character (low 16 bits, low byte first), then two zero
  // bytes when `terminate` is non-zero.
  vx_string UTF16LE_Encode(VX_BOOL terminate = TRUE) const;
  // Characters below 256 (negative values included) become their low byte;
  // others are dropped.
  vx_string ToDefANSI() const;
  bool EqualsASCII(const vx_stringc& ascii) const;
  bool EqualsASCIINoCase(const vx_stringc& ascii) const;

  // --- Accessors ---------------------------------------------------------
  int GetLength() const { return m_pData ? m_pData->nDataLength : 0; }
  bool IsEmpty() const { return !m_pData || m_pData->nDataLength == 0; }
  const wchar_t* c_str() const { return m_pData ? m_pData->data : L""; }
  wchar_t GetAt(int index) const {
    VX_ASSERT(index >= 0 && index < GetLength());
    return m_pData->data[index];
  }
  wchar_t operator[](int index) const { return GetAt(index); }
  vx_wstringc AsStringC() const { return vx_wstringc(*this); }
  bool SharesBlockWith(const vx_wstring& other) const {
    return m_pData && m_pData == other.m_pData;
  }

  // --- Changing operations -----------------------------------------------
  vx_wstring& operator+=(const vx_wstring& str);
  vx_wstring& operator+=(wchar_t ch);
  vx_wstring& operator+=(const wchar_t* text);
  vx_wstring& operator+=(const vx_wstringc& view);

  void SetAt(int index, wchar_t ch);
  int Insert(int index, wchar_t ch);
  int Insert(int index, const wchar_t* text);
  int Delete(int index, int count = 1);
  int Remove(wchar_t ch);
  int Replace(wchar_t oldCh, wchar_t newCh);
  int Replace(const wchar_t* pattern, const wchar_t* replacement);

  void MakeUpper();
  void MakeLower();
  void MakeReverse();

  // White space as iswspace() classifies it in the current locale.
  void TrimRight();
  void TrimRight(wchar_t ch);
  void TrimRight(const wchar_t* set);
  void TrimLeft();
  void TrimLeft(wchar_t ch);
  void TrimLeft(const wchar_t* set);
  void Trim();
  void Trim(wchar_t ch);
  void Trim(const wchar_t* set);

  wchar_t* GetBuffer(int minLength);
  void ReleaseBuffer(int newLength = -1);
  // Keeps the text and makes the capacity at least n characters.
  void Reserve(int n);
  // Makes the block private and never shared: copies duplicate the text.
  // Returns the first character, or null for a string without a block.
  wchar_t* LockBuffer();

  // Wide printf-style. Wide-string conversions: %s %ls %lS; byte strings
  // (UTF-8): %S %hs %hS; %c %lc %lC a wide character; %C %hc %hC a byte.
  void Format(const wchar_t* format, ...);
  void FormatV(const wchar_t* format, va_list args);
  static vx_wstring FromFormat(const wchar_t* format, ...);
  static vx_wstring FromFormatV(const wchar_t* format, va_list args);

  // --- Reading operations ------------------------------------------------
  // Signed 32-bit element order; -1, 0 or 1.
  int Compare(const vx_wstringc& other) const;
  int CompareNoCase(const wchar_t* text) const;

  vx_wstring Mid(int first, int count) const;
  vx_wstring Mid(int first) const;
  vx_wstring Left(int count) const;
  vx_wstring Right(int count) const;
  vx_wstring SpanIncluding(const wchar_t* set) const;
  vx_wstring SpanExcluding(const wchar_t* set) const;

  // These searches stop at the first zero character.
  int Find(wchar_t ch, int start = 0) const;
  int Find(const wchar_t* pattern, int start = 0) const;
  int ReverseFind(wchar_t ch) const;
  int FindOneOf(const wchar_t* set) const;

  int GetInteger() const;
  float GetFloat() const;
  double GetDouble() const;

  // Decimal; the value is read as an unsigned 32-bit number.
  static vx_wstring FromInteger(int value);
  static vx_wstring FromFloat(float value);

 private:
  void CopyBeforeWrite();
  void AllocBeforeWrite(int len);
  void AssignCopy(const wchar_t* src, int len);
  void ConcatInPlace(const wchar_t* src, int len);
  void Release();
  static void ReleaseData(VX_WStringData* data);

  VX_WStringData* m_pData;
};

vx_wstring operator+(const vx_wstringc& a, const vx_wstringc& b);
vx_wstring operator+(const vx_wstringc& a, wchar_t ch);
vx_wstring operator+(wchar_t ch, const vx_wstringc& b);
inline bool operator<(const vx_wstring& a, const vx_wstring& b) { return a.Compare(b) < 0; }

// ---------------------------------------------------------------------------
inline vx_stringc::vx_stringc(const vx_string& str)
    : m_Ptr(str.GetPtr()), m_Length(str.GetLength()) {}
inline vx_wstringc::vx_wstringc(const vx_wstring& str)
    : m_Ptr(str.c_str()), m_Length(str.GetLength()) {}

#endif  // VX_STRING_H

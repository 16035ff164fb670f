#include "vx/vx_string.h"

#include <ctype.h>
#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include "vx/vx_conv.h"
#include "vx_format.h"

namespace {

// Block of `nLen` bytes: reference count 1, length = capacity = nLen, zero
// after the text.
VX_StringData* VX_AllocStringData(int nLen) {
  VX_ASSERT(nLen >= 0);
  size_t size = offsetof(VX_StringData, data) + static_cast<size_t>(nLen) + 1;
  VX_StringData* data = static_cast<VX_StringData*>(VX_AllocMemoryOrAbort(size));
  data->nRefCount = 1;
  data->nDataLength = nLen;
  data->nCapacity = nLen;
  data->data[nLen] = 0;
  return data;
}

// Sum of two lengths; a text of 2 GiB or more is outside the supported range.
int AddLength(int a, int b) {
  VX_INT64 sum = static_cast<VX_INT64>(a) + b;
  VX_ASSERT(sum <= INT_MAX);
  return static_cast<int>(sum);
}

// A block for a text that grows from `len` to `newLen` bytes by an
// append or an insertion: half as much room again as the old text (at least
// 16), so that a text built piece by piece is copied a bounded number of
// times over instead of once per piece. Length is set to `newLen`; the
// caller copies the text.
VX_StringData* AllocGrownData(int len, int newLen) {
  VX_INT64 cap = static_cast<VX_INT64>(len) + len / 2;
  if (cap < 16) cap = 16;
  if (cap > INT_MAX) cap = INT_MAX;
  if (cap < newLen) cap = newLen;
  VX_StringData* data = VX_AllocStringData(static_cast<int>(cap));
  data->nDataLength = newLen;
  data->data[newLen] = 0;
  return data;
}

}  // namespace

const char* VX_strstr(const char* data, int dataLen, const char* pattern, int patternLen) {
  if (!data || !pattern || patternLen <= 0 || patternLen > dataLen) return nullptr;
  const char* end = data + (dataLen - patternLen);
  const char first = pattern[0];
  for (const char* p = data; p <= end;) {
    p = static_cast<const char*>(memchr(p, first, static_cast<size_t>(end - p) + 1));
    if (!p) return nullptr;
    if (memcmp(p, pattern, static_cast<size_t>(patternLen)) == 0) return p;
    ++p;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// vx_stringc
// ---------------------------------------------------------------------------
VX_DWORD vx_stringc::GetID(int index) const {
  VX_ASSERT(index >= 0);
  if (m_Length == 0 || index >= m_Length) return 0;
  VX_DWORD id = 0;
  int avail = m_Length - index;
  for (int i = 0; i < 4; i++) {
    id <<= 8;
    if (i < avail) id |= m_Ptr[index + i];
  }
  return id;
}

vx_stringc vx_stringc::Mid(int first, int count) const {
  if (first < 0) first = 0;
  if (first > m_Length) first = m_Length;
  if (count < 0 || count > m_Length - first) count = m_Length - first;
  return vx_stringc(m_Ptr ? m_Ptr + first : nullptr, count);
}

// ---------------------------------------------------------------------------
// Block management
// ---------------------------------------------------------------------------
void vx_string::ReleaseData(VX_StringData* data) {
  if (!data) return;
  if (data->nRefCount <= 1) {
    VX_FreeMemory(data);
  } else {
    data->nRefCount--;
  }
}

void vx_string::Release() {
  ReleaseData(m_pData);
  m_pData = nullptr;
}

void vx_string::CopyBeforeWrite() {
  if (!m_pData || m_pData->nRefCount <= 1) return;
  VX_StringData* old = m_pData;
  old->nRefCount--;
  m_pData = VX_AllocStringData(old->nDataLength);
  memcpy(m_pData->data, old->data, static_cast<size_t>(old->nDataLength) + 1);
}

void vx_string::AllocBeforeWrite(int len) {
  if (m_pData && m_pData->nRefCount <= 1 && m_pData->nCapacity >= len) return;
  Release();
  m_pData = VX_AllocStringData(len);
}

void vx_string::AssignCopy(const char* src, int len) {
  if (len <= 0) {
    Empty();
    return;
  }
  // `src` may point into our own block: keep it alive until copied.
  if (m_pData && m_pData->nRefCount <= 1 && m_pData->nCapacity >= len) {
    memmove(m_pData->data, src, static_cast<size_t>(len));
  } else {
    VX_StringData* fresh = VX_AllocStringData(len);
    memcpy(fresh->data, src, static_cast<size_t>(len));
    Release();
    m_pData = fresh;
  }
  m_pData->nDataLength = len;
  m_pData->data[len] = 0;
}

void vx_string::ConcatInPlace(const char* src, int len) {
  if (len <= 0) return;
  if (!m_pData) {
    m_pData = VX_AllocStringData(len);
    memcpy(m_pData->data, src, static_cast<size_t>(len));
    return;
  }
  int oldLen = m_pData->nDataLength;
  int newLen = AddLength(oldLen, len);
  if (m_pData->nRefCount <= 1 && m_pData->nCapacity >= newLen) {
    memmove(m_pData->data + oldLen, src, static_cast<size_t>(len));
    m_pData->nDataLength = newLen;
    m_pData->data[newLen] = 0;
    return;
  }
  VX_StringData* fresh = AllocGrownData(oldLen, newLen);
  memcpy(fresh->data, m_pData->data, static_cast<size_t>(oldLen));
  memcpy(fresh->data + oldLen, src, static_cast<size_t>(len));
  Release();
  m_pData = fresh;
}

// ---------------------------------------------------------------------------
// Construction and assignment
// ---------------------------------------------------------------------------
vx_string::vx_string(const vx_string& other) : m_pData(nullptr) {
  if (!other.m_pData) return;
  if (other.m_pData->nRefCount >= 0) {
    m_pData = other.m_pData;
    m_pData->nRefCount++;
  } else {
    // A locked block is never shared.
    AssignCopy(other.m_pData->data, other.m_pData->nDataLength);
  }
}

vx_string::vx_string(const char* text, int len) : m_pData(nullptr) {
  if (!text) return;
  if (len == -1) len = static_cast<int>(strlen(text));
  if (len <= 0) return;
  m_pData = VX_AllocStringData(len);
  memcpy(m_pData->data, text, static_cast<size_t>(len));
}

vx_string::vx_string(const VX_BYTE* bytes, int len)
    : vx_string(reinterpret_cast<const char*>(bytes), len) {}

vx_string::vx_string(char ch, int nRepeat) : m_pData(nullptr) {
  VX_ASSERT(nRepeat >= 1);
  m_pData = VX_AllocStringData(nRepeat);
  memset(m_pData->data, static_cast<unsigned char>(ch), static_cast<size_t>(nRepeat));
}

vx_string::vx_string(const vx_stringc& view) : m_pData(nullptr) {
  if (view.IsEmpty()) return;
  m_pData = VX_AllocStringData(view.GetLength());
  memcpy(m_pData->data, view.GetPtr(), static_cast<size_t>(view.GetLength()));
}

vx_string::vx_string(const vx_stringc& a, const vx_stringc& b) : m_pData(nullptr) {
  int len = AddLength(a.GetLength(), b.GetLength());
  if (len == 0) return;
  m_pData = VX_AllocStringData(len);
  if (a.GetLength()) memcpy(m_pData->data, a.GetPtr(), static_cast<size_t>(a.GetLength()));
  if (b.GetLength())
    memcpy(m_pData->data + a.GetLength(), b.GetPtr(), static_cast<size_t>(b.GetLength()));
}

vx_string::~vx_string() { Release(); }

vx_string& vx_string::operator=(const vx_string& other) {
  if (m_pData == other.m_pData) return *this;
  if ((m_pData && m_pData->nRefCount < 0) || (other.m_pData && other.m_pData->nRefCount < 0)) {
    AssignCopy(other.c_str(), other.GetLength());
    return *this;
  }
  Release();
  m_pData = other.m_pData;
  if (m_pData) m_pData->nRefCount++;
  return *this;
}

vx_string& vx_string::operator=(vx_string&& other) noexcept {
  if (this != &other) {
    Release();
    m_pData = other.m_pData;
    other.m_pData = nullptr;
  }
  return *this;
}

vx_string& vx_string::operator=(char ch) {
  AllocBeforeWrite(1);
  m_pData->data[0] = ch;
  m_pData->data[1] = 0;
  m_pData->nDataLength = 1;
  return *this;
}

vx_string& vx_string::operator=(const char* text) {
  if (!text) {
    Empty();
    return *this;
  }
  AssignCopy(text, static_cast<int>(strlen(text)));
  return *this;
}

vx_string& vx_string::operator=(const vx_stringc& view) {
  if (view.IsEmpty()) {
    Empty();
    return *this;
  }
  AssignCopy(view.GetCStr(), view.GetLength());
  return *this;
}

void vx_string::Empty() { Release(); }

vx_string vx_string::FromUnicode(const wchar_t* text, int len) {
  return vx_string_converter::unicode_to_utf8(text, len);
}

vx_string vx_string::FromUnicode(const vx_wstring& text) {
  return vx_string_converter::unicode_to_utf8(text.c_str(), text.GetLength());
}

// ---------------------------------------------------------------------------
// Changing operations
// ---------------------------------------------------------------------------
vx_string& vx_string::operator+=(const vx_string& str) {
  if (!m_pData && str.m_pData && str.m_pData->nRefCount >= 0) {
    // Appending to an empty string shares the other block.
    m_pData = str.m_pData;
    m_pData->nRefCount++;
    return *this;
  }
  ConcatInPlace(str.c_str(), str.GetLength());
  return *this;
}

vx_string& vx_string::operator+=(char ch) {
  ConcatInPlace(&ch, 1);
  return *this;
}

vx_string& vx_string::operator+=(const char* text) {
  if (text) ConcatInPlace(text, static_cast<int>(strlen(text)));
  return *this;
}

vx_string& vx_string::operator+=(const vx_stringc& view) {
  ConcatInPlace(view.GetCStr(), view.GetLength());
  return *this;
}

void vx_string::SetAt(int nIndex, char ch) {
  VX_ASSERT(m_pData != nullptr);
  VX_ASSERT(nIndex >= 0 && nIndex < m_pData->nDataLength);
  CopyBeforeWrite();
  m_pData->data[nIndex] = ch;
}

int vx_string::Insert(int index, char ch) {
  char buf[1] = {ch};
  int len = GetLength();
  if (index < 0) index = 0;
  if (index > len) index = len;
  int newLen = AddLength(len, 1);
  if (!m_pData) {
    m_pData = VX_AllocStringData(1);
    m_pData->data[0] = ch;
    return 1;
  }
  CopyBeforeWrite();
  if (m_pData->nCapacity < newLen) {
    VX_StringData* fresh = AllocGrownData(len, newLen);
    memcpy(fresh->data, m_pData->data, static_cast<size_t>(len) + 1);
    fresh->nDataLength = len;
    Release();
    m_pData = fresh;
  }
  memmove(m_pData->data + index + 1, m_pData->data + index, static_cast<size_t>(len - index) + 1);
  m_pData->data[index] = buf[0];
  m_pData->nDataLength = newLen;
  return newLen;
}

int vx_string::Insert(int index, const char* text) {
  int len = GetLength();
  if (!text || !*text) return len;
  if (index < 0) index = 0;
  if (index > len) index = len;
  int insLen = static_cast<int>(strlen(text));
  int newLen = AddLength(len, insLen);
  if (m_pData && m_pData->nRefCount <= 1 && m_pData->nCapacity >= newLen &&
      !(text >= m_pData->data && text <= m_pData->data + m_pData->nCapacity)) {
    memmove(m_pData->data + index + insLen, m_pData->data + index,
            static_cast<size_t>(len - index) + 1);
    memcpy(m_pData->data + index, text, static_cast<size_t>(insLen));
    m_pData->nDataLength = newLen;
    return newLen;
  }
  VX_StringData* fresh = AllocGrownData(len, newLen);
  if (index) memcpy(fresh->data, m_pData->data, static_cast<size_t>(index));
  memcpy(fresh->data + index, text, static_cast<size_t>(insLen));
  if (len - index)
    memcpy(fresh->data + index + insLen, m_pData->data + index, static_cast<size_t>(len - index));
  Release();
  m_pData = fresh;
  return newLen;
}

int vx_string::Delete(int nIndex, int count) {
  if (!m_pData) return 0;
  int oldLen = m_pData->nDataLength;
  if (nIndex < 0) nIndex = 0;
  if (count <= 0 || nIndex >= oldLen) return oldLen;
  VX_INT64 nFirst = nIndex, nCount = count;
  VX_ASSERT(nFirst + nCount <= m_pData->nDataLength);
  CopyBeforeWrite();
  int tail = oldLen - nIndex - count;
  memmove(m_pData->data + nIndex, m_pData->data + nIndex + count, static_cast<size_t>(tail) + 1);
  m_pData->nDataLength = oldLen - count;
  return oldLen;
}

int vx_string::Remove(char ch) {
  if (!m_pData || m_pData->nDataLength == 0) return 0;
  CopyBeforeWrite();
  char* src = m_pData->data;
  char* end = src + m_pData->nDataLength;
  char* dst = src;
  for (; src < end; ++src) {
    if (*src != ch) *dst++ = *src;
  }
  int removed = static_cast<int>(end - dst);
  *dst = 0;
  m_pData->nDataLength -= removed;
  return removed;
}

int vx_string::Replace(char oldCh, char newCh) {
  if (oldCh == newCh || !m_pData) return 0;
  CopyBeforeWrite();
  int count = 0;
  for (int i = 0; i < m_pData->nDataLength; i++) {
    if (m_pData->data[i] == oldCh) {
      m_pData->data[i] = newCh;
      count++;
    }
  }
  return count;
}

namespace {
// Next occurrence of the pattern at or after `from`, searching segment by
// segment between zero bytes (an occurrence never spans a zero byte).
const char* FindInSegments(const char* from, const char* end, const char* pattern, int patLen) {
  while (from < end) {
    const char* segEnd = static_cast<const char*>(memchr(from, 0, static_cast<size_t>(end - from)));
    if (!segEnd) segEnd = end;
    const char* hit = VX_strstr(from, static_cast<int>(segEnd - from), pattern, patLen);
    if (hit) return hit;
    from = segEnd + 1;
  }
  return nullptr;
}
}  // namespace

int vx_string::Replace(const vx_stringc& pattern, const vx_stringc& replacement) {
  if (!m_pData || m_pData->nDataLength == 0 || pattern.IsEmpty()) return 0;
  const int patLen = pattern.GetLength();
  const int repLen = replacement.GetLength();
  // Copies: the pattern or the replacement may point into this string.
  vx_string pat(pattern);
  vx_string rep(replacement);
  const char* begin = m_pData->data;
  const char* end = begin + m_pData->nDataLength;
  int count = 0;
  for (const char* p = FindInSegments(begin, end, pat.c_str(), patLen); p;
       p = FindInSegments(p + patLen, end, pat.c_str(), patLen)) {
    count++;
  }
  if (count == 0) return 0;
  CopyBeforeWrite();
  int oldLen = m_pData->nDataLength;
  VX_INT64 newLen64 = oldLen + static_cast<VX_INT64>(count) * (repLen - patLen);
  VX_ASSERT(newLen64 <= INT_MAX);
  int nNewLength = static_cast<int>(newLen64);
  // Build into a fresh block when growing past the capacity; otherwise in
  // place. Both walk the original text left to right.
  VX_StringData* src = m_pData;
  VX_StringData* dst = m_pData;
  if (m_pData->nCapacity < nNewLength) dst = VX_AllocStringData(nNewLength);
  if (dst == src && repLen <= patLen) {
    char* out = src->data;
    const char* in = src->data;
    const char* inEnd = in + oldLen;
    for (const char* p = FindInSegments(in, inEnd, pat.c_str(), patLen); p;
         p = FindInSegments(in, inEnd, pat.c_str(), patLen)) {
      size_t keep = static_cast<size_t>(p - in);
      memmove(out, in, keep);
      out += keep;
      memcpy(out, rep.c_str(), static_cast<size_t>(repLen));
      out += repLen;
      in = p + patLen;
    }
    memmove(out, in, static_cast<size_t>(inEnd - in));
    out += inEnd - in;
    *out = 0;
  } else {
    // Growing: work on a copy of the original text.
    vx_string original(src->data, oldLen);
    const char* in = original.c_str();
    const char* inEnd = in + oldLen;
    char* out = dst->data;
    for (const char* p = FindInSegments(in, inEnd, pat.c_str(), patLen); p;
         p = FindInSegments(in, inEnd, pat.c_str(), patLen)) {
      size_t keep = static_cast<size_t>(p - in);
      memcpy(out, in, keep);
      out += keep;
      memcpy(out, rep.c_str(), static_cast<size_t>(repLen));
      out += repLen;
      in = p + patLen;
    }
    memcpy(out, in, static_cast<size_t>(inEnd - in));
    out += inEnd - in;
    *out = 0;
    if (dst != src) {
      Release();
      m_pData = dst;
    }
  }
  VX_ASSERT(m_pData->data[nNewLength] == '\0');
  m_pData->nDataLength = nNewLength;
  return count;
}

void vx_string::MakeUpper() {
  if (!m_pData) return;
  CopyBeforeWrite();
  for (char* p = m_pData->data; *p; ++p) {
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
  }
}

void vx_string::MakeLower() {
  if (!m_pData) return;
  CopyBeforeWrite();
  for (char* p = m_pData->data; *p; ++p) {
    if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
  }
}

void vx_string::MakeReverse() {
  if (!m_pData) return;
  CopyBeforeWrite();
  VXSYS_strrev(m_pData->data);
}

namespace {
bool IsSpaceByte(char c) { return isspace(static_cast<unsigned char>(c)) != 0; }
}  // namespace

// The right trims look only at the text before its first zero byte.
#define VX_TRIM_RIGHT_BODY(TEST)                                       \
  if (!m_pData || m_pData->nDataLength == 0) return;                   \
  const char* text = m_pData->data;                                    \
  size_t n = strnlen(text, static_cast<size_t>(m_pData->nDataLength)); \
  size_t cut = n;                                                      \
  while (cut > 0 && (TEST(text[cut - 1]))) cut--;                      \
  if (cut == n) return;                                                \
  CopyBeforeWrite();                                                   \
  m_pData->data[cut] = 0;                                              \
  m_pData->nDataLength = static_cast<int>(cut);

#define VX_TRIM_LEFT_BODY(TEST)                                                      \
  if (!m_pData || m_pData->nDataLength == 0) return;                                 \
  int len = m_pData->nDataLength;                                                    \
  int skip = 0;                                                                      \
  while (skip < len && (TEST(m_pData->data[skip]))) skip++;                          \
  if (skip == 0) return;                                                             \
  CopyBeforeWrite();                                                                 \
  memmove(m_pData->data, m_pData->data + skip, static_cast<size_t>(len - skip) + 1); \
  m_pData->nDataLength = len - skip;

void vx_string::TrimRight() { VX_TRIM_RIGHT_BODY(IsSpaceByte) }
void vx_string::TrimLeft() { VX_TRIM_LEFT_BODY(IsSpaceByte) }

void vx_string::TrimRight(char ch) {
  auto test = [ch](char c) { return c == ch; };
  VX_TRIM_RIGHT_BODY(test)
}
void vx_string::TrimLeft(char ch) {
  auto test = [ch](char c) { return c == ch; };
  VX_TRIM_LEFT_BODY(test)
}

void vx_string::TrimRight(const char* set) {
  if (!set || !*set) return;
  auto test = [set](char c) { return c != 0 && strchr(set, c) != nullptr; };
  VX_TRIM_RIGHT_BODY(test)
}
void vx_string::TrimLeft(const char* set) {
  if (!set || !*set) return;
  auto test = [set](char c) { return c != 0 && strchr(set, c) != nullptr; };
  VX_TRIM_LEFT_BODY(test)
}

void vx_string::Trim() {
  TrimRight();
  TrimLeft();
}
void vx_string::Trim(char ch) {
  TrimRight(ch);
  TrimLeft(ch);
}
void vx_string::Trim(const char* set) {
  TrimRight(set);
  TrimLeft(set);
}

#undef VX_TRIM_RIGHT_BODY
#undef VX_TRIM_LEFT_BODY

char* vx_string::GetBuffer(int nMinBufLength) {
  VX_ASSERT(nMinBufLength >= 0);
  if (m_pData && m_pData->nRefCount <= 1 && m_pData->nCapacity >= nMinBufLength)
    return m_pData->data;
  int oldLen = GetLength();
  int cap = nMinBufLength > oldLen ? nMinBufLength : oldLen;
  VX_StringData* fresh = VX_AllocStringData(cap);
  // The room beyond the text reads as zero bytes until the caller writes it.
  memset(fresh->data, 0, static_cast<size_t>(cap) + 1);
  if (oldLen) memcpy(fresh->data, m_pData->data, static_cast<size_t>(oldLen));
  Release();
  m_pData = fresh;
  m_pData->nDataLength = cap;
  return m_pData->data;
}

void vx_string::ReleaseBuffer(int nNewLength) {
  if (!m_pData) {
    if (nNewLength <= 0) return;
    m_pData = VX_AllocStringData(nNewLength);
    memset(m_pData->data, 0, static_cast<size_t>(nNewLength));
    return;
  }
  CopyBeforeWrite();
  if (nNewLength == -1)
    nNewLength = static_cast<int>(strnlen(m_pData->data, static_cast<size_t>(m_pData->nCapacity)));
  VX_ASSERT(nNewLength >= 0 && nNewLength <= m_pData->nCapacity);
  m_pData->nDataLength = nNewLength;
  m_pData->data[nNewLength] = 0;
}

void vx_string::Reserve(int n) {
  int len = GetLength();
  GetBuffer(n);
  ReleaseBuffer(len);
}

void vx_string::Format(const char* lpszFormat, ...) {
  va_list args;
  va_start(args, lpszFormat);
  FormatV(lpszFormat, args);
  va_end(args);
}

void vx_string::FormatV(const char* lpszFormat, va_list args) {
  VX_ASSERT(lpszFormat != nullptr);
  vx_format_output out;
  VX_FormatBytes(&out, lpszFormat, args);
  // The text ends at the first zero byte produced.
  int len = static_cast<int>(strnlen(out.Data(), out.Length()));
  AssignCopy(out.Data(), len);
}

// ---------------------------------------------------------------------------
// Reading operations
// ---------------------------------------------------------------------------
int vx_string::Compare(const vx_stringc& other) const {
  int len = GetLength();
  int olen = other.GetLength();
  int n = len < olen ? len : olen;
  if (n > 0) {
    int r = memcmp(c_str(), other.GetPtr(), static_cast<size_t>(n));
    if (r) return r < 0 ? -1 : 1;
  }
  if (len == olen) return 0;
  return len < olen ? -1 : 1;
}

int vx_string::CompareNoCase(const char* text) const {
  bool thisEmpty = IsEmpty();
  bool textEmpty = !text || !*text;
  if (thisEmpty && textEmpty) return 0;
  if (thisEmpty) return -1;
  if (textEmpty) return 1;
  return VXSYS_stricmp(c_str(), text);
}

vx_string vx_string::Mid(int first, int count) const {
  int len = GetLength();
  if (first < 0) first = 0;
  if (count < 0) count = 0;
  if (first > len) first = len;
  if (count > len - first) count = len - first;
  if (first == 0 && count == len) return *this;
  if (count == 0) return vx_string();
  return vx_string(m_pData->data + first, count);
}

vx_string vx_string::Mid(int first) const { return Mid(first, GetLength()); }

vx_string vx_string::Left(int count) const {
  int len = GetLength();
  if (count <= 0) return vx_string();
  if (count >= len) return *this;
  return vx_string(m_pData->data, count);
}

vx_string vx_string::Right(int count) const {
  int len = GetLength();
  if (count <= 0) return vx_string();
  if (count >= len) return *this;
  return vx_string(m_pData->data + len - count, count);
}

vx_string vx_string::SpanIncluding(const char* set) const {
  if (!set) return vx_string();
  return Left(static_cast<int>(strspn(c_str(), set)));
}

vx_string vx_string::SpanExcluding(const char* set) const {
  if (!set) return Left(static_cast<int>(strlen(c_str())));
  return Left(static_cast<int>(strcspn(c_str(), set)));
}

int vx_string::Find(char ch, int start) const {
  VX_ASSERT(start >= 0);
  int len = GetLength();
  if (start >= len) return -1;
  const char* p = strchr(m_pData->data + start, ch);
  if (!p) return -1;
  int index = static_cast<int>(p - m_pData->data);
  // Searching for the zero byte must not report the terminator.
  return index < len ? index : -1;
}

int vx_string::ReverseFind(char ch) const {
  if (!m_pData) return -1;
  const char* p = strrchr(m_pData->data, ch);
  if (!p) return -1;
  int index = static_cast<int>(p - m_pData->data);
  return index < m_pData->nDataLength ? index : -1;
}

int vx_string::FindOneOf(const char* set) const {
  if (!set || !m_pData) return -1;
  const char* p = strpbrk(m_pData->data, set);
  return p ? static_cast<int>(p - m_pData->data) : -1;
}

int vx_string::Find(const vx_stringc& pattern, int start) const {
  VX_ASSERT(start >= 0);
  int len = GetLength();
  if (pattern.IsEmpty() || start > len) return -1;
  const char* p = VX_strstr(c_str() + start, len - start, pattern.GetCStr(), pattern.GetLength());
  return p ? static_cast<int>(p - c_str()) : -1;
}

int vx_string::GetInteger() const {
  if (IsEmpty()) return 0;
  return atoi(c_str());
}

float vx_string::GetFloat() const {
  if (IsEmpty()) return 0.0f;
  return VXSYS_atof(vx_stringc(c_str()));
}

double vx_string::GetDouble() const { return GetFloat(); }

vx_string vx_string::FromInteger(int value, int flags) {
  char buf[16];
  char* end = buf + sizeof(buf);
  char* p = end;
  const char* digits = (flags & VX_FROMINT_UPPER) ? "0123456789ABCDEF" : "0123456789abcdef";
  unsigned radix = (flags & VX_FROMINT_HEX) ? 16 : 10;
  bool negative = (flags & VX_FROMINT_SIGNED) && value < 0;
  VX_UINT32 u = static_cast<VX_UINT32>(value);
  if (negative) u = 0u - u;
  do {
    *--p = digits[u % radix];
    u /= radix;
  } while (u);
  if (negative) *--p = '-';
  return vx_string(p, static_cast<int>(end - p));
}

vx_string vx_string::FromFloat(float value) {
  char buf[64];
  int len = VX_FormatFloat(value, buf, sizeof(buf));
  return vx_string(buf, len);
}

// ---------------------------------------------------------------------------
vx_string operator+(const vx_stringc& a, const vx_stringc& b) { return vx_string(a, b); }
vx_string operator+(const vx_stringc& a, char ch) { return vx_string(a, vx_stringc(&ch, 1)); }
vx_string operator+(char ch, const vx_stringc& b) { return vx_string(vx_stringc(&ch, 1), b); }

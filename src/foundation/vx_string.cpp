/*
 * Implements the byte string class and its non-owning view on shared, reference-counted blocks.
 * Copying usually adds a holder to a block, and a change first makes the block private, so other
 * holders keep the old text. A null m_pData is the empty string; a block carries its length,
 * capacity and a zero after the text. Storage edits go to the core template, while searching,
 * trimming, formatting and number conversion are done here. Some operations use the stored length
 * and see past embedded zero bytes, others stop at the first zero, so check which kind a method is
 * before changing it.
 */
#include "vx/vx_string.h"

#include <ctype.h>
#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include "vx/vx_conv.h"
#include "vx_format.h"
#include "vx_string_core.h"

namespace {

typedef vx_string_core<char> core;

// A private block of `nLen` bytes (see vx_string_core).
VX_StringData* VX_AllocStringData(int nLen) { return core::Alloc(nLen); }

int AddLength(int a, int b) { return core::AddLength(a, b); }

}  // namespace

const char* VX_strstr(const char* data, int dataLen, const char* pattern, int patternLen) {
  if (!data || !pattern || patternLen <= 0 || patternLen > dataLen) return nullptr;
  // Last position where the pattern still fits: with 5 bytes of data and a pattern of 2, that is
  // data + 3. The check above keeps it from lying before data.
  const char* end = data + (dataLen - patternLen);
  const char first = pattern[0];
  for (const char* p = data; p <= end;) {
    // memchr jumps to the next candidate first byte. The + 1 makes `end` itself a valid start, and
    // p <= end keeps the size at 1 or more.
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
  // Packs up to four bytes into one number, first byte highest. Bytes past the end count as zero
  // but still shift, so "AB" at index 0 gives 0x41420000.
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

// A negative count means "to the end" here, whereas vx_string::Mid treats it as zero.
vx_stringc vx_stringc::Mid(int first, int count) const {
  if (first < 0) first = 0;
  if (first > m_Length) first = m_Length;
  // Comparing with the remaining length, not first + count, avoids overflow for a huge count.
  if (count < 0 || count > m_Length - first) count = m_Length - first;
  return vx_stringc(m_Ptr ? m_Ptr + first : nullptr, count);
}

// ---------------------------------------------------------------------------
// Block management
// ---------------------------------------------------------------------------
void vx_string::ReleaseData(VX_StringData* data) { core::ReleaseData(data); }

// Also nulls the pointer, which leaves a valid empty string.
void vx_string::Release() { core::Release(m_pData); }

void vx_string::CopyBeforeWrite() { core::CopyBeforeWrite(m_pData); }

// Drops the old text and leaves the length to the caller, because a reused block still has its
// former one.
void vx_string::AllocBeforeWrite(int len) { core::AllocBeforeWrite(m_pData, len); }

void vx_string::AssignCopy(const char* src, int len) { core::AssignCopy(m_pData, src, len); }

void vx_string::ConcatInPlace(const char* src, int len) { core::Concat(m_pData, src, len); }

// ---------------------------------------------------------------------------
// Construction and assignment
// ---------------------------------------------------------------------------
vx_string::vx_string(const vx_string& other) : m_pData(nullptr) {
  // A locked block is not shared; its text is copied into a new block instead.
  core::Share(m_pData, other.m_pData);
}

// A len of -1 measures the text up to its zero; an explicit length may take in zero bytes. Null
// text or any other length below 1 allocates nothing.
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
  // An empty view may have a null pointer, which memcpy must not get even for zero bytes.
  if (a.GetLength()) memcpy(m_pData->data, a.GetPtr(), static_cast<size_t>(a.GetLength()));
  if (b.GetLength())
    memcpy(m_pData->data + a.GetLength(), b.GetPtr(), static_cast<size_t>(b.GetLength()));
}

vx_string::~vx_string() { Release(); }

vx_string& vx_string::operator=(const vx_string& other) {
  // The core adds the new holder before dropping the old block, and does nothing if both strings
  // already hold the same one.
  core::Assign(m_pData, other.m_pData);
  return *this;
}

vx_string& vx_string::operator=(vx_string&& other) noexcept {
  // Without this test a self-move would free the block and lose the text.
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
  // A reused block may have held a longer text, so both the terminator and the length must be set
  // again.
  m_pData->data[1] = 0;
  m_pData->nDataLength = 1;
  return *this;
}

vx_string& vx_string::operator=(const char* text) {
  if (!text) {
    Empty();
    return *this;
  }
  // The text may lie inside this string's own block: AssignCopy uses memmove in place, or copies
  // to a new block before it releases the old one.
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
  // If this string has no block, it shares the other's unlocked block instead of copying.
  core::Append(m_pData, str.m_pData);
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

// The length stays as it is, even when ch is zero.
void vx_string::SetAt(int nIndex, char ch) { core::SetAt(m_pData, nIndex, ch); }

int vx_string::Insert(int index, char ch) { return core::Insert(m_pData, index, ch); }

// Null or empty text changes nothing. Text that points into this string's block is built into a
// fresh block, since shifting the tail would move the source.
int vx_string::Insert(int index, const char* text) { return core::Insert(m_pData, index, text); }

// Returns the length before the deletion, while Insert returns the new length.
int vx_string::Delete(int nIndex, int count) { return core::Delete(m_pData, nIndex, count); }

int vx_string::Remove(char ch) { return core::Remove(m_pData, ch); }

// Covers the whole stored length, zero bytes included, and returns how many characters changed.
int vx_string::Replace(char oldCh, char newCh) { return core::Replace(m_pData, oldCh, newCh); }

namespace {
// Next occurrence of the pattern at or after `from`, searching segment by
// segment between zero bytes (an occurrence never spans a zero byte).
const char* FindInSegments(const char* from, const char* end, const char* pattern, int patLen) {
  // Stepping over each zero byte lets the search go on behind it. A pattern that itself contains a
  // zero byte is never found.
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

// Works in two passes: count the matches to learn the final length, then write. Matches do not
// overlap, and inserted text is not searched again. Replacing "aa" by "b" in "aaaa" finds 2
// matches, so the new length is 4 + 2 * (1 - 2) = 2.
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
  // Done only once a match is known, so a string without one stays shared. `begin` and `end` may
  // point into a released block after this and must not be used again.
  CopyBeforeWrite();
  int oldLen = m_pData->nDataLength;
  // The product is taken in 64 bits, since many matches with a long replacement can exceed int.
  VX_INT64 newLen64 = oldLen + static_cast<VX_INT64>(count) * (repLen - patLen);
  VX_ASSERT(newLen64 <= INT_MAX);
  int nNewLength = static_cast<int>(newLen64);
  // Build into a fresh block when growing past the capacity; otherwise in
  // place. Both walk the original text left to right.
  VX_StringData* src = m_pData;
  VX_StringData* dst = m_pData;
  if (m_pData->nCapacity < nNewLength) dst = VX_AllocStringData(nNewLength);
  // With a replacement no longer than the pattern, `out` never overtakes `in`, so the unread text
  // is still intact when it is searched and moved.
  if (dst == src && repLen <= patLen) {
    char* out = src->data;
    const char* in = src->data;
    const char* inEnd = in + oldLen;
    for (const char* p = FindInSegments(in, inEnd, pat.c_str(), patLen); p;
         p = FindInSegments(in, inEnd, pat.c_str(), patLen)) {
      size_t keep = static_cast<size_t>(p - in);
      // The kept piece can overlap its new place, hence memmove. The replacement comes from the
      // copy `rep` and cannot overlap.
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
    // When the block had room, dst is the current block and must not be released.
    if (dst != src) {
      Release();
      m_pData = dst;
    }
  }
  // Both branches put their final zero at `out`, so this checks that the writing pass met the same
  // matches as the counting pass.
  VX_ASSERT(m_pData->data[nNewLength] == '\0');
  m_pData->nDataLength = nNewLength;
  return count;
}

// Changes only ASCII letters and stops at the first zero byte. Bytes of multi-byte UTF-8
// characters stay as they are.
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
// The cast matters: isspace is undefined for negative values other than EOF, which a signed char
// above 0x7F would give.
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

// The scan runs before CopyBeforeWrite, so a string with nothing to trim stays shared. `skip` is
// an index and stays valid if the block is replaced. The + 1 moves the terminator too: for "  ab",
// skip is 2 and 3 bytes move.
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
  // strchr also matches the terminator of `set`, so a zero byte would count as a member without
  // the first test.
  auto test = [set](char c) { return c != 0 && strchr(set, c) != nullptr; };
  VX_TRIM_RIGHT_BODY(test)
}
void vx_string::TrimLeft(const char* set) {
  if (!set || !*set) return;
  auto test = [set](char c) { return c != 0 && strchr(set, c) != nullptr; };
  VX_TRIM_LEFT_BODY(test)
}

void vx_string::Trim() {
  // Cutting the right end first leaves fewer bytes for TrimLeft to move.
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

// A newly allocated block gets its whole capacity as length, so call ReleaseBuffer after writing.
// GetBuffer(10) on a shared "abc" gives length 10, with zeros after the text; ReleaseBuffer(-1)
// then finds the first zero and sets 3.
char* vx_string::GetBuffer(int nMinBufLength) { return core::GetBuffer(m_pData, nMinBufLength); }

void vx_string::ReleaseBuffer(int nNewLength) { core::ReleaseBuffer(m_pData, nNewLength); }

// Keeps text and length: the core notes the length, calls GetBuffer and passes the noted length to
// ReleaseBuffer.
void vx_string::Reserve(int n) { core::Reserve(m_pData, n); }

void vx_string::Format(const char* lpszFormat, ...) {
  va_list args;
  va_start(args, lpszFormat);
  FormatV(lpszFormat, args);
  va_end(args);
}

void vx_string::FormatV(const char* lpszFormat, va_list args) {
  VX_ASSERT(lpszFormat != nullptr);
  // The output is collected apart from this string, so an argument may point to its current text,
  // as in s.Format("%s", s.c_str()).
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
    // memcmp compares unsigned bytes and does not stop at zeros. If the common part is equal, the
    // shorter string comes first: "ab" before "abc".
    int r = memcmp(c_str(), other.GetPtr(), static_cast<size_t>(n));
    if (r) return r < 0 ? -1 : 1;
  }
  if (len == olen) return 0;
  return len < olen ? -1 : 1;
}

int vx_string::CompareNoCase(const char* text) const {
  bool thisEmpty = IsEmpty();
  // Null counts as empty, and settling the empty cases here keeps a null pointer from the call
  // below.
  bool textEmpty = !text || !*text;
  if (thisEmpty && textEmpty) return 0;
  if (thisEmpty) return -1;
  if (textEmpty) return 1;
  return VXSYS_stricmp(c_str(), text);
}

// Out-of-range arguments are clamped: on "hello", Mid(3, 10) gives first = 3, count = 2 and so
// "lo". Asking for the whole text returns a copy of this string, which normally shares the block.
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
  // Also catches the string without a block, whose length is 0, so m_pData is not null below.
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
  // With no set nothing is excluded, so the result is the text up to the first zero byte.
  if (!set) return Left(static_cast<int>(strlen(c_str())));
  return Left(static_cast<int>(strcspn(c_str(), set)));
}

int vx_string::Find(char ch, int start) const {
  VX_ASSERT(start >= 0);
  int len = GetLength();
  // Covers a string without a block as well, since its length is 0. From `start`, strchr goes no
  // further than the next zero byte.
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
  // strrchr stops at the first zero byte, so characters behind it are not found. For ch == 0 the
  // hit counts only if that zero lies inside the text.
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
  // Works by length, so unlike the character search it passes zero bytes and can match a pattern
  // that contains them. A start equal to the length is allowed and finds nothing.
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

// The value passes through float, so the result has float precision.
double vx_string::GetDouble() const { return GetFloat(); }

vx_string vx_string::FromInteger(int value, int flags) {
  // Digits are written from the end backwards. The longest result is 11 characters, a sign and ten
  // decimal digits, and no terminator is stored.
  char buf[16];
  char* end = buf + sizeof(buf);
  char* p = end;
  const char* digits = (flags & VX_FROMINT_UPPER) ? "0123456789ABCDEF" : "0123456789abcdef";
  unsigned radix = (flags & VX_FROMINT_HEX) ? 16 : 10;
  // Without VX_FROMINT_SIGNED the bits are read as unsigned: -1 gives "4294967295", or "ffffffff"
  // in hex. With sign and hex flags, -255 gives "-ff".
  bool negative = (flags & VX_FROMINT_SIGNED) && value < 0;
  VX_UINT32 u = static_cast<VX_UINT32>(value);
  // Negating in unsigned arithmetic also works for INT_MIN, which has no positive int: it gives
  // 2147483648.
  if (negative) u = 0u - u;
  // The body runs before the test, so zero still yields the digit "0".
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
// The view points at the parameter ch, which is fine because the constructor copies the byte
// before the function returns.
vx_string operator+(const vx_stringc& a, char ch) { return vx_string(a, vx_stringc(&ch, 1)); }
vx_string operator+(char ch, const vx_stringc& b) { return vx_string(vx_stringc(&ch, 1), b); }

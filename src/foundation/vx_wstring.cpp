/*
 * Keeps wide text in a counted, zero-terminated block that several strings may share; an empty
 * string may have no block at all. Block handling is passed on to vx_string_core<wchar_t>, and
 * functions that edit a block directly first call CopyBeforeWrite or AllocBeforeWrite, then keep
 * nDataLength in line with the text. Text may contain zero characters: functions built on C
 * library searches stop at the first one, while those that go by nDataLength carry on. Conversions
 * fill a buffer between GetBuffer and ReleaseBuffer, and formatting builds its text apart before
 * assigning it.
 */
#include <ctype.h>
#include <limits.h>
#include <stdlib.h>
#include <wctype.h>

#include "vx/vx_conv.h"
#include "vx/vx_string.h"
#include "vx_format.h"
#include "vx_string_core.h"

namespace {

// Bytes of `n` wide characters.
inline size_t WBytes(VX_INT64 n) { return static_cast<size_t>(n) * sizeof(wchar_t); }

typedef vx_string_core<wchar_t> core;

// A private block of `nLen` characters (see vx_string_core).
VX_WStringData* VX_AllocWStringData(int nLen) { return core::Alloc(nLen); }

int AddLength(int a, int b) { return core::AddLength(a, b); }

// First occurrence of the pattern within [data, data + len).
const wchar_t* FindRange(const wchar_t* data, int len, const wchar_t* pattern, int patLen) {
  // An empty pattern finds nothing, so pattern[0] below is a real character and a search loop
  // cannot stand still on a match of no length.
  if (patLen <= 0 || patLen > len) return nullptr;
  const wchar_t* last = data + (len - patLen);
  for (const wchar_t* p = data; p <= last; p++) {
    if (*p == pattern[0] && wmemcmp(p, pattern, static_cast<size_t>(patLen)) == 0) return p;
  }
  return nullptr;
}

// Next occurrence at or after `from`, segment by segment between zero
// characters (an occurrence never spans a zero character).
const wchar_t* FindInSegments(const wchar_t* from, const wchar_t* end, const wchar_t* pattern,
                              int patLen) {
  while (from < end) {
    // In "ab", zero, "ab" the second "ab" is found by restarting after the zero. When no zero is
    // left the segment runs to the end, and from = segEnd + 1 then ends the loop.
    const wchar_t* segEnd = wmemchr(from, 0, static_cast<size_t>(end - from));
    if (!segEnd) segEnd = end;
    const wchar_t* hit = FindRange(from, static_cast<int>(segEnd - from), pattern, patLen);
    if (hit) return hit;
    from = segEnd + 1;
  }
  return nullptr;
}

// iswspace follows the current C locale, so what counts as space can vary with it.
bool IsSpaceWide(wchar_t c) { return iswspace(static_cast<wint_t>(c)) != 0; }

}  // namespace

// ---------------------------------------------------------------------------
// vx_wstringc
// ---------------------------------------------------------------------------
vx_wstringc vx_wstringc::Mid(int first, int count) const {
  if (first < 0) first = 0;
  if (first > m_Length) first = m_Length;
  // A negative count means the rest of the text, unlike in vx_wstring::Mid, where it means
  // nothing. Comparing with m_Length - first avoids the overflow that first + count could have.
  if (count < 0 || count > m_Length - first) count = m_Length - first;
  // The result points into the same characters, so it is valid only as long as they are.
  return vx_wstringc(m_Ptr ? m_Ptr + first : nullptr, count);
}

// ---------------------------------------------------------------------------
// Block management
// ---------------------------------------------------------------------------
void vx_wstring::ReleaseData(VX_WStringData* data) { core::ReleaseData(data); }

void vx_wstring::Release() { core::Release(m_pData); }

// Needed before a write into m_pData->data. The block may be another one afterwards, so callers
// read m_pData again instead of using pointers taken earlier.
void vx_wstring::CopyBeforeWrite() { core::CopyBeforeWrite(m_pData); }

void vx_wstring::AllocBeforeWrite(int len) { core::AllocBeforeWrite(m_pData, len); }

void vx_wstring::AssignCopy(const wchar_t* src, int len) { core::AssignCopy(m_pData, src, len); }

void vx_wstring::ConcatInPlace(const wchar_t* src, int len) { core::Concat(m_pData, src, len); }

// ---------------------------------------------------------------------------
// Construction and assignment
// ---------------------------------------------------------------------------
vx_wstring::vx_wstring(const vx_wstring& other) : m_pData(nullptr) {
  core::Share(m_pData, other.m_pData);
}

vx_wstring::vx_wstring(const wchar_t* text, int len) : m_pData(nullptr) {
  if (!text) return;
  // Only -1 asks for the length to be measured; other negative lengths give an empty string. An
  // explicit length may take in zero characters.
  if (len == -1) len = static_cast<int>(wcslen(text));
  if (len <= 0) return;
  m_pData = VX_AllocWStringData(len);
  // Writes the characters only, so the length and the closing zero have to come from core::Alloc.
  memcpy(m_pData->data, text, WBytes(len));
}

vx_wstring::vx_wstring(wchar_t ch, int nRepeat) : m_pData(nullptr) {
  VX_ASSERT(nRepeat >= 1);
  m_pData = VX_AllocWStringData(nRepeat);
  wmemset(m_pData->data, ch, static_cast<size_t>(nRepeat));
}

vx_wstring::vx_wstring(const vx_wstringc& view) : m_pData(nullptr) {
  if (view.IsEmpty()) return;
  m_pData = VX_AllocWStringData(view.GetLength());
  memcpy(m_pData->data, view.GetPtr(), WBytes(view.GetLength()));
}

vx_wstring::vx_wstring(const vx_wstringc& a, const vx_wstringc& b) : m_pData(nullptr) {
  int len = AddLength(a.GetLength(), b.GetLength());
  if (len == 0) return;
  m_pData = VX_AllocWStringData(len);
  // An empty view may have a null pointer, which memcpy must not be given even for zero bytes.
  if (a.GetLength()) memcpy(m_pData->data, a.GetPtr(), WBytes(a.GetLength()));
  if (b.GetLength()) memcpy(m_pData->data + a.GetLength(), b.GetPtr(), WBytes(b.GetLength()));
}

vx_wstring::~vx_wstring() { Release(); }

vx_wstring& vx_wstring::operator=(const vx_wstring& other) {
  core::Assign(m_pData, other.m_pData);
  return *this;
}

vx_wstring& vx_wstring::operator=(vx_wstring&& other) noexcept {
  // Without this test a self-move would release the string's own block and then end with a null
  // one.
  if (this != &other) {
    Release();
    m_pData = other.m_pData;
    other.m_pData = nullptr;
  }
  return *this;
}

vx_wstring& vx_wstring::operator=(wchar_t ch) {
  // The three lines after this supply character, terminator and length themselves. The length is 1
  // even when ch is zero.
  AllocBeforeWrite(1);
  m_pData->data[0] = ch;
  m_pData->data[1] = 0;
  m_pData->nDataLength = 1;
  return *this;
}

vx_wstring& vx_wstring::operator=(const wchar_t* text) {
  // Null is accepted and means empty text.
  if (!text) {
    Empty();
    return *this;
  }
  AssignCopy(text, static_cast<int>(wcslen(text)));
  return *this;
}

vx_wstring& vx_wstring::operator=(const vx_wstringc& view) {
  if (view.IsEmpty()) {
    Empty();
    return *this;
  }
  AssignCopy(view.GetPtr(), view.GetLength());
  return *this;
}

void vx_wstring::Empty() { Release(); }

// ---------------------------------------------------------------------------
// Conversions
// ---------------------------------------------------------------------------
vx_wstring vx_wstring::FromASCII(const char* bytes, int len) {
  if (!bytes) return vx_wstring();
  if (len == -1) len = static_cast<int>(strlen(bytes));
  if (len <= 0) return vx_wstring();
  vx_wstring result;
  wchar_t* out = result.GetBuffer(len);
  // Drops the top bit instead of rejecting the byte: 0xE9 becomes 0x69, the letter i.
  for (int i = 0; i < len; i++) out[i] = bytes[i] & 0x7F;
  result.ReleaseBuffer(len);
  return result;
}

vx_wstring vx_wstring::FromLocal(const char* bytes, int len) {
  return vx_string_converter::local_to_unicode(bytes, len);
}

vx_wstring vx_wstring::FromUTF8(const char* bytes, int len) {
  return vx_string_converter::utf8_to_unicode(bytes, len);
}

vx_wstring vx_wstring::FromDefANSI(const char* bytes, int len) {
  if (!bytes) return vx_wstring();
  if (len == -1) len = static_cast<int>(strlen(bytes));
  if (len <= 0) return vx_wstring();
  vx_wstring result;
  wchar_t* out = result.GetBuffer(len);
  // Room for len characters is enough, as a code page needs at least one byte per character. The
  // count returned, often smaller for multi-byte text, becomes the length.
  int n = VXSYS_MultiByteToWideChar(VXSYS_GetACP(), 0, bytes, len, out, len);
  result.ReleaseBuffer(n);
  return result;
}

vx_wstring vx_wstring::FromUTF16LE(const unsigned short* units, int count) {
  if (!units) return vx_wstring();
  if (count == -1) {
    count = 0;
    while (units[count]) count++;
  }
  if (count <= 0) return vx_wstring();
  vx_wstring result;
  wchar_t* out = result.GetBuffer(count);
  // Units are copied one to one, so a surrogate pair stays two characters; UTF16LE_Encode writes
  // them back as the same two units.
  for (int i = 0; i < count; i++) out[i] = units[i];
  result.ReleaseBuffer(count);
  return result;
}

vx_string vx_wstring::UTF8Encode() const {
  return vx_string_converter::unicode_to_utf8(c_str(), GetLength());
}

vx_string vx_wstring::UTF16LE_Encode(VX_BOOL terminate) const {
  int len = GetLength();
  // Worked out in 64 bits because twice the length can pass INT_MAX. The terminator counts in the
  // result: "ab" gives 4 bytes without it and 6 with it, and an empty string still gives 2.
  VX_INT64 bytes64 = static_cast<VX_INT64>(len) * 2 + (terminate ? 2 : 0);
  VX_ASSERT(bytes64 <= INT_MAX);
  int bytes = static_cast<int>(bytes64);
  if (bytes == 0) return vx_string();
  vx_string result;
  char* out = result.GetBuffer(bytes);
  const wchar_t* text = c_str();
  for (int i = 0; i < len; i++) {
    VX_DWORD c = static_cast<VX_DWORD>(text[i]);
    // Low byte first through shifts, so the order does not depend on the host. The result is full
    // of zero bytes for plain text and must be read by its length.
    out[2 * i] = static_cast<char>(c & 0xFF);
    out[2 * i + 1] = static_cast<char>((c >> 8) & 0xFF);
  }
  if (terminate) {
    out[2 * len] = 0;
    out[2 * len + 1] = 0;
  }
  result.ReleaseBuffer(bytes);
  return result;
}

vx_string vx_wstring::ToDefANSI() const {
  int len = GetLength();
  if (len == 0) return vx_string();
  // The first call, without a buffer, only returns the number of bytes needed; the second fills a
  // buffer of that size. A count of 0 or less ends in an empty string.
  int n = VXSYS_WideCharToMultiByte(VXSYS_GetACP(), 0, c_str(), len, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return vx_string();
  vx_string result;
  char* out = result.GetBuffer(n);
  VXSYS_WideCharToMultiByte(VXSYS_GetACP(), 0, c_str(), len, out, n, nullptr, nullptr);
  result.ReleaseBuffer(n);
  return result;
}

bool vx_wstring::EqualsASCII(const vx_stringc& ascii) const {
  int len = GetLength();
  if (len != ascii.GetLength()) return false;
  const wchar_t* text = c_str();
  for (int i = 0; i < len; i++) {
    // Characters outside 1..127 never match, so text with a zero character is unequal even to an
    // identical byte string.
    if (text[i] < 1 || text[i] > 127 || text[i] != ascii.GetPtr()[i]) return false;
  }
  return true;
}

bool vx_wstring::EqualsASCIINoCase(const vx_stringc& ascii) const {
  int len = GetLength();
  if (len != ascii.GetLength()) return false;
  const wchar_t* text = c_str();
  for (int i = 0; i < len; i++) {
    // The range test comes first because tolower accepts only unsigned char values and EOF.
    if (text[i] < 1 || text[i] > 127) return false;
    if (tolower(static_cast<int>(text[i])) != tolower(ascii.GetPtr()[i])) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Changing operations
// ---------------------------------------------------------------------------
vx_wstring& vx_wstring::operator+=(const vx_wstring& str) {
  core::Append(m_pData, str.m_pData);
  return *this;
}

vx_wstring& vx_wstring::operator+=(wchar_t ch) {
  ConcatInPlace(&ch, 1);
  return *this;
}

vx_wstring& vx_wstring::operator+=(const wchar_t* text) {
  // Null appends nothing.
  if (text) ConcatInPlace(text, static_cast<int>(wcslen(text)));
  return *this;
}

vx_wstring& vx_wstring::operator+=(const vx_wstringc& view) {
  ConcatInPlace(view.GetPtr(), view.GetLength());
  return *this;
}

void vx_wstring::SetAt(int nIndex, wchar_t ch) { core::SetAt(m_pData, nIndex, ch); }

int vx_wstring::Insert(int index, wchar_t ch) { return core::Insert(m_pData, index, ch); }

int vx_wstring::Insert(int index, const wchar_t* text) {
  return core::Insert(m_pData, index, text);
}

int vx_wstring::Delete(int nIndex, int count) { return core::Delete(m_pData, nIndex, count); }

int vx_wstring::Remove(wchar_t ch) { return core::Remove(m_pData, ch); }

int vx_wstring::Replace(wchar_t oldCh, wchar_t newCh) {
  return core::Replace(m_pData, oldCh, newCh);
}

// Works in two passes: the first counts the matches, which fixes the new length, and the second
// writes the text. Without a match it returns 0 before CopyBeforeWrite, so a shared block stays
// shared. A null replacement acts as an empty one and deletes the matches.
int vx_wstring::Replace(const wchar_t* pattern, const wchar_t* replacement) {
  if (!pattern || !*pattern || !m_pData || m_pData->nDataLength == 0) return 0;
  // Copies: the arguments may point into this string.
  vx_wstring pat(pattern);
  vx_wstring rep(replacement);
  const int patLen = pat.GetLength();
  const int repLen = rep.GetLength();
  const wchar_t* begin = m_pData->data;
  const wchar_t* end = begin + m_pData->nDataLength;
  int count = 0;
  // The search resumes behind each match, so matches do not overlap: "aaa" holds "aa" once.
  for (const wchar_t* p = FindInSegments(begin, end, pat.c_str(), patLen); p;
       p = FindInSegments(p + patLen, end, pat.c_str(), patLen)) {
    count++;
  }
  if (count == 0) return 0;
  CopyBeforeWrite();
  int oldLen = m_pData->nDataLength;
  // For "aXbX" with "X" replaced by "--" this is 4 + 2 * (2 - 1) = 6. The product is taken in 64
  // bits, as many matches with a long replacement can pass INT_MAX.
  VX_INT64 newLen64 = oldLen + static_cast<VX_INT64>(count) * (repLen - patLen);
  VX_ASSERT(newLen64 <= INT_MAX);
  int nNewLength = static_cast<int>(newLen64);
  // Walk a copy of the original text and write the result into the block
  // (or a larger one).
  vx_wstring original(m_pData->data, oldLen);
  // Writing into the same block is what makes the copy necessary: with a replacement longer than
  // the pattern, `out` runs ahead of `in` and would overwrite text not yet read.
  VX_WStringData* dst = m_pData;
  if (m_pData->nCapacity < nNewLength) dst = VX_AllocWStringData(nNewLength);
  const wchar_t* in = original.c_str();
  const wchar_t* inEnd = in + oldLen;
  wchar_t* out = dst->data;
  // Must find the same matches as the counting loop, since the block was sized from that count.
  for (const wchar_t* p = FindInSegments(in, inEnd, pat.c_str(), patLen); p;
       p = FindInSegments(in, inEnd, pat.c_str(), patLen)) {
    memcpy(out, in, WBytes(p - in));
    out += p - in;
    memcpy(out, rep.c_str(), WBytes(repLen));
    out += repLen;
    in = p + patLen;
  }
  memcpy(out, in, WBytes(inEnd - in));
  out += inEnd - in;
  *out = 0;
  if (dst != m_pData) {
    // The old block can go now, as the loop read from `original` and not from it.
    Release();
    m_pData = dst;
  }
  VX_ASSERT(m_pData->data[nNewLength] == '\0');
  // When everything was deleted the string keeps a block of length 0, so code here cannot take a
  // non-null m_pData to mean non-empty text.
  m_pData->nDataLength = nNewLength;
  return count;
}

void vx_wstring::MakeUpper() {
  if (!m_pData) return;
  CopyBeforeWrite();
  // The helper gets no length and can go only by the closing zero, so characters behind an
  // embedded zero stay as they are. MakeLower and MakeReverse share this limit.
  VXSYS_wcsupr(m_pData->data);
}

void vx_wstring::MakeLower() {
  if (!m_pData) return;
  CopyBeforeWrite();
  VXSYS_wcslwr(m_pData->data);
}

void vx_wstring::MakeReverse() {
  if (!m_pData) return;
  CopyBeforeWrite();
  VXSYS_wcsrev(m_pData->data);
}

// The right trims look only at the text before its first zero character.
#define VX_TRIM_RIGHT_BODY(TEST)                                       \
  if (!m_pData || m_pData->nDataLength == 0) return;                   \
  const wchar_t* text = m_pData->data;                                 \
  size_t n = wcsnlen(text, static_cast<size_t>(m_pData->nDataLength)); \
  size_t cut = n;                                                      \
  while (cut > 0 && (TEST(text[cut - 1]))) cut--;                      \
  if (cut == n) return;                                                \
  CopyBeforeWrite();                                                   \
  m_pData->data[cut] = 0;                                              \
  m_pData->nDataLength = static_cast<int>(cut);

// Goes by nDataLength and moves one character more than remains, to bring the terminator along:
// for "  ab" skip is 2, three characters move and the length becomes 2. The block is made private
// only once something has to go. As the body contains return statements, it fits only as the end
// of a void function.
#define VX_TRIM_LEFT_BODY(TEST)                                         \
  if (!m_pData || m_pData->nDataLength == 0) return;                    \
  int len = m_pData->nDataLength;                                       \
  int skip = 0;                                                         \
  while (skip < len && (TEST(m_pData->data[skip]))) skip++;             \
  if (skip == 0) return;                                                \
  CopyBeforeWrite();                                                    \
  memmove(m_pData->data, m_pData->data + skip, WBytes(len - skip + 1)); \
  m_pData->nDataLength = len - skip;

// A cut also drops what follows the first zero character: "ab ", zero, "cd" becomes "ab". If
// nothing is trimmed before that zero, the whole text stays.
void vx_wstring::TrimRight() { VX_TRIM_RIGHT_BODY(IsSpaceWide) }
void vx_wstring::TrimLeft() { VX_TRIM_LEFT_BODY(IsSpaceWide) }

void vx_wstring::TrimRight(wchar_t ch) {
  auto test = [ch](wchar_t c) { return c == ch; };
  VX_TRIM_RIGHT_BODY(test)
}
void vx_wstring::TrimLeft(wchar_t ch) {
  auto test = [ch](wchar_t c) { return c == ch; };
  VX_TRIM_LEFT_BODY(test)
}

void vx_wstring::TrimRight(const wchar_t* set) {
  if (!set || !*set) return;
  // wcschr finds the set's own terminator when asked for zero, so without the first test a zero
  // character would count as part of any set.
  auto test = [set](wchar_t c) { return c != 0 && wcschr(set, c) != nullptr; };
  VX_TRIM_RIGHT_BODY(test)
}
void vx_wstring::TrimLeft(const wchar_t* set) {
  if (!set || !*set) return;
  auto test = [set](wchar_t c) { return c != 0 && wcschr(set, c) != nullptr; };
  VX_TRIM_LEFT_BODY(test)
}

void vx_wstring::Trim() {
  // Right before left, so that the memmove in TrimLeft has less text to shift.
  TrimRight();
  TrimLeft();
}
void vx_wstring::Trim(wchar_t ch) {
  TrimRight(ch);
  TrimLeft(ch);
}
void vx_wstring::Trim(const wchar_t* set) {
  TrimRight(set);
  TrimLeft(set);
}

#undef VX_TRIM_RIGHT_BODY
#undef VX_TRIM_LEFT_BODY

// Callers here write through the pointer and then call ReleaseBuffer with the number of
// characters, before using the string in another way.
wchar_t* vx_wstring::GetBuffer(int nMinBufLength) {
  return core::GetBuffer(m_pData, nMinBufLength);
}

void vx_wstring::ReleaseBuffer(int nNewLength) { core::ReleaseBuffer(m_pData, nNewLength); }

void vx_wstring::Reserve(int n) { core::Reserve(m_pData, n); }

wchar_t* vx_wstring::LockBuffer() { return core::Lock(m_pData); }

void vx_wstring::Format(const wchar_t* lpszFormat, ...) {
  va_list args;
  va_start(args, lpszFormat);
  FormatV(lpszFormat, args);
  va_end(args);
}

void vx_wstring::FormatV(const wchar_t* lpszFormat, va_list args) {
  VX_ASSERT(lpszFormat != nullptr);
  vx_wformat_output out;
  // The text is built in `out` before this string changes, so arguments may point into the string
  // itself, as in s.Format(L"%ls!", s.c_str()).
  VX_FormatWide(&out, lpszFormat, args);
  // The result ends at the first zero character, for instance one put in by a %c argument of 0.
  int len = static_cast<int>(wcsnlen(out.Data(), out.Length()));
  AssignCopy(out.Data(), len);
}

vx_wstring vx_wstring::FromFormat(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  vx_wstring result;
  result.FormatV(format, args);
  va_end(args);
  return result;
}

vx_wstring vx_wstring::FromFormatV(const wchar_t* format, va_list args) {
  vx_wstring result;
  // The call uses up args; va_end remains the caller's task.
  result.FormatV(format, args);
  return result;
}

// ---------------------------------------------------------------------------
// Reading operations
// ---------------------------------------------------------------------------
int vx_wstring::Compare(const vx_wstringc& other) const {
  int len = GetLength();
  int olen = other.GetLength();
  int n = len < olen ? len : olen;
  const wchar_t* a = c_str();
  const wchar_t* b = other.GetPtr();
  for (int i = 0; i < n; i++) {
    // Orders by character value, not by locale, and zero characters take part. If one text begins
    // with the other, the shorter comes first: "ab" against "abc" gives -1.
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  if (len == olen) return 0;
  return len < olen ? -1 : 1;
}

int vx_wstring::CompareNoCase(const wchar_t* text) const {
  bool thisEmpty = IsEmpty();
  // Null and empty text count as equal and sort before everything else; settling them here means
  // VXSYS_wcsicmp gets two non-empty texts.
  bool textEmpty = !text || !*text;
  if (thisEmpty && textEmpty) return 0;
  if (thisEmpty) return -1;
  if (textEmpty) return 1;
  return VXSYS_wcsicmp(c_str(), text);
}

vx_wstring vx_wstring::Mid(int first, int count) const {
  int len = GetLength();
  if (first < 0) first = 0;
  if (count < 0) count = 0;
  // Has to precede the next line, so that len - first cannot be negative. Mid(3, 10) of "hello"
  // ends with first 3 and count 2, giving "lo".
  if (first > len) first = len;
  if (count > len - first) count = len - first;
  // Returning *this goes through the copy constructor and core::Share. It also covers a string
  // without a block, so m_pData is not null in the last line.
  if (first == 0 && count == len) return *this;
  if (count == 0) return vx_wstring();
  return vx_wstring(m_pData->data + first, count);
}

// The full length is more than enough and is cut to what remains after first.
vx_wstring vx_wstring::Mid(int first) const { return Mid(first, GetLength()); }

vx_wstring vx_wstring::Left(int count) const {
  int len = GetLength();
  if (count <= 0) return vx_wstring();
  // Past this line count is below len, so there is text and m_pData can be read.
  if (count >= len) return *this;
  return vx_wstring(m_pData->data, count);
}

vx_wstring vx_wstring::Right(int count) const {
  int len = GetLength();
  if (count <= 0) return vx_wstring();
  if (count >= len) return *this;
  // For "abcdef" and count 2 the copy starts at 6 - 2 = 4 and gives "ef".
  return vx_wstring(m_pData->data + len - count, count);
}

vx_wstring vx_wstring::SpanIncluding(const wchar_t* set) const {
  // No set means no character is included; in SpanExcluding it means none is excluded, which gives
  // the text up to its first zero character.
  if (!set) return vx_wstring();
  return Left(static_cast<int>(wcsspn(c_str(), set)));
}

vx_wstring vx_wstring::SpanExcluding(const wchar_t* set) const {
  if (!set) return Left(static_cast<int>(wcslen(c_str())));
  return Left(static_cast<int>(wcscspn(c_str(), set)));
}

int vx_wstring::Find(wchar_t ch, int start) const {
  VX_ASSERT(start >= 0);
  int len = GetLength();
  // Also returns for a string without a block, whose length is 0, before m_pData is used.
  if (start >= len) return -1;
  const wchar_t* p = wcschr(m_pData->data + start, ch);
  if (!p) return -1;
  int index = static_cast<int>(p - m_pData->data);
  // wcschr finds the closing zero when ch is 0; that position equals len and is not part of the
  // text.
  return index < len ? index : -1;
}

int vx_wstring::Find(const wchar_t* pattern, int start) const {
  VX_ASSERT(start >= 0);
  int len = GetLength();
  // start may equal len, where an empty pattern still matches and gives len. The index returned
  // counts from the beginning of the text, not from start.
  if (!pattern || start > len) return -1;
  const wchar_t* text = c_str();
  const wchar_t* p = wcsstr(text + start, pattern);
  return p ? static_cast<int>(p - text) : -1;
}

int vx_wstring::ReverseFind(wchar_t ch) const {
  if (!m_pData) return -1;
  // Searches the text before the first zero character, so a later occurrence behind an embedded
  // zero is not seen.
  const wchar_t* p = wcsrchr(m_pData->data, ch);
  if (!p) return -1;
  int index = static_cast<int>(p - m_pData->data);
  return index < m_pData->nDataLength ? index : -1;
}

int vx_wstring::FindOneOf(const wchar_t* set) const {
  if (!set || !m_pData) return -1;
  // The set's terminator is not a member, so a zero character is not found this way.
  const wchar_t* p = wcspbrk(m_pData->data, set);
  return p ? static_cast<int>(p - m_pData->data) : -1;
}

int vx_wstring::GetInteger() const {
  if (IsEmpty()) return 0;
  return VXSYS_wtoi(c_str());
}

float vx_wstring::GetFloat() const {
  if (IsEmpty()) return 0.0f;
  // Parsing is left to vx_string, so both string types read a number alike.
  return UTF8Encode().GetFloat();
}

double vx_wstring::GetDouble() const {
  if (IsEmpty()) return 0.0;
  return UTF8Encode().GetDouble();
}

vx_wstring vx_wstring::FromInteger(int value) {
  vx_string text = vx_string::FromInteger(value, 0);
  // FromASCII keeps seven bits per character, which is enough for the text of a number.
  return FromASCII(text.c_str(), text.GetLength());
}

vx_wstring vx_wstring::FromFloat(float value) {
  vx_string text = vx_string::FromFloat(value);
  return FromASCII(text.c_str(), text.GetLength());
}

// ---------------------------------------------------------------------------
vx_wstring operator+(const vx_wstringc& a, const vx_wstringc& b) { return vx_wstring(a, b); }
vx_wstring operator+(const vx_wstringc& a, wchar_t ch) {
  // The view points at the parameter ch, which lives until the constructor has copied it into the
  // new block.
  return vx_wstring(a, vx_wstringc(&ch, 1));
}
vx_wstring operator+(wchar_t ch, const vx_wstringc& b) {
  return vx_wstring(vx_wstringc(&ch, 1), b);
}

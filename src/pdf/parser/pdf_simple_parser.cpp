// Word scanning over bytes in memory.
#include "pdf/pdf_simple_parser.h"

#include "pdf/pdf_text.h"
#include "vx/vx_memory.h"

// Cuts a memory buffer into PDF words, moving one shared cursor, m_dwCurPos, that the searches
// advance too. ParseWord finds the bare token and GetWord extends it over a whole literal or hex
// string. SkipWord, FindTagPair and FindTagParam compare what GetWord returns, so a tag inside a
// string is not matched, whereas SearchToken compares raw bytes at every position. They take an
// empty word as the end of the data.
void pdf_simple_parser::ParseWord(const unsigned char*& start, uint32_t& length, int& type) {
  start = nullptr;
  length = 0;
  type = 0;
  unsigned char ch;
  for (;;) {
    if (m_dwCurPos >= m_dwSize) return;
    ch = m_pData[m_dwCurPos++];
    if (PDF_IsWhiteSpace(ch)) continue;
    if (ch == '%') {
      while (m_dwCurPos < m_dwSize) {
        ch = m_pData[m_dwCurPos++];
        if (ch == '\r' || ch == '\n') break;
      }
      continue;
    }
    break;
  }
  uint32_t begin = m_dwCurPos - 1;
  if (PDF_IsDelimiter(ch)) {
    if (ch == '/') {
      // A slash that is the last byte leaves the word empty, so callers see the end of the data.
      if (m_dwCurPos >= m_dwSize) return;
      while (m_dwCurPos < m_dwSize) {
        unsigned char c = m_pData[m_dwCurPos];
        if (!PDF_IsRegular(c) && !PDF_IsNumeric(c)) break;
        m_dwCurPos++;
      }
      start = m_pData + begin;
      length = m_dwCurPos - begin;
      type = 4;
      return;
    }
    type = 3;
    start = m_pData + begin;
    length = 1;
    // A doubled bracket becomes one two-byte word. GetWord relies on this: a "<" of length 1 can
    // only open a hex string.
    if ((ch == '<' || ch == '>') && m_dwCurPos < m_dwSize && m_pData[m_dwCurPos] == ch) {
      m_dwCurPos++;
      length = 2;
    }
    return;
  }
  type = PDF_IsNumeric(ch) ? 1 : 2;
  while (m_dwCurPos < m_dwSize) {
    unsigned char c = m_pData[m_dwCurPos];
    if (PDF_IsWhiteSpace(c) || PDF_IsDelimiter(c)) break;
    // One non-numeric byte changes the type of the whole word: "12a" starts as 1 and ends as 2.
    if (!PDF_IsNumeric(c)) type = 2;
    m_dwCurPos++;
  }
  start = m_pData + begin;
  length = m_dwCurPos - begin;
}

vx_stringc pdf_simple_parser::GetWord() {
  const unsigned char* start;
  uint32_t length;
  int type;
  ParseWord(start, length, type);
  // The length is tested first because start is null for an empty word.
  if (length == 1 && start[0] == '(') {
    int nesting = 0;
    while (m_dwCurPos < m_dwSize) {
      unsigned char c = m_pData[m_dwCurPos++];
      if (c == '\\') {
        // The byte after a backslash is passed over, so "\)" neither closes the string nor changes
        // the nesting.
        if (m_dwCurPos < m_dwSize) m_dwCurPos++;
      } else if (c == '(') {
        nesting++;
      } else if (c == ')') {
        if (nesting == 0) break;
        nesting--;
      }
    }
    length = (uint32_t)(m_pData + m_dwCurPos - start);
  } else if (length == 1 && start[0] == '<') {
    while (m_dwCurPos < m_dwSize && m_pData[m_dwCurPos++] != '>') {
    }
    length = (uint32_t)(m_pData + m_dwCurPos - start);
  }
  return vx_stringc(start, (int)length);
}

VX_BOOL pdf_simple_parser::SearchToken(const vx_stringc& token) {
  uint32_t n = (uint32_t)token.GetLength();
  if (n == 0 || n > m_dwSize) return FALSE;
  const unsigned char* t = token.GetPtr();
  // The size check above keeps this unsigned subtraction from wrapping.
  while (m_dwCurPos <= m_dwSize - n) {
    if (memcmp(m_pData + m_dwCurPos, t, n) == 0) {
      m_dwCurPos += n;
      return TRUE;
    }
    m_dwCurPos++;
  }
  return FALSE;
}

static bool SameBytes(const vx_stringc& a, const vx_stringc& b) {
  return a.GetLength() == b.GetLength() &&
         (a.GetLength() == 0 || memcmp(a.GetPtr(), b.GetPtr(), a.GetLength()) == 0);
}

VX_BOOL pdf_simple_parser::SkipWord(const vx_stringc& word) {
  for (;;) {
    vx_stringc w = GetWord();
    if (w.GetLength() == 0) return FALSE;
    if (SameBytes(w, word)) return TRUE;
  }
}

VX_BOOL pdf_simple_parser::FindTagPair(const vx_stringc& start_tag, const vx_stringc& end_tag,
                                       uint32_t& start_pos, uint32_t& end_pos) {
  if (start_tag.GetLength()) {
    if (!SkipWord(start_tag)) return FALSE;
    start_pos = m_dwCurPos;
  }
  for (;;) {
    uint32_t before = m_dwCurPos;
    vx_stringc w = GetWord();
    if (w.GetLength() == 0) return FALSE;
    if (SameBytes(w, end_tag)) {
      // The end is where the scan for the tag began, so white space in front of the end tag falls
      // inside the range.
      end_pos = before;
      return TRUE;
    }
  }
}

VX_BOOL pdf_simple_parser::FindTagParam(const vx_stringc& tag, int n) {
  if (n < 0) return FALSE;
  // Ring of the positions at which the last n + 1 words began.
  const int kRing = 32;
  uint32_t small_ring[kRing];
  uint32_t* ring = small_ring;
  uint32_t* big = nullptr;
  if (n + 1 > kRing) {
    big = (uint32_t*)VX_AllocMemory(((size_t)n + 1) * sizeof(uint32_t));
    if (!big) return FALSE;
    ring = big;
  }
  int size = n + 1;
  int64_t words = 0;
  VX_BOOL found = FALSE;
  for (;;) {
    uint32_t before = m_dwCurPos;
    vx_stringc w = GetWord();
    if (w.GetLength() == 0) break;
    // With n = 2 the ring has 3 slots: word 4 goes to slot 1, and if it is the tag, the cursor
    // returns to word 2, held in slot 2.
    ring[words % size] = before;
    if (SameBytes(w, tag) && words >= n) {
      m_dwCurPos = ring[(words - n) % size];
      found = TRUE;
      break;
    }
    words++;
  }
  if (big) VX_FreeMemory(big);
  return found;
}

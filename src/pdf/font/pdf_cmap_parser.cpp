// CMap streams: code-space ranges, cidchar and cidrange sections, the
// collection and the writing mode. Mappings of a used CMap are not merged.
#include "pdf_cmap_parser.h"

#include <algorithm>

#include "pdf/pdf_limits.h"

// Feeds a CMap stream, word by word, into a pdf_cmap. ParseWord is a state machine: a keyword
// selects the state, and the words after it are collected until an entry or a code-space range is
// complete. Short codes go straight into the CMap's code table, which must already be allocated,
// and longer ones into its list of long ranges. Finish has to follow the last word, as it puts
// that list in the order look-ups need.
int PDF_CMapHexDigit(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Digits beyond the eighth push the first ones out: <123456789> gives 0x23456789. A word that
// starts with neither '<' nor a digit gives 0.
uint32_t PDF_CMapWordValue(const vx_stringc& word) {
  uint32_t value = 0;
  int len = word.GetLength();
  if (len > 0 && word[0] == '<') {
    for (int i = 1; i < len; ++i) {
      int d = PDF_CMapHexDigit(word[i]);
      if (d < 0) break;
      value = value * 16 + (uint32_t)d;
    }
    return value;
  }
  for (int i = 0; i < len && word[i] >= '0' && word[i] <= '9'; ++i)
    value = value * 10 + (uint32_t)(word[i] - '0');
  return value;
}

namespace {

// The bytes of a hexadecimal word "<...>": count of whole bytes, or -1 when
// the word is no hexadecimal string.
int HexBytes(const vx_stringc& word, uint8_t* out, int room) {
  int len = word.GetLength();
  if (len < 2 || word[0] != '<') return -1;
  int digits = 0;
  while (1 + digits < len && PDF_CMapHexDigit(word[1 + digits]) >= 0) ++digits;
  if (1 + digits >= len || word[1 + digits] != '>') return -1;
  // An odd last digit is dropped: <123> is one byte, 0x12. The count returned may exceed room,
  // though no more than room bytes are written, so callers must check it.
  int bytes = digits / 2;
  for (int i = 0; i < bytes && i < room; ++i)
    out[i] = (uint8_t)(PDF_CMapHexDigit(word[1 + 2 * i]) * 16 + PDF_CMapHexDigit(word[2 + 2 * i]));
  return bytes;
}

}  // namespace

int PDF_CharsetFromOrdering(const vx_stringc& ordering) {
  if (ordering == "GB1") return 1;
  if (ordering == "CNS1") return 2;
  if (ordering == "Japan1") return 3;
  if (ordering == "Korea1") return 4;
  if (ordering == "UCS") return 5;
  return 0;
}

void pdf_cmap_parser::AddEntry(uint32_t first, uint32_t last, uint32_t cid) {
  // Reversed and over-wide ranges are damage; they map nothing.
  if (last < first || last - first >= PDF_CMAP_MAX_RANGE) return;
  if (++m_Entries > PDF_CMAP_MAX_ENTRIES) return;
  // Look-ups read the flat table only up to 0xFFFF, so ranges reaching beyond it are kept whole in
  // the list.
  if (last >= 0x10000) {
    m_pCMap->m_LongRanges.push_back({first, last, (uint16_t)cid});
    return;
  }
  for (uint32_t c = first; c <= last; ++c) m_pCMap->m_pCodeTable[c] = (uint16_t)(cid + (c - first));
}

// Keywords are tested before the state, so a new section also ends one left open. Each begin word
// resets m_WordCount, which keeps the index into m_Values below 3.
void pdf_cmap_parser::ParseWord(const vx_stringc& word) {
  if (word == "/WMode") {
    m_State = kWMode;
  } else if (word == "usecmap") {
    // Nothing: the used CMap's mappings are not merged, so no chain or
    // cycle of CMaps is ever followed.
  } else if (word == "/Registry") {
    m_State = kRegistry;
  } else if (word == "/Ordering") {
    m_State = kOrdering;
  } else if (word == "/Supplement") {
    m_State = kSupplement;
  } else if (word == "begincidchar") {
    m_State = kCidChar;
    m_WordCount = 0;
  } else if (word == "begincidrange") {
    m_State = kCidRange;
    m_WordCount = 0;
  } else if (word == "endcidchar" || word == "endcidrange") {
    m_State = kNone;
  } else if (word == "begincodespacerange") {
    m_State = kCodeSpace;
    m_WordCount = 0;
  } else {
    switch (m_State) {
      case kCidChar:
      case kCidRange: {
        m_Values[m_WordCount++] = PDF_CMapWordValue(word);
        if (m_State == kCidChar && m_WordCount == 2) {
          AddEntry(m_Values[0], m_Values[0], m_Values[1]);
          m_WordCount = 0;
        } else if (m_WordCount == 3) {
          AddEntry(m_Values[0], m_Values[1], m_Values[2]);
          m_WordCount = 0;
        }
        break;
      }
      case kRegistry:
      case kSupplement:
        m_State = kNone;
        break;
      case kOrdering:
        // Cuts off the string's delimiters: (Japan1) becomes Japan1, charset 3.
        if (word.GetLength() >= 2)
          m_pCMap->m_Charset = PDF_CharsetFromOrdering(word.Mid(1, word.GetLength() - 2));
        m_State = kNone;
        break;
      case kWMode:
        m_pCMap->m_bVertical = PDF_CMapWordValue(word) != 0;
        m_State = kNone;
        break;
      case kCodeSpace:
        if (word == "endcodespacerange") {
          // m_Ranges gathers the ranges of all code-space sections read so far, so a second
          // section can turn a one-range CMap into a mixed one. Only the mixed scheme needs the
          // ranges themselves.
          if (m_Ranges.size() == 1) {
            m_pCMap->m_CodingScheme =
                m_Ranges[0].m_CharSize == 2 ? PDF_CMAP_TWOBYTES : PDF_CMAP_ONEBYTE;
          } else if (m_Ranges.size() > 1) {
            m_pCMap->m_CodingScheme = PDF_CMAP_MIXED_FOURBYTES;
            m_pCMap->m_Ranges = m_Ranges;
          }
          m_State = kNone;
          break;
        }
        // Every second word closes a pair whose lower bound is m_LastWord: <8140> <9FFC> becomes a
        // two-byte range.
        if (m_WordCount % 2 == 1) {
          PDF_CMapCodeRange range = {0, {0, 0, 0, 0}, {0, 0, 0, 0}};
          int lower = HexBytes(m_LastWord.AsStringC(), range.m_Lower, 4);
          int upper = HexBytes(word, range.m_Upper, 4);
          // Codes are one to four bytes; other ranges describe nothing
          // this CMap can hold.
          if (lower >= 1 && lower <= 4 && upper == lower) {
            range.m_CharSize = lower;
            if (m_Ranges.size() < PDF_CMAP_MAX_ENTRIES) m_Ranges.push_back(range);
          }
        }
        ++m_WordCount;
        break;
      case kNone:
        break;
    }
  }
  m_LastWord = vx_string(word);
}

void pdf_cmap_parser::Finish() {
  std::vector<pdf_cmap::LongRange>& ranges = m_pCMap->m_LongRanges;
  // The other schemes read at most two bytes per code, so no code could reach a long range.
  if (m_pCMap->m_CodingScheme != PDF_CMAP_MIXED_FOURBYTES) {
    ranges.clear();
    return;
  }
  // A stable sort keeps ranges with equal starts in stream order; CIDFromCharCode picks the last
  // of them, so the later definition wins, as in the flat table.
  std::stable_sort(
      ranges.begin(), ranges.end(),
      [](const pdf_cmap::LongRange& a, const pdf_cmap::LongRange& b) { return a.first < b.first; });
}

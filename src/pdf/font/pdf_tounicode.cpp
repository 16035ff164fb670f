// Reading of ToUnicode streams. Entries are gathered first and sorted once,
// so a map written in any order loads in n log n.
#include "pdf/pdf_tounicode.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "pdf/pdf_cmap.h"
#include "pdf/pdf_limits.h"
#include "pdf/pdf_simple_parser.h"
#include "pdf/pdf_stream_acc.h"
#include "pdf_cmap_parser.h"

namespace {

// Marks a value as the position of a string record; Unicode scalar values
// never reach it, so no single character can be mistaken for a reference.
const uint32_t kStringFlag = 0x80000000u;
const uint32_t kMaxUnicode = 0x10FFFF;

// Text of a destination word: UTF-16 units of 4 hexadecimal digits, an
// incomplete last group dropped, surrogate pairs joined. A decimal word is
// one character. Units that form no character are dropped.
vx_wstring WordText(const vx_stringc& word) {
  vx_wstring text;
  int len = word.GetLength();
  if (len == 0) return text;
  if (word[0] != '<') {
    if (word[0] < '0' || word[0] > '9') return text;
    uint32_t value = PDF_CMapWordValue(word);
    if (value != 0 && value <= kMaxUnicode) text += (wchar_t)value;
    return text;
  }
  std::vector<uint32_t> units;
  uint32_t unit = 0;
  int digits = 0;
  for (int i = 1; i < len; ++i) {
    int d = PDF_CMapHexDigit(word[i]);
    if (d < 0) break;
    unit = unit * 16 + (uint32_t)d;
    if (++digits == 4) {
      units.push_back(unit);
      unit = 0;
      digits = 0;
    }
  }
  for (size_t i = 0; i < units.size(); ++i) {
    uint32_t u = units[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      text += (wchar_t)(0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else if (u < 0xD800 || u > 0xDFFF) {
      text += (wchar_t)u;
    }
  }
  return text;
}

}  // namespace

void pdf_tounicode_map::Load(const pdf_stream* stream) {
  if (!stream) return;
  pdf_stream_acc acc;
  if (!acc.LoadAllData(stream)) return;
  LoadData(acc.GetData(), acc.GetSize());
}

void pdf_tounicode_map::LoadData(const uint8_t* data, uint32_t size) {
  if (!data || size == 0) return;
  std::vector<std::pair<uint32_t, vx_wstring>> entries;
  auto add = [&entries](uint32_t code, vx_wstring text) {
    if (entries.size() < PDF_CMAP_MAX_ENTRIES) entries.emplace_back(code, std::move(text));
  };
  pdf_simple_parser parser(data, size);
  while (true) {
    vx_stringc word = parser.GetWord();
    if (word.IsEmpty()) break;
    if (word == "beginbfchar") {
      while (true) {
        word = parser.GetWord();
        if (word.IsEmpty() || word == "endbfchar") break;
        uint32_t code = PDF_CMapWordValue(word);
        vx_wstring text = WordText(parser.GetWord());
        if (!text.IsEmpty()) add(code, text);
      }
    } else if (word == "beginbfrange") {
      while (true) {
        word = parser.GetWord();
        if (word.IsEmpty() || word == "endbfrange") break;
        uint32_t low = PDF_CMapWordValue(word);
        // A range stays inside the 256-code block of its low code.
        uint32_t high = (low & ~0xFFu) | (PDF_CMapWordValue(parser.GetWord()) & 0xFF);
        word = parser.GetWord();
        if (word == "[") {
          for (uint32_t code = low; code <= high; ++code) {
            vx_stringc item = parser.GetWord();
            if (item.IsEmpty() || item == "]") break;
            vx_wstring text = WordText(item);
            if (!text.IsEmpty()) add(code, text);
            if (code == high) {
              parser.GetWord();  // the closing bracket
              break;
            }
          }
          continue;
        }
        vx_wstring start = WordText(word);
        if (start.IsEmpty() || high < low) continue;
        // The last character counts up through the range.
        int last = start.GetLength() - 1;
        for (uint32_t code = low; code <= high; ++code) {
          uint32_t ch = (uint32_t)start[last] + (code - low);
          if (ch > kMaxUnicode) break;
          vx_wstring text = last == 0 ? vx_wstring() : vx_wstring(start.c_str(), last);
          text += (wchar_t)ch;
          add(code, text);
          if (code == high) break;
        }
      }
    } else if (word == "/Adobe-GB1-UCS2") {
      m_CharSet = PDF_CIDSET_GB1;
    } else if (word == "/Adobe-CNS1-UCS2") {
      m_CharSet = PDF_CIDSET_CNS1;
    } else if (word == "/Adobe-Japan1-UCS2") {
      m_CharSet = PDF_CIDSET_JAPAN1;
    } else if (word == "/Adobe-Korea1-UCS2") {
      m_CharSet = PDF_CIDSET_KOREA1;
    }
  }
  // A later entry for a code replaces an earlier one.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const std::pair<uint32_t, vx_wstring>& a,
                      const std::pair<uint32_t, vx_wstring>& b) { return a.first < b.first; });
  m_Map.EstimateSize((VX_DWORD)(entries.size() * 8), 1024 * 8);
  for (size_t i = 0; i < entries.size(); ++i) {
    if (i + 1 < entries.size() && entries[i + 1].first == entries[i].first) continue;
    AddText(entries[i].first, entries[i].second);
  }
}

void pdf_tounicode_map::AddText(uint32_t code, const vx_wstring& text) {
  if (text.GetLength() == 1) {
    m_Map.SetAt(code, (uint32_t)text[0]);
    return;
  }
  size_t position = m_Strings.GetSize() / sizeof(wchar_t);
  if (position >= kStringFlag) return;
  m_Strings.AppendChar((wchar_t)text.GetLength());
  m_Strings << text;
  m_Map.SetAt(code, kStringFlag | (uint32_t)position);
}

vx_wstring pdf_tounicode_map::Lookup(uint32_t code) const {
  VX_DWORD value;
  if (!m_Map.Lookup(code, value)) {
    // A stream that names a collection falls back to its CID-to-Unicode
    // table; a CID without a value leaves the text to the font.
    if (m_CharSet == PDF_CIDSET_UNKNOWN) return vx_wstring();
    const uint32_t* table = nullptr;
    uint32_t count = 0;
    PDF_LoadCID2UnicodeMap(m_CharSet, table, count);
    if (!table || code >= count || table[code] == 0) return vx_wstring();
    return vx_wstring((wchar_t)table[code], 1);
  }
  if (!(value & kStringFlag)) return vx_wstring((wchar_t)value, 1);
  size_t position = value & ~kStringFlag;
  size_t count = m_Strings.GetSize() / sizeof(wchar_t);
  const wchar_t* units = (const wchar_t*)m_Strings.GetBuffer();
  if (!units || position >= count) return vx_wstring();
  size_t len = (size_t)units[position];
  if (len > count - position - 1) return vx_wstring();
  return vx_wstring(units + position + 1, (int)len);
}

uint32_t pdf_tounicode_map::ReverseLookup(wchar_t u) const {
  VX_POSITION pos = m_Map.GetStartPosition();
  while (pos) {
    VX_DWORD code, value;
    m_Map.GetNextAssoc(pos, code, value);
    if (value == (VX_DWORD)u) return code;
  }
  return 0;
}

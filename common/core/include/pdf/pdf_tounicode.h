// A font's ToUnicode map: the text of each character code, read from the
// bfchar and bfrange sections of the font's ToUnicode stream.
#ifndef PDF_TOUNICODE_H
#define PDF_TOUNICODE_H

#include <stdint.h>

#include "vx/vx_buffer.h"
#include "vx/vx_map.h"
#include "vx/vx_string.h"
#include "vx/vx_system.h"

class pdf_stream;

// Character collections a ToUnicode stream may name as its fallback.
#define PDF_CIDSET_UNKNOWN 0
#define PDF_CIDSET_GB1 1
#define PDF_CIDSET_CNS1 2
#define PDF_CIDSET_JAPAN1 3
#define PDF_CIDSET_KOREA1 4

class pdf_tounicode_map : public vx_object {
 public:
  pdf_tounicode_map() : m_CharSet(PDF_CIDSET_UNKNOWN) {}
  ~pdf_tounicode_map() {}

  pdf_tounicode_map(const pdf_tounicode_map&) = delete;
  pdf_tounicode_map& operator=(const pdf_tounicode_map&) = delete;

  // Fills the map from a ToUnicode stream, decoded completely first. Damaged
  // data keeps the entries read before the damage.
  void Load(const pdf_stream* stream);
  // The same from the decoded bytes.
  void LoadData(const uint8_t* data, uint32_t size);

  // The text of a code; empty when the map has none.
  vx_wstring Lookup(uint32_t code) const;
  // The lowest code whose text is the single character u; 0 when none.
  uint32_t ReverseLookup(wchar_t u) const;
  // The collection the stream named as fallback (PDF_CIDSET_*).
  int GetCharSet() const { return m_CharSet; }

 private:
  void AddText(uint32_t code, const vx_wstring& text);

  // code -> value: a Unicode scalar value below 0x110000, or
  // kStringFlag | (position of a string record in m_Strings).
  vx_compact_dword2dword_map m_Map;
  // Records of longer texts: the length, then the characters.
  vx_widetext_buf m_Strings;
  int m_CharSet;
};

#endif  // PDF_TOUNICODE_H

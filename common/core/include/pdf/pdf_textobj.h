// Text objects: the codes of one text-showing operator with the kerning
// adjustments between them, placed at a text origin and measured with the
// font and spacing of their text state.
#ifndef PDF_TEXTOBJ_H
#define PDF_TEXTOBJ_H

#include "pdf/pdf_pageobj.h"

// Code of a kerning item.
#define PDF_KERNING_CODE 0xFFFFFFFFu

struct pdf_textobject_item {
  uint32_t m_CharCode;
  float m_OriginX;
  float m_OriginY;
};

class pdf_pageobject_text : public pdf_pageobject {
 public:
  pdf_pageobject_text();
  ~pdf_pageobject_text() override;

  int CountItems() const { return m_nChars; }
  // Items that are not kerning items.
  int CountChars() const;
  void GetItemInfo(int index, pdf_textobject_item* info) const;
  // The index-th character (kerning skipped) and the kerning right after it.
  void GetCharInfo(int index, uint32_t& code, float& kerning) const;
  int CountWords() const;
  vx_wstring GetWordString(int index) const;
  // (a, b, c, d) of the rendering matrix and the origin.
  void GetTextMatrix(vx_matrix* matrix) const;
  // The item at `index` (a code, or PDF_KERNING_CODE for a kerning item).
  uint32_t CodeAt(int index) const {
    return m_nChars == 1 ? (uint32_t)(uintptr_t)m_pCharCodes : m_pCharCodes[index];
  }
  // The items as an array; a single item is copied into *single.
  const uint32_t* GetCodes(uint32_t* single) const {
    if (m_nChars != 1) return m_pCharCodes;
    *single = CodeAt(0);
    return single;
  }
  float GetPosX() const { return m_PosX; }
  float GetPosY() const { return m_PosY; }

  // Replaces the items by the segments' codes, a kerning item between two
  // segments. The box is not recomputed.
  void SetSegments(const vx_string* segments, const float* kernings, int count);
  void SetText(const vx_string& text);
  void SetText(const vx_string* segments, const float* kernings, int count);
  // `count` codes; a kerning item follows code j when kernings[j] is not 0.
  void SetText(int count, const uint32_t* codes, const float* kernings);
  // Fills an empty object: `count` items, count - 1 positions.
  void SetData(int count, const uint32_t* codes, const float* positions, float x, float y);
  void SetEmpty();
  // Moves the origin and the box; nothing is recomputed.
  void SetPosition(float x, float y);
  void SetTextState(const pdf_text_state& state);
  void Transform(const vx_matrix& matrix) override;
  void CopyData(const pdf_pageobject* src) override;
  // Recomputes the offsets and the box; gives the run's advance.
  void CalcPositionData(float* advance_x, float* advance_y, float horz_scale, int level);
  // Start and end offset of every character: 2 * CountChars() floats.
  void CalcCharPos(float* positions) const;

  float m_PosX;
  float m_PosY;
  int m_nChars;
  uint32_t* m_pCharCodes;  // with one item the code itself, cast
  float* m_pCharPos;

 private:
  void FreeArrays();
  void SetSingleCode(uint32_t code) { m_pCharCodes = (uint32_t*)(uintptr_t)code; }
};

#endif  // PDF_TEXTOBJ_H

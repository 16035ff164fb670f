// The PDF font interface that page objects measure text with. The font
// kinds (simple, Type 3, CID-keyed) implement it.
#ifndef PDF_FONT_H
#define PDF_FONT_H

#include "vx/vx_coordinates.h"
#include "vx/vx_string.h"
#include "vx/vx_system.h"

class pdf_dictionary;

#define PDFFONT_TYPE1 1
#define PDFFONT_TRUETYPE 2
#define PDFFONT_TYPE3 3
#define PDFFONT_CIDFONT 4

class pdf_font : public vx_object {
 public:
  virtual ~pdf_font() {}

  int GetFontType() const { return m_FontType; }
  pdf_dictionary* GetFontDict() const { return m_pFontDict; }

  // Codes in a byte string; simple fonts use one byte per code.
  virtual int CountChar(const char* str, int len) const;
  // The code at `offset`, which moves past it.
  virtual uint32_t GetNextChar(const char* str, int len, int& offset) const;
  // Bytes of a code.
  virtual int GetCharSize(uint32_t code) const;
  // Advance in thousandths of text space. `level` counts nested Type 3
  // drawing.
  virtual float GetCharWidthF(uint32_t code, int level = 0) = 0;
  // Glyph box in thousandths of text space, y upward: left, right, and the
  // two y edges in top and bottom.
  virtual void GetCharBBox(uint32_t code, vx_rect& rect, int level = 0) = 0;
  virtual vx_wstring UnicodeFromCharCode(uint32_t code) const;

  // Vertical writing (CID-keyed fonts only).
  virtual VX_BOOL IsVertWriting() const { return FALSE; }
  virtual uint16_t CIDFromCharCode(uint32_t code) const { return (uint16_t)code; }
  virtual void GetVertOrigin(uint16_t cid, short& vx, short& vy) const;
  virtual short GetVertWidth(uint16_t cid) const;

 protected:
  explicit pdf_font(int type) : m_FontType(type), m_pFontDict(nullptr) {}

  int m_FontType;
  pdf_dictionary* m_pFontDict;
};

#endif  // PDF_FONT_H

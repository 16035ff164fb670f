// Type 3 fonts: each glyph is drawn by a small content stream of the font's
// CharProcs. A glyph is parsed into page objects on first use and keeps its
// width and box in thousandths of text space.
#ifndef PDF_TYPE3FONT_H
#define PDF_TYPE3FONT_H

#include "pdf/pdf_simplefont.h"
#include "vx/vx_coordinates.h"
#include "vx/vx_map.h"

class pdf_form;
class vx_dib;

// Glyph procedures nest at most this deep (a glyph showing text in a
// Type 3 font, and so on).
#define PDF_TYPE3_MAX_NESTING 4

class pdf_type3_char {
 public:
  pdf_type3_char();
  ~pdf_type3_char();
  pdf_type3_char(const pdf_type3_char&) = delete;
  pdf_type3_char& operator=(const pdf_type3_char&) = delete;

  int m_bColored;          // 1 after d0: the glyph carries its own colours
  int m_bResourceMissing;  // the procedure named a resource it lacks
  pdf_form* m_pForm;       // owned; null when the procedure drew nothing
  vx_matrix m_ImageMatrix;
  vx_dib* m_pBitmap;  // owned; the renderer's cached picture of the glyph
  int m_Width;
  vx_rect m_BBox;  // left, top, right, bottom
};

class pdf_type3_font : public pdf_simple_font {
 public:
  pdf_type3_font();
  ~pdf_type3_font() override;

  // The glyph of a code, parsed on first request; null when the code has
  // no procedure or `level` is too deep.
  pdf_type3_char* LoadChar(uint32_t code, int level = 0);
  float GetCharWidthF(uint32_t code, int level = 0) override;
  void GetCharBBox(uint32_t code, vx_rect& rect, int level = 0) override;
  // The resources of the content that selected the font last.
  void SetPageResources(pdf_dictionary* resources) { m_pPageResources = resources; }
  const vx_matrix& GetFontMatrix() const { return m_FontMatrix; }
  int GetCharTypeWidth(uint32_t code) override { return (int)GetCharWidthF(code, 0); }

 protected:
  int _Load() override;

 private:
  int m_CharWidthL[256];  // thousandths of text space; 0 when not given
  pdf_dictionary* m_pCharProcs;
  pdf_dictionary* m_pPageResources;
  pdf_dictionary* m_pFontResources;
  vx_ptr2ptr_map m_CacheMap;  // code -> pdf_type3_char
  vx_matrix m_FontMatrix;
};

#endif  // PDF_TYPE3FONT_H

// Simple fonts: one byte per code, widths from Widths and an encoding of
// 256 codes (a predefined base changed by Differences).
#ifndef PDF_SIMPLEFONT_H
#define PDF_SIMPLEFONT_H

#include "pdf/pdf_font.h"

class pdf_simple_font : public pdf_font {
 public:
  ~pdf_simple_font() override {}

  int GlyphFromCharCode(uint32_t code) override;
  float GetCharWidthF(uint32_t code, int level = 0) override;
  void GetCharBBox(uint32_t code, vx_rect& rect, int level = 0) override;
  // 1 when the base encoding is a predefined set other than Symbol and
  // ZapfDingbats.
  int IsUnicodeCompatible() const;
  int GetBaseEncoding() const { return m_BaseEncoding; }
  // The glyph name a code has through the encoding, or null.
  const char* GetCharName(uint8_t code) const;

 protected:
  explicit pdf_simple_font(int type);

  // Widths, descriptor, encoding, face and glyph map shared by the simple
  // kinds.
  int LoadCommon();
  // Fills the glyph table (and refines the Unicode table) from the face.
  virtual void LoadGlyphMap() {}
  // Measures one code's width (when the face gives widths) and box.
  virtual void LoadCharMetrics(int code);
  // Asks the font manager for a substitute face; what LoadSubst returns.
  int LoadSubstFont();
  wchar_t _UnicodeFromCharCode(uint32_t code) const override;
  uint32_t _CharCodeFromUnicode(wchar_t u) const override;

  // Fractions kept: widths add up along a line. 0xFFFF: not known.
  float m_CharWidth[256];
  uint16_t m_GlyphIndex[256];  // 0xFFFF: no glyph
  int m_CharBBox[256][4];      // left, top, right, bottom; all -1: not measured
  wchar_t m_Unicodes[256];
  vx_string m_CharNames[256];  // from Differences; empty: the base encoding's
  int m_BaseEncoding;
  VX_BOOL m_bWidthsFromFace;
};

class pdf_type1_font : public pdf_simple_font {
 public:
  pdf_type1_font() : pdf_simple_font(PDFFONT_TYPE1), m_StandardIndex(-1) {}
  float GetCharWidthF(uint32_t code, int level = 0) override;
  // 0 to 13 for the standard fonts (Courier ... ZapfDingbats), else -1.
  int GetStandardIndex() const { return m_StandardIndex; }
  // 1 for a standard font without an embedded program.
  int IsStandardFont() const { return m_StandardIndex >= 0 && !IsEmbedded(); }

 protected:
  int _Load() override;
  void LoadGlyphMap() override;

 private:
  int m_StandardIndex;
};

class pdf_truetype_font : public pdf_simple_font {
 public:
  pdf_truetype_font() : pdf_simple_font(PDFFONT_TRUETYPE) {}

 protected:
  int _Load() override;
  void LoadGlyphMap() override;
};

#endif  // PDF_SIMPLEFONT_H

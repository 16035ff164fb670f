// CID-keyed (Type 0) fonts: codes of one to four bytes cut by the font's
// CMap, CIDs measured by W/DW and, for vertical writing, W2/DW2.
#ifndef PDF_CIDFONT_H
#define PDF_CIDFONT_H

#include <vector>

#include "pdf/pdf_font.h"

class pdf_array;
class pdf_cid2unicode_map;
class pdf_cmap;
class pdf_stream_acc;

class pdf_cid_font : public pdf_font {
 public:
  pdf_cid_font();
  ~pdf_cid_font() override;

  int CountChar(const char* str, int len) const override;
  uint32_t GetNextChar(const char* str, int len, int& offset) const override;
  int GetCharSize(uint32_t code) const override;
  int AppendChar(char* out, uint32_t code) const override;
  int GlyphFromCharCode(uint32_t code) override;
  float GetCharWidthF(uint32_t code, int level = 0) override;
  void GetCharBBox(uint32_t code, vx_rect& rect, int level = 0) override;
  VX_BOOL IsVertWriting() const override;
  uint16_t CIDFromCharCode(uint32_t code) const override;
  void GetVertOrigin(uint16_t cid, short& vx, short& vy) const override;
  short GetVertWidth(uint16_t cid) const override;

  // 1 GB1, 2 CNS1, 3 Japan1, 4 Korea1, 5 UCS, 0 unknown.
  int GetCharset() const { return m_Charset; }
  const pdf_cmap* GetCMap() const { return m_pCMap; }
  // Subtype of the descendant: 1 when its program is CFF-based (CIDFontType0).
  VX_BOOL IsCFFBased() const { return m_bCFFBased; }
  int GetDefaultWidth() const { return m_DefaultWidth; }
  // The collection's CID-to-Unicode map, or null (charset 0).
  const pdf_cid2unicode_map* GetCID2UnicodeMap() const { return m_pCID2UnicodeMap; }
  int IsUnicodeCompatible() const;

  // The six bytes of the transform that turns a substitute's glyph of a
  // CID into its vertical Japanese form; null unless the font is an
  // Adobe-Japan1 font without its program.
  const uint8_t* GetCIDTransform(uint16_t cid) const;
  // A transform byte as a matrix value: (v, or v - 255 from 128) / 127.
  static float CIDTransformToFloat(uint8_t v);

  // Flattens a W (n = 1) or W2 (n = 3) array into records of first CID,
  // last CID and n values.
  static void LoadMetricsArray(pdf_array* array, std::vector<int>& out, int n);

 protected:
  int _Load() override;
  wchar_t _UnicodeFromCharCode(uint32_t code) const override;
  uint32_t _CharCodeFromUnicode(wchar_t u) const override;

 private:
  void LoadSubstFont();
  // The horizontal advance of a CID from W, else DW.
  int GetCIDWidth(uint16_t cid) const;

  pdf_cmap* m_pCMap;
  VX_BOOL m_bOwnCMap;  // a CMap read from a stream or made without a manager
  pdf_cid2unicode_map* m_pCID2UnicodeMap;
  VX_BOOL m_bOwnCID2UnicodeMap;
  pdf_stream_acc* m_pCIDToGIDMap;
  VX_BOOL m_bCIDIsGID;
  int m_CharBBox[256][4];  // left, top, right, bottom; right -1: not measured
  int m_Charset;
  VX_BOOL m_bCFFBased;
  int m_DefaultWidth;
  std::vector<int> m_WidthList;    // first, last, width
  std::vector<int> m_VertMetrics;  // first, last, w1y, vx, vy
  short m_DefaultVY;
  short m_DefaultW1;
};

#endif  // PDF_CIDFONT_H

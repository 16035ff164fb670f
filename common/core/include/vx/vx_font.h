// The engine's font face: one FreeType face and how it was obtained
// (embedded program, stream, substitute or shallow copy), with metrics in
// thousandths of an em, glyph widths, boxes and outlines, and the style
// simulation a substitute needs.
//
// Thread contract: a font object belongs to one thread at a time; faces it
// shares with other fonts through the font manager are worked on under the
// context's lock.
#ifndef VX_FONT_H
#define VX_FONT_H

#include <ft2build.h>
#include FT_FREETYPE_H

#include "vx/vx_buffer.h"
#include "vx/vx_coordinates.h"
#include "vx/vx_memory.h"
#include "vx/vx_path.h"
#include "vx/vx_stream.h"
#include "vx/vx_string.h"

// How a substitute was chosen and what it must simulate.
class vx_subst_font : public vx_object {
 public:
  vx_subst_font()
      : m_ExtHandle(nullptr), m_Charset(0), m_SubstFlags(0), m_Weight(0), m_ItalicAngle(0) {}

  void* m_ExtHandle;
  vx_string m_FamilyName;
  int m_Charset;
  int m_SubstFlags;
  int m_Weight;       // weight to simulate by emboldening; 0 = none
  int m_ItalicAngle;  // slant to simulate in degrees; negative leans right
};

class vx_font : public vx_object {
 public:
  vx_font();
  ~vx_font();
  vx_font(const vx_font&) = delete;
  vx_font& operator=(const vx_font&) = delete;

  // Each returns 1 on success, 0 on failure.
  int LoadEmbedded(const VX_BYTE* data, VX_DWORD size);
  // Reads through the reader on demand; the caller keeps the reader alive.
  int LoadFile(vxi_stream_reader* reader);
  // Always 1; GetFace() stays null when nothing was found.
  int LoadSubst(const vx_string& face_name, int truetype, VX_DWORD flags, int weight,
                int italic_angle, int code_page, int vertical);
  int LoadClone(const vx_font* other);

  FT_Face GetFace() const { return m_Face; }
  vx_subst_font* GetSubstFont() const { return m_pSubstFont; }
  int IsVertical() const { return m_bVertical; }
  const VX_BYTE* GetFontData() const { return m_pFontData; }
  VX_DWORD GetFontDataSize() const { return m_FontDataSize; }

  int IsItalic() const;
  int IsBold() const;
  int IsTTFont() const;
  int IsCIDFont() const { return 0; }
  vx_wstring GetPsName() const;
  vx_string GetFamilyName() const;
  int GetAscent() const;
  int GetDescent() const;
  int GetHeight() const;
  int GetULPos() const;
  int GetULthickness() const;
  int GetMaxAdvanceWidth() const;
  // Left = x minimum, top = y minimum, right = x maximum, bottom = y maximum.
  int GetBBox(vx_rect& rect) const;

  int GetGlyphWidth(VX_DWORD glyph);
  // Same convention as GetBBox (top is the lower edge in glyph space).
  int GetGlyphBBox(VX_DWORD glyph, vx_rect& rect);
  // A new path in ems owned by the caller, or null.
  vx_path* LoadGlyphPath(VX_DWORD glyph, int dest_width = 0);
  void AdjustMMParams(VX_DWORD glyph, int dest_width, int weight);

 private:
  int _ToThousandths(long value) const;

  FT_Face m_Face;
  vx_subst_font* m_pSubstFont;
  const VX_BYTE* m_pFontData;
  VX_DWORD m_FontDataSize;
  vx_binary_buf m_OwnedData;
  void* m_pReserved;
  int m_bEmbedded;
  int m_bVertical;
  int m_bShallowCopy;
  FT_StreamRec* m_pStream;  // record of LoadFile, freed after the face
};

// Maps characters of a font with a Unicode character map to glyphs.
class vxi_font_encoding : public vx_object {
 public:
  virtual ~vxi_font_encoding() {}
  virtual VX_DWORD GlyphFromCharCode(VX_DWORD code) = 0;
  virtual vx_wstring UnicodeFromCharCode(VX_DWORD code) const = 0;
  virtual VX_DWORD CharCodeFromUnicode(wchar_t unicode) const = 0;
  virtual int IsUnicodeCompatible() const = 0;
};

class vx_unicode_encoding : public vxi_font_encoding {
 public:
  explicit vx_unicode_encoding(vx_font* font) : m_pFont(font) {}
  VX_DWORD GlyphFromCharCode(VX_DWORD code) override;
  vx_wstring UnicodeFromCharCode(VX_DWORD code) const override;
  VX_DWORD CharCodeFromUnicode(wchar_t unicode) const override { return (VX_DWORD)unicode; }
  int IsUnicodeCompatible() const override { return 1; }

 private:
  vx_font* m_pFont;
};

vxi_font_encoding* VX_CreateUnicodeEncoding(vx_font* font);

// Simulation tables: slant shift in hundredths of an em per em for 0-29
// degrees, and emboldening strengths by (weight - 400) / 10.
extern const signed char g_AngleSkew[30];
extern const VX_BYTE g_WeightPow_SHIFTJIS[100];
extern const VX_BYTE g_WeightPow_11[100];
extern const VX_BYTE g_WeightPow[100];

// The slant of an italic angle (hundredths of an em per em): the table for
// 0 to -29 degrees, 58 from -30 on. A positive angle (leaning left) is
// clamped to no slant.
int VX_GetSkewFromAngle(int angle);
// The index into the weight tables for a weight, clamped to 0-99.
int VX_GetWeightLevelIndex(int weight);

#endif  // VX_FONT_H

// The font face: loading through FreeType, metrics, glyph widths and boxes.
// Outlines are in vx_font_outline.cpp.
#include "vx/vx_font.h"

#include <string.h>

#include FT_MULTIPLE_MASTERS_H
#include FT_OUTLINE_H

#include "vx/vx_fontmgr.h"
#include "vx_font_internal.h"

namespace {

// Load flags: no scaling, no global advance width; no embedded bitmaps.
const FT_Int32 kLoadUnscaled = FT_LOAD_NO_SCALE | FT_LOAD_IGNORE_GLOBAL_ADVANCE_WIDTH;

// Reads all of count or reports 0, so FreeType never sees a partly filled buffer as success.
unsigned long _StreamRead(FT_Stream stream, unsigned long offset, unsigned char* buffer,
                          unsigned long count) {
  // FreeType uses a zero count to seek and takes a nonzero result as an error. ReadAt gets its
  // offset with each call, so there is nothing to move.
  if (count == 0) return 0;
  vxi_stream_reader* reader = static_cast<vxi_stream_reader*>(stream->descriptor.pointer);
  // ReadAt takes ints; a larger value would turn negative in the casts.
  if (offset > 0x7FFFFFFF || count > 0x7FFFFFFF) return 0;
  return reader->ReadAt((int)offset, buffer, (int)count) ? count : 0;
}

// Does nothing because the reader belongs to the caller and the stream record is freed by vx_font.
void _StreamClose(FT_Stream) {}

}  // namespace

vx_font::vx_font()
    : m_Face(nullptr),
      m_pSubstFont(nullptr),
      m_pFontData(nullptr),
      m_FontDataSize(0),
      m_pReserved(nullptr),
      m_bEmbedded(1),
      m_bVertical(0),
      m_bShallowCopy(0),
      m_pStream(nullptr) {}

vx_font::~vx_font() {
  delete m_pSubstFont;
  // A clone owns its substitute record but borrows the face, so the font it was cloned from must
  // outlive it.
  if (m_bShallowCopy) return;
  if (m_Face) {
    if (m_bEmbedded) {
      vx_lock_guard<vx_context> lock(vx_context::Get());
      FT_Done_Face(m_Face);
    } else if (vx_font_mgr* mgr = VX_GetFontMgr()) {
      mgr->ReleaseFace(m_Face);
    }
  }
  // Freed after the face, because FT_Done_Face still uses the stream record while closing.
  VX_FreeMemory(m_pStream);
}

// FreeType does not copy the data, so the caller must keep it alive as long as the font. A font
// that already has a face refuses another.
int vx_font::LoadEmbedded(const VX_BYTE* data, VX_DWORD size) {
  vx_font_mgr* mgr = VX_GetFontMgr();
  if (!mgr || !data || m_Face) return 0;
  vx_lock_guard<vx_context> lock(vx_context::Get());
  mgr->InitFTLibrary();
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(mgr->GetFTLibrary(), data, (FT_Long)size, 0, &face)) return 0;
  // LoadGlyphPath's divisor and the size restored by GetGlyphBBox rely on the same 64 pixels per
  // em.
  if (FT_Set_Pixel_Sizes(face, 64, 64)) {
    FT_Done_Face(face);
    return 0;
  }
  VX_SetFaceIdentity(face);
  m_Face = face;
  m_bEmbedded = 1;
  m_pFontData = data;
  m_FontDataSize = size;
  return 1;
}

// Opens the face over the caller's reader, which FreeType goes on reading from after this returns;
// the reader must therefore outlive the font.
int vx_font::LoadFile(vxi_stream_reader* reader) {
  vx_font_mgr* mgr = VX_GetFontMgr();
  if (!mgr || !reader || m_Face) return 0;
  m_bEmbedded = 1;
  vx_lock_guard<vx_context> lock(vx_context::Get());
  mgr->InitFTLibrary();
  FT_StreamRec* stream = (FT_StreamRec*)VX_AllocMemory(sizeof(FT_StreamRec));
  if (!stream) return 0;
  memset(stream, 0, sizeof(*stream));
  stream->size = (unsigned long)reader->GetSize();
  stream->descriptor.pointer = reader;
  stream->read = _StreamRead;
  stream->close = _StreamClose;
  FT_Open_Args args;
  memset(&args, 0, sizeof(args));
  args.flags = FT_OPEN_STREAM;
  args.stream = stream;
  FT_Face face = nullptr;
  if (FT_Open_Face(mgr->GetFTLibrary(), &args, 0, &face)) {
    // FreeType does not free a stream record supplied by its caller, so each failure path does it
    // here.
    VX_FreeMemory(stream);
    return 0;
  }
  if (FT_Set_Pixel_Sizes(face, 64, 64)) {
    FT_Done_Face(face);
    VX_FreeMemory(stream);
    return 0;
  }
  VX_SetFaceIdentity(face);
  m_Face = face;
  m_pStream = stream;
  return 1;
}

// The face comes from the font manager, so m_bEmbedded is cleared to make the destructor hand it
// back there. The result is 1 even when no face was found; callers have to look at the face
// itself.
int vx_font::LoadSubst(const vx_string& face_name, int truetype, VX_DWORD flags, int weight,
                       int italic_angle, int code_page, int vertical) {
  m_bEmbedded = 0;
  m_bVertical = vertical;
  delete m_pSubstFont;
  m_pSubstFont = new vx_subst_font;
  vx_font_mgr* mgr = VX_GetFontMgr();
  if (!mgr) return 1;
  m_Face =
      mgr->FindSubstFont(face_name, truetype, flags, weight, italic_angle, code_page, m_pSubstFont);
  if (m_Face && m_Face->stream) {
    m_pFontData = m_Face->stream->base;
    m_FontDataSize = (VX_DWORD)m_Face->stream->size;
  }
  return 1;
}

// Shares the other font's face and data pointer but makes its own copy of the substitute record,
// which the destructor deletes for clones too.
int vx_font::LoadClone(const vx_font* other) {
  if (!other) return 0;
  m_bShallowCopy = 1;
  if (other->m_pSubstFont) {
    m_pSubstFont = new vx_subst_font;
    m_pSubstFont->m_ExtHandle = other->m_pSubstFont->m_ExtHandle;
    m_pSubstFont->m_FamilyName = other->m_pSubstFont->m_FamilyName;
    m_pSubstFont->m_Charset = other->m_pSubstFont->m_Charset;
    m_pSubstFont->m_SubstFlags = other->m_pSubstFont->m_SubstFlags;
    m_pSubstFont->m_Weight = other->m_pSubstFont->m_Weight;
    m_pSubstFont->m_ItalicAngle = other->m_pSubstFont->m_ItalicAngle;
  }
  if (!other->m_OwnedData.IsEmpty()) {
    m_OwnedData.AppendBlock(other->m_OwnedData.GetBuffer(), other->m_OwnedData.GetSize());
  }
  m_Face = other->m_Face;
  m_bEmbedded = other->m_bEmbedded;
  m_bVertical = other->m_bVertical;
  m_pFontData = other->m_pFontData;
  m_FontDataSize = other->m_FontDataSize;
  m_pReserved = other->m_pReserved;
  return 1;
}

// Converts font units to thousandths of an em, truncating toward zero: 1024 units at 2048 per em
// give 500. The caller must have checked m_Face.
int vx_font::_ToThousandths(long value) const {
  int upem = m_Face->units_per_EM;
  if (upem == 0) return (int)value;
  // Widened first, since the product can overflow where long has 32 bits.
  return (int)((long long)value * 1000 / upem);
}

int vx_font::IsItalic() const { return m_Face && (m_Face->style_flags & FT_STYLE_FLAG_ITALIC); }
int vx_font::IsBold() const { return m_Face && (m_Face->style_flags & FT_STYLE_FLAG_BOLD) ? 1 : 0; }
int vx_font::IsTTFont() const { return m_Face && FT_IS_SFNT(m_Face) ? 1 : 0; }

vx_wstring vx_font::GetPsName() const {
  if (!m_Face) return vx_wstring();
  vx_lock_guard<vx_context> lock(vx_context::Get());
  const char* name = FT_Get_Postscript_Name(m_Face);
  return name ? vx_wstring::FromUTF8(name) : vx_wstring();
}

// The face's own name wins; the substitute's name serves only when the face has none.
vx_string vx_font::GetFamilyName() const {
  if (m_Face && m_Face->family_name) return vx_string(m_Face->family_name);
  if (m_pSubstFont) return m_pSubstFont->m_FamilyName;
  return vx_string();
}

int vx_font::GetAscent() const { return m_Face ? _ToThousandths(m_Face->ascender) : 0; }
int vx_font::GetDescent() const { return m_Face ? _ToThousandths(m_Face->descender) : 0; }
int vx_font::GetHeight() const { return m_Face ? _ToThousandths(m_Face->height) : 0; }
int vx_font::GetULPos() const { return m_Face ? _ToThousandths(m_Face->underline_position) : 0; }
int vx_font::GetULthickness() const {
  return m_Face ? _ToThousandths(m_Face->underline_thickness) : 0;
}
int vx_font::GetMaxAdvanceWidth() const {
  return m_Face ? _ToThousandths(m_Face->max_advance_width) : 0;
}

// FreeType's y axis points up, and top receives yMin: top is the lower edge, and is the smaller
// number.
int vx_font::GetBBox(vx_rect& rect) const {
  if (!m_Face) return 0;
  rect.left = _ToThousandths(m_Face->bbox.xMin);
  rect.top = _ToThousandths(m_Face->bbox.yMin);
  rect.right = _ToThousandths(m_Face->bbox.xMax);
  rect.bottom = _ToThousandths(m_Face->bbox.yMax);
  return 1;
}

int vx_font::GetGlyphWidth(VX_DWORD glyph) {
  if (!m_Face) return 0;
  vx_lock_guard<vx_context> lock(vx_context::Get());
  // Puts the axes back to their defaults, since an earlier path load may have left the face at
  // another weight or width. The call takes the context lock again, so that lock must be
  // recursive.
  if (m_pSubstFont && (m_pSubstFont->m_SubstFlags & 1)) AdjustMMParams(glyph, 0, 0);
  if (FT_Load_Glyph(m_Face, glyph, kLoadUnscaled)) return 0;
  return _ToThousandths(m_Face->glyph->metrics.horiAdvance);
}

int vx_font::GetGlyphBBox(VX_DWORD glyph, vx_rect& rect) {
  if (!m_Face) return 0;
  vx_lock_guard<vx_context> lock(vx_context::Get());
  if (!FT_IS_TRICKY(m_Face)) {
    if (FT_Load_Glyph(m_Face, glyph, kLoadUnscaled)) return 0;
    const FT_Glyph_Metrics& m = m_Face->glyph->metrics;
    rect.left = _ToThousandths(m.horiBearingX);
    rect.right = _ToThousandths(m.horiBearingX + m.width);
    // With 2000 units per em, a bearing of 1400 and a height of 1500, top is -50 and bottom is
    // 700.
    rect.top = _ToThousandths(m.horiBearingY - m.height);
    rect.bottom = _ToThousandths(m.horiBearingY);
    return 1;
  }
  // Tricky faces need their hinting to draw the right shape: measure at a
  // large size instead of unscaled.
  if (FT_Set_Char_Size(m_Face, 0, 1000 * 64, 72, 72)) return 0;
  int ok = 0;
  if (FT_Load_Glyph(m_Face, glyph, FT_LOAD_IGNORE_GLOBAL_ADVANCE_WIDTH) == 0) {
    FT_BBox box;
    FT_Outline_Get_CBox(&m_Face->glyph->outline, &box);
    // Rounds 26.6 units outward to whole pixels so that the box still covers the outline: -65
    // becomes -2 and 65 becomes 2.
    box.xMin = box.xMin >> 6;
    box.yMin = box.yMin >> 6;
    box.xMax = (box.xMax + 63) >> 6;
    box.yMax = (box.yMax + 63) >> 6;
    int xppem = m_Face->size->metrics.x_ppem;
    int yppem = m_Face->size->metrics.y_ppem;
    // At 1000 pixels per em the value passes through unchanged; the scaling matters if the face
    // settled on another size.
    auto conv = [](long v, int ppem) { return ppem ? (int)(v * 1000 / ppem) : (int)v; };
    int ascent = GetAscent();
    int descent = GetDescent();
    // The same convention as the ordinary branch: top is the lower edge.
    int ymin = conv(box.yMin, yppem);
    int ymax = conv(box.yMax, yppem);
    rect.left = conv(box.xMin, xppem);
    rect.right = conv(box.xMax, xppem);
    // The box is held within the face's descent and ascent, which the ordinary branch does not do.
    rect.top = ymin < descent ? descent : ymin;
    rect.bottom = ymax > ascent ? ascent : ymax;
    ok = 1;
  }
  // Runs even after a failed load, because the size belongs to the shared face. If it cannot be
  // restored, the measurement is reported as failed.
  if (FT_Set_Pixel_Sizes(m_Face, 64, 64)) ok = 0;
  return ok;
}

// Sets the face's first two design axes, the first from weight and the second so that the glyph's
// advance comes close to dest_width. Zero for either picks that axis's default. The setting stays
// on the face after the return.
void vx_font::AdjustMMParams(VX_DWORD glyph, int dest_width, int weight) {
  if (!m_Face || !FT_HAS_MULTIPLE_MASTERS(m_Face)) return;
  vx_lock_guard<vx_context> lock(vx_context::Get());
  FT_MM_Var* mm = nullptr;
  if (FT_Get_MM_Var(m_Face, &mm) || !mm) return;
  if (mm->num_axis < 2) {
    FT_Done_MM_Var(m_Face->glyph->library, mm);
    return;
  }
  FT_Fixed coords[2];
  // Design coordinates are 16.16 fixed point, so weight 700 is passed as 700 << 16.
  coords[0] = weight ? (FT_Fixed)weight << 16 : mm->axis[0].def;
  if (dest_width == 0) {
    coords[1] = mm->axis[1].def;
  } else {
    long min = mm->axis[1].minimum / 65536;
    long max = mm->axis[1].maximum / 65536;
    // The advance is measured at both ends of the axis, since the font does not say directly how
    // width follows the coordinate.
    coords[1] = min << 16;
    FT_Set_Var_Design_Coordinates(m_Face, 2, coords);
    int a_min = 0;
    if (FT_Load_Glyph(m_Face, glyph, kLoadUnscaled) == 0) {
      a_min = _ToThousandths(m_Face->glyph->metrics.horiAdvance);
    }
    coords[1] = max << 16;
    FT_Set_Var_Design_Coordinates(m_Face, 2, coords);
    int a_max = 0;
    if (FT_Load_Glyph(m_Face, glyph, kLoadUnscaled) == 0) {
      a_max = _ToThousandths(m_Face->glyph->metrics.horiAdvance);
    }
    // Equal advances would divide by zero; the axis then stays at its maximum.
    if (a_max != a_min) {
      // Linear interpolation: an axis from 100 to 900 with advances 400 and 800 gives 300 for a
      // wanted width of 500.
      long param = min + (long)(dest_width - a_min) * (max - min) / (a_max - a_min);
      coords[1] = param << 16;
    }
  }
  FT_Done_MM_Var(m_Face->glyph->library, mm);
  // Needed even after the probes, which left the face at an end of the axis.
  FT_Set_Var_Design_Coordinates(m_Face, 2, coords);
}

// Tries the Unicode charmap first and the symbol charmaps only for substitutes of charset 2. When
// no charmap can be selected, the code itself is returned as the glyph index.
VX_DWORD vx_unicode_encoding::GlyphFromCharCode(VX_DWORD code) {
  FT_Face face = m_pFont->GetFace();
  if (!face) return code;
  vx_lock_guard<vx_context> lock(vx_context::Get());
  // Once a Unicode charmap exists its answer is final, even when it is 0 for a missing character.
  if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0) return FT_Get_Char_Index(face, code);
  vx_subst_font* subst = m_pFont->GetSubstFont();
  if (subst && subst->m_Charset == 2) {
    if (FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL) == 0) {
      FT_UInt glyph = FT_Get_Char_Index(face, code);
      // A miss in the symbol charmap goes on to Apple Roman instead of returning glyph 0.
      if (glyph) return glyph;
    }
    if (FT_Select_Charmap(face, FT_ENCODING_APPLE_ROMAN) == 0) return FT_Get_Char_Index(face, code);
  }
  return code;
}

vx_wstring vx_unicode_encoding::UnicodeFromCharCode(VX_DWORD code) const {
  return vx_wstring((wchar_t)code, 1);
}

// The caller owns the result. It keeps using the font, which must outlive it.
vxi_font_encoding* VX_CreateUnicodeEncoding(vx_font* font) { return new vx_unicode_encoding(font); }

// Glyph rasterisation: a glyph of a face rendered by FreeType at a
// transform, with a substitute's slant and emboldening, into a coverage
// mask.
#include <stdlib.h>
#include <string.h>

#include "vx/vx_glyphcache.h"
#include FT_OUTLINE_H

#include "vx/vx_lock.h"
#include "vx_font_internal.h"

namespace {

// Glyphs larger than this in either direction are not cached as bitmaps
// (the renderer draws them as paths).
const int kMaxGlyphPixels = 2048;

// Row k: min(255, j * 255 / (255 - k)); row 255 all 255. Built once per
// process on first use.
struct _LcdContrast {
  VX_BYTE rows[256][256];
  _LcdContrast() {
    for (int k = 0; k < 256; k++) {
      for (int j = 0; j < 256; j++) {
        int v = k == 255 ? 255 : j * 255 / (255 - k);
        rows[k][j] = (VX_BYTE)(v > 255 ? 255 : v);
      }
    }
  }
};

const _LcdContrast& _GetLcdContrast() {
  static const _LcdContrast table;
  return table;
}

// 16.16 of a transform entry; entries too large for FreeType's fixed
// point (or not numbers) are pinned: their glyphs exceed the bitmap limit.
FT_Fixed _ToFixed(float v) {
  double f = (double)v * 65536;
  if (!(f == f)) return 0;
  if (f > 2147483647.0) return 2147483647;
  if (f < -2147483647.0) return -2147483647;
  return (FT_Fixed)f;
}

}  // namespace

void VX_LcdSpreadRows(uint8_t* src, int src_pitch, int src_width, int rows, uint8_t* dest,
                      int dest_pitch) {
  int pitch = src_pitch < 0 ? -src_pitch : src_pitch;
  long long sum = 0;
  long long nonzero = 0;
  for (int i = 0; i < pitch * rows; i++) {
    sum += src[i];
    if (src[i]) nonzero++;
  }
  if (nonzero) {
    int avg = (int)(sum / nonzero);
    const VX_BYTE* row = _GetLcdContrast().rows[255 - avg];
    for (int i = 0; i < pitch * rows; i++) src[i] = row[src[i]];
  }
  for (int y = 0; y < rows; y++) {
    const uint8_t* s = src + y * pitch;
    uint8_t* d = dest + y * dest_pitch;
    for (int x = 0; x < src_width; x++) {
      int v = s[x];
      if (v <= 2) continue;
      d[3 + x - 1] = (uint8_t)(d[3 + x - 1] + v / 3);
      d[3 + x] = (uint8_t)(d[3 + x] + v / 3);
      d[3 + x + 1] = (uint8_t)(d[3 + x + 1] + v / 3);
    }
  }
}

vx_glyph_bitmap* vx_face_cache::RenderGlyph(vx_font* font, VX_DWORD glyph, const vx_matrix* matrix,
                                            int dest_width, int anti_alias) {
  if (glyph == VX_GLYPH_NONE || !font || !matrix) return nullptr;
  if (anti_alias < VX_GLYPH_AA_NORMAL || anti_alias > VX_GLYPH_AA_LCD) return nullptr;
  if (!m_Face) {
    // Fonts without a face are drawn by an external glyph provider, which
    // this system does not have: only the tiny-size grey box is answered.
    if (glyph == 0x20 || (glyph | 0x80) == 0xA0) return nullptr;
    float unit = matrix->GetYUnit();
    int w = (int)unit;
    if ((float)w < unit) w++;
    if (w > 2) return nullptr;
    vx_glyph_bitmap* box = new vx_glyph_bitmap;
    box->m_Left = 0;
    box->m_Top = w;
    if (w > 0) {
      if (!box->m_Bitmap.Create(w, w, VX_DIB_8bppMask)) {
        delete box;
        return nullptr;
      }
      for (int y = 0; y < w; y++)
        memset(box->m_Bitmap.GetBuffer() + y * box->m_Bitmap.GetPitch(), 0x80, w);
    }
    return box;
  }

  // The face cache's lock first, then the context's: every FreeType call
  // holds the latter, since the faces are shared process-wide.
  vx_lock_guard<pthread_mutex_t> lock(&m_Mutex);
  vx_glyph_bitmap* result = nullptr;
  do {
    vx_lock_guard<vx_context> ft_lock(vx_context::Get());
    FT_Matrix ft;
    ft.xx = _ToFixed(matrix->a / 64);
    ft.xy = _ToFixed(matrix->c / 64);
    ft.yx = _ToFixed(matrix->b / 64);
    ft.yy = _ToFixed(matrix->d / 64);
    const vx_subst_font* subst = font->GetSubstFont();
    if (subst && subst->m_ItalicAngle) {
      int skew = VX_GetSkewFromAngle(subst->m_ItalicAngle);
      if (font->IsVertical()) {
        ft.yx -= ft.yy * skew / 100;
      } else {
        ft.xy += ft.xx * skew / 100;
      }
    }
    if (subst && (subst->m_SubstFlags & 1))
      font->AdjustMMParams(glyph, dest_width, subst->m_Weight);
    FT_Set_Pixel_Sizes(m_Face, 64, 64);
    FT_Set_Transform(m_Face, &ft, nullptr);
    FT_Int32 flags =
        FT_IS_SFNT(m_Face) ? FT_LOAD_NO_BITMAP : (FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING);
    int error = FT_Load_Glyph(m_Face, glyph, flags);
    FT_Set_Transform(m_Face, nullptr, nullptr);
    if (error) break;
    m_nRenderCount++;
    if (subst && !(subst->m_SubstFlags & 1) && subst->m_Weight > 400) {
      int index = VX_GetWeightLevelIndex(subst->m_Weight);
      long level =
          subst->m_Charset == 128 ? 2 * g_WeightPow_SHIFTJIS[index] : g_WeightPow_11[index];
      FT_Pos strength = (FT_Pos)(level * (labs(ft.xx) + labs(ft.xy)) / 36655);
      FT_Outline_Embolden(&m_Face->glyph->outline, strength);
    }
    if (FT_Render_Glyph(m_Face->glyph, (FT_Render_Mode)anti_alias)) break;
    const FT_Bitmap& src = m_Face->glyph->bitmap;
    if ((int)src.width > kMaxGlyphPixels || (int)src.rows > kMaxGlyphPixels) break;
    bool src_mono = src.pixel_mode == FT_PIXEL_MODE_MONO;
    bool lcd = anti_alias == VX_GLYPH_AA_LCD;
    int width = (int)src.width;
    int rows = (int)src.rows;
    int dest_width_px = width;
    if (anti_alias != VX_GLYPH_AA_MONO && src_mono && lcd)
      dest_width_px = width * 3;
    else if (lcd && width > 0)
      dest_width_px = width + 6;
    vx_glyph_bitmap* out = new vx_glyph_bitmap;
    out->m_Left = m_Face->glyph->bitmap_left;
    out->m_Top = m_Face->glyph->bitmap_top;
    if (dest_width_px <= 0 || rows <= 0) {
      result = out;  // a blank glyph: an empty bitmap
      break;
    }
    VX_DibFormat format = anti_alias == VX_GLYPH_AA_MONO ? VX_DIB_1bppMask : VX_DIB_8bppMask;
    if (!out->m_Bitmap.Create(dest_width_px, rows, format)) {
      delete out;
      break;
    }
    uint8_t* dest = out->m_Bitmap.GetBuffer();
    int dest_pitch = (int)out->m_Bitmap.GetPitch();
    int src_pitch = src.pitch < 0 ? -src.pitch : src.pitch;
    if (anti_alias != VX_GLYPH_AA_MONO && src_mono) {
      int bytes = lcd ? 3 : 1;
      for (int y = 0; y < rows; y++) {
        const uint8_t* s = src.buffer + y * src_pitch;
        uint8_t* d = dest + y * dest_pitch;
        for (int x = 0; x < width; x++) {
          uint8_t v = (s[x / 8] & (0x80 >> (x % 8))) ? 255 : 0;
          for (int k = 0; k < bytes; k++) d[x * bytes + k] = v;
        }
      }
    } else if (lcd) {
      memset(dest, 0, (size_t)dest_pitch * rows);
      VX_LcdSpreadRows(src.buffer, src_pitch, width, rows, dest, dest_pitch);
      out->m_Left -= 1;
    } else {
      int copy = src_pitch < dest_pitch ? src_pitch : dest_pitch;
      for (int y = 0; y < rows; y++) {
        memcpy(dest + y * dest_pitch, src.buffer + y * src_pitch, (size_t)copy);
      }
    }
    result = out;
  } while (false);
  return result;
}

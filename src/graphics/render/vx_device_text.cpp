/*
 * Draws positioned glyphs as bitmaps or outlines and measures single lines of text. DrawNormalText
 * offers the run to the driver first, then sends large text to DrawTextPath and renders the rest
 * from cached glyph bitmaps, either through the driver or, for striped displays, straight into the
 * target in DrawLcdGlyphs. DrawTextPath transforms each outline, charges it to the work budget,
 * and then paints it, adds it to a clip path, or both. The measuring functions share one layout
 * pass that can also fill in the positions the drawing functions take.
 */
#include <math.h>

#include <algorithm>

#include "vx/vx_font.h"
#include "vx/vx_glyphcache.h"
#include "vx/vx_graphstate.h"
#include "vx/vx_memory.h"
#include "vx/vx_path.h"
#include "vx/vx_render_device.h"
#include "vx/vx_string.h"
#include "vx/vx_util.h"
#include "vx/vx_work_budget.h"

namespace {

// Half away from zero.
int RoundOrigin(float v) { return v > 0 ? (int)(v + 0.5f) : (int)(v - 0.5f); }

vx_font_cache* CacheOrContext(vx_font_cache* cache) { return cache ? cache : VX_GetFontCache(); }

// Bits 8-15 of alpha_flag mark a CMYK colour, whose alpha travels in the flag and not in the
// colour. Without that mark the colour is already ARGB and is returned as it is.
unsigned ColorToArgb(unsigned color, int alpha_flag) {
  if (((alpha_flag >> 8) & 0xFF) == 0) return color;
  int c, m, y, k, r, g, b;
  vx_cmyk_decode(color, c, m, y, k);
  vx_cmyk_to_srgb_adobe_1(c, m, y, k, r, g, b);
  // A nonzero top byte picks the fill alpha in bits 0-7, otherwise the stroke alpha in bits 16-23
  // is used.
  int alpha = (alpha_flag >> 24) ? alpha_flag & 0xFF : (alpha_flag >> 16) & 0xFF;
  return vx_argb_encode(alpha, r, g, b);
}

}  // namespace

int vx_render_device::DrawNormalText(int count, const vx_text_char_position* positions,
                                     vx_font* font, vx_font_cache* cache, float font_size,
                                     const vx_matrix* text_to_device, unsigned fill_color,
                                     unsigned text_flags, int alpha_flag, void* icc) {
  // Having nothing to draw counts as success.
  if (count <= 0 || !positions || !font) return 1;
  const bool cmyk = ((alpha_flag >> 8) & 0xFF) != 0;
  if (m_nDeviceKind == VX_DEVICE_KIND_BITMAP) {
    if (!(text_flags & (VX_TEXT_NO_DRIVER_TEXT_DISPLAY | VX_TEXT_NO_DRIVER_TEXT_FONT)) &&
        m_pDeviceDriver->DrawDeviceText(count, positions, font, cache, text_to_device, font_size,
                                        fill_color, alpha_flag, icc))
      return 1;
  } else {
    if (!(text_flags & VX_TEXT_NO_DRIVER_TEXT) &&
        m_pDeviceDriver->DrawDeviceText(count, positions, font, cache, text_to_device, font_size,
                                        fill_color, alpha_flag, icc))
      return 1;
    int fill_alpha = cmyk ? alpha_flag & 0xFF : (int)(fill_color >> 24);
    // Past this point a device that is not a bitmap takes opaque text only. A fill colour of
    // 0x80000000 has alpha 128, so the caller gets 0 and nothing is drawn.
    if (fill_alpha != 255) return 0;
  }
  vx_matrix scaled = text_to_device ? *text_to_device : vx_matrix();
  scaled.Scale(font_size, -font_size);
  const int subst_flags = font->GetSubstFont() ? font->GetSubstFont()->m_SubstFlags : 0;
  // Large glyphs are filled as outlines instead of being rendered to bitmaps. With no
  // text_to_device a font size of 60 gives 60 + 0, above 50, while a size of 12 stays with
  // bitmaps.
  if (fabsf(scaled.a) + fabsf(scaled.b) > 50 && (font->GetFace() || (subst_flags & 0x04))) {
    // text_to_device goes in as the text-to-user matrix with no second matrix, so the outlines
    // arrive in device space. The fill rule is 0 because DrawTextPath adds one when there is a
    // fill colour.
    return DrawTextPath(count, positions, font, cache, font_size, text_to_device, nullptr, nullptr,
                        fill_color, 0, nullptr, 0, alpha_flag, icc, VX_BLEND_NORMAL);
  }
  int mode = VX_GLYPH_AA_MONO;
  // Stripe rendering writes three colour bytes per pixel and no alpha, so devices with alpha or
  // CMYK pixels keep ordinary anti-aliasing, and devices of 1 bit per pixel get mono glyphs.
  if (m_nDeviceKind == VX_DEVICE_KIND_BITMAP && m_nBitsPerPixel >= 2) {
    mode = VX_GLYPH_AA_NORMAL;
    if ((font->GetFace() || (subst_flags & 0x08)) && (text_flags & VX_TEXT_LCD) &&
        m_nBitsPerPixel >= 16 &&
        !(m_nRenderFlags & (VX_RENDER_ALPHA_DEVICE | VX_RENDER_CMYK_DEVICE)))
      mode = VX_GLYPH_AA_LCD;
  }
  vx_font_cache* fonts = CacheOrContext(cache);
  vx_face_cache* faces = fonts ? fonts->GetCachedFace(font) : nullptr;
  if (!faces) return 1;
  // Two parallel arrays, entry i of each belonging to glyph i. The glyph bitmaps they lead to stay
  // with the face cache; only the arrays are freed here.
  VX_TextGlypPos* run = (VX_TextGlypPos*)VX_AllocMemoryArray((size_t)count, sizeof(VX_TextGlypPos));
  float* origin_x = (float*)VX_AllocMemoryArray((size_t)count, sizeof(float));
  if (!run || !origin_x) {
    VX_FreeMemory(run);
    VX_FreeMemory(origin_x);
    return 0;
  }
  int flags = (int)text_flags;
  for (int i = 0; i < count; i++) {
    const vx_text_char_position& pos = positions[i];
    float fx = pos.m_OriginX, fy = pos.m_OriginY;
    if (text_to_device) text_to_device->TransformPoint(fx, fy);
    // The nearest pixel, as other readers place glyphs: flooring set text
    // up to a pixel left of where they draw it.
    run[i].m_OriginX = mode == VX_GLYPH_AA_LCD ? (int)floorf(fx) : RoundOrigin(fx);
    run[i].m_OriginY = RoundOrigin(fy);
    // The unrounded x is kept because DrawLcdGlyphs turns its fraction into a stripe shift. An x
    // of 10.7 floors to pixel 10 with a shift of 2 stripes, while the other modes round it to
    // pixel 11.
    origin_x[i] = fx;
    vx_matrix glyph_matrix = scaled;
    // The glyph's own matrix carries no translation: placement comes from the run's origin alone,
    // and the matrix affects only the shape that is loaded.
    if (pos.m_bGlyphAdjust) {
      glyph_matrix = vx_matrix(pos.m_AdjustMatrix[0], pos.m_AdjustMatrix[1], pos.m_AdjustMatrix[2],
                               pos.m_AdjustMatrix[3], 0, 0);
      glyph_matrix.Concat(scaled, 0);
    }
    run[i].m_pGlyph = faces->LoadGlyphBitmap(font, pos.m_GlyphIndex, &glyph_matrix,
                                             pos.m_FontCharWidth, mode, flags);
  }
  // One box for the whole run, cut to the clip box. DrawLcdGlyphs writes to the target's memory
  // and depends on this box to stay inside it.
  vx_rect box = VX_GetGlyphsBBox(run, count, mode);
  box.Intersect(m_rcClip);
  int ret = 1;
  if (!box.IsEmpty()) {
    if (mode == VX_GLYPH_AA_LCD) {
      ret = DrawLcdGlyphs(run, origin_x, count, box, fill_color, text_flags, alpha_flag);
    } else {
      // Each glyph's coverage is laid over the device in turn, so glyphs
      // whose boxes overlap keep each other's ink.
      for (int i = 0; i < count; i++) {
        const vx_glyph_bitmap* glyph = run[i].m_pGlyph;
        if (!glyph) continue;
        vx_rect src(0, 0, glyph->m_Bitmap.GetWidth(), glyph->m_Bitmap.GetHeight());
        int left = run[i].m_OriginX + glyph->m_Left;
        // m_Top counts upwards from the baseline while rows grow downwards: a baseline at row 100
        // with m_Top 9 puts the first row at 91.
        int top = run[i].m_OriginY - glyph->m_Top;
        m_pDeviceDriver->SetDIBits(&glyph->m_Bitmap, fill_color, &src, left, top, VX_BLEND_NORMAL,
                                   alpha_flag, icc);
      }
    }
  }
  VX_FreeMemory(run);
  VX_FreeMemory(origin_x);
  return ret;
}

// Blends glyph bitmaps holding three coverage samples per pixel, one for each colour stripe. The
// box must lie inside the target, since rows and columns are tested against nothing else.
int vx_render_device::DrawLcdGlyphs(const VX_TextGlypPos* run, const float* origin_x, int count,
                                    const vx_rect& box, unsigned fill_color, unsigned text_flags,
                                    int alpha_flag) {
  if (!m_pTarget || !m_pTarget->GetBuffer()) return 1;
  int a, cr, cg, cb;
  // The added top bit makes ColorToArgb take the fill alpha when the colour is CMYK; an ARGB
  // colour is unaffected.
  vx_argb_decode(ColorToArgb(fill_color, alpha_flag | 0x1000000), a, cr, cg, cb);
  const bool bgr = (text_flags & VX_TEXT_LCD_BGR) != 0;
  const int Bpp = m_nBitsPerPixel / 8;
  for (int i = 0; i < count; i++) {
    const vx_glyph_bitmap* glyph = run[i].m_pGlyph;
    if (!glyph) continue;
    const vx_dib& bmp = glyph->m_Bitmap;
    const int w = bmp.GetWidth() / 3, h = bmp.GetHeight();
    const int x0 = run[i].m_OriginX + glyph->m_Left;
    const int y0 = run[i].m_OriginY - glyph->m_Top;
    int first = x0 > box.left ? x0 : box.left;
    int end = x0 + w < box.right ? x0 + w : box.right;
    if (first >= end) continue;
    // Whole stripes, 0 to 2, by which the glyph is moved right inside its pixel. The remainder is
    // negative for some origins left of the device, and those end up as 2, so the sample index
    // below never moves by more than two.
    int phase = ((int)(origin_x[i] * 3)) % 3;
    if (phase != 0 && phase != 1) phase = 2;
    int last = bgr && phase != 0 ? end - 1 : end;
    for (int j = 0; j < h; j++) {
      int y = y0 + j;
      if (y < box.top || y >= box.bottom) continue;
      const uint8_t* row = bmp.GetScanline(j);
      uint8_t* dest = m_pTarget->m_pBuffer + (size_t)y * m_pTarget->GetPitch();
      for (int c = first; c < last; c++) {
        int k = c - x0;
        uint8_t* p = dest + c * Bpp;  // blue, green, red
        int samples[3];
        for (int s = 0; s < 3; s++) {
          // With a phase of 1, pixel 0 uses samples -1, 0 and 1 and pixel 1 uses 2, 3 and 4. A
          // sample outside the row becomes -1, which leaves that channel as it was.
          int index = 3 * k + s - phase;
          samples[s] = index >= 0 && index < bmp.GetWidth() ? row[index] : -1;
        }
        // Stripe 0 is red (blue in BGR order), stripe 2 the other end.
        int red = bgr ? samples[2] : samples[0];
        int blue = bgr ? samples[0] : samples[2];
        // Coverage is scaled by the text's alpha before merging: a sample of 128 at alpha 128
        // gives 64. Each channel has its own coverage, which is what makes the edges finer than a
        // pixel.
        if (red >= 0) p[2] = (uint8_t)vx_alpha_merge(p[2], cr, red * a / 255);
        if (samples[1] >= 0) p[1] = (uint8_t)vx_alpha_merge(p[1], cg, samples[1] * a / 255);
        if (blue >= 0) p[0] = (uint8_t)vx_alpha_merge(p[0], cb, blue * a / 255);
      }
    }
  }
  return 1;
}

// Places each glyph by its own matrix, the font size, its origin and text_to_user, in that order;
// user_to_device is applied later, by DrawPath and by the clip path's Append. Painting and clip
// collection are independent, so a call without colours just gathers outlines.
int vx_render_device::DrawTextPath(int count, const vx_text_char_position* positions, vx_font* font,
                                   vx_font_cache* cache, float font_size,
                                   const vx_matrix* text_to_user, const vx_matrix* user_to_device,
                                   const vx_graph_state* state, unsigned fill_color,
                                   unsigned stroke_color, vx_path* clip_path, int fill_mode,
                                   int alpha_flag, void* icc, VX_BlendMode blend) {
  if (count <= 0 || !positions || !font) return 1;
  vx_font_cache* fonts = CacheOrContext(cache);
  vx_face_cache* faces = fonts ? fonts->GetCachedFace(font) : nullptr;
  if (!faces) return 1;
  bool draw;
  // In CMYK a colour value of 0 is a real colour, no ink, so the alpha bytes decide whether there
  // is paint. Otherwise a colour of 0 as a whole means none.
  if ((alpha_flag >> 8) & 0xFF) {
    if (alpha_flag & 0xFF) fill_mode |= VX_FILLRULE_NONZERO;
    draw = (alpha_flag & 0xFF) || ((alpha_flag >> 16) & 0xFF);
  } else {
    if (fill_color) fill_mode |= VX_FILLRULE_NONZERO;
    draw = fill_color || stroke_color;
  }
  // At least 1, so a device without area cannot cause a division by zero below; the product is
  // taken in double so that it cannot overflow an int.
  const double device_area = std::max(1.0, (double)m_nWidth * m_nHeight);
  for (int i = 0; i < count; i++) {
    const vx_text_char_position& pos = positions[i];
    vx_matrix m;
    if (pos.m_bGlyphAdjust)
      m = vx_matrix(pos.m_AdjustMatrix[0], pos.m_AdjustMatrix[1], pos.m_AdjustMatrix[2],
                    pos.m_AdjustMatrix[3], 0, 0);
    m.Concat(font_size, 0, 0, font_size, pos.m_OriginX, pos.m_OriginY);
    const vx_path* outline = faces->LoadGlyphPath(font, pos.m_GlyphIndex, pos.m_FontCharWidth);
    // Glyphs without an outline are skipped before any budget is spent.
    if (!outline) continue;
    if (text_to_user) m.Concat(*text_to_user, 0);
    // The outline belongs to the face cache and serves later uses too, so the transform is done on
    // a copy.
    vx_path copy(*outline);
    copy.Transform(&m);
    // A glyph that misses the clip box shows nothing, drawn or clipped by;
    // one that reaches it is paid by its share of the device. Past the
    // render's budget the rest of the text is left out (and the render
    // says so).
    pdf_rect box =
        state ? copy.GetBoundingBox(state->m_fWidth, state->m_fMiterLimit) : copy.GetBoundingBox();
    // Line width and miter were added in user space, so the box is moved to device space only
    // after that.
    if (user_to_device) box.Transform(user_to_device);
    // A pixel of slack for hairlines and rounding; NaN reaches nothing.
    const bool missed = !(box.right >= m_rcClip.left - 1 && box.left <= m_rcClip.right + 1 &&
                          box.top >= m_rcClip.top - 1 && box.bottom <= m_rcClip.bottom + 1);
    // Glyphs that miss the clip still cost a fixed amount, so a long run of text off the page also
    // uses up the budget.
    int64_t units = VX_TEXT_PATH_MISSED_WORK;
    if (!missed) {
      vx_rect pixels = box.GetOutterRect();
      pixels.Intersect(m_rcClip);
      const double area = pixels.IsEmpty() ? 0 : (double)pixels.Width() * pixels.Height();
      // A glyph whose box covers a quarter of the device costs the fixed glyph work plus a quarter
      // of the area work.
      units = VX_TEXT_PATH_GLYPH_WORK + (int64_t)(VX_TEXT_PATH_AREA_WORK * area / device_area);
    }
    // Running out returns 1, so callers do not take it for a drawing failure. Without a budget
    // there is no limit.
    if (m_pWorkBudget && !m_pWorkBudget->Spend(units)) return 1;
    if (missed) continue;
    // A failed draw ends the run; glyphs already appended to clip_path stay there.
    if (draw && !DrawPath(&copy, user_to_device, state, fill_color, stroke_color, fill_mode,
                          alpha_flag, icc, blend))
      return 0;
    if (clip_path) clip_path->Append(&copy, user_to_device);
  }
  return 1;
}

namespace {

int RoundHalfOut(float v) { return v > 0 ? (int)(v + 0.5f) : (int)(v - 0.5f); }

// Advances (1/1000 em each, scaled) and glyphs of a one-line text.
float LayOut(vx_font* font, float font_size, const vx_wstring& text,
             vx_text_char_position* positions) {
  // Owned by this function and deleted before it returns. Without an encoding the text measures 0
  // wide and no position is written.
  vxi_font_encoding* encoding = VX_CreateUnicodeEncoding(font);
  if (!encoding) return 0;
  float x = 0;
  // Used as every glyph's y origin, which lifts the baseline so that descenders fit in a box
  // starting at 0.
  const float descent = fabsf((float)font->GetDescent()) * font_size / 1000;
  for (int i = 0; i < text.GetLength(); i++) {
    VX_DWORD code = encoding->CharCodeFromUnicode(text.GetAt(i));
    VX_DWORD glyph = encoding->GlyphFromCharCode(code);
    int width = font->GetGlyphWidth(glyph);
    // Null when only the width is wanted; otherwise the array needs an entry for each character of
    // the text. Fields not set here keep the caller's values.
    if (positions) {
      positions[i].m_GlyphIndex = glyph;
      positions[i].m_ExtGID = glyph;
      positions[i].m_OriginX = x;
      positions[i].m_OriginY = descent;
      positions[i].m_FontCharWidth = width;
    }
    // A width of 500 at font size 12 moves the pen by 6.
    x += width * font_size / 1000;
  }
  delete encoding;
  return x;
}

// The height is the distance from ascent to descent whatever the text holds: 800 and -200 at size
// 12 give 12.
vx_rect LineBox(vx_font* font, float font_size, float width) {
  float height = fabsf((float)(font->GetAscent() - font->GetDescent())) * font_size / 1000;
  return vx_rect(0, 0, RoundHalfOut(width), RoundHalfOut(height));
}

}  // namespace

vx_rect vx_render_device::EstimateTextString(vx_font* font, float font_size,
                                             const vx_wstring& text) {
  if (!font || text.GetLength() == 0) return vx_rect();
  return LineBox(font, font_size, LayOut(font, font_size, text, nullptr));
}

// On the early return rect keeps its old value, so the caller should set it beforehand.
void vx_render_device::CalcTextInfo(const vx_wstring& text, vx_text_char_position* positions,
                                    vx_font* font, float font_size, vx_rect& rect) {
  if (!font || text.GetLength() == 0 || !positions) return;
  rect = LineBox(font, font_size, LayOut(font, font_size, text, positions));
}

/*
 * Turns character codes and their offsets along the line into positioned glyphs and hands them to
 * the device as filled text or as outlines. DrawNormalText and DrawTextPath both build a temporary
 * pdf_charpos_list through Load and pass it on with the document's font cache. The two
 * DrawTextString forms sit above them: the one taking a height works out size and baseline and
 * calls the other, which decodes the string, adds up the widths and picks fill or outline.
 */
#include "pdf/pdf_text_renderer.h"

#include <string.h>

#include <vector>

#include "pdf/pdf_cidfont.h"
#include "pdf/pdf_cmap.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_font.h"
#include "pdf/pdf_render_cache.h"
#include "pdf/pdf_render_options.h"
#include "vx/vx_memory.h"

namespace {
// Whether the collection maps the CID to a vertical presentation form
// (U+FE10 to U+FE19, U+FE30 to U+FE4F).
bool IsVerticalForm(const pdf_cid_font* font, uint16_t cid) {
  // Without a map the character counts as 0, outside both ranges, so the answer is false and Load
  // applies the turn.
  const pdf_cid2unicode_map* map = font->GetCID2UnicodeMap();
  const wchar_t u = map ? map->UnicodeFromCID(cid) : 0;
  return (u >= 0xFE10 && u <= 0xFE19) || (u >= 0xFE30 && u <= 0xFE4F);
}
}  // namespace

pdf_charpos_list::~pdf_charpos_list() { VX_FreeMemory(m_pCharPos); }

// Replaces the earlier contents; the list stays empty when there are no codes or the allocation
// fails. m_nChars counts the entries filled, which can be fewer than count because skipped codes
// leave no gap.
void pdf_charpos_list::Load(int count, const uint32_t* codes, const float* positions,
                            pdf_font* font, float font_size) {
  VX_FreeMemory(m_pCharPos);
  m_pCharPos = nullptr;
  m_nChars = 0;
  if (count <= 0 || !codes) return;
  m_pCharPos = (vx_text_char_position*)VX_AllocMemory(sizeof(vx_text_char_position) * count);
  if (!m_pCharPos) return;
  memset(m_pCharPos, 0, sizeof(vx_text_char_position) * count);
  const bool cid = font->GetFontType() == PDFFONT_CIDFONT;
  const bool vertical = cid && font->IsVertWriting();
  const bool own_widths = font->GetFontType() == PDFFONT_TYPE3 || cid || font->IsEmbedded();
  for (int i = 0; i < count; i++) {
    const uint32_t code = codes[i];
    if (code == 0xFFFFFFFF) continue;
    vx_text_char_position& pos = m_pCharPos[m_nChars++];
    const int glyph = font->GlyphFromCharCode(code);
    pos.m_GlyphIndex = glyph < 0 ? 0 : (unsigned)glyph;
    pos.m_FontCharWidth = own_widths ? 0 : (int)font->GetCharWidthF(code, 0);
    // The first character sits at 0 and has no entry in positions, so entry i - 1 belongs to
    // character i. The index follows the codes and not m_nChars, so a skipped code does not shift
    // the ones after it.
    pos.m_OriginX = i && positions ? positions[i - 1] : 0;
    pos.m_OriginY = 0;
    pos.m_bGlyphAdjust = 0;
    if (!cid) continue;
    const uint16_t cid_value = font->CIDFromCharCode(code);
    // In vertical writing the offset runs along y, so it is moved there before m_OriginX is
    // overwritten. With size 10, offset -10 and a vertical origin of (500, 880), the glyph lands
    // at x = -5, y = -10 - 8.8 = -18.8.
    if (vertical) {
      short vx = 0, vy = 0;
      font->GetVertOrigin(cid_value, vx, vy);
      pos.m_OriginY = pos.m_OriginX - vy * font_size / 1000;
      pos.m_OriginX = -vx * font_size / 1000;
    }
    // A substitute font may lack the vertical forms of Japanese punctuation
    // and brackets: the horizontal glyph is turned and moved into place.
    // Where the CID maps to a vertical presentation form, the substitute's
    // glyph is that form already and is drawn as it is.
    pdf_cid_font* cid_font = static_cast<pdf_cid_font*>(font);
    const uint8_t* transform = cid_font->GetCIDTransform(cid_value);
    if (transform && !IsVerticalForm(cid_font, cid_value)) {
      for (int k = 0; k < 4; k++)
        pos.m_AdjustMatrix[k] = pdf_cid_font::CIDTransformToFloat(transform[k]);
      // The shift is a fraction of the font size added to the origin, so it must follow the
      // vertical placement above, which assigns instead of adding.
      pos.m_OriginX += pdf_cid_font::CIDTransformToFloat(transform[4]) * font_size;
      pos.m_OriginY += pdf_cid_font::CIDTransformToFloat(transform[5]) * font_size;
      pos.m_bGlyphAdjust = 1;
    }
  }
}

namespace {
// With no options the text gets the LCD flag; once options are given, bit 0x01 has to ask for it.
// The CID font flag is added in both cases.
unsigned TextFlags(const pdf_render_options* options, pdf_font* font) {
  unsigned flags = VX_TEXT_LCD;
  if (options) {
    flags = 0;
    // Option bits 0x01 sub-pixel text (0x10 with it: BGR stripes), 0x02
    // no driver text, 0x20 no driver text on displays.
    if (options->m_Flags & 0x01) {
      flags |= VX_TEXT_LCD;
      if (options->m_Flags & 0x10) flags |= VX_TEXT_LCD_BGR;
    }
    if (options->m_Flags & 0x02) flags |= VX_TEXT_NO_DRIVER_TEXT;
    if (options->m_Flags & 0x20) flags |= VX_TEXT_NO_DRIVER_TEXT_DISPLAY;
  }
  if (font->GetFontType() == PDFFONT_CIDFONT) flags |= VX_TEXT_NO_DRIVER_TEXT_FONT;
  return flags;
}
}  // namespace

vx_font_cache* pdf_text_renderer::GetFontCache(pdf_font* font) {
  pdf_document* doc = font ? font->GetDocument() : nullptr;
  pdf_docrender_data* data = doc ? doc->GetRenderData() : nullptr;
  return data ? data->GetFontCache() : nullptr;
}

int pdf_text_renderer::DrawNormalText(vx_render_device* device, int count, const uint32_t* codes,
                                      const float* positions, pdf_font* font, float font_size,
                                      const vx_matrix* text_to_device, uint32_t fill_argb,
                                      const pdf_render_options* options) {
  pdf_charpos_list list;
  list.Load(count, codes, positions, font, font_size);
  // Nothing to draw counts as success, so text made up of skipped codes does not read as a
  // failure.
  if (!list.m_nChars) return 1;
  return device->DrawNormalText(list.m_nChars, list.m_pCharPos, &font->GetFont(),
                                GetFontCache(font), font_size, text_to_device, fill_argb,
                                TextFlags(options, font));
}

int pdf_text_renderer::DrawTextPath(vx_render_device* device, int count, const uint32_t* codes,
                                    const float* positions, pdf_font* font, float font_size,
                                    const vx_matrix* text_matrix, const vx_matrix* user_to_device,
                                    const vx_graph_state* graph_state, uint32_t fill_argb,
                                    uint32_t stroke_argb, vx_path* clip_path, int flags) {
  pdf_charpos_list list;
  list.Load(count, codes, positions, font, font_size);
  if (!list.m_nChars) return 1;
  return device->DrawTextPath(list.m_nChars, list.m_pCharPos, &font->GetFont(), GetFontCache(font),
                              font_size, text_matrix, user_to_device, graph_state, fill_argb,
                              stroke_argb, clip_path, flags);
}

void pdf_text_renderer::DrawTextString(vx_render_device* device, float origin_x, float origin_y,
                                       pdf_font* font, float font_size, const vx_matrix* matrix,
                                       const vx_string& str, uint32_t fill_argb,
                                       uint32_t stroke_argb, const vx_graph_state* graph_state,
                                       const pdf_render_options* options) {
  if (!font || font->GetFontType() == PDFFONT_TYPE3) return;
  const int count = font->CountChar(str.c_str(), str.GetLength());
  if (count <= 0) return;
  std::vector<uint32_t> codes(count);
  std::vector<float> positions(count);
  int offset = 0;
  float x = 0;
  // positions[i - 1] receives the start of character i, the layout Load reads. Widths are
  // thousandths of the font size: 500 and 250 at size 12 put the second character at 6 and the
  // third at 9.
  for (int i = 0; i < count; i++) {
    codes[i] = font->GetNextChar(str.c_str(), str.GetLength(), offset);
    if (i) {
      x += font->GetCharWidthF(codes[i - 1], 0) * font_size / 1000;
      positions[i - 1] = x;
    }
  }
  vx_matrix text_matrix;
  if (matrix) text_matrix = *matrix;
  // The origin replaces any translation in matrix, of which just a, b, c and d take effect.
  text_matrix.e = origin_x;
  text_matrix.f = origin_y;
  if (stroke_argb)
    DrawTextPath(device, count, codes.data(), positions.data(), font, font_size, &text_matrix,
                 nullptr, graph_state, fill_argb, stroke_argb, nullptr, 0);
  else
    DrawNormalText(device, count, codes.data(), positions.data(), font, font_size, &text_matrix,
                   fill_argb, options);
}

// Fits the font's box into height, with top as its upper edge. A box from -200 to 800 and a height
// of 20 give size 20 and a baseline 16 below top.
void pdf_text_renderer::DrawTextString(vx_render_device* device, int left, int top, pdf_font* font,
                                       int height, const vx_string& str, uint32_t argb) {
  if (!font) return;
  const int* bbox = font->GetFontBBox();  // left, bottom, right, top
  const float box_height = (float)(bbox[3] - bbox[1]);
  if (box_height <= 0) return;
  const float size = height * 1000.0f / box_height;
  // The negative d turns glyph space, where y grows upwards, to device rows, which grow downwards.
  vx_matrix matrix(1, 0, 0, -1, 0, 0);
  DrawTextString(device, (float)left, top + bbox[3] * size / 1000, font, size, &matrix, str, argb,
                 0, nullptr, nullptr);
}

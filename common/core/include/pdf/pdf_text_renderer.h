// Text encoded for a PDF font, drawn through a render device: character
// codes and their offsets become the device's glyph positions, drawn as
// filled glyphs, as outlines to fill and stroke, or added to a clip path.
#ifndef PDF_TEXT_RENDERER_H
#define PDF_TEXT_RENDERER_H

#include <stdint.h>

#include "vx/vx_coordinates.h"
#include "vx/vx_render_device.h"
#include "vx/vx_string.h"

class pdf_font;
class pdf_render_options;
class vx_font_cache;
class vx_graph_state;
class vx_path;

class pdf_charpos_list {
 public:
  pdf_charpos_list() : m_pCharPos(nullptr), m_nChars(0) {}
  ~pdf_charpos_list();

  pdf_charpos_list(const pdf_charpos_list&) = delete;
  pdf_charpos_list& operator=(const pdf_charpos_list&) = delete;

  // One position per code; codes 0xFFFFFFFF (kerning) are skipped. The
  // offset of code i is positions[i - 1] (0 for the first), in text space
  // already multiplied by the font size.
  void Load(int count, const uint32_t* codes, const float* positions, pdf_font* font,
            float font_size);

  vx_text_char_position* m_pCharPos;
  int m_nChars;
};

class pdf_text_renderer {
 public:
  static int DrawNormalText(vx_render_device* device, int count, const uint32_t* codes,
                            const float* positions, pdf_font* font, float font_size,
                            const vx_matrix* text_to_device, uint32_t fill_argb,
                            const pdf_render_options* options);
  static int DrawTextPath(vx_render_device* device, int count, const uint32_t* codes,
                          const float* positions, pdf_font* font, float font_size,
                          const vx_matrix* text_matrix, const vx_matrix* user_to_device,
                          const vx_graph_state* graph_state, uint32_t fill_argb,
                          uint32_t stroke_argb, vx_path* clip_path, int flags);
  // A byte string encoded for the font, at (origin_x, origin_y) through
  // the matrix's a, b, c, d; outlined when stroke_argb is not 0.
  static void DrawTextString(vx_render_device* device, float origin_x, float origin_y,
                             pdf_font* font, float font_size, const vx_matrix* matrix,
                             const vx_string& str, uint32_t fill_argb, uint32_t stroke_argb,
                             const vx_graph_state* graph_state, const pdf_render_options* options);
  // A string whose font box fills `height` pixels below `top`.
  static void DrawTextString(vx_render_device* device, int left, int top, pdf_font* font,
                             int height, const vx_string& str, uint32_t argb);

  // The glyph cache of the font's document, or null.
  static vx_font_cache* GetFontCache(pdf_font* font);
};

#endif  // PDF_TEXT_RENDERER_H

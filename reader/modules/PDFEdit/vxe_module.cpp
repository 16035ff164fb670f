// Drawing an edit on a render device: characters by font run (or one by one
// in combs and spaced text), the selection as white text on its own
// background.
#include <assert.h>
#include <math.h>

#include "PDFEdit/vxe_edit.h"
#include "pdf/pdf_colorspace.h"
#include "pdf/pdf_font.h"
#include "pdf/pdf_pageobjects.h"
#include "pdf/pdf_render_options.h"
#include "pdf/pdf_text_renderer.h"
#include "pdf/pdf_textobj.h"
#include "vx/vx_graphstate.h"
#include "vx/vx_path.h"
#include "vx/vx_render_device.h"

namespace {

// Draws bytes already encoded for the font, starting at an origin in the edit's coordinates. An
// index without a font draws nothing, and a stroke of 0 means fill only.
void DrawString(vx_render_device* device, const vx_matrix* matrix, IVXE_FontMap* font_map,
                int font_index, float size, int scale, const vx_gpoint& origin,
                const vx_string& bytes, unsigned fill, unsigned stroke) {
  if (bytes.IsEmpty()) return;
  pdf_font* font = font_map->GetPDFFont(font_index);
  if (!font) return;
  vx_matrix text_matrix = *matrix;
  if (scale != 100) {
    // Horizontal scaling comes before the view matrix, so 50 halves the glyphs' width. The origin
    // goes through the plain matrix below, which keeps the start of the text in place.
    text_matrix = vx_matrix(scale / 100.0f, 0, 0, 1, 0, 0);
    text_matrix.Concat(*matrix);
  }
  float x = origin.x, y = origin.y;
  matrix->TransformPoint(x, y);
  pdf_render_options options;
  if (stroke) {
    float x0 = 0, y0 = 0, x1 = 1, y1 = 0;
    matrix->TransformPoint(x0, y0);
    matrix->TransformPoint(x1, y1);
    vx_graph_state state;
    // The outline is as wide as one edit unit on the device: under an upright matrix that doubles
    // sizes, (0,0) and (1,0) land 2 apart and the width is 2.
    state.m_fWidth = fabsf((x1 + y1) - (x0 + y0));
    pdf_text_renderer::DrawTextString(device, x, y, font, size, &text_matrix, bytes, fill, stroke,
                                      &state, &options);
  } else {
    pdf_text_renderer::DrawTextString(device, x, y, font, size, &text_matrix, bytes, fill, 0,
                                      nullptr, &options);
  }
}

}  // namespace

// Walks the words once and joins neighbours of the same section, line, font and colour into a run
// drawn by a single call. A null range covers the whole edit.
void IVXE_Edit::DrawEdit(vx_render_device* device, const vx_matrix* matrix, IVXE_Edit* edit,
                         unsigned text_color, unsigned text_stroke_color, const pdf_rect& clip,
                         const vx_gpoint& offset, const pdf_vt_wordrange* range) {
  int cells = edit->GetCharArray();
  float space = edit->GetCharSpace();
  wchar_t password = edit->GetPasswordChar();
  float size = edit->GetFontSize();
  pdf_vt_wordrange selection = edit->GetSelectWordRange();
  int scale = edit->GetHorzScale();
  bool has_selection = selection.wpBegin != selection.wpEnd;

  // The clip set below lasts until RestoreState at the end, so an early return added between them
  // would leave it on the device.
  device->SaveState();
  // An empty or inverted rectangle means no clipping, not that everything is hidden.
  if (clip.left < clip.right && clip.bottom < clip.top) {
    float l = clip.left, r = clip.right, t = clip.top, b = clip.bottom;
    // Afterwards t holds the largest device y, b the smallest.
    matrix->TransformRect(l, r, t, b);
    vx_rect device_clip(static_cast<int>(l), static_cast<int>(b), static_cast<int>(r),
                        static_cast<int>(t));
    device->SetClip_Rect(&device_clip);
  }
  IVXE_Iterator* it = edit->GetIterator();
  IVXE_FontMap* font_map = edit->GetFontMap();
  if (it && font_map) {
    if (range)
      it->SetAt(range->wpBegin);
    else
      it->SetAt(0);
    // A joined run advances by the font's own widths, which would lose the positions that comb
    // cells or extra spacing give each character.
    bool per_word = cells > 0 || space > 0;
    vx_string run;
    vx_gpoint run_origin;
    int run_font = -1, run_sec = -1, run_line = -1;
    unsigned run_color = 0;
    // Draws with the font, origin and colour of the run being closed, so it has to run before
    // those are overwritten for the next one.
    auto flush = [&]() {
      DrawString(device, matrix, font_map, run_font, size, scale, run_origin, run, run_color,
                 text_stroke_color);
      run = vx_string();
    };
    while (it->NextWord()) {
      pdf_vt_wordplace place = it->GetAt();
      // The end of the range is included, and since places come in order nothing after it can
      // belong.
      if (range && place > range->wpEnd) break;
      // A place stands after its word, so the begin is left out and the end is taken in: a
      // selection from place 1 to place 3 on a line covers words 2 and 3.
      bool selected = has_selection && selection.wpBegin < place && place <= selection.wpEnd;
      unsigned color = selected ? VXE_SELECT_TEXT : text_color;
      pdf_vt_word word;
      if (!it->GetWord(word)) continue;
      // The background goes down before the word's own bytes, whether they are drawn at once or
      // later with the run; the other order would cover the text.
      if (selected) {
        pdf_vt_line line;
        if (it->GetLine(line)) {
          vx_path path;
          path.AppendRect(word.ptPos.x, line.ptPos.y + line.fDescent, word.ptPos.x + word.fWidth,
                          line.ptPos.y + line.fAscent);
          device->DrawPath(&path, matrix, nullptr, VXE_SELECT_BACKGROUND, 0, VX_FILLRULE_NONZERO);
        }
      }
      vx_string bytes = GetPDFWordString(font_map, word.nFont, word.wChar, password);
      if (per_word) {
        DrawString(device, matrix, font_map, word.nFont, size, scale,
                   vx_gpoint(word.ptPos.x + offset.x, word.ptPos.y + offset.y), bytes, color,
                   text_stroke_color);
        continue;
      }
      // A colour change also ends a run, so the edge of a selection splits a line into separate
      // strings.
      if (run.IsEmpty() || place.nSec != run_sec || place.nLine != run_line ||
          word.nFont != run_font || color != run_color) {
        if (!run.IsEmpty()) flush();
        run_origin = vx_gpoint(word.ptPos.x + offset.x, word.ptPos.y + offset.y);
        run_font = word.nFont;
        run_sec = place.nSec;
        run_line = place.nLine;
        run_color = color;
      }
      run += bytes;
    }
    // The last run has no following word to close it.
    if (!run.IsEmpty()) flush();
  }
  device->RestoreState(0);
}

// Makes the same walk as DrawEdit but builds text objects for a page, one for each run of the same
// section, line and font. `made` is cleared first, so it is empty when the edit has no iterator or
// font map.
void IVXE_Edit::GeneratePageObjects(pdf_pageobjects* objects, IVXE_Edit* edit,
                                    const vx_gpoint& offset, const pdf_vt_wordrange* range,
                                    unsigned color, std::vector<pdf_pageobject_text*>& made) {
  made.clear();
  float size = edit->GetFontSize();
  const wchar_t password = edit->GetPasswordChar();
  IVXE_Iterator* it = edit->GetIterator();
  IVXE_FontMap* font_map = edit->GetFontMap();
  if (!it || !font_map) return;
  if (range)
    it->SetAt(range->wpBegin);
  else
    it->SetAt(0);
  // Splits 0xRRGGBB into parts from 0 to 1: 0xFF8000 gives 1, about 0.502, and 0.
  float rgb[3] = {((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f,
                  (color & 0xFF) / 255.0f};
  vx_string run;
  vx_gpoint start;
  int run_font = -1, run_sec = -1, run_line = -1;
  auto flush = [&]() {
    // The first word also gets here, before a run exists, and must not produce an empty object.
    if (run.IsEmpty()) return;
    pdf_pageobject_text* text = new pdf_pageobject_text;
    text->DefaultStates();
    pdf_text_state_data* state = text->m_TextState.GetModify();
    state->m_pFont = font_map->GetPDFFont(run_font);
    state->m_FontSize = size;
    state->m_CharSpace = 0;
    state->m_WordSpace = 0;
    state->m_Matrix[0] = 1;
    state->m_Matrix[1] = 0;
    state->m_Matrix[2] = 0;
    state->m_Matrix[3] = 1;
    pdf_colorspace* cs = pdf_colorspace::GetStockCS(PDFCS_DEVICERGB);
    text->m_ColorState.SetFillColor(cs, rgb, 3);
    text->m_ColorState.SetStrokeColor(cs, rgb, 3);
    text->m_PosX = start.x + offset.x;
    text->m_PosY = start.y + offset.y;
    text->SetText(run);
    objects->AddObject(text);
    // Points to the same object just added to `objects`, so the caller can adjust it there; the
    // vector itself frees nothing.
    made.push_back(text);
    run = vx_string();
  };
  while (it->NextWord()) {
    pdf_vt_wordplace place = it->GetAt();
    if (range && place > range->wpEnd) break;
    pdf_vt_word word;
    if (!it->GetWord(word)) continue;
    if (place.nSec != run_sec || place.nLine != run_line || word.nFont != run_font) {
      flush();
      // Kept without the offset, which flush adds when it places the object.
      start = word.ptPos;
      run_font = word.nFont;
      run_sec = place.nSec;
      run_line = place.nLine;
    }
    // A password edit's objects carry its mask, never its characters.
    run += GetPDFWordString(font_map, word.nFont, word.wChar, password);
  }
  flush();
}

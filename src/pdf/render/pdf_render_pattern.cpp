// Shadings as page objects (the sh operator) and paths filled or stroked
// with a shading pattern: the shading is rasterised into an offscreen bitmap
// of the visible area and composited.
#include <math.h>

#include "pdf/pdf_colorspace.h"
#include "pdf/pdf_graphicstate.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_pageobj.h"
#include "pdf/pdf_pageobjects.h"
#include "pdf/pdf_pattern.h"
#include "pdf/pdf_render_context.h"
#include "pdf_device_buffer.h"
#include "pdf_render_shading.h"
#include "pdf_render_status.h"
#include "vx/vx_dib.h"
#include "vx/vx_graphstate.h"
#include "vx/vx_path.h"
#include "vx/vx_render_device.h"

namespace {

// Resolution limit of shading buffers on devices that report their size.
const int kShadingMaxDpi = 150;

pdf_dictionary* ShadingDictOf(pdf_shading_pattern* pattern) {
  pdf_object* obj = pattern->m_pShadingObj ? pattern->m_pShadingObj->GetDirect() : nullptr;
  if (!obj) return nullptr;
  if (obj->GetType() == PDFOBJ_STREAM) return static_cast<pdf_stream*>(obj)->GetDict();
  return obj->GetDict();
}

}  // namespace

int pdf_render_status::ProcessShading(const pdf_pageobject_shading* object,
                                      const vx_matrix* matrix) {
  const vx_rect whole = object->GetBBox(matrix);
  vx_rect box = whole;
  box.Intersect(m_pDevice->GetClipBox());
  if (box.IsEmpty()) return 1;
  // A shading is computed over the clip's box.
  NoteBandCut(whole, box);
  vx_matrix m = object->m_Matrix;
  if (matrix) m.Concat(*matrix);
  pdf_shading_pattern* pattern = object->m_pShading;
  if (!pattern || !pattern->Load()) return 1;
  const pdf_general_state_data* general = object->m_GeneralState.GetObject();
  int alpha = general ? PDF_RoundHalfAway(general->m_FillAlpha * 255) : 255;
  DrawShading(pattern, &m, box, alpha, m_Options.m_ColorMode == RENDER_COLOR_ALPHA);
  return 1;
}

void pdf_render_status::DrawShading(pdf_shading_pattern* pattern, vx_matrix* shading_matrix,
                                    vx_rect& clip, int alpha, int all_white) {
  pdf_dictionary* dict = ShadingDictOf(pattern);
  if (!dict) return;
  if (dict->KeyExist("BBox")) {
    pdf_rect box = dict->GetRect("BBox");
    float l = box.left, r = box.right, t = box.top, b = box.bottom;
    shading_matrix->TransformRect(l, r, t, b);
    clip.Intersect(pdf_rect(l, r, b, t).GetOutterRect());
  }
  if (clip.IsEmpty()) return;
  // Shadings are computed pixel by pixel: a device of high resolution
  // (a printer) gets them at no more than this and stretched.
  pdf_device_buffer buffer(m_pContext, m_pDevice, clip, m_pCurObj, kShadingMaxDpi);
  vx_dib* bitmap = buffer.GetBitmap();
  if (!bitmap) {
    SetIncomplete();
    return;
  }
  bitmap->Clear(PDF_GetShadingBackground(pattern));
  vx_matrix m = *shading_matrix;
  m.Concat(buffer.GetMatrix());
  PDF_DrawShadingByType(bitmap, &m, pattern, alpha, m_pContext ? m_pContext->GetWork() : nullptr);
  if (all_white) {
    // Coverage only: every painted pixel opaque white at its alpha.
    for (int y = 0; y < bitmap->GetHeight(); y++) {
      uint32_t* row = (uint32_t*)(bitmap->GetBuffer() + (size_t)y * bitmap->GetPitch());
      for (int x = 0; x < bitmap->GetWidth(); x++) row[x] = (row[x] & 0xFF000000u) | 0xFFFFFF;
    }
  } else if (m_Options.m_ColorMode == RENDER_COLOR_GRAY) {
    for (int y = 0; y < bitmap->GetHeight(); y++) {
      uint32_t* row = (uint32_t*)(bitmap->GetBuffer() + (size_t)y * bitmap->GetPitch());
      for (int x = 0; x < bitmap->GetWidth(); x++) row[x] = m_Options.TranslateColor(row[x]);
    }
  }
  if (!buffer.OutputToDevice()) SetIncomplete();
}

void pdf_render_status::DrawShadingPattern(pdf_shading_pattern* pattern,
                                           const pdf_pageobject_path* path, const vx_matrix* matrix,
                                           int stroke) {
  if (!pattern->Load()) return;
  const vx_path* shape = path->m_Path.GetObject();
  if (!shape) return;
  m_pDevice->SaveState();
  vx_matrix path_matrix = path->m_Matrix;
  if (matrix) path_matrix.Concat(*matrix);
  int clipped =
      stroke ? m_pDevice->SetClip_PathStroke(shape, &path_matrix, path->m_GraphState.GetObject())
             : m_pDevice->SetClip_PathFill(shape, &path_matrix, path->m_FillType);
  if (!clipped) {
    m_pDevice->RestoreState(0);
    return;
  }
  vx_matrix shading_matrix = pattern->m_Pattern2Form;
  if (matrix) shading_matrix.Concat(*matrix);
  const vx_rect whole = path->GetBBox(matrix);
  vx_rect clip = whole;
  clip.Intersect(m_pDevice->GetClipBox());
  NoteBandCut(whole, clip);
  const pdf_general_state_data* general = path->m_GeneralState.GetObject();
  int alpha = 255;
  if (general)
    alpha = PDF_RoundHalfAway((stroke ? general->m_StrokeAlpha : general->m_FillAlpha) * 255);
  DrawShading(pattern, &shading_matrix, clip, alpha, m_Options.m_ColorMode == RENDER_COLOR_ALPHA);
  m_pDevice->RestoreState(0);
}

void pdf_render_status::DrawPathWithPattern(const pdf_pageobject_path* path,
                                            const vx_matrix* matrix, const pdf_color* color,
                                            int stroke) {
  pdf_pattern* pattern = color ? color->GetPattern() : nullptr;
  if (!pattern) return;
  if (pattern->m_PatternType == PDFPATTERN_SHADING)
    DrawShadingPattern(static_cast<pdf_shading_pattern*>(pattern), path, matrix, stroke);
  else if (pattern->m_PatternType == PDFPATTERN_TILING)
    DrawTilingPattern(static_cast<pdf_tiling_pattern*>(pattern), path, matrix, stroke);
}

// ------------------------------------------------------------ tiling

namespace {

// Cells beyond this many in the visible area are not drawn: a step far
// below a pixel would otherwise cost time without limit.
const double kMaxTilingCells = 4.0 * 1024 * 1024;

bool IsWhole(float v) { return fabsf(v - roundf(v)) < 0.001f; }

// Tiling patterns being drawn on this thread. A pattern whose cell paints
// with itself (directly or through others) is not drawn again inside its
// own cell: each level may fan out to several cells, so even a bounded
// depth would cost time exponential in it.
thread_local const pdf_tiling_pattern* g_ActivePatterns[PDF_RENDER_MAX_LEVEL];
thread_local int g_ActiveCount = 0;

class active_pattern {
 public:
  explicit active_pattern(const pdf_tiling_pattern* pattern) {
    for (int i = 0; i < g_ActiveCount; i++) {
      if (g_ActivePatterns[i] == pattern) return;
    }
    if (g_ActiveCount >= PDF_RENDER_MAX_LEVEL) return;
    g_ActivePatterns[g_ActiveCount++] = pattern;
    m_bEntered = true;
  }
  ~active_pattern() {
    if (m_bEntered) g_ActiveCount--;
  }
  active_pattern(const active_pattern&) = delete;
  active_pattern& operator=(const active_pattern&) = delete;
  bool Entered() const { return m_bEntered; }

 private:
  bool m_bEntered = false;
};

}  // namespace

// The colour an uncoloured pattern's cells are painted in: the pattern
// colour's underlying components in its underlying space.
unsigned pdf_render_status::UncolouredPatternArgb(const pdf_pageobject_path* path, int stroke,
                                                  unsigned fallback) const {
  const pdf_color_state_data* colors = path->m_ColorState.GetObject();
  if (!colors) return fallback;
  const pdf_color& color = stroke ? colors->m_StrokeColor : colors->m_FillColor;
  pdf_colorspace* cs = color.GetPatternCS();
  const float* values = color.GetPatternColor();
  float r = 0, g = 0, b = 0;
  if (!cs || !values || !cs->GetRGB(values, r, g, b)) return fallback;
  const pdf_general_state_data* general = path->m_GeneralState.GetObject();
  int alpha = 255;
  if (general)
    alpha = PDF_RoundHalfAway((stroke ? general->m_StrokeAlpha : general->m_FillAlpha) * 255);
  return m_Options.TranslateColor(
      vx_argb_encode(alpha, PDF_ShadingChannel(r), PDF_ShadingChannel(g), PDF_ShadingChannel(b)));
}

void pdf_render_status::DrawTilingPattern(pdf_tiling_pattern* pattern,
                                          const pdf_pageobject_path* path, const vx_matrix* matrix,
                                          int stroke) {
  if (!pattern->Load() || !pattern->m_pForm) return;
  const vx_path* shape = path->m_Path.GetObject();
  if (!shape) return;
  active_pattern active(pattern);
  // A pattern painting with itself (or past the nesting limit) leaves
  // that inner painting out.
  if (!active.Entered()) {
    SetIncomplete();
    return;
  }
  // A zero or not-a-number step has no cell grid.
  if (!(pattern->m_XStep > 0) || !(pattern->m_YStep > 0) || !isfinite(pattern->m_XStep) ||
      !isfinite(pattern->m_YStep))
    return;
  m_pDevice->SaveState();
  vx_matrix path_matrix = path->m_Matrix;
  if (matrix) path_matrix.Concat(*matrix);
  int clipped =
      stroke ? m_pDevice->SetClip_PathStroke(shape, &path_matrix, path->m_GraphState.GetObject())
             : m_pDevice->SetClip_PathFill(shape, &path_matrix, path->m_FillType);
  const vx_rect clip = m_pDevice->GetClipBox();
  if (!clipped || clip.IsEmpty()) {
    m_pDevice->RestoreState(0);
    return;
  }
  // The cells are placed, and their way of drawing chosen, from the
  // clip's box.
  NoteBandCut(path->GetBBox(matrix), clip);
  vx_matrix base;
  if (matrix) base = *matrix;
  vx_matrix pm = pattern->m_Pattern2Form;
  pm.Concat(base);
  const pdf_rect& bbox = pattern->m_BBox;
  const float xstep = pattern->m_XStep, ystep = pattern->m_YStep;
  float cell_left = bbox.left, cell_right = bbox.right, cell_top = bbox.top,
        cell_bottom = bbox.bottom;
  pm.TransformRect(cell_left, cell_right, cell_top, cell_bottom);
  // Whole-pixel placement only when a cell is a whole number of pixels:
  // otherwise stepping by the rounded-up size drifts a pixel every few
  // cells away from where the cells belong.
  const bool aligned = bbox.left == 0 && bbox.bottom == 0 && bbox.right == xstep &&
                       bbox.top == ystep && (pm.IsScaled() || pm.Is90Rotated()) &&
                       IsWhole(cell_right - cell_left) && IsWhole(cell_top - cell_bottom);
  const double cell_w = ceil((double)cell_right - cell_left),
               cell_h = ceil((double)cell_top - cell_bottom);
  if (!isfinite(cell_w) || !isfinite(cell_h) || cell_w > clip.Width() * 64.0 + 1e6 ||
      cell_h > clip.Height() * 64.0 + 1e6) {
    m_pDevice->RestoreState(0);
    return;
  }
  const int width = cell_w < 1 ? 1 : (int)cell_w;
  const int height = cell_h < 1 ? 1 : (int)cell_h;
  // The visible area in pattern space gives the cell range.
  vx_matrix inverse;
  inverse.SetInverse(pm);
  float cl = (float)clip.left, cr = (float)clip.right, ct = (float)clip.bottom,
        cb = (float)clip.top;
  inverse.TransformRect(cl, cr, ct, cb);
  double min_col = ceil((cl - bbox.right) / xstep), max_col = floor((cr - bbox.left) / xstep);
  double min_row = ceil((cb - bbox.top) / ystep), max_row = floor((ct - bbox.bottom) / ystep);
  if (!(max_col >= min_col) || !(max_row >= min_row) ||
      (max_col - min_col + 1) * (max_row - min_row + 1) > kMaxTilingCells) {
    // Too many cells to place (a step far below a pixel): left undrawn.
    if (max_col >= min_col && max_row >= min_row) SetIncomplete();
    m_pDevice->RestoreState(0);
    return;
  }
  const int first_col = (int)min_col, last_col = (int)max_col;
  const int first_row = (int)min_row, last_row = (int)max_row;

  if (width > clip.Width() || height > clip.Height() ||
      (double)width * height > (double)clip.Width() * clip.Height()) {
    // Cells larger than the visible area: the content once per cell.
    if (m_Level + 1 > PDF_RENDER_MAX_LEVEL) {
      SetIncomplete();
      m_pDevice->RestoreState(0);
      return;
    }
    pdf_graphic_states* states = pattern->m_bColored ? nullptr : CloneObjStates(path, stroke);
    for (int col = first_col; col <= last_col; col++) {
      for (int row = first_row; row <= last_row; row++) {
        vx_matrix shift(1, 0, 0, 1, col * xstep, row * ystep);
        shift.Concat(pm);
        m_pDevice->SaveState();
        pdf_render_status child(m_Level + 1, m_pContext, m_pDevice, nullptr, nullptr, this, states,
                                &m_Options, pattern->m_pForm->m_Transparency, m_bDropObjects, 0);
        child.RenderObjectList(pattern->m_pForm, &shift);
        TakeChildResult(child);
        m_pDevice->RestoreState(0);
      }
    }
    delete states;
    m_pDevice->RestoreState(0);
    return;
  }

  int x0 = 0, y0 = 0;
  int col_lo = first_col, col_hi = last_col, row_lo = first_row, row_hi = last_row;
  if (aligned) {
    x0 = PDF_RoundHalfAway(pm.e);
    y0 = PDF_RoundHalfAway(pm.f);
    int q = (clip.left - x0) / width, r = (clip.right - x0) / width;
    col_lo = clip.left < x0 ? q - 1 : q;
    col_hi = clip.right <= x0 ? r - 1 : r;
    q = (clip.top - y0) / height;
    r = (clip.bottom - y0) / height;
    row_lo = clip.top < y0 ? q - 1 : q;
    row_hi = clip.bottom <= y0 ? r - 1 : r;
  }
  int draw_w, draw_h;
  PDF_GetPatternDrawSize(width, height, draw_w, draw_h);
  vx_dib* cell = PDF_DrawPatternBitmap(m_pContext->m_pDocument, m_pContext->m_pPageCache, pattern,
                                       &base, draw_w, draw_h);
  if (cell && (draw_w != width || draw_h != height)) {
    vx_dib* stretched = PDF_StretchPatternCell(cell, width, height);
    delete cell;
    cell = stretched;
  }
  if (!cell) {
    m_pDevice->RestoreState(0);
    return;
  }
  if (m_Options.m_ColorMode == RENDER_COLOR_GRAY && pattern->m_bColored)
    cell->ConvertColorScale(m_Options.m_ForeColor, m_Options.m_BackColor);
  unsigned fill = stroke ? GetStrokeArgb(path) : GetFillArgb(path);
  if (!pattern->m_bColored) fill = UncolouredPatternArgb(path, stroke, fill);
  vx_dib canvas;
  if (!canvas.Create(clip.Width(), clip.Height(), VX_DIB_Argb)) {
    delete cell;
    SetIncomplete();
    m_pDevice->RestoreState(0);
    return;
  }
  canvas.Clear(0);
  for (int col = col_lo; col <= col_hi; col++) {
    for (int row = row_lo; row <= row_hi; row++) {
      int left, top;
      if (aligned) {
        left = col * width + x0 - clip.left;
        top = row * height + y0 - clip.top;
      } else {
        float ox = col * xstep, oy = row * ystep;
        pm.TransformPoint(ox, oy);
        left = PDF_RoundHalfAway(ox + cell_left - pm.e) - clip.left;
        top = PDF_RoundHalfAway(oy + cell_bottom - pm.f) - clip.top;
      }
      if (width == 1 && height == 1) {
        if (left < 0 || top < 0 || left >= canvas.GetWidth() || top >= canvas.GetHeight()) continue;
        uint32_t pixel = pattern->m_bColored ? cell->GetPixel(0, 0)
                                             : (cell->GetScanline(0)[0] << 24) | (fill & 0xFFFFFF);
        canvas.SetPixel(left, top, pixel);
      } else if (pattern->m_bColored) {
        canvas.CompositeBitmap(left, top, width, height, cell, 0, 0);
      } else {
        canvas.CompositeMask(left, top, width, height, cell, fill, 0, 0);
      }
    }
  }
  CompositeDIBitmap(&canvas, clip.left, clip.top, 0, 255, VX_BLEND_NORMAL, 0);
  delete cell;
  m_pDevice->RestoreState(0);
}

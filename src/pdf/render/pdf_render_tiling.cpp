// Geometry of a tiling pattern's cell bitmap: where the cell lands in the
// bitmap and how small cells are drawn larger and stretched down.
#include "pdf/pdf_objects.h"
#include "pdf_render_shading.h"
#include "vx/vx_dib.h"

vx_matrix PDF_GetPatternCellMatrix(const pdf_rect& bbox, const vx_matrix& pattern_matrix,
                                   const vx_matrix& matrix, int width, int height) {
  float left = bbox.left, right = bbox.right, top = bbox.top, bottom = bbox.bottom;
  pattern_matrix.TransformRect(left, right, top, bottom);
  matrix.TransformRect(left, right, top, bottom);
  pdf_rect cell;
  cell.left = left;
  cell.right = right;
  cell.bottom = bottom;
  cell.top = top;
  pdf_rect target;
  target.left = 0;
  target.bottom = 0;
  target.right = (float)width;
  target.top = (float)height;
  vx_matrix adjust;
  adjust.MatchRect(target, cell);
  // The cell's content is in pattern space: it goes through the pattern
  // matrix too, or the cell would lose the pattern's rotation and offset.
  vx_matrix drawing = pattern_matrix;
  drawing.Concat(matrix);
  drawing.Concat(adjust);
  return drawing;
}

void PDF_GetPatternDrawSize(int width, int height, int& draw_width, int& draw_height) {
  // Content drawn at a few pixels loses its shapes to rounding; eight by
  // eight keeps them, and the stretch averages them down.
  if ((long long)width * height < 16) {
    draw_width = 8;
    draw_height = 8;
  } else {
    draw_width = width;
    draw_height = height;
  }
}

vx_dib* PDF_StretchPatternCell(const vx_dib* cell, int width, int height) {
  if (!cell || width <= 0 || height <= 0) return nullptr;
  return cell->StretchTo(width, height, 0);
}

// ------------------------------------------------------------ drawing

#include "pdf/pdf_pageobjects.h"
#include "pdf/pdf_pattern.h"
#include "pdf/pdf_render_context.h"
#include "pdf/pdf_render_options.h"
#include "pdf_render_status.h"
#include "vx/vx_render_device.h"

namespace {

// Cell bitmaps drawn inside cell bitmaps (a pattern whose cell paints with
// itself) each start a fresh render context, so the renderer's own level
// limit does not see them: this counts them on the drawing thread.
thread_local int g_CellNesting = 0;

}  // namespace

vx_dib* PDF_DrawPatternBitmap(pdf_document* doc, pdf_page_render_cache* cache,
                              pdf_tiling_pattern* pattern, const vx_matrix* matrix, int width,
                              int height) {
  if (!pattern || !pattern->m_pForm || width <= 0 || height <= 0) return nullptr;
  if (g_CellNesting >= PDF_RENDER_MAX_LEVEL) return nullptr;
  vx_dib* bitmap = new vx_dib;
  if (!bitmap->Create(width, height, pattern->m_bColored ? VX_DIB_Argb : VX_DIB_8bppMask)) {
    delete bitmap;
    return nullptr;
  }
  bitmap->Clear(0);
  vx_device device;
  device.Attach(bitmap);
  vx_matrix drawing =
      PDF_GetPatternCellMatrix(pattern->m_BBox, pattern->m_Pattern2Form, *matrix, width, height);
  pdf_render_options options;
  options.m_Flags = RENDER_NOIMAGESMOOTH;
  if (!pattern->m_bColored) options.m_ColorMode = RENDER_COLOR_ALPHA;
  pdf_render_context context;
  context.Create(doc, cache, nullptr, 1);
  g_CellNesting++;
  context.DrawObjectList(&device, pattern->m_pForm, &drawing, &options);
  g_CellNesting--;
  return bitmap;
}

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

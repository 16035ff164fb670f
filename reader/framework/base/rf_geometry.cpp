/*
 * Steps zoom values along fixed scale tables, converts rectangles between types and coordinate
 * spaces, and gives the matrix and the rectangle for a quarter turn. No state is kept beyond the
 * constant tables. Both rotation functions classify the angle through QuarterTurns, so they agree
 * on which turn an angle means.
 */
#include "framework/base/rf_geometry.h"

#include <math.h>

#include <algorithm>

const double g_dbScales[19] = {0.0833, 0.125, 0.25, 0.3333, 0.5, 0.6667, 0.75, 1.0,  1.25, 1.5,
                               2.0,    3.0,   4.0,  6.0,    8.0, 12.0,   16.0, 32.0, 64.0};
const double g_dbThumbScales[9] = {0.0312, 0.0625, 0.125, 0.18, 0.25, 0.3333, 0.396, 0.5, 0.6667};

namespace {

// The ladder must ascend and hold count entries. Comparison is strict, so a value on a step moves
// off it: on the page scales 1.0 goes up to 1.25 or down to 0.75, while 0.9 goes to 1.0 or 0.75.
double StepLadder(const double* ladder, int count, double current, int smaller) {
  if (smaller) {
    for (int i = count - 1; i >= 0; --i) {
      if (ladder[i] < current) return ladder[i];
    }
    // Already at or below the smallest step: stay there.
    return ladder[0];
  }
  for (int i = 0; i < count; ++i) {
    if (ladder[i] > current) return ladder[i];
  }
  return ladder[count - 1];
}

// Quarter turns of a rotation, -3 to 3 (C truncation).
int QuarterTurns(int rotation) { return (rotation / 90) % 4; }

}  // namespace

double RF_GetPredefinedPageScale(double current, int smaller) {
  return StepLadder(g_dbScales, 19, current, smaller);
}

double RF_GetPredefinedThumbScale(double current, int smaller) {
  return StepLadder(g_dbThumbScales, 9, current, smaller);
}

// Rounds outward so that no partly covered pixel is lost: x 10.2 with width 5.5 gives left 10,
// right 16.
void RF_XFARectF2VXRect(const xfa_rectangle_tmpl<float>& rect, vx_rect& out) {
  out.left = static_cast<int>(floorf(rect.x));
  out.top = static_cast<int>(floorf(rect.y));
  out.right = static_cast<int>(ceilf(rect.x + rect.width));
  out.bottom = static_cast<int>(ceilf(rect.y + rect.height));
}

void RF_XFARectF2PDFRect(const xfa_rectangle_tmpl<float>& rect, pdf_rect& out) {
  out.left = rect.x;
  out.right = rect.x + rect.width;
  out.bottom = rect.y;
  out.top = rect.y + rect.height;
}

pdf_rect RF_doc_rect_default_to_page(const vx_matrix& matrix, const pdf_rect& rect) {
  pdf_rect result = rect;
  matrix.TransformRect(result.left, result.right, result.top, result.bottom);
  return result;
}

pdf_rect RF_doc_rect_page_to_default(const vx_matrix& matrix, const pdf_rect& rect) {
  vx_matrix inverse;
  inverse.SetInverse(matrix);
  return RF_doc_rect_default_to_page(inverse, rect);
}

// Negative turns share the case of their positive equal, so -90 acts as 270; an angle under 90
// either way gives the identity.
vx_matrix RF_GetTransformMatrix(int rotation, const pdf_rect& r) {
  switch (QuarterTurns(rotation)) {
    case 1:
    case -3:
      return vx_matrix(0, 1, -1, 0, fabsf(r.right - r.left), 0);
    case 2:
    case -2:
      return vx_matrix(-1, 0, 0, -1, std::max(r.left, r.right), std::max(r.bottom, r.top));
    case 3:
    case -1:
      return vx_matrix(0, -1, 1, 0, 0, fabsf(r.bottom - r.top));
    default:
      return vx_matrix();
  }
}

// Odd quarter turns swap the axes: 612 wide by 792 high becomes 792 by 612. Turned results have
// their edges sorted; an unturned one comes back as it was.
pdf_rect RF_GetTranformRect(int rotation, const pdf_rect& r) {
  switch (QuarterTurns(rotation)) {
    case 1:
    case -3:
    case 3:
    case -1:
      return pdf_rect(std::min(r.bottom, r.top), std::max(r.bottom, r.top),
                      std::max(r.left, r.right), std::min(r.left, r.right));
    case 2:
    case -2:
      return pdf_rect(std::min(r.left, r.right), std::max(r.left, r.right),
                      std::max(r.bottom, r.top), std::min(r.bottom, r.top));
    default:
      return r;
  }
}

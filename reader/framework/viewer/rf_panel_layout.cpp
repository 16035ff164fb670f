// The thumbnail panel: a cell per page at the panel's scale, filled into
// rows left to right.
#include <math.h>

#include <algorithm>

#include "framework/viewer/rf_pdfviewer.h"

namespace {

// The cell's size beyond the page, and where the page stands in it.
const int kCellExtraW = 20, kCellExtraH = 31;
// The side inset is half of the 20 extra; of the 31 extra in height, 5 lie above the page area and
// 26 below.
const int kPageInsetX = 10, kPageInsetY = 5;
const int kFirstCellX = 10, kFirstCellY = 20, kRightMargin = 10;

int RoundPixels(double value) { return (int)floor(value + 0.5); }

}  // namespace

// At scale 0.2 and 96 dpi, 612 points give 163 pixels and 792 give 211, so an unturned cell is 183
// by 242; a quarter turn makes it 242 by 183.
vx_size CRF_PDFViewerPanelLayout::CellSize(double scale, int dpiX, int dpiY, int rotate) {
  int width = RoundPixels(612.0 * scale * dpiX / 72.0) + kCellExtraW;
  int height = RoundPixels(792.0 * scale * dpiY / 72.0) + kCellExtraH;
  if (rotate & 1) std::swap(width, height);
  return vx_size(width, height);
}

vx_rect CRF_PDFViewerPanelLayout::PageInCell(int cellX, int cellY, vx_size cell, int rotate,
                                             double pageW, double pageH) {
  // CellSize swapped the extras along with the sides, so they are swapped back here to recover the
  // page area.
  const int extraW = (rotate & 1) ? kCellExtraH : kCellExtraW;
  const int extraH = (rotate & 1) ? kCellExtraW : kCellExtraH;
  const double areaW = cell.cx - extraW, areaH = cell.cy - extraH;
  if (areaW <= 0 || areaH <= 0 || pageW <= 0 || pageH <= 0) return vx_rect();
  // The smaller ratio keeps the page's proportions and leaves it wholly inside the area.
  const double fit = std::min(areaW / pageW, areaH / pageH);
  const int w = std::max(1, RoundPixels(pageW * fit)), h = std::max(1, RoundPixels(pageH * fit));
  const int left = cellX + kPageInsetX + ((int)areaW - w) / 2;
  const int top = cellY + kPageInsetY + ((int)areaH - h) / 2;
  return vx_rect(left, top, left + w, top + h);
}

void CRF_PDFViewerPanelLayout::Layout(CRF_PDFViewer* viewer, int width, vx_size* canvas) {
  const int rotate = viewer->m_Layout.m_nRotate;
  const vx_size cell =
      CellSize(viewer->m_Layout.m_dbZoom, viewer->m_nDpiX, viewer->m_nDpiY, rotate);
  int x = kFirstCellX, y = kFirstCellY, bottom = 0;
  for (int i = 0; i < viewer->m_Pages.GetSize(); i++) {
    // The first cell of a row is placed even when too wide, so the loop still advances. With width
    // 400 and cells of 183, two fit and the third would end at 559, past 390.
    if (x > kFirstCellX && x + cell.cx > width - kRightMargin) {
      x = kFirstCellX;
      y += cell.cy;
    }
    double pageW, pageH;
    viewer->GetPagePixelSize(i, &pageW, &pageH);
    viewer->m_Pages[i]->m_LayoutRect = PageInCell(x, y, cell, rotate, pageW, pageH);
    bottom = y + cell.cy;
    x += cell.cx;
  }
  canvas->cx = width;
  canvas->cy = bottom;
}

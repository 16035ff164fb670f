/*
 * Turns a widget's page rectangle into whole device pixels and paints form decorations there.
 * PFF_DeviceBox does the mapping, and PFF_ViewToDevice compares its result with the view's own box
 * for the same rectangle. The two drawing functions take a box worked out beforehand by their
 * caller, and no state is kept between calls.
 */
#include "PFF_DrawBox.h"

#include <cmath>

#include "framework/form/rf_widget.h"
#include "framework/form/rf_widget_handler.h"
#include "framework/reader/rf_reader.h"
#include "pdf/pdf_interform.h"
#include "vx/vx_dib.h"
#include "vx/vx_graphstate.h"
#include "vx/vx_path.h"
#include "vx/vx_render_device.h"

vx_rect PFF_DeviceBox(CRF_Annot* annot, const vx_matrix* matrix) {
  pdf_rect r = annot->GetRect();
  r.Normalize();
  float xs[2] = {r.left, r.right}, ys[2] = {r.bottom, r.top};
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // All four corners are mapped, because a matrix that rotates can swap or flip the sides. i & 1
  // picks x and i >> 1 picks y, so i = 2 is left with top. The i == 0 tests replace the starting
  // zeros, which are not real bounds.
  for (int i = 0; i < 4; i++) {
    float x = xs[i & 1], y = ys[i >> 1];
    if (matrix) matrix->TransformPoint(x, y);
    if (i == 0 || x < x0) x0 = x;
    if (i == 0 || x > x1) x1 = x;
    if (i == 0 || y < y0) y0 = y;
    if (i == 0 || y > y1) y1 = y;
  }
  return vx_rect((int)std::lround(x0), (int)std::lround(y0), (int)std::lround(x1),
                 (int)std::lround(y1));
}

vx_point PFF_ViewToDevice(CRF_PageView* view, CRF_Annot* annot, const vx_matrix* matrix) {
  pdf_rect r = annot->GetRect();
  r.Normalize();
  const vx_rect inView = view->ViewRectFromDocRect(r);
  const vx_rect onDevice = PFF_DeviceBox(annot, matrix);
  return vx_point(onDevice.left - inView.left, onDevice.top - inView.top);
}

void PFF_DrawFillHighlight(CRF_Reader* reader, CRF_Widget* widget, vx_render_device* device,
                           const vx_matrix* matrix, const vx_rect& box) {
  const unsigned c = reader->GetFieldHighlightColor();
  const int w = box.right - box.left, h = box.bottom - box.top;
  if (w > 0 && h > 0) {
    vx_dib bitmap;
    if (bitmap.Create(w, h, VX_DIB_Rgb)) {
      // The reader's colour keeps red in its low byte: 0x0000FF gives red 255, green 0, blue 0.
      bitmap.Clear(
          vx_argb_encode(255, (int)(c & 0xFF), (int)((c >> 8) & 0xFF), (int)((c >> 16) & 0xFF)));
      // Multiply blending lets page content under the opaque bitmap show through.
      device->SetDIBits(&bitmap, box.left, box.top, VX_BLEND_MULTIPLY);
    }
  }
  if (!reader->IsRequiredHighlightOn()) return;
  pdf_form_field* field = widget->GetFormField();
  if (!field) return;
  // The outline appears if the required flag is set or the field refuses an empty value.
  if (!(field->GetFieldFlags() & PDF_FIELDFLAG_REQUIRED) && field->IsAllowEmpty()) return;
  const unsigned required = reader->GetFieldRequiredColor();
  pdf_rect rect = widget->GetRect();
  rect.Normalize();
  vx_path path;
  // The path stays in page coordinates, since DrawPath applies the matrix itself.
  path.AppendRect(rect.left, rect.bottom, rect.right, rect.top);
  vx_graph_state state;
  state.m_fWidth = 0.001f;
  device->DrawPath(&path, matrix, &state, 0,
                   vx_argb_encode(255, (int)(required & 0xFF), (int)((required >> 8) & 0xFF),
                                  (int)((required >> 16) & 0xFF)),
                   0);
}

void PFF_DrawOverflowMark(CRF_PageView* view, CRF_Widget* widget, vx_render_device* device,
                          const vx_rect& box) {
  if (!RF_IsTextOverflow(view, widget)) return;
  // Below 32 pixels the 16-pixel square would cover more than half of a side.
  if (box.right - box.left < 32 || box.bottom - box.top < 32) return;
  const int x0 = box.right - 16, y0 = box.bottom - 16;
  vx_rect square(x0, y0, box.right, box.bottom);
  device->FillRect(&square, 0xFF000000u);
  // Each bar is 10 by 2 pixels and centred: 3 + 10 + 3 = 16 and 7 + 2 + 7 = 16.
  vx_rect bar1(x0 + 3, y0 + 7, x0 + 13, y0 + 9);
  vx_rect bar2(x0 + 7, y0 + 3, x0 + 9, y0 + 13);
  device->FillRect(&bar1, 0xFFFFFFFFu);
  device->FillRect(&bar2, 0xFFFFFFFFu);
}

/*
 * Sets up the paint that draws or erases ink on a layer and swaps its nib when the diameter
 * changes. Each setup replaces the caller's manager with a new one and attaches the layer last,
 * after colour, nib and filter. Both entry points size their nib through one helper.
 */
#include "vx/vxg_pen.h"

#include "vx/vx_dib.h"

namespace {

vxg_paint_nib* RoundNib(vxg_paint_mgr* mgr, int eraser, int diameter) {
  if (diameter < 1) diameter = 1;
  // The eraser rubs a wider track than the pen draws.
  int size = eraser ? diameter * diameter : diameter;
  // A diameter of 5 gives the pen size 5 and the eraser size 25.
  VXG_RoundNibParams params = {size, 0, 0, 0.0f, 1.0f, 0.25f, 1.0f};
  return mgr->CreatePaintNib("Round", 1, &params);
}

}  // namespace

vxg_paint* VXG_MakePenOrEraser(vxg_paint_mgr*& mgr, int eraser, int diameter, vx_dib* layer,
                               vxgi_notify* notify, void* owner) {
  delete mgr;
  mgr = new vxg_paint_mgr;
  vxg_paint* paint = mgr->GetPaint(eraser ? vxg_paint::Eraser : vxg_paint::Pen);
  if (!paint) return nullptr;
  paint->SetHost(owner);
  mgr->GetCanvas()->SetFilterNotify(notify);
  if (eraser) {
    VXG_Color bg = VXG_Color::Rgb(1, 1, 1, 0);
    mgr->GetCanvas()->SetBGColor(&bg);
  } else {
    VXG_Color fg = VXG_Color::Rgb(0, 0, 0, 1);
    mgr->GetCanvas()->SetFGColor(&fg);
  }
  paint->SetPaintNib(RoundNib(mgr, eraser, diameter));
  paint->AddPathFilter(4);
  mgr->GetCanvas()->AttachLayer(layer);
  return paint;
}

void VXG_SetPenDiameter(vxg_paint_mgr* mgr, vxg_paint* paint, int eraser, int diameter) {
  if (!mgr || !paint) return;
  paint->SetPaintNib(RoundNib(mgr, eraser, diameter));
}

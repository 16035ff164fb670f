// Small helpers shared by the ink engine tests.
#pragma once

#include "vx/vxg_ink.h"

namespace inktest {

inline VXG_InkPoint Pt(int flags, float x, float y, float pressure) {
  VXG_InkPoint p;
  p.flags = flags;
  p.x = x;
  p.y = y;
  p.pressure = pressure;
  return p;
}

// The pen as the handwriting widget sets it up: a round nib of `size`
// (spacing 0.25, hardness 1) on `layer`.
inline vxg_paint* MakeNibPaint(vxg_paint_mgr& mgr, vx_dib* layer, int size,
                               int type = vxg_paint::Pen) {
  static int host;
  vxg_paint* paint = mgr.GetPaint(type);
  paint->SetHost(&host);
  VXG_RoundNibParams params = {size, 0, 0, 0.0f, 1.0f, 0.25f, 1.0f};
  paint->SetPaintNib(mgr.CreatePaintNib("Round", 1, &params));
  mgr.GetCanvas()->AttachLayer(layer);
  return paint;
}

}  // namespace inktest

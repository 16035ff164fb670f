// The pen and the eraser of a drawing layer, made the one way every
// freehand surface (ink annotations, the handwriting canvas) makes them:
// a fresh paint manager, a round nib, path filter 4, the layer attached.
#ifndef VX_VXG_PEN_H
#define VX_VXG_PEN_H

#include "vx/vxg_ink.h"

class vx_dib;

// Deletes *mgr and makes a new manager holding the pen (black, nib of
// `diameter` pixels) or the eraser (transparent, nib of diameter squared)
// over `layer`, reporting changed areas to `notify`. The paint's host is
// `owner`. Returns the paint, owned by the manager; null when the
// manager has none of that kind.
vxg_paint* VXG_MakePenOrEraser(vxg_paint_mgr*& mgr, int eraser, int diameter, vx_dib* layer,
                               vxgi_notify* notify, void* owner);

// The same nib for an existing paint (after a zoom changed the diameter).
void VXG_SetPenDiameter(vxg_paint_mgr* mgr, vxg_paint* paint, int eraser, int diameter);

#endif  // VX_VXG_PEN_H

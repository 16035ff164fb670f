// The rasteriser driver's clip: a pixel box, optionally with an 8-bit
// coverage mask covering exactly that box. Masks are shared between saved
// states through their reference count.
#ifndef VX_RENDER_CLIP_H
#define VX_RENDER_CLIP_H

#include "vx/vx_coordinates.h"
#include "vx/vx_dib.h"

struct vx_render_clip {
  vx_rect m_Box;
  vx_ref_tmpl<vx_dib> m_Mask;  // VX_DIB_8bppMask of the box's size, or empty

  // Coverage of device pixel (x, y): 0 outside the box.
  int GetCoverage(int x, int y) const {
    if (!m_Box.Contains(x, y)) return 0;
    if (m_Mask.IsNull()) return 255;
    return m_Mask->GetScanline(y - m_Box.top)[x - m_Box.left];
  }
};

#endif  // VX_RENDER_CLIP_H

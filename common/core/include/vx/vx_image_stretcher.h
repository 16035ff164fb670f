// Draws or copies a bitmap at another size: picks the destination format,
// sets up the receiving compositor, then resamples either by nearest
// sampling (VX_DIB_QUICK) or through the stretch engine. Small sources are
// finished inside Start; large ones are left to Continue so that the caller
// can pause.
#ifndef VX_IMAGE_STRETCHER_H
#define VX_IMAGE_STRETCHER_H

#include "vx/vx_bitmap_composer.h"
#include "vx/vx_coordinates.h"
#include "vx/vx_dib.h"
#include "vx/vx_stretch_engine.h"

class vxi_pause;

class vx_image_stretcher {
 public:
  vx_image_stretcher();
  ~vx_image_stretcher();
  vx_image_stretcher(const vx_image_stretcher&) = delete;
  vx_image_stretcher& operator=(const vx_image_stretcher&) = delete;

  // Stretches `source` to dest_width × dest_height (negative mirrors),
  // restricted to `clip` of the destination. 0 when the compositor refused
  // the rows or all work is already done; 1 when Continue must follow.
  int Start(vxi_scanline_compositor* compositor, const vx_dib_source* source, int dest_width,
            int dest_height, const vx_rect& clip, unsigned int flags);
  // 1 when paused (call again), 0 when finished.
  int Continue(vxi_pause* pause);

  int StartQuickStretch();
  int StartStretch();
  int ContinueQuickStretch(vxi_pause* pause);
  int ContinueStretch(vxi_pause* pause);

  // The format of the delivered rows for a source format (and palette).
  static VX_DibFormat GetStretchedFormat(const vx_dib_source* source);

 private:
  vxi_scanline_compositor* m_pDest;
  const vx_dib_source* m_pSource;
  vx_stretch_engine* m_pStretchEngine;
  unsigned int m_Flags;
  int m_bFlipX;
  int m_bFlipY;
  int m_DestWidth;
  int m_DestHeight;
  vx_rect m_ClipRect;
  int m_LineIndex;
  int m_DestBPP;
  uint8_t* m_pScanline;
  uint8_t* m_pMaskScanline;
  VX_DibFormat m_DestFormat;
};

// The clip transposed for a quarter-turn drawn by stretching: its left and
// right come from the clip's top and bottom (mirrored in `height` with
// flip_y), its top and bottom from its left and right (mirrored in `width`
// with flip_x), normalised.
vx_rect VX_SwapClipBox(vx_rect& clip, int width, int height, int flip_x, int flip_y);

#endif  // VX_IMAGE_STRETCHER_H

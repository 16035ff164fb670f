// Draws a bitmap under a matrix into a destination bitmap, in steps that a
// pause object can interrupt. Straight and quarter-turned images are
// stretched row by row straight into the destination; rotated and skewed
// ones are transformed into an intermediate bitmap that is composited at
// the end.
#ifndef VX_IMAGE_RENDERER_H
#define VX_IMAGE_RENDERER_H

#include "vx/vx_bitmap_composer.h"
#include "vx/vx_coordinates.h"
#include "vx/vx_dib.h"
#include "vx/vx_image_stretcher.h"

class vx_image_transformer;
class vx_region;
class vxi_pause;

class vx_image_renderer {
 public:
  // How the drawing goes on after Start.
  enum Mode : int {
    kIdle = 0,       // nothing started or nothing to do
    kStretch = 1,    // stretching through the compositor
    kTransform = 2,  // transforming, composited at the end
  };

  vx_image_renderer();
  ~vx_image_renderer();
  vx_image_renderer(const vx_image_renderer&) = delete;
  vx_image_renderer& operator=(const vx_image_renderer&) = delete;

  // Starts drawing `source` with the unit square mapped to device pixels by
  // `matrix`, clipped by `clip` (null: the whole destination). Mask sources
  // are painted in `mask_color` (an ARGB word, or a CMYK word whose alpha is
  // alpha_flag's low byte when alpha_flag > 255). 1 when Continue must
  // follow, 0 when there is nothing more to do: nothing visible, a matrix
  // that is not finite or has no area, a refused stretch, or a small image
  // already drawn. `blend_type` is the blend mode of the composite (normal
  // by default). `dest`, `clip` and `source` must outlive the drawing.
  // One drawing per renderer: make a new renderer for the next one.
  int Start(vx_dib* dest, const vx_region* clip, const vx_dib_source* source, int bitmap_alpha,
            uint32_t mask_color, const vx_matrix* matrix, uint32_t flags, int rgb_byte_order,
            int alpha_flag, void* transform, int blend_type = 0);
  // 1 when paused (call again), 0 when finished.
  int Continue(vxi_pause* pause);

  int GetMode() const { return m_Status; }
  // The destination pixels that may change.
  const vx_rect& GetClipBox() const { return m_ClipBox; }

 private:
  // Composites the transformer's finished bitmap.
  void CompositeTransformed();

  vx_dib* m_pDevice;
  const vx_region* m_pClip;
  int m_BitmapAlpha;
  uint32_t m_MaskColor;
  vx_matrix m_Matrix;
  vx_image_transformer* m_pTransformer;
  vx_image_stretcher m_Stretcher;
  vx_dib_compositor m_Composer;
  int m_Status;
  vx_rect m_ClipBox;
  uint32_t m_Flags;
  int m_AlphaFlag;
  void* m_pIccTransform;
  int m_bRgbByteOrder;
  int m_BlendType;
};

#endif  // VX_IMAGE_RENDERER_H

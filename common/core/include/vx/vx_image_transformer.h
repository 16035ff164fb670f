// Makes a new bitmap showing a source bitmap under an affine matrix: the
// image of the unit square in device pixels, clipped to an optional
// rectangle. Quarter turns are stretched and then transposed, near
// axis-aligned scales are plain stretches, anything else is stretched to
// the image's natural size and resampled through the inverse matrix.
#ifndef VX_IMAGE_TRANSFORMER_H
#define VX_IMAGE_TRANSFORMER_H

#include "vx/vx_bitmap_composer.h"
#include "vx/vx_coordinates.h"
#include "vx/vx_dib.h"
#include "vx/vx_image_stretcher.h"

class vxi_pause;

class vx_image_transformer {
 public:
  vx_image_transformer();
  ~vx_image_transformer();
  vx_image_transformer(const vx_image_transformer&) = delete;
  vx_image_transformer& operator=(const vx_image_transformer&) = delete;

  // 0 when there is nothing to make: an empty result, or a matrix that is
  // not finite or cannot be inverted. Otherwise 1 with the stretch started.
  // The matrix must outlive the transform.
  int Start(const vx_dib_source* source, const vx_matrix* matrix, int flags, const vx_rect* clip);
  // 1 when paused (call again), 0 when finished; the result is then the
  // storer's bitmap, its top-left corner at (GetResultLeft, GetResultTop).
  int Continue(vxi_pause* pause);

  int GetMode() const { return m_Status; }
  int GetResultLeft() const { return m_ResultLeft; }
  int GetResultTop() const { return m_ResultTop; }
  int GetResultWidth() const { return m_ResultWidth; }
  int GetResultHeight() const { return m_ResultHeight; }
  vx_dib_storer& GetStorer() { return m_Storer; }
  const vx_rect& GetStretchClip() const { return m_StretchClip; }

  static VX_DibFormat GetTransformedFormat(VX_DibFormat source_format);

 private:
  // Resamples the stretched bitmap through the inverse matrix.
  void Resample();

  const vx_matrix* m_pMatrix;
  vx_rect m_StretchClip;
  int m_ResultLeft;
  int m_ResultTop;
  int m_ResultWidth;
  int m_ResultHeight;
  vx_matrix m_dest2stretch;
  vx_image_stretcher m_Stretcher;
  vx_dib_storer m_Storer;
  int m_Flags;
  int m_Status;
  VX_DibFormat m_SrcFormat;
};

#endif  // VX_IMAGE_TRANSFORMER_H

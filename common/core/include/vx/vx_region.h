// The clip of a render device: an integer rectangle, optionally with an
// 8-bit coverage mask over it. Copies share the mask bitmap by reference;
// a region never changes a mask in place, it always makes a new one, so a
// saved copy keeps seeing the coverage it had.
#ifndef VX_REGION_H
#define VX_REGION_H

#include "vx/vx_coordinates.h"
#include "vx/vx_dib.h"

class vx_region {
 public:
  enum Type : int {
    Rect = 0,   // a plain rectangle (the mask is not looked at)
    MaskF = 1,  // a rectangle with a coverage mask of the box's size
  };

  vx_region(int width, int height);
  explicit vx_region(const vx_rect& rect);
  vx_region(const vx_region& other);
  vx_region& operator=(const vx_region& other);
  ~vx_region();

  int GetType() const { return m_Type; }
  const vx_rect& GetBox() const { return m_Box; }
  // The coverage mask (VX_DIB_8bppMask); meaningful in kind MaskF only.
  const vx_ref_tmpl<vx_dib>& GetMask() const { return m_Mask; }

  // A plain rectangle again; the mask is released.
  void Reset(const vx_rect& rect);
  void IntersectRect(const vx_rect& rect);
  // The intersection of `rect` with the coverage mask placed at mask_rect.
  void IntersectMaskRect(vx_rect rect, vx_rect mask_rect, vx_ref_tmpl<vx_dib> mask);
  // Intersects with the coverage mask whose top-left pixel lies at device
  // pixel (left, top); coverages multiply. The mask must be VX_DIB_8bppMask.
  void IntersectMaskF(int left, int top, vx_ref_tmpl<vx_dib> mask);

  int m_Type;
  vx_rect m_Box;
  vx_ref_tmpl<vx_dib> m_Mask;
};

#endif  // VX_REGION_H

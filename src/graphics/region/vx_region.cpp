/*
 * Keeps a clip region that is either a plain rectangle or a rectangle with an 8-bit coverage mask,
 * and narrows it by further rectangles and masks. In the MaskF state the mask has the size of
 * m_Box, and its first pixel lies at the box's top left corner; the row and column offsets depend
 * on that. Intersections that come out empty, or that run out of memory, end as an empty Rect.
 */
#include "vx/vx_region.h"

#include <string.h>

vx_region::vx_region(int width, int height) : m_Type(Rect), m_Box(0, 0, width, height) {}

vx_region::vx_region(const vx_rect& rect) : m_Type(Rect), m_Box(rect) {}

vx_region::vx_region(const vx_region& other)
    : m_Type(other.m_Type), m_Box(other.m_Box), m_Mask(other.m_Mask) {}

vx_region& vx_region::operator=(const vx_region& other) {
  m_Type = other.m_Type;
  m_Box = other.m_Box;
  m_Mask = other.m_Mask;
  return *this;
}

vx_region::~vx_region() {}

void vx_region::Reset(const vx_rect& rect) {
  m_Type = Rect;
  m_Box = rect;
  m_Mask.Release();
}

void vx_region::IntersectRect(const vx_rect& rect) {
  if (m_Type == Rect) {
    m_Box.Intersect(rect);
    return;
  }
  if (m_Type == MaskF) {
    IntersectMaskRect(rect, m_Box, m_Mask);
    return;
  }
  VX_ASSERT(0);
}

// The parameters are taken by value on purpose: IntersectRect passes m_Box and m_Mask, which are
// overwritten here while the arguments are still being read.
void vx_region::IntersectMaskRect(vx_rect rect, vx_rect mask_rect, vx_ref_tmpl<vx_dib> mask) {
  m_Type = MaskF;
  m_Box = rect;
  m_Box.Intersect(mask_rect);
  if (m_Box.IsEmpty()) {
    m_Type = Rect;
    return;
  }
  // The whole mask remains visible, so there is nothing to crop.
  if (m_Box == mask_rect) {
    m_Mask = mask;
    return;
  }
  const vx_dib* old_mask = mask.GetObject();
  m_Mask.Release();
  vx_dib* new_mask = m_Mask.New();
  const int width = m_Box.Width();
  const int height = m_Box.Height();
  if (!new_mask->Create(width, height, VX_DIB_8bppMask)) {
    // Without memory for the cropped mask nothing is left to draw through.
    m_Mask.Release();
    m_Type = Rect;
    m_Box = vx_rect();
    return;
  }
  for (int y = 0; y < height; y++) {
    // Offsets are relative to the mask's own corner: a mask at left 10 and a box at left 15 skip 5
    // bytes in each row.
    const uint8_t* src =
        old_mask->GetScanline(m_Box.top + y - mask_rect.top) + (m_Box.left - mask_rect.left);
    memcpy(new_mask->GetBuffer() + (size_t)y * new_mask->GetPitch(), src, (size_t)width);
  }
}

// left and top place the mask in the region's coordinates. A rectangle takes over the mask's
// visible part, while an existing mask is multiplied by the new one.
void vx_region::IntersectMaskF(int left, int top, vx_ref_tmpl<vx_dib> mask) {
  const vx_dib* mask_dib = mask.GetObject();
  VX_ASSERT(mask_dib->GetFormat() == VX_DIB_8bppMask);
  const vx_rect mask_rect(left, top, left + mask_dib->GetWidth(), top + mask_dib->GetHeight());
  if (m_Type == Rect) {
    IntersectMaskRect(m_Box, mask_rect, mask);
    return;
  }
  if (m_Type != MaskF) {
    VX_ASSERT(0);
    return;
  }
  vx_rect box = m_Box;
  box.Intersect(mask_rect);
  if (box.IsEmpty()) {
    m_Type = Rect;
    m_Mask.Release();
    m_Box = box;
    return;
  }
  vx_ref_tmpl<vx_dib> product;
  vx_dib* product_dib = product.New();
  const int width = box.Width();
  const int height = box.Height();
  if (!product_dib->Create(width, height, VX_DIB_8bppMask)) {
    m_Type = Rect;
    m_Mask.Release();
    m_Box = vx_rect();
    return;
  }
  const vx_dib* old_mask = m_Mask.GetObject();
  for (int y = 0; y < height; y++) {
    const uint8_t* old_row =
        old_mask->GetScanline(box.top + y - m_Box.top) + (box.left - m_Box.left);
    const uint8_t* given_row = mask_dib->GetScanline(box.top + y - top) + (box.left - left);
    uint8_t* out = product_dib->GetBuffer() + (size_t)y * product_dib->GetPitch();
    // Coverage multiplies with 255 as one: 128 and 128 give 64, and 255 leaves the other value
    // unchanged.
    for (int x = 0; x < width; x++) out[x] = (uint8_t)(old_row[x] * given_row[x] / 255);
  }
  // Box and mask are replaced only after the loop, which still reads the old mask relative to the
  // old box.
  m_Box = box;
  m_Mask = product;
}

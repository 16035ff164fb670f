/*
 * Blends source rows, one at a time, into a rectangle of a destination bitmap, optionally through
 * a clip mask and a constant alpha. Compose only records the target and options; SetInfo must
 * follow it to check the geometry, set up the pixel compositor and allocate row buffers. After
 * that, ComposeScanline takes each row and either blends it in place or, in vertical mode, passes
 * it to ComposeScanlineV, which treats it as a column. Both routes end in DoCompose, which merges
 * alpha into the clip and picks the blend routine for the source format.
 */
#include <string.h>

#include "vx/vx_bitmap_composer.h"
#include "vx/vx_memory.h"
#include "vx/vx_region.h"

// Starts not ready, so ComposeScanline ignores rows until SetInfo has succeeded.
vx_dib_compositor::vx_dib_compositor()
    : m_pBitmap(nullptr),
      m_pClipMask(nullptr),
      m_SrcFormat(VX_DIB_Invalid),
      m_DestLeft(0),
      m_DestTop(0),
      m_DestWidth(0),
      m_DestHeight(0),
      m_BitmapAlpha(255),
      m_MaskColor(0),
      m_bVertical(0),
      m_bFlipX(0),
      m_bFlipY(0),
      m_AlphaFlag(0),
      m_pIccTransform(nullptr),
      m_bRgbByteOrder(0),
      m_BlendType(VX_BLEND_NORMAL),
      m_bReady(false),
      m_pScanlineV(nullptr),
      m_pClipScanV(nullptr),
      m_pAddClipScan(nullptr),
      m_pScanlineAlphaV(nullptr) {}

// Only the working buffers are owned. The bitmap and clip mask are borrowed and left alone.
vx_dib_compositor::~vx_dib_compositor() {
  VX_FreeMemory(m_pScanlineV);
  VX_FreeMemory(m_pClipScanV);
  VX_FreeMemory(m_pAddClipScan);
  VX_FreeMemory(m_pScanlineAlphaV);
}

// Stores pointers without copying pixels, so the bitmap and mask must outlive the last
// ComposeScanline call. Nothing is validated here; SetInfo has to run after every Compose, since
// its checks and buffer sizes depend on these values.
void vx_dib_compositor::Compose(vx_dib* dest, const vx_dib* clip_mask, const vx_rect& clip_box,
                                int bitmap_alpha, uint32_t mask_color, const vx_rect& dest_rect,
                                int vertical, int flip_x, int flip_y, int rgb_byte_order,
                                int alpha_flag, void* icc_transform, int blend_type) {
  m_pBitmap = dest;
  m_pClipMask = clip_mask;
  m_ClipBox = clip_box;
  m_DestLeft = dest_rect.left;
  m_DestTop = dest_rect.top;
  m_DestWidth = dest_rect.Width();
  m_DestHeight = dest_rect.Height();
  m_BitmapAlpha = bitmap_alpha;
  m_MaskColor = mask_color;
  m_bVertical = vertical;
  m_bFlipX = flip_x;
  m_bFlipY = flip_y;
  m_AlphaFlag = alpha_flag;
  m_pIccTransform = icc_transform;
  m_bRgbByteOrder = rgb_byte_order;
  m_BlendType = blend_type;
}

// Reduces a region to a box and an optional mask. For a region without a mask, the box is stored
// but not read when rows are written, so rows cover all of dest_rect.
void vx_dib_compositor::Compose(vx_dib* dest, const vx_region* clip_rgn, int bitmap_alpha,
                                uint32_t mask_color, const vx_rect& dest_rect, int vertical,
                                int flip_x, int flip_y, int rgb_byte_order, int alpha_flag,
                                void* icc_transform, int blend_type) {
  const vx_dib* mask = nullptr;
  vx_rect box;
  if (clip_rgn) {
    box = clip_rgn->GetBox();
    if (clip_rgn->GetType() == vx_region::MaskF) mask = clip_rgn->GetMask().GetObject();
  }
  Compose(dest, mask, box, bitmap_alpha, mask_color, dest_rect, vertical, flip_x, flip_y,
          rgb_byte_order, alpha_flag, icc_transform, blend_type);
}

int vx_dib_compositor::SetInfo(int width, int height, VX_DibFormat format, uint32_t* palette) {
  // Cleared first so that any early return below leaves the object refusing rows.
  m_bReady = false;
  m_SrcFormat = format;
  if (!m_pBitmap || !m_pBitmap->GetBuffer() || m_DestWidth <= 0 || m_DestHeight <= 0) return 0;
  // Rows are written in place: a rectangle reaching outside the bitmap or
  // the clip mask, or rows shorter than the rectangle, would touch memory
  // that is not theirs.
  const vx_rect rect(m_DestLeft, m_DestTop, m_DestLeft + m_DestWidth, m_DestTop + m_DestHeight);
  if (!vx_rect(0, 0, m_pBitmap->GetWidth(), m_pBitmap->GetHeight()).Contains(rect)) return 0;
  if (m_pClipMask) {
    if (!m_pClipMask->GetBuffer() || m_pClipMask->GetFormat() != VX_DIB_8bppMask) return 0;
    // The mask's first pixel lies at the top left of the clip box. With the box at (10, 20) and a
    // 100 by 50 mask, the mask covers x 10 to 110 and y 20 to 70, and the destination rectangle
    // must fit inside that.
    const vx_rect mask_area(m_ClipBox.left, m_ClipBox.top, m_ClipBox.left + m_pClipMask->GetWidth(),
                            m_ClipBox.top + m_pClipMask->GetHeight());
    if (!mask_area.Contains(rect)) return 0;
  }
  // In vertical mode a source row runs down a destination column, so it needs one pixel per
  // destination row instead of one per column.
  if (width < (m_bVertical ? m_DestHeight : m_DestWidth)) return 0;
  // DoCompose turns a constant alpha below 255 into a clip row, so the compositor must expect
  // clipping even when there is no mask.
  const int clip = (m_pClipMask || m_BitmapAlpha < 255) ? 1 : 0;
  if (!m_Compositor.Init(m_pBitmap->GetFormat(), format, palette, m_MaskColor, m_BlendType, clip,
                         m_bRgbByteOrder, m_AlphaFlag, m_pIccTransform))
    return 0;
  const int bytes = m_pBitmap->GetBPP() / 8;
  if (m_bVertical) {
    // Holds one destination column laid out as a row. The check above guarantees that width is at
    // least m_DestHeight, so the column fits.
    m_pScanlineV = (uint8_t*)VX_AllocMemory((size_t)width * bytes + 4);
    m_pClipScanV = (uint8_t*)VX_AllocMemory((size_t)m_pBitmap->GetHeight());
    if (!m_pScanlineV || !m_pClipScanV) return 0;
    // The separate alpha column exists only if the bitmap has an alpha mask; ComposeScanlineV uses
    // this pointer as its test for one.
    if (m_pBitmap->GetAlphaMaskPtr()) {
      m_pScanlineAlphaV = (uint8_t*)VX_AllocMemory((size_t)width + 4);
      if (!m_pScanlineAlphaV) return 0;
    }
  }
  if (m_BitmapAlpha < 255) {
    // Sized for a full bitmap row, or a full column in vertical mode. The rectangle lies inside
    // the bitmap, so the count passed to DoCompose never exceeds it.
    m_pAddClipScan = (uint8_t*)VX_AllocMemory(
        (size_t)(m_bVertical ? m_pBitmap->GetHeight() : m_pBitmap->GetWidth()));
    if (!m_pAddClipScan) return 0;
  }
  m_bReady = true;
  return 1;
}

// Blends count contiguous pixels, whether they are a real row or a gathered column. Constant alpha
// is folded into the clip values, so the blend routines need no alpha parameter of their own: clip
// 200 with alpha 128 gives 200 * 128 / 255 = 100.
void vx_dib_compositor::DoCompose(uint8_t* dest_scan, const uint8_t* src_scan, int count,
                                  const uint8_t* clip_scan, const uint8_t* src_extra_alpha,
                                  uint8_t* dst_extra_alpha) {
  if (m_BitmapAlpha < 255) {
    if (clip_scan) {
      for (int i = 0; i < count; i++)
        m_pAddClipScan[i] = (uint8_t)(clip_scan[i] * m_BitmapAlpha / 255);
    } else {
      // Without a mask, every pixel gets the constant alpha as its clip value.
      memset(m_pAddClipScan, m_BitmapAlpha, (size_t)count);
    }
    clip_scan = m_pAddClipScan;
  }
  // Tested before the palette case, whose check looks only at the low byte of the format. Mask
  // bytes are coverage for the mask colour given to Init, so no source alpha is passed.
  if (m_SrcFormat == VX_DIB_8bppMask) {
    m_Compositor.CompositeByteMaskLine(dest_scan, src_scan, count, clip_scan, dst_extra_alpha);
  } else if ((m_SrcFormat & 0xFF) == 8) {
    m_Compositor.CompositePalBitmapLine(dest_scan, src_scan, 0, count, clip_scan, src_extra_alpha,
                                        dst_extra_alpha);
  } else if (m_SrcFormat & 0x400) {
    m_Compositor.CompositeCmykBitmapLine(dest_scan, src_scan, count, clip_scan, src_extra_alpha,
                                         dst_extra_alpha);
  } else {
    m_Compositor.CompositeRgbBitmapLine(dest_scan, src_scan, count, clip_scan, src_extra_alpha,
                                        dst_extra_alpha);
  }
}

// Lines count from the top of the destination rectangle, or from its left edge in vertical mode.
// The flip flags are read only in the vertical path.
void vx_dib_compositor::ComposeScanline(int line, const uint8_t* scanline,
                                        const uint8_t* scan_extra_alpha) {
  if (!m_bReady || !scanline) return;
  if (m_bVertical) {
    ComposeScanlineV(line, scanline, scan_extra_alpha);
    return;
  }
  // Lines outside the rectangle are dropped, which keeps the row addresses below within the area
  // SetInfo checked.
  if (line < 0 || line >= m_DestHeight) return;
  const int y = m_DestTop + line;
  const uint8_t* clip_scan = nullptr;
  if (m_pClipMask)
    clip_scan = m_pClipMask->GetBuffer() + (size_t)(y - m_ClipBox.top) * m_pClipMask->GetPitch() +
                (m_DestLeft - m_ClipBox.left);
  uint8_t* dest_scan =
      (uint8_t*)m_pBitmap->GetScanline(y) + (size_t)m_DestLeft * m_pBitmap->GetBPP() / 8;
  uint8_t* dest_alpha = nullptr;
  if (m_pBitmap->GetAlphaMaskPtr())
    dest_alpha = (uint8_t*)m_pBitmap->GetAlphaMaskPtr()->GetScanline(y) + m_DestLeft;
  DoCompose(dest_scan, scanline, m_DestWidth, clip_scan, scan_extra_alpha, dest_alpha);
}

// Blends one source row into one destination column. The blend routines work on contiguous pixels,
// so the column is gathered into a row buffer, blended there and written back.
void vx_dib_compositor::ComposeScanlineV(int line, const uint8_t* scanline,
                                         const uint8_t* scan_extra_alpha) {
  if (line < 0 || line >= m_DestWidth) return;
  const int bytes = m_pBitmap->GetBPP() / 8;
  // Formats under 8 bits per pixel have no whole byte to move per pixel, so nothing is drawn for
  // them.
  if (bytes == 0) return;
  const int x = m_bFlipX ? m_DestLeft + m_DestWidth - 1 - line : m_DestLeft + line;
  const uint32_t pitch = m_pBitmap->GetPitch();
  uint8_t* buffer = m_pBitmap->GetBuffer();
  vx_dib* alpha_mask = m_pBitmap->GetAlphaMaskPtr();
  // Maps a position in the gathered column to a bitmap row. With top 20, height 4 and a vertical
  // flip, position 0 is row 23 and position 3 is row 20.
  auto row_of = [&](int i) { return m_bFlipY ? m_DestTop + m_DestHeight - 1 - i : m_DestTop + i; };
  // The existing pixels have to be read first because blending combines them with the source.
  for (int i = 0; i < m_DestHeight; i++) {
    const int y = row_of(i);
    memcpy(m_pScanlineV + (size_t)i * bytes, buffer + (size_t)y * pitch + (size_t)x * bytes, bytes);
    if (m_pScanlineAlphaV)
      m_pScanlineAlphaV[i] = alpha_mask->GetBuffer()[(size_t)y * alpha_mask->GetPitch() + x];
  }
  const uint8_t* clip_scan = nullptr;
  if (m_pClipMask) {
    // The clip column is gathered through the same mapping, so each clip value stays paired with
    // its pixel when flipped.
    for (int i = 0; i < m_DestHeight; i++) {
      const int y = row_of(i);
      m_pClipScanV[i] =
          m_pClipMask->GetBuffer()[(size_t)(y - m_ClipBox.top) * m_pClipMask->GetPitch() +
                                   (x - m_ClipBox.left)];
    }
    clip_scan = m_pClipScanV;
  }
  DoCompose(m_pScanlineV, scanline, m_DestHeight, clip_scan, scan_extra_alpha, m_pScanlineAlphaV);
  // Writing back through the same mapping returns every pixel, and its alpha if there is any, to
  // the place it was read from.
  for (int i = 0; i < m_DestHeight; i++) {
    const int y = row_of(i);
    memcpy(buffer + (size_t)y * pitch + (size_t)x * bytes, m_pScanlineV + (size_t)i * bytes, bytes);
    if (m_pScanlineAlphaV)
      alpha_mask->GetBuffer()[(size_t)y * alpha_mask->GetPitch() + x] = m_pScanlineAlphaV[i];
  }
}

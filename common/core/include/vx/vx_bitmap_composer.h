// Receivers of bitmap rows: producers (the stretch engine, the image
// stretcher, the image transformer) deliver their output one row at a time
// to a vxi_scanline_compositor. vx_dib_storer builds a new bitmap from them.
#ifndef VX_BITMAP_COMPOSER_H
#define VX_BITMAP_COMPOSER_H

#include "vx/vx_blend.h"
#include "vx/vx_dib.h"
#include "vx/vx_scanline_compositor.h"
#include "vx/vx_system.h"

class vxi_scanline_compositor {
 public:
  virtual ~vxi_scanline_compositor() {}
  // Size, format and (for coverage rows with colours) the 256-entry palette
  // of the rows to come; 0 refuses them and no row may follow.
  virtual int SetInfo(int width, int height, VX_DibFormat format, uint32_t* palette) = 0;
  // Row `line` (0 .. height - 1, any order) and, for formats with a
  // separate alpha mask, its alpha bytes (else null).
  virtual void ComposeScanline(int line, const uint8_t* scanline,
                               const uint8_t* scan_extra_alpha) = 0;
};

// Composites the delivered rows into an existing bitmap at a rectangle,
// through an optional 8-bit clip mask, with a bitmap alpha. In vertical mode
// each delivered row becomes a column of the rectangle, which draws a
// quarter-turned image without turning the bitmap first.
class vx_region;

class vx_dib_compositor : public vxi_scanline_compositor, public vx_object {
 public:
  vx_dib_compositor();
  ~vx_dib_compositor() override;
  vx_dib_compositor(const vx_dib_compositor&) = delete;
  vx_dib_compositor& operator=(const vx_dib_compositor&) = delete;

  // Stores the setup; called once before the rows come. `clip_mask` is the
  // clip area's coverage (VX_DIB_8bppMask) whose pixel (0, 0) lies at the
  // top-left of `clip_box` in destination pixels, or null for no clip.
  // Vertical mode: the row index counts columns (from the right with
  // flip_x) and a row runs down the rectangle (up with flip_y).
  void Compose(vx_dib* dest, const vx_dib* clip_mask, const vx_rect& clip_box, int bitmap_alpha,
               uint32_t mask_color, const vx_rect& dest_rect, int vertical, int flip_x, int flip_y,
               int rgb_byte_order, int alpha_flag, void* icc_transform, int blend_type);
  // The same through a clip region (null: none): its mask clips when it is
  // of kind vx_region::MaskF; the region must outlive the rows.
  void Compose(vx_dib* dest, const vx_region* clip_rgn, int bitmap_alpha, uint32_t mask_color,
               const vx_rect& dest_rect, int vertical, int flip_x, int flip_y, int rgb_byte_order,
               int alpha_flag, void* icc_transform, int blend_type);

  // 0 when the row compositor refuses the formats, or when the rectangle
  // does not lie inside the destination (and the clip box), or the rows are
  // shorter than the rectangle: nothing may then be drawn.
  int SetInfo(int width, int height, VX_DibFormat format, uint32_t* palette) override;
  // Lines outside the rectangle are ignored.
  void ComposeScanline(int line, const uint8_t* scanline, const uint8_t* scan_extra_alpha) override;

 private:
  void ComposeScanlineV(int line, const uint8_t* scanline, const uint8_t* scan_extra_alpha);
  void DoCompose(uint8_t* dest_scan, const uint8_t* src_scan, int count, const uint8_t* clip_scan,
                 const uint8_t* src_extra_alpha, uint8_t* dst_extra_alpha);

  vx_dib* m_pBitmap;
  const vx_dib* m_pClipMask;
  vx_rect m_ClipBox;
  VX_DibFormat m_SrcFormat;
  int m_DestLeft;
  int m_DestTop;
  int m_DestWidth;
  int m_DestHeight;
  int m_BitmapAlpha;
  uint32_t m_MaskColor;
  vx_scanline_compositor m_Compositor;
  int m_bVertical;
  int m_bFlipX;
  int m_bFlipY;
  int m_AlphaFlag;
  void* m_pIccTransform;
  int m_bRgbByteOrder;
  int m_BlendType;
  bool m_bReady;
  uint8_t* m_pScanlineV;
  uint8_t* m_pClipScanV;
  uint8_t* m_pAddClipScan;
  uint8_t* m_pScanlineAlphaV;
};

// Collects the delivered rows into a new bitmap the caller takes with Detach.
class vx_dib_storer : public vxi_scanline_compositor, public vx_object {
 public:
  vx_dib_storer() : m_pBitmap(nullptr) {}
  ~vx_dib_storer() override;
  vx_dib_storer(const vx_dib_storer&) = delete;
  vx_dib_storer& operator=(const vx_dib_storer&) = delete;

  // Creates the bitmap (any bitmap held before is deleted); 0 when it
  // cannot be created, and then nothing is held.
  int SetInfo(int width, int height, VX_DibFormat format, uint32_t* palette) override;
  // Copies one row (the bitmap's pitch bytes) and its alpha bytes; rows
  // outside the bitmap and null rows are ignored.
  void ComposeScanline(int line, const uint8_t* scanline, const uint8_t* scan_extra_alpha) override;

  // The bitmap built so far, still held.
  vx_dib* GetBitmap() const { return m_pBitmap; }
  // Hands the bitmap to the caller and forgets it.
  vx_dib* Detach();
  // Deletes the held bitmap and holds `bitmap` instead.
  void Replace(vx_dib* bitmap);

 private:
  vx_dib* m_pBitmap;
};

#endif  // VX_BITMAP_COMPOSER_H

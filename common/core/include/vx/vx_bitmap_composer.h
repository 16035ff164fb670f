// Receivers of bitmap rows: producers (the stretch engine, the image
// stretcher, the image transformer) deliver their output one row at a time
// to a vxi_scanline_compositor. vx_dib_storer builds a new bitmap from them.
#ifndef VX_BITMAP_COMPOSER_H
#define VX_BITMAP_COMPOSER_H

#include "vx/vx_dib.h"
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

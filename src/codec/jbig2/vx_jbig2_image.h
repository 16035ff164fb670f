// Bi-level bitmap of the JBIG2 decoder: pages, regions, symbols and bit
// planes. Pixel (x, y) is bit 7 - x % 8 of byte y * stride + x / 8; 1 is
// black. Positions outside the bitmap read as 0 and are never written.
#ifndef VX_JBIG2_IMAGE_H
#define VX_JBIG2_IMAGE_H

#include "vx/vx_memory.h"
#include "vx/vx_system.h"

// Combination operators of region and symbol composition.
enum VX_JBIG2_COMPOSE_OP : int {
  VX_JBIG2_COMPOSE_OR = 0,
  VX_JBIG2_COMPOSE_AND = 1,
  VX_JBIG2_COMPOSE_XOR = 2,
  VX_JBIG2_COMPOSE_XNOR = 3,
  VX_JBIG2_COMPOSE_REPLACE = 4,
};

class vx_jbig2_image : public vx_object {
 public:
  // A zeroed bitmap with its own store, rows padded to 32-bit units. It gets
  // no store when a size is not positive or the bitmap is larger than the
  // decoder's pixel budget (VX_JBIG2_MAX_PIXELS); such a bitmap reads as 0
  // and ignores writes.
  vx_jbig2_image(int width, int height);
  // Wraps a caller's store of `stride` x `height` bytes; never freed here.
  vx_jbig2_image(int width, int height, int stride, VX_BYTE* pixels);
  // Deep copy (a copy of a bitmap without store has none either).
  vx_jbig2_image(const vx_jbig2_image& other);
  ~vx_jbig2_image();
  vx_jbig2_image& operator=(const vx_jbig2_image&) = delete;

  int GetWidth() const { return m_nWidth; }
  int GetHeight() const { return m_nHeight; }
  int GetStride() const { return m_nStride; }
  VX_BYTE* GetBuffer() const { return m_pData; }
  bool HasStore() const { return m_pData != nullptr; }
  // Start of row `y`; the caller keeps y inside the bitmap.
  VX_BYTE* GetLine(int y) const { return m_pData + (size_t)y * m_nStride; }

  int GetPixel(int x, int y) const;
  // 1 when written, 0 when outside or without store.
  int SetPixel(int x, int y, int value);
  // Copies row `src_row` onto `dest_row`; a source row outside the bitmap
  // clears the destination row.
  void CopyLine(int dest_row, int src_row);
  // All pixels 0 or all 1.
  void Fill(bool value);
  // Grows or shrinks to `height` rows; added rows take `value`. False (and
  // nothing changed) when the new size is beyond the pixel budget or memory
  // runs out.
  bool Expand(int height, bool value);
  // New bitmap of width x height holding this bitmap's pixels from (x, y);
  // pixels outside this bitmap are 0. Null when the size is unusable.
  vx_jbig2_image* SubImage(int x, int y, int width, int height) const;
  // Combines this bitmap into `dest` with its top-left corner at (x, y).
  // False when nothing was composed.
  bool ComposeTo(vx_jbig2_image* dest, int x, int y, int op) const;
  bool ComposeFrom(int x, int y, const vx_jbig2_image* src, int op);

  // Eight pixels of row `y` starting at column `x` (the first in the most
  // significant bit); pixels outside the bitmap give 0 bits.
  VX_BYTE GetByteAt(int x, int y) const;

 private:
  int m_nWidth = 0;
  int m_nHeight = 0;
  int m_nStride = 0;
  VX_BYTE* m_pData = nullptr;
  bool m_bOwnsData = false;
};

#endif  // VX_JBIG2_IMAGE_H

// JBIG2 bitmaps: pixel access, growing, cutting out and composition.
#include "vx_jbig2_image.h"

#include <string.h>

#include "vx_jbig2_limits.h"

// Stores bi-level bitmaps as packed rows and combines them with clipping at every edge. A bitmap
// whose store was refused or could not be allocated keeps its dimensions but has a null data
// pointer, which the pixel methods test before touching memory. Cutting out and composing both
// fetch source pixels through GetByteAt, which aligns eight pixels from any column and blanks
// those outside. Padding bits in a row may therefore hold anything without affecting these
// results. Only bitmaps that own their store free it or change height.
vx_jbig2_image::vx_jbig2_image(int width, int height) : m_nWidth(width), m_nHeight(height) {
  if (!VX_Jbig2SizeOk(width, height)) return;
  // Rounds up to whole 32-bit units: width 32 takes 4 bytes, width 33 takes 8.
  m_nStride = ((width + 31) / 32) * 4;
  m_pData = (VX_BYTE*)VX_AllocMemoryArray((size_t)m_nStride, (size_t)height);
  if (!m_pData) return;
  memset(m_pData, 0, (size_t)m_nStride * height);
  m_bOwnsData = true;
}

vx_jbig2_image::vx_jbig2_image(int width, int height, int stride, VX_BYTE* pixels)
    : m_nWidth(width), m_nHeight(height), m_nStride(stride) {
  // A store too narrow for its width is not used at all.
  if (width > 0 && height > 0 && stride > 0 && (VX_INT64)stride * 8 >= width) m_pData = pixels;
}

vx_jbig2_image::vx_jbig2_image(const vx_jbig2_image& other)
    : m_nWidth(other.m_nWidth), m_nHeight(other.m_nHeight), m_nStride(other.m_nStride) {
  // The copy owns its pixels even when the source wraps a caller's store. If allocation fails, it
  // keeps the dimensions but has no store.
  if (!other.m_pData) return;
  m_pData = (VX_BYTE*)VX_AllocMemoryArray((size_t)m_nStride, (size_t)m_nHeight);
  if (!m_pData) return;
  memcpy(m_pData, other.m_pData, (size_t)m_nStride * m_nHeight);
  m_bOwnsData = true;
}

vx_jbig2_image::~vx_jbig2_image() {
  if (m_bOwnsData) VX_FreeMemory(m_pData);
}

int vx_jbig2_image::GetPixel(int x, int y) const {
  if (!m_pData || x < 0 || x >= m_nWidth || y < 0 || y >= m_nHeight) return 0;
  // The leftmost pixel is the top bit: x = 10 reads byte 1 shifted right by 5.
  return (m_pData[(size_t)y * m_nStride + (x >> 3)] >> (7 - (x & 7))) & 1;
}

int vx_jbig2_image::SetPixel(int x, int y, int value) {
  if (!m_pData || x < 0 || x >= m_nWidth || y < 0 || y >= m_nHeight) return 0;
  VX_BYTE& b = m_pData[(size_t)y * m_nStride + (x >> 3)];
  const VX_BYTE bit = (VX_BYTE)(0x80 >> (x & 7));
  b = value ? (VX_BYTE)(b | bit) : (VX_BYTE)(b & ~bit);
  return 1;
}

void vx_jbig2_image::CopyLine(int dest_row, int src_row) {
  if (!m_pData || dest_row < 0 || dest_row >= m_nHeight) return;
  // An equal source and destination row is left alone, as memcpy must not be given overlapping
  // memory.
  if (src_row < 0 || src_row >= m_nHeight) {
    memset(GetLine(dest_row), 0, m_nStride);
  } else if (src_row != dest_row) {
    memcpy(GetLine(dest_row), GetLine(src_row), m_nStride);
  }
}

void vx_jbig2_image::Fill(bool value) {
  // Sets the padding bits of each row too; GetByteAt masks them out again.
  if (m_pData) memset(m_pData, value ? 0xFF : 0x00, (size_t)m_nStride * m_nHeight);
}

bool vx_jbig2_image::Expand(int height, bool value) {
  // A wrapped store belongs to the caller and must not be reallocated.
  if (!m_pData || !m_bOwnsData) return false;
  if (!VX_Jbig2SizeOk(m_nWidth, height)) return false;
  if (height == m_nHeight) return true;
  VX_BYTE* p = (VX_BYTE*)VX_ReallocMemory(m_pData, (size_t)m_nStride * height);
  if (!p) return false;
  // Replaced only after the null test, so a failed call keeps the old store and height.
  m_pData = p;
  if (height > m_nHeight) {
    memset(m_pData + (size_t)m_nStride * m_nHeight, value ? 0xFF : 0x00,
           (size_t)m_nStride * (height - m_nHeight));
  }
  m_nHeight = height;
  return true;
}

VX_BYTE vx_jbig2_image::GetByteAt(int x, int y) const {
  // At x = -8 or less, all eight columns lie left of the bitmap. Past this test, a negative x
  // shifts by 1 to 7 only.
  if (!m_pData || y < 0 || y >= m_nHeight || x >= m_nWidth || x <= -8) return 0;
  const VX_BYTE* row = GetLine(y);
  unsigned v;
  if (x >= 0) {
    const int i = x >> 3, sh = x & 7;
    v = (unsigned)row[i] << sh;
    // The next byte is read only if its first column is inside the width. With width 16 and x = 12
    // it would be column 16, beyond the row's pixels, so it is left out.
    if (sh && ((i + 1) << 3) < m_nWidth) v |= row[i + 1] >> (8 - sh);
  } else {
    v = row[0] >> (-x);
  }
  // Clear the columns beyond the width (padding bits have no meaning).
  const int valid = m_nWidth - x;
  // With width 10 and x = 8, two columns are valid; 0xFF00 >> 2 has the low byte 0xC0, which keeps
  // just those two.
  if (valid < 8) v &= 0xFF00u >> valid;
  return (VX_BYTE)v;
}

vx_jbig2_image* vx_jbig2_image::SubImage(int x, int y, int width, int height) const {
  vx_jbig2_image* out = new vx_jbig2_image(width, height);
  if (!out->m_pData) {
    delete out;
    return nullptr;
  }
  // A source without store reads as 0, so the zeroed bitmap is already the result.
  if (!m_pData) return out;
  const int bytes = (width + 7) / 8;
  for (int row = 0; row < height; row++) {
    const VX_INT64 sy = (VX_INT64)y + row;
    if (sy < 0 || sy >= m_nHeight) continue;
    VX_BYTE* dst = out->GetLine(row);
    for (int i = 0; i < bytes; i++) {
      // Computed in 64 bits because x + 8 * i could overflow an int; the test below then makes the
      // cast safe.
      const VX_INT64 sx = (VX_INT64)x + 8 * (VX_INT64)i;
      if (sx >= m_nWidth || sx <= -8) continue;
      dst[i] = GetByteAt((int)sx, (int)sy);
    }
    // Keep the padding of the new bitmap clear.
    if (width & 7) dst[bytes - 1] &= (VX_BYTE)(0xFF00 >> (width & 7));
  }
  return out;
}

bool vx_jbig2_image::ComposeTo(vx_jbig2_image* dest, int x, int y, int op) const {
  if (!dest) return false;
  return dest->ComposeFrom(x, y, this, op);
}

bool vx_jbig2_image::ComposeFrom(int x, int y, const vx_jbig2_image* src, int op) {
  if (!src || !src->m_pData || !m_pData) return false;
  // Has to come before the int negations and subtractions below, which extreme offsets would
  // overflow.
  if (x < -kJbig2MaxOffset || x > kJbig2MaxOffset || y < -kJbig2MaxOffset || y > kJbig2MaxOffset) {
    return false;
  }
  const int sy0 = y < 0 ? -y : 0;
  // Clips the source to rows [sy0, sy1) and columns [sx0, sx1) that land inside this bitmap. A
  // 20-pixel-wide source at x = -5 on a 100-pixel-wide bitmap uses source columns 5 to 19, for
  // destination columns 0 to 14.
  const int sy1 = src->m_nHeight < m_nHeight - y ? src->m_nHeight : m_nHeight - y;
  const int sx0 = x < 0 ? -x : 0;
  const int sx1 = src->m_nWidth < m_nWidth - x ? src->m_nWidth : m_nWidth - x;
  if (sy0 >= sy1 || sx0 >= sx1) return false;
  if (op < VX_JBIG2_COMPOSE_OR || op > VX_JBIG2_COMPOSE_REPLACE) return true;
  // Destination columns [dx0, dx1), worked a byte at a time under masks.
  const int dx0 = x + sx0, dx1 = x + sx1;
  const int b0 = dx0 >> 3, b1 = (dx1 - 1) >> 3;
  for (int sy = sy0; sy < sy1; sy++) {
    VX_BYTE* drow = GetLine(y + sy);
    for (int b = b0; b <= b1; b++) {
      // Set bits mark the columns to change. For destination columns 0 to 14, byte 0 gets 0xFF and
      // byte 1 gets 0xFE. When both ends fall in one byte, both cuts apply.
      unsigned m = 0xFF;
      if (b == b0) m &= 0xFFu >> (dx0 & 7);
      if (b == b1) m &= (0xFF00u >> (((dx1 - 1) & 7) + 1)) & 0xFF;
      // The source column under this byte's first pixel may be negative or past the end; such
      // pixels read as 0 and the mask excludes them.
      const unsigned s = src->GetByteAt(b * 8 - x, sy);
      const unsigned d = drow[b];
      unsigned r;
      switch (op) {
        case VX_JBIG2_COMPOSE_OR:
          r = d | s;
          break;
        case VX_JBIG2_COMPOSE_AND:
          r = d & s;
          break;
        case VX_JBIG2_COMPOSE_XOR:
          r = d ^ s;
          break;
        case VX_JBIG2_COMPOSE_XNOR:
          // The inversion also sets bits above the low eight, which the mask removes on storing.
          r = ~(d ^ s);
          break;
        default:
          r = s;
          break;
      }
      drow[b] = (VX_BYTE)((d & ~m) | (r & m));
    }
  }
  return true;
}

/*
 * Collects scan lines into a bitmap it owns. SetInfo must succeed before ComposeScanline has
 * anywhere to write, and Detach hands the finished bitmap over.
 */
#include <string.h>

#include "vx/vx_bitmap_composer.h"

vx_dib_storer::~vx_dib_storer() { delete m_pBitmap; }

int vx_dib_storer::SetInfo(int width, int height, VX_DibFormat format, uint32_t* palette) {
  // A second call must not leak the first bitmap.
  Replace(nullptr);
  vx_dib* bitmap = new vx_dib;
  if (!bitmap->Create(width, height, format)) {
    delete bitmap;
    return 0;
  }
  // The caller's palette must have 256 entries whatever the format.
  if (palette) bitmap->CopyPalette(palette, 256);
  m_pBitmap = bitmap;
  return 1;
}

void vx_dib_storer::ComposeScanline(int line, const uint8_t* scanline,
                                    const uint8_t* scan_extra_alpha) {
  if (!m_pBitmap || !scanline) return;
  uint8_t* row = (uint8_t*)m_pBitmap->GetScanline(line);
  if (!row) return;
  // The whole pitch is copied, padding included, so the caller's line must be at least that long.
  memcpy(row, scanline, m_pBitmap->GetPitch());
  vx_dib* mask = m_pBitmap->GetAlphaMaskPtr();
  if (!mask || !scan_extra_alpha) return;
  uint8_t* alpha_row = (uint8_t*)mask->GetScanline(line);
  if (alpha_row) memcpy(alpha_row, scan_extra_alpha, mask->GetPitch());
}

// Ownership passes to the caller, who must delete the bitmap; the storer is empty afterwards.
vx_dib* vx_dib_storer::Detach() {
  vx_dib* bitmap = m_pBitmap;
  m_pBitmap = nullptr;
  return bitmap;
}

void vx_dib_storer::Replace(vx_dib* bitmap) {
  // Storing the bitmap already held must not delete it.
  if (bitmap != m_pBitmap) delete m_pBitmap;
  m_pBitmap = bitmap;
}

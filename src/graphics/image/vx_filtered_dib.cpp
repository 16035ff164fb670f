/*
 * Presents a source through a per-row conversion supplied by the Translate methods. LoadSrc fixes
 * the output format, size and row buffer; after that, rows are fetched from the source and
 * converted on request, so no full converted image is kept.
 */
#include "vx/vx_filtered_dib.h"

#include <string.h>

#include "vx/vx_memory.h"

vx_filtered_dib::vx_filtered_dib()
    : m_pSrc(nullptr),
      m_bAutoDropSrc(0),
      m_pScanline(nullptr),
      m_pDownSamples(nullptr),
      m_DownSampleBytes(0) {}

vx_filtered_dib::~vx_filtered_dib() {
  if (m_bAutoDropSrc) delete m_pSrc;
  VX_FreeMemory(m_pScanline);
  VX_FreeMemory(m_pDownSamples);
}

void vx_filtered_dib::LoadSrc(const vx_dib_source* src, int auto_delete) {
  m_pSrc = src;
  m_bAutoDropSrc = auto_delete;
  if (!src) return;
  const VX_DibFormat format = GetDestFormat();
  // Rows are padded to four bytes: 5 pixels of 24 bits give (120 + 31) / 32 * 4 = 16. The 64-bit
  // product keeps wide sources from overflowing before the range check.
  const int64_t pitch = ((int64_t)src->GetWidth() * (format & 0xFF) + 31) / 32 * 4;
  if (pitch <= 0 || pitch > 0x7FFFFFFF) return;
  m_pScanline = (uint8_t*)VX_AllocMemory((size_t)pitch);
  // Without the row buffer the size is not set, and both row methods below test that pointer
  // first.
  if (!m_pScanline) return;
  m_Width = src->GetWidth();
  m_Height = src->GetHeight();
  m_bpp = format & 0xFF;
  m_AlphaFlag = format >> 8;
  m_Pitch = (uint32_t)pitch;
  m_pPalette = GetDestPalette();
}

const uint8_t* vx_filtered_dib::GetScanline(int line) const {
  if (!m_pScanline || line < 0 || line >= m_Height) return nullptr;
  const uint8_t* row = m_pSrc->GetScanline(line);
  if (!row) return nullptr;
  // One buffer serves all rows, so a returned row is valid only until the next call.
  TranslateScanline(m_pScanline, row);
  return m_pScanline;
}

void vx_filtered_dib::DownSampleScanline(int line, uint8_t* dest, int dest_bpp, int dest_width,
                                         int flip_x, int clip_left, int clip_width) const {
  if (!m_pScanline || !dest || clip_width <= 0) return;
  // A down-sampled pixel takes at most four bytes.
  const size_t bytes = (size_t)clip_width * 4 + 4;
  if (bytes > m_DownSampleBytes) {
    VX_FreeMemory(m_pDownSamples);
    m_pDownSamples = (uint8_t*)VX_AllocMemory(bytes);
    // A failed allocation records size 0, so the next call tries again instead of using a null
    // buffer.
    m_DownSampleBytes = m_pDownSamples ? bytes : 0;
    if (!m_pDownSamples) return;
    memset(m_pDownSamples, 0, bytes);
  }
  m_pSrc->DownSampleScanline(line, m_pDownSamples, dest_bpp, dest_width, flip_x, clip_left,
                             clip_width);
  TranslateDownSamples(dest, m_pDownSamples, clip_width, dest_bpp);
}

/*
 * Scales a source to a signed destination size and feeds the clipped rows to a scan line
 * compositor. Start chooses between a filtering engine and quick row sampling, announces the
 * output through SetInfo and finishes small sources at once. For larger ones it returns 1, and the
 * caller repeats Continue until it returns 0. The source and compositor are kept as plain
 * pointers, so both must outlive that loop.
 */
#include "vx/vx_image_stretcher.h"

#include <string.h>
#include <cstdlib>

#include "vx/vx_graphstate.h"
#include "vx/vx_memory.h"
#include "vx/vx_pause.h"

namespace {

// Sources up to this many pixels are finished inside Start.
const int64_t kMaxOneShotPixels = 999999;

// Sources of more pixels than this, shrunk to less than a sixteenth of
// their area, are sampled row by row rather than filtered: filtering reads
// and weighs every source pixel, seconds for a 65535-pixel-square image
// drawn on a few hundred pixels, while sampling reads only the rows the
// destination shows.
const int64_t kMaxFilteredPixels = (int64_t)1 << 26;

// Scan lines beyond this many bytes are refused.
const int64_t kMaxScanlineBytes = 0x20000000;

inline int64_t Pitch4(int64_t bytes) { return (bytes + 3) / 4 * 4; }

}  // namespace

// Scaling mixes pixels, so the output needs room for values in between. 1-bit sources widen to 8
// bits, and 8-bit sources with a palette widen to full colour, since a mean of two palette indices
// is not a mean of their colours.
VX_DibFormat vx_image_stretcher::GetStretchedFormat(const vx_dib_source* source) {
  const VX_DibFormat format = source->GetFormat();
  const bool palette = source->GetPalette() != nullptr;
  switch (format) {
    case VX_DIB_1bppIndexed:
      return VX_DIB_8bppIndexed;
    case VX_DIB_8bppIndexed:
      return palette ? VX_DIB_Rgb : VX_DIB_8bppIndexed;
    case VX_DIB_1bppMask:
      return VX_DIB_8bppMask;
    case VX_DIB_8bppIndexedAlpha:
      return palette ? VX_DIB_RgbAlpha : VX_DIB_8bppIndexedAlpha;
    case VX_DIB_1bppCmykIndexed:
      return VX_DIB_8bppCmykIndexed;
    case VX_DIB_8bppCmykIndexed:
      return palette ? VX_DIB_Cmyk : VX_DIB_8bppCmykIndexed;
    case VX_DIB_8bppCmykIndexedAlpha:
      return palette ? VX_DIB_Cmyka : VX_DIB_8bppCmykIndexedAlpha;
    default:
      return format;
  }
}

vx_image_stretcher::vx_image_stretcher()
    : m_pDest(nullptr),
      m_pSource(nullptr),
      m_pStretchEngine(nullptr),
      m_Flags(0),
      m_bFlipX(0),
      m_bFlipY(0),
      m_DestWidth(0),
      m_DestHeight(0),
      m_LineIndex(0),
      m_DestBPP(0),
      m_pScanline(nullptr),
      m_pMaskScanline(nullptr),
      m_DestFormat(VX_DIB_Invalid) {}

vx_image_stretcher::~vx_image_stretcher() {
  VX_FreeMemory(m_pScanline);
  VX_FreeMemory(m_pMaskScanline);
  delete m_pStretchEngine;
}

// Returns 1 when Continue must be called, and 0 both when the work is done and when it was
// refused. Negative sizes mirror the image, while `clip` is measured in unsigned destination
// pixels.
int vx_image_stretcher::Start(vxi_scanline_compositor* compositor, const vx_dib_source* source,
                              int dest_width, int dest_height, const vx_rect& clip,
                              unsigned int flags) {
  if (!compositor || !source || source->GetWidth() <= 0 || source->GetHeight() <= 0) return 0;
  // |INT_MIN| has no int value.
  if (dest_width == INT32_MIN || dest_height == INT32_MIN) return 0;
  m_DestFormat = GetStretchedFormat(source);
  m_DestBPP = m_DestFormat & 0xFF;
  m_pDest = compositor;
  m_pSource = source;
  m_DestWidth = dest_width;
  m_DestHeight = dest_height;
  m_ClipRect = clip;
  // Rows outside the destination do not exist; a clip reaching beyond it
  // would index past the source.
  m_ClipRect.Intersect(0, 0, dest_width < 0 ? -dest_width : dest_width,
                       dest_height < 0 ? -dest_height : dest_height);
  if (m_ClipRect.IsEmpty()) return 0;
  const int64_t src_pixels = (int64_t)source->GetWidth() * source->GetHeight();
  const int64_t dest_pixels = std::abs((int64_t)dest_width) * std::abs((int64_t)dest_height);
  // A 10000 x 10000 source has 100000000 pixels, and a sixteenth is 6250000: a 2000 x 2000
  // destination is sampled, a 3000 x 3000 one is filtered.
  if (src_pixels > kMaxFilteredPixels && src_pixels / 16 > dest_pixels) flags |= VX_DIB_QUICK;
  // Stored after the flag may have been added, because Continue uses it to pick the same path as
  // Start.
  m_Flags = flags;
  const VX_DibFormat src_format = source->GetFormat();
  uint32_t palette[256];
  uint32_t* info_palette = nullptr;
  // A 1-bit source becomes 8-bit levels, so its two colours are spread into a ramp of 256: level 0
  // is entry 0 and level 255 is entry 1. With r0 = 0 and r1 = 200, level 128 gives 200 * 128 / 255
  // = 100.
  if ((src_format == VX_DIB_1bppCmykIndexed || src_format == VX_DIB_1bppIndexed) &&
      source->GetPalette()) {
    const uint32_t c0 = source->GetPaletteEntry(0), c1 = source->GetPaletteEntry(1);
    int a0, b0, g0, r0, a1, b1, g1, r1;
    const bool cmyk = src_format == VX_DIB_1bppCmykIndexed;
    // The four variables merely carry components here; for CMYK they are packed again in the order
    // they were unpacked.
    if (cmyk) {
      vx_cmyk_decode(c0, a0, r0, g0, b0);
      vx_cmyk_decode(c1, a1, r1, g1, b1);
    } else {
      vx_argb_decode(c0, a0, r0, g0, b0);
      vx_argb_decode(c1, a1, r1, g1, b1);
    }
    for (int i = 0; i < 256; i++) {
      const int a = a0 + (a1 - a0) * i / 255, r = r0 + (r1 - r0) * i / 255;
      const int g = g0 + (g1 - g0) * i / 255, b = b0 + (b1 - b0) * i / 255;
      palette[i] = cmyk ? vx_cmyk_encode(a, r, g, b) : vx_argb_encode(a, r, g, b);
    }
    info_palette = palette;
  }
  // The compositor is told the clipped size, so row 0 is the first row of the clip. The ramp lives
  // on this stack frame, so SetInfo must copy whatever it keeps.
  if (!m_pDest->SetInfo(m_ClipRect.Width(), m_ClipRect.Height(), m_DestFormat, info_palette))
    return 0;
  if (flags & VX_DIB_QUICK) return StartQuickStretch();
  return StartStretch();
}

int vx_image_stretcher::Continue(vxi_pause* pause) {
  if (m_Flags & VX_DIB_QUICK) return ContinueQuickStretch(pause);
  return ContinueStretch(pause);
}

int vx_image_stretcher::StartStretch() {
  m_pStretchEngine = new vx_stretch_engine(m_pDest, m_DestFormat, m_DestWidth, m_DestHeight,
                                           m_ClipRect, m_pSource, (int)m_Flags);
  // A failed start leaves the engine idle: nothing is drawn.
  m_pStretchEngine->StartStretchHorz();
  // Large sources are left to Continue, where the caller can pause; small ones run to the end here
  // without a pause.
  if ((int64_t)m_pSource->GetWidth() * m_pSource->GetHeight() > kMaxOneShotPixels) return 1;
  m_pStretchEngine->Continue(nullptr);
  return 0;
}

int vx_image_stretcher::ContinueStretch(vxi_pause* pause) {
  if (!m_pStretchEngine) return 0;
  return m_pStretchEngine->Continue(pause);
}

int vx_image_stretcher::StartQuickStretch() {
  // The signs become flip flags and the sizes turn positive, as the row arithmetic in
  // ContinueQuickStretch divides by the height.
  m_bFlipX = m_bFlipY = 0;
  if (m_DestWidth < 0) {
    m_bFlipX = 1;
    m_DestWidth = -m_DestWidth;
  }
  if (m_DestHeight < 0) {
    m_bFlipY = 1;
    m_DestHeight = -m_DestHeight;
  }
  m_LineIndex = 0;
  // For 5 pixels of 24 bits, (120 + 7) / 8 = 15 bytes, padded to 16. An oversized or failed buffer
  // stays null, and ContinueQuickStretch then draws nothing.
  const int64_t pitch = Pitch4(((int64_t)m_ClipRect.Width() * m_DestBPP + 7) / 8);
  if (pitch <= kMaxScanlineBytes) {
    m_pScanline = (uint8_t*)VX_AllocMemory((size_t)pitch);
    if (m_pScanline) memset(m_pScanline, 0, (size_t)pitch);
  }
  if (m_pSource->GetAlphaMaskPtr()) {
    // The mask line takes one byte per pixel. If it cannot be allocated, the colours are still
    // drawn, without extra alpha.
    const int64_t mask_pitch = Pitch4(m_ClipRect.Width());
    if (mask_pitch <= kMaxScanlineBytes) {
      m_pMaskScanline = (uint8_t*)VX_AllocMemory((size_t)mask_pitch);
      if (m_pMaskScanline) memset(m_pMaskScanline, 0, (size_t)mask_pitch);
    }
  }
  if ((int64_t)m_pSource->GetWidth() * m_pSource->GetHeight() > kMaxOneShotPixels) return 1;
  ContinueQuickStretch(nullptr);
  return 0;
}

int vx_image_stretcher::ContinueQuickStretch(vxi_pause* pause) {
  if (!m_pScanline) return 0;
  const int rows = m_ClipRect.Height();
  const int src_height = m_pSource->GetHeight();
  const vx_dib* mask = m_pSource->GetAlphaMaskPtr();
  // The row counter is a member, so a paused stretch resumes where it stopped.
  for (; m_LineIndex < rows; m_LineIndex++) {
    int dest_row;
    int64_t src_row;
    // A vertical flip fills the destination from the bottom up so that source rows are still
    // requested in increasing order. With 10 rows unclipped from 100, the first pass writes row 9
    // from source row 0, the next row 8 from source row 10.
    if (m_bFlipY) {
      dest_row = rows - 1 - m_LineIndex;
      src_row =
          ((int64_t)m_DestHeight - 1 - (m_ClipRect.top + dest_row)) * src_height / m_DestHeight;
    } else {
      dest_row = m_LineIndex;
      // The clip's offset is added before scaling: with top = 10, 100 source rows and a height of
      // 50, the first row comes from 10 * 100 / 50 = 20. The product is 64-bit because it can
      // exceed an int.
      src_row = ((int64_t)m_ClipRect.top + dest_row) * src_height / m_DestHeight;
    }
    // On a pause the counter has not moved, so the next call asks for this same row again.
    if (m_pSource->SkipToScanline((int)src_row, pause)) return 1;
    m_pSource->DownSampleScanline((int)src_row, m_pScanline, m_DestBPP, m_DestWidth, m_bFlipX,
                                  m_ClipRect.left, m_ClipRect.Width());
    if (m_pMaskScanline && mask)
      mask->DownSampleScanline((int)src_row, m_pMaskScanline, 1, m_DestWidth, m_bFlipX,
                               m_ClipRect.left, m_ClipRect.Width());
    m_pDest->ComposeScanline(dest_row, m_pScanline,
                             m_pMaskScanline && mask ? m_pMaskScanline : nullptr);
  }
  return 0;
}

// Carries a clip from the turned image back to the unturned stretch: its vertical range becomes
// the horizontal one and the other way round. `width` and `height` are those of the turned image.
vx_rect VX_SwapClipBox(vx_rect& clip, int width, int height, int flip_x, int flip_y) {
  vx_rect rect;
  if (flip_y) {
    rect.left = height - clip.top;
    rect.right = height - clip.bottom;
  } else {
    rect.left = clip.top;
    rect.right = clip.bottom;
  }
  if (flip_x) {
    rect.top = width - clip.left;
    rect.bottom = width - clip.right;
  } else {
    rect.top = clip.left;
    rect.bottom = clip.right;
  }
  // Mirroring reverses the edges: with height 80, top 20 and bottom 60 give left 60 and right 20,
  // which are put back in order as 20 to 60.
  rect.Normalize();
  return rect;
}

/*
 * Scales a source bitmap to a destination size in two passes and hands the finished rows to a
 * compositor. The constructor fixes the filter, the source area needed and the per-pixel method;
 * StartStretchHorz then allocates the buffers and builds the column weights. Continue drives the
 * rest: HorzRow resamples source rows across into m_pInterBuf, and StretchVert blends those rows
 * down into destination rows. Weights are 16.16 fixed point, so 65536 is one. With alpha, the
 * first pass stores colours already multiplied by it and the second divides it out again.
 */
#include "vx/vx_stretch_engine.h"

#include <math.h>
#include <string.h>

#include <algorithm>

#include "vx/vx_memory.h"
#include "vx/vx_pause.h"

namespace {

// Rows of intermediate pixels beyond this many bytes are refused.
const int64_t kMaxInterBytes = 0x20000000;

// Bytes per row, rounded up to a multiple of four: 5 pixels of 24 bits are 120 bits, which gives
// 16 bytes. The 64-bit arithmetic keeps wide rows from overflowing.
inline int64_t Pitch(int64_t bits, int64_t width) { return (bits * width + 31) / 32 * 4; }

// A 16.16 sum as a byte; sums that overshoot (cubic lobes, rounded
// weights) saturate instead of wrapping.
inline uint8_t Byte(int sum) {
  return (uint8_t)(sum <= 0 ? 0 : (sum >= 0xFF0000 ? 255 : sum >> 16));
}

// Cubic weights can be negative, so a sum may leave the range 0..255 in 16.16; it is limited
// before the rounding term is added.
inline int ClampColor(int v, bool bicubic) {
  return bicubic ? std::max(0, std::min(v, 0xFF0000)) : v;
}

// The same limit for a sum of weights, where 0x10000 is full coverage. Callers multiply the result
// by 255, which then tops out at exactly 0xFF0000, the value Byte turns into 255.
inline int ClampWeight(int v, bool bicubic) {
  return bicubic ? std::max(0, std::min(v, 0x10000)) : v;
}

// Colour byte divided back by the alpha it was weighted with.
inline uint8_t Unmultiply(int color_sum, int alpha_sum, int rounding) {
  // Callers must pass an alpha_sum above zero, since it is the divisor. Example without rounding:
  // grey 200 at alpha 128 leaves the first pass as colour 100 and alpha 127, and 100 * 255 / 127
  // gives back 200. The 64-bit type is needed because a 16.16 sum times 255 does not fit in an
  // int.
  const uint64_t a = (uint64_t)alpha_sum;
  const uint64_t v = ((uint64_t)std::max(0, color_sum) * 255 + (rounding ? a / 2 : 0)) / a;
  return (uint8_t)std::min<uint64_t>(255, v);
}

// One row of three-channel pixels reduced or enlarged across: the common
// case of colour images, with the channel loop and the source step fixed.
template <int kSrcBytes>
void HorzRowThreeChannels(const vx_weight_table& table, int left, int right, const uint8_t* src,
                          uint8_t* dest, int dest_bytes, bool bicubic, int rounding) {
  // Entries hold absolute source columns, so src must point at column 0 of the row, while dest
  // starts at the pixel for left. Only three bytes are written per pixel; a fourth destination
  // byte stays as it was.
  for (int x = left; x < right; x++, dest += dest_bytes) {
    const vx_weight_table::Entry* e = table.GetEntry(x);
    const int* w = e->weights;
    const uint8_t* p = src + (size_t)e->first * kSrcBytes;
    int s0 = 0, s1 = 0, s2 = 0;
    for (int i = e->first; i <= e->last; i++, w++, p += kSrcBytes) {
      s0 += *w * p[0];
      s1 += *w * p[1];
      s2 += *w * p[2];
    }
    dest[0] = Byte(ClampColor(s0, bicubic) + rounding);
    dest[1] = Byte(ClampColor(s1, bicubic) + rounding);
    dest[2] = Byte(ClampColor(s2, bicubic) + rounding);
  }
}

}  // namespace

// A negative destination width or height mirrors the picture on that axis. An unusable size or a
// failed allocation is not reported here: it leaves m_pDestScanline null or the source clip empty,
// and StartStretchHorz then returns 0.
vx_stretch_engine::vx_stretch_engine(vxi_scanline_compositor* compositor, VX_DibFormat dest_format,
                                     int dest_width, int dest_height, const vx_rect& clip,
                                     const vx_dib_source* source, int flags)
    : m_DestFormat(dest_format),
      m_DestBpp(dest_format & 0xFF),
      m_SrcBpp(source->GetFormat() & 0xFF),
      m_bHasAlpha(source->GetFormat() & 0x200),
      m_pDestBitmap(compositor),
      m_DestWidth(dest_width),
      m_DestHeight(dest_height),
      m_DestClip(clip),
      m_pDestScanline(nullptr),
      m_pDestMaskScanline(nullptr),
      m_pSource(source),
      m_SrcWidth(source->GetWidth()),
      m_SrcHeight(source->GetHeight()),
      m_SrcPitch((int)source->GetPitch()),
      m_InterPitch(0),
      m_ExtraMaskPitch(0),
      m_pInterBuf(nullptr),
      m_pExtraAlphaBuf(nullptr),
      m_Method(0),
      m_Flags(flags),
      m_CurRow(0),
      m_State(0) {
  // |INT_MIN| has no int: such a size draws nothing.
  if (m_DestWidth == INT32_MIN || m_DestHeight == INT32_MIN) m_DestWidth = m_DestHeight = 0;
  const int abs_width = abs(m_DestWidth), abs_height = abs(m_DestHeight);
  // A clip beyond the destination would ask for source rows that do not exist.
  m_DestClip.Intersect(0, 0, abs_width, abs_height);
  memset(m_Palette, 0, sizeof(m_Palette));
  if ((m_SrcBpp == 8 || m_SrcBpp == 1) && !source->IsAlphaMask()) {
    const int entries = m_SrcBpp == 8 ? 256 : 2;
    for (int i = 0; i < entries; i++) m_Palette[i] = source->GetPaletteEntry(i);
  }
  if (!m_DestClip.IsEmpty()) {
    const int64_t pitch = Pitch(m_DestBpp, m_DestClip.Width());
    if (pitch > 0 && pitch <= kMaxInterBytes) {
      m_pDestScanline = (uint8_t*)VX_AllocMemory((size_t)pitch);
      // 0xFF keeps the unused fourth byte of VX_DIB_Rgb32 at 255; zero
      // makes pixels that no source covers deterministic.
      if (m_pDestScanline)
        memset(m_pDestScanline, m_DestFormat == VX_DIB_Rgb32 ? 0xFF : 0, (size_t)pitch);
    }
  }
  // Without an explicit filter, interpolate unless the destination is at
  // least about eight times the source area (64-bit: large sources overflow).
  if (m_DestWidth != 0 && !(m_Flags & (VX_DIB_BILINEAR | VX_DIB_BICUBIC))) {
    // For a 100 x 100 source the product is 80000: a 200 x 200 destination compares 200 < 400 and
    // interpolates, while 300 x 300 compares 300 < 266 and keeps the flags as given. The cast and
    // the division order keep the test within 64 bits.
    if ((int64_t)abs_height < (int64_t)m_SrcWidth * m_SrcHeight * 8 / abs_width)
      m_Flags = VX_DIB_BILINEAR;
  }
  // The source area the destination clip needs.
  auto map = [](int c, int len, int src_len) {
    // Maps a destination coordinate to the source. For a negative length the offset flips the
    // axis: with len -100 and src_len 50, coordinate 0 maps to 50 and 100 maps to 0. This matches
    // the scale and base used in the weight table.
    return (double)(c + std::min(len, 0)) * src_len / len;
  };
  if (m_DestWidth != 0 && m_DestHeight != 0) {
    const double x0 = map(m_DestClip.left, m_DestWidth, m_SrcWidth);
    const double x1 = map(m_DestClip.right, m_DestWidth, m_SrcWidth);
    const double y0 = map(m_DestClip.top, m_DestHeight, m_SrcHeight);
    const double y1 = map(m_DestClip.bottom, m_DestHeight, m_SrcHeight);
    // Interpolating filters reach up to two source pixels past the span:
    // those pixels are read too, so a clipped part equals that part of the
    // whole picture.
    const int reach = (m_Flags & (VX_DIB_BILINEAR | VX_DIB_BICUBIC)) ? 2 : 0;
    // Mirroring swaps the ends, hence min and max. Example: 100 source columns enlarged to 200
    // with a clip of 50..60 map to 25..30, and the reach widens that to 23..32. The intersection
    // below cuts off what lies outside the source.
    m_SrcClip = vx_rect((int)floor(std::min(x0, x1)) - reach, (int)floor(std::min(y0, y1)) - reach,
                        (int)ceil(std::max(x0, x1)) + reach, (int)ceil(std::max(y0, y1)) + reach);
    m_SrcClip.Intersect(0, 0, m_SrcWidth, m_SrcHeight);
  }
  // Selects the loop that HorzRow and StretchVert run: 1 and 2 read one-bit sources, 3 to 6 read
  // eight-bit ones (5 and 6 through the palette), 7 and 8 read direct colour. Methods 4, 6 and 8
  // carry alpha, and StretchVert sends them down its separate per-pixel path.
  if (m_SrcBpp == 1)
    m_Method = m_DestBpp == 8 ? 1 : 2;
  else if (m_SrcBpp == 8)
    m_Method = m_DestBpp == 8 ? (m_bHasAlpha ? 4 : 3) : (m_bHasAlpha ? 6 : 5);
  else
    m_Method = m_bHasAlpha ? 8 : 7;
}

// Frees the four buffers allocated here, including those left by a start that failed half way. The
// compositor and the source belong to the caller.
vx_stretch_engine::~vx_stretch_engine() {
  VX_FreeMemory(m_pDestScanline);
  VX_FreeMemory(m_pDestMaskScanline);
  VX_FreeMemory(m_pInterBuf);
  VX_FreeMemory(m_pExtraAlphaBuf);
}

// Prepares the first pass and returns 1, or 0 if there is nothing to draw or memory is short. It
// must succeed before Continue has any work to do.
int vx_stretch_engine::StartStretchHorz() {
  if (m_DestWidth == 0 || m_DestHeight == 0 || !m_pDestScanline || m_SrcClip.IsEmpty()) return 0;
  const int64_t pitch = Pitch(m_DestBpp, m_DestClip.Width());
  const int64_t rows = m_SrcClip.Height();
  // Dividing the limit avoids multiplying first. As rows is at least 1 here, passing the test also
  // means that pitch fits in an int.
  if (pitch <= 0 || rows > kMaxInterBytes / pitch) return 0;
  m_InterPitch = (int)pitch;
  m_ExtraMaskPitch = (int)Pitch(8, m_DestClip.Width());
  m_pInterBuf = (uint8_t*)VX_AllocMemory((size_t)(rows * pitch));
  if (!m_pInterBuf) return 0;
  memset(m_pInterBuf, 0, (size_t)(rows * pitch));
  // A source whose alpha lies in a separate mask needs a second plane, with one byte per pixel,
  // through both passes. Argb pixels carry alpha in their fourth byte and do without it.
  if (m_bHasAlpha && m_pSource->GetAlphaMaskPtr()) {
    const size_t bytes = (size_t)(rows * m_ExtraMaskPitch);
    m_pExtraAlphaBuf = (uint8_t*)VX_AllocMemory(bytes);
    m_pDestMaskScanline = (uint8_t*)VX_AllocMemory((size_t)m_ExtraMaskPitch);
    if (!m_pExtraAlphaBuf || !m_pDestMaskScanline) return 0;
    memset(m_pExtraAlphaBuf, 0, bytes);
    memset(m_pDestMaskScanline, 0, (size_t)m_ExtraMaskPitch);
  }
  if (!m_WeightTable.Calc(m_DestWidth, m_DestClip.left, m_DestClip.right, m_SrcWidth,
                          m_SrcClip.left, m_SrcClip.right, m_Flags))
    return 0;
  m_CurRow = m_SrcClip.top;
  // Set last, so that a failure above leaves the state at 0 and Continue returns at once.
  m_State = 1;
  return 1;
}

// Returns 1 when interrupted and 0 when the pass is over. m_CurRow survives between calls, so the
// next call resumes at the first row not yet done.
int vx_stretch_engine::ContinueStretchHorz(vxi_pause* pause) {
  if (m_DestWidth == 0 || !m_pInterBuf || m_WeightTable.IsEmpty()) return 0;
  if (m_CurRow < m_SrcClip.bottom && m_pSource->SkipToScanline(m_CurRow, pause)) return 1;
  int rows_done = 0;
  for (; m_CurRow < m_SrcClip.bottom; m_CurRow++) {
    // Asks about pausing once per ten rows, before the current row is touched, so stopping here
    // neither loses nor repeats a row.
    if (rows_done == 10) {
      if (pause && pause->NeedToPauseNow()) return 1;
      rows_done = 0;
    }
    HorzRow(m_CurRow);
    rows_done++;
  }
  return 0;
}

void vx_stretch_engine::HorzRow(int row) {
  const bool bicubic = (m_Flags & VX_DIB_BICUBIC) != 0;
  const uint8_t* src = m_pSource->GetScanline(row);
  uint8_t* dest = m_pInterBuf + (size_t)(row - m_SrcClip.top) * m_InterPitch;
  // A row the source cannot deliver counts as zeros. Its row in the alpha plane, if there is one,
  // still holds the zeros from StartStretchHorz.
  if (!src) {
    memset(dest, 0, (size_t)m_InterPitch);
    return;
  }
  const uint8_t* src_alpha = nullptr;
  uint8_t* dest_alpha = nullptr;
  if (m_pExtraAlphaBuf) {
    src_alpha = m_pSource->GetAlphaMaskPtr()->GetScanline(row);
    dest_alpha = m_pExtraAlphaBuf + (size_t)(row - m_SrcClip.top) * m_ExtraMaskPitch;
  }
  const int dest_bytes = m_DestBpp / 8;
  const int src_bytes = m_SrcBpp / 8;
  const bool cmyk_dest = (m_DestFormat & 0x400) != 0;
  const int r = m_WeightTable.GetRounding();
  // Plain colour to a destination other than Cmyk takes the fixed three-channel loop. A Cmyk
  // destination needs four channels and falls through to case 7.
  if (m_Method == 7 && m_DestFormat != VX_DIB_Cmyk && (src_bytes == 3 || src_bytes == 4)) {
    if (src_bytes == 3)
      HorzRowThreeChannels<3>(m_WeightTable, m_DestClip.left, m_DestClip.right, src, dest,
                              dest_bytes, bicubic, r);
    else
      HorzRowThreeChannels<4>(m_WeightTable, m_DestClip.left, m_DestClip.right, src, dest,
                              dest_bytes, bicubic, r);
    return;
  }
  for (int x = m_DestClip.left; x < m_DestClip.right; x++) {
    const vx_weight_table::Entry* e = m_WeightTable.GetEntry(x);
    const int col = x - m_DestClip.left;
    uint8_t* d = dest + (size_t)col * dest_bytes;
    switch (m_Method) {
      case 1:
      case 2: {
        int sum = 0;
        // The leftmost pixel is the top bit of its byte: column 10 is byte 1, shifted right by 5.
        // A set bit counts as 255.
        for (int i = e->first; i <= e->last; i++)
          if ((src[i / 8] >> (7 - i % 8)) & 1) sum += 255 * e->weights[i - e->first];
        *d = Byte(ClampColor(sum, bicubic) + r);
        break;
      }
      case 3: {
        int sum = 0;
        for (int i = e->first; i <= e->last; i++) sum += e->weights[i - e->first] * src[i];
        *d = Byte(ClampColor(sum, bicubic) + r);
        break;
      }
      case 4: {
        int sum = 0, wsum = 0;
        for (int i = e->first; i <= e->last; i++) {
          const int a = src_alpha ? src_alpha[i] : 255;
          // Scaling the weight by alpha keeps the colour of transparent pixels out of the average.
          // At alpha 128 a full weight of 65536 becomes 32896.
          const int w = e->weights[i - e->first] * a / 255;
          sum += w * src[i];
          wsum += w;
        }
        *d = Byte(ClampColor(sum, bicubic) + r);
        // The scaled weights add up to the coverage of this pixel, so an opaque span gives 65536 *
        // 255, which is stored as 255.
        if (dest_alpha) dest_alpha[col] = Byte(ClampWeight(wsum, bicubic) * 255 + r);
        break;
      }
      case 5:
      case 6: {
        int s[4] = {0, 0, 0, 0}, wsum = 0;
        for (int i = e->first; i <= e->last; i++) {
          int w = e->weights[i - e->first];
          if (m_Method == 6) w = w * (src_alpha ? src_alpha[i] : 255) / 255;
          const uint32_t p = m_Palette[src[i]];
          // With the 0x400 bit set the palette entry holds four channels, stored from its top byte
          // down. Otherwise three channels are stored from its low byte up.
          if (cmyk_dest) {
            s[0] += w * (int)(p >> 24);
            s[1] += w * (int)((p >> 16) & 0xFF);
            s[2] += w * (int)((p >> 8) & 0xFF);
            s[3] += w * (int)(p & 0xFF);
          } else {
            s[0] += w * (int)(p & 0xFF);
            s[1] += w * (int)((p >> 8) & 0xFF);
            s[2] += w * (int)((p >> 16) & 0xFF);
          }
          wsum += w;
        }
        for (int c = 0; c < (cmyk_dest ? 4 : 3); c++) d[c] = Byte(ClampColor(s[c], bicubic) + r);
        if (m_Method == 6 && dest_alpha)
          dest_alpha[col] = Byte(ClampWeight(wsum, bicubic) * 255 + r);
        break;
      }
      case 7: {
        const int channels = m_DestFormat == VX_DIB_Cmyk ? 4 : 3;
        int s[4] = {0, 0, 0, 0};
        for (int i = e->first; i <= e->last; i++) {
          const int w = e->weights[i - e->first];
          const uint8_t* p = src + (size_t)i * src_bytes;
          for (int c = 0; c < channels; c++) s[c] += w * p[c];
        }
        for (int c = 0; c < channels; c++) d[c] = Byte(ClampColor(s[c], bicubic) + r);
        break;
      }
      case 8: {
        const bool argb = m_pSource->GetFormat() == VX_DIB_Argb;
        const bool cmyk = m_DestFormat == VX_DIB_Cmyka;
        int s[4] = {0, 0, 0, 0}, wsum = 0;
        for (int i = e->first; i <= e->last; i++) {
          const uint8_t* p = src + (size_t)i * src_bytes;
          // Alpha comes from the pixel itself for Argb and from the mask plane for other formats;
          // with neither, the pixel counts as opaque.
          const int a = argb ? p[3] : (src_alpha ? src_alpha[i] : 255);
          const int w = e->weights[i - e->first] * a / 255;
          s[0] += w * p[0];
          s[1] += w * p[1];
          s[2] += w * p[2];
          if (cmyk) s[3] += w * p[3];
          wsum += w;
        }
        for (int c = 0; c < 3; c++) d[c] = Byte(ClampColor(s[c], bicubic) + r);
        const uint8_t alpha = Byte(ClampWeight(wsum, bicubic) * 255 + r);
        if (cmyk)
          d[3] = Byte(ClampColor(s[3], bicubic) + r);
        else if (argb)
          d[3] = alpha;
        if (dest_alpha) dest_alpha[col] = alpha;
        break;
      }
    }
  }
}

// Second pass: weights the intermediate rows for each destination row and passes the result on at
// once. It runs to the end without asking for a pause. If the weight table or the row of sums
// cannot be made, no row is composed.
void vx_stretch_engine::StretchVert() {
  if (m_DestHeight == 0 || !m_pInterBuf) return;
  vx_weight_table table;
  if (!table.Calc(m_DestHeight, m_DestClip.top, m_DestClip.bottom, m_SrcHeight, m_SrcClip.top,
                  m_SrcClip.bottom, m_Flags))
    return;
  const bool bicubic = (m_Flags & VX_DIB_BICUBIC) != 0;
  const int dest_bytes = m_DestBpp / 8;
  const int width = m_DestClip.Width();
  const int r = table.GetRounding();
  // Without alpha every byte of a row is a plain weighted sum of the same
  // bytes of the source rows: accumulate whole rows at a time.
  const bool plain =
      m_Method == 1 || m_Method == 2 || m_Method == 3 || m_Method == 5 || m_Method == 7;
  const size_t row_bytes = (size_t)width * dest_bytes;
  int* sums = nullptr;
  if (plain) {
    sums = (int*)VX_AllocMemory(row_bytes * sizeof(int));
    if (!sums) return;
  }
  for (int y = m_DestClip.top; y < m_DestClip.bottom; y++) {
    const vx_weight_table::Entry* e = table.GetEntry(y);
    if (plain) {
      memset(sums, 0, row_bytes * sizeof(int));
      for (int j = e->first; j <= e->last; j++) {
        const int w = e->weights[j - e->first];
        // Entries hold absolute source rows, while the buffer starts at m_SrcClip.top, hence the
        // subtraction.
        const uint8_t* src = m_pInterBuf + (size_t)(j - m_SrcClip.top) * m_InterPitch;
        for (size_t k = 0; k < row_bytes; k++) sums[k] += w * src[k];
      }
      if (m_DestFormat == VX_DIB_Rgb32) {
        // The fourth byte keeps its 255.
        for (size_t k = 0; k < row_bytes; k++)
          if (k % 4 != 3) m_pDestScanline[k] = Byte(ClampColor(sums[k], bicubic) + r);
      } else {
        for (size_t k = 0; k < row_bytes; k++)
          m_pDestScanline[k] = Byte(ClampColor(sums[k], bicubic) + r);
      }
      m_pDestBitmap->ComposeScanline(y - m_DestClip.top, m_pDestScanline, m_pDestMaskScanline);
      continue;
    }
    for (int col = 0; col < width; col++) {
      uint8_t* d = m_pDestScanline + (size_t)col * dest_bytes;
      auto inter = [&](int row) {
        return m_pInterBuf + (size_t)(row - m_SrcClip.top) * m_InterPitch +
               (size_t)col * dest_bytes;
      };
      auto inter_alpha = [&](int row) {
        return m_pExtraAlphaBuf[(size_t)(row - m_SrcClip.top) * m_ExtraMaskPitch + col];
      };
      switch (m_Method) {
        case 1:
        case 2:
        case 3: {
          int sum = 0;
          for (int j = e->first; j <= e->last; j++) sum += e->weights[j - e->first] * *inter(j);
          *d = Byte(ClampColor(sum, bicubic) + r);
          break;
        }
        case 4: {
          // The intermediate values are weighted by alpha: divide it back
          // out, or semi-transparent grey would darken.
          int sum = 0, asum = 0;
          for (int j = e->first; j <= e->last; j++) {
            const int w = e->weights[j - e->first];
            sum += w * *inter(j);
            asum += w * (m_pExtraAlphaBuf ? inter_alpha(j) : 255);
          }
          sum = ClampColor(sum, bicubic);
          asum = ClampColor(asum, bicubic);
          // A zero alpha sum would be a zero divisor, so the colour byte is then left as it was
          // and only the alpha output is written.
          if (asum > 0) *d = Unmultiply(sum, asum, r);
          if (m_pDestMaskScanline) m_pDestMaskScanline[col] = Byte(asum + r);
          break;
        }
        case 5:
        case 7: {
          const int channels = (m_DestFormat == VX_DIB_Cmyk) ? 4 : 3;
          int s[4] = {0, 0, 0, 0};
          for (int j = e->first; j <= e->last; j++) {
            const int w = e->weights[j - e->first];
            const uint8_t* p = inter(j);
            for (int c = 0; c < channels; c++) s[c] += w * p[c];
          }
          for (int c = 0; c < channels; c++) d[c] = Byte(ClampColor(s[c], bicubic) + r);
          break;
        }
        case 6:
        case 8: {
          const bool argb = m_DestFormat == VX_DIB_Argb;
          const int channels = m_DestFormat == VX_DIB_Cmyka ? 4 : 3;
          int s[4] = {0, 0, 0, 0}, asum = 0;
          for (int j = e->first; j <= e->last; j++) {
            const int w = e->weights[j - e->first];
            const uint8_t* p = inter(j);
            for (int c = 0; c < channels; c++) s[c] += w * p[c];
            // Colours were multiplied by alpha in the first pass, so only the row weight applies
            // to them here. The alpha sum uses the same weights, which is what makes the division
            // below exact up to rounding.
            asum += w * (argb ? p[3] : (m_pExtraAlphaBuf ? inter_alpha(j) : 255));
          }
          asum = ClampColor(asum, bicubic);
          if (asum > 0)
            for (int c = 0; c < channels; c++)
              d[c] = Unmultiply(ClampColor(s[c], bicubic), asum, r);
          if (argb)
            d[3] = Byte(asum + r);
          else if (m_pDestMaskScanline)
            m_pDestMaskScanline[col] = Byte(asum + r);
          break;
        }
      }
    }
    m_pDestBitmap->ComposeScanline(y - m_DestClip.top, m_pDestScanline, m_pDestMaskScanline);
  }
  VX_FreeMemory(sums);
}

// Returns 1 if paused, in which case it must be called again, and 0 when there is nothing left to
// do. A start that failed also gives 0, so the caller has to check StartStretchHorz itself.
int vx_stretch_engine::Continue(vxi_pause* pause) {
  while (m_State == 1) {
    if (ContinueStretchHorz(pause)) return 1;
    m_State = 2;
    StretchVert();
  }
  return 0;
}

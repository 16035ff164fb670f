#include "vx/vx_image_transformer.h"

#include <math.h>
#include <string.h>

#include <algorithm>

#include "vx/vx_pause.h"
#include "vx/vx_stretch_engine.h"

namespace {

// Natural sizes beyond this are refused rather than overflowing.
const double kMaxSide = 1 << 28;

inline int64_t RoundAway256(float v) {
  const double s = (double)v * 256;
  return (int64_t)(s < 0 ? ceil(s - 0.5) : floor(s + 0.5));
}

// Sample positions and weights of one result pixel, shared by its channels.
struct Sample {
  int cols[4];
  int rows[4];
  int wx[4];
  int wy[4];
  int taps;  // 1 nearest, 2 bilinear, 4 bicubic
};

// One axis: the integer position (x + 128) / 256 and its fraction. A
// position left of the first pixel samples the edge itself, not a blend
// that leans towards its neighbour.
inline void Axis(int64_t x, int len, int& pos0, int& frac) {
  const int64_t p = x + 128;
  if (p < 0) {
    pos0 = 0;
    frac = 0;
    return;
  }
  pos0 = (int)std::min<int64_t>(p / 256, len - 1);
  frac = p / 256 >= len ? 0 : (int)(p % 256);
}

void AxisTaps(int pos0, int frac, int len, int taps, int* idx, int* w) {
  auto clamp = [len](int v) { return v < 0 ? 0 : (v >= len ? len - 1 : v); };
  if (taps == 1) {
    idx[0] = pos0;
    w[0] = 256;
  } else if (taps == 2) {
    // Weights sum to 256 so that flat areas stay flat.
    idx[0] = pos0;
    idx[1] = clamp(pos0 + 1);
    w[0] = 256 - frac;
    w[1] = frac;
  } else {
    for (int i = 0; i < 4; i++) idx[i] = clamp(pos0 - 1 + i);
    w[0] = SDP_Table[256 + frac];
    w[1] = SDP_Table[frac];
    w[2] = SDP_Table[256 - frac];
    w[3] = SDP_Table[512 - frac];
  }
}

// Interpolates channel `ch` of a `bytes`-per-pixel bitmap.
inline int Interpolate(const uint8_t* buf, uint32_t pitch, int bytes, int ch, const Sample& s) {
  if (s.taps == 1) return buf[(size_t)s.rows[0] * pitch + s.cols[0] * bytes + ch];
  if (s.taps == 2) {
    const uint8_t* r0 = buf + (size_t)s.rows[0] * pitch + ch;
    const uint8_t* r1 = buf + (size_t)s.rows[1] * pitch + ch;
    const int c0 = s.cols[0] * bytes, c1 = s.cols[1] * bytes;
    const int top = r0[c0] * s.wx[0] + r0[c1] * s.wx[1];
    const int bottom = r1[c0] * s.wx[0] + r1[c1] * s.wx[1];
    return (top * s.wy[0] + bottom * s.wy[1] + 32768) >> 16;
  }
  int64_t sum = 0, wsum = 0;
  for (int j = 0; j < s.taps; j++) {
    const uint8_t* row = buf + (size_t)s.rows[j] * pitch;
    int64_t rsum = 0;
    for (int i = 0; i < s.taps; i++) rsum += (int64_t)s.wx[i] * row[s.cols[i] * bytes + ch];
    sum += rsum * s.wy[j];
  }
  if (s.taps == 4) {
    // Cubic taps sum to 256..258 per axis: divide by the actual sum so that
    // flat areas keep their level.
    int64_t sx = 0, sy = 0;
    for (int i = 0; i < 4; i++) {
      sx += s.wx[i];
      sy += s.wy[i];
    }
    wsum = sx * sy;
  } else {
    wsum = 65536;
  }
  const int64_t v = sum < 0 ? 0 : (sum + wsum / 2) / wsum;
  return (int)std::min<int64_t>(v, 255);
}

}  // namespace

VX_DibFormat vx_image_transformer::GetTransformedFormat(VX_DibFormat format) {
  if (format == VX_DIB_1bppMask || format == VX_DIB_8bppMask) return VX_DIB_8bppMask;
  if (format > 0x400) return VX_DIB_Cmyka;
  if (format == VX_DIB_Argb) return VX_DIB_Argb;
  if (format > VX_DIB_Rgb32) return VX_DIB_RgbAlpha;
  return VX_DIB_Argb;
}

vx_image_transformer::vx_image_transformer()
    : m_pMatrix(nullptr),
      m_ResultLeft(0),
      m_ResultTop(0),
      m_ResultWidth(0),
      m_ResultHeight(0),
      m_Flags(0),
      m_Status(0),
      m_SrcFormat(VX_DIB_Invalid) {}

vx_image_transformer::~vx_image_transformer() {}

int vx_image_transformer::Start(const vx_dib_source* source, const vx_matrix* matrix, int flags,
                                const vx_rect* clip) {
  m_Status = 0;
  if (!source || !matrix) return 0;
  const double a = matrix->a, b = matrix->b, c = matrix->c, d = matrix->d;
  // Refused before any geometry: nothing sensible can be drawn under a
  // matrix that is not finite or that collapses the image.
  const double det = a * d - b * c;
  if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c) || !std::isfinite(d) ||
      !std::isfinite(matrix->e) || !std::isfinite(matrix->f) || !std::isfinite(det) || det == 0)
    return 0;
  // A placement reaching beyond kMaxSide pixels from the origin is refused
  // too: its corners would saturate at the int range, and the offsets and
  // sizes taken between them overflow.
  const double xs[4] = {matrix->e, matrix->e + a, matrix->e + c, matrix->e + a + c};
  const double ys[4] = {matrix->f, matrix->f + b, matrix->f + d, matrix->f + b + d};
  for (int i = 0; i < 4; i++)
    if (fabs(xs[i]) > kMaxSide || fabs(ys[i]) > kMaxSide) return 0;
  m_pMatrix = matrix;
  m_SrcFormat = source->GetFormat();
  const vx_rect full = matrix->GetUnitRect().GetClosestRect();
  vx_rect result = full;
  if (clip) result.Intersect(*clip);
  if (result.IsEmpty()) return 0;
  m_ResultLeft = result.left;
  m_ResultTop = result.top;
  m_ResultWidth = result.Width();
  m_ResultHeight = result.Height();
  m_Flags = flags;
  vx_rect relative = result;
  relative.Offset(-full.left, -full.top);
  if (fabs(b) / 20 > fabs(a) && fabs(d) < 0.5 && fabs(a) < 0.5 && fabs(c) / 20 > fabs(d)) {
    const int w = full.Width(), h = full.Height();
    const vx_rect stretch_clip = VX_SwapClipBox(relative, w, h, c > 0, b < 0);
    m_Stretcher.Start(&m_Storer, source, h, w, stretch_clip, flags);
    m_Status = 1;
    return 1;
  }
  if (fabs(b) < 0.05 && fabs(c) < 0.05) {
    const double w = a > 0 ? ceil(a) : floor(a);
    const double h = -(d > 0 ? ceil(d) : floor(d));
    if (fabs(w) > kMaxSide || fabs(h) > kMaxSide) return 0;
    m_Stretcher.Start(&m_Storer, source, (int)w, (int)h, relative, flags);
    m_Status = 2;
    return 1;
  }
  const double nw = ceil(sqrt(a * a + b * b)), nh = ceil(sqrt(c * c + d * d));
  if (nw > kMaxSide || nh > kMaxSide) return 0;
  const int stretch_w = (int)nw, stretch_h = (int)nh;
  // Stretched pixel (x, y) lies at device position M2(x, y).
  vx_matrix m2(1, 0, 0, -1, 0, (float)stretch_h);
  m2.Concat((float)(a / stretch_w), (float)(b / stretch_w), (float)(c / stretch_h),
            (float)(d / stretch_h), matrix->e, matrix->f);
  m_dest2stretch.SetInverse(m2);
  pdf_rect clip_in_stretch((float)result.left, (float)result.right, (float)result.top,
                           (float)result.bottom);
  clip_in_stretch.Transform(&m_dest2stretch);
  m_StretchClip = clip_in_stretch.GetOutterRect();
  // The filter taps of the edge pixels reach a little beyond the clip: with
  // a margin, a clipped part is the same as that part of the whole, so
  // bands and tiles of one image join without seams.
  const int margin = 3;
  m_StretchClip = vx_rect(m_StretchClip.left - margin, m_StretchClip.top - margin,
                          m_StretchClip.right + margin, m_StretchClip.bottom + margin);
  m_StretchClip.Intersect(0, 0, stretch_w, stretch_h);
  m_Stretcher.Start(&m_Storer, source, stretch_w, stretch_h, m_StretchClip, flags);
  m_Status = 3;
  return 1;
}

int vx_image_transformer::Continue(vxi_pause* pause) {
  switch (m_Status) {
    case 2:
      return m_Stretcher.Continue(pause);
    case 1: {
      if (m_Stretcher.Continue(pause)) return 1;
      vx_dib* stored = m_Storer.GetBitmap();
      if (stored) m_Storer.Replace(stored->SwapXY(m_pMatrix->c > 0, m_pMatrix->b < 0));
      return 0;
    }
    case 3:
      if (m_Stretcher.Continue(pause)) return 1;
      if (m_Storer.GetBitmap()) Resample();
      return 0;
    default:
      return 0;
  }
}

void vx_image_transformer::Resample() {
  const vx_dib* src = m_Storer.GetBitmap();
  const VX_DibFormat src_format = src->GetFormat();
  const VX_DibFormat format = GetTransformedFormat(m_SrcFormat);
  vx_dib* result = new vx_dib;
  if (!src->GetBuffer() || !result->Create(m_ResultWidth, m_ResultHeight, format)) {
    delete result;
    return;
  }
  memset(result->GetBuffer(), 0, (size_t)result->GetPitch() * m_ResultHeight);
  vx_dib* result_mask = result->GetAlphaMaskPtr();
  const vx_dib* src_mask = src->GetAlphaMaskPtr();
  // Without alpha in the stretched bitmap the whole result is opaque; the
  // colour outside the image stays 0.
  if (result_mask)
    memset(result_mask->GetBuffer(), src_mask ? 0 : 255,
           (size_t)result_mask->GetPitch() * m_ResultHeight);

  // Device pixel to stretched pixel, in 1/256 pixel. A nearly singular
  // matrix can invert to values no fixed-point walk holds: the result then
  // stays empty rather than overflowing.
  const vx_matrix& m = m_dest2stretch;
  const float linear[4] = {m.a, m.b, m.c, m.d}, offset[2] = {m.e, m.f};
  bool walkable = true;
  for (float v : linear) walkable = walkable && std::isfinite(v) && fabs(v) <= 1e6;
  for (float v : offset) walkable = walkable && std::isfinite(v) && fabs(v) <= 1e12;
  if (!walkable) {
    m_Storer.Replace(result);
    return;
  }
  const int64_t A = RoundAway256(m.a), B = RoundAway256(m.b), C = RoundAway256(m.c),
                D = RoundAway256(m.d);
  // The walk starts from the device origin, rounded once, and moves by
  // whole steps from there: a clipped part samples exactly where the whole
  // image does, whatever the clip.
  // Each device pixel samples at the image of its centre; a stretched
  // pixel's centre lies half a pixel inside it, and Axis rounds the
  // position it is given by half a pixel: together 256 below the centre.
  const int64_t E = RoundAway256(m.e) + A * m_ResultLeft + C * m_ResultTop + (A + C) / 2 - 256 -
                    (int64_t)m_StretchClip.left * 256;
  const int64_t F = RoundAway256(m.f) + B * m_ResultLeft + D * m_ResultTop + (B + D) / 2 - 256 -
                    (int64_t)m_StretchClip.top * 256;
  const int cw = src->GetWidth(), ch = src->GetHeight();
  const int taps = (m_Flags & VX_DIB_BICUBIC) ? 4 : ((m_Flags & VX_DIB_QUICK) ? 1 : 2);

  const int src_bytes = (src_format & 0xFF) / 8;
  const uint8_t* src_buf = src->GetBuffer();
  const uint32_t src_pitch = src->GetPitch();
  const bool src_palette = src->GetPalette() != nullptr && src_bytes == 1 && !src->IsAlphaMask();
  const int dest_bytes = (format & 0xFF) / 8;
  for (int row = 0; row < m_ResultHeight; row++) {
    uint8_t* dest = (uint8_t*)result->GetScanline(row);
    uint8_t* dest_alpha = result_mask ? (uint8_t*)result_mask->GetScanline(row) : nullptr;
    int64_t x = E + row * C, y = F + row * D;
    for (int col = 0; col < m_ResultWidth; col++, x += A, y += B) {
      if (x < -383 || y < -383 || (x + 128) / 256 > cw || (y + 128) / 256 > ch) continue;
      int col0, row0, fx, fy;
      Axis(x, cw, col0, fx);
      Axis(y, ch, row0, fy);
      Sample s;
      s.taps = taps;
      AxisTaps(col0, fx, cw, taps, s.cols, s.wx);
      AxisTaps(row0, fy, ch, taps, s.rows, s.wy);
      uint8_t* d = dest + (size_t)col * dest_bytes;
      if (dest_alpha && src_mask)
        dest_alpha[col] =
            (uint8_t)Interpolate(src_mask->GetBuffer(), src_mask->GetPitch(), 1, 0, s);
      if (src_format == VX_DIB_8bppMask) {
        d[0] = (uint8_t)Interpolate(src_buf, src_pitch, 1, 0, s);
      } else if (src_bytes == 1 && src_palette) {
        const uint32_t c = src->GetPaletteEntry(Interpolate(src_buf, src_pitch, 1, 0, s));
        if (format == VX_DIB_Cmyka) {
          d[0] = (uint8_t)(c >> 24);
          d[1] = (uint8_t)(c >> 16);
          d[2] = (uint8_t)(c >> 8);
          d[3] = (uint8_t)c;
        } else {
          d[0] = (uint8_t)c;
          d[1] = (uint8_t)(c >> 8);
          d[2] = (uint8_t)(c >> 16);
          d[3] = (uint8_t)(c >> 24);
        }
      } else if (src_bytes == 1) {
        const uint8_t v = (uint8_t)Interpolate(src_buf, src_pitch, 1, 0, s);
        if (format == VX_DIB_Cmyka) {
          d[0] = d[1] = d[2] = 0;
          d[3] = (uint8_t)(255 - v);
        } else {
          d[0] = d[1] = d[2] = v;
          if (format == VX_DIB_Argb) d[3] = 255;
        }
      } else {
        const int channels = (src_format == VX_DIB_Rgb || src_format == VX_DIB_Rgb32 ||
                              src_format == VX_DIB_RgbAlpha)
                                 ? 3
                                 : 4;
        for (int k = 0; k < channels; k++)
          d[k] = (uint8_t)Interpolate(src_buf, src_pitch, src_bytes, k, s);
        if (format == VX_DIB_Argb && channels == 3) d[3] = 255;
      }
    }
  }
  m_Storer.Replace(result);
}

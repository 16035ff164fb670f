// Recolouring of bitmaps in place: colour scale, dithering, grey data and
// gamma.
#include <math.h>
#include <string.h>

#include "vx/vx_dib.h"
#include "vx/vx_graphstate.h"
#include "vx/vx_util.h"

namespace {

// Rewrites a vx_dib's palette or pixel bytes. Colour scaling reduces a colour to its grey value,
// turns that into a darkness from 0 to 255 and blends from back to fore through the Ramp helpers,
// where 0 gives back and 255 gives fore. Dithering and gamma map 8-bit samples through 256-entry
// tables, the dither also passing its rounding error on to neighbours. Grey conversion builds a
// second bitmap and takes it over only once that is complete, so a failure leaves the original as
// it was.
inline int Ramp(int fore, int back, int darkness) { return back + (fore - back) * darkness / 255; }

// Takes cyan from the top byte down to black in the lowest, the order in which ConvertColorScale
// packs its pixels.
int CmykLightness(uint32_t cmyk) {
  int r, g, b;
  vx_cmyk_to_srgb_adobe_1((cmyk >> 24) & 0xFF, (cmyk >> 16) & 0xFF, (cmyk >> 8) & 0xFF, cmyk & 0xFF,
                          r, g, b);
  return vx_rgb_to_gray(r, g, b);
}

// The inputs hold red in the low byte, but the result holds it in bits 16 to 23 under an opaque
// alpha: fore 0x0000FF at darkness 255 gives 0xFFFF0000.
uint32_t RampRgb(uint32_t fore, uint32_t back, int darkness) {
  const int r = Ramp(fore & 0xFF, back & 0xFF, darkness);
  const int g = Ramp((fore >> 8) & 0xFF, (back >> 8) & 0xFF, darkness);
  const int b = Ramp((fore >> 16) & 0xFF, (back >> 16) & 0xFF, darkness);
  return 0xFF000000u | (uint32_t)r << 16 | (uint32_t)g << 8 | (uint32_t)b;
}

uint32_t RampCmyk(uint32_t fore, uint32_t back, int darkness) {
  uint32_t out = 0;
  for (int shift = 24; shift >= 0; shift -= 8)
    out |= (uint32_t)Ramp((fore >> shift) & 0xFF, (back >> shift) & 0xFF, darkness) << shift;
  return out;
}

// The sRGB transfer curve and its inverse for 8-bit samples: encode[1] is 13 and decode[13] is 1.
// Rounding loses dark steps, as decode maps 0 to 6 all to 0.
struct GammaTables {
  uint8_t encode[256];
  uint8_t decode[256];
  GammaTables() {
    for (int i = 0; i < 256; i++) {
      const double x = i / 255.0;
      const double e = x <= 0.0031308 ? 12.92 * x : 1.055 * pow(x, 1 / 2.4) - 0.055;
      const double d = x <= 0.04045 ? x / 12.92 : pow((x + 0.055) / 1.055, 2.4);
      encode[i] = (uint8_t)lround(255 * e);
      decode[i] = (uint8_t)lround(255 * d);
    }
  }
};

const GammaTables& Gamma() {
  // Built on the first call; C++ makes that initialisation happen once even with several threads.
  static const GammaTables tables;
  return tables;
}

}  // namespace

int vx_dib::ConvertColorScale(uint32_t fore_color, uint32_t back_color) {
  VX_ASSERT(!IsAlphaMask());
  if (!m_pBuffer) return 0;
  const bool cmyk = IsCmykImage();
  // The pair that yields plain grey: black on white, or for CMYK full black ink on no ink.
  const bool identity =
      cmyk ? (fore_color == 0xFF && back_color == 0) : (fore_color == 0 && back_color == 0xFFFFFF);
  if (m_bpp <= 8) {
    if (!m_pPalette && identity) return 1;
    if (!m_pPalette) BuildPalette();
    if (!m_pPalette) return 0;
    // Only the palette changes here, so the pixel indexes stay valid; it must hold 2 entries at 1
    // bit and 256 at 8.
    for (int i = 0; i < (1 << m_bpp); i++) {
      const uint32_t e = m_pPalette[i];
      if (cmyk) {
        m_pPalette[i] = RampCmyk(fore_color, back_color, 255 - CmykLightness(e));
      } else {
        const int g = vx_rgb_to_gray((e >> 16) & 0xFF, (e >> 8) & 0xFF, e & 0xFF);
        m_pPalette[i] = RampRgb(fore_color, back_color, 255 - g);
      }
    }
    return 1;
  }
  const int bpp = m_bpp / 8;
  for (int y = 0; y < m_Height; y++) {
    uint8_t* p = m_pBuffer + (size_t)y * m_Pitch;
    for (int x = 0; x < m_Width; x++, p += bpp) {
      if (cmyk) {
        const uint32_t word =
            (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
        const int d = 255 - CmykLightness(word);
        // Gives what the ramp would, without the divisions: only black ink is left, equal to the
        // darkness.
        if (identity) {
          p[0] = p[1] = p[2] = 0;
          p[3] = (uint8_t)d;
        } else {
          const uint32_t c = RampCmyk(fore_color, back_color, d);
          p[0] = (uint8_t)(c >> 24);
          p[1] = (uint8_t)(c >> 16);
          p[2] = (uint8_t)(c >> 8);
          p[3] = (uint8_t)c;
        }
        continue;
      }
      const int g = vx_rgb_to_gray(p[2], p[1], p[0]);
      // Ramp(0, 255, 255 - g) is g itself, so grey 200 is stored as 200 in all three bytes.
      if (identity) {
        p[0] = p[1] = p[2] = (uint8_t)g;
      } else {
        const uint32_t c = RampRgb(fore_color, back_color, 255 - g);
        p[0] = (uint8_t)c;
        p[1] = (uint8_t)(c >> 8);
        p[2] = (uint8_t)(c >> 16);
      }
    }
  }
  return 1;
}

int vx_dib::DitherFS(const uint32_t* levels, int level_count, const vx_rect* rect) {
  if (!m_pBuffer || m_bpp != 8 || m_pPalette || m_AlphaFlag != 0) return 0;
  if (m_Width < 4 && m_Height < 4) return 0;
  vx_rect r(0, 0, m_Width, m_Height);
  if (rect) r.Intersect(*rect);
  if (r.IsEmpty()) return 1;
  uint8_t table[256];
  for (int v = 0; v < 256; v++) {
    int best = -1;
    table[v] = 0;
    for (int i = 0; levels && i < level_count; i++) {
      const int l = (int)(levels[i] & 0xFF);
      const int d = (l - v) * (l - v);
      // A strict comparison keeps the earlier level on a tie. With levels 0 and 255, 127 maps to 0
      // and 128 to 255.
      if (best < 0 || d < best) {
        best = d;
        table[v] = (uint8_t)l;
      }
    }
  }
  auto add = [this](int x, int y, int delta) {
    uint8_t* p = m_pBuffer + (size_t)y * m_Pitch + x;
    // Error can push a neighbour out of byte range, where it would wrap from white to black, so it
    // is clamped.
    int v = *p + delta;
    *p = (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v);
  };
  for (int y = r.top; y < r.bottom; y++) {
    uint8_t* row = m_pBuffer + (size_t)y * m_Pitch;
    const bool below = y + 1 < r.bottom;
    for (int x = r.left; x < r.right; x++) {
      // Already includes the error spread from pixels handled before, so the scan must run left to
      // right and top down.
      const int old = row[x];
      const int now = table[old];
      row[x] = (uint8_t)now;
      const int e = old - now;
      if (x + 1 < r.right) {
        // The shares are 7, 1, 5 and 3 sixteenths, each truncated: an error of 100 spreads as 43,
        // 6, 31 and 18. Nothing is written outside the rectangle.
        add(x + 1, y, e * 7 / 16);
        if (below) add(x + 1, y + 1, e / 16);
      }
      if (below) {
        add(x, y + 1, e * 5 / 16);
        if (x > r.left) add(x - 1, y + 1, e * 3 / 16);
      }
    }
  }
  return 1;
}

int vx_dib::GetGrayData(void*) {
  if (!m_pBuffer) return 0;
  const VX_DibFormat format = GetFormat();
  const bool palette_ok =
      (format == VX_DIB_1bppIndexed || format == VX_DIB_8bppIndexed) && m_pPalette;
  if (!palette_ok && format != VX_DIB_Rgb && format != VX_DIB_Rgb32) return 0;
  vx_dib gray;
  if (!gray.Create(m_Width, m_Height, VX_DIB_8bppMask)) return 0;
  uint8_t table[256] = {};
  if (palette_ok) {
    for (int i = 0; i < (1 << m_bpp); i++) {
      const uint32_t e = m_pPalette[i];
      table[i] = (uint8_t)vx_rgb_to_gray((e >> 16) & 0xFF, (e >> 8) & 0xFF, e & 0xFF);
    }
  }
  for (int y = 0; y < m_Height; y++) {
    const uint8_t* s = m_pBuffer + (size_t)y * m_Pitch;
    uint8_t* d = gray.m_pBuffer + (size_t)y * gray.m_Pitch;
    for (int x = 0; x < m_Width; x++) {
      if (m_bpp == 1)
        d[x] = table[(s[x / 8] >> (7 - x % 8)) & 1];
      else if (m_bpp == 8)
        d[x] = table[s[x]];
      else
        d[x] =
            (uint8_t)vx_rgb_to_gray(s[x * m_bpp / 8 + 2], s[x * m_bpp / 8 + 1], s[x * m_bpp / 8]);
    }
  }
  TakeOver(&gray);
  return 1;
}

int vx_dib::GammaAdjust(int flag) {
  if (!m_pBuffer) return 0;
  VX_ASSERT(GetBPP() == 8 && !IsCmykImage());
  // A nonzero flag encodes linear samples to sRGB; zero decodes them.
  const uint8_t* table = flag ? Gamma().encode : Gamma().decode;
  for (int y = 0; y < m_Height; y++) {
    uint8_t* p = m_pBuffer + (size_t)y * m_Pitch;
    for (int x = 0; x < m_Width; x++) p[x] = table[p[x]];
  }
  return 1;
}

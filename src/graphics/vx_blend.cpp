/*
 * Computes the colour of blend modes on channel values of 0 to 255, without applying any alpha.
 * _BLEND handles one channel at a time, while _RGB_Blend handles modes whose channels depend on
 * one another, by moving saturation and luminosity between source and backdrop. _CMYK_Blend reuses
 * it on complemented inks. The functions keep no state, and their integer divisions drop
 * fractions.
 */
#include "vx/vx_blend.h"

#include <algorithm>

// Entries up to 63 hold the polynomial branch truncated, from 64 the square
// root rounded; 16 and 49 are one above that rule.
const uint8_t VX_SoftLightTable[256] = {
    0,   3,   7,   11,  15,  18,  22,  25,  29,  32,  35,  38,  41,  44,  47,  50,  53,  55,  58,
    60,  63,  65,  67,  70,  72,  74,  76,  78,  80,  82,  84,  86,  87,  89,  91,  92,  94,  96,
    97,  99,  100, 101, 103, 104, 105, 107, 108, 109, 110, 112, 113, 114, 115, 116, 117, 118, 119,
    120, 121, 122, 123, 124, 125, 126, 128, 129, 130, 131, 132, 133, 134, 135, 135, 136, 137, 138,
    139, 140, 141, 142, 143, 144, 145, 145, 146, 147, 148, 149, 150, 151, 151, 152, 153, 154, 155,
    156, 156, 157, 158, 159, 160, 160, 161, 162, 163, 164, 164, 165, 166, 167, 167, 168, 169, 170,
    170, 171, 172, 173, 173, 174, 175, 176, 176, 177, 178, 179, 179, 180, 181, 181, 182, 183, 183,
    184, 185, 186, 186, 187, 188, 188, 189, 190, 190, 191, 192, 192, 193, 194, 194, 195, 196, 196,
    197, 198, 198, 199, 199, 200, 201, 201, 202, 203, 203, 204, 204, 205, 206, 206, 207, 208, 208,
    209, 209, 210, 211, 211, 212, 212, 213, 214, 214, 215, 215, 216, 217, 217, 218, 218, 219, 220,
    220, 221, 221, 222, 222, 223, 224, 224, 225, 225, 226, 226, 227, 228, 228, 229, 229, 230, 230,
    231, 231, 232, 233, 233, 234, 234, 235, 235, 236, 236, 237, 237, 238, 238, 239, 240, 240, 241,
    241, 242, 242, 243, 243, 244, 244, 245, 245, 246, 246, 247, 247, 248, 248, 249, 249, 250, 250,
    251, 251, 252, 252, 253, 253, 254, 254, 255,
};

int _BLEND(int blend_mode, int b, int s) {
  switch (blend_mode) {
    case VX_BLEND_MULTIPLY:
      return s * b / 255;
    case VX_BLEND_SCREEN:
      return s + b - s * b / 255;
    case VX_BLEND_OVERLAY:
      // Hard light with backdrop and source exchanged.
      if (b <= 127) return 2 * s * b / 255;
      // 2 * b - 255 maps the upper half of the backdrop to 1..255, which is then screened with the
      // source: b 200 and s 100 give 100 + 145 - 56 = 189.
      return s + (2 * b - 255) - s * (2 * b - 255) / 255;
    case VX_BLEND_DARKEN:
      return s < b ? s : b;
    case VX_BLEND_LIGHTEN:
      return s > b ? s : b;
    case VX_BLEND_COLORDODGE: {
      // A full source would divide by zero below, so it gives 255 even over a black backdrop.
      if (s == 255) return 255;
      int q = b * 255 / (255 - s);
      return q > 255 ? 255 : q;
    }
    case VX_BLEND_COLORBURN: {
      // Guards the division; a zero source gives 0 even over a backdrop of 255. Otherwise b 200
      // and s 100 give q 140 and a result of 115.
      if (s == 0) return 0;
      int q = (255 - b) * 255 / s;
      return q >= 255 ? 0 : 255 - q;
    }
    case VX_BLEND_HARDLIGHT:
      if (s <= 127) return 2 * s * b / 255;
      return b + (2 * s - 255) - b * (2 * s - 255) / 255;
    case VX_BLEND_SOFTLIGHT:
      if (s <= 127) return b - (255 - b) * b * (255 - 2 * s) / 65025;
      // Moves b towards its table entry in proportion to how far s lies above the middle: b 64,
      // with entry 128, and s 200 give 64 + 145 * 64 / 255 = 100.
      return b + (2 * s - 255) * (VX_SoftLightTable[b & 0xFF] - b) / 255;
    case VX_BLEND_DIFFERENCE:
      return b > s ? b - s : s - b;
    case VX_BLEND_EXCLUSION:
      return s + b - 2 * s * b / 255;
    default:
      return s;
  }
}

namespace {

struct Rgb {
  int r, g, b;
};

// The weights add up to 100, so a grey keeps its exact value.
int Lum(const Rgb& c) { return (30 * c.r + 59 * c.g + 11 * c.b) / 100; }

int Max3(const Rgb& c) { return std::max(c.r, std::max(c.g, c.b)); }
int Min3(const Rgb& c) { return std::min(c.r, std::min(c.g, c.b)); }

// Largest component becomes sat, smallest 0, the middle one in proportion;
// a grey becomes black.
Rgb SetSat(const Rgb& c, int sat) {
  int mx = Max3(c), mn = Min3(c);
  // A grey has no range, and the division below would be by zero. For (200, 100, 50) and sat 75
  // the result is (75, 25, 0).
  if (mx == mn) return Rgb{0, 0, 0};
  int range = mx - mn;
  return Rgb{(c.r - mn) * sat / range, (c.g - mn) * sat / range, (c.b - mn) * sat / range};
}

// Shifts the colour to luminosity l, then pulls components that left
// 0..255 back toward l.
Rgb SetLum(const Rgb& in, int l) {
  int d = l - Lum(in);
  Rgb c{in.r + d, in.g + d, in.b + d};
  int n = Min3(c), x = Max3(c);
  // The components lie at most 255 apart and the shift keeps that distance, so at most one of the
  // two corrections runs. With l in 0..255 each div is above 0. Red (255, 0, 0) taken to l 200
  // becomes (379, 124, 124), then (255, 177, 177).
  if (n < 0) {
    int div = l - n;
    c.r = l + (c.r - l) * l / div;
    c.g = l + (c.g - l) * l / div;
    c.b = l + (c.b - l) * l / div;
  }
  if (x > 255) {
    int div = x - l;
    c.r = l + (c.r - l) * (255 - l) / div;
    c.g = l + (c.g - l) * (255 - l) / div;
    c.b = l + (c.b - l) * (255 - l) / div;
  }
  return c;
}

}  // namespace

void _RGB_Blend(int blend_mode, const uint8_t* src_scan, const uint8_t* dest_scan, int* results) {
  Rgb src{src_scan[2], src_scan[1], src_scan[0]};
  Rgb back{dest_scan[2], dest_scan[1], dest_scan[0]};
  Rgb out;
  switch (blend_mode) {
    case VX_BLEND_HUE:
      // Saturation is set before luminosity, because scaling the components changes the
      // luminosity, which has to end up as the backdrop's.
      out = SetLum(SetSat(src, Max3(back) - Min3(back)), Lum(back));
      break;
    case VX_BLEND_SATURATION:
      out = SetLum(SetSat(back, Max3(src) - Min3(src)), Lum(back));
      break;
    case VX_BLEND_COLOR:
      out = SetLum(src, Lum(back));
      break;
    case VX_BLEND_LUMINOSITY:
      out = SetLum(back, Lum(src));
      break;
    default:
      // Not a non-separable mode: callers never ask, but give a defined answer.
      out = src;
      break;
  }
  results[0] = out.b;
  results[1] = out.g;
  results[2] = out.r;
}

void _CMYK_Blend(int blend_mode, const uint8_t* src_scan, const uint8_t* dest_scan, int* results) {
  // Complementary RGB, as blue, green, red bytes.
  uint8_t src[3] = {(uint8_t)(255 - src_scan[2]), (uint8_t)(255 - src_scan[1]),
                    (uint8_t)(255 - src_scan[0])};
  uint8_t back[3] = {(uint8_t)(255 - dest_scan[2]), (uint8_t)(255 - dest_scan[1]),
                     (uint8_t)(255 - dest_scan[0])};
  int rgb[3];
  _RGB_Blend(blend_mode, src, back, rgb);
  results[0] = 255 - rgb[2];
  results[1] = 255 - rgb[1];
  results[2] = 255 - rgb[0];
  // Black takes no part in the calculation: it comes whole from the side that supplies the
  // luminosity.
  results[3] = blend_mode == VX_BLEND_LUMINOSITY ? src_scan[3] : dest_scan[3];
}

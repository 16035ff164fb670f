// PDF blend modes: the numbering that travels through the render device and
// the compositors, and the per-pixel blend functions in 8-bit integer
// arithmetic. Blending never touches alpha; callers weigh the blended value
// by alpha and coverage afterwards.
#ifndef VX_BLEND_H
#define VX_BLEND_H

#include "vx/vx_system.h"

// 0 is no blending; 1..11 are the separable modes (through _BLEND); 21..24
// the non-separable ones (through _RGB_Blend / _CMYK_Blend). 12..20 are not
// used; callers test the kind by number, so the gap is part of the numbering.
enum VX_BlendMode : int {
  VX_BLEND_NORMAL = 0,
  VX_BLEND_MULTIPLY = 1,
  VX_BLEND_SCREEN = 2,
  VX_BLEND_OVERLAY = 3,
  VX_BLEND_DARKEN = 4,
  VX_BLEND_LIGHTEN = 5,
  VX_BLEND_COLORDODGE = 6,
  VX_BLEND_COLORBURN = 7,
  VX_BLEND_HARDLIGHT = 8,
  VX_BLEND_SOFTLIGHT = 9,
  VX_BLEND_DIFFERENCE = 10,
  VX_BLEND_EXCLUSION = 11,
  VX_BLEND_NONSEPARABLE = 21,
  VX_BLEND_HUE = 21,
  VX_BLEND_SATURATION = 22,
  VX_BLEND_COLOR = 23,
  VX_BLEND_LUMINOSITY = 24,
};

// 255·D(b/255) of the soft-light definition, as a fixed table.
extern const uint8_t VX_SoftLightTable[256];

// One channel of a separable mode: backdrop first, source second, both
// 0..255. Any mode outside 1..11 returns the source value.
int _BLEND(int blend_mode, int back, int src);

// Non-separable modes (21..24) on one RGB pixel: 3 bytes blue, green, red
// each; the backdrop is only read. Writes blue, green, red to results. For
// any other mode the results are the source's channels.
void _RGB_Blend(int blend_mode, const uint8_t* src_scan, const uint8_t* dest_scan, int* results);

// The same for one CMYK pixel (4 bytes cyan, magenta, yellow, black each),
// blended in complementary RGB; writes cyan, magenta, yellow, black. Black is
// not blended: Luminosity takes the source's, the others the backdrop's.
void _CMYK_Blend(int blend_mode, const uint8_t* src_scan, const uint8_t* dest_scan, int* results);

// A separable mode on one CMYK channel (ink values): 255 − _BLEND(mode,
// 255 − back, 255 − src).
inline int VX_BlendCmykChannel(int blend_mode, int back, int src) {
  return 255 - _BLEND(blend_mode, 255 - back, 255 - src);
}

// Blend of a source grey into a backdrop grey: the separable modes as
// _BLEND; Hue, Saturation and Color keep the backdrop, Luminosity takes the
// source; normal gives the source.
inline int VX_BlendGray(int blend_mode, int back, int src) {
  if (blend_mode >= 1 && blend_mode <= 20) return _BLEND(blend_mode, back, src);
  if (blend_mode >= 21 && blend_mode <= 23) return back;
  return src;
}

#endif  // VX_BLEND_H

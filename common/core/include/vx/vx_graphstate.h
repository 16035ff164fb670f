// Stroke parameters shared by the page renderer and the render device, and
// the helpers that pack, unpack and mix the system's colour words.
//
// Colour words (32-bit unsigned):
//   ARGB          0xAARRGGBB - device colours, pixels of VX_DIB_Argb bitmaps;
//   RGB reference 0x00BBGGRR - red in the low byte; colours from PDF values;
//   CMYK          0xCCMMYYKK - device colours marked CMYK by an alpha flag.
#ifndef VX_GRAPHSTATE_H
#define VX_GRAPHSTATE_H

#include "vx/vx_memory.h"
#include "vx/vx_system.h"

// Dashes made for one stroked path, counted over the part near the visible
// area only. A dotted line along every edge of a poster at 1 mm steps has
// about 10,000; past the cap the rest of the path is not drawn (and the
// render reported incomplete), so a tiny dash cannot cost seconds.
#define VX_PATH_MAX_DASHES 1000000

// Line width, cap, join, miter limit and dash pattern of a stroke.
class vx_graph_state : public vx_object {
 public:
  // Width 1, butt cap, miter join, miter limit 10, solid line, phase 0.
  vx_graph_state();
  // Copies every field; the copy owns its own dash array.
  vx_graph_state(const vx_graph_state& src);
  vx_graph_state& operator=(const vx_graph_state& src) {
    Copy(src);
    return *this;
  }
  ~vx_graph_state();

  // Releases this record's dash array and takes every field of `src`, with a
  // fresh array when `src` has dashes. Records never share an array.
  void Copy(const vx_graph_state& src);
  // Releases the old dash array and makes room for `count` values (contents
  // undefined; the caller writes all of them). A count <= 0 leaves no array.
  // Returns false, leaving count 0 and no array, when the memory cannot be
  // had; callers that fill m_nDashCount values are then safe.
  bool SetDashCount(int count);

  float m_fWidth;       // full line width in user units
  int m_nCap;           // 0 butt, 1 round, 2 projecting square
  int m_nJoin;          // 0 miter, 1 round, 2 bevel
  float m_fMiterLimit;  // handed to the stroker unchanged
  int m_nDashCount;     // number of floats in m_pDashes; 0 is a solid line
  float* m_pDashes;     // dash lengths, on and off alternately; owned
  float m_fDashPhase;   // offset into the pattern at each sub-path start
};

// ---------------------------------------------------------------- colours
// Arguments are channel values 0..255; they are not masked.

inline void vx_argb_decode(unsigned argb, int& a, int& r, int& g, int& b) {
  a = (int)(argb >> 24);
  r = (int)((argb >> 16) & 0xFF);
  g = (int)((argb >> 8) & 0xFF);
  b = (int)(argb & 0xFF);
}
inline unsigned vx_argb_encode(int a, int r, int g, int b) {
  return (unsigned)a << 24 | (unsigned)r << 16 | (unsigned)g << 8 | (unsigned)b;
}
// ARGB word from an alpha and an RGB reference.
inline unsigned vx_argb_encode(int a, unsigned rgb) {
  return (unsigned)a << 24 | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}
inline void vx_rgb_decode(unsigned rgb, int& r, int& g, int& b) {
  r = (int)(rgb & 0xFF);
  g = (int)((rgb >> 8) & 0xFF);
  b = (int)((rgb >> 16) & 0xFF);
}
inline unsigned vx_rgb_encode(int r, int g, int b) {
  return (unsigned)r | (unsigned)g << 8 | (unsigned)b << 16;
}
inline void vx_cmyk_decode(unsigned cmyk, int& c, int& m, int& y, int& k) {
  c = (int)(cmyk >> 24);
  m = (int)((cmyk >> 16) & 0xFF);
  y = (int)((cmyk >> 8) & 0xFF);
  k = (int)(cmyk & 0xFF);
}
inline unsigned vx_cmyk_encode(int c, int m, int y, int k) {
  return (unsigned)c << 24 | (unsigned)m << 16 | (unsigned)y << 8 | (unsigned)k;
}
// Grey of an RGB colour, weights 30 : 59 : 11.
inline int vx_rgb_to_gray(int r, int g, int b) { return (30 * r + 59 * g + 11 * b) / 100; }
// Grey of a CMYK colour: the same weights over the inverted C, M, Y, scaled
// by the inverted K, divided once.
inline int vx_cmyk_to_gray(int c, int m, int y, int k) {
  return ((255 - c) * 30 + (255 - m) * 59 + (255 - y) * 11) * (255 - k) / 25500;
}
// The word with its alpha scaled by alpha / 255.
inline unsigned vx_argb_multiply_alpha(unsigned argb, int alpha) {
  return ((argb >> 24) * (unsigned)alpha / 255) << 24 | (argb & 0x00FFFFFF);
}
// Mixes src over back with an alpha 0..255: back at 0, src at 255.
inline int vx_alpha_merge(int back, int src, int alpha) {
  return ((255 - alpha) * back + src * alpha) / 255;
}
inline int vx_alpha_union(int a, int b) { return a + b - a * b / 255; }

// ARGB word of a CMYK word, through the core library's table conversion.
unsigned _DefaultCMYK2ARGB(unsigned cmyk, int alpha);

#endif  // VX_GRAPHSTATE_H

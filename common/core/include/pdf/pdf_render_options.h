// How the page renderer shows colours (as they are, recoloured between two
// colours, or all white), its rendering flags and the optional-content
// context that decides what is visible.
#ifndef PDF_RENDER_OPTIONS_H
#define PDF_RENDER_OPTIONS_H

#include <stdint.h>

class pdfi_oc_context;

// Colour modes.
#define RENDER_COLOR_NORMAL 0
#define RENDER_COLOR_GRAY 1      // a grey ramp from the fore to the back colour
#define RENDER_COLOR_TWOCOLOR 2  // near-black to fore, near-white to back
#define RENDER_COLOR_ALPHA 3     // everything opaque white (coverage only)

// Flag bits.
#define RENDER_CLEARTYPE 0x01
#define RENDER_BGR_STRIPE 0x02
#define RENDER_NO_NATIVETEXT 0x04
#define RENDER_FORCE_DOWNSAMPLE 0x08
#define RENDER_NOTEXTSMOOTH 0x10
#define RENDER_NOPATHSMOOTH 0x20
#define RENDER_NOIMAGESMOOTH 0x40
#define RENDER_FILL_NO_RECT_SHORTCUT 0x80
#define RENDER_FORCE_SOLID_COVER 0x100

class pdf_render_options {
 public:
  // Colour mode, flags and optional-content context 0; the two colours
  // black-on-white.
  pdf_render_options();

  // The colour (0xAARRGGBB) as this mode shows it.
  unsigned TranslateColor(unsigned argb) const;

  int m_ColorMode;
  uint32_t m_BackColor;  // red in the low byte
  uint32_t m_ForeColor;  // red in the low byte
  uint32_t m_Flags;
  uint32_t m_Flags2;
  // Not owned; null: the render context's default state of the document.
  pdfi_oc_context* m_pOCContext;
};

#endif  // PDF_RENDER_OPTIONS_H

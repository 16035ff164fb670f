/*
 * Maps a colour to the one to paint under the current colour mode: unchanged, opaque white,
 * near-black and near-white replaced, or a ramp by grey level.
 */
#include "pdf/pdf_render_options.h"

#include "vx/vx_graphstate.h"

pdf_render_options::pdf_render_options()
    : m_ColorMode(RENDER_COLOR_NORMAL),
      m_BackColor(0xFFFFFF),
      m_ForeColor(0),
      m_Flags(0),
      m_Flags2(0),
      m_pOCContext(nullptr) {}

unsigned pdf_render_options::TranslateColor(unsigned argb) const {
  if (m_ColorMode == RENDER_COLOR_NORMAL) return argb;
  if (m_ColorMode == RENDER_COLOR_ALPHA) return 0xFFFFFFFF;
  const int a = argb >> 24, r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
  const int gray = vx_rgb_to_gray(r, g, b);
  if (m_ColorMode == RENDER_COLOR_TWOCOLOR) {
    // Squared distance from grey, so strongly tinted dark or light colours keep their own value.
    const int d = (r - gray) * (r - gray) + (g - gray) * (g - gray) + (b - gray) * (b - gray);
    if (gray <= 34 && d <= 19) return vx_argb_encode(a, m_ForeColor);
    if (gray >= 222 && d <= 19) return vx_argb_encode(a, m_BackColor);
    return argb;
  }
  // The ramp: black gives the fore colour, white the back colour.
  const int fr = m_ForeColor & 0xFF, fg = (m_ForeColor >> 8) & 0xFF,
            fb = (m_ForeColor >> 16) & 0xFF;
  // These colours hold red in the low byte, the reverse of the argb argument.
  const int br = m_BackColor & 0xFF, bg = (m_BackColor >> 8) & 0xFF,
            bb = (m_BackColor >> 16) & 0xFF;
  // Multiplying first keeps precision: 0 to 200 at grey 51 gives 40.
  return vx_argb_encode(a, fr + (br - fr) * gray / 255, fg + (bg - fg) * gray / 255,
                        fb + (bb - fb) * gray / 255);
}

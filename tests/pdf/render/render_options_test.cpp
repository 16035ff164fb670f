// Colour translation of the render options in each colour mode.
#include <gtest/gtest.h>

#include "pdf/pdf_render_options.h"
#include "vx/vx_graphstate.h"

namespace {

// One row of the colour table: the options' mode and two colours, then a colour to translate and
// the exact result wanted.
struct translate_case {
  const char* what;
  int mode;
  uint32_t fore, back;  // RGB references, red in the low byte
  // ARGB with red in bits 16 to 23, the reverse of fore and back: vx_rgb_encode(0, 0, 128) is
  // 0x800000 there but shows up here as 0xFF000080.
  uint32_t input, expected;
};

TEST(RenderOptions, TranslateColor) {
  const uint32_t black = vx_rgb_encode(0, 0, 0), white = vx_rgb_encode(255, 255, 255);
  // Mode 1 rows run from fore at black to back at white: for grey 128 between blue and red, red is
  // 255 * 128 / 255 = 128 and blue 255 - 128 = 127.
  const translate_case cases[] = {
      {"mode 0 keeps the value", 0, black, white, 0x12345678, 0x12345678},
      {"mode 3 ignores the input, alpha included", 3, black, white, 0x00123456, 0xFFFFFFFF},
      {"mode 2: black becomes the fore colour", 2, vx_rgb_encode(0, 0, 128), white, 0xFF000000,
       0xFF000080},
      {"mode 2: saturated red stays", 2, black, white, 0xFFFF0000, 0xFFFF0000},
      {"mode 2: grey 35 stays", 2, black, vx_rgb_encode(1, 2, 3), 0xFF232323, 0xFF232323},
      {"mode 2: near white (d = 19) becomes the back colour", 2, black, vx_rgb_encode(1, 2, 3),
       0x80DBE1DF, 0x80010203},
      {"mode 1 keeps alpha (black)", 1, black, white, 0x80000000, 0x80000000},
      {"mode 1 keeps alpha (white)", 1, black, white, 0x80FFFFFF, 0x80FFFFFF},
      {"mode 1 truncates toward zero", 1, vx_rgb_encode(200, 200, 200), black, 0xFF010101,
       0xFFC8C8C8},
      {"mode 1 mid grey on a colour ramp", 1, vx_rgb_encode(0, 0, 255), vx_rgb_encode(255, 0, 0),
       0xFF808080, 0xFF80007F},
  };
  for (const translate_case& c : cases) {
    SCOPED_TRACE(c.what);
    // Built anew for each row, so no mode or colour carries over.
    pdf_render_options options;
    options.m_ColorMode = c.mode;
    options.m_ForeColor = c.fore;
    options.m_BackColor = c.back;
    EXPECT_EQ(options.TranslateColor(c.input), c.expected);
  }
}

TEST(RenderOptions, DefaultsAreNeutral) {
  pdf_render_options options;
  // Mode 0 returns colours unchanged, as the table's first row checks.
  EXPECT_EQ(options.m_ColorMode, 0);
  EXPECT_EQ(options.m_Flags, 0u);
  EXPECT_EQ(options.m_Flags2, 0u);
  EXPECT_EQ(options.m_pOCContext, nullptr);
}

}  // namespace

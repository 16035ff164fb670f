// Single compositing rules pinned down on one or two pixels, the setup of
// the compositor (refusals, selection codes, converted colours), and the
// rows that used to go wrong.
#include <gtest/gtest.h>
#include <lcms2.h>
#include <math.h>
#include <string.h>

#include <algorithm>

#include <random>
#include <vector>

#include "../../../src/graphics/compositor/vx_composite_row.h"
#include "vx/vx_blend.h"
#include "vx/vx_icc.h"
#include "vx/vx_memory.h"
#include "vx/vx_scanline_compositor.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One row to composite and the bytes it must give. The tables below fill this struct by position,
// so a new field belongs at the end with a default; anywhere else it would shift the values of the
// existing entries. An empty clip or alpha row reaches the line method as a null pointer, and an
// empty palette reaches Init as null.
struct RowCase {
  const char* name;
  VX_DibFormat src;
  VX_DibFormat dst;
  int blend;
  Bytes src_row, src_alpha, clip, dst_row, dst_alpha;
  Bytes want, want_alpha;  // want_alpha empty: the alpha row is not checked
  int byte_order = 0;
  uint32_t mask_color = 0;
  int alpha_flag = 0;
  std::vector<uint32_t> palette = {};
  // Offset in bits of the first pixel inside src_row. RunCase passes it to the palette and bit
  // mask lines only.
  int src_left = 0;
};

// Bytes one pixel takes in the colour row. The low byte of a format holds its bits per pixel, so
// 24 gives 3 and 8 gives 1. A 1-bit format gives 0, and RunCase divides by the result, so a case
// needs a destination of at least 8 bits.
int PixelBytes(VX_DibFormat f) { return (f & 0xFF) / 8; }

// Composites one case with a fresh compositor, choosing the line method from the source format,
// and compares the rows afterwards. It has to return void, because ASSERT_EQ leaves the function
// with a bare return.
void RunCase(const RowCase& c) {
  SCOPED_TRACE(c.name);
  // The pixel count comes from the destination, since a packed 1-bit source shows only its length
  // in bytes. For example, 12 bytes of Rgb are 4 pixels.
  const int n = (int)(c.dst_row.size() / PixelBytes(c.dst));
  vx_scanline_compositor comp;
  // No transform is passed, so a pair that Init accepts only with one cannot stand in these
  // tables. Init also learns here whether a clip row will follow. That answer and the pointer
  // handed to the line method both come from c.clip, which keeps them in step.
  ASSERT_EQ(1, comp.Init(c.dst, c.src, c.palette.empty() ? nullptr : c.palette.data(), c.mask_color,
                         c.blend, !c.clip.empty(), c.byte_order, c.alpha_flag, nullptr));
  // The compositor writes in place and the case is const, so it works on copies.
  Bytes d = c.dst_row, da = c.dst_alpha;
  const uint8_t* clip = c.clip.empty() ? nullptr : c.clip.data();
  const uint8_t* sa = c.src_alpha.empty() ? nullptr : c.src_alpha.data();
  uint8_t* dap = da.empty() ? nullptr : da.data();
  const int bits = c.src & 0xFF;
  // The order of these tests matters. The 8-bit mask also has at most 8 bits, so the masks must be
  // caught before the palette test. Palette rows must in turn be caught before the 0x400 test, or
  // a palette of CMYK colours would be read as a row of four-byte inks.
  if (c.src == VX_DIB_8bppMask)
    comp.CompositeByteMaskLine(d.data(), c.src_row.data(), n, clip, dap);
  else if (c.src == VX_DIB_1bppMask)
    comp.CompositeBitMaskLine(d.data(), c.src_row.data(), c.src_left, n, clip, dap);
  else if (bits <= 8)
    comp.CompositePalBitmapLine(d.data(), c.src_row.data(), c.src_left, n, clip, sa, dap);
  else if (c.src & 0x400)
    comp.CompositeCmykBitmapLine(d.data(), c.src_row.data(), n, clip, sa, dap);
  else
    comp.CompositeRgbBitmapLine(d.data(), c.src_row.data(), n, clip, sa, dap);
  // The whole row is compared, so a pixel that should have stayed as it was is checked just like
  // one that was painted.
  EXPECT_EQ(c.want, d);
  if (!c.want_alpha.empty()) {
    EXPECT_EQ(c.want_alpha, da);
  }
}

class RowRules : public ::testing::TestWithParam<RowCase> {};
// gtest numbers the cases by position, so the name that RunCase puts in SCOPED_TRACE is what tells
// a reader which rule failed.
TEST_P(RowRules, GiveTheExpectedPixels) { RunCase(GetParam()); }

// Colour bytes run blue, green, red, then alpha for Argb. Products are divided by 255 and cut:
// clip 128 on alpha 128 gives 16384 / 255 = 64, and multiply of 200 over 100 gives 20000 / 255 =
// 78. Coverage on a mask joins as a union: 128 over 128 gives 256 - 64 = 192. Zero coverage is not
// one rule for all kernels: over a transparent Argb pixel the colour is written with alpha 0,
// while a transparent grey pixel under clip 0 keeps its old value.
const RowCase kRgbCases[] = {
    {"argb over transparent keeps its bytes",
     VX_DIB_Argb,
     VX_DIB_Argb,
     0,
     {10, 20, 30, 128},
     {},
     {},
     {1, 2, 3, 0},
     {},
     {10, 20, 30, 128},
     {}},
    {"clip 128 halves the alpha over transparent",
     VX_DIB_Argb,
     VX_DIB_Argb,
     0,
     {10, 20, 30, 128},
     {},
     {128},
     {1, 2, 3, 0},
     {},
     {10, 20, 30, 64},
     {}},
    {"alpha row source over transparent argb",
     VX_DIB_RgbAlpha,
     VX_DIB_Argb,
     0,
     {10, 20, 30},
     {200},
     {},
     {1, 2, 3, 0},
     {},
     {10, 20, 30, 200},
     {}},
    {"opaque red over alpha 100 is opaque red",
     VX_DIB_Argb,
     VX_DIB_Argb,
     0,
     {0, 0, 255, 255},
     {},
     {},
     {9, 9, 9, 100},
     {},
     {0, 0, 255, 255},
     {}},
    {"zero alpha over a visible pixel changes nothing",
     VX_DIB_Argb,
     VX_DIB_Argb,
     1,
     {200, 200, 200, 0},
     {},
     {},
     {5, 6, 7, 80},
     {},
     {5, 6, 7, 80},
     {}},
    {"zero clip over transparent writes the colour with alpha 0",
     VX_DIB_Argb,
     VX_DIB_Argb,
     0,
     {10, 20, 30, 255},
     {},
     {0},
     {1, 2, 3, 0},
     {},
     {10, 20, 30, 0},
     {}},
    {"multiply of grey 200 over grey 100",
     VX_DIB_Argb,
     VX_DIB_8bppIndexedAlpha,
     1,
     {200, 200, 200, 255},
     {},
     {},
     {100},
     {255},
     {78},
     {255}},
    {"blended opaque rgb over transparent grey takes clip as alpha",
     VX_DIB_Rgb,
     VX_DIB_8bppIndexedAlpha,
     1,
     {50, 50, 50},
     {},
     {100},
     {9},
     {0},
     {50},
     {100}},
    {"zero clip leaves a transparent grey pixel",
     VX_DIB_Rgb,
     VX_DIB_8bppIndexedAlpha,
     1,
     {50, 50, 50},
     {},
     {0},
     {9},
     {0},
     {9},
     {0}},
    {"luminosity onto grey takes the source grey",
     VX_DIB_Rgb,
     VX_DIB_8bppIndexed,
     24,
     {200, 200, 200},
     {},
     {},
     {100},
     {},
     {200},
     {}},
    {"hue onto grey keeps the backdrop grey",
     VX_DIB_Rgb,
     VX_DIB_8bppIndexed,
     21,
     {200, 200, 200},
     {},
     {},
     {100},
     {},
     {100},
     {}},
    {"opaque rgb onto a mask without clip fills it",
     VX_DIB_Rgb,
     VX_DIB_8bppMask,
     0,
     {1, 2, 3, 4, 5, 6},
     {},
     {},
     {0, 17},
     {},
     {255, 255},
     {}},
    {"opaque rgb onto a mask takes the clip",
     VX_DIB_Rgb,
     VX_DIB_8bppMask,
     0,
     {1, 2, 3, 4, 5, 6},
     {},
     {30, 0},
     {0, 17},
     {},
     {30, 17},
     {}},
    {"argb onto a mask unions the clipped alpha",
     VX_DIB_Argb,
     VX_DIB_8bppMask,
     0,
     {0, 0, 0, 255, 0, 0, 0, 255},
     {},
     {128, 128},
     {0, 128},
     {},
     {128, 192},
     {}},
    {"byte order over transparent",
     VX_DIB_Argb,
     VX_DIB_Argb,
     0,
     {10, 20, 30, 200},
     {},
     {},
     {0, 0, 0, 0},
     {},
     {30, 20, 10, 200},
     {},
     1},
    {"byte order with clip over transparent",
     VX_DIB_Argb,
     VX_DIB_Argb,
     0,
     {10, 20, 30, 200},
     {},
     {255},
     {0, 0, 0, 0},
     {},
     {30, 20, 10, 200},
     {},
     1},
    {"byte order blend with a 4-byte source writes alpha 255",
     VX_DIB_Rgb32,
     VX_DIB_Argb,
     1,
     {1, 2, 3, 0},
     {},
     {},
     {0, 0, 0, 0},
     {},
     {3, 2, 1, 255},
     {},
     1},
    {"byte order normal with a 4-byte source writes alpha 255",
     VX_DIB_Rgb32,
     VX_DIB_Argb,
     0,
     {1, 2, 3, 0},
     {},
     {},
     {7, 7, 7, 7},
     {},
     {3, 2, 1, 255},
     {},
     1},
    {"rgb32 into argb sets the top byte",
     VX_DIB_Rgb32,
     VX_DIB_Argb,
     0,
     {1, 2, 3, 0},
     {},
     {},
     {9, 9, 9, 9},
     {},
     {1, 2, 3, 255},
     {}},
    {"rgb32 into rgb32 copies all four bytes",
     VX_DIB_Rgb32,
     VX_DIB_Rgb32,
     0,
     {1, 2, 3, 4},
     {},
     {},
     {9, 9, 9, 9},
     {},
     {1, 2, 3, 4},
     {}},
    {"rgb into rgb32 leaves the fourth byte",
     VX_DIB_Rgb,
     VX_DIB_Rgb32,
     0,
     {1, 2, 3},
     {},
     {},
     {9, 9, 9, 9},
     {},
     {1, 2, 3, 9},
     {}},
    {"blend with clip: transparent pixel takes the colour, the next one blends",
     VX_DIB_Rgb,
     VX_DIB_RgbAlpha,
     1,
     {100, 100, 100, 100, 100, 100},
     {},
     {100, 255},
     {1, 2, 3, 200, 200, 200},
     {0, 255},
     {100, 100, 100, 78, 78, 78},
     {100, 255}},
};
// Each entry becomes its own test with its index at the end of the name, so inserting a case in
// the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Rgb, RowRules, ::testing::ValuesIn(kRgbCases));

// Inks count the other way from light: 0 is bare paper and 255 is full ink. Multiply therefore
// works on the complements. Cyan 255 over paper is 0 * 255 / 255 = 0 in light, which is ink 255
// again, while the three empty inks stay 0. For the same reason four zero inks arrive on a grey
// destination as 255. Cmyka keeps four inks in the colour row and its alpha in src_alpha or
// dst_alpha.
const RowCase kCmykCases[] = {
    {"multiply of full cyan over white",
     VX_DIB_Cmyk,
     VX_DIB_Cmyka,
     1,
     {255, 0, 0, 0},
     {},
     {},
     {0, 0, 0, 0},
     {255},
     {255, 0, 0, 0},
     {255}},
    {"cmyka over transparent is copied with alpha 0",
     VX_DIB_Cmyka,
     VX_DIB_Cmyka,
     1,
     {1, 2, 3, 4},
     {0},
     {},
     {9, 9, 9, 9},
     {0},
     {1, 2, 3, 4},
     {0}},
    {"normal opaque cmyk copies the row",
     VX_DIB_Cmyk,
     VX_DIB_Cmyk,
     0,
     {1, 2, 3, 4, 5, 6, 7, 8},
     {},
     {},
     {9, 9, 9, 9, 9, 9, 9, 9},
     {},
     {1, 2, 3, 4, 5, 6, 7, 8},
     {}},
    {"opaque cmyk onto a mask fills it",
     VX_DIB_Cmyk,
     VX_DIB_8bppMask,
     0,
     {1, 2, 3, 4},
     {},
     {},
     {7},
     {},
     {255},
     {}},
    {"multiply onto grey with alpha over a transparent pixel takes the grey",
     VX_DIB_Cmyka,
     VX_DIB_8bppIndexedAlpha,
     1,
     {0, 0, 0, 0},
     {255},
     {},
     {30},
     {0},
     {255},
     {255}},
};
INSTANTIATE_TEST_SUITE_P(Cmyk, RowRules, ::testing::ValuesIn(kCmykCases));

// An RGB palette word lands lowest byte first, so 0x00332211 gives blue 0x11, green 0x22, red
// 0x33; a CMYK word lands highest byte first. Bits are read from the top of each byte: {0x04,
// 0x80} from bit 5 reads 1, 0, 0 and then 1 from the second byte, hence white, black, black,
// white. Source alpha 0 and clip 0 differ over a transparent Argb pixel: the first writes the
// colour with alpha 0, the second leaves the pixel alone.
const RowCase kPaletteCases[] = {
    {"rgb palette word bytes land blue, green, red",
     VX_DIB_8bppIndexed,
     VX_DIB_Rgb,
     0,
     {0},
     {},
     {},
     {9, 9, 9},
     {},
     {0x11, 0x22, 0x33},
     {},
     0,
     0,
     0,
     std::vector<uint32_t>(256, 0x00332211u)},
    {"cmyk palette word bytes land cyan first",
     VX_DIB_8bppCmykIndexed,
     VX_DIB_Cmyk,
     0,
     {0},
     {},
     {},
     {9, 9, 9, 9},
     {},
     {0x11, 0x22, 0x33, 0x44},
     {},
     0,
     0,
     0,
     std::vector<uint32_t>(256, 0x11223344u)},
    {"1-bit row read from bit 5",
     VX_DIB_1bppIndexed,
     VX_DIB_Rgb,
     0,
     {0x04, 0x80},
     {},
     {},
     Bytes(12, 7),
     {},
     {255, 255, 255, 0, 0, 0, 0, 0, 0, 255, 255, 255},
     {},
     0,
     0,
     0,
     {0xFF000000u, 0xFFFFFFFFu},
     5},
    {"alpha row index over transparent writes alpha 0",
     VX_DIB_8bppIndexedAlpha,
     VX_DIB_Argb,
     0,
     {1},
     {0},
     {},
     {5, 5, 5, 0},
     {},
     {1, 1, 1, 0},
     {}},
    {"no alpha and no clip make the pixel opaque",
     VX_DIB_8bppIndexed,
     VX_DIB_Argb,
     0,
     {1},
     {},
     {},
     {5, 5, 5, 0},
     {},
     {1, 1, 1, 255},
     {}},
    {"grey palette with source alpha 0 leaves the pixel",
     VX_DIB_8bppIndexedAlpha,
     VX_DIB_8bppIndexed,
     0,
     {200},
     {0},
     {},
     {77},
     {},
     {77},
     {}},
    {"zero clip leaves a transparent pixel alone",
     VX_DIB_8bppIndexed,
     VX_DIB_Argb,
     0,
     {200},
     {},
     {0},
     {5, 5, 5, 0},
     {},
     {5, 5, 5, 0},
     {}},
};
INSTANTIATE_TEST_SUITE_P(Palette, RowRules, ::testing::ValuesIn(kPaletteCases));

// With alpha_flag 0 the colour word holds alpha, red, green, blue from the top, so 0xFF102030 is
// stored as 0x30, 0x20, 0x10. With 256 added, the word is four inks and the low byte of the flag
// is the alpha. Alpha, clip and coverage multiply: 128 * 200 / 255 = 100. A byte mask with
// coverage 0 still writes its colour into a transparent pixel, with alpha 0, whereas a clear bit
// of a bit mask writes nothing. Red has grey 76, so 8-bit CMYK stores 255 - 76 = 179.
const RowCase kMaskCases[] = {
    {"byte-mask coverage with clip divides twice",
     VX_DIB_8bppMask,
     VX_DIB_8bppMask,
     0,
     {200},
     {},
     {128},
     {0},
     {},
     {100},
     {},
     0,
     0xFF000000u},
    {"zero coverage over transparent writes the colour with alpha 0",
     VX_DIB_8bppMask,
     VX_DIB_Argb,
     0,
     {0},
     {},
     {},
     {1, 1, 1, 0},
     {},
     {0x30, 0x20, 0x10, 0},
     {},
     0,
     0xFF102030u},
    {"zero coverage over a visible pixel changes nothing",
     VX_DIB_8bppMask,
     VX_DIB_Argb,
     0,
     {0},
     {},
     {},
     {1, 1, 1, 5},
     {},
     {1, 1, 1, 5},
     {},
     0,
     0xFF102030u},
    {"clear bits are never written",
     VX_DIB_1bppMask,
     VX_DIB_Argb,
     1,
     {0x00},
     {},
     {255, 255},
     {1, 2, 3, 0, 4, 5, 6, 7},
     {},
     {1, 2, 3, 0, 4, 5, 6, 7},
     {},
     0,
     0xFF102030u},
    {"full alpha normal bit mask overwrites with alpha 255",
     VX_DIB_1bppMask,
     VX_DIB_Argb,
     0,
     {0x80},
     {},
     {},
     {1, 2, 3, 7},
     {},
     {0x30, 0x20, 0x10, 255},
     {},
     0,
     0xFF102030u},
    {"bit mask onto rgba reads the alpha row",
     VX_DIB_1bppMask,
     VX_DIB_RgbAlpha,
     0,
     {0x80},
     {},
     {200},
     {9, 9, 9},
     {0},
     {0x30, 0x20, 0x10},
     {100},
     0,
     0x80102030u},
    {"bit mask onto cmyka over transparent takes the clipped alpha",
     VX_DIB_1bppMask,
     VX_DIB_Cmyka,
     0,
     {0x80},
     {},
     {200},
     {9, 9, 9, 9},
     {0},
     {1, 2, 3, 4},
     {100},
     0,
     0x01020304u,
     256 + 128},
    {"byte mask onto a 4-byte rgb keeps the fourth byte",
     VX_DIB_8bppMask,
     VX_DIB_Rgb32,
     0,
     {255},
     {},
     {},
     {9, 9, 9, 9},
     {},
     {0x30, 0x20, 0x10, 9},
     {},
     0,
     0xFF102030u},
    {"multiply onto cmyk with black 0 keeps the backdrop black",
     VX_DIB_8bppMask,
     VX_DIB_Cmyk,
     1,
     {255},
     {},
     {},
     {0, 0, 0, 100},
     {},
     {0, 0, 0, 100},
     {},
     0,
     0x00000000u,
     256 + 255},
    {"same for a bit mask",
     VX_DIB_1bppMask,
     VX_DIB_Cmyk,
     1,
     {0x80},
     {},
     {},
     {0, 0, 0, 100},
     {},
     {0, 0, 0, 100},
     {},
     0,
     0x00000000u,
     256 + 255},
    {"bit mask from bit 5 paints the first pixel from bit value 4",
     VX_DIB_1bppMask,
     VX_DIB_8bppMask,
     0,
     {0x04},
     {},
     {},
     {0, 0},
     {},
     {255, 0},
     {},
     0,
     0xFF000000u,
     0,
     {},
     5},
    {"mask grey onto 8-bit cmyk is stored as ink",
     VX_DIB_8bppMask,
     VX_DIB_8bppCmykIndexed,
     0,
     {255},
     {},
     {},
     {0},
     {},
     {179},
     {},
     0,
     0xFFFF0000u},
};
INSTANTIATE_TEST_SUITE_P(Mask, RowRules, ::testing::ValuesIn(kMaskCases));

// Behaviour mended where the plain rules lost pixels or let a palette
// destination drift from the other lines.
const RowCase kMendedCases[] = {
    {"8-bit palette onto rgb with alpha row makes the pixel opaque",
     VX_DIB_8bppIndexed,
     VX_DIB_RgbAlpha,
     0,
     {3},
     {},
     {},
     {9, 9, 9},
     {0},
     {3, 3, 3},
     {255}},
    {"opaque cmyk onto grey with alpha makes the pixel opaque",
     VX_DIB_Cmyk,
     VX_DIB_8bppIndexedAlpha,
     0,
     {0, 0, 0, 0},
     {},
     {},
     {9},
     {0},
     {255},
     {255}},
    {"palette grey onto 8-bit cmyk is stored as ink",
     VX_DIB_8bppCmykIndexed,
     VX_DIB_8bppCmykIndexed,
     0,
     {200},
     {},
     {},
     {0},
     {},
     {55},
     {}},
    {"palette grey multiplies onto 8-bit cmyk in grey",
     VX_DIB_8bppCmykIndexed,
     VX_DIB_8bppCmykIndexed,
     1,
     {200},
     {},
     {},
     {100},
     {},
     {134},
     {}},
};
// In the two ink cases index 200 counts as grey 200 and is stored as 255 - 200 = 55. For multiply
// the stored 100 is first read as grey 155, then 155 * 200 / 255 = 121, which is stored as 134.
// Blending the stored inks without turning them into grey would give another number.
INSTANTIATE_TEST_SUITE_P(Mended, RowRules, ::testing::ValuesIn(kMendedCases));

// Two reasons for refusal are covered: a 1-bit destination, and RGB colours bound for CMYK inks
// with no transform to convert them. A single mask colour is the exception for 8-bit CMYK, which
// holds one ink that can be had from the grey of the colour, so that pair is accepted. CMYK into
// RGB needs no transform either.
TEST(CompositorInit, RefusesWhatItCannotComposite) {
  struct Case {
    const char* name;
    VX_DibFormat dst, src;
    uint32_t color;
    // Passed as alpha_flag. A value of 256 plus an alpha marks the mask colour as CMYK, which is
    // why the same destination refuses 0xFFFF0000 with flag 0 but takes 0x10203040 with 256 + 255.
    int flag;
    int want;
  } cases[] = {
      {"1-bit mask destination", VX_DIB_1bppMask, VX_DIB_Argb, 0, 0, 0},
      {"1-bit palette destination", VX_DIB_1bppIndexed, VX_DIB_Rgb, 0, 0, 0},
      {"rgb into cmyk without a transform", VX_DIB_Cmyk, VX_DIB_Rgb, 0, 0, 0},
      {"rgb palette into 8-bit cmyk without a transform", VX_DIB_8bppCmykIndexed,
       VX_DIB_8bppIndexed, 0, 0, 0},
      {"rgb mask colour into cmyk without a transform", VX_DIB_Cmyka, VX_DIB_8bppMask, 0xFFFF0000u,
       0, 0},
      {"cmyk mask colour into cmyk", VX_DIB_Cmyka, VX_DIB_8bppMask, 0x10203040u, 256 + 255, 1},
      {"rgb mask colour into 8-bit cmyk", VX_DIB_8bppCmykIndexed, VX_DIB_1bppMask, 0xFFFF0000u, 0,
       1},
      {"cmyk into rgb", VX_DIB_Rgb, VX_DIB_Cmyka, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new compositor for each case keeps what an earlier Init set up from influencing the next
    // answer.
    vx_scanline_compositor comp;
    EXPECT_EQ(c.want, comp.Init(c.dst, c.src, nullptr, c.color, 0, 0, 0, c.flag, nullptr));
  }
}

// For RGB and CMYK sources the codes add up from flags: 1 for a source without alpha, 2 for a
// destination without alpha, 4 for normal mode, 8 for a clip, 16 for a CMYK source and 32 for a
// CMYK destination. Argb onto Rgb with blend 3 and a clip is 2 + 8 = 10; Cmyk onto Cmyk in normal
// mode with a clip has all six and is 63. The last two entries are palette sources, which follow a
// numbering of their own.
TEST(CompositorInit, SelectionCodes) {
  struct Case {
    VX_DibFormat dst, src;
    int blend, clip;
    uint32_t want;
  } cases[] = {
      {VX_DIB_Argb, VX_DIB_Argb, 0, 0, 4},
      {VX_DIB_Argb, VX_DIB_Rgb32, 0, 0, 5},
      {VX_DIB_Rgb32, VX_DIB_Rgb32, 0, 0, 7},
      {VX_DIB_Rgb, VX_DIB_Argb, 3, 1, 10},
      {VX_DIB_Cmyka, VX_DIB_Cmyka, 1, 1, 56},
      {VX_DIB_Cmyk, VX_DIB_Cmyk, 0, 1, 63},
      {VX_DIB_Argb, VX_DIB_Cmyk, 21, 0, 17},
      {VX_DIB_Argb, VX_DIB_1bppIndexed, 0, 0, 11},
      {VX_DIB_Cmyka, VX_DIB_8bppCmykIndexed, 0, 0, 6},
  };
  for (const Case& c : cases) {
    vx_scanline_compositor comp;
    ASSERT_EQ(1, comp.Init(c.dst, c.src, nullptr, 0, c.blend, c.clip, 0, 0, nullptr));
    // The formats are streamed into the message as plain numbers, destination first.
    EXPECT_EQ(c.want, comp.GetSelectionCode()) << c.dst << " <- " << c.src;
  }
}

// Init converts the mask colour once, into the colours of the destination, and this reads the
// result back. The word 0x80FF0000 is red with alpha 128. Red becomes 76 as grey and 255 - 76 =
// 179 as ink. The alpha stays apart in GetMaskAlpha and is not multiplied into the colour.
TEST(CompositorInit, MaskColourInTheDestinationsColours) {
  struct Case {
    VX_DibFormat dst;
    int c1, c2, c3;
  } cases[] = {
      {VX_DIB_Rgb, 255, 0, 0},
      {VX_DIB_8bppIndexed, 76, 0, 0},
      {VX_DIB_8bppCmykIndexed, 179, 0, 0},
      {VX_DIB_8bppMask, 255, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dst);
    vx_scanline_compositor comp;
    ASSERT_EQ(1, comp.Init(c.dst, VX_DIB_8bppMask, nullptr, 0x80FF0000u, 0, 0, 0, 0, nullptr));
    EXPECT_EQ(128, comp.GetMaskAlpha());
    EXPECT_EQ(c.c1, comp.GetMaskColor(1));
    // Just the Rgb destination has three components to compare; for the others the first value is
    // the whole colour.
    if (c.dst == VX_DIB_Rgb) {
      EXPECT_EQ(c.c2, comp.GetMaskColor(2));
      EXPECT_EQ(c.c3, comp.GetMaskColor(3));
    }
  }
  // A CMYK colour keeps its inks for CMYK destinations and its alpha comes
  // from the flag.
  vx_scanline_compositor comp;
  // The top byte 0x11 is cyan here and not an alpha, so the alpha has to come from the flag: 256 +
  // 77 gives 77. Component 1 is cyan and component 4 is black.
  ASSERT_EQ(
      1, comp.Init(VX_DIB_Cmyk, VX_DIB_1bppMask, nullptr, 0x11223344u, 0, 0, 0, 256 + 77, nullptr));
  EXPECT_EQ(77, comp.GetMaskAlpha());
  EXPECT_EQ(0x11, comp.GetMaskColor(1));
  EXPECT_EQ(0x44, comp.GetMaskColor(4));
}

// Without a palette Init makes one that suits the source format: a grey ramp, black and white, or
// a ramp of black ink.
TEST(CompositorInit, DefaultPalettes) {
  vx_scanline_compositor grey;
  ASSERT_EQ(1, grey.Init(VX_DIB_Argb, VX_DIB_8bppIndexed, nullptr, 0, 0, 0, 0, 0, nullptr));
  // Entry i of the ramp repeats i in the three colour bytes and leaves the top byte 0, unlike the
  // two 1-bit entries below, whose top byte is 0xFF.
  EXPECT_EQ(0u, grey.GetPaletteWords()[0]);
  EXPECT_EQ(0x010101u, grey.GetPaletteWords()[1]);
  EXPECT_EQ(0xFFFFFFu, grey.GetPaletteWords()[255]);
  vx_scanline_compositor mono;
  ASSERT_EQ(1, mono.Init(VX_DIB_Argb, VX_DIB_1bppIndexed, nullptr, 0, 0, 0, 0, 0, nullptr));
  EXPECT_EQ(0xFF000000u, mono.GetPaletteWords()[0]);
  EXPECT_EQ(0xFFFFFFFFu, mono.GetPaletteWords()[1]);
  vx_scanline_compositor ink;
  ASSERT_EQ(1, ink.Init(VX_DIB_Cmyk, VX_DIB_8bppCmykIndexed, nullptr, 0, 0, 0, 0, 0, nullptr));
  // The ink ramp runs downwards. Black is the lowest byte of a CMYK word, so index 0 is full black
  // ink (255) and index 255 is bare paper (0).
  EXPECT_EQ(255u, ink.GetPaletteWords()[0]);
  EXPECT_EQ(0u, ink.GetPaletteWords()[255]);
}

// Black is never blended: Luminosity takes the source's, the other
// non-separable modes keep the backdrop's.
TEST(CmykRows, BlackOfNonSeparableModes) {
  struct Case {
    int blend;
    int want_k;
  } cases[] = {{24, 30}, {21, 100}, {22, 100}, {23, 100}};
  for (const Case& c : cases) {
    vx_scanline_compositor comp;
    ASSERT_EQ(1, comp.Init(VX_DIB_Cmyk, VX_DIB_Cmyk, nullptr, 0, c.blend, 0, 0, 0, nullptr));
    // The two black values, 30 and 100, differ so that the result shows which side it was taken
    // from. The other inks only give the blend something to work on and are not compared.
    const uint8_t src[4] = {200, 10, 60, 30};
    uint8_t dst[4] = {20, 90, 140, 100};
    comp.CompositeCmykBitmapLine(dst, src, 1, nullptr);
    EXPECT_EQ(c.want_k, dst[3]) << "blend " << c.blend;
  }
}

// Rows of 0 pixels, and negative counts, touch nothing on any line.
TEST(CompositorLines, EmptyRowsChangeNothing) {
  // All lines share this one destination, so a stray write by any of them shows in the single
  // comparison at the end.
  uint8_t dst[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  const uint8_t src[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  // A negative count has to be turned away by the line methods themselves. If it reached an
  // unsigned size or a loop that tests for inequality, it would run far beyond these 8 bytes.
  for (int n : {0, -3}) {
    vx_scanline_compositor rgb, cmyk, pal, mask;
    ASSERT_EQ(1, rgb.Init(VX_DIB_Argb, VX_DIB_Argb, nullptr, 0, 0, 0, 0, 0, nullptr));
    ASSERT_EQ(1, cmyk.Init(VX_DIB_Cmyk, VX_DIB_Cmyk, nullptr, 0, 0, 0, 0, 0, nullptr));
    ASSERT_EQ(1, pal.Init(VX_DIB_Argb, VX_DIB_8bppIndexed, nullptr, 0, 0, 0, 0, 0, nullptr));
    ASSERT_EQ(1,
              mask.Init(VX_DIB_Argb, VX_DIB_8bppMask, nullptr, 0xFF00FF00u, 0, 0, 0, 0, nullptr));
    rgb.CompositeRgbBitmapLine(dst, src, n, nullptr);
    cmyk.CompositeCmykBitmapLine(dst, src, n, nullptr);
    pal.CompositePalBitmapLine(dst, src, 0, n, nullptr);
    mask.CompositeByteMaskLine(dst, src, n, nullptr);
    // The byte mask setup serves the bit mask line as well, since with no pixels to paint the
    // layout of the source never comes into play.
    mask.CompositeBitMaskLine(dst, src, 0, n, nullptr);
  }
  const uint8_t want[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(0, memcmp(want, dst, 8));
}

// A format that keeps its alpha in a row of its own cannot be composited
// without that row: nothing is written rather than reading or writing the
// colour row in the wrong layout.
TEST(CompositorLines, MissingAlphaRowsWriteNothing) {
  // Four pixels of three bytes, each byte 7. The parentheses matter: with braces this would be a
  // vector of two elements.
  Bytes dst(3 * 4, 7);
  const Bytes src(4 * 4, 200);
  vx_scanline_compositor onto_rgba;
  // Init succeeds because it sees formats and not rows. The absent alpha row can be noticed only
  // when the line is composited.
  ASSERT_EQ(1, onto_rgba.Init(VX_DIB_RgbAlpha, VX_DIB_Argb, nullptr, 0, 0, 0, 0, 0, nullptr));
  onto_rgba.CompositeRgbBitmapLine(dst.data(), src.data(), 4, nullptr, nullptr, nullptr);
  EXPECT_EQ(Bytes(12, 7), dst);
  vx_scanline_compositor from_rgba;
  // Here it is the source that lacks its alpha row. The same destination is used again, which
  // works because the call before must have left every byte at 7.
  ASSERT_EQ(1, from_rgba.Init(VX_DIB_Rgb, VX_DIB_RgbAlpha, nullptr, 0, 0, 0, 0, 0, nullptr));
  from_rgba.CompositeRgbBitmapLine(dst.data(), src.data(), 4, nullptr, nullptr, nullptr);
  EXPECT_EQ(Bytes(12, 7), dst);
  // Cmyk takes four bytes per pixel, so this part needs a longer row than the Rgb one above.
  Bytes cmyk(4 * 4, 7);
  vx_scanline_compositor from_cmyka;
  ASSERT_EQ(1, from_cmyka.Init(VX_DIB_Cmyk, VX_DIB_Cmyka, nullptr, 0, 0, 0, 0, 0, nullptr));
  from_cmyka.CompositeCmykBitmapLine(cmyk.data(), src.data(), 4, nullptr, nullptr, nullptr);
  EXPECT_EQ(Bytes(16, 7), cmyk);
}

// Normal-mode ARGB over ARGB against exact floating-point source-over. The
// 8-bit rules truncate the union alpha and the ratio, which costs up to a
// few levels of colour where the result is nearly transparent.
TEST(ArgbOver, AgreesWithFloatingPointSourceOver) {
  // The fixed seed gives the same pixels on every run, so the bounds at the end are checked
  // against the same data each time.
  std::mt19937 rng(7);
  const int n = 4096;
  Bytes src(4 * n), dst(4 * n);
  for (uint8_t& b : src) b = (uint8_t)(rng() % 256);
  for (uint8_t& b : dst) b = (uint8_t)(rng() % 256);
  // Compositing overwrites the destination, and the exact result needs the old backdrop.
  const Bytes before = dst;
  vx_scanline_compositor comp;
  ASSERT_EQ(1, comp.Init(VX_DIB_Argb, VX_DIB_Argb, nullptr, 0, 0, 0, 0, 0, nullptr));
  comp.CompositeRgbBitmapLine(dst.data(), src.data(), n, nullptr);
  int within_two = 0, colour_checks = 0;
  double worst = 0;
  for (int i = 0; i < n; i++) {
    const double as = src[4 * i + 3] / 255.0, ad = before[4 * i + 3] / 255.0;
    const double ao = as + ad * (1 - as);
    // Alpha may be off by one level because of the cut division. Alpha 128 over 128 is 191.7
    // exactly, while the 8-bit rule gives 128 + 128 - 64 = 192.
    EXPECT_NEAR(ao * 255, dst[4 * i + 3], 1.0) << "pixel " << i;
    // The colour below is divided by ao. Under one level of alpha the quotient says nothing useful
    // about the 8-bit result, and ao can be 0 when both pixels are transparent.
    if (ao * 255 < 1) continue;
    for (int c = 0; c < 3; c++) {
      // Each colour is weighted by the share it has in the result, then divided by the union
      // alpha, because Argb stores colours that are not multiplied by their alpha.
      const double want = (src[4 * i + c] * as + before[4 * i + c] * ad * (1 - as)) / ao;
      const double err = fabs(want - dst[4 * i + c]);
      worst = std::max(worst, err);
      colour_checks++;
      if (err <= 2) within_two++;
    }
  }
  // Two limits work together: no channel may be more than 6 levels off, and 99 of 100 must be
  // within 2. The first catches a single wild pixel, the second a small error spread over the
  // whole row.
  EXPECT_LE(worst, 6.0);
  EXPECT_GE(within_two, colour_checks * 99 / 100);
}

// The blend kernels use the landed per-channel blend functions.
TEST(BlendRows, SeparableModesMatchTheBlendFunctions) {
  for (int mode = 1; mode <= 11; mode++) {
    vx_scanline_compositor comp;
    // Both formats are opaque and there is no clip, so nothing is mixed in after the blend and
    // each output byte is the bare blend result.
    ASSERT_EQ(1, comp.Init(VX_DIB_Rgb, VX_DIB_Rgb, nullptr, 0, mode, 0, 0, 0, nullptr));
    Bytes src(3 * 256), dst(3 * 256);
    // The three channels pair values differently. At i = 100 the source is 100, 155, 188 and the
    // backdrop 20, 100, 155. Since 13 is odd, i * 13 still passes through all 256 backdrop values
    // in the first channel.
    for (int i = 0; i < 256; i++) {
      src[3 * i] = (uint8_t)i;
      src[3 * i + 1] = (uint8_t)(255 - i);
      src[3 * i + 2] = (uint8_t)(i * 7);
      dst[3 * i] = (uint8_t)(i * 13);
      dst[3 * i + 1] = (uint8_t)i;
      dst[3 * i + 2] = (uint8_t)(255 - i);
    }
    const Bytes back = dst;
    // The backdrop comes first in _BLEND and the source second. Modes that are not symmetric would
    // fail if the two were swapped.
    comp.CompositeRgbBitmapLine(dst.data(), src.data(), 256, nullptr);
    for (int i = 0; i < 3 * 256; i++)
      ASSERT_EQ(_BLEND(mode, back[i], src[i]), dst[i]) << "mode " << mode << " byte " << i;
  }
}

// Kernels the compositor does not call: they keep the family's rules.
TEST(UncalledKernels, FollowTheFamilyRules) {
  {
    // Alpha times clip joins the mask as a union. Alpha 50 over 0 gives 50 and alpha 0 leaves 100.
    // For the last pixel 255 * 128 / 255 = 128, and 128 + 200 - 100 = 228.
    uint8_t mask[3] = {0, 100, 200};
    const uint8_t alpha[3] = {50, 0, 255};
    const uint8_t clip[3] = {255, 255, 128};
    _CompositeRow_Rgba2Mask(mask, alpha, 3, clip);
    EXPECT_EQ(50, mask[0]);
    EXPECT_EQ(100, mask[1]);
    EXPECT_EQ(128 + 200 - 128 * 200 / 255, mask[2]);
  }
  {
    // Opaque sources fill the mask with 255 when there is no clip. The source pointer is null, so
    // these kernels must not read colours on this path.
    uint8_t mask[2] = {0, 9};
    _CompositeRow_Rgb2Mask(mask, nullptr, 2, nullptr);
    EXPECT_EQ(255, mask[0]);
    EXPECT_EQ(255, mask[1]);
    uint8_t cmyk_mask[2] = {0, 9};
    _CompositeRow_Cmyka2Mask(cmyk_mask, nullptr, 2, nullptr, nullptr);
    EXPECT_EQ(255, cmyk_mask[1]);
  }
  {
    // The first pixel is transparent and the second opaque, which separates taking the grey
    // outright from mixing it in by coverage.
    uint8_t grey[2] = {10, 100}, alpha[2] = {0, 255};
    const uint8_t mask[2] = {0, 255};
    _CompositeRow_ByteMask2Graya(grey, mask, 255, 200, 2, nullptr, alpha);
    EXPECT_EQ(200, grey[0]);  // a transparent pixel takes the grey even at coverage 0
    EXPECT_EQ(0, alpha[0]);
    EXPECT_EQ(200, grey[1]);
    uint8_t plain[2] = {10, 100};
    // Starting at bit 8 skips the zero byte of the mask. A kernel that ignored the offset would
    // find clear bits and leave the 10 in place.
    _CompositeRow_BitMask2Gray(plain, mask, 255, 200, 8, 2, nullptr);  // bits 8, 9: set, set
    EXPECT_EQ(200, plain[0]);
  }
}

}  // namespace

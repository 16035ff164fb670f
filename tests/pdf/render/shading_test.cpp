// Function-based, axial and radial shading rasterisers: the colour table,
// which pixels are painted and with which entry, and degenerate geometry.
#include <gtest/gtest.h>
#include <math.h>

#include <memory>
#include <string>
#include <vector>

#include "../../../src/pdf/render/pdf_render_shading.h"
#include "pdf/pdf_colorspace.h"
#include "pdf/pdf_function.h"
#include "pdf/pdf_objects.h"
#include "pdf_open_test_util.h"
#include "pdf_test_util.h"
#include "vx/vx_dib.h"

namespace {

using pdftest::Parse;

// Its alpha byte, 0x12, differs from the 128 and 255 that the drawing tests pass, so a painted
// pixel cannot be mistaken for an untouched one.
const uint32_t kUntouched = 0x12345678;

// Holds everything the rasterisers are given. The helpers turn PDF text into objects, functions
// and colour spaces, and the fixture keeps ownership, so tests use the returned pointers freely
// but must not release them.
class ShadingRasterTest : public ::testing::Test {
 protected:
  // The one-page document is there for Space(), which needs one to load a colour space. A failed
  // assertion here keeps the test body from running.
  void SetUp() override {
    m_File.reset(new pdfopen::opened(pdfopen::BuildPdf(pdfopen::SimpleDocBodies(1)).data));
    ASSERT_NE(m_File->doc(), nullptr);
  }
  // Runs before the members are destroyed, so functions and colour spaces go while the parsed
  // objects and the document they were loaded from still exist.
  void TearDown() override {
    for (pdf_function* f : m_Funcs) delete f;
    for (pdf_colorspace* cs : m_Spaces) cs->ReleaseCS();
  }
  // The dictionary belongs to the object stored in m_Objects and stays valid until the test ends.
  // Text that does not parse gives null; the null entry it leaves in the list is harmless, as
  // unique_ptr runs no deleter for it.
  pdf_dictionary* Dict(const std::string& text) {
    pdf_object* obj = Parse(text);
    m_Objects.emplace_back(obj);
    return obj ? obj->GetDict() : nullptr;
  }
  // The source object is kept even when loading fails, and only a loaded function is listed for
  // TearDown. The result may be null, so callers check it before relying on its output.
  pdf_function* Func(const std::string& text) {
    pdf_object* obj = Parse(text);
    m_Objects.emplace_back(obj);
    pdf_function* f = pdf_function::Load(obj);
    if (f) m_Funcs.push_back(f);
    return f;
  }
  // Released through ReleaseCS in TearDown rather than deleted, unlike the functions.
  pdf_colorspace* Space(const std::string& text) {
    pdf_object* obj = Parse(text);
    m_Objects.emplace_back(obj);
    pdf_colorspace* cs = pdf_colorspace::Load(m_File->doc(), obj);
    if (cs) m_Spaces.push_back(cs);
    return cs;
  }
  // Red ramp 0..1 in DeviceRGB.
  pdf_function* RedRamp() {
    return Func("<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [1 0 0] /N 1 >>");
  }

  // Members are destroyed in reverse order, so the parsed objects go before the document and the
  // context goes last. Keep the context declared first.
  pdfopen::context_scope m_Context;
  std::unique_ptr<pdfopen::opened> m_File;
  std::vector<std::unique_ptr<pdf_object, pdftest::destroyer>> m_Objects;
  std::vector<pdf_function*> m_Funcs;
  std::vector<pdf_colorspace*> m_Spaces;
};

// A fresh bitmap filled with the marker colour. The check on Create is an EXPECT because the
// ASSERT macros need a function that returns void.
std::unique_ptr<vx_dib> Bitmap(int width, int height) {
  std::unique_ptr<vx_dib> dib(new vx_dib);
  EXPECT_TRUE(dib->Create(width, height, VX_DIB_Argb));
  dib->Clear(kUntouched);
  return dib;
}

// Values are scaled by 255 and rounded to the nearest integer: 0.5 gives 127.5 and so 128, while
// 127.4 / 255 gives 127. Infinities clamp to their end of the range and NaN gives 0.
TEST(ShadingChannelTest, RoundsAndClamps) {
  const struct {
    float v;
    int expected;
  } cases[] = {{0, 0},     {1, 255},    {0.5f, 128},     {127.4f / 255, 127},
               {-0.3f, 0}, {1.7f, 255}, {INFINITY, 255}, {-INFINITY, 0},
               {NAN, 0},   {1e30f, 255}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.v);
    EXPECT_EQ(PDF_ShadingChannel(c.v), c.expected);
  }
}

TEST_F(ShadingRasterTest, ColorTableEntries) {
  pdf_function* ramp = RedRamp();
  ASSERT_NE(ramp, nullptr);
  pdf_colorspace* rgb = Space("/DeviceRGB");
  ASSERT_NE(rgb, nullptr);
  // Entry i lies at t0 + i (t1 - t0) / 256: the last one short of t1.
  const struct {
    // For 0.2 to 0.8, entry 255 lies at 0.2 + 255 * 0.6 / 256, about 0.7977, which gives red 203.
    // A reversed range runs backwards, so its last entry is 1 / 256 and red 1; an empty range
    // gives the same colour throughout.
    float t0, t1;
    int index;
    int red;
  } cases[] = {
      {0, 1, 0, 0},           {0, 1, 128, 128}, {0, 1, 255, 254}, {0.2f, 0.8f, 0, 51},
      {0.2f, 0.8f, 255, 203}, {1, 0, 0, 255},   {1, 0, 255, 1},   {0.5f, 0.5f, 100, 128},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.t0 << ".." << c.t1 << " [" << c.index << "]");
    uint32_t table[256];
    PDF_BuildShadingColorTable(c.t0, c.t1, &ramp, 1, rgb, 200, table);
    // The alpha of 200 goes into the top byte and the colour is not multiplied by it.
    EXPECT_EQ(table[c.index], 200u << 24 | (uint32_t)c.red << 16);
  }
}

TEST_F(ShadingRasterTest, ColorTableConcatenatesFunctionOutputs) {
  // Two functions of two outputs: the first one's values come first.
  pdf_function* first = Func("<< /FunctionType 2 /Domain [0 1] /C0 [1 0] /C1 [1 0] /N 1 >>");
  pdf_function* second = Func("<< /FunctionType 2 /Domain [0 1] /C0 [0 1] /C1 [0 1] /N 1 >>");
  ASSERT_TRUE(first && second);
  pdf_colorspace* cmyk = Space("/DeviceCMYK");
  ASSERT_NE(cmyk, nullptr);
  // The null slot must be skipped without leaving a gap: the outputs are still 1 0 0 1. Swapping
  // the functions gives 0 1 1 0, which has to come out as another colour.
  pdf_function* order1[3] = {first, nullptr, second};
  pdf_function* order2[2] = {second, first};
  uint32_t a[256], b[256];
  PDF_BuildShadingColorTable(0, 1, order1, 3, cmyk, 255, a);
  PDF_BuildShadingColorTable(0, 1, order2, 2, cmyk, 255, b);
  const float values[4] = {1, 0, 0, 1};
  float r, g, bl;
  // The expected colour comes from the colour space itself, so the test checks the order of the
  // components and not the CMYK conversion.
  cmyk->GetRGB(values, r, g, bl);
  EXPECT_EQ(a[0], 0xFF000000u | (uint32_t)PDF_ShadingChannel(r) << 16 |
                      (uint32_t)PDF_ShadingChannel(g) << 8 | (uint32_t)PDF_ShadingChannel(bl));
  EXPECT_NE(a[0], b[0]);
}

TEST_F(ShadingRasterTest, AxialPixels) {
  pdf_function* ramp = RedRamp();
  pdf_colorspace* rgb = Space("/DeviceRGB");
  ASSERT_TRUE(ramp && rgb);
  // Axis along x from 2 to 257 on a 260-pixel row; x maps to entry x - 2.
  const struct {
    // Numbers in Extend count as well as booleans: [1 1] paints both x = 1 before the start and x
    // = 259 after the end.
    const char* extend;
    // The axis is 255 long, so x = 130 has the parameter 128 / 255 and takes entry 128, and x =
    // 257 reaches exactly 1 and takes entry 255.
    int x;
    int index;  // -1: untouched
  } cases[] = {
      {"", 0, -1},
      {"", 2, 0},
      {"", 130, 128},
      {"", 257, 255},
      {"", 258, -1},
      {"/Extend [true false]", 0, 0},
      {"/Extend [true false]", 259, -1},
      {"/Extend [false true]", 0, -1},
      {"/Extend [false true]", 259, 255},
      {"/Extend [1 1]", 1, 0},
      {"/Extend [1 1]", 259, 255},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.extend << " x=" << c.x);
    pdf_dictionary* dict =
        Dict(std::string("<< /ShadingType 2 /Coords [2 0 257 0] ") + c.extend + " >>");
    auto dib = Bitmap(260, 2);
    // The identity matrix makes pixel coordinates equal to shading coordinates, so the positions
    // in the table can be read off Coords directly.
    vx_matrix m;
    PDF_DrawAxialShading(dib.get(), &m, dict, &ramp, 1, rgb, 255);
    uint32_t table[256];
    PDF_BuildShadingColorTable(0, 1, &ramp, 1, rgb, 255, table);
    // Row 1 lies beside the axis, which runs along y = 0; only the projection onto the axis
    // decides the colour.
    EXPECT_EQ(dib->GetPixel(c.x, 1), c.index < 0 ? kUntouched : table[c.index]);
  }
}

TEST_F(ShadingRasterTest, AxialWithoutCoordsPaintsNothing) {
  pdf_function* ramp = RedRamp();
  pdf_colorspace* rgb = Space("/DeviceRGB");
  auto dib = Bitmap(4, 4);
  vx_matrix m;
  // Extending both ends would colour the whole bitmap if drawing went on without an axis.
  PDF_DrawAxialShading(dib.get(), &m, Dict("<< /ShadingType 2 /Extend [true true] >>"), &ramp, 1,
                       rgb, 255);
  // The radial rasteriser gets a Coords that is present but is a number instead of an array.
  PDF_DrawRadialShading(dib.get(), &m, Dict("<< /ShadingType 3 /Coords 5 >>"), &ramp, 1, rgb, 255);
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 4; x++) EXPECT_EQ(dib->GetPixel(x, y), kUntouched);
}

// Degenerate geometry gives a parameter that is infinite or not a number; it
// counts as lying before the start instead of being rounded to an integer.
TEST_F(ShadingRasterTest, DegenerateParameterCountsAsBeforeStart) {
  pdf_function* ramp = RedRamp();
  pdf_colorspace* rgb = Space("/DeviceRGB");
  ASSERT_TRUE(ramp && rgb);
  uint32_t table[256];
  PDF_BuildShadingColorTable(0, 1, &ramp, 1, rgb, 255, table);
  const struct {
    // The first four have a zero-length axis or two equal circles. The last two are degenerate
    // only in float arithmetic: 1e-30 squared underflows to zero and 1e38 squared overflows to
    // infinity.
    const char* dict;
    // Counting as before the start means that the first Extend flag alone decides: with [false
    // true] nothing may be painted.
    bool painted;
  } cases[] = {
      {"<< /ShadingType 2 /Coords [5 5 5 5] /Extend [true true] >>", true},
      {"<< /ShadingType 2 /Coords [5 5 5 5] /Extend [false true] >>", false},
      {"<< /ShadingType 3 /Coords [4 4 3 4 4 3] /Extend [true true] >>", true},
      {"<< /ShadingType 3 /Coords [4 4 3 4 4 3] /Extend [false true] >>", false},
      {"<< /ShadingType 2 /Coords [0 0 1e-30 0] /Extend [true false] >>", true},
      {"<< /ShadingType 3 /Coords [0 0 1e38 1 1 1e38] /Extend [true true] >>", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dict);
    pdf_dictionary* dict = Dict(c.dict);
    auto dib = Bitmap(8, 8);
    vx_matrix m;
    // The dictionary's type only picks the function to call here, since the test bypasses any
    // dispatch by type.
    if (dict->GetInteger("ShadingType") == 2)
      PDF_DrawAxialShading(dib.get(), &m, dict, &ramp, 1, rgb, 255);
    else
      PDF_DrawRadialShading(dib.get(), &m, dict, &ramp, 1, rgb, 255);
    int painted = 0;
    for (int y = 0; y < 8; y++) {
      for (int x = 0; x < 8; x++) {
        if (dib->GetPixel(x, y) == kUntouched) continue;
        painted++;
        if (!c.painted) ADD_FAILURE() << "pixel " << x << "," << y;
      }
    }
    // The loop asks for at least one painted pixel; the exact colour is checked below for the
    // equal circles alone.
    if (c.painted) {
      EXPECT_GT(painted, 0);
    }
  }
  // Coinciding circles: every pixel takes entry 0.
  auto dib = Bitmap(8, 8);
  vx_matrix m;
  PDF_DrawRadialShading(dib.get(), &m,
                        Dict("<< /ShadingType 3 /Coords [4 4 3 4 4 3] /Extend [true true] >>"),
                        &ramp, 1, rgb, 255);
  EXPECT_EQ(dib->GetPixel(0, 0), table[0]);
  EXPECT_EQ(dib->GetPixel(7, 7), table[0]);
}

TEST_F(ShadingRasterTest, RadialPixels) {
  pdf_function* ramp = RedRamp();
  pdf_colorspace* rgb = Space("/DeviceRGB");
  ASSERT_TRUE(ramp && rgb);
  uint32_t table[256];
  PDF_BuildShadingColorTable(0, 1, &ramp, 1, rgb, 255, table);
  // Concentric circles around (50, 50): the parameter is the distance from
  // the inner circle over the radius difference.
  const struct {
    const char* dict;
    // With radii 0 to 40, x = 70 is 20 from the centre: 20 / 40 * 255 is 127.5, which rounds to
    // entry 128. With radii 10 to 40, x = 52 gives (2 - 10) / 30, which is before the start and
    // needs the first Extend flag.
    int x, y;
    // With radii 40 to 10, x = 70 gives (40 - 20) / 30, entry 170. The centre would need radius 0,
    // at parameter 40 / 30, so it is past the end and painted only when the end extends.
    int index;  // -1: untouched
  } cases[] = {
      {"<< /Coords [50 50 0 50 50 40] >>", 50, 50, 0},
      {"<< /Coords [50 50 0 50 50 40] >>", 70, 50, 128},
      {"<< /Coords [50 50 0 50 50 40] >>", 90, 50, 255},
      {"<< /Coords [50 50 0 50 50 40] >>", 95, 50, -1},
      {"<< /Coords [50 50 0 50 50 40] /Extend [false true] >>", 99, 99, 255},
      {"<< /Coords [50 50 10 50 50 40] >>", 52, 50, -1},
      {"<< /Coords [50 50 10 50 50 40] /Extend [true false] >>", 52, 50, 0},
      // Larger start circle: outside it with Extend the smaller root is
      // taken, which lies before the start.
      {"<< /Coords [50 50 40 50 50 10] >>", 70, 50, 170},
      {"<< /Coords [50 50 40 50 50 10] /Extend [true false] >>", 95, 50, 0},
      {"<< /Coords [50 50 40 50 50 10] >>", 95, 50, -1},
      {"<< /Coords [50 50 40 50 50 10] >>", 50, 50, -1},
      {"<< /Coords [50 50 40 50 50 10] /Extend [false true] >>", 50, 50, 255},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dict << " at " << c.x << "," << c.y);
    // Each case gets its own bitmap, so a pixel painted by one case cannot satisfy the next.
    auto dib = Bitmap(100, 100);
    vx_matrix m;
    PDF_DrawRadialShading(dib.get(), &m, Dict(c.dict), &ramp, 1, rgb, 255);
    EXPECT_EQ(dib->GetPixel(c.x, c.y), c.index < 0 ? kUntouched : table[c.index]);
  }
}

TEST_F(ShadingRasterTest, FunctionShadingPaintsTheDomainBordersIncluded) {
  pdf_function* f = Func("<< /FunctionType 2 /Domain [0 1] /C0 [0 0 1] /C1 [0 0 1] /N 1 >>");
  ASSERT_NE(f, nullptr);
  pdf_colorspace* rgb = Space("/DeviceRGB");
  // Takes both coordinates and returns red (x + y) / 2, green 0 and blue 1, so blue is the same at
  // every point.
  pdf_object* ps = Parse(
      "<< /FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1] /Length 19 >>\nstream\n"
      "{ add 2 div 0 1 }\nendstream");
  ASSERT_NE(ps, nullptr);
  m_Objects.emplace_back(ps);
  pdf_function* gradient = pdf_function::Load(ps);
  ASSERT_NE(gradient, nullptr);
  m_Funcs.push_back(gradient);
  // Domain [2 6 1 3] mapped by Matrix [1 0 0 2 0 0]: x 2..6, y 2..6.
  const struct {
    // Pixel (6, 6) maps back to (6, 3), the upper limit of both Domain ranges, and (2, 2) to the
    // lower limits (2, 1). The unpainted points each lie one pixel outside one side.
    int x, y;
    bool painted;
  } cases[] = {{2, 2, true},  {6, 6, true},  {1, 4, false}, {7, 4, false},
               {4, 1, false}, {4, 7, false}, {4, 4, true}};
  for (pdf_function* fn : {f, gradient}) {
    auto dib = Bitmap(10, 10);
    vx_matrix m;
    PDF_DrawFuncShading(dib.get(), &m,
                        Dict("<< /ShadingType 1 /Domain [2 6 1 3] /Matrix [1 0 0 2 0 0] >>"), &fn,
                        1, rgb, 128);
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
      uint32_t p = dib->GetPixel(c.x, c.y);
      if (!c.painted) {
        EXPECT_EQ(p, kUntouched);
        continue;
      }
      if (fn == f) {
        // A one-input function fails on the two inputs and adds nothing:
        // the colour space sees zeros.
        EXPECT_EQ(p, 0x80000000u);
      } else {
        // Only alpha and the constant blue are checked. The shading's coordinates exceed the
        // function's own Domain of 0 to 1, so red would say little about the position.
        EXPECT_EQ(p >> 24, 128u);
        EXPECT_EQ(p & 0xFF, 255u);
      }
    }
  }
}

TEST_F(ShadingRasterTest, FunctionShadingSkipsPointsThatAreNotFinite) {
  pdf_function* f = Func("<< /FunctionType 2 /Domain [0 1] /C0 [0 0 1] /C1 [0 0 1] /N 1 >>");
  pdf_colorspace* rgb = Space("/DeviceRGB");
  auto dib = Bitmap(4, 4);
  // A matrix whose inverse is not finite maps every pixel to no point.
  vx_matrix m(INFINITY, 0, 0, 1, 0, 0);
  // The Domain is made huge so that it would not shut out ordinary points: the pixels must stay
  // untouched because their points are not finite.
  PDF_DrawFuncShading(dib.get(), &m, Dict("<< /ShadingType 1 /Domain [-1e38 1e38 -1e38 1e38] >>"),
                      &f, 1, rgb, 255);
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 4; x++) EXPECT_EQ(dib->GetPixel(x, y), kUntouched);
}

TEST_F(ShadingRasterTest, WrongBitmapFormatIsAnAssertion) {
  vx_dib rgb32;
  ASSERT_TRUE(rgb32.Create(2, 2, VX_DIB_Rgb32));
  vx_matrix m;
  pdf_dictionary* dict = Dict("<< /Coords [0 0 1 1] >>");
  // The statement runs in a child process, so the abort does not end the test run. The pattern
  // matches the text of the assertion and has to change along with it; the null colour space
  // relies on the format check coming first.
  EXPECT_DEATH(PDF_DrawAxialShading(&rgb32, &m, dict, nullptr, 0, nullptr, 255),
               "GetFormat\\(\\) == VX_DIB_Argb");
}

}  // namespace

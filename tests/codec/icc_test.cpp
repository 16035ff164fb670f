/*
 * These tests check the ICC colour module against transicc, the command-line converter that comes
 * with Little CMS, and against fixed expectations. Profiles come from the Ghostscript directory
 * or, for Lab, from memory, and reach the module as raw bytes. The comparison tests build a grid
 * of colours, send it through transicc in one run and through the module one colour at a time,
 * then bound the largest difference. The remaining tests cover accepted component counts, profile
 * detection, damaged input, channel order and reuse of cached transforms.
 */
#include <gtest/gtest.h>
#include <lcms2.h>

#include <math.h>
#include <stdlib.h>

#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"
#include "vx/vx_icc.h"
#include "vx/vx_stream.h"

namespace {

const char kGsIcc[] = "/usr/share/color/icc/ghostscript/";

// The result of ReadFile is dropped here, so callers test the returned string for emptiness before
// they use it.
std::string LoadProfile(const char* name) {
  std::string data;
  vxtest::ReadFile(std::string(kGsIcc) + name, &data);
  return data;
}

// Saving takes two passes: with a null buffer Little CMS only reports the size needed, then the
// second call fills a string of that size. The null argument to cmsCreateLab4Profile selects the
// default D50 white point.
std::string Lab4Profile() {
  cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(lab, nullptr, &size);
  std::string data(size, '\0');
  cmsSaveProfileToMem(lab, &data[0], &size);
  cmsCloseProfile(lab);
  return data;
}

// Runs transicc over input lines and returns one row of numbers per line.
std::vector<std::vector<double>> Transicc(const std::string& args,
                                          const std::vector<std::vector<double>>& input) {
  // The colours reach transicc through a file redirected to its standard input, one colour per
  // line, so a single process handles the whole grid.
  std::string dir = vxtest::ScratchDir();
  std::ostringstream text;
  for (const auto& row : input) {
    for (double v : row) text << v << ' ';
    text << '\n';
  }
  vxtest::WriteFile(dir + "/in.txt", text.str());
  std::string out;
  // Only the file path is quoted here. The args text goes to the shell as it is, so callers must
  // quote names such as '*sRGB' themselves to prevent wildcard expansion.
  EXPECT_EQ(vxtest::RunCommand("transicc " + args + " -n < " + vxtest::ShellQuote(dir + "/in.txt") +
                                   " 2>/dev/null",
                               &out),
            0);
  std::vector<std::vector<double>> rows;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    // Result rows start with a digit or a minus sign; blank lines and other text are dropped. The
    // cast matters because isdigit is undefined for negative char values.
    if (line.empty() || !(isdigit((unsigned char)line[0]) || line[0] == '-')) continue;
    std::istringstream nums(line);
    std::vector<double> row;
    double v;
    while (nums >> v) row.push_back(v);
    rows.push_back(row);
  }
  return rows;
}

// One row of the parameter table. Grid values are divided by steps - 1, so steps must be at least
// 2, and components may not exceed 4, the size of the byte input buffer in the test.
struct GridCase {
  const char* name;
  const char* profile;      // ghostscript profile file, or "lab"
  const char* transicc_in;  // -i argument
  int components;
  int steps;           // grid points per component
  double input_scale;  // transicc units per byte (CMYK: percent)
};

class IccGridTest : public ::testing::TestWithParam<GridCase> {};

// Transforms to sRGB agree with transicc within 1/255 on a grid of colours.
TEST_P(IccGridTest, MatchesTransicc) {
  VX_REQUIRE_TOOL("transicc");
  const GridCase& c = GetParam();
  const bool lab = std::string(c.profile) == "lab";
  std::string profile = lab ? Lab4Profile() : LoadProfile(c.profile);
  if (!vxtest::Require(!profile.empty(), "Ghostscript ICC profile")) return;
  vx_icc_module icc;
  VX_LcmsCmm* cmm = icc.CreateTransform_sRGB((const VX_BYTE*)profile.data(),
                                             (VX_DWORD)profile.size(), c.components);
  ASSERT_NE(cmm, nullptr);
  EXPECT_EQ(cmm->m_nSrcComponents, c.components);
  EXPECT_EQ(cmm->m_nDstComponents, 3);
  // The double negation reduces m_bLab to true or false, so any nonzero flag compares equal to
  // lab.
  EXPECT_EQ(!!cmm->m_bLab, lab);

  std::vector<std::vector<double>> grid;  // byte values, or L, a, b
  int total = 1;
  // The grid has steps to the power of components entries, for example 4 * 4 * 4 * 4 = 256 for
  // CMYK.
  for (int k = 0; k < c.components; k++) total *= c.steps;
  for (int i = 0; i < total; i++) {
    std::vector<double> colour;
    // The index is read as a number in base steps, lowest digit first, so every combination
    // appears once. With 4 steps and 4 components, i = 27 gives digits 3, 2, 1, 0 and thus bytes
    // 255, 170, 85, 0.
    int rest = i;
    for (int k = 0; k < c.components; k++) {
      int step = rest % c.steps;
      rest /= c.steps;
      // Lab covers L from 0 to 100 and a and b from -100 to 100; five steps give a = -100, -50, 0,
      // 50, 100. The byte branch divides integers, which is exact for the step counts in the
      // table: 255 / 5 = 51, 255 / 3 = 85 and 255 / 17 = 15.
      if (lab)
        colour.push_back(k == 0 ? step * 100.0 / (c.steps - 1)
                                : -100 + step * 200.0 / (c.steps - 1));
      else
        colour.push_back(step * 255 / (c.steps - 1));
    }
    grid.push_back(colour);
  }
  std::vector<std::vector<double>> transicc_input;
  for (const auto& colour : grid) {
    std::vector<double> row;
    // For CMYK, byte 85 becomes 85 * 100 / 255, about 33.3 percent. Lab values are already in
    // transicc's units.
    for (double v : colour) row.push_back(lab ? v : v * c.input_scale);
    transicc_input.push_back(row);
  }
  auto expected = Transicc(std::string("-i ") + c.transicc_in + " -o '*sRGB' -t 0", transicc_input);
  // Rows are paired with colours by index alone, so a missing or extra output line must stop the
  // test before the comparison.
  ASSERT_EQ(expected.size(), grid.size());

  double worst = 0;
  for (size_t i = 0; i < grid.size(); i++) {
    VX_FLOAT out[3];
    // Lab input has negative values that bytes cannot hold, so it takes the floating-point call,
    // whose 0 to 1 results are scaled to 255. The other profiles take the byte call, one pixel at
    // a time.
    if (lab) {
      VX_FLOAT in[3] = {(VX_FLOAT)grid[i][0], (VX_FLOAT)grid[i][1], (VX_FLOAT)grid[i][2]};
      icc.Translate(cmm, in, out);
      for (int k = 0; k < 3; k++) out[k] *= 255;
    } else {
      VX_BYTE in[4], bgr[3];
      for (int k = 0; k < c.components; k++) in[k] = (VX_BYTE)grid[i][k];
      icc.TranslateScanline(cmm, bgr, in, 1);
      // The scanline output is blue first, while transicc prints red first, so the channels are
      // swapped before comparing.
      out[0] = bgr[2];
      out[1] = bgr[1];
      out[2] = bgr[0];
    }
    // transicc works unbounded in floating point; 8-bit results clip.
    for (int k = 0; k < 3; k++)
      worst = std::max(worst, fabs(out[k] - std::min(255.0, std::max(0.0, expected[i][k]))));
  }
  EXPECT_LE(worst, 1.0 + 1e-3);
  icc.DestroyTransform(cmm);
}

// The last argument turns the name field into the test suffix, so names must be unique and valid
// in a test name. The profile text "lab" is what switches the test body to Lab handling.
INSTANTIATE_TEST_SUITE_P(
    Profiles, IccGridTest,
    ::testing::Values(
        GridCase{"srgb", "srgb.icc", "/usr/share/color/icc/ghostscript/srgb.icc", 3, 6, 1.0},
        GridCase{"cmyk", "default_cmyk.icc", "/usr/share/color/icc/ghostscript/default_cmyk.icc", 4,
                 4, 100.0 / 255},
        GridCase{"gray", "default_gray.icc", "/usr/share/color/icc/ghostscript/default_gray.icc", 1,
                 18, 1.0},
        GridCase{"lab", "lab", "'*Lab'", 3, 5, 1.0}),
    [](const ::testing::TestParamInfo<GridCase>& i) { return std::string(i.param.name); });

TEST(IccModule, CmykOutputMatchesTransicc) {
  VX_REQUIRE_TOOL("transicc");
  std::string srgb = LoadProfile("srgb.icc"), cmyk = LoadProfile("default_cmyk.icc");
  if (!vxtest::Require(!srgb.empty() && !cmyk.empty(), "Ghostscript ICC profiles")) return;
  vx_icc_module icc;
  VX_LcmsCmm* cmm = icc.CreateTransform_CMYK((const VX_BYTE*)srgb.data(), (VX_DWORD)srgb.size(), 3,
                                             (const VX_BYTE*)cmyk.data(), (VX_DWORD)cmyk.size());
  ASSERT_NE(cmm, nullptr);
  std::vector<std::vector<double>> grid;
  // Steps of 85 give 0, 85, 170 and 255 per channel, 64 colours in total, with both ends of the
  // range included.
  for (int r = 0; r < 256; r += 85)
    for (int g = 0; g < 256; g += 85)
      for (int b = 0; b < 256; b += 85) grid.push_back({(double)r, (double)g, (double)b});
  std::string gs = std::string(kGsIcc);
  auto expected = Transicc("-i " + gs + "srgb.icc -o " + gs + "default_cmyk.icc -t 0", grid);
  ASSERT_EQ(expected.size(), grid.size());
  double worst = 0;
  for (size_t i = 0; i < grid.size(); i++) {
    VX_BYTE in[3] = {(VX_BYTE)grid[i][0], (VX_BYTE)grid[i][1], (VX_BYTE)grid[i][2]}, out[4];
    icc.TranslateScanline(cmm, out, in, 1);
    // transicc prints CMYK as percentages, so 2.55 brings 100 to 255 before clipping. The four
    // output bytes are compared in the same order as the printed columns.
    for (int k = 0; k < 4; k++)
      worst = std::max(worst, fabs(out[k] - std::min(255.0, std::max(0.0, expected[i][k] * 2.55))));
  }
  EXPECT_LE(worst, 1.0 + 1e-3);
  icc.DestroyTransform(cmm);
}

TEST(IccModule, ComponentCountsAndProfileKinds) {
  std::string srgb = LoadProfile("srgb.icc"), gray = LoadProfile("default_gray.icc"),
              cmyk = LoadProfile("default_cmyk.icc");
  if (!vxtest::Require(!srgb.empty() && !gray.empty() && !cmyk.empty(), "Ghostscript ICC profiles"))
    return;
  std::string lab = Lab4Profile();
  vx_icc_module icc;
  auto make = [&](const std::string& p, int n) {
    return icc.CreateTransform_sRGB((const VX_BYTE*)p.data(), (VX_DWORD)p.size(), n);
  };
  // The count need not equal the profile's own number of channels: gray is accepted with 1 or 2
  // and sRGB with 1, but gray with 3, Lab with 2, and sRGB with 0 or 99 must be refused.
  struct Case {
    const std::string* profile;
    int components;
    bool ok;
  } cases[] = {{&gray, 3, false}, {&gray, 2, true},  {&gray, 1, true}, {&lab, 2, false},
               {&lab, 3, true},   {&srgb, 1, true},  {&srgb, 3, true}, {&srgb, 0, false},
               {&cmyk, 4, true},  {&srgb, 99, false}};
  for (const Case& c : cases) {
    VX_LcmsCmm* cmm = make(*c.profile, c.components);
    EXPECT_EQ(cmm != nullptr, c.ok) << c.components;
    // Refused cases pass null here, which DestroyTransform has to accept.
    icc.DestroyTransform(cmm);
  }
  // CMYK output needs 4 components: a CMYK destination with 3 fails.
  EXPECT_EQ(VX_CreateTransform((const VX_BYTE*)srgb.data(), (VX_DWORD)srgb.size(), 3,
                               (const VX_BYTE*)cmyk.data(), (VX_DWORD)cmyk.size(), 3, 0, 0, 0),
            nullptr);
  EXPECT_EQ(icc.GetProfileCS((const VX_BYTE*)srgb.data(), (VX_DWORD)srgb.size()), VX_ICC_CS_RGB);
  EXPECT_EQ(icc.GetProfileCS((const VX_BYTE*)cmyk.data(), (VX_DWORD)cmyk.size()), VX_ICC_CS_CMYK);
  EXPECT_EQ(icc.GetProfileCS((const VX_BYTE*)gray.data(), (VX_DWORD)gray.size()), VX_ICC_CS_GRAY);
  EXPECT_EQ(icc.GetProfileCS((const VX_BYTE*)lab.data(), (VX_DWORD)lab.size()), VX_ICC_CS_LAB);
  // At 65 bytes with its terminator, this text is shorter than the 128-byte ICC header, and
  // detection must answer 0.
  const char junk[] = "this is not an ICC profile at all, just some text of some length";
  EXPECT_EQ(icc.GetProfileCS((const VX_BYTE*)junk, sizeof junk), 0);
  EXPECT_EQ(make(std::string(junk), 3), nullptr);
  vxi_stream_reader* reader = vxi_stream_reader::CreateMemoryStreamReader(
      (unsigned char*)cmyk.data(), (unsigned long)cmyk.size(), 0);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(icc.GetProfileCS(reader), VX_ICC_CS_CMYK);
  delete reader;
  EXPECT_EQ(icc.GetProfileCS((vxi_stream_reader*)nullptr), 0);
  // Truncated profiles fail cleanly.
  for (size_t cut : {size_t(10), size_t(128), size_t(200), srgb.size() / 2}) {
    // No outcome is asserted: creation may return null or a transform, and either goes to
    // DestroyTransform. The cuts include one inside the header and one exactly at its end.
    VX_LcmsCmm* cmm = make(srgb.substr(0, cut), 3);
    icc.DestroyTransform(cmm);
  }
}

TEST(IccModule, TranslateClampsAndOrdersComponents) {
  std::string srgb = LoadProfile("srgb.icc");
  if (!vxtest::Require(!srgb.empty(), "Ghostscript ICC profile")) return;
  vx_icc_module icc;
  VX_LcmsCmm* cmm = icc.CreateTransform_sRGB((const VX_BYTE*)srgb.data(), (VX_DWORD)srgb.size(), 3);
  ASSERT_NE(cmm, nullptr);
  // 0.5, 1.5, -0.2 are sent as bytes 127, 255, 0; sRGB to sRGB keeps them
  // (within the profile round trip) and comes back as R, G, B.
  VX_FLOAT in[3] = {0.5f, 1.5f, -0.2f}, out[3];
  icc.Translate(cmm, in, out);
  EXPECT_NEAR(out[0] * 255, 127, 1.01);
  EXPECT_NEAR(out[1] * 255, 255, 1.01);
  EXPECT_NEAR(out[2] * 255, 0, 1.01);
  VX_BYTE rgb[3] = {200, 100, 10}, bgr[3];
  icc.TranslateScanline(cmm, bgr, rgb, 1);
  EXPECT_NEAR(bgr[0], 10, 1);
  EXPECT_NEAR(bgr[2], 200, 1);
  icc.Translate(nullptr, in, out);  // ignored
  icc.DestroyTransform(cmm);
  icc.DestroyTransform(nullptr);
}

TEST(IccModule, GeneralTransformsAreCached) {
  vx_icc_module icc;
  // Empty braces zero every field, so two calls differ only in what the test sets on purpose.
  vx_icc_module::_IccParam in = {}, out = {};
  in.ColorSpace = VX_ICC_CS_GRAY;
  in.dwProfileType = 2;
  in.Gamma = 2.2;
  out.ColorSpace = VX_ICC_CS_RGB;
  out.dwProfileType = 2;
  VX_LcmsCmm* a = icc.CreateTransform(&in, &out, nullptr, 0, 0, 0, 0);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->m_nSrcComponents, 1);
  EXPECT_EQ(a->m_nDstComponents, 3);
  // Equal parameters must return the same pointer. Changing one later argument, or only the gamma,
  // must give a different one.
  EXPECT_EQ(icc.CreateTransform(&in, &out, nullptr, 0, 0, 0, 0), a);
  VX_LcmsCmm* b = icc.CreateTransform(&in, &out, nullptr, 1, 0, 0, 0);
  EXPECT_NE(b, a);
  in.Gamma = 1.8;
  EXPECT_NE(icc.CreateTransform(&in, &out, nullptr, 0, 0, 0, 0), a);
  // Mid grey through gamma 2.2 to sRGB: a plausible grey, blue = red.
  VX_BYTE g = 128, bgr[3];
  // The first transform is used after others were created, so adding entries to the cache must
  // leave earlier ones usable.
  icc.TranslateScanline(a, bgr, &g, 1);
  EXPECT_EQ(bgr[0], bgr[2]);
  vx_icc_module::_IccParam none = {};
  EXPECT_EQ(icc.CreateTransform(&none, &out, nullptr, 0, 0, 0, 0), nullptr);
  vx_string_key key;
  // The number is appended as its four raw bytes, not as text, which would be the eight digits
  // 16909060.
  key << 0x01020304u;
  ASSERT_EQ(key.GetSize(), 4u);
  EXPECT_EQ(key.GetBuffer()[0], 0x04);  // machine (little-endian) order
}

}  // namespace

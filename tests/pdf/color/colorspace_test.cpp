// Colour spaces: loading every family, conversions to RGB and CMYK, image
// rows, cycles and colour values.
#include "pdf/pdf_colorspace.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "pdf/pdf_document.h"
#include "pdf/pdf_module.h"
#include "pdf_open_test_util.h"
#include "pdf_test_util.h"
#include "test_support.h"

namespace {

using pdfopen::BuildPdf;
using pdfopen::opened;
using pdftest::Parse;

// Builds a small PDF in memory, parses colour-space expressions against it and checks what the
// loaded spaces report and convert. The fixture numbers its objects so that test expressions can
// refer to functions, profiles and deliberate cycles by object number. An expression goes through
// the fixture's parser into the loader, and the resulting space is asked for its family, component
// count, RGB or CMYK values, or a translated image row. Spaces from the static loader are released
// by a smart pointer, while stock spaces and those from the document's cache are used as plain
// pointers. Stock spaces are shared between tests, so a test that switches their state has to
// switch it back.
const char kGsIcc[] = "/usr/share/color/icc/ghostscript/";

// Uses EXPECT because gtest's fatal ASSERT macros compile only in functions returning void. A
// missing profile therefore marks the test as failed, yet the caller still gets a string and
// carries on.
std::string Profile(const char* name) {
  std::string data;
  EXPECT_TRUE(vxtest::RequireFile(std::string(kGsIcc) + name));
  vxtest::ReadFile(std::string(kGsIcc) + name, &data);
  return data;
}

// /Length comes from the string's size, so binary data with zero bytes inside keeps its full
// length. The dictionary entries passed in must not carry a /Length of their own.
std::string StreamBody(const std::string& dict_entries, const std::string& data) {
  return "<< " + dict_entries + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
         "\nendstream";
}

// A 3144-byte block that names itself as the standard sRGB profile.
std::string FakeSrgbProfile(size_t size) {
  std::string data(size, '\0');
  // The name takes bytes 400 to 416, so size must be at least 417. The zero fill around it also
  // ends the string.
  memcpy(&data[400], "sRGB IEC61966-2.1", 17);
  return data;
}

class ColorSpaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An object's number is its position in this list, counted from 1. Inserting a body in the
    // middle shifts the later numbers and breaks both the references between bodies and those in
    // the tests, so new bodies belong at the end.
    std::vector<std::string> bodies = {
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 0 /Kids [] >>",
        // 3: white to red tint transform.
        "<< /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [1 0 0] /N 1 >>",
        StreamBody("/N 3", Profile("srgb.icc")),                     // 4
        StreamBody("/N 4", "not a profile"),                         // 5
        StreamBody("/N 2", "not a profile"),                         // 6
        StreamBody("/N 3", FakeSrgbProfile(3144)),                   // 7
        StreamBody("/N 70000", "x"),                                 // 8
        StreamBody("/N 1", Profile("default_gray.icc")),             // 9
        StreamBody("/N 4", Profile("default_cmyk.icc")),             // 10
        StreamBody("", std::string("\xff\x00\x00\x00\x00\xff", 6)),  // 11
        "[/Indexed 12 0 R 1 <0000000000ff>]",                        // 12: itself
        "[/Indexed 14 0 R 1 <0000000000ff>]",                        // 13: a cycle
        "[/Indexed 13 0 R 1 <0000000000ff>]",                        // 14
        // 15: two inputs (a, b) to (b, a, 0).
        StreamBody("/FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1]", "{ exch 0 }"),
        "[/Separation /X 16 0 R 3 0 R]",                          // 16: itself
        StreamBody("/N 3", FakeSrgbProfile(3145)),                // 17
        StreamBody("/N 3 /Alternate [/ICCBased 18 0 R]", "bad"),  // 18: itself
        StreamBody("/N 3 /Alternate /DeviceCMYK", "bad"),         // 19: wider alternate
    };
    m_File.reset(new opened(BuildPdf(bodies).data));
    // A fatal failure in SetUp keeps gtest from running the test body, so the tests can use doc()
    // without a check.
    ASSERT_NE(m_File->doc(), nullptr);
  }

  // Parsing with the document lets references such as "4 0 R" reach the objects built in SetUp.
  // The fixture owns the result until the test ends; callers must not destroy it.
  pdf_object* Obj(const std::string& text) {
    pdf_object* obj = Parse(text, m_File->doc());
    m_Objects.emplace_back(obj);
    return obj;
  }

  // Members are destroyed in reverse order: first the parsed objects, then the document they were
  // parsed against, then the context. Reordering these three changes that teardown.
  pdfopen::context_scope m_Context;
  std::unique_ptr<opened> m_File;
  std::vector<std::unique_ptr<pdf_object, pdftest::destroyer>> m_Objects;
};

// Gives back a space through ReleaseCS instead of delete. It is meant for results of
// pdf_colorspace::Load; the stock spaces in these tests are never put in it.
struct cs_deleter {
  void operator()(pdf_colorspace* cs) const {
    if (cs) cs->ReleaseCS();
  }
};
using cs_ptr = std::unique_ptr<pdf_colorspace, cs_deleter>;

TEST_F(ColorSpaceTest, LoadsAndConverts) {
  // Ten RGB triples; colour i has red = i * 20.
  std::string hex;
  char buf[8];
  // The palette has ten entries while the spaces using it declare a top index of 255. Index 9
  // gives red 180, index 10 is within the declared range but past the data, and index 300 is past
  // both, so the last two must fail.
  for (int i = 0; i < 10; i++) {
    snprintf(buf, sizeof(buf), "%02x0000", i * 20);
    hex += buf;
  }
  // Each row is an expression with the outcome wanted from it. The Indexed rows also fix the
  // rounding of the index: 2.5 selects entry 3 and so red 60, and -0.4 selects entry 0.
  const struct {
    std::string cs;
    int family;  // 0: does not load
    int comps;
    std::vector<float> value;
    // 1: GetRGB succeeds; 0: it fails; -1: the conversion is not tried, as for the Pattern rows,
    // which have no plain component values.
    int ok;
    // On a row that fails, -1 here demands untouched outputs, while 0 leaves them unchecked.
    float r, g, b;
    // Tight where components pass straight through or come from simple arithmetic, looser where a
    // profile, Lab or CMYK conversion is involved.
    float tolerance;
  } cases[] = {
      {"/DeviceGray", PDFCS_DEVICEGRAY, 1, {0.5f}, 1, 0.5f, 0.5f, 0.5f, 1e-6f},
      {"/G", PDFCS_DEVICEGRAY, 1, {1.5f}, 1, 1, 1, 1, 1e-6f},
      {"[/DeviceRGB]", PDFCS_DEVICERGB, 3, {0.1f, 0.2f, 0.3f}, 1, 0.1f, 0.2f, 0.3f, 1e-6f},
      {"/RGB", PDFCS_DEVICERGB, 3, {-1, 0.2f, 2}, 1, 0, 0.2f, 1, 1e-6f},
      {"/DeviceCMYK", PDFCS_DEVICECMYK, 4, {0, 0, 0, 0}, 1, 1, 1, 1, 0.01f},
      {"[/CalGray << /Gamma 2.2 >>]", PDFCS_CALGRAY, 1, {0.5f}, 1, 0.5f, 0.5f, 0.5f, 1e-6f},
      {"[/CalRGB << /WhitePoint [0.9505 1 1.089] >>]",
       PDFCS_CALRGB,
       3,
       {0, 0, 0},
       1,
       0,
       0,
       0,
       0.01f},
      {"[/Lab << /WhitePoint [0.9505 1 1.089] >>]", PDFCS_LAB, 3, {100, 0, 0}, 1, 1, 1, 1, 0.02f},
      {"[/Indexed /DeviceRGB 255 <" + hex + ">]",
       PDFCS_INDEXED,
       1,
       {9},
       1,
       180 / 255.0f,
       0,
       0,
       1e-5f},
      {"[/Indexed /DeviceRGB 255 <" + hex + ">]",
       PDFCS_INDEXED,
       1,
       {2.5f},
       1,
       60 / 255.0f,
       0,
       0,
       1e-5f},
      {"[/Indexed /DeviceRGB 255 <" + hex + ">]", PDFCS_INDEXED, 1, {-0.4f}, 1, 0, 0, 0, 1e-5f},
      {"[/Indexed /DeviceRGB 255 <" + hex + ">]", PDFCS_INDEXED, 1, {10}, 0, 0, 0, 0, 0},
      {"[/Indexed /DeviceRGB 255 <" + hex + ">]", PDFCS_INDEXED, 1, {300}, 0, -1, -1, -1, 0},
      {"[/I /DeviceRGB 1 11 0 R]", PDFCS_INDEXED, 1, {1}, 1, 0, 0, 1, 1e-5f},
      {"[/Indexed /DeviceRGB 1 5]", PDFCS_INDEXED, 1, {0}, 0, 0, 0, 0, 0},
      {"[/Indexed /DeviceRGB 1]", 0, 0, {}, 0, 0, 0, 0, 0},
      {"[/Indexed /Nothing 1 <00>]", 0, 0, {}, 0, 0, 0, 0, 0},
      {"[/Separation /All /DeviceRGB 3 0 R]", PDFCS_SEPARATION, 1, {1}, 1, 1, 0, 0, 1e-6f},
      {"[/Separation /Spot /DeviceRGB 3 0 R]", PDFCS_SEPARATION, 1, {0}, 1, 1, 1, 1, 1e-6f},
      {"[/Separation /None /DeviceRGB 3 0 R]", PDFCS_SEPARATION, 1, {1}, 0, -1, -1, -1, 0},
      {"[/Separation /Spot /DeviceRGB]", PDFCS_SEPARATION, 1, {0.4f}, 1, 0.4f, 0.4f, 0.4f, 1e-6f},
      {"[/Separation /Spot /DeviceRGB 15 0 R]", PDFCS_SEPARATION, 1, {0.4f}, 0, 0, 0, 0, 0},
      {"[/DeviceN [/A /B] /DeviceRGB 15 0 R]",
       PDFCS_DEVICEN,
       2,
       {0.2f, 0.7f},
       1,
       0.7f,
       0.2f,
       0,
       1e-6f},
      {"[/Devicefoo [/A /B] /DeviceRGB 15 0 R]",
       PDFCS_DEVICEN,
       2,
       {0.2f, 0.7f},
       1,
       0.7f,
       0.2f,
       0,
       1e-6f},
      {"[/DeviceN [/A] /DeviceRGB 15 0 R]", PDFCS_DEVICEN, 1, {0.2f}, 0, 0, 0, 0, 0},
      {"[/DeviceN /A /DeviceRGB 15 0 R]", 0, 0, {}, 0, 0, 0, 0, 0},
      {"[/DeviceN [/A /B] /DeviceRGB]", 0, 0, {}, 0, 0, 0, 0, 0},
      {"[/DeviceN [/A /B] /Nothing 15 0 R]", 0, 0, {}, 0, 0, 0, 0, 0},
      {"[/ICCBased 4 0 R]", PDFCS_ICCBASED, 3, {1, 0, 0}, 1, 1, 0, 0, 0.02f},
      {"[/ICCBased 5 0 R]", PDFCS_ICCBASED, 4, {0, 0, 0, 0}, 1, 1, 1, 1, 0.01f},
      {"[/ICCBased 6 0 R]", PDFCS_ICCBASED, 2, {0.25f, 0.9f}, 1, 0.25f, 0.25f, 0.25f, 1e-6f},
      {"[/ICCBased 7 0 R]", PDFCS_ICCBASED, 3, {0.2f, 0.3f, 0.4f}, 1, 0.2f, 0.3f, 0.4f, 1e-6f},
      {"[/ICCBased 8 0 R]", 0, 0, {}, 0, 0, 0, 0, 0},
      {"[/ICCBased 10 0 R]", PDFCS_ICCBASED, 4, {0, 0, 0, 0}, 1, 1, 1, 1, 0.02f},
      // Its alternate leads back to its own stream: the chain ends at the
      // nesting bound and the innermost space takes the stock RGB space.
      {"[/ICCBased 18 0 R]", PDFCS_ICCBASED, 3, {0.5f, 0.5f, 0.5f}, 1, 0.5f, 0.5f, 0.5f, 1e-6f},
      {"[/ICCBased 19 0 R]", PDFCS_ICCBASED, 3, {0.5f, 0.5f, 0.5f}, 1, 0.5f, 0.5f, 0.5f, 1e-6f},
      {"[/ICCBased /DeviceRGB]", 0, 0, {}, 0, 0, 0, 0, 0},
      {"[/Pattern /DeviceRGB]", PDFCS_PATTERN, 4, {}, -1, 0, 0, 0, 0},
      {"[/Pattern]", PDFCS_PATTERN, 1, {}, -1, 0, 0, 0, 0},
      {"12 0 R", 0, 0, {}, 0, 0, 0, 0, 0},
      {"13 0 R", 0, 0, {}, 0, 0, 0, 0, 0},
      {"16 0 R", 0, 0, {}, 0, 0, 0, 0, 0},
      {"[/Foo 1]", 0, 0, {}, 0, 0, 0, 0, 0},
      {"[]", 0, 0, {}, 0, 0, 0, 0, 0},
      {"/Lab", 0, 0, {}, 0, 0, 0, 0, 0},
      {"5", 0, 0, {}, 0, 0, 0, 0, 0},
  };
  pdf_document* doc = m_File->doc();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cs);
    cs_ptr cs(pdf_colorspace::Load(doc, Obj(c.cs)));
    if (!c.family) {
      EXPECT_EQ(cs.get(), nullptr);
      continue;
    }
    // Fatal, because the lines below dereference the space.
    ASSERT_NE(cs.get(), nullptr);
    EXPECT_EQ(cs->GetFamily(), c.family);
    // A Pattern space counts one more than its underlying space: 4 over DeviceRGB, and 1 with
    // none.
    EXPECT_EQ(cs->CountComponents(), c.comps);
    if (c.ok < 0) continue;
    // -1 lies outside the 0 to 1 range of colour values, so it shows whether a failing call wrote
    // to its outputs.
    float r = -1, g = -1, b = -1;
    std::vector<float> value = c.value;
    EXPECT_EQ(cs->GetRGB(value.data(), r, g, b) ? 1 : 0, c.ok);
    // Failing rows with a red of 0 stop here. Some failures may write to the outputs, and only the
    // return value counts for them.
    if (c.ok || c.r != 0) {
      EXPECT_NEAR(r, c.r, c.tolerance);
      EXPECT_NEAR(g, c.g, c.tolerance);
      EXPECT_NEAR(b, c.b, c.tolerance);
    }
  }
}

TEST_F(ColorSpaceTest, IccProfiles) {
  pdf_document* doc = m_File->doc();
  cs_ptr fake(pdf_colorspace::Load(doc, Obj("[/ICCBased 7 0 R]")));
  ASSERT_TRUE(fake);
  EXPECT_EQ(fake->sRGB(), 1);
  // One byte more: no longer the standard profile by its description.
  cs_ptr longer(pdf_colorspace::Load(doc, Obj("[/ICCBased 17 0 R]")));
  ASSERT_TRUE(longer);
  EXPECT_EQ(longer->sRGB(), 0);
  cs_ptr gray(pdf_colorspace::Load(doc, Obj("[/ICCBased 9 0 R]")));
  ASSERT_TRUE(gray);
  float v[1] = {0.5f};
  float r, g, b;
  ASSERT_TRUE(gray->GetRGB(v, r, g, b));
  EXPECT_NEAR(r, g, 0.01f);
  EXPECT_NEAR(g, b, 0.01f);
  // Wide bounds: the exact tone of mid grey depends on the installed profile, so the test asks
  // only for a neutral colour that is neither near black nor near white.
  EXPECT_GT(r, 0.2f);
  EXPECT_LT(r, 0.8f);
  // Rows: a large image goes through the lattice, a small one directly;
  // both agree within the lattice's step.
  cs_ptr rgb(pdf_colorspace::Load(doc, Obj("[/ICCBased 4 0 R]")));
  ASSERT_TRUE(rgb);
  const uint8_t src[6] = {255, 0, 0, 10, 200, 100};
  uint8_t direct[6], lattice[6];
  // The last two arguments are the size of the whole image, not of this row. Both calls translate
  // the same two pixels; only the claimed size, 1 x 1 against 1000 x 1000, picks the path.
  rgb->TranslateImageLine(direct, src, 2, 1, 1);
  rgb->TranslateImageLine(lattice, src, 2, 1000, 1000);
  // Rows come out blue first, so the red of the first pixel is at index 2 and its blue at index 0.
  EXPECT_NEAR(direct[2], 255, 2);
  EXPECT_NEAR(direct[0], 0, 2);
  for (int i = 0; i < 6; i++) EXPECT_NEAR(direct[i], lattice[i], 12) << i;
}

TEST_F(ColorSpaceTest, DefaultsAndSetters) {
  pdf_document* doc = m_File->doc();
  // An empty dictionary is enough for Lab to load, with defaults for what is absent. The bare name
  // /Lab is refused in LoadsAndConverts.
  cs_ptr lab(pdf_colorspace::Load(doc, Obj("[/Lab << >>]")));
  ASSERT_TRUE(lab);
  float value, min, max;
  // Component 1 is a*, whose range is -100 to 100 when the dictionary has no /Range.
  lab->GetDefaultValue(1, value, min, max);
  EXPECT_EQ(min, -100);
  EXPECT_EQ(max, 100);
  // Starting from 9 proves that the zeros expected below were really written.
  float def[3] = {9, 9, 9};
  lab->GetDefaultColor(def);
  EXPECT_EQ(def[0], 0);
  EXPECT_EQ(def[1], 0);
  EXPECT_EQ(def[2], 0);
  // Zero lies outside both ranges here, so the default moves to the nearest end: 10 for the range
  // 10 to 20, and -5 for -50 to -5.
  cs_ptr lab2(pdf_colorspace::Load(doc, Obj("[/Lab << /Range [10 20 -50 -5] >>]")));
  ASSERT_TRUE(lab2);
  lab2->GetDefaultColor(def);
  EXPECT_EQ(def[1], 10);
  EXPECT_EQ(def[2], -5);

  pdf_colorspace* gray = pdf_colorspace::GetStockCS(PDFCS_DEVICEGRAY);
  pdf_colorspace* cmyk = pdf_colorspace::GetStockCS(PDFCS_DEVICECMYK);
  float out[4] = {0, 0, 0, 0};
  // Grey can take an RGB colour only if its three channels agree; otherwise SetRGB reports
  // failure.
  EXPECT_FALSE(gray->SetRGB(out, 0.2f, 0.3f, 0.4f));
  EXPECT_TRUE(gray->SetRGB(out, 0.3f, 0.3f, 0.3f));
  EXPECT_FLOAT_EQ(out[0], 0.3f);
  ASSERT_TRUE(cmyk->SetRGB(out, 0.2f, 0.3f, 0.4f));
  // The first three are one minus red, green and blue; black is the smallest of them, 0.6. Black
  // is not subtracted from the others, so cyan stays 0.8 and does not drop to 0.2.
  const float expected[4] = {0.8f, 0.7f, 0.6f, 0.6f};
  for (int i = 0; i < 4; i++) EXPECT_NEAR(out[i], expected[i], 1e-6);
  float c, m, y, k;
  ASSERT_TRUE(cmyk->GetCMYK(out, c, m, y, k));
  EXPECT_NEAR(k, 0.6f, 1e-6);
  float g1[1] = {0.25f};
  ASSERT_TRUE(gray->GetCMYK(g1, c, m, y, k));
  // Grey 0.25 becomes 1 - 0.25 = 0.75, in cyan as well as in black.
  EXPECT_NEAR(c, 0.75f, 1e-6);
  EXPECT_NEAR(k, 0.75f, 1e-6);
  EXPECT_EQ(gray->GetMaxIndex(), 0);
  // A table of one byte does not stop the space from loading, and the declared 300 is reported as
  // it stands. Missing entries matter when a colour is looked up.
  cs_ptr indexed(pdf_colorspace::Load(doc, Obj("[/Indexed /DeviceRGB 300 <00>]")));
  ASSERT_TRUE(indexed);
  EXPECT_EQ(indexed->GetMaxIndex(), 300);
  // Compares pointers: the base must be the shared stock object, not an equal copy.
  EXPECT_EQ(indexed->GetBaseCS(), pdf_colorspace::GetStockCS(PDFCS_DEVICERGB));
  cs_ptr sep(pdf_colorspace::Load(doc, Obj("[/Separation /Spot /DeviceRGB 3 0 R]")));
  ASSERT_TRUE(sep);
  float tint = 0;
  sep->GetDefaultColor(&tint);
  // A Separation starts at full tint, unlike the zero defaults of Lab above.
  EXPECT_EQ(tint, 1);
}

TEST_F(ColorSpaceTest, StandardCmykConversionCounter) {
  // This is the shared stock object, so the switch made below would reach later tests if it were
  // left on.
  pdf_colorspace* cmyk = pdf_colorspace::GetStockCS(PDFCS_DEVICECMYK);
  float v[4] = {0, 0, 0, 0.2f};
  float r, g, b;
  ASSERT_TRUE(cmyk->GetRGB(v, r, g, b));
  // Kept to show at the end that switching off restores the first conversion.
  float lattice_r = r;
  cmyk->EnableStdConversion(1);
  ASSERT_TRUE(cmyk->GetRGB(v, r, g, b));
  // The standard conversion is plain arithmetic: 1 - (0 + 0.2) = 0.8.
  EXPECT_NEAR(r, 0.8f, 1e-6);
  EXPECT_NEAR(b, 0.8f, 1e-6);
  const uint8_t px[4] = {0, 100, 200, 100};
  uint8_t bgr[3];
  cmyk->TranslateImageLine(bgr, px, 1, 1, 1);
  // The same arithmetic in bytes: red 255 - (0 + 100) = 155, green 255 - (100 + 100) = 55, and
  // blue 255 - (200 + 100) falls below zero and is held at 0.
  EXPECT_EQ(bgr[2], 155);
  EXPECT_EQ(bgr[1], 55);
  EXPECT_EQ(bgr[0], 0);
  cmyk->EnableStdConversion(0);
  // One more disable than enable. The counter must stop at 0; if it went to -1, a later enable
  // would only bring it back to 0.
  cmyk->EnableStdConversion(0);
  EXPECT_EQ(cmyk->m_dwStdConversion, 0);
  ASSERT_TRUE(cmyk->GetRGB(v, r, g, b));
  EXPECT_FLOAT_EQ(r, lattice_r);
}

TEST_F(ColorSpaceTest, ImageRows) {
  pdf_document* doc = m_File->doc();
  const struct {
    const char* cs;
    std::vector<uint8_t> src;
    // Three bytes for each pixel, blue first. In the Indexed row, index 5 is past the two-entry
    // table and must give black.
    std::vector<uint8_t> bgr;
  } cases[] = {
      {"/DeviceRGB", {1, 2, 3, 4, 5, 6}, {3, 2, 1, 6, 5, 4}},
      {"/DeviceGray", {7, 200}, {7, 7, 7, 200, 200, 200}},
      {"[/CalGray << >>]", {9}, {9, 9, 9}},
      {"[/CalRGB << >>]", {1, 2, 3}, {3, 2, 1}},
      {"[/Indexed /DeviceRGB 1 <0a141e 28323c>]", {1, 0, 5}, {60, 50, 40, 30, 20, 10, 0, 0, 0}},
      {"[/Separation /Spot /DeviceRGB 3 0 R]", {255, 0}, {0, 0, 255, 255, 255, 255}},
      {"[/Separation /None /DeviceRGB 3 0 R]", {255}, {0, 0, 0}},
      {"[/ICCBased 7 0 R]", {1, 2, 3}, {3, 2, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cs);
    cs_ptr cs(pdf_colorspace::Load(doc, Obj(c.cs)));
    ASSERT_TRUE(cs);
    // The source has one byte per component, so six bytes of DeviceRGB are two pixels and two
    // bytes of DeviceGray are also two.
    int pixels = (int)c.src.size() / cs->CountComponents();
    // Filled with 0xEE so that a skipped pixel shows. The /None separation and the index past the
    // table must write zeros, not leave the buffer alone.
    std::vector<uint8_t> out(pixels * 3, 0xEE);
    cs->TranslateImageLine(out.data(), c.src.data(), pixels, pixels, 1);
    EXPECT_EQ(out, c.bgr);
  }
}

// Lab to sRGB agrees with Little CMS's calculator within 1/255.
TEST_F(ColorSpaceTest, LabAgreesWithTransicc) {
  VX_REQUIRE_TOOL("transicc");
  const std::vector<std::vector<float>> labs = {{50, 20, -30}, {75, 0, 0},     {30, 40, 20},
                                                {90, -10, 40}, {60, -20, -10}, {20, 5, 5}};
  std::string dir = vxtest::ScratchDir();
  std::ostringstream text;
  for (const auto& lab : labs) text << lab[0] << ' ' << lab[1] << ' ' << lab[2] << '\n';
  ASSERT_TRUE(vxtest::WriteFile(dir + "/lab.txt", text.str()));
  std::string out;
  // The tool reads one colour per line from the file and prints sRGB on a scale of 0 to 255.
  // Intent 1 is relative colorimetric.
  ASSERT_EQ(vxtest::RunCommand("transicc -i '*Lab' -o '*sRGB' -t 1 -n < " +
                                   vxtest::ShellQuote(dir + "/lab.txt") + " 2>/dev/null",
                               &out),
            0);
  std::istringstream lines(out);
  std::string line;
  std::vector<std::vector<double>> rows;
  while (std::getline(lines, line)) {
    // Keeps only lines that begin with a digit, dropping blank lines and messages.
    if (line.empty() || !isdigit((unsigned char)line[0])) continue;
    std::istringstream nums(line);
    std::vector<double> row(3);
    nums >> row[0] >> row[1] >> row[2];
    rows.push_back(row);
  }
  // Results are paired with inputs by position, so a dropped or additional line has to stop the
  // test before rows[i] is read.
  ASSERT_EQ(rows.size(), labs.size());
  // This white point is D50, the reference white of ICC Lab, so both sides start from the same
  // meaning of the Lab numbers.
  cs_ptr cs(pdf_colorspace::Load(m_File->doc(), Obj("[/Lab << /WhitePoint [0.9642 1 0.8249] >>]")));
  ASSERT_TRUE(cs);
  for (size_t i = 0; i < labs.size(); i++) {
    SCOPED_TRACE(i);
    float r, g, b;
    ASSERT_TRUE(cs->GetRGB(labs[i].data(), r, g, b));
    EXPECT_NEAR(r * 255, rows[i][0], 1.0);
    EXPECT_NEAR(g * 255, rows[i][1], 1.0);
    EXPECT_NEAR(b * 255, rows[i][2], 1.0);
  }
}

TEST_F(ColorSpaceTest, DocumentCacheSharesSpaces) {
  pdf_document* doc = m_File->doc();
  pdf_object* array = Obj("[/ICCBased 4 0 R]");
  // Held as a plain pointer and not released here, unlike the results of pdf_colorspace::Load.
  pdf_colorspace* a = doc->LoadColorSpace(array);
  ASSERT_NE(a, nullptr);
  // Asking again with the same array object must return the same space, not a second one.
  EXPECT_EQ(doc->LoadColorSpace(array), a);
  // The cyclic space is refused on this path too.
  EXPECT_EQ(doc->LoadColorSpace(Obj("13 0 R")), nullptr);
}

// ------------------------------------------------------------------ colours

TEST_F(ColorSpaceTest, ColorValues) {
  pdf_colorspace* rgb = pdf_colorspace::GetStockCS(PDFCS_DEVICERGB);
  pdf_colorspace* cmyk = pdf_colorspace::GetStockCS(PDFCS_DEVICECMYK);
  pdf_colorspace* gray = pdf_colorspace::GetStockCS(PDFCS_DEVICEGRAY);
  pdf_color color;
  color.SetColorSpace(rgb);
  const float v[3] = {0.1f, 0.2f, 0.3f};
  color.SetValue(v);
  // Setting the space a colour already has must keep its value, as the next check shows.
  color.SetColorSpace(rgb);
  EXPECT_FLOAT_EQ(color.GetBuffer()[1], 0.2f);
  pdf_color other;
  other.SetColorSpace(rgb);
  other.SetValue(v);
  // Equality goes by space and values; these are two separate objects.
  EXPECT_TRUE(color.IsEqual(other));
  pdf_color gray_color;
  gray_color.SetColorSpace(gray);
  const float half = 0.5f;
  gray_color.SetValue(&half);
  int r, g, b;
  ASSERT_TRUE(gray_color.GetRGB(r, g, b));
  // 0.5 * 255 = 127.5, which rounds up to 128.
  EXPECT_EQ(r, 128);
  EXPECT_EQ(g, 128);
  EXPECT_FALSE(gray_color.IsEqual(other));
  // Changing to a different space resets the components: the first was 0.1 and is now 0.
  color.SetColorSpace(cmyk);
  EXPECT_EQ(color.GetBuffer()[0], 0);
  // Patterns: at most 16 underlying values; none gives no pattern colour.
  float many[17] = {0};
  // 17 values is one too many, so the call is refused and the colour keeps its CMYK space.
  color.SetValue(nullptr, many, 17);
  EXPECT_EQ(color.GetColorSpace(), cmyk);
  // With no pattern and no values the colour still moves to the stock Pattern space, but it has
  // nothing to convert, so GetRGB fails below.
  color.SetValue(nullptr, nullptr, 0);
  EXPECT_EQ(color.GetColorSpace(), pdf_colorspace::GetStockCS(PDFCS_PATTERN));
  EXPECT_EQ(color.GetPatternColor(), nullptr);
  EXPECT_EQ(color.GetPattern(), nullptr);
  EXPECT_FALSE(color.GetRGB(r, g, b));
  pdf_color copy;
  copy.Copy(&color);
  EXPECT_TRUE(copy.IsEqual(color));
  // An uncoloured pattern's underlying colour converts through its space.
  cs_ptr pattern(pdf_colorspace::Load(m_File->doc(), Obj("[/Pattern /DeviceRGB]")));
  ASSERT_TRUE(pattern);
  // Declared after the space it uses, so it is destroyed first.
  pdf_color under;
  under.SetColorSpace(pattern.get());
  under.SetValue(nullptr, v, 3);
  ASSERT_NE(under.GetPatternColor(), nullptr);
  EXPECT_EQ(under.GetPatternCS(), rgb);
  ASSERT_TRUE(under.GetRGB(r, g, b));
  // 0.1 * 255 = 25.5 rounds to 26, and 0.3 * 255 = 76.5 rounds to 77.
  EXPECT_EQ(r, 26);
  EXPECT_EQ(b, 77);
}

}  // namespace

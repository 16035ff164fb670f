// Shadings of every type on a one-page fixture, rasterised at 72 dpi with
// the page matrix and compared with what mutool and pdftoppm draw of the
// same page. The caller's part (background, BBox clip, compositing over the
// white page) is done here as the page renderer does it.
#include <gtest/gtest.h>
#include <stdio.h>

#include <memory>
#include <string>
#include <vector>

#include "../../../src/pdf/render/pdf_render_shading.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_pattern.h"
#include "pdf_open_test_util.h"
#include "shading_fixtures.h"
#include "test_support.h"
#include "vx/vx_dib.h"

namespace {

using shadingfix::BuildFixture;
using shadingfix::Cases;
using shadingfix::kPage;
using shadingfix::oracle_case;

// Pixels are packed three bytes each, top row first and without row padding, so pixel (x, y)
// starts at byte (y * width + x) * 3.
struct rgb_image {
  int width = 0, height = 0;
  std::string pixels;
};

// Accepts binary P6 data with a maximum value of 255 and returns false for anything else. Width
// and height are already stored when the size check fails, so the image counts only after a true
// result.
bool ReadPnm(const std::string& path, rgb_image* image) {
  std::string data;
  if (!vxtest::ReadFile(path, &data) || data.compare(0, 2, "P6") != 0) return false;
  size_t pos = 2;
  int fields[3];
  for (int& field : fields) {
    // Whitespace and # comments may stand before each of the three numbers, in any mix; a comment
    // runs up to its newline, which the next round skips as whitespace.
    while (pos < data.size() && (isspace((unsigned char)data[pos]) || data[pos] == '#')) {
      if (data[pos] == '#') {
        while (pos < data.size() && data[pos] != '\n') pos++;
      } else {
        pos++;
      }
    }
    field = atoi(data.c_str() + pos);
    while (pos < data.size() && isdigit((unsigned char)data[pos])) pos++;
  }
  // A single whitespace byte separates the maximum value from the pixels. Skipping a run of them
  // would swallow leading pixel bytes that happen to equal a space or newline.
  pos++;
  image->width = fields[0];
  image->height = fields[1];
  size_t size = (size_t)image->width * image->height * 3;
  // The length is checked before the copy because substr would silently return a shorter string
  // for a truncated file.
  if (fields[2] != 255 || data.size() < pos + size) return false;
  image->pixels = data.substr(pos, size);
  return true;
}

// What the page renderer does around the rasteriser, then the bitmap over
// a white page.
bool RenderOurs(const std::string& pdf, const oracle_case& c, rgb_image* out) {
  pdfopen::opened file(pdf);
  pdf_document* doc = file.doc();
  if (!doc) return false;
  bool sh = c.pattern_matrix.empty();
  int shading_num = c.shading == "6 0 R" ? 6 : 5;
  // BuildFixture puts the pattern object behind the extras, so with one extra it is object 7.
  int pattern_num = 6 + (int)c.extras.size();
  pdf_object* obj = doc->GetIndirectObject(sh ? shading_num : pattern_num);
  pdf_shading_pattern* pattern =
      static_cast<pdf_shading_pattern*>(doc->LoadPattern(obj, sh ? TRUE : FALSE));
  if (!pattern || !pattern->Load()) return false;
  // One unit is one pixel at 72 dpi, and y is flipped: page point (x, y) lands at (x, 200 - y).
  vx_matrix page(1, 0, 0, -1, 0, (float)kPage);
  vx_matrix matrix;
  // The pattern matrix has to act before the page flip; for sh only the flip applies.
  if (!sh) matrix = pattern->m_Pattern2Form;
  matrix.Concat(page);
  vx_dib dib;
  if (!dib.Create(kPage, kPage, VX_DIB_Argb)) return false;
  // The background goes in first, so it remains wherever the shading paints nothing.
  dib.Clear(PDF_GetShadingBackground(pattern));
  PDF_DrawShadingByType(&dib, &matrix, pattern, 255);
  pdf_object* direct = pattern->m_pShadingObj->GetDirect();
  // Mesh shadings are streams and keep their entries in the stream's dictionary; the other types
  // are plain dictionaries.
  pdf_dictionary* dict = direct->GetType() == PDFOBJ_STREAM
                             ? static_cast<pdf_stream*>(direct)->GetDict()
                             : direct->GetDict();
  vx_rect clip(0, 0, kPage, kPage);
  // BBox is given in shading space and goes through the same matrix as the shading. With an
  // identity pattern matrix, [30 40 170 150] becomes x 30 to 170 and rows 50 to 160.
  if (dict->KeyExist("BBox")) {
    pdf_rect box = dict->GetRect("BBox");
    float l = box.left, r = box.right, t = box.top, b = box.bottom;
    matrix.TransformRect(l, r, t, b);
    pdf_rect device(l, r, b, t);
    clip.Intersect(device.GetOutterRect());
  }
  out->width = out->height = kPage;
  // Starting from white leaves the pixels outside the clip as bare page.
  out->pixels.assign((size_t)kPage * kPage * 3, (char)255);
  for (int y = 0; y < kPage; y++) {
    for (int x = 0; x < kPage; x++) {
      if (!clip.Contains(x, y)) continue;
      uint32_t p = dib.GetPixel(x, y);
      int a = p >> 24;
      int rgb[3] = {(int)(p >> 16) & 0xFF, (int)(p >> 8) & 0xFF, (int)p & 0xFF};
      for (int k = 0; k < 3; k++)
        out->pixels[((size_t)y * kPage + x) * 3 + k] = (char)((rgb[k] * a + 255 * (255 - a)) / 255);
    }
  }
  return true;
}

// Share of pixels with at least one channel more than 32 levels apart. Images of different sizes
// give 1, which exceeds every tolerance in Cases(); at 0.02 a 200 by 200 page may have 800 such
// pixels.
double DifferingShare(const rgb_image& a, const rgb_image& b) {
  if (a.width != b.width || a.height != b.height) return 1;
  size_t differing = 0, n = (size_t)a.width * a.height;
  for (size_t i = 0; i < n; i++) {
    for (int k = 0; k < 3; k++) {
      int d = (unsigned char)a.pixels[i * 3 + k] - (unsigned char)b.pixels[i * 3 + k];
      if (d > 32 || d < -32) {
        differing++;
        // One channel is enough, so a pixel is counted once however many of its channels differ.
        break;
      }
    }
  }
  return (double)differing / n;
}

class ShadingOracleTest : public ::testing::TestWithParam<oracle_case> {
 protected:
  pdfopen::context_scope m_Context;
};

TEST_P(ShadingOracleTest, AgreesWithMutoolAndPdftoppm) {
  const oracle_case& c = GetParam();
  VX_REQUIRE_TOOL("mutool");
  VX_REQUIRE_TOOL("pdftoppm");
  std::string pdf = BuildFixture(c);
  std::string dir = vxtest::ScratchDir();
  std::string path = dir + "/fixture.pdf";
  ASSERT_TRUE(vxtest::WriteFile(path, pdf));
  // Dumped before anything is drawn, so the fixture is there to look at even when a later step
  // fails.
  if (getenv("VX_SHADING_DUMP"))
    vxtest::WriteFile(std::string(getenv("VX_SHADING_DUMP")) + "/" + c.name + ".pdf", pdf);
  rgb_image ours;
  ASSERT_TRUE(RenderOurs(pdf, c, &ours));
  ASSERT_EQ(
      vxtest::RunCommand("mutool draw -q -c rgb -r 72 -o " + vxtest::ShellQuote(dir + "/mu.pnm") +
                         " " + vxtest::ShellQuote(path) + " 1 2>/dev/null"),
      0);
  // With -singlefile the output name is the given root plus .ppm, without a page number, hence
  // pp.ppm below.
  ASSERT_EQ(vxtest::RunCommand("pdftoppm -r 72 -singlefile " + vxtest::ShellQuote(path) + " " +
                               vxtest::ShellQuote(dir + "/pp") + " 2>/dev/null"),
            0);
  rgb_image mu, pp;
  ASSERT_TRUE(ReadPnm(dir + "/mu.pnm", &mu));
  ASSERT_TRUE(ReadPnm(dir + "/pp.ppm", &pp));
  double share_mu = DifferingShare(ours, mu), share_pp = DifferingShare(ours, pp);
  RecordProperty("mutool_share", std::to_string(share_mu));
  RecordProperty("pdftoppm_share", std::to_string(share_pp));
  // For these cases mutool must still run and give a readable image; only its share is not judged.
  if (!c.pdftoppm_only) {
    EXPECT_LE(share_mu, c.tolerance) << "against mutool";
  }
  EXPECT_LE(share_pp, c.tolerance) << "against pdftoppm";
  if (getenv("VX_SHADING_DUMP")) {
    printf("%s mutool %.4f pdftoppm %.4f\n", c.name, share_mu, share_pp);
    std::string ppm = "P6\n200 200\n255\n" + ours.pixels;
    vxtest::WriteFile(std::string(getenv("VX_SHADING_DUMP")) + "/" + c.name + ".ppm", ppm);
    vxtest::WriteFile(std::string(getenv("VX_SHADING_DUMP")) + "/" + c.name + "_mu.ppm",
                      "P6\n200 200\n255\n" + mu.pixels);
    vxtest::WriteFile(std::string(getenv("VX_SHADING_DUMP")) + "/" + c.name + "_pp.ppm",
                      "P6\n200 200\n255\n" + pp.pixels);
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ShadingOracleTest, ::testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<oracle_case>& info) {
                           // The name becomes part of the test name, so case names must be unique
                           // and use only letters, digits and underscores.
                           return std::string(info.param.name);
                         });

}  // namespace

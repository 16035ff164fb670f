// JPEG images and image masks placed upright, rotated, mirrored and
// skewed, and pages turned by /Rotate or by the caller, rendered at 72 dpi
// and compared with pdftoppm and mutool: the share of pixels differing by
// more than 32 levels stays under each case's figure. The image is four
// flat quadrants, so a turned or mirrored placement shows as whole
// quadrants in the wrong place, far above any figure here.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "render_test_util.h"

namespace {

using rendertest::Stream;

// A 32 × 24 JPEG: red, green / blue, yellow quadrants (top row first).
std::string QuadrantJpeg() {
  vx_dib image;
  if (!image.Create(32, 24, VX_DIB_Rgb)) return std::string();
  for (int y = 0; y < 24; y++)
    for (int x = 0; x < 32; x++) {
      const bool right = x >= 16, bottom = y >= 12;
      const uint32_t colour =
          bottom ? (right ? 0xFFFFFF00u : 0xFF0000FFu) : (right ? 0xFF00FF00u : 0xFFFF0000u);
      image.SetPixel(x, y, colour);
    }
  std::unique_ptr<vxi_image_encoder> encoder(VX_CreateImageEncoder(VX_IMAGE_JPEG));
  vx_memory_streamwriter out;
  if (!encoder || !encoder->Encode(&image, &out)) return std::string();
  return std::string((const char*)out.GetBuffer(), (size_t)out.GetSize());
}

// 8 × 8 stencil: a frame with a filled block in one corner, so turns show.
const char kStencil[] = "FF8181F1F18181FF>";

struct image_case {
  std::string name;
  std::string content;   // page content; /Im0 is the JPEG, /M0 the stencil
  std::string mediabox;  // "0 0 w h"
  int page_rotate;       // the page's /Rotate
  int user_rotate;       // quarter turns asked of the renderer (mutool -R)
  double pdftoppm_limit;
  double mutool_limit;
};

// Both tools resample the small JPEG with filters of their own (the
// quadrant edges fall up to half a pixel apart), and pdftoppm draws images
// a pixel wider and taller: the figures allow for that and no more.
std::vector<image_case> Cases() {
  const std::string box = "0 0 100 100";
  return {
      {"Upright", "q 60 0 0 45 20 30 cm /Im0 Do Q", box, 0, 0, 0.035, 0.025},
      {"Rotated90", "q 0 60 -45 0 75 20 cm /Im0 Do Q", box, 0, 0, 0.045, 0.025},
      {"Mirrored", "q -60 0 0 45 80 30 cm /Im0 Do Q", box, 0, 0, 0.035, 0.025},
      {"Flipped", "q 60 0 0 -45 20 75 cm /Im0 Do Q", box, 0, 0, 0.035, 0.025},
      {"Rotated30", "q 51.96 30 -22.5 38.97 40 10 cm /Im0 Do Q", box, 0, 0, 0.035, 0.03},
      {"Skewed", "q 60 0 20 45 10 30 cm /Im0 Do Q", box, 0, 0, 0.042, 0.03},
      {"StencilScaled", "0 0.4 0.8 rg q 64 0 0 64 18 18 cm /M0 Do Q", box, 0, 0, 0.02, 0.02},
      {"StencilTurnedMirrored", "0.8 0 0 rg q 0 -64 -64 0 82 82 cm /M0 Do Q", box, 0, 0, 0.03,
       0.02},
      {"PageRotate90", "q 60 0 0 45 20 30 cm /Im0 Do Q 0 0 1 rg 0 0 30 10 re f", "0 0 120 80", 90,
       0, 0.048, 0.025},
      {"PageRotate270", "q 60 0 0 45 20 30 cm /Im0 Do Q 0 0 1 rg 0 0 30 10 re f", "0 0 120 80", 270,
       0, 0.048, 0.025},
      {"UserRotate90", "q 60 0 0 45 20 30 cm /Im0 Do Q 0 0 1 rg 0 0 30 10 re f", "0 0 120 80", 0, 1,
       -1, 0.025},
      {"PageAndUserRotate", "q 60 0 0 45 20 30 cm /Im0 Do Q 0 0 1 rg 0 0 30 10 re f", "0 0 120 80",
       90, 2, -1, 0.025},
  };
}

void PrintTo(const image_case& c, std::ostream* os) { *os << c.name; }

std::string BuildFile(const image_case& c, const std::string& jpeg) {
  std::vector<std::string> bodies;
  bodies.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  bodies.push_back("<< /Type /Pages /Count 1 /Kids [3 0 R] >>");
  bodies.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [" + c.mediabox + "] /Rotate " +
                   std::to_string(c.page_rotate) +
                   " /Contents 4 0 R /Resources << /XObject << /Im0 5 0 R /M0 6 0 R >> >> >>");
  bodies.push_back(Stream(c.content));
  bodies.push_back(Stream(jpeg,
                          "/Type /XObject /Subtype /Image /Width 32 /Height 24 /ColorSpace "
                          "/DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode"));
  bodies.push_back(Stream(kStencil,
                          "/Type /XObject /Subtype /Image /Width 8 /Height 8 /ImageMask true "
                          "/BitsPerComponent 1 /Decode [1 0] /Filter /ASCIIHexDecode"));
  return pdfopen::BuildPdf(bodies).data;
}

// Renders page 1 at 72 dpi turned by `user_rotate` quarter turns clockwise,
// the way mutool's -R does.
std::unique_ptr<vx_dib> RenderTurned(pdf_document* doc, int user_rotate) {
  rendertest::render_result ours = rendertest::RenderPage(doc, 0, 72, false, nullptr, user_rotate);
  EXPECT_EQ(ours.incomplete, 0);
  return std::move(ours.bitmap);
}

class RenderImageFixture : public testing::TestWithParam<image_case> {};

TEST_P(RenderImageFixture, AgreesWithOracles) {
  const image_case& c = GetParam();
  VX_REQUIRE_TOOL("pdftoppm");
  VX_REQUIRE_TOOL("mutool");
  pdfopen::context_scope scope;
  const std::string jpeg = QuadrantJpeg();
  ASSERT_FALSE(jpeg.empty());
  const std::string data = BuildFile(c, jpeg);
  const std::string path = vxtest::ScratchDir() + "/" + c.name + ".pdf";
  ASSERT_TRUE(vxtest::WriteFile(path, data));
  if (const char* keep = getenv("VX_RENDER_KEEP"))  // keeps the file for a look
    vxtest::WriteFile(std::string(keep) + "/" + c.name + ".pdf", data);
  pdfopen::opened file(data);
  ASSERT_EQ(file.result(), PDFPARSE_ERROR_SUCCESS);
  std::unique_ptr<vx_dib> ours = RenderTurned(file.doc(), c.user_rotate);
  ASSERT_TRUE(ours);

  if (c.pdftoppm_limit >= 0) {  // pdftoppm cannot turn a page itself
    std::unique_ptr<vx_dib> pp = rendertest::OracleRender("pdftoppm", path, 1, 72);
    ASSERT_TRUE(pp);
    EXPECT_LE(rendertest::DiffShare(*ours, *pp), c.pdftoppm_limit) << "against pdftoppm";
  }
  const std::string out = vxtest::ScratchDir() + "/" + c.name + "-mu.png";
  ASSERT_EQ(vxtest::RunCommand("mutool draw -q -r 72 -R " + std::to_string(c.user_rotate * 90) +
                               " -o " + vxtest::ShellQuote(out) + " " + vxtest::ShellQuote(path) +
                               " 1 2>/dev/null"),
            0);
  std::unique_ptr<vx_dib> mu = rendertest::ReadPng(out);
  ASSERT_TRUE(mu);
  EXPECT_LE(rendertest::DiffShare(*ours, *mu), c.mutool_limit) << "against mutool";
}

INSTANTIATE_TEST_SUITE_P(Images, RenderImageFixture, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<image_case>& info) {
                           return info.param.name;
                         });

}  // namespace

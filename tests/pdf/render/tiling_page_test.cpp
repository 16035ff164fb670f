// Tiling patterns drawn by the page renderer against pdftoppm and mutool:
// coloured and uncoloured cells, steps equal to, larger and smaller than
// the cell, rotated and skewed pattern matrices, cells larger than the area
// they fill, strokes, and cells of a few pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "pdf_open_test_util.h"
#include "render_test_util.h"
#include "test_support.h"

namespace {

struct tiling_case {
  const char* name;
  std::string pattern_entries;  // besides the content
  std::string cell;             // the cell's content
  std::string page;             // the page's content; the pattern is /P0
  double limit;
};

void PrintTo(const tiling_case& c, std::ostream* os) { *os << c.name; }

const char kTwoSquares[] = "1 0 0 rg 0 0 10 10 re f 0 0 1 rg 10 10 10 10 re f";
const char kFillPage[] = "/Pattern cs /P0 scn 0 0 200 200 re f";

// Cells are drawn once into a bitmap of whole pixels and stamped at whole
// pixels, where the tools draw every cell at its exact position: on these
// patterns of small squares every cell edge may move by a pixel, the more
// so when the cell is rotated or skewed inside its bitmap.
std::vector<tiling_case> Cases() {
  const std::string colored = "/PatternType 1 /PaintType 1 /TilingType 1 ";
  std::vector<tiling_case> cases = {
      {"StepEqualsCell", colored + "/BBox [0 0 20 20] /XStep 20 /YStep 20", kTwoSquares, kFillPage,
       0.15},
      {"StepLargerThanCell", colored + "/BBox [0 0 20 20] /XStep 30 /YStep 25", kTwoSquares,
       kFillPage, 0.05},
      {"StepSmallerThanCell", colored + "/BBox [0 0 20 20] /XStep 15 /YStep 15", kTwoSquares,
       kFillPage, 0.10},
      {"Rotated",
       colored + "/BBox [0 0 20 20] /XStep 20 /YStep 20 /Matrix [0.866 0.5 -0.5 0.866 10 20]",
       kTwoSquares, kFillPage, 0.30},
      {"Skewed", colored + "/BBox [0 0 20 20] /XStep 20 /YStep 20 /Matrix [1 0 0.5 1 0 0]",
       kTwoSquares, kFillPage, 0.16},
      {"Uncoloured",
       "/PatternType 1 /PaintType 2 /TilingType 1 /BBox [0 0 20 20] /XStep 20 /YStep 20",
       "0 0 10 10 re f 10 10 m 20 15 l 10 20 l f", "/CS0 cs 0 0.5 1 /P0 scn 0 0 200 200 re f",
       0.15},
      {"CellLargerThanArea", colored + "/BBox [0 0 100 100] /XStep 100 /YStep 100",
       "0 1 0 rg 0 0 50 50 re f 1 0 0 rg 50 50 50 50 re f", "/Pattern cs /P0 scn 30 30 40 40 re f",
       0.03},
      {"Stroked", colored + "/BBox [0 0 20 20] /XStep 20 /YStep 20", kTwoSquares,
       "12 w /Pattern CS /P0 SCN 30 30 140 140 re S", 0.04},
      {"ScaledUp", colored + "/BBox [0 0 20 20] /XStep 20 /YStep 20 /Matrix [2 0 0 2 5 5]",
       kTwoSquares, kFillPage, 0.10},
  };
  return cases;
}

class TilingPageTest : public testing::TestWithParam<tiling_case> {};

TEST_P(TilingPageTest, AgreesWithOracles) {
  const tiling_case& c = GetParam();
  VX_REQUIRE_TOOL("pdftoppm");
  VX_REQUIRE_TOOL("mutool");
  pdfopen::context_scope scope;
  const std::string data = rendertest::OnePage(
      c.page, "<< /Pattern << /P0 5 0 R >> /ColorSpace << /CS0 [/Pattern /DeviceRGB] >> >>",
      {rendertest::Stream(c.cell, c.pattern_entries)}, 200);
  const std::string path = vxtest::ScratchDir() + "/" + c.name + ".pdf";
  ASSERT_TRUE(vxtest::WriteFile(path, data));
  // Kept for the render benchmark of the shading and pattern fixtures.
  if (const char* dump = getenv("VX_SHADING_DUMP"))
    vxtest::WriteFile(std::string(dump) + "/Tiling" + c.name + ".pdf", data);
  pdfopen::opened file(data);
  ASSERT_NE(file.doc(), nullptr);
  for (int dpi : {72, 150}) {
    SCOPED_TRACE(dpi);
    rendertest::render_result ours = rendertest::RenderPage(file.doc(), 0, (float)dpi);
    ASSERT_TRUE(ours.bitmap);
    std::unique_ptr<vx_dib> pp = rendertest::OracleRender("pdftoppm", path, 1, dpi);
    std::unique_ptr<vx_dib> mu = rendertest::OracleRender("mutool", path, 1, dpi);
    ASSERT_TRUE(pp && mu);
    // The two tools place cells of these high-contrast patterns a pixel
    // apart from each other in many places; the rendering must be close to
    // one of them and no further from either than they are from each other.
    const double share_pp = rendertest::DiffShare(*ours.bitmap, *pp);
    const double share_mu = rendertest::DiffShare(*ours.bitmap, *mu);
    const double between = rendertest::DiffShare(*pp, *mu);
    EXPECT_LE(std::min(share_pp, share_mu), c.limit) << share_pp << " " << share_mu;
    EXPECT_LE(share_pp, between + 0.05);
    EXPECT_LE(share_mu, between + 0.05);
  }
}

// A pattern whose cell fills with the pattern itself: the nesting ends at
// the renderer's level limit instead of recursing for ever.
TEST(TilingPageLimits, SelfReferringCellEnds) {
  pdfopen::context_scope scope;
  for (const char* step : {"20", "500"}) {
    SCOPED_TRACE(step);
    const std::string entries =
        std::string("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 20 20] /XStep ") + step +
        " /YStep " + step + " /Resources << /Pattern << /P0 5 0 R >> >>";
    const std::string data = rendertest::OnePage(
        kFillPage, "<< /Pattern << /P0 5 0 R >> >>",
        {rendertest::Stream("1 0 0 rg 0 0 5 5 re f /Pattern cs /P0 scn 5 5 10 10 re f", entries)},
        200);
    pdfopen::opened file(data);
    ASSERT_NE(file.doc(), nullptr);
    rendertest::render_result ours = rendertest::RenderPage(file.doc(), 0, 72);
    ASSERT_TRUE(ours.bitmap);
  }
}

INSTANTIATE_TEST_SUITE_P(Patterns, TilingPageTest, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<tiling_case>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace

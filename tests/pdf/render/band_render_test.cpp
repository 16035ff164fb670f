// Drawing a page in bands of rows gives the very pixels of the page drawn
// whole: corpus pages with text, images, clips and shadings, with bands
// narrow enough that glyphs, image edges and shading borders cross them.
// Before each band every row is scribbled over, as when the rows already
// passed on have been let go: a band that read or relied on rows other than
// its own would differ.
#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "render_test_util.h"

namespace {

std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Draws the first `pages` pages of the document in bands of `band_rows`
// and expects every band's rows to equal the page drawn whole at 150 dpi.
void ExpectBandsEqualWhole(pdf_document* doc, int pages, int band_rows) {
  for (int i = 0; i < pages; i++) {
    SCOPED_TRACE("page " + std::to_string(i + 1));
    rendertest::render_result whole = rendertest::RenderPage(doc, i, 150);
    ASSERT_TRUE(whole.bitmap);
    pdf_page page;
    page.Load(doc, doc->GetPage(i), TRUE);
    pdf_page_render_params params;
    ASSERT_TRUE(PDF_GetPageBitmapSize(&page, 150, 0, &params.m_Width, &params.m_Height));
    params.m_Scale = 150.0f / 72;
    params.m_bAnnotations = true;
    vx_dib bitmap;
    ASSERT_TRUE(bitmap.Create(params.m_Width, params.m_Height, VX_DIB_Rgb32));
    const size_t row_bytes = (size_t)params.m_Width * 4;
    int next = 0, wrong_rows = 0, first_wrong = -1;
    auto sink = [&](int top, int rows) {
      EXPECT_EQ(top, next);
      next = top + rows;
      for (int y = top; y < top + rows; y++) {
        if (memcmp(bitmap.GetScanline(y), whole.bitmap->GetScanline(y), row_bytes) != 0) {
          if (first_wrong < 0) first_wrong = y;
          wrong_rows++;
        }
      }
      memset(bitmap.GetBuffer(), 0x5A, (size_t)bitmap.GetPitch() * params.m_Height);
      return true;
    };
    memset(bitmap.GetBuffer(), 0x5A, (size_t)bitmap.GetPitch() * params.m_Height);
    int incomplete = -1;
    ASSERT_EQ(PDF_RenderPageInBands(&page, &bitmap, params, band_rows, sink, nullptr, &incomplete),
              PDF_RENDER_DONE);
    EXPECT_EQ(next, params.m_Height);
    EXPECT_EQ(incomplete, whole.incomplete);
    EXPECT_EQ(wrong_rows, 0) << "first differing row " << first_wrong;
  }
}

class BandRender : public testing::TestWithParam<std::string> {};

TEST_P(BandRender, BandsEqualTheWholePage) {
  const std::string path = GetParam();
  VX_REQUIRE_FILE(path);
  pdfopen::context_scope scope;
  const std::string password =
      BaseName(path) == "libreoffice-writer-password.pdf" ? "openpassword" : std::string();
  pdfopen::open_file file(path, password);
  ASSERT_TRUE(file.ok());
  // A few pages a file keep the sanitizer build quick; the first pages
  // hold what the files are about. 37 rows: an odd height that does not
  // divide the page, so every band edge falls somewhere new and the last
  // band is a short one.
  ExpectBandsEqualWhole(file.doc(), std::min(file.doc()->GetPageCount(), 3), 37);
}

// Offscreen bitmaps (blends, groups), shadings and patterns crossing band
// edges: a band that cuts one is drawn again over taller rows, and its rows
// still equal the whole page's, however they lie.
TEST(BandRenderCutBitmaps, BandsEqualTheWholePage) {
  const std::string resources =
      "<< /ExtGState << /M << /BM /Multiply /ca 0.7 >> /H << /ca 0.5 /CA 0.5 >> >> "
      "/Shading << /S1 5 0 R >> /Pattern << /P1 6 0 R /P2 7 0 R >> >>";
  const std::vector<std::string> objects = {
      // 5: a radial shading, 6: a tiling pattern, 7: a shading pattern.
      "<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [50 50 2 50 50 45] /Function "
      "<< /FunctionType 2 /Domain [0 1] /C0 [0.9 0.2 0.1] /C1 [0.1 0.3 0.9] /N 1 >> "
      "/Extend [true true] >>",
      rendertest::Stream("0.2 0.6 0.3 rg 0 0 5 5 re f 0.9 0.9 0.3 rg 5 5 5 5 re f",
                         "/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 "
                         "/BBox [0 0 10 10] /XStep 10 /YStep 10 /Resources << >>"),
      "<< /PatternType 2 /Shading 5 0 R >>"};
  const struct {
    const char* name;
    const char* content;
  } cases[] = {
      // One blend across most bands.
      {"one blend", "0.2 0.4 0.9 rg 0 0 100 100 re f /M gs 0.9 0.7 0.1 rg 10 10 80 80 re f"},
      // The lower blend's top lies inside the upper one: a band cutting
      // only the lower is drawn from its top, which cuts the upper.
      {"stacked blends",
       "0 0 1 rg 0 0 100 100 re f q /M gs 1 0 0 rg 10 40 40 50 re f Q "
       "q /M gs 0 1 0 rg 30 10 40 50 re f Q"},
      // A blend reaching above the page: its bitmap starts at the first row.
      {"above the page", "0.5 g 0 0 100 100 re f /M gs 1 0.5 0 rg 20 50 60 100 re f"},
      // Constant alpha on strokes and fills, and a blended circle.
      // Shadings and patterns are laid out from the clip's box.
      {"shading", "q 10 10 80 80 re W n /S1 sh Q"},
      {"tiling pattern", "/Pattern cs /P1 scn 10 10 80 70 re f"},
      {"shading pattern", "/Pattern cs /P2 scn 20 20 m 80 30 l 50 90 l h f"},
      {"alpha and curves",
       "0.9 0.9 0.2 rg 0 30 100 40 re f /H gs 0 0 1 RG 6 w 10 10 m 90 90 l S "
       "0.1 0.8 0.3 rg 50 50 m 90 50 l 50 90 l h f /M gs 1 0 1 rg "
       "50 20 m 66 20 80 34 80 50 c 80 66 66 80 50 80 c 34 80 20 66 20 50 c 20 34 34 20 50 20 c f"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pdfopen::context_scope scope;
    pdfopen::opened file(rendertest::OnePage(c.content, resources, objects));
    ASSERT_EQ(file.result(), PDFPARSE_ERROR_SUCCESS);
    for (int band_rows : {16, 37, 64}) {
      SCOPED_TRACE("bands of " + std::to_string(band_rows));
      ExpectBandsEqualWhole(file.doc(), 1, band_rows);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, BandRender, testing::ValuesIn(vxtest::CorpusPdfFiles()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           return vxtest::CorpusCaseName(info.param);
                         });

}  // namespace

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

#include "render_test_util.h"

namespace {

std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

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
  // hold what the files are about.
  const int pages = std::min(file.doc()->GetPageCount(), 3);
  for (int i = 0; i < pages; i++) {
    SCOPED_TRACE("page " + std::to_string(i + 1));
    rendertest::render_result whole = rendertest::RenderPage(file.doc(), i, 150);
    ASSERT_TRUE(whole.bitmap);
    pdf_page page;
    page.Load(file.doc(), file.doc()->GetPage(i), TRUE);
    pdf_page_render_params params;
    ASSERT_TRUE(PDF_GetPageBitmapSize(&page, 150, 0, &params.m_Width, &params.m_Height));
    params.m_Scale = 150.0f / 72;
    params.m_bAnnotations = true;
    vx_dib bitmap;
    ASSERT_TRUE(bitmap.Create(params.m_Width, params.m_Height, VX_DIB_Rgb32));
    const size_t row_bytes = (size_t)params.m_Width * 4;
    // 37 rows: an odd height that does not divide the page, so every band
    // edge falls somewhere new and the last band is a short one.
    const int band_rows = 37;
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

INSTANTIATE_TEST_SUITE_P(Corpus, BandRender, testing::ValuesIn(vxtest::CorpusPdfFiles()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           return vxtest::CorpusCaseName(info.param);
                         });

}  // namespace

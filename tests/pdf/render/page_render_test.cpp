// The page render call: bitmap sizes, parts of a page, turns, drawing over
// a bitmap, pauses and refused requests.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <memory>
#include <string>

#include "pdf/pdf_page.h"
#include "pdf/pdf_page_render.h"
#include "render_test_util.h"
#include "vx/vx_dib.h"

namespace {

class PageRender : public testing::Test {
 protected:
  pdfopen::context_scope m_Scope;
};

// A 200 x 100 page: a red square at the lower left, a blue one at the
// upper right, a diagonal stroke (anti-aliased edges everywhere) and a
// line of text.
std::string MarkedPage(const std::string& page_extra = "", const std::string& more = "") {
  std::vector<std::string> bodies;
  bodies.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  bodies.push_back("<< /Type /Pages /Count 1 /Kids [3 0 R] >>");
  bodies.push_back(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R /Resources << /Font "
      "<< /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> " +
      page_extra + " >>");
  bodies.push_back(rendertest::Stream(
      "1 0 0 rg 0 0 20 20 re f 0 0 1 rg 180 80 20 20 re f 0 g 2 w 10 90 m 190 13 l S "
      "BT /F1 17 Tf 30 40 Td (Tiles Agree) Tj ET " +
      more));
  return pdfopen::BuildPdf(bodies).data;
}

struct page_file {
  explicit page_file(const std::string& data) : file(data) {
    if (file.doc()) page.Load(file.doc(), file.doc()->GetPage(0), TRUE);
  }
  pdfopen::opened file;
  pdf_page page;
};

TEST_F(PageRender, BitmapSizes) {
  page_file f(MarkedPage());
  ASSERT_EQ(f.file.result(), PDFPARSE_ERROR_SUCCESS);
  struct {
    float dpi;
    int rotate;
    bool ok;
    int width, height;
  } cases[] = {
      {72, 0, true, 200, 100},  {72, 1, true, 100, 200},   {72, 3, true, 100, 200},
      {144, 2, true, 400, 200}, {36.5f, 0, true, 102, 51}, {0, 0, false, 0, 0},
      {-72, 0, false, 0, 0},    {0.1f, 0, false, 0, 0},    {20000, 0, false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dpi << " dpi, turn " << c.rotate);
    int width = -1, height = -1;
    EXPECT_EQ(PDF_GetPageBitmapSize(&f.page, c.dpi, c.rotate, &width, &height), c.ok);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
  }
  int width = -1, height = -1;
  EXPECT_FALSE(PDF_GetPageBitmapSize(nullptr, 72, 0, &width, &height));
  EXPECT_EQ(width, 0);
}

// The whole page in one bitmap, then in parts that together cover it and
// reach past its edges: every part holds the whole page's pixels at its
// place, and white beyond the page. Every turn. An edge's coverage may
// round a level differently when its coordinates start from another
// origin; anything more is a misplaced part.
TEST_F(PageRender, PartsEqualTheWholePage) {
  page_file f(MarkedPage());
  ASSERT_EQ(f.file.result(), PDFPARSE_ERROR_SUCCESS);
  for (int rotate = 0; rotate < 4; rotate++) {
    SCOPED_TRACE(testing::Message() << "turn " << rotate);
    pdf_page_render_params params;
    params.m_Rotate = rotate;
    ASSERT_TRUE(PDF_GetPageBitmapSize(&f.page, 108, rotate, &params.m_Width, &params.m_Height));
    vx_dib whole;
    ASSERT_TRUE(whole.Create(params.m_Width, params.m_Height, VX_DIB_Rgb32));
    ASSERT_EQ(PDF_RenderPage(&f.page, &whole, params), PDF_RENDER_DONE);
    const int tile = 70;
    for (int top = -20; top < params.m_Height; top += tile) {
      for (int left = -20; left < params.m_Width; left += tile) {
        SCOPED_TRACE(testing::Message() << "part at " << left << "," << top);
        pdf_page_render_params part = params;
        part.m_Left = left;
        part.m_Top = top;
        vx_dib bitmap;
        ASSERT_TRUE(bitmap.Create(tile, tile, VX_DIB_Rgb32));
        ASSERT_EQ(PDF_RenderPage(&f.page, &bitmap, part), PDF_RENDER_DONE);
        int wrong = 0;
        for (int y = 0; y < tile; y++)
          for (int x = 0; x < tile; x++) {
            const int px = left + x, py = top + y;
            const bool on_page = px >= 0 && py >= 0 && px < params.m_Width && py < params.m_Height;
            const uint32_t want = on_page ? rendertest::Rgb(whole, px, py) : 0xFFFFFF;
            const uint32_t got = rendertest::Rgb(bitmap, x, y);
            for (int shift = 0; shift < 24; shift += 8)
              if (abs((int)(got >> shift & 0xFF) - (int)(want >> shift & 0xFF)) > 2) {
                wrong++;
                break;
              }
          }
        EXPECT_EQ(wrong, 0);
      }
    }
  }
}

// The red square at the page's lower left and the blue one at its upper
// right land where the turn puts them, with the page's own /Rotate added
// to the call's.
TEST_F(PageRender, TurnsPlaceTheCorners) {
  struct {
    const char* page_extra;
    int rotate;
    // Where the red square's and the blue square's centres land, in
    // fractions of the bitmap: 0 or 1 near an edge.
    int red_x, red_y, blue_x, blue_y;
  } cases[] = {
      {"", 0, 0, 1, 1, 0},
      {"", 1, 0, 0, 1, 1},
      {"", 2, 1, 0, 0, 1},
      {"", 3, 1, 1, 0, 0},
      {"/Rotate 90", 0, 0, 0, 1, 1},
      {"/Rotate 90", 3, 0, 1, 1, 0},
      {"/Rotate 270", 1, 0, 1, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.page_extra << " turn " << c.rotate);
    page_file f(MarkedPage(c.page_extra));
    ASSERT_EQ(f.file.result(), PDFPARSE_ERROR_SUCCESS);
    pdf_page_render_params params;
    params.m_Rotate = c.rotate;
    ASSERT_TRUE(PDF_GetPageBitmapSize(&f.page, 72, c.rotate, &params.m_Width, &params.m_Height));
    vx_dib bitmap;
    ASSERT_TRUE(bitmap.Create(params.m_Width, params.m_Height, VX_DIB_Rgb32));
    ASSERT_EQ(PDF_RenderPage(&f.page, &bitmap, params), PDF_RENDER_DONE);
    const int w = params.m_Width - 1, h = params.m_Height - 1;
    auto at = [&](int fx, int fy) {
      return rendertest::Rgb(bitmap, fx ? w - 10 : 10, fy ? h - 10 : 10);
    };
    EXPECT_EQ(at(c.red_x, c.red_y), 0xFF0000u);
    EXPECT_EQ(at(c.blue_x, c.blue_y), 0x0000FFu);
  }
}

// A background other than white, and drawing over what the bitmap holds.
TEST_F(PageRender, BackgroundAndDrawingOver) {
  page_file f(MarkedPage());
  ASSERT_EQ(f.file.result(), PDFPARSE_ERROR_SUCCESS);
  pdf_page_render_params params;
  params.m_Width = 200;
  params.m_Height = 100;
  vx_dib bitmap;
  ASSERT_TRUE(bitmap.Create(200, 100, VX_DIB_Rgb32));
  params.m_Background = 0xFF00FF00;
  ASSERT_EQ(PDF_RenderPage(&f.page, &bitmap, params), PDF_RENDER_DONE);
  EXPECT_EQ(rendertest::Rgb(bitmap, 100, 5), 0x00FF00u);
  EXPECT_EQ(rendertest::Rgb(bitmap, 10, 90), 0xFF0000u);

  bitmap.Clear(0xFF808080);
  params.m_bClear = false;
  ASSERT_EQ(PDF_RenderPage(&f.page, &bitmap, params), PDF_RENDER_DONE);
  EXPECT_EQ(rendertest::Rgb(bitmap, 100, 5), 0x808080u);
  EXPECT_EQ(rendertest::Rgb(bitmap, 190, 10), 0x0000FFu);
}

// Drawn in slices, the page ends with the pixels of the render at once,
// and the progress only grows.
TEST_F(PageRender, PausedRenderEqualsOneShot) {
  // More objects than the renderer draws between two questions to the
  // pause; each render parses its own page.
  std::string squares;
  for (int i = 0; i < 300; i++)
    squares += std::to_string(i % 7 * 0.1) + " g " + std::to_string(i % 40 * 5) + " " +
               std::to_string(i / 40 * 12) + " 4 4 re f ";
  const std::string data = MarkedPage("", squares);
  page_file f(data), g(data);
  ASSERT_EQ(f.file.result(), PDFPARSE_ERROR_SUCCESS);
  pdf_page_render_params params;
  params.m_Width = 400;
  params.m_Height = 200;
  vx_dib once, sliced;
  ASSERT_TRUE(once.Create(400, 200, VX_DIB_Rgb32));
  ASSERT_TRUE(sliced.Create(400, 200, VX_DIB_Rgb32));
  ASSERT_EQ(PDF_RenderPage(&f.page, &once, params), PDF_RENDER_DONE);
  rendertest::always_pause pause;
  pdf_page_renderer renderer;
  int status = renderer.Start(&g.page, &sliced, params, &pause);
  int continues = 0, progress = 0;
  while (status == PDF_RENDER_TOBECONTINUED && continues < 1000) {
    EXPECT_GE(renderer.EstimateProgress(), progress);
    progress = renderer.EstimateProgress();
    status = renderer.Continue(&pause);
    continues++;
  }
  EXPECT_EQ(status, PDF_RENDER_DONE);
  EXPECT_GE(continues, 2);
  EXPECT_GE(pause.m_Asked, 1);
  EXPECT_EQ(renderer.IsIncomplete(), 0);
  EXPECT_EQ(rendertest::FirstDifferingRow(once, sliced), -1);
  // Done is done: a further Continue changes nothing, a second Start fails.
  EXPECT_EQ(renderer.Continue(&pause), PDF_RENDER_DONE);
  EXPECT_EQ(renderer.Start(&g.page, &sliced, params), PDF_RENDER_FAILED);

  // A render dropped halfway leaves cleanly with its renderer.
  {
    page_file h(data);
    vx_dib bitmap;
    ASSERT_TRUE(bitmap.Create(400, 200, VX_DIB_Rgb32));
    pdf_page_renderer dropped;
    EXPECT_EQ(dropped.Start(&h.page, &bitmap, params, &pause), PDF_RENDER_TOBECONTINUED);
  }
}

// Requests that cannot be drawn fail without touching the bitmap.
TEST_F(PageRender, RefusedRequestsLeaveTheBitmap) {
  page_file f(MarkedPage());
  ASSERT_EQ(f.file.result(), PDFPARSE_ERROR_SUCCESS);
  pdf_page zero_size;  // never loaded: no size
  struct {
    const char* name;
    pdf_page* page;
    bool bitmap;
    bool pixels;
    int width, height;
  } cases[] = {
      {"no page", nullptr, true, true, 200, 100},
      {"page without size", &zero_size, true, true, 200, 100},
      {"no bitmap", &f.page, false, false, 200, 100},
      {"bitmap without pixels", &f.page, true, false, 200, 100},
      {"zero width", &f.page, true, true, 0, 100},
      {"negative height", &f.page, true, true, 200, -5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vx_dib bitmap;
    if (c.pixels) {
      ASSERT_TRUE(bitmap.Create(50, 50, VX_DIB_Rgb32));
      bitmap.Clear(0xFF123456);
    }
    pdf_page_render_params params;
    params.m_Width = c.width;
    params.m_Height = c.height;
    int incomplete = -1;
    EXPECT_EQ(PDF_RenderPage(c.page, c.bitmap ? &bitmap : nullptr, params, &incomplete),
              PDF_RENDER_FAILED);
    if (c.pixels) {
      EXPECT_EQ(rendertest::Rgb(bitmap, 25, 25), 0x123456u);
    }
  }
}

// Annotations are drawn over the content only when asked, from their
// appearances, hidden ones and those in groups off by default not; a scale draws the page
// unstretched in a bitmap rounded up to whole pixels.
TEST_F(PageRender, AnnotationsAndScale) {
  std::vector<std::string> bodies = {
      "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [9 0 R] /D << /OFF [9 0 R] >> >> >>",
      "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100.4 50.2] /Contents 4 0 R "
      "/Annots [5 0 R 6 0 R 8 0 R] >>",
      rendertest::Stream("0 0 1 rg 0 0 10 10 re f"),
      "<< /Type /Annot /Subtype /Square /Rect [40 20 60 40] /F 4 /AP << /N 7 0 R >> >>",
      "<< /Type /Annot /Subtype /Square /Rect [70 20 90 40] /F 6 /AP << /N 7 0 R >> >>",
      rendertest::Stream("1 0 0 rg 0 0 20 20 re f",
                         "/Type /XObject /Subtype /Form /BBox [0 0 20 20]"),
      // In a group that is off by default.
      "<< /Type /Annot /Subtype /Square /Rect [10 25 30 45] /F 4 /OC 9 0 R /AP << /N 7 0 R >> "
      ">>",
      "<< /Type /OCG /Name (Off) >>"};
  pdfopen::opened file(pdfopen::BuildPdf(bodies).data);
  ASSERT_EQ(file.result(), PDFPARSE_ERROR_SUCCESS);
  pdf_page page;
  page.Load(file.doc(), file.doc()->GetPage(0), TRUE);
  for (bool annotations : {false, true}) {
    SCOPED_TRACE(annotations ? "with annotations" : "without");
    pdf_page_render_params params;
    ASSERT_TRUE(PDF_GetPageBitmapSize(&page, 72, 0, &params.m_Width, &params.m_Height));
    EXPECT_EQ(params.m_Width, 101);
    EXPECT_EQ(params.m_Height, 51);
    params.m_Scale = 1;
    params.m_bAnnotations = annotations;
    vx_dib bitmap;
    ASSERT_TRUE(bitmap.Create(params.m_Width, params.m_Height, VX_DIB_Rgb32));
    ASSERT_EQ(PDF_RenderPage(&page, &bitmap, params), PDF_RENDER_DONE);
    // Device y = 50.2 - user y: the blue square's top edge at 40.2 leaves
    // row 40 partly covered, unstretched.
    EXPECT_EQ(rendertest::Rgb(bitmap, 5, 45), 0x0000FFu);
    EXPECT_EQ(rendertest::Rgb(bitmap, 5, 39), 0xFFFFFFu);
    EXPECT_EQ(rendertest::Rgb(bitmap, 50, 20), annotations ? 0xFF0000u : 0xFFFFFFu);
    EXPECT_EQ(rendertest::Rgb(bitmap, 80, 20), 0xFFFFFFu);  // hidden
    EXPECT_EQ(rendertest::Rgb(bitmap, 20, 15), 0xFFFFFFu);  // its group is off
  }
}

}  // namespace

// The work budget of a page render and the forms a page's parse shares.
#include <gtest/gtest.h>

#include "hostile_pages.h"
#include "pdf/pdf_limits.h"
#include "pdf/pdf_page_render.h"
#include "pdf/pdf_pageobj.h"
#include "pdf/pdf_pageobjects.h"
#include "render_test_util.h"
#include "vx/vx_jbig2.h"

namespace {

// A page of 100 red squares in a row of rows, drawn left to right and
// top to bottom, each its own object.
std::string Squares() {
  std::string content = "1 0 0 rg\n";
  for (int i = 0; i < 100; i++)
    content +=
        std::to_string(i % 10 * 20) + " " + std::to_string(180 - i / 10 * 20) + " 10 10 re f\n";
  return hostile::Page(content, "<< >>");
}

struct drawn_page {
  std::unique_ptr<vx_dib> bitmap;
  int incomplete = 0;
  int64_t spent = 0;
};

// Renders page 0 at 72 dpi with the given budget (0: the default), once
// or progressively, `times` times through one context.
drawn_page Draw(pdf_document* doc, int64_t budget, bool progressive, int times = 1) {
  drawn_page out;
  rendertest::page_canvas canvas;
  if (!canvas.Open(doc, 0, 72)) return out;
  if (budget) canvas.context.SetWorkBudget(budget);
  pdf_render_options options;
  for (int i = 0; i < times; i++) {
    canvas.bitmap->Clear(0xFFFFFFFF);
    if (progressive) {
      pdf_progressive_renderer renderer;
      rendertest::always_pause pause;
      renderer.Start(&canvas.context, &canvas.device, &options, &pause);
      while (renderer.GetStatus() == PDF_RENDER_TOBECONTINUED) renderer.Continue(&pause);
      out.incomplete = renderer.IsIncomplete();
    } else {
      canvas.context.m_bIncomplete = 0;
      canvas.context.Render(&canvas.device, &options, nullptr);
      out.incomplete = canvas.context.IsRenderIncomplete();
    }
  }
  out.spent = canvas.context.GetWorkSpent();
  out.bitmap = std::move(canvas.bitmap);
  return out;
}

// A page of five JBIG2 images over red, each a quarter of the page's JBIG2
// budget (one MMR region of 2^28 pixels without data: white): the first
// four draw, the fifth finds the page's budget spent and is left out, at
// once or progressively, and every render of the page starts anew.
TEST(RenderBudget, JbigImagesShareTheirPagesBudget) {
  pdfopen::context_scope scope;
  const std::string region =
      hostile::Bytes({0, 0, 0, 0, 48, 0, 1, 0, 0, 0, 19, 0, 0, 0, 8, 0, 0, 0, 8}) +
      std::string(10, '\0') + hostile::Bytes({0}) +
      hostile::Bytes({0, 0, 0, 1, 38, 0, 1, 0, 0, 0, 18, 0, 0, 0x40, 0, 0, 0, 0x40, 0}) +
      std::string(9, '\0') + hostile::Bytes({0x01});
  ASSERT_EQ(4, VX_JBIG2_PAGE_WORK / ((int64_t)1 << 28));
  std::string content = "1 0 0 rg 0 0 200 200 re f\n", xobjects;
  std::vector<std::string> images;
  for (int i = 0; i < 5; i++) {
    content +=
        "q 20 0 0 20 " + std::to_string(10 + 36 * i) + " 90 cm /Im" + std::to_string(i) + " Do Q\n";
    xobjects += "/Im" + std::to_string(i) + " " + std::to_string(5 + i) + " 0 R ";
    images.push_back(hostile::Stream(region + std::string(i, '\0'),
                                     "/Type /XObject /Subtype /Image /Width 8 /Height 8 "
                                     "/ColorSpace /DeviceGray /BitsPerComponent 1 "
                                     "/Filter /JBIG2Decode"));
  }
  pdfopen::opened file(hostile::Page(content, "<< /XObject << " + xobjects + ">> >>", images));
  ASSERT_EQ(file.result(), PDFPARSE_ERROR_SUCCESS);
  for (bool progressive : {false, true}) {
    SCOPED_TRACE(progressive ? "progressive" : "at once");
    for (int round = 0; round < 2; round++) {
      drawn_page page = Draw(file.doc(), 0, progressive);
      ASSERT_TRUE(page.bitmap);
      int white = 0;
      for (int i = 0; i < 5; i++) {
        // The middle of image i (the page is 200 pt high, rows top down).
        white += rendertest::Rgb(*page.bitmap, 20 + 36 * i, 200 - 100) == 0xFFFFFFu;
      }
      EXPECT_EQ(4, white);
    }
  }
}

// Past its budget a render stops drawing and says so; the default budget
// draws an ordinary page whole, and every render starts with all of it.
TEST(RenderBudget, StopsAtTheBudgetAndReportsIt) {
  pdfopen::context_scope scope;
  pdfopen::opened file(Squares());
  ASSERT_TRUE(file.doc());
  struct Case {
    const char* name;
    int64_t budget;
    bool progressive;
    int times;
    bool incomplete, last_drawn;
  } cases[] = {
      {"default budget", 0, false, 1, false, true},
      {"default budget, in slices", 0, true, 1, false, true},
      {"ten squares' worth", 10 * PDF_RENDER_OBJECT_WORK, false, 1, true, false},
      {"ten squares' worth, in slices", 10 * PDF_RENDER_OBJECT_WORK, true, 1, true, false},
      {"exactly enough, twice", 100 * PDF_RENDER_OBJECT_WORK, false, 2, false, true},
      {"exactly enough, twice in slices", 100 * PDF_RENDER_OBJECT_WORK, true, 2, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    drawn_page page = Draw(file.doc(), c.budget, c.progressive, c.times);
    ASSERT_TRUE(page.bitmap);
    EXPECT_EQ(page.incomplete != 0, c.incomplete);
    // The first square is always drawn; the last only with budget left.
    EXPECT_EQ(rendertest::Rgb(*page.bitmap, 5, 15), 0xFF0000u);
    EXPECT_EQ(rendertest::Rgb(*page.bitmap, 185, 195) == 0xFF0000u, c.last_drawn);
    if (!c.incomplete) {
      EXPECT_EQ(page.spent, 100 * PDF_RENDER_OBJECT_WORK);
    }
  }
}

// The page render call takes the budget from its parameters.
TEST(RenderBudget, PageRenderParametersCarryTheBudget) {
  pdfopen::context_scope scope;
  pdfopen::opened file(Squares());
  ASSERT_TRUE(file.doc());
  pdf_page page;
  page.Load(file.doc(), file.doc()->GetPage(0), TRUE);
  for (int64_t budget : {(int64_t)PDF_RENDER_WORK_BUDGET, (int64_t)10 * PDF_RENDER_OBJECT_WORK}) {
    SCOPED_TRACE(budget);
    vx_dib bitmap;
    ASSERT_TRUE(bitmap.Create(200, 200, VX_DIB_Rgb32));
    pdf_page_render_params params;
    params.m_Width = params.m_Height = 200;
    params.m_WorkBudget = budget;
    pdf_page_renderer renderer;
    ASSERT_EQ(renderer.Start(&page, &bitmap, params), PDF_RENDER_DONE);
    const bool cut = budget < 100 * PDF_RENDER_OBJECT_WORK;
    EXPECT_EQ(renderer.IsIncomplete() != 0, cut);
    EXPECT_EQ(renderer.GetWorkSpent(), cut ? budget : 100 * PDF_RENDER_OBJECT_WORK);
    EXPECT_EQ(rendertest::Rgb(bitmap, 185, 195) == 0xFF0000u, !cut);
  }
}

// The forms of one page are parsed once for every place that draws them
// alike, so forms drawing each other many times cost no more than one
// copy each; a form drawn under different inherited colours is parsed for
// each, and each draws in its own.
TEST(RenderBudget, FormsAreSharedOnlyWhereTheyDrawAlike) {
  pdfopen::context_scope scope;
  pdfopen::opened fanout(hostile::FormFanout(4, 3));
  ASSERT_TRUE(fanout.doc());
  pdf_page page;
  page.Load(fanout.doc(), fanout.doc()->GetPage(0), TRUE);
  page.ParseContent(nullptr);
  const pdf_pageobject* top = page.GetObjectAt(page.GetFirstObjectPosition());
  ASSERT_TRUE(top && top->m_Type == PDFPAGE_FORM);
  pdf_form* first = static_cast<const pdf_pageobject_form*>(top)->m_pForm;
  ASSERT_TRUE(first);
  EXPECT_EQ(first->CountObjects(), 3);
  const pdf_form* shared = nullptr;
  for (VX_POSITION pos = first->GetFirstObjectPosition(); pos;) {
    const pdf_pageobject* object = first->GetNextObject(pos);
    ASSERT_TRUE(object && object->m_Type == PDFPAGE_FORM);
    const pdf_form* form = static_cast<const pdf_pageobject_form*>(object)->m_pForm;
    ASSERT_TRUE(form);
    if (!shared) shared = form;
    EXPECT_EQ(form, shared);
  }

  // Parsed for text, forms are expanded in place and nothing is shared:
  // their contents read are bounded, and the page says content was left
  // out (ten forms each drawing the next ten times: 10^9 reads before).
  for (bool text_only : {true, false}) {
    SCOPED_TRACE(text_only ? "text only" : "whole page");
    pdfopen::opened deep(hostile::FormFanout(10, 10));
    ASSERT_TRUE(deep.doc());
    pdf_page parsed;
    parsed.Load(deep.doc(), deep.doc()->GetPage(0), TRUE);
    pdf_parse_options options;
    options.m_bTextOnly = text_only;
    options.m_bSeparateForm = !text_only;
    parsed.ParseContent(&options);
    EXPECT_EQ(parsed.m_bNestingCut != 0, text_only);
  }

  // One form filling a square in the colour it inherits, drawn red on the
  // left and blue on the right.
  pdfopen::opened colours(hostile::Page(
      "q 1 0 0 rg /X Do Q q 0 0 1 rg 1 0 0 1 100 0 cm /X Do Q", "<< /XObject << /X 5 0 R >> >>",
      {hostile::Stream("0 0 100 100 re f", "/Type /XObject /Subtype /Form /BBox [0 0 100 100]")}));
  ASSERT_TRUE(colours.doc());
  rendertest::render_result result = rendertest::RenderPage(colours.doc(), 0, 72);
  ASSERT_TRUE(result.bitmap);
  EXPECT_EQ(rendertest::Rgb(*result.bitmap, 50, 150), 0xFF0000u);
  EXPECT_EQ(rendertest::Rgb(*result.bitmap, 150, 150), 0x0000FFu);
}

}  // namespace

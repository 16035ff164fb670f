// The page's text model as the reader's tools reach it: made on first
// use, its text, runs as corners, points, words and carets, and forms
// added to a text page of their own.
#include <gtest/gtest.h>

#include "docmodel_fixture.h"
#include "framework/document/rf_textpage.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_page.h"

using namespace docfix;

namespace {

// Page 0: "Hello" in 20 pt Helvetica at (10, 50), and a form XObject 6 0 R
// with "Inside" that the content does not draw.
std::string WriteTextDoc() {
  std::string content = "BT /F1 20 Tf 10 50 Td (Hello) Tj ET";
  std::string form = "BT /F1 10 Tf 0 0 Td (Inside) Tj ET";
  std::vector<std::string> bodies = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Resources << /Font << /F1 5 0 R "
      ">> >> /Contents 4 0 R >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
      "<< /Type /XObject /Subtype /Form /BBox [0 0 100 100] /Resources << /Font << /F1 5 0 R >> "
      ">> /Length " +
          std::to_string(form.size()) + " >>\nstream\n" + form + "\nendstream"};
  std::string path = vxtest::ScratchDir() + "/rf_textpage.pdf";
  vxtest::WriteFile(path, pdfopen::BuildPdf(bodies).data);
  return path;
}

TEST(TextPageModel, MadeOnFirstUseAndKeptByThePage) {
  open_doc d(WriteTextDoc());
  ASSERT_NE(d.doc, nullptr);
  CRF_Page* page = d.doc->GetPage(0);
  ASSERT_NE(page, nullptr);
  CRF_TextPage* text = page->GetTextPage();
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(page->IsParsed());
  EXPECT_EQ(page->GetTextPage(), text);
  EXPECT_EQ(text->GetPageText(), L"Hello");
  EXPECT_EQ(text->GetSize(), 5);

  // The defaults take every character: one run, corners in text order.
  vx_array_tmpl<tag_RectPointInfo> runs;
  ASSERT_EQ(text->GetPDFRectPointInfo(runs), 1);
  EXPECT_FLOAT_EQ(runs[0].m_LeftBottom.x, 10);
  EXPECT_NEAR(runs[0].m_LeftBottom.y, 50 - 0.207 * 20, 0.01);
  EXPECT_NEAR(runs[0].m_RightTop.y, 50 + 0.718 * 20, 0.01);
  EXPECT_NEAR(runs[0].m_RightBottom.x, 10 + 2.278 * 20, 0.01);  // H e l l o advances
  vx_array_tmpl<pdf_rect> rects;
  ASSERT_EQ(text->GetPDFRect(1, 2, rects), 1);
  EXPECT_NEAR(rects[0].left, 10 + 0.722 * 20, 0.01);  // after the H

  int index = text->GetIndexByPoint(vx_gpoint(12, 55));
  EXPECT_EQ(index, 0);
  EXPECT_EQ(text->GetIndexByPoint(vx_gpoint(12, 90)), -1);
  int first = -1, last = -1;
  ASSERT_TRUE(text->GetWordRange(3, first, last));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 4);
  CaretInfo caret = text->GetCaretAtPoint(vx_gpoint(12, 55));
  EXPECT_EQ(caret.index, 0);
  EXPECT_EQ(caret.bBefore, 1);
  EXPECT_NE(caret.pTextObj, nullptr);
  EXPECT_FLOAT_EQ(caret.rect.left, 10);
  EXPECT_EQ(text->GetCaretAtPoint(vx_gpoint(90, 90)).index, -1);
}

TEST(TextPageModel, FormsOnlyHoldsWhatIsAdded) {
  open_doc d(WriteTextDoc());
  ASSERT_NE(d.doc, nullptr);
  CRF_Page* page = d.doc->GetPage(0);
  pdf_object* object = d.doc->GetPDFDocument()->GetIndirectObject(6);
  ASSERT_TRUE(object && object->GetType() == PDFOBJ_STREAM);
  pdf_stream* stream = static_cast<pdf_stream*>(object);
  pdf_form* form = new pdf_form(d.doc->GetPDFDocument(), page->GetPDFPage()->m_pResources, stream);
  form->ParseContent(nullptr, nullptr, nullptr, nullptr, 0);
  CRF_TextPage alone(page->GetPDFPage(), true);
  EXPECT_EQ(alone.GetSize(), 0);
  vx_matrix at(1, 0, 0, 1, 30, 20);
  alone.AddPDFForm(form, &at, nullptr);
  EXPECT_EQ(alone.GetPageText(), L"Inside");
  vx_array_tmpl<tag_RectPointInfo> runs;
  ASSERT_EQ(alone.GetPDFRectPointInfo(runs), 1);
  EXPECT_FLOAT_EQ(runs[0].m_LeftBottom.x, 30);
  // After the page's own text the form's starts a line of its own.
  CRF_TextPage both(page->GetPDFPage(), false);
  both.AddPDFForm(form, &at, nullptr);
  EXPECT_EQ(both.GetPageText(), L"Hello\nInside");
  form->ReleaseShare();
}

}  // namespace

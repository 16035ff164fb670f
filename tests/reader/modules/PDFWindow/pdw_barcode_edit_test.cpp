// The barcode edit: the picture above a caption centred along the bottom,
// and both written as a form XObject.
#include "PDFWindow/pdw_barcode_edit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "PDFEdit/vxe_fontmap.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_pageobj.h"
#include "pdf/pdf_pageobjects.h"
#include "pdf_open_test_util.h"
#include "render/render_test_util.h"
#include "vx/vx_dib.h"

namespace {

void ExpectRect(const pdf_rect& got, const pdf_rect& want) {
  EXPECT_NEAR(got.left, want.left, 1e-3);
  EXPECT_NEAR(got.right, want.right, 1e-3);
  EXPECT_NEAR(got.bottom, want.bottom, 1e-3);
  EXPECT_NEAR(got.top, want.top, 1e-3);
}

TEST(PdwBarcodeEdit, PictureAboveACentredCaption) {
  pdfopen::context_scope scope;
  CVXE_FontMap map;
  map.Initial(nullptr);
  vx_dib small, large;
  ASSERT_TRUE(small.Create(100, 40, VX_DIB_Rgb));
  ASSERT_TRUE(large.Create(400, 300, VX_DIB_Rgb));
  // The caption is measured with the same font map, in a rectangle wide enough for one line, so
  // the expected positions follow the font's metrics instead of fixed numbers. The cases never set
  // a font size, so they hold only while the edit's own starting size is 10.5.
  const pdf_rect caption_size =
      PDW_ComputeTextRect(&map, L"4006381333931", 10.5f, pdf_rect(0, 65535, 0, 0));
  const float tw = caption_size.right - caption_size.left;
  const float th = caption_size.top - caption_size.bottom;
  // Expected rectangles in a 200 by 100 window. The caption takes the bottom th units and the
  // picture is centred in what remains. Without a caption th drops out: the 100 by 40 picture gets
  // (200 - 100) / 2 = 50 at each side and (100 - 40) / 2 = 30 below, hence 50 to 150 and 30 to 70.
  // The 400 by 300 picture is cut down to the whole area, without keeping its proportions. An
  // absent part has a default rectangle.
  struct Case {
    const char* name;
    const wchar_t* caption;
    vx_dib* dib;
    pdf_rect picture, caption_rect;
  } cases[] = {
      {"caption and picture", L"4006381333931", &small,
       pdf_rect(50, 150, th + (100 - th - 40) / 2, th + (100 - th - 40) / 2 + 40),
       pdf_rect((200 - tw) / 2, (200 + tw) / 2, 0, th)},
      {"picture larger than the area", L"4006381333931", &large, pdf_rect(0, 200, th, 100),
       pdf_rect((200 - tw) / 2, (200 + tw) / 2, 0, th)},
      {"no caption", L"", &small, pdf_rect(50, 150, 30, 70), pdf_rect()},
      {"no picture", L"4006381333931", nullptr, pdf_rect(),
       pdf_rect((200 - tw) / 2, (200 + tw) / 2, 0, th)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPDW_BarcodeEdit edit;
    ASSERT_TRUE(edit.Create(pdf_rect(0, 200, 0, 100), &map, 0, nullptr));
    edit.SetFontMap(&map);
    edit.SetCaption(c.caption);
    // At 72 dpi one pixel is one unit, so the bitmap's pixel size is its size in the window. The
    // last case passes a null bitmap here.
    edit.SetBarcode(c.dib, 72, 72);
    ExpectRect(edit.GetPicture()->GetWindowRect(), c.picture);
    ExpectRect(edit.GetCaption()->GetWindowRect(), c.caption_rect);
    edit.Destroy();
  }
}

TEST(PdwBarcodeEdit, OpacityColourAndAlias) {
  pdfopen::context_scope scope;
  CVXE_FontMap map;
  map.Initial(nullptr);
  vx_dib dib;
  ASSERT_TRUE(dib.Create(10, 10, VX_DIB_Rgb));
  CPDW_BarcodeEdit edit;
  edit.Create(pdf_rect(0, 100, 0, 50), &map, 0x000000FF, nullptr);
  edit.SetBarcode(&dib, 72, 72);
  edit.SetOpacity(0.5f);
  EXPECT_FLOAT_EQ(edit.GetPicture()->GetOpacity(), 0.5f);
  // Transparency is on a 0 to 255 scale and truncates: 0.5 * 255 = 127.5 gives 127.
  EXPECT_EQ(edit.GetCaption()->GetTransparency(), 127);
  edit.SetTextColor(CPDW_Color(PDW_COLORTYPE_RGB, 0, 1, 0));
  EXPECT_EQ(edit.GetCaption()->GetTextColor().fColor2, 1);
  edit.SetImageAlias("Code");
  EXPECT_EQ(std::string(edit.GetImageAlias().c_str()), "Code");
  edit.SetFontSize(14);
  EXPECT_FLOAT_EQ(edit.GetCaption()->GetFontSize(), 14);
  edit.Destroy();
}

TEST(PdwBarcodeEdit, FormHoldsPictureAndCaption) {
  pdfopen::context_scope scope;
  const std::string data = rendertest::OnePage("", "<< >>");
  pdfopen::opened file(data);
  ASSERT_EQ(file.result(), PDFPARSE_ERROR_SUCCESS);
  CVXE_FontMap map;
  map.Initial(nullptr);
  vx_dib dib;
  ASSERT_TRUE(dib.Create(60, 20, VX_DIB_Rgb));
  CPDW_BarcodeEdit edit;
  edit.Create(pdf_rect(0, 100, 0, 50), &map, 0, nullptr);
  edit.SetFontMap(&map);
  edit.SetBarcode(&dib, 72, 72);
  edit.SetCaption(L"123");
  pdf_stream* image = nullptr;
  pdf_stream* stream = edit.GenerateContentStream(file.doc(), vx_matrix(), &image);
  ASSERT_NE(stream, nullptr);
  // A nonzero number means the stream was added to the document as an indirect object, unlike the
  // form made by GenerateContent below.
  EXPECT_NE(stream->GetObjNum(), 0u);
  ASSERT_NE(image, nullptr);
  pdf_dictionary* dict = stream->GetDict();
  for (const char* key : {"Type", "Subtype", "Resources", "BBox"}) EXPECT_TRUE(dict->KeyExist(key));
  EXPECT_FALSE(dict->KeyExist("Matrix"));
  // The box is the window rectangle in the edit's own coordinates.
  EXPECT_EQ(dict->GetRect("BBox"), pdf_rect(0, 100, 0, 50));
  EXPECT_NE(dict->GetDict("Resources")->GetDict("XObject"), nullptr);
  EXPECT_NE(dict->GetDict("Resources")->GetDict("Font"), nullptr);

  pdf_pageobjects list;
  const vx_matrix m(1, 0, 0, 1, 7, 9);
  edit.GenerateContent(&list, file.doc(), m);
  ASSERT_EQ(list.CountObjects(), 1);
  pdf_pageobject* obj = list.GetObjectAt(list.GetFirstObjectPosition());
  ASSERT_EQ(obj->m_Type, PDFPAGE_FORM);
  pdf_pageobject_form* form = static_cast<pdf_pageobject_form*>(obj);
  // The placement matrix sits on the page object, so the form's content stays in window
  // coordinates.
  EXPECT_EQ(form->m_Matrix, m);
  EXPECT_EQ(form->m_pForm->m_pFormStream->GetObjNum(), 0u);
  EXPECT_EQ(form->m_pForm->CountObjects(), 2);  // the picture and one line of text
  // With object number 0 the stream is not in the document's object table, so the test has to
  // release it, after its last use.
  form->m_pForm->m_pFormStream->Release();
  edit.Destroy();
}

}  // namespace

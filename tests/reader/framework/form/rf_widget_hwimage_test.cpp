// A widget's handwriting picture: only Base64 handwriting gives a bitmap.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../document/docmodel_fixture.h"
#include "framework/base/qv_utility.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "pdf/pdf_interform.h"
#include "vx/vx_dib.h"

namespace {

// The value is pasted in raw: a reference such as "11 0 R" or a string with its own parentheses.
// Each box is 8 high, so y 90 gives the rectangle 5 90 90 98.
std::string Text(const std::string& name, int y, const std::string& value) {
  return "<< /Type /Annot /Subtype /Widget /FT /Tx /T (" + name + ") /Rect [5 " +
         std::to_string(y) + " 90 " + std::to_string(y + 8) + "] /V " + value + " >>";
}

// The length counts the data alone, without the line break before endstream.
std::string Stream(const std::string& entries, const std::string& data) {
  return "<< " + entries + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
         "\nendstream";
}

// Fields 4-9, the orphan widget 10 (no field type, in no field list) and
// the value streams 11-15.
std::string HandwritingPdf(const std::string& url) {
  // Numbers follow position, from 4. Stream 11 serves both "hw" and the orphan, so a different
  // result for the two cannot come from the data.
  std::vector<std::string> bodies = {
      Text("hw", 90, "11 0 R"),
      Text("empty", 80, "12 0 R"),
      Text("other", 70, "13 0 R"),
      Text("lower", 60, "14 0 R"),
      Text("garbage", 50, "15 0 R"),
      Text("text", 40, "(" + url + ")"),
      "<< /Type /Annot /Subtype /Widget /T (orphan) /Rect [5 30 90 38] /V 11 0 R >>",
      Stream("/HW true /HWFormat /Base64", url),
      Stream("/HW true /HWFormat /Base64", ""),
      Stream("/HW true /HWFormat /JPEG", url),
      Stream("/HW true /HWFormat /base64", url),
      Stream("/HW true /HWFormat /Base64", "QUJDREVG"),
  };
  return docfix::WriteDoc("hw_image.pdf", {"4 0 R 5 0 R 6 0 R 7 0 R 8 0 R 9 0 R 10 0 R"}, bodies,
                          "/AcroForm << /Fields [4 0 R 5 0 R 6 0 R 7 0 R 8 0 R 9 0 R] >>");
}

TEST(WidgetHandwriting, BitmapOnlyFromBase64Handwriting) {
  VX_REQUIRE_TOOL("convert");
  const std::string png_path = vxtest::ScratchDir() + "/hw_image.png";
  // Unequal sides make swapped width and height show up in the checks below.
  ASSERT_EQ(0, vxtest::RunCommand("convert -size 11x7 gradient:black-white -depth 8 " +
                                  vxtest::ShellQuote(png_path)));
  std::string png;
  ASSERT_TRUE(vxtest::ReadFile(png_path, &png));
  const std::string url =
      "data:image/png;base64," +
      QV_Base64Encode(reinterpret_cast<const unsigned char*>(png.data()), (unsigned)png.size());
  docfix::open_doc d(HandwritingPdf(url),
                     [&d](CRF_Document* doc) { d.reader.CRF_Reader::InstallMessageHandlers(doc); });
  ASSERT_NE(nullptr, d.doc);
  CRF_InterForm* form = RF_GetInterForm(d.doc, 1);
  ASSERT_NE(nullptr, form);
  // The failing rows each spoil one thing: no data, another format name, the format name in lower
  // case, data that is no picture, or the same URL as a plain string without the handwriting
  // entries.
  struct {
    const wchar_t* name;
    bool picture;
  } cases[] = {
      {L"hw", true},     {L"empty", false},   {L"other", false},
      {L"lower", false}, {L"garbage", false}, {L"text", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(vx_wstring(c.name).UTF8Encode().c_str());
    pdf_form_control* control = form->GetPDFInterForm()->GetControl(0, vx_wstring(c.name));
    ASSERT_NE(nullptr, control);
    CRF_Widget* widget = form->GetWidget(control);
    ASSERT_NE(nullptr, widget);
    // The caller owns the returned bitmap, so the smart pointer frees it on each pass, also on an
    // early continue.
    std::unique_ptr<vx_dib> dib(widget->AquireHWImage());
    if (!c.picture) {
      EXPECT_EQ(nullptr, dib);
      continue;
    }
    ASSERT_NE(nullptr, dib);
    EXPECT_EQ(11, dib->GetWidth());
    EXPECT_EQ(7, dib->GetHeight());
    EXPECT_EQ(VX_DIB_Argb, dib->GetFormat());
  }
  CRF_Page* page = d.doc->GetPage(0);
  ASSERT_NE(nullptr, page);
  page->LoadAnnots();
  CRF_Widget* orphan = nullptr;
  for (int i = 0; i < page->CountAnnots(); i++) {
    CRF_Widget* w = dynamic_cast<CRF_Widget*>(page->GetAnnotAt(i));
    // The orphan is in no field list, so it cannot be looked up by control name; its object number
    // identifies it among the page's annotations.
    if (w && w->GetAnnotDict()->GetObjNum() == 10) orphan = w;
  }
  ASSERT_NE(nullptr, orphan);
  // Its value is the very stream that gives "hw" a picture, but without a form field behind the
  // widget the answer is null.
  EXPECT_EQ(nullptr, orphan->AquireHWImage());
  // Asking for pictures is a pure read and must not mark the document as changed.
  EXPECT_FALSE(d.doc->IsModified());
}

}  // namespace

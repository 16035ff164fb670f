// Names the in-page widgets write into appearance text: DA font names
// #-escaped (a DA without a usable one takes the form's), image aliases
// too. The edits' text is put on a page under the fonts they name, read
// back by our parser, checked by qpdf and drawn by pdftoppm.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PDFEdit/vxe_fontmap.h"
#include "PDFWindow/pdw_edit.h"
#include "PDFWindow/pdw_image.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_text.h"
#include "pdf_open_test_util.h"
#include "pdw_test_support.h"
#include "render/render_test_util.h"
#include "text/textpage_util.h"
#include "vx/vx_dib.h"

namespace {

// Follows a font name from a widget's DA string into the text an edit writes, and from there onto
// a page. Each case is one widget in a form document; a font map built from that widget serves an
// edit, whose stream must select the expected name. The streams are gathered on a second document
// that defines those names, and its text is read back and its ink counted in the rectangle of each
// case. The index of a case ties all of this together, giving its widget's object number and its
// place on the page. The image test checks the same escaping for an alias.
struct da_case {
  const char* da;
  const wchar_t* value;
  const char* utf8;
  const char* font;  // the name the edit's text selects, as written
};

// The form's DA names /Helv; its DR lists Helvetica under each name.
const std::vector<da_case>& Cases() {
  static const std::vector<da_case> cases = {
      {"/Helv 12 Tf 0 g", L"Alpha", "Alpha", "/Helv"},
      {"/Arial#20Bold 12 Tf 0 g", L"Bravo", "Bravo", "/Arial#20Bold"},
      {"/F#28x#29 12 Tf 0 g", L"Charlie", "Charlie", "/F#28x#29"},
      {"[ 132 Tf", L"Delta", "Delta", "/Helv"},
      {"/Caf#E9 12 Tf 0 g", L"Echo", "Echo", "/Caf#E9"},
  };
  return cases;
}

std::string FormDoc() {
  std::vector<std::string> bodies = {
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [] /DA (/Helv 12 Tf 0 g) /DR << "
      "/Font << /Helv 4 0 R /Arial#20Bold 4 0 R /F#28x#29 4 0 R /Caf#E9 4 0 R >> >> >> >>",
      "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"};
  // The four bodies above take object numbers 1 to 4, so the widget of case i becomes object 5 +
  // i. The DA sits in a literal string, where # is an ordinary character, so the escapes reach the
  // font map as written.
  for (const da_case& c : Cases())
    bodies.push_back(std::string("<< /Type /Annot /Subtype /Widget /FT /Tx /DA (") + c.da +
                     ") /Rect [0 0 200 30] >>");
  return pdfopen::BuildPdf(bodies).data;
}

// Gives each case a band 30 high with a gap of 20 below it: case 0 spans y 260 to 290, case 4
// spans 60 to 90. The bands do not overlap, so a character's origin tells which case it belongs
// to.
pdf_rect RectOf(size_t i) {
  const float top = 290 - 50 * (float)i;
  return pdf_rect(20, 260, top - 30, top);
}

TEST(PdwDANames, EditTextNamesItsFontAsWritten) {
  VX_REQUIRE_TOOL("qpdf");
  VX_REQUIRE_TOOL("pdftoppm");
  pdfopen::context_scope scope;
  pdfopen::opened file(FormDoc());
  pdf_interactive_form form(file.doc());
  recording_handler handler;
  std::string content, fonts;
  for (size_t i = 0; i < Cases().size(); i++) {
    const da_case& c = Cases()[i];
    SCOPED_TRACE(c.da);
    // The map reads the DA from the widget's dictionary, so each case needs a map of its own.
    CRF_FontMap map(file.doc(), &form, file.doc()->GetIndirectObject(5 + (uint32_t)i)->GetDict());
    map.Initial(nullptr);
    ASSERT_GE(map.GetFontMapCount(), 1);
    PDW_CREATEPARAM p;
    p.pSystemHandler = &handler;
    p.hAttachedWnd = &handler;
    p.pFontMap = &map;
    p.dwFlags = PDWS_VISIBLE;
    p.dwBorderWidth = 0;
    p.sTextColor = CPDW_Color(PDW_COLORTYPE_GRAY, 0);
    p.rcRectWnd = RectOf(i);
    p.fFontSize = 12;
    CPDW_Edit edit;
    edit.Create(p);
    edit.SetText(c.value);
    vx_string s;
    edit.GetAppearanceStream(s);
    edit.Destroy();
    const std::string text(s.c_str(), s.GetLength());
    // The 12 is the font size set above. Including it shows that the name ends where expected and
    // is not just the start of a longer one.
    EXPECT_NE(text.find(std::string(c.font) + " 12"), std::string::npos) << text;
    content += text;
    // /Helv is expected by two cases, and a dictionary must not list a key twice. The space after
    // the name keeps a name from matching the start of another.
    if (fonts.find(std::string(c.font) + " ") == std::string::npos)
      fonts += std::string(c.font) + " 4 0 R ";
  }

  // Here the font is object 4 and the content object 5, matching the references in the page and in
  // the gathered font list.
  const std::string data =
      pdfopen::BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>",
                         "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
                         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 5 "
                         "0 R /Resources << /Font << " +
                             fonts + ">> >> >>",
                         "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding "
                         "/WinAnsiEncoding >>",
                         rendertest::Stream(content)})
          .data;
  const std::string path = vxtest::ScratchDir() + "/pdw_da_names.pdf";
  ASSERT_TRUE(vxtest::WriteFile(path, data));
  EXPECT_EQ(pdfopen::QpdfProblems(path), "");

  pdfopen::opened page_file(data);
  textpage::parsed_page page(page_file.doc(), 0);
  ASSERT_TRUE(page.ok);
  std::vector<std::string> found(Cases().size());
  for (int i = 0; i < page.text.CountChars(); i++) {
    const pdf_textpage_char* ch = page.text.GetChar(i);
    // Skips characters the text page did not mark as normal, so the text collected is what the
    // edits wrote.
    if (!ch || ch->m_Flag != PDFTEXT_CHAR_NORMAL) continue;
    for (size_t k = 0; k < Cases().size(); k++)
      if (RectOf(k).Contains(ch->m_Origin.x, ch->m_Origin.y))
        textunicode::AppendUtf8(found[k], ch->m_Unicode);
  }
  // At 72 dpi one pixel is one point, so the rectangles below need just the y flip and no scaling.
  std::unique_ptr<vx_dib> oracle = rendertest::OracleRender("pdftoppm", path, 1, 72);
  ASSERT_TRUE(oracle);
  for (size_t k = 0; k < Cases().size(); k++) {
    SCOPED_TRACE(Cases()[k].da);
    EXPECT_EQ(found[k], Cases()[k].utf8);
    const pdf_rect r = RectOf(k);
    int ink = 0;
    for (int y = (int)(300 - r.top); y < (int)(300 - r.bottom); y++)
      for (int x = (int)r.left; x < (int)r.right; x++)
        ink += rendertest::Inked(rendertest::Rgb(*oracle, x, y));
    // Reading the text back proves the codes; this proves that the named font led to visible
    // glyphs.
    EXPECT_GT(ink, 20);
  }
}

TEST(PdwDANames, ImageAliasWrittenAsAName) {
  recording_handler handler;
  CPDW_Image image;
  PDW_CREATEPARAM p;
  p.pSystemHandler = &handler;
  p.hAttachedWnd = &handler;
  p.dwFlags = PDWS_VISIBLE;
  p.rcRectWnd = pdf_rect(10, 110, 20, 70);
  image.Create(p);
  pdf_dictionary* dict = new pdf_dictionary;
  dict->SetAtName("Subtype", "Form");
  dict->SetAtRect("BBox", pdf_rect(0, 40, 0, 20));
  pdf_stream* stream = new pdf_stream(nullptr, 0, dict);
  image.SetPDFStream(stream);
  image.SetImageAlias("Logo (1)#");
  const std::string s(image.GetImageAppStream().c_str());
  // The space, both brackets and the # become #20, #28, #29 and #23, while the 1 between the
  // brackets stays as it is. Unescaped, the space would end the name after "Logo".
  EXPECT_NE(s.find(" /Logo#20#281#29#23 Do\n"), std::string::npos) << s;
  image.Destroy();
  // Released after the image is destroyed, since the image was handed this pointer.
  stream->Release();
}

}  // namespace

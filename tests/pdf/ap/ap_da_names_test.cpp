// Font names from DA strings in regenerated appearances: written #-escaped
// as names must be, and a DA without a usable font name replaced by the
// form's, as an empty one is. The saved form is read back by our parser,
// checked by qpdf and drawn by pdftoppm and vxrender: each widget shows
// ink exactly where it has a value.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "../text/textpage_util.h"
#include "ap_fixture.h"
#include "pdf/pdf_creator.h"
#include "render/render_test_util.h"
#include "test_support.h"

namespace {

struct da_case {
  const char* name;
  const char* da;     // the widget's DA, as written in the file
  const char* value;  // empty: nothing to show
  const char* font;   // the name and size the appearance's Tf must give
  float size;
};

// The form's DA is "/Helv 9 Tf 0 g"; its DR lists Helvetica under every
// name below but "New/Font", which only the DA names.
const std::vector<da_case>& Cases() {
  static const std::vector<da_case> cases = {
      {"plain", "/Helv 10 Tf 0 g", "Alpha", "/Helv", 10},
      {"space", "/Arial#20Bold 10 Tf 0 g", "Bravo", "/Arial#20Bold", 10},
      {"parens", "/F#28x#29 10 Tf 0 g", "Charlie", "/F#28x#29", 10},
      {"garbage", "[ 132 Tf", "Delta", "/Helv", 9},
      {"no slash", "Helv 10 Tf 0 g", "Echo", "/Helv", 9},
      {"hash", "/A#2341 10 Tf 0 g", "Foxtrot", "/A#2341", 10},
      {"latin1", "/Caf#E9 10 Tf 0 g", "Golf", "/Caf#E9", 10},
      {"unlisted", "/New#2FFont 10 Tf 0 g", "Hotel", "/New#2FFont", 10},
      {"nul", "/#00 10 Tf 0 g", "India", "/Helv", 9},
      {"bare slash", "/ 10 Tf 0 g", "Juliet", "/Helv", 9},
      {"empty", "", "Kilo", "/Helv", 9},
      {"no value", "/Arial#20Bold 10 Tf 0 g", "", "", 0},
  };
  return cases;
}

pdf_rect RectOf(size_t i) {
  const float top = 760 - 55 * (float)i;
  return pdf_rect(40, 300, top - 22, top);
}

// Objects: 1 catalog, 2 pages, 3 page, 4 Helvetica, widgets from 5.
std::string FormDoc() {
  std::string fields;
  std::vector<std::string> bodies = {
      "", "<< /Type /Pages /Count 1 /Kids [3 0 R] >>", "",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"};
  for (size_t i = 0; i < Cases().size(); i++) {
    const da_case& c = Cases()[i];
    const pdf_rect r = RectOf(i);
    char rect[96];
    snprintf(rect, sizeof rect, "[%g %g %g %g]", r.left, r.bottom, r.right, r.top);
    bodies.push_back(std::string("<< /Type /Annot /Subtype /Widget /F 4 /FT /Tx /T (") + c.name +
                     ") /V (" + c.value + ") /DA (" + c.da + ") /Rect " + rect +
                     " /P 3 0 R /BS << /W 0 >> >>");
    fields += std::to_string(5 + i) + " 0 R ";
  }
  bodies[0] =
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [" + fields +
      "] /NeedAppearances true /DA (/Helv 9 Tf 0 g) /DR << /Font << /Helv 4 0 R /Arial#20Bold 4 "
      "0 R /F#28x#29 4 0 R /A#2341 4 0 R /Caf#E9 4 0 R >> >> >> >>";
  bodies[2] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [" + fields + "] >>";
  return pdfopen::BuildPdf(bodies).data;
}

bool Inked(const vx_dib& page, const pdf_rect& r) {
  for (int y = (int)(792 - r.top); y < (int)(792 - r.bottom); y++)
    for (int x = (int)r.left; x < (int)r.right; x++)
      if (rendertest::Inked(rendertest::Rgb(page, x, y))) return true;
  return false;
}

TEST(APDANames, EscapedAndShownByEveryReader) {
  VX_REQUIRE_TOOL("qpdf");
  VX_REQUIRE_TOOL("pdftoppm");
  VX_REQUIRE_TOOL("pdftotext");
  const std::string path = vxtest::ScratchDir() + "/ap_da_names.pdf";
  {
    pdfopen::context_scope ctx;
    pdfopen::opened file(FormDoc());
    pdf_interactive_form form(file.doc());
    for (size_t i = 0; i < Cases().size(); i++) {
      const da_case& c = Cases()[i];
      SCOPED_TRACE(c.name);
      pdf_dictionary* widget = file.doc()->GetIndirectObject(5 + (uint32_t)i)->GetDict();
      ASSERT_EQ(PDF_GenerateAP(file.doc(), &form, widget), 1);
      const std::string ap = apfix::Data(apfix::NormalAP(widget));
      if (*c.font) {
        const size_t at = ap.find("\n" + std::string(c.font) + " ");
        ASSERT_NE(at, std::string::npos) << ap;
        const size_t end = ap.find('\n', at + 1);
        const std::string op = ap.substr(at + 1, end - at - 1);
        EXPECT_EQ(op.substr(op.size() - 3), " Tf") << op;
        EXPECT_FLOAT_EQ(strtof(op.c_str() + strlen(c.font), nullptr), c.size) << op;
      } else {
        EXPECT_EQ(ap.find("Tf"), std::string::npos) << ap;
      }
    }
    form.NeedConstructAP(0);
    pdf_creator creator(file.doc());
    ASSERT_TRUE(creator.Create(path.c_str(), 0));
  }
  EXPECT_EQ(pdfopen::QpdfProblems(path), "");

  // Our parser reads each value back out of its widget's appearance.
  {
    pdfopen::context_scope ctx;
    pdfopen::open_file file(path);
    ASSERT_TRUE(file.ok());
    textpage::parsed_page page(file.doc(), 0);
    ASSERT_TRUE(page.ok);
    for (size_t k = 0; k < Cases().size(); k++) {
      SCOPED_TRACE(Cases()[k].name);
      pdf_stream* normal =
          apfix::NormalAP(file.doc()->GetIndirectObject(5 + (uint32_t)k)->GetDict());
      ASSERT_NE(normal, nullptr);
      pdf_form* form = new pdf_form(file.doc(), page.page.m_pResources, normal);
      form->ParseContent(nullptr, nullptr, nullptr, nullptr, 0);
      pdf_textpage text;
      text.AddForm(form, nullptr, nullptr);
      EXPECT_EQ(textpage::Utf8(text.GetText()), Cases()[k].value);
      form->ReleaseShare();
    }
  }

  // pdftotext finds each value inside its widget and nothing elsewhere.
  bool ok = false;
  std::vector<textpage::word_box> words = textpage::PdftotextWords(path, 1, &ok);
  ASSERT_TRUE(ok);
  std::vector<std::string> told(Cases().size());
  for (const textpage::word_box& w : words) {
    const float x = (float)(w.left + w.right) / 2, y = 792 - (float)(w.top + w.bottom) / 2;
    bool placed = false;
    for (size_t k = 0; k < Cases().size(); k++) {
      if (!RectOf(k).Contains(x, y)) continue;
      told[k] += w.text;
      placed = true;
    }
    EXPECT_TRUE(placed) << w.text;
  }
  for (size_t k = 0; k < Cases().size(); k++)
    EXPECT_EQ(told[k], Cases()[k].value) << Cases()[k].name;

  // Ink both ways: where a widget has a value both renderers draw some,
  // where it has none neither does.
  std::unique_ptr<vx_dib> poppler = rendertest::OracleRender("pdftoppm", path, 1, 72);
  const std::string prefix = vxtest::ScratchDir() + "/ap_da_names";
  ASSERT_EQ(vxtest::RunCommand(std::string(VX_VXRENDER) + " -r 72 " + vxtest::ShellQuote(path) +
                               " " + vxtest::ShellQuote(prefix) + " 2>/dev/null"),
            0);
  std::unique_ptr<vx_dib> ours = rendertest::ReadPng(prefix + "-1.png");
  ASSERT_TRUE(poppler);
  ASSERT_TRUE(ours);
  for (size_t k = 0; k < Cases().size(); k++) {
    SCOPED_TRACE(Cases()[k].name);
    const bool value = *Cases()[k].value != 0;
    EXPECT_EQ(Inked(*poppler, RectOf(k)), value) << "pdftoppm";
    EXPECT_EQ(Inked(*ours, RectOf(k)), value) << "vxrender";
  }
}

// Without a usable font name in the widget's DA or the form's, no
// appearance is written, as without any DA.
TEST(APDANames, NoUsableFontAnywhereWritesNothing) {
  const char* const das[] = {"", "[ 132 Tf", "/ 12 Tf", "Helv 12 Tf"};
  for (const char* form_da : das) {
    for (const char* widget_da : das) {
      SCOPED_TRACE(std::string(form_da) + " | " + widget_da);
      apfix::widget_doc d(apfix::WidgetDoc(
          std::string("<< /Type /Annot /Subtype /Widget /FT /Tx /T (t) /V (x) /DA (") + widget_da +
              ") /Rect [0 0 100 20] >>",
          {}, std::string("/DA (") + form_da + ") " + apfix::HelvDR()));
      EXPECT_EQ(d.Generate(), 0);
      EXPECT_EQ(d.widget()->GetDict("AP"), nullptr);
    }
  }
}

}  // namespace

// A generated form of every field shape, at every quarter turn and border
// style, regenerated and saved, then read by outside tools: qpdf checks the
// file, pdftotext finds each value inside its widget (and nothing else),
// and pdftoppm's pixels put each widget's ink where a copy whose
// appearances qpdf generated puts it.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "ap_fixture.h"
#include "pdf/pdf_annot.h"
#include "pdf/pdf_creator.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_page.h"
#include "render/render_test_util.h"
#include "test_support.h"

namespace {

struct widget_spec {
  const char* name;
  const char* entries;  // field entries: FT, Ff, V, Opt...
  float left, bottom, right, top;
  int rotation;
  const char* style;
  std::vector<std::string> shown;  // words pdftotext must find inside
};

const std::vector<widget_spec>& Specs() {
  static const std::vector<widget_spec> specs = {
      {"single", "/FT /Tx /V (Alpha)", 40, 700, 240, 724, 0, "S", {"Alpha"}},
      {"multi",
       "/FT /Tx /Ff 4096 /V (Bravo Charlie)",
       300,
       640,
       340,
       760,
       90,
       "D",
       {"Bravo", "Charlie"}},
      {"comb", "/FT /Tx /Ff 16777216 /MaxLen 5 /V (Delta)", 40, 640, 240, 664, 180, "B", {"Delta"}},
      {"password", "/FT /Tx /Ff 8192 /V (secret)", 400, 600, 430, 760, 270, "I", {"******"}},
      {"auto size", "/FT /Tx /V (Echo) /DA (/Helv 0 Tf 0 g)", 40, 580, 240, 610, 0, "U", {"Echo"}},
      {"combo",
       "/FT /Ch /Ff 131072 /V (Foxtrot) /Opt [(Foxtrot) (Golf)]",
       460,
       560,
       490,
       760,
       90,
       "S",
       {"Foxtrot"}},
      {"list",
       "/FT /Ch /Ff 2097152 /TI 1 /I [1 2] /Opt [[(h) (Hotel)] [(i) (India)] [(j) (Juliet)]]",
       40,
       460,
       240,
       540,
       0,
       "D",
       {"India", "Juliet"}},
      {"list turned",
       "/FT /Ch /I [0] /Opt [(Kilo) (Lima)]",
       300,
       400,
       440,
       460,
       180,
       "B",
       {"Kilo", "Lima"}},
      {"text turned", "/FT /Tx /V (Mike)", 40, 300, 240, 330, 180, "S", {"Mike"}},
      {"list quarter",
       "/FT /Ch /Opt [(Nova) (Oscar)]",
       500,
       300,
       560,
       500,
       270,
       "S",
       {"Nova", "Oscar"}},
  };
  return specs;
}

// Text placement beside qpdf's generator, which draws no borders,
// backgrounds, rotation, comb cells or password masks: unturned text
// fields with plain boxes, in each alignment and size.
const std::vector<widget_spec>& PlainSpecs() {
  static const std::vector<widget_spec> specs = {
      {"left", "/FT /Tx /V (Alpha) /Q 0", 40, 700, 240, 724, 0, "", {"Alpha"}},
      {"right",
       "/FT /Tx /V (Right side) /Q 2 /DA (/Helv 12 Tf 0 g)",
       40,
       640,
       240,
       670,
       0,
       "",
       {"Right", "side"}},
      {"centred",
       "/FT /Tx /V (Centred) /Q 1 /DA (/Helv 14 Tf 0 g)",
       300,
       640,
       560,
       700,
       0,
       "",
       {"Centred"}},
      {"small",
       "/FT /Tx /V (small print here) /DA (/Helv 7 Tf 0 g)",
       40,
       560,
       300,
       580,
       0,
       "",
       {"small", "print", "here"}},
  };
  return specs;
}

const char* kHelvDict =
    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";

// The form, every widget without an appearance and NeedAppearances set so
// that qpdf generates its own. Plain widgets have no MK and no border. With
// direct_font the DR lists the font as a dictionary in place rather than by
// reference (valid, and accepted by qpdf --check), and each widget has a
// blank old appearance whose font list is empty, to be regenerated.
std::string FormDoc(const std::vector<widget_spec>& specs, bool plain, bool direct_font = false) {
  std::string fields, annots;
  std::vector<std::string> bodies = {"", "<< /Type /Pages /Count 1 /Kids [3 0 R] >>", "",
                                     kHelvDict};
  int num = 5;
  for (const widget_spec& s : specs) {
    char rect[128];
    snprintf(rect, sizeof rect, "[%g %g %g %g]", s.left, s.bottom, s.right, s.top);
    std::string look = plain ? std::string("/BS << /W 0 >>")
                             : "/MK << /R " + std::to_string(s.rotation) +
                                   " /BC [0 0 0.6] /BG [0.9 0.95 1] >> /BS << /W 1 /S /" + s.style +
                                   " >>";
    if (direct_font) look += " /AP << /N " + std::to_string(num + (int)specs.size()) + " 0 R >>";
    bodies.push_back(std::string("<< /Type /Annot /Subtype /Widget /F 4 /T (") + s.name + ") " +
                     s.entries + " /Rect " + rect + " /P 3 0 R " + look + " >>");
    fields += std::to_string(num) + " 0 R ";
    num++;
  }
  for (size_t i = 0; direct_font && i < specs.size(); i++) {
    bodies.push_back(
        "<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << /Font << >> >> "
        "/Length 0 >>\nstream\n\nendstream");
  }
  bodies[0] = "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [" + fields +
              "] /NeedAppearances true /DA (/Helv 10 Tf 0 g) /DR << /Font << /Helv " +
              (direct_font ? std::string(kHelvDict) : std::string("4 0 R")) + " >> >> >> >>";
  bodies[2] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [" + fields + "] >>";
  return pdfopen::BuildPdf(bodies).data;
}

struct word_box {
  std::string text;
  float x0, y0, x1, y1;  // top-down page space
};

std::vector<word_box> Words(const std::string& pdf) {
  std::string html;
  vxtest::RunCommand("pdftotext -bbox " + vxtest::ShellQuote(pdf) + " - 2>/dev/null", &html);
  std::vector<word_box> out;
  std::regex word(
      "<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" yMax=\"([-0-9.]+)\">"
      "([^<]*)</word>");
  for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator();
       ++it) {
    out.push_back({(*it)[5].str(), std::stof((*it)[1].str()), std::stof((*it)[2].str()),
                   std::stof((*it)[3].str()), std::stof((*it)[4].str())});
  }
  return out;
}

bool Inside(const word_box& w, const widget_spec& s) {
  const float slack = 1;
  return w.x0 >= s.left - slack && w.x1 <= s.right + slack && w.y0 >= 792 - s.top - slack &&
         w.y1 <= 792 - s.bottom + slack;
}

// Both ways: the words found inside each widget make up its values (comb
// cells may come as single letters), and no word lies outside every widget.
void ExpectValuesInWidgets(const std::vector<word_box>& words,
                           const std::vector<widget_spec>& specs) {
  std::vector<bool> placed(words.size(), false);
  for (const widget_spec& s : specs) {
    SCOPED_TRACE(s.name);
    std::string expected, found;
    for (const std::string& shown : s.shown) expected += shown;
    for (size_t i = 0; i < words.size(); i++) {
      if (!Inside(words[i], s)) continue;
      found += words[i].text;
      placed[i] = true;
    }
    EXPECT_EQ(found, expected);
  }
  for (size_t i = 0; i < words.size(); i++) EXPECT_TRUE(placed[i]) << words[i].text;
}

// The widget's inked pixels (at 72 dpi) as left, top, right, bottom; all
// -1 without ink.
std::vector<int> InkBox(const vx_dib& page, const widget_spec& s) {
  int l = INT32_MAX, t = INT32_MAX, r = -1, b = -1;
  for (int y = std::max(0, (int)(792 - s.top) - 3);
       y < std::min(page.GetHeight(), (int)(792 - s.bottom) + 3); y++) {
    for (int x = std::max(0, (int)s.left - 3); x < std::min(page.GetWidth(), (int)s.right + 3);
         x++) {
      if (!rendertest::Inked(rendertest::Rgb(page, x, y))) continue;
      l = std::min(l, x);
      t = std::min(t, y);
      r = std::max(r, x);
      b = std::max(b, y);
    }
  }
  if (r < 0) return {-1, -1, -1, -1};
  return {l, t, r, b};
}

// Writes the form as given and, beside it, the form with every widget
// regenerated and NeedAppearances cleared; the results of generation.
std::vector<int> WriteForms(const std::string& data, const std::string& input,
                            const std::string& output) {
  std::vector<int> results;
  FILE* f = fopen(input.c_str(), "wb");
  if (!f) return results;
  fwrite(data.data(), 1, data.size(), f);
  fclose(f);
  pdfopen::context_scope ctx;
  pdfopen::opened file(data);
  pdf_interactive_form form(file.doc());
  for (int i = 0; i < form.CountFields(); i++) {
    pdf_form_field* field = form.GetField(i);
    for (int c = 0; field && c < field->CountControls(); c++)
      results.push_back(PDF_GenerateAP(file.doc(), &form, field->GetControl(c)->GetWidget()));
  }
  // The appearances are ours now: viewers should show them as they are.
  form.NeedConstructAP(0);
  pdf_creator creator(file.doc());
  if (!creator.Create(output.c_str(), 0)) results.clear();
  return results;
}

class APOracle : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::string dir = vxtest::ScratchDir();
    ours_ = dir + "/ap_form_ours.pdf";
    plain_in_ = dir + "/ap_plain_in.pdf";
    plain_ours_ = dir + "/ap_plain_ours.pdf";
    generated_ = WriteForms(FormDoc(Specs(), false), dir + "/ap_form_in.pdf", ours_);
    plain_generated_ = WriteForms(FormDoc(PlainSpecs(), true), plain_in_, plain_ours_);
  }
  static std::string ours_, plain_in_, plain_ours_;
  static std::vector<int> generated_, plain_generated_;
};
std::string APOracle::ours_, APOracle::plain_in_, APOracle::plain_ours_;
std::vector<int> APOracle::generated_, APOracle::plain_generated_;

TEST_F(APOracle, EveryWidgetGeneratedAndTheFileChecks) {
  VX_REQUIRE_TOOL("qpdf");
  EXPECT_EQ(generated_, std::vector<int>(Specs().size(), 1));
  EXPECT_EQ(plain_generated_, std::vector<int>(PlainSpecs().size(), 1));
  for (const std::string& file : {ours_, plain_ours_}) {
    std::string report;
    EXPECT_EQ(vxtest::RunCommand("qpdf --check " + vxtest::ShellQuote(file) + " 2>&1", &report), 0)
        << report;
  }
}

// Both ways: the words pdftotext finds inside each widget make up its
// values (comb cells may come as single letters), and no word lies
// outside every widget.
TEST_F(APOracle, PdftotextFindsEachValueInItsWidget) {
  VX_REQUIRE_TOOL("pdftotext");
  ExpectValuesInWidgets(Words(ours_), Specs());
}

// Each widget's ink where qpdf's own appearance puts it (within 2 pixels
// at 72 dpi), both drawn by pdftoppm; the turned and bordered widgets of
// the full form have no counterpart in qpdf's output.
TEST_F(APOracle, InkWhereQpdfPutsIt) {
  VX_REQUIRE_TOOL("qpdf");
  VX_REQUIRE_TOOL("pdftoppm");
  const std::string qpdfs = vxtest::ScratchDir() + "/ap_plain_qpdf.pdf";
  ASSERT_EQ(vxtest::RunCommand("qpdf --generate-appearances " + vxtest::ShellQuote(plain_in_) +
                               " " + vxtest::ShellQuote(qpdfs) + " 2>/dev/null"),
            0);
  std::unique_ptr<vx_dib> ours = rendertest::OracleRender("pdftoppm", plain_ours_, 1, 72);
  std::unique_ptr<vx_dib> theirs = rendertest::OracleRender("pdftoppm", qpdfs, 1, 72);
  ASSERT_TRUE(ours);
  ASSERT_TRUE(theirs);
  for (const widget_spec& s : PlainSpecs()) {
    SCOPED_TRACE(s.name);
    std::vector<int> a = InkBox(*ours, s), b = InkBox(*theirs, s);
    ASSERT_NE(a[2], -1);
    ASSERT_NE(b[2], -1);
    // qpdf sets every text flush left whatever its Q: where ours is right
    // aligned or centred, the boxes agree in height and width.
    const bool left = strstr(s.entries, "/Q 0") || !strstr(s.entries, "/Q ");
    EXPECT_LE(abs(a[1] - b[1]), 2) << "top";
    EXPECT_LE(abs(a[3] - b[3]), 2) << "bottom";
    EXPECT_LE(abs((a[2] - a[0]) - (b[2] - b[0])), 2) << "width";
    if (left) {
      EXPECT_LE(abs(a[0] - b[0]), 2) << "left";
    }
  }
}

}  // namespace

namespace {

// The regenerated form drawn by vxrender as pdftoppm draws it.
TEST_F(APOracle, VxrenderDrawsTheFormAsPdftoppm) {
  VX_REQUIRE_TOOL("pdftoppm");
  const std::string prefix = vxtest::ScratchDir() + "/form";
  ASSERT_EQ(vxtest::RunCommand(std::string(VX_VXRENDER) + " -r 72 " + vxtest::ShellQuote(ours_) +
                               " " + vxtest::ShellQuote(prefix) + " 2>/dev/null"),
            0);
  std::unique_ptr<vx_dib> mine = rendertest::ReadPng(prefix + "-1.png");
  std::unique_ptr<vx_dib> poppler = rendertest::OracleRender("pdftoppm", ours_, 1, 72);
  ASSERT_TRUE(mine);
  ASSERT_TRUE(poppler);
  EXPECT_LE(rendertest::DiffShare(*mine, *poppler), 0.02);
  EXPECT_GT(rendertest::InkShare(*mine), 0.02);
}

}  // namespace

namespace {

// A value set on a form that generates appearances is what pdftotext reads
// in the widget once saved; the old value is gone.
TEST(APOracleRefresh, NewValueShownInPlace) {
  VX_REQUIRE_TOOL("pdftotext");
  VX_REQUIRE_TOOL("qpdf");
  std::vector<widget_spec> specs = {
      {"t", "/FT /Tx /V (Before)", 40, 700, 240, 724, 0, "S", {"After"}}};
  std::string data = FormDoc(specs, false);
  const std::string out = vxtest::ScratchDir() + "/refreshed.pdf";
  {
    pdfopen::context_scope ctx;
    pdfopen::opened file(data);
    pdf_interactive_form form(file.doc(), 1);
    form.NeedConstructAP(0);
    pdf_form_field* field = form.GetField(0);
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(field->SetFieldValue(vx_wstring(L"After")));
    pdf_creator creator(file.doc());
    ASSERT_TRUE(creator.Create(out.c_str(), PDFCREATE_INCREMENTAL));
  }
  std::string report;
  EXPECT_EQ(vxtest::RunCommand("qpdf --check " + vxtest::ShellQuote(out) + " 2>&1", &report), 0)
      << report;
  std::vector<word_box> words = Words(out);
  ASSERT_EQ(words.size(), 1u);
  EXPECT_EQ(words[0].text, "After");
  EXPECT_TRUE(Inside(words[0], specs[0]));
}

}  // namespace

namespace {

// A form that asks for appearances shows every value once its page's list
// has loaded: saved, pdftotext finds them in their widgets.
TEST(APOracleRefresh, NeedAppearancesShownAfterListLoad) {
  VX_REQUIRE_TOOL("pdftotext");
  const std::string out = vxtest::ScratchDir() + "/listed.pdf";
  {
    pdfopen::context_scope ctx;
    pdfopen::opened file(FormDoc(Specs(), false));
    pdf_page page;
    page.Load(file.doc(), file.doc()->GetPage(0), FALSE);
    pdf_annot_list list(&page);
    ASSERT_EQ(list.Count(), (int)Specs().size());
    // Cleared so that pdftotext reads these appearances, not its own.
    file.doc()->GetRoot()->GetDict("AcroForm")->SetAtBoolean("NeedAppearances", FALSE);
    pdf_creator creator(file.doc());
    ASSERT_TRUE(creator.Create(out.c_str(), 0));
  }
  std::vector<word_box> words = Words(out);
  for (const widget_spec& s : Specs()) {
    SCOPED_TRACE(s.name);
    std::string expected, found;
    for (const std::string& shown : s.shown) expected += shown;
    for (const word_box& w : words) {
      if (Inside(w, s)) found += w.text;
    }
    EXPECT_EQ(found, expected);
  }
}

}  // namespace

namespace {

// A form whose DR lists its font directly: vxsave -a regenerates every
// appearance (a full save and an update) with the font in its resources
// (the old ones listed none), made an object of its own that the DR now
// refers to. qpdf checks the file; pdftotext reads each value inside its
// widget and nothing outside; pdftoppm draws ink in each widget (the plain
// widgets have no border, so the ink is the text).
TEST(APOracleDirectFont, RegeneratedAppearancesKeepTheFont) {
  VX_REQUIRE_TOOL("qpdf");
  VX_REQUIRE_TOOL("pdftotext");
  VX_REQUIRE_TOOL("pdftoppm");
  const std::string dir = vxtest::ScratchDir();
  const std::string in = dir + "/ap_direct_font.pdf";
  ASSERT_TRUE(vxtest::WriteFile(in, FormDoc(PlainSpecs(), true, true)));
  std::string report;
  ASSERT_EQ(vxtest::RunCommand("qpdf --check " + vxtest::ShellQuote(in) + " 2>&1", &report), 0)
      << report;
  for (const char* options : {"-a", "-a -i"}) {
    SCOPED_TRACE(options);
    const std::string out = dir + "/ap_direct_font_out.pdf";
    ASSERT_EQ(
        vxtest::RunCommand(std::string(VX_VXSAVE) + " " + options + " " + vxtest::ShellQuote(in) +
                               " " + vxtest::ShellQuote(out) + " 2>&1",
                           &report),
        0)
        << report;
    report.clear();
    EXPECT_EQ(vxtest::RunCommand("qpdf --check " + vxtest::ShellQuote(out) + " 2>&1", &report), 0)
        << report;
    ExpectValuesInWidgets(Words(out), PlainSpecs());
    std::unique_ptr<vx_dib> page = rendertest::OracleRender("pdftoppm", out, 1, 72);
    ASSERT_TRUE(page);
    for (const widget_spec& s : PlainSpecs()) EXPECT_NE(InkBox(*page, s)[2], -1) << s.name;
    // The DR now names the font by reference, and that object is a font.
    std::string dr;
    vxtest::RunCommand("qpdf --show-object=1 " + vxtest::ShellQuote(out) + " 2>&1", &dr);
    std::smatch ref;
    ASSERT_TRUE(std::regex_search(dr, ref, std::regex("/Helv ([0-9]+) 0 R"))) << dr;
    std::string font;
    vxtest::RunCommand(
        "qpdf --show-object=" + ref[1].str() + " " + vxtest::ShellQuote(out) + " 2>&1", &font);
    EXPECT_NE(font.find("/BaseFont /Helvetica"), std::string::npos) << font;
  }
}

}  // namespace

// Pages as other readers draw them: fonts that are not embedded, renamed
// glyphs, pages of fractional size, glyph and hairline placement, small CFF
// text, 1:1 images at fractional positions and optional content, each
// compared with pdftoppm and mutool: the same bitmap size, the differing
// pixels relative to the ink, and the share of inked pixels.
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "pdf/pdf_ocg.h"
#include "pdf/pdf_page_render.h"
#include "render_test_util.h"

namespace {

using rendertest::Stream;

// Advances of the standard sans and serif faces, codes 32 to 126: what an
// office suite writes for the fonts it does not embed.
const char kSansWidths[] =
    "278 278 355 556 556 889 667 191 333 333 389 584 278 333 278 278 556 556 556 556 556 556 556 "
    "556 556 556 278 278 584 584 584 556 1015 667 667 722 722 667 611 778 722 278 500 667 556 833 "
    "722 778 667 778 722 667 611 722 667 944 667 667 611 278 278 278 469 556 333 556 556 500 556 "
    "556 278 556 556 222 222 500 222 833 556 556 556 556 333 500 278 556 500 722 500 500 500 334 "
    "260 334 584";
const char kSerifWidths[] =
    "250 333 408 500 500 833 778 180 333 333 500 564 250 333 250 278 500 500 500 500 500 500 500 "
    "500 500 500 278 278 564 564 564 444 921 722 667 667 722 611 556 722 722 333 389 722 611 889 "
    "722 722 556 722 667 556 611 722 722 944 722 722 611 333 278 333 469 500 333 444 500 444 500 "
    "444 333 500 500 278 278 500 278 778 500 500 500 500 333 389 278 500 500 722 500 500 444 480 "
    "200 480 541";

// A one-page file of the given media box; object 4 is the content and the
// further bodies start at object 5.
std::string Page(const std::string& box, const std::string& content, const std::string& resources,
                 const std::vector<std::string>& more = {}, const std::string& catalog_extra = "") {
  std::vector<std::string> bodies = {"<< /Type /Catalog /Pages 2 0 R " + catalog_extra + " >>",
                                     "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
                                     "<< /Type /Page /Parent 2 0 R /MediaBox [" + box +
                                         "] /Contents 4 0 R /Resources " + resources + " >>",
                                     Stream(content)};
  bodies.insert(bodies.end(), more.begin(), more.end());
  return pdfopen::BuildPdf(bodies).data;
}

struct font_spec {
  std::string subtype, name;
  int flags, italic_angle, stem_v;
  const char* widths;
  std::string extra;  // more entries of the font dictionary
};

// Fonts F0, F1... as objects 5, 6... (dictionary and descriptor in turn),
// and a line of text in each.
std::string TextPage(const std::vector<font_spec>& fonts, const std::string& text, float size,
                     const std::string& box = "0 0 300 190", double first_y = 170.6) {
  std::vector<std::string> more;
  std::string names, content = "BT ";
  for (size_t i = 0; i < fonts.size(); i++) {
    const font_spec& f = fonts[i];
    const int object = 5 + 2 * (int)i;
    more.push_back("<< /Type /Font /Subtype /" + f.subtype + " /BaseFont /" + f.name +
                   " /FirstChar 32 /LastChar 126 /Widths [" + f.widths + "] /FontDescriptor " +
                   std::to_string(object + 1) + " 0 R " +
                   (f.extra.empty() ? "/Encoding /WinAnsiEncoding" : f.extra) + " >>");
    more.push_back(
        "<< /Type /FontDescriptor /FontName /" + f.name + " /Flags " + std::to_string(f.flags) +
        " /FontBBox [-200 -250 1200 950] /ItalicAngle " + std::to_string(f.italic_angle) +
        " /Ascent 900 /Descent -220 /CapHeight 700 /StemV " + std::to_string(f.stem_v) + " >>");
    names += "/F" + std::to_string(i) + " " + std::to_string(object) + " 0 R ";
    char line[160];
    snprintf(line, sizeof(line), "/F%d %g Tf 1 0 0 1 10.3 %g Tm (%s) Tj ", (int)i, size,
             first_y - 25 * (double)i, text.c_str());
    content += line;
  }
  content += "ET";
  return Page(box, content, "<< /Font << " + names + ">> >>", more);
}

// The 'CFF ' table of an installed OpenType face: a bare CFF program as
// documents embed it.
std::string CffProgram(const std::string& otf_path) {
  std::string otf;
  if (!vxtest::ReadFile(otf_path, &otf) || otf.size() < 12) return "";
  auto be = [&](size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; i++) v = v << 8 | (uint8_t)otf[at + i];
    return v;
  };
  const uint32_t tables = be(4, 2);
  for (uint32_t i = 0; i < tables && 12 + 16 * (i + 1) <= otf.size(); i++) {
    const size_t entry = 12 + 16 * i;
    if (otf.compare(entry, 4, "CFF ") != 0) continue;
    const uint32_t offset = be(entry + 8, 4), length = be(entry + 12, 4);
    if (offset > otf.size() || length > otf.size() - offset) return "";
    return otf.substr(offset, length);
  }
  return "";
}

// Small text in an embedded CFF program, 5 to 12 points.
std::string CffPage() {
  const std::string cff = CffProgram("/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf");
  if (cff.empty()) return "";
  std::string content = "BT ";
  const float sizes[] = {5, 6, 7, 8, 9, 10, 11, 12};
  for (int i = 0; i < 8; i++) {
    char line[160];
    snprintf(line, sizeof(line),
             "/F0 %g Tf 1 0 0 1 5.4 %d Tm (The quick brown fox jumps over the lazy dog 0123) Tj ",
             sizes[i], 188 - 16 * i);
    content += line;
  }
  content += "ET";
  return Page(
      "0 0 300 200", content, "<< /Font << /F0 5 0 R >> >>",
      {"<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+NimbusSans-Regular /FirstChar 32 "
       "/LastChar 126 /Widths [" +
           std::string(kSansWidths) + "] /Encoding /WinAnsiEncoding /FontDescriptor 6 0 R >>",
       "<< /Type /FontDescriptor /FontName /ABCDEF+NimbusSans-Regular /Flags 32 "
       "/FontBBox [-200 -250 1200 950] /ItalicAngle 0 /Ascent 900 /Descent -220 "
       "/CapHeight 700 /StemV 80 /FontFile3 7 0 R >>",
       Stream(cff, "/Subtype /Type1C")});
}

// A 150 × 40 RGB picture drawn 1:1 (one image pixel a device pixel at
// `dpi`) with its corner at x = 91.05, y = 20.3.
std::string ImagePage(int dpi) {
  const int w = 150, h = 40;
  std::string pixels;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      pixels += (char)(x * 12 % 256);
      pixels += (char)(y * 25 % 256);
      pixels += (char)128;
    }
  const double scale = 72.0 / dpi;
  char content[120];
  snprintf(content, sizeof(content), "q %g 0 0 %g 91.05 20.3 cm /Im0 Do Q", w * scale, h * scale);
  return Page("0 0 300 100", content, "<< /XObject << /Im0 5 0 R >> >>",
              {Stream(pixels,
                      "/Type /XObject /Subtype /Image /Width 150 /Height 40 /ColorSpace "
                      "/DeviceRGB /BitsPerComponent 8")});
}

// Rules 0.25 pt wide (and one of width 0) at fractional positions, a
// rectangle, and text beside them.
std::string HairlinePage() {
  return Page("0 0 100 100",
              "0 g 0.25 w 10 20.3 m 90 20.3 l S 10 40.7 m 90 40.7 l S 10 60.5 m 90 60.5 l S "
              "30.4 70 m 30.4 95 l S 0 w 10 80.2 m 90 80.2 l S 50.6 5.2 30 10 re S "
              "BT /F0 9 Tf 12 44 Td (Table rule) Tj ET",
              "<< /Font << /F0 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>");
}

// Hatching: slanted lines 0.3 pt wide, 3 pt apart, as TeX figures fill
// areas; widened to a whole pixel they would close up.
std::string HatchingPage() {
  std::string content = "0 g 0.3 w ";
  for (int i = 0; i < 40; i++) {
    char line[64];
    snprintf(line, sizeof(line), "%d 10 m %d 90 l S ", 5 + 3 * i, 35 + 3 * i);
    content += line;
  }
  return Page("0 0 160 100", content, "<< >>");
}

// Groups: A off and B on in the default configuration, C off but listed in
// an order only; a membership dictionary that is visible when any of A, B
// is on, and one that is visible only when all are on.
const char kOCProperties[] =
    "/OCProperties << /OCGs [5 0 R 6 0 R 7 0 R] /D << /OFF [5 0 R 7 0 R] /Order [5 0 R 6 0 R] >> "
    ">>";
std::string OptionalContentPage() {
  return Page(
      "0 0 100 100",
      // Red under A (hidden), green under B (shown), blue nested in B
      // then A (hidden), yellow under any-on (shown), magenta under all-on
      // (hidden), and a form XObject carrying C itself (hidden).
      "/OC /A BDC 1 0 0 rg 5 5 20 20 re f EMC "
      "/OC /B BDC 0 0.6 0 rg 30 5 20 20 re f /OC /A BDC 0 0 1 rg 55 5 20 20 re f EMC EMC "
      "/OC /Any BDC 1 0.8 0 rg 5 40 20 20 re f EMC "
      "/OC /All BDC 1 0 1 rg 30 40 20 20 re f EMC "
      "/Fm0 Do 0 g 5 80 90 5 re f",
      "<< /Properties << /A 5 0 R /B 6 0 R /Any 8 0 R /All 9 0 R >> /XObject << /Fm0 10 0 R >> "
      ">>",
      {"<< /Type /OCG /Name (A) >>", "<< /Type /OCG /Name (B) >>", "<< /Type /OCG /Name (C) >>",
       "<< /Type /OCMD /OCGs [5 0 R 6 0 R] /P /AnyOn >>",
       "<< /Type /OCMD /OCGs [5 0 R 6 0 R] /P /AllOn >>",
       Stream("0 1 1 rg 55 40 20 20 re f",
              "/Type /XObject /Subtype /Form /BBox [0 0 100 100] /OC 7 0 R")},
      kOCProperties);
}

struct agreement_case {
  std::string name;
  std::string data;
  int dpi;
  // Largest differing share relative to ink, per tool.
  double pdftoppm_limit, mutool_limit;
  // Largest relative difference of the inked shares, per tool.
  double pdftoppm_ink, mutool_ink;
};

std::vector<agreement_case> Cases() {
  const std::vector<font_spec> truetype = {
      {"TrueType", "Verdana", 32, 0, 92, kSansWidths, ""},
      {"TrueType", "Tahoma,Bold", 32, 0, 160, kSansWidths, ""},
      {"TrueType", "Calibri", 32, 0, 80, kSansWidths, ""},
      {"TrueType", "Segoe#20UI", 32, 0, 80, kSansWidths, ""},
      {"TrueType", "Georgia", 34, 0, 80, kSerifWidths, ""},
      {"TrueType", "Cambria,Italic", 98, -11, 80, kSerifWidths, ""},
  };
  const std::vector<font_spec> type1 = {
      {"Type1", "Palatino-Roman", 34, 0, 84, kSerifWidths, ""},
      {"Type1", "Optima", 32, 0, 84, kSansWidths, ""},
      {"Type1", "Frutiger-Light", 32, 0, 60, kSansWidths, ""},
      {"Type1", "Bookman-Demi", 34, 0, 150, kSerifWidths, ""},
      {"Type1", "Helvetica-Narrow", 32, 0, 84, kSansWidths, ""},
  };
  std::string equal;
  for (int i = 0; i < 95; i++) equal += "600 ";
  const std::vector<font_spec> pitch = {
      {"TrueType", "Unknownface", 32, 0, 80, equal.c_str(), ""},
      {"TrueType", "Unknownmono", 33, 0, 80, equal.c_str(), ""},
  };
  const std::vector<font_spec> renamed = {
      {"Type1", "Helvetica", 32, 0, 84, kSansWidths,
       "/Encoding << /BaseEncoding /WinAnsiEncoding /Differences [65 /Omega 66 /mu 67 /Delta] >>"},
  };
  const std::vector<font_spec> placement = {
      {"Type1", "Helvetica", 32, 0, 84, kSansWidths, ""},
      {"TrueType", "Arial", 32, 0, 84, kSansWidths, ""},
      {"Type1", "Times-Roman", 34, 0, 84, kSerifWidths, ""},
  };
  std::vector<agreement_case> cases;
  cases.push_back({"NonEmbeddedTrueType", TextPage(truetype, "Quick brown fox 0123 Jumps", 14), 72,
                   0.80, 0.60, 0.10, 0.10});
  cases.push_back({"NonEmbeddedType1", TextPage(type1, "Quick brown fox 0123 Jumps", 14), 72, 0.85,
                   0.60, 0.20, 0.10});
  cases.push_back({"FixedPitchOnlyFromFlag", TextPage(pitch, "Quick brown fox 0123 Jumps", 14), 72,
                   0.90, 0.80, 0.25, 0.10});
  // pdftoppm leaves the Omega out (its substitute face has no glyph of
  // that name); mutool finds it as we do: we follow mutool.
  cases.push_back({"RenamedGlyph", TextPage(renamed, "ABC ABC", 40, "0 0 200 100", 40.3), 72, 0.75,
                   0.40, -1, 0.10});
  cases.push_back({"FractionalPage72",
                   TextPage(placement, "Quick brown fox 0123", 12, "0 0 793.7 446.46"), 72, 0.92,
                   0.60, 0.10, 0.10});
  cases.push_back({"FractionalPage150",
                   TextPage(placement, "Quick brown fox 0123", 12, "0 0 793.7 446.46"), 150, 0.80,
                   0.55, 0.10, 0.10});
  cases.push_back({"TextPlacement150", TextPage(placement, "Quick brown fox 0123 Jumps", 10), 150,
                   0.80, 0.55, 0.10, 0.10});
  // Rules thinner than a pixel: pdftoppm draws one dark pixel row, mutool
  // a lighter row (at 150 dpi sometimes two): we follow pdftoppm, so a
  // rule stays as visible as the thinnest line the device can draw.
  cases.push_back({"Hairlines72", HairlinePage(), 72, 0.60, 1.00, 0.10, 0.10});
  cases.push_back({"Hairlines150", HairlinePage(), 150, 0.60, 1.00, 0.10, -1});
  // mutool draws slanted lines thinner than a pixel at their own width,
  // lighter; pdftoppm gives them the coverage of half a pixel or more, as
  // we do: we follow pdftoppm (a whole pixel closed the hatching up).
  cases.push_back({"ThinHatching72", HatchingPage(), 72, 0.05, 0.65, 0.10, -1});
  cases.push_back({"CffText72", CffPage(), 72, 0.60, 0.60, 0.10, 0.10});
  cases.push_back({"CffText150", CffPage(), 150, 0.85, 0.55, 0.10, 0.10});
  cases.push_back({"ImageOneToOne72", ImagePage(72), 72, 0.001, 0.001, 0.001, 0.001});
  cases.push_back({"ImageOneToOne150", ImagePage(150), 150, 0.001, 0.001, 0.001, 0.001});
  // mutool shows the all-on membership dictionary although its group A
  // is off; pdftoppm hides it, as the membership rule says: we follow
  // pdftoppm, and the one square is all that differs from mutool.
  cases.push_back({"OptionalContent", OptionalContentPage(), 72, 0.02, 0.25, 0.02, -1});
  return cases;
}

class ReaderAgreement : public testing::TestWithParam<agreement_case> {};

TEST_P(ReaderAgreement, SizeAndInkAgreeWithOracles) {
  const agreement_case& c = GetParam();
  ASSERT_FALSE(c.data.empty()) << "the fixture could not be made";
  VX_REQUIRE_TOOL("pdftoppm");
  VX_REQUIRE_TOOL("mutool");
  pdfopen::context_scope scope;
  const std::string path = vxtest::ScratchDir() + "/" + c.name + ".pdf";
  ASSERT_TRUE(vxtest::WriteFile(path, c.data));
  if (const char* keep = getenv("VX_RENDER_KEEP"))  // keeps the file for a look
    vxtest::WriteFile(std::string(keep) + "/" + c.name + ".pdf", c.data);
  pdfopen::opened file(c.data);
  ASSERT_EQ(file.result(), PDFPARSE_ERROR_SUCCESS);
  rendertest::render_result ours = rendertest::RenderPage(file.doc(), 0, (float)c.dpi);
  ASSERT_TRUE(ours.bitmap);
  EXPECT_EQ(ours.incomplete, 0);
  const double ink = rendertest::InkShare(*ours.bitmap);
  EXPECT_GT(ink, 0);
  struct {
    const char* tool;
    double limit, ink_limit;
  } oracles[] = {{"pdftoppm", c.pdftoppm_limit, c.pdftoppm_ink},
                 {"mutool", c.mutool_limit, c.mutool_ink}};
  for (const auto& o : oracles) {
    SCOPED_TRACE(o.tool);
    std::unique_ptr<vx_dib> theirs = rendertest::OracleRender(o.tool, path, 1, c.dpi);
    ASSERT_TRUE(theirs);
    EXPECT_EQ(ours.bitmap->GetWidth(), theirs->GetWidth());
    EXPECT_EQ(ours.bitmap->GetHeight(), theirs->GetHeight());
    const double diff = rendertest::InkDiffShare(*ours.bitmap, *theirs);
    const double their_ink = rendertest::InkShare(*theirs);
    printf("[ figures  ] %s %s: differing/ink %.4f, ink %.4f against %.4f\n", c.name.c_str(),
           o.tool, diff, ink, their_ink);
    EXPECT_LE(diff, o.limit);
    // A negative figure: the tool draws this differently on purpose (see
    // the case).
    if (o.ink_limit >= 0) {
      EXPECT_LE(fabs(ink - their_ink), o.ink_limit * their_ink);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ReaderAgreement, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<agreement_case>& info) {
                           return info.param.name;
                         });

// The colour at a point of a 100 × 100 page rendered at 72 dpi.
uint32_t At(const vx_dib& bitmap, int x, int y) { return rendertest::Rgb(bitmap, x, 100 - y); }

// What is off in the default configuration stays hidden without any
// caller choice; a caller's own state shows it.
TEST(OptionalContentRender, DefaultStateAndCallerState) {
  pdfopen::context_scope scope;
  pdfopen::opened file(OptionalContentPage());
  ASSERT_EQ(file.result(), PDFPARSE_ERROR_SUCCESS);
  struct spot {
    const char* what;
    int x, y;
    uint32_t shown;
    bool visible_by_default;
  } spots[] = {
      {"group off", 15, 15, 0xFF0000, false},
      {"group on", 40, 15, 0x009900, true},
      {"nested in an off group", 65, 15, 0x0000FF, false},
      {"any of the groups on", 15, 50, 0xFFCC00, true},
      {"all of the groups on", 40, 50, 0xFF00FF, false},
      {"form carrying an off group", 65, 50, 0x00FFFF, false},
  };
  rendertest::render_result plain = rendertest::RenderPage(file.doc(), 0, 72);
  ASSERT_TRUE(plain.bitmap);
  for (const spot& s : spots) {
    SCOPED_TRACE(s.what);
    EXPECT_EQ(s.visible_by_default ? s.shown : 0xFFFFFFu, At(*plain.bitmap, s.x, s.y));
  }
  // The caller turns A on (and C): everything shows.
  pdf_oc_context state(file.doc(), pdf_oc_context::View);
  for (int object : {5, 7}) {
    pdf_object* group = file.doc()->GetIndirectObject(object);
    ASSERT_TRUE(group && group->GetDict());
    state.SetOCGState(group->GetDict(), 1, 0);
  }
  pdf_page page;
  page.Load(file.doc(), file.doc()->GetPage(0), TRUE);
  pdf_page_render_params params;
  ASSERT_TRUE(PDF_GetPageBitmapSize(&page, 72, 0, &params.m_Width, &params.m_Height));
  params.m_Scale = 1;
  params.m_Options.m_pOCContext = &state;
  vx_dib bitmap;
  ASSERT_TRUE(bitmap.Create(params.m_Width, params.m_Height, VX_DIB_Rgb32));
  ASSERT_EQ(PDF_RENDER_DONE, PDF_RenderPage(&page, &bitmap, params));
  for (const spot& s : spots) {
    SCOPED_TRACE(s.what);
    EXPECT_EQ(s.shown, At(bitmap, s.x, s.y));
  }
}

// A 0.25 pt rule is one dark pixel row (or column) where its centre lies,
// not two grey ones; a rule of width 0 as well.
TEST(HairlineRender, OneRowAtTheCentre) {
  pdfopen::context_scope scope;
  pdfopen::opened file(HairlinePage());
  ASSERT_EQ(file.result(), PDFPARSE_ERROR_SUCCESS);
  rendertest::render_result r = rendertest::RenderPage(file.doc(), 0, 72);
  ASSERT_TRUE(r.bitmap);
  struct {
    float user_y;  // the rule's centre in user space (x = 50 crosses it)
    int row;
  } rules[] = {{20.3f, 79}, {40.7f, 59}, {60.5f, 39}, {80.2f, 19}};
  for (const auto& rule : rules) {
    SCOPED_TRACE(rule.user_y);
    for (int row = rule.row - 2; row <= rule.row + 2; row++) {
      const uint32_t pixel = rendertest::Rgb(*r.bitmap, 70, row);
      EXPECT_EQ(row == rule.row ? 0x000000u : 0xFFFFFFu, pixel) << "row " << row;
    }
  }
  // The vertical rule at x = 30.4 is column 30.
  for (int col = 28; col <= 32; col++)
    EXPECT_EQ(col == 30 ? 0x000000u : 0xFFFFFFu, rendertest::Rgb(*r.bitmap, col, 20)) << col;
}

}  // namespace

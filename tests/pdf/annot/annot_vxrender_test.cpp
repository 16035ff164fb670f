// Pages with annotations drawn by vxrender (which draws the page's
// annotation list over the page) against pdftoppm: at most 2 % of the
// pixels differ, on corpus pages and on small fixtures. With -A the
// annotations stay off the page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "annot_fixture.h"
#include "render/render_test_util.h"
#include "test_support.h"

namespace {

std::string WriteFile(const std::string& name, const std::string& data) {
  std::string path = vxtest::ScratchDir() + "/" + name;
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return std::string();
  fwrite(data.data(), 1, data.size(), f);
  fclose(f);
  return path;
}

std::unique_ptr<vx_dib> Vxrender(const std::string& pdf, const std::string& flags) {
  std::string prefix = vxtest::ScratchDir() + "/vx";
  if (vxtest::RunCommand(std::string(VX_VXRENDER) + " -r 72 -f 1 -l 1 " + flags + " " +
                         vxtest::ShellQuote(pdf) + " " + vxtest::ShellQuote(prefix) +
                         " 2>/dev/null") != 0)
    return nullptr;
  return rendertest::ReadPng(prefix + "-1.png");
}

// Annotations without appearances (fallback borders in gray, RGB and CMYK,
// dashed), with one, hidden, and a widget drawn last over a square. The
// oracle converts CMYK through a colour profile, so its copy has the RGB
// that the CMYK colour stands for.
std::string Fixture(bool cmyk) {
  return annotfix::OnePageDoc(
      "4 0 R 5 0 R 6 0 R 7 0 R 8 0 R 9 0 R",
      {"<< /Type /Annot /Subtype /Square /Rect [5 60 45 95] /F 4 /C [0 0 1] /Border [0 0 2] >>",
       std::string("<< /Type /Annot /Subtype /Square /Rect [55 60 95 95] /F 4 /C ") +
           (cmyk ? "[0 1 1 0]" : "[1 0 0]") + " /BS << /W 3 >> >>",
       "<< /Type /Annot /Subtype /Square /Rect [5 5 45 45] /F 4 /C [0.5] /BS << /W 2 /S /D /D [4 "
       "2] >> >>",
       "<< /Type /Annot /Subtype /Square /Rect [50 5 95 45] /F 6 /C [1 0 0] /Border [0 0 5] >>",
       "<< /Type /Annot /Subtype /Widget /Rect [60 10 90 40] /F 4 /AP << /N 10 0 R >> >>",
       "<< /Type /Annot /Subtype /Square /Rect [55 10 95 40] /F 4 /C [0 0.6 0] /Border [0 0 1] >>",
       annotfix::Stream("0 0 1 rg 0 0 10 10 re f",
                        "/Type /XObject /Subtype /Form /BBox [0 0 10 10]")});
}

TEST(AnnotVxrender, AgreesWithPdftoppm) {
  VX_REQUIRE_TOOL("pdftoppm");
  const std::string corpus = std::string(VX_CORPUS_DIR) + "/sample-files/";
  std::vector<std::string> files = {
      corpus + "010-pdflatex-forms/pdflatex-forms.pdf",
      corpus + "012-libreoffice-form/libreoffice-form.pdf",
      corpus + "024-annotations/annotated_pdf.pdf",
      corpus + "016-libre-office-link/libre-office-link.pdf",
      corpus + "006-pdflatex-outline/pdflatex-outline.pdf",
      WriteFile("annots.pdf", Fixture(false)),
  };
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    VX_REQUIRE_FILE(file);
    std::unique_ptr<vx_dib> ours = Vxrender(file, "");
    std::unique_ptr<vx_dib> poppler = rendertest::OracleRender("pdftoppm", file, 1, 72);
    ASSERT_TRUE(ours);
    ASSERT_TRUE(poppler);
    double share = rendertest::DiffShare(*ours, *poppler);
    printf("[ figures  ] %s %.4f\n", file.c_str(), share);
    EXPECT_LE(share, 0.02);
  }
}

// Annotations without appearance streams: where pdftoppm and mutool both
// draw (highlights, the note icon, the ink strokes), vxrender draws too,
// and nothing stands where neither draws (no box at an ink list's Rect).
TEST(AnnotVxrender, DrawsWhatTheEntriesDescribeAsBothToolsDo) {
  VX_REQUIRE_TOOL("pdftoppm");
  VX_REQUIRE_TOOL("mutool");
  const std::string corpus = std::string(VX_CORPUS_DIR) + "/sample-files/";
  const std::string made = WriteFile(
      "made.pdf", annotfix::OnePageDoc(
                      "4 0 R 5 0 R 6 0 R 7 0 R",
                      {"<< /Type /Annot /Subtype /Underline /Rect [0 0 1 1] /F 4 /C [0 0 1] "
                       "/QuadPoints [10 90 60 90 10 70 60 70] >>",
                       "<< /Type /Annot /Subtype /StrikeOut /Rect [0 0 1 1] /F 4 /C [1 0 0] "
                       "/QuadPoints [10 60 60 60 10 40 60 40] >>",
                       "<< /Type /Annot /Subtype /Circle /Rect [65 10 95 40] /F 4 /C [0 0.5 0] "
                       "/BS << /W 2 >> >>",
                       "<< /Type /Annot /Subtype /Line /Rect [0 0 1 1] /F 4 /C [0 0 0] "
                       "/L [10 20 55 20] /BS << /W 2 >> >>"}));
  struct file_case {
    std::string path;
    double kept;
  } cases[] = {{corpus + "024-annotations/annotated_pdf.pdf", 0.93}, {made, 0.9}};
  for (const file_case& c : cases) {
    SCOPED_TRACE(c.path);
    VX_REQUIRE_FILE(c.path);
    std::string prefix = vxtest::ScratchDir() + "/made";
    ASSERT_EQ(vxtest::RunCommand(std::string(VX_VXRENDER) + " -r 96 -f 1 -l 1 " +
                                 vxtest::ShellQuote(c.path) + " " + vxtest::ShellQuote(prefix) +
                                 " 2>/dev/null"),
              0);
    std::unique_ptr<vx_dib> ours = rendertest::ReadPng(prefix + "-1.png");
    std::unique_ptr<vx_dib> poppler = rendertest::OracleRender("pdftoppm", c.path, 1, 96);
    std::unique_ptr<vx_dib> mupdf = rendertest::OracleRender("mutool", c.path, 1, 96);
    ASSERT_TRUE(ours && poppler && mupdf);
    const double kept = rendertest::InkKeptShare(*ours, *poppler, *mupdf);
    const int64_t stray = rendertest::StrayInk(*ours, *poppler, *mupdf);
    printf("[ figures  ] %s kept %.4f stray %lld\n", c.path.c_str(), kept, (long long)stray);
    EXPECT_GE(kept, c.kept);
    EXPECT_LE(stray, 40);
  }
}

// The fixture's annotations are where they belong, and -A leaves them out.
TEST(AnnotVxrender, DrawnOverThePageUnlessLeftOut) {
  std::string file = WriteFile("annots.pdf", Fixture(true));
  std::unique_ptr<vx_dib> with = Vxrender(file, "");
  std::unique_ptr<vx_dib> without = Vxrender(file, "-A");
  ASSERT_TRUE(with);
  ASSERT_TRUE(without);
  struct pixel_case {
    const char* what;
    int x, y;  // 72 dpi, top-down
    uint32_t with_annots;
  } cases[] = {
      {"blue border", 6, 20, 0x0000FF},         {"CMYK C as red", 57, 20, 0xFF0000},
      {"inside a border", 25, 20, 0xFFFFFF},    {"hidden", 52, 80, 0xFFFFFF},
      {"widget over square", 75, 75, 0x0000FF}, {"square under widget", 55, 75, 0x009900},
  };
  for (const pixel_case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(rendertest::Rgb(*with, c.x, c.y), c.with_annots);
    EXPECT_EQ(rendertest::Rgb(*without, c.x, c.y), 0xFFFFFFu);
  }
}

}  // namespace

// Every page of the shared corpus renders at 72 dpi (under the sanitizers in
// the test build) and is compared with pdftoppm and mutool, page by page:
// the pixels differing by more than 32 levels, over the pixels inked in
// either picture, stay within the page's limit, set from the figure
// measured for it in render_corpus_pages.inc. The same comparison of a
// blank page and of our page moved by one pixel must break each limit, so
// that a page drawn blank or misplaced cannot pass. Every page's share of
// inked pixels is also within 10 % of each tool's (a page that loses its
// text loses ink).
#include <gtest/gtest.h>

#include <math.h>

#include <map>
#include <string>
#include <utility>

#include "render_test_util.h"

namespace {

// Per page and oracle: the figure measured, its limit, and whether a page
// moved by one pixel scores above the limit (see render_corpus_pages.inc).
struct oracle_figure {
  double figure, limit;  // -1: the oracle cannot read the file
  bool move_breaks;
};
struct page_figure {
  const char* file;
  int page;  // 1-based; 0 for every page of the file
  oracle_figure pdftoppm, mutool;
};
const page_figure kFigures[] = {
#include "render_corpus_pages.inc"
};

const page_figure* FindFigure(const std::string& file, int page) {
  for (const page_figure& f : kFigures)
    if (file == f.file && (page == f.page || f.page == 0)) return &f;
  return nullptr;
}

struct ink_limit {
  double pdftoppm, mutool;
};
// The largest difference of the inked shares, relative to the tool's, per
// file and tool where it is not 10 %; -1 where the tool draws what this
// renderer leaves out on purpose, so only the other tool counts.
const double kDefaultInk = 0.10;
const std::map<std::string, ink_limit>& InkLimits() {
  static const std::map<std::string, ink_limit> limits = {
      // pdftoppm draws borders for links that have no appearance; mutool
      // and we draw only appearances: we follow mutool.
      {"pdflatex-outline.pdf", {-1, kDefaultInk}},
      {"mistitled_outlines_example.pdf", {-1, kDefaultInk}},
      // pdftoppm draws this small sans text thinner (the tools differ by
      // a fifth): we follow mutool.
      {"reportlab-overlay.pdf", {-1, kDefaultInk}},
      // Small text where mutool's edges reach a few more pixels: we
      // follow pdftoppm.
      {"libre-office-link.pdf", {kDefaultInk, -1}},
      {"multicolumn.pdf", {kDefaultInk, -1}},
      // Hatching and meshes of lines thinner than a pixel: every renderer
      // covers them its own way (the tools differ by up to 17 % between
      // themselves on a page).
      {"GeoTopo-komprimiert.pdf", {0.30, 0.30}},
      // Form fields that carry no appearance: we make them as mutool does;
      // pdftoppm draws a third less of them: we follow mutool. The push
      // button's caption, which mutool draws twice (the page's and the
      // button's stored face, which the form disowns), we draw once.
      {"pdflatex-forms.pdf", {-1, 0.15}},
      // Both tools make appearances for markup annotations that carry
      // none (highlights, a note icon, a polygon); we draw the appearances
      // the file gives.
      {"annotated_pdf.pdf", {0.60, 0.60}},
  };
  return limits;
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The bitmap moved one pixel right and down, white coming in.
std::unique_ptr<vx_dib> Shifted(const vx_dib& bitmap) {
  std::unique_ptr<vx_dib> out(new vx_dib);
  if (!out->Create(bitmap.GetWidth(), bitmap.GetHeight(), VX_DIB_Rgb32)) return nullptr;
  out->Clear(0xFFFFFFFF);
  for (int y = 1; y < bitmap.GetHeight(); y++)
    memcpy(out->GetBuffer() + (size_t)y * out->GetPitch() + 4, bitmap.GetScanline(y - 1),
           (size_t)(bitmap.GetWidth() - 1) * 4);
  return out;
}

class RenderCorpus : public testing::TestWithParam<std::string> {};

TEST_P(RenderCorpus, PagesAgreeWithOracles) {
  const std::string path = GetParam();
  VX_REQUIRE_FILE(path);
  VX_REQUIRE_TOOL("pdftoppm");
  VX_REQUIRE_TOOL("mutool");
  pdfopen::context_scope scope;
  const std::string name = BaseName(path);
  const std::string password =
      name == "libreoffice-writer-password.pdf" ? "openpassword" : std::string();
  pdfopen::open_file file(path, password);
  ASSERT_TRUE(file.ok());
  ink_limit ink{kDefaultInk, kDefaultInk};
  auto ink_it = InkLimits().find(name);
  if (ink_it != InkLimits().end()) ink = ink_it->second;
  // Our inked share against a tool's, relative to the tool's; a page the
  // tool leaves nearly blank is allowed a few pixels either way.
  auto check_ink = [&](const vx_dib& ours, const vx_dib& theirs, const char* tool, double allowed) {
    if (allowed < 0) return;
    const double a = rendertest::InkShare(ours), b = rendertest::InkShare(theirs);
    const double slack = 16.0 / ((double)theirs.GetWidth() * theirs.GetHeight());
    EXPECT_LE(fabs(a - b), allowed * b + slack)
        << "inked share against " << tool << ": " << a << " against " << b;
  };
  const int pages = file.doc()->GetPageCount();
  for (int i = 0; i < pages; i++) {
    SCOPED_TRACE("page " + std::to_string(i + 1));
    rendertest::render_result ours = rendertest::RenderPage(file.doc(), i, 72, true);
    ASSERT_TRUE(ours.bitmap);
    EXPECT_EQ(ours.incomplete, 0);
    std::unique_ptr<vx_dib> shifted = Shifted(*ours.bitmap);
    vx_dib blank;
    ASSERT_TRUE(shifted &&
                blank.Create(ours.bitmap->GetWidth(), ours.bitmap->GetHeight(), VX_DIB_Rgb32));
    blank.Clear(0xFFFFFFFF);
    const page_figure* figure = FindFigure(name, i + 1);
    double measured[2] = {-1, -1}, moved[2] = {-1, -1};
    const char* tools[2] = {"pdftoppm", "mutool"};
    for (int t = 0; t < 2; t++) {
      SCOPED_TRACE(tools[t]);
      const oracle_figure* expected = figure ? (t ? &figure->mutool : &figure->pdftoppm) : nullptr;
      if (expected && expected->figure < 0) continue;
      std::unique_ptr<vx_dib> theirs =
          rendertest::OracleRender(tools[t], path, i + 1, 72, password);
      ASSERT_TRUE(theirs);
      measured[t] = rendertest::InkDiffShare(*ours.bitmap, *theirs);
      check_ink(*ours.bitmap, *theirs, tools[t], t ? ink.mutool : ink.pdftoppm);
      moved[t] = rendertest::InkDiffShare(*shifted, *theirs);
      if (!expected) continue;
      EXPECT_LE(measured[t], expected->limit);
      if (rendertest::InkShare(*theirs) == 0) {
        // A page the oracle draws empty: ours must be empty as well (the
        // figure is then 0); nothing can be blanked or moved.
        EXPECT_EQ(rendertest::InkShare(*ours.bitmap), 0);
        continue;
      }
      EXPECT_GT(rendertest::InkDiffShare(blank, *theirs), expected->limit)
          << "a blank page would pass";
      if (expected->move_breaks) {
        EXPECT_GT(moved[t], expected->limit) << "a page one pixel off would pass";
      }
    }
    // The line of the table for this page, as measured now, with the
    // figures of the page moved by a pixel.
    printf("[ figures  ] {\"%s\", %d, %.3f, %.3f},  // moved: %.3f, %.3f\n", name.c_str(), i + 1,
           measured[0], measured[1], moved[0], moved[1]);
    EXPECT_TRUE(figure) << "no figure for this page in render_corpus_pages.inc";
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, RenderCorpus, testing::ValuesIn(vxtest::CorpusPdfFiles()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           return vxtest::CorpusCaseName(info.param);
                         });

}  // namespace

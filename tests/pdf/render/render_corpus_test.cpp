// Every page of the shared corpus renders at 72 dpi (under the sanitizers in
// the test build) and is compared with pdftoppm and mutool: the worst page's
// share of pixels differing by more than 32 levels stays within the file's
// figure below, and every page's share of inked pixels is within 10 % of
// each tool's (a page that loses its text loses ink, which the differing
// share of a sparse page hardly shows).
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>
#include <map>

#include "render_test_util.h"

namespace {

// The worst page's share allowed per file and oracle. Files not listed must
// stay within kDefaultLimit.
const double kDefaultLimit = 0.02;
struct file_limit {
  double pdftoppm, mutool;
};
const std::map<std::string, file_limit>& Limits() {
  static const std::map<std::string, file_limit> limits = {
#include "render_corpus_limits.inc"
  };
  return limits;
}

// The largest difference of the inked shares, relative to the tool's, per
// file and tool where it is not 10 %; -1 where the tool draws what this
// renderer leaves out on purpose, so only the other tool counts.
const double kDefaultInk = 0.10;
const std::map<std::string, file_limit>& InkLimits() {
  static const std::map<std::string, file_limit> limits = {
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
      // pdftoppm draws a third less of them: we follow mutool.
      {"pdflatex-forms.pdf", {-1, kDefaultInk}},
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
  file_limit limit{kDefaultLimit, kDefaultLimit};
  auto it = Limits().find(name);
  if (it != Limits().end()) limit = it->second;
  double worst_poppler = 0, worst_mupdf = 0, worst_ink = 0;
  file_limit ink_limit{kDefaultInk, kDefaultInk};
  auto ink_it = InkLimits().find(name);
  if (ink_it != InkLimits().end()) ink_limit = ink_it->second;
  // Our inked share against a tool's, relative to the tool's; a page the
  // tool leaves nearly blank is allowed a few pixels either way.
  auto check_ink = [&](const vx_dib& ours, const vx_dib& theirs, const char* tool, double allowed) {
    if (allowed < 0) return;
    const double a = rendertest::InkShare(ours), b = rendertest::InkShare(theirs);
    const double slack = 16.0 / ((double)theirs.GetWidth() * theirs.GetHeight());
    worst_ink = std::max(worst_ink, b > 0 ? fabs(a - b) / b : (a > slack ? 1.0 : 0.0));
    EXPECT_LE(fabs(a - b), allowed * b + slack)
        << "inked share against " << tool << ": " << a << " against " << b;
  };
  const int pages = file.doc()->GetPageCount();
  for (int i = 0; i < pages; i++) {
    SCOPED_TRACE("page " + std::to_string(i + 1));
    rendertest::render_result ours = rendertest::RenderPage(file.doc(), i, 72, true);
    ASSERT_TRUE(ours.bitmap);
    EXPECT_EQ(ours.incomplete, 0);
    // A negative figure marks an oracle that cannot read the file.
    if (limit.pdftoppm >= 0) {
      std::unique_ptr<vx_dib> poppler =
          rendertest::OracleRender("pdftoppm", path, i + 1, 72, password);
      ASSERT_TRUE(poppler);
      worst_poppler = std::max(worst_poppler, rendertest::DiffShare(*ours.bitmap, *poppler));
      check_ink(*ours.bitmap, *poppler, "pdftoppm", ink_limit.pdftoppm);
    }
    if (limit.mutool >= 0) {
      std::unique_ptr<vx_dib> mupdf = rendertest::OracleRender("mutool", path, i + 1, 72, password);
      ASSERT_TRUE(mupdf);
      worst_mupdf = std::max(worst_mupdf, rendertest::DiffShare(*ours.bitmap, *mupdf));
      check_ink(*ours.bitmap, *mupdf, "mutool", ink_limit.mutool);
    }
  }
  RecordProperty("pdftoppm", std::to_string(worst_poppler));
  RecordProperty("mutool", std::to_string(worst_mupdf));
  printf("[ figures  ] %s pdftoppm %.4f mutool %.4f ink %.3f\n", name.c_str(), worst_poppler,
         worst_mupdf, worst_ink);
  if (limit.pdftoppm >= 0) {
    EXPECT_LE(worst_poppler, limit.pdftoppm);
  }
  if (limit.mutool >= 0) {
    EXPECT_LE(worst_mupdf, limit.mutool);
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, RenderCorpus, testing::ValuesIn(vxtest::CorpusPdfFiles()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           return vxtest::CorpusCaseName(info.param);
                         });

}  // namespace

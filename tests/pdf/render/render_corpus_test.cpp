// Every page of the shared corpus renders at 72 dpi (under the sanitizers in
// the test build) and is compared with pdftoppm and mutool: the worst page's
// share of pixels differing by more than 32 levels stays within the file's
// figure below.
#include <gtest/gtest.h>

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
  double worst_poppler = 0, worst_mupdf = 0;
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
    }
    if (limit.mutool >= 0) {
      std::unique_ptr<vx_dib> mupdf = rendertest::OracleRender("mutool", path, i + 1, 72, password);
      ASSERT_TRUE(mupdf);
      worst_mupdf = std::max(worst_mupdf, rendertest::DiffShare(*ours.bitmap, *mupdf));
    }
  }
  RecordProperty("pdftoppm", std::to_string(worst_poppler));
  RecordProperty("mutool", std::to_string(worst_mupdf));
  printf("[ figures  ] %s pdftoppm %.4f mutool %.4f\n", name.c_str(), worst_poppler, worst_mupdf);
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

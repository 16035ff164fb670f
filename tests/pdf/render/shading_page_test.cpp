// Shading patterns filling paths, drawn by the page renderer, against
// pdftoppm and mutool at 72 and 150 dpi. Each shading fixture is used as a
// pattern filling the whole page, and painted with sh as a page object.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pdf_open_test_util.h"
#include "render_test_util.h"
#include "shading_fixtures.h"
#include "test_support.h"

namespace {

using shadingfix::oracle_case;

std::vector<oracle_case> PatternCases() {
  std::vector<oracle_case> cases = shadingfix::Cases();
  for (auto& c : cases) {
    if (c.pattern_matrix.empty()) c.pattern_matrix = "[1 0 0 1 0 0]";
  }
  return cases;
}

// The same fixtures painted with sh (those given a pattern matrix drop it).
std::vector<oracle_case> ShCases() {
  std::vector<oracle_case> cases = shadingfix::Cases();
  for (auto& c : cases) {
    c.pattern_matrix.clear();
    // sh leaves a shading's Background out; mutool paints it.
    if (c.shading.find("/Background") != std::string::npos) c.pdftoppm_only = true;
  }
  return cases;
}

void ExpectAgreesWithOracles(const oracle_case& c) {
  VX_REQUIRE_TOOL("pdftoppm");
  VX_REQUIRE_TOOL("mutool");
  const std::string pdf = shadingfix::BuildFixture(c);
  const std::string path = vxtest::ScratchDir() + "/fixture.pdf";
  ASSERT_TRUE(vxtest::WriteFile(path, pdf));
  pdfopen::opened file(pdf);
  ASSERT_NE(file.doc(), nullptr);
  for (int dpi : {72, 150}) {
    SCOPED_TRACE(dpi);
    rendertest::render_result ours = rendertest::RenderPage(file.doc(), 0, (float)dpi);
    ASSERT_NE(ours.bitmap, nullptr);
    for (const char* tool : {"pdftoppm", "mutool"}) {
      if (c.pdftoppm_only && std::string(tool) == "mutool") continue;
      SCOPED_TRACE(tool);
      std::unique_ptr<vx_dib> oracle = rendertest::OracleRender(tool, path, 1, dpi);
      ASSERT_NE(oracle, nullptr);
      EXPECT_LE(rendertest::DiffShare(*ours.bitmap, *oracle), c.tolerance);
    }
  }
}

class ShadingPageTest : public ::testing::TestWithParam<oracle_case> {
 protected:
  pdfopen::context_scope m_Context;
};

TEST_P(ShadingPageTest, PatternFillAgreesWithOracles) { ExpectAgreesWithOracles(GetParam()); }

class ShOperatorPageTest : public ::testing::TestWithParam<oracle_case> {
 protected:
  pdfopen::context_scope m_Context;
};

TEST_P(ShOperatorPageTest, ShAgreesWithOracles) { ExpectAgreesWithOracles(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Fixtures, ShadingPageTest, ::testing::ValuesIn(PatternCases()),
                         [](const testing::TestParamInfo<oracle_case>& info) {
                           return std::string(info.param.name);
                         });
INSTANTIATE_TEST_SUITE_P(Fixtures, ShOperatorPageTest, ::testing::ValuesIn(ShCases()),
                         [](const testing::TestParamInfo<oracle_case>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace

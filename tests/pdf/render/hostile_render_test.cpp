// Hostile pages (hostile_pages.h) render at 72 dpi in a forked child within
// a second of CPU and 256 MB in the release build (more under the
// sanitizers, which the test build runs to catch undefined behaviour),
// report an incomplete render exactly where they were cut short, and still
// draw what they can.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "hostile_pages.h"
#include "render_test_util.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer slows the code about fivefold and keeps freed memory in
// quarantine; the release limits are the ones the reader promises.
const double kMaxSeconds = 10;
const long kMaxGrowthKB = 1024 * 1024;
#else
const double kMaxSeconds = 1;
const long kMaxGrowthKB = 256 * 1024;
#endif

// The child's exit code: bit 0 the render was reported incomplete, bit 1
// the expected pixel was wrong, bit 2 nothing could be rendered.
enum { kIncomplete = 1, kWrongPixel = 2, kFailed = 4 };

struct hostile_case {
  const char* name;
  bool incomplete;  // the render must say it was cut short
  int x, y;         // a pixel (72 dpi, top-left origin) ...
  uint32_t rgb;     // ... and the colour it must have, or kPainted
};

// Any colour but white.
const uint32_t kPainted = 0x1000000;

// Where each page is cut short and one pixel it must still draw.
const hostile_case kCases[] = {
    // The glyph's image is refused; the page stays white.
    {"type3-extreme-matrix", false, 100, 100, 0xFFFFFF},
    {"form-fanout-10x10", true, 20, 180, 0x0000FF},
    {"form-fanout-12x4", true, 20, 180, 0x0000FF},
    // Dashes of a thousandth of a point grey the diagonal.
    {"dash-line", false, 100, 100, kPainted},
    {"dash-curve", false, 100, 100, 0xFFFFFF},
    // The mask's four bytes cover no row: the missing rows are opaque.
    {"smask-declared-huge", false, 20, 20, 0xFF0000},
    {"image-huge-1bit", false, 100, 100, 0x000000},
    {"clip-nested-rects", false, 100, 100, 0xFF0000},
    // Cut before the fill: nothing is drawn.
    {"clip-nested-triangles", true, 100, 100, 0xFFFFFF},
    {"mesh-triangles", false, 199, 0, 0xFFFFFF},
    {"mesh-triangles-on-page", true, 50, 150, kPainted},
    {"mesh-patches", true, 199, 0, 0xFFFFFF},
    // The glyphs clip the fill: lines of small "O" tint the page blue.
    {"text-clip", false, 100, 100, kPainted},
    {"smask-chain-5", false, 100, 100, 0xFF0000},
    // The groups past the nesting limit are empty: blank, and said so.
    {"smask-chain-100", true, 100, 100, 0xFFFFFF},
    // A shading whose function cannot be loaded is not drawn (was black).
    {"shading-bad-function", false, 100, 100, 0xFFFFFF},
    {"tiling-tiny-step", true, 100, 100, 0xFFFFFF},
    // The outer cells are drawn; the pattern inside its own cell cannot
    // be loaded while it loads, so that painting is missing (no limit).
    {"tiling-self-reference", false, 2, 197, 0x0000FF},
};

std::string Make(const char* name) {
  for (const hostile::page& page : hostile::Pages())
    if (std::string(page.name) == name) return page.make();
  return std::string();
}

// Renders the page in this (child) process; the exit code above.
int RenderInChild(const std::string& file, const hostile_case& c) {
  // A page that regresses to minutes is stopped rather than hanging.
  struct rlimit cpu = {(rlim_t)(kMaxSeconds * 20), (rlim_t)(kMaxSeconds * 20)};
  setrlimit(RLIMIT_CPU, &cpu);
  pdfopen::context_scope scope;
  pdfopen::opened opened(file);
  if (!opened.doc()) return kFailed;
  rendertest::render_result result = rendertest::RenderPage(opened.doc(), 0, 72, true);
  if (!result.bitmap) return kFailed;
  int code = result.incomplete ? kIncomplete : 0;
  const uint32_t rgb = rendertest::Rgb(*result.bitmap, c.x, c.y);
  if (c.rgb == kPainted ? rgb == 0xFFFFFF : rgb != c.rgb) code |= kWrongPixel;
  return code;
}

class HostilePage : public testing::TestWithParam<hostile_case> {};

TEST_P(HostilePage, RendersWithinLimits) {
  const hostile_case& c = GetParam();
  const std::string file = Make(c.name);
  ASSERT_FALSE(file.empty());
  vxtest::measured_run run = vxtest::RunMeasured([&] { return RenderInChild(file, c); });
  ASSERT_GE(run.code, 0) << "the child did not exit (killed past its CPU limit?)";
  EXPECT_FALSE(run.code & kFailed);
  EXPECT_EQ((run.code & kIncomplete) != 0, c.incomplete);
  EXPECT_FALSE(run.code & kWrongPixel) << "pixel (" << c.x << ", " << c.y << ")";
  EXPECT_LE(run.seconds, kMaxSeconds);
  EXPECT_LE(run.growth_kb, kMaxGrowthKB);
}

INSTANTIATE_TEST_SUITE_P(Pages, HostilePage, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<hostile_case>& info) {
                           std::string name = info.param.name;
                           for (char& ch : name)
                             if (ch == '-') ch = '_';
                           return name;
                         });

// Every generated page has its case.
TEST(HostilePage, EveryPageHasACase) {
  for (const hostile::page& page : hostile::Pages()) {
    bool found = false;
    for (const hostile_case& c : kCases) found = found || std::string(c.name) == page.name;
    EXPECT_TRUE(found) << page.name;
  }
}

}  // namespace

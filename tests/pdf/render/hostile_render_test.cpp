// Hostile pages (hostile_pages.h) render at 72 dpi in a forked child, report
// an incomplete render exactly where they were cut short, and still draw
// what they can. Their cost is judged against a sound but busy page rendered
// in the same child (text, paths, a shading and an image), so that a loaded
// machine or a sanitized build slows both alike; memory has its own bound
// (more under the sanitizers, which keep freed memory in quarantine).
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "hostile_pages.h"
#include "render_test_util.h"
#include "test_sanitizers.h"

namespace {

#if defined(VX_TEST_ASAN)
const long kMaxGrowthKB = 1024 * 1024;
#else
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
  // The most CPU time the page may take, in renders of the sound page
  // (SoundPage, 300 dpi): about four times what it takes (the figures each
  // case prints), at least one render, so that a page grown tenfold
  // costlier fails. The sanitizers slow kinds of work unevenly (text
  // clipping most), so their build has bounds of its own.
  double max_times_sound;
  double max_times_sound_sanitized;
};

#if defined(VX_TEST_ASAN) || defined(VX_TEST_TSAN)
double MaxTimesSound(const hostile_case& c) { return c.max_times_sound_sanitized; }
#else
double MaxTimesSound(const hostile_case& c) { return c.max_times_sound; }
#endif

// Any colour but white.
const uint32_t kPainted = 0x1000000;

// Where each page is cut short and one pixel it must still draw.
const hostile_case kCases[] = {
    // The glyph's image is refused; the page stays white.
    {"type3-extreme-matrix", false, 100, 100, 0xFFFFFF, 1, 1},
    {"form-fanout-10x10", true, 20, 180, 0x0000FF, 1, 1},
    {"form-fanout-12x4", true, 20, 180, 0x0000FF, 1, 1},
    // Dashes of a thousandth of a point grey the diagonal.
    {"dash-line", false, 100, 100, kPainted, 1, 1},
    {"dash-curve", false, 100, 100, 0xFFFFFF, 1, 1},
    // The mask's four bytes cover no row: the missing rows are opaque.
    {"smask-declared-huge", false, 20, 20, 0xFF0000, 1, 1},
    {"image-huge-1bit", false, 100, 100, 0x000000, 28, 7},
    {"clip-nested-rects", false, 100, 100, 0xFF0000, 1, 2},
    // Cut before the fill: nothing is drawn.
    {"clip-nested-triangles", true, 100, 100, 0xFFFFFF, 9, 9},
    {"mesh-triangles", false, 199, 0, 0xFFFFFF, 13, 8},
    {"mesh-triangles-on-page", true, 50, 150, kPainted, 25, 19},
    // About six times the sound page when quiet, eleven under load.
    {"mesh-patches", true, 199, 0, 0xFFFFFF, 24, 19},
    // The glyphs clip the fill: lines of small "O" tint the page blue. Six
    // to nine times the sound page on a machine loaded five times over its
    // cores, but 22 on a two-core machine (clip masks lean on memory more
    // than the sound page's work does, so the ratio moves with the
    // machine); a tenfold costlier page measured 61 to over 200, so the
    // bound stands above the highest sound figure with room to spare.
    {"text-clip", false, 100, 100, kPainted, 40, 60},
    // Text drawn as paths pays for every glyph by the share of the page it
    // covers: the letters over the page stop with the budget (the first
    // one's left stroke drawn), those past the edge cost next to nothing,
    // and a letter too large to see whole still fills the page.
    // About half the sound page, a third and a twentieth (they took 150,
    // 19 and 12 times it).
    {"text-paths-over-page", true, 10, 100, 0x000000, 2, 4},
    {"text-paths-huge", false, 100, 100, 0x000000, 2, 4},
    {"text-paths-off-page", false, 10, 190, 0x0000FF, 1, 2},
    {"smask-chain-5", false, 100, 100, 0xFF0000, 1, 1},
    // The groups past the nesting limit are empty: blank, and said so.
    {"smask-chain-100", true, 100, 100, 0xFFFFFF, 1, 1},
    // A shading whose function cannot be loaded is not drawn (was black).
    {"shading-bad-function", false, 100, 100, 0xFFFFFF, 1, 1},
    {"tiling-tiny-step", true, 100, 100, 0xFFFFFF, 1, 1},
    // The outer cells are drawn; the pattern inside its own cell cannot
    // be loaded while it loads, so that painting is missing (no limit).
    {"tiling-self-reference", false, 2, 197, 0x0000FF, 1, 1},
    // Images past the size limits and content that cannot be read are left
    // out, and the render says so; what else the page holds is drawn.
    {"image-jpeg-declared-huge", true, 30, 160, 0x0000FF, 1, 1},
    {"image-jpx-declared-huge", true, 30, 160, 0x0000FF, 1, 1},
    {"image-jbig2-declared-huge", true, 30, 160, 0x0000FF, 1, 1},
    {"image-predictor-declared-huge", true, 30, 160, 0x0000FF, 1, 1},
    {"content-unread", true, 30, 160, 0x0000FF, 1, 1},
};

std::string Make(const char* name) {
  for (const hostile::page& page : hostile::Pages())
    if (std::string(page.name) == name) return page.make();
  return std::string();
}

// A sound but busy page with the kinds of work the hostile pages abuse:
// 45,000 glyphs of text, 6,000 filled rectangles and 6,000 stroked curves,
// an axial shading, a small mesh and an RGB image of 100 x 100, rendered at
// 300 dpi (a tenth to a fifth of a second in the release build).
std::string SoundPage() {
  std::string content = "BT /F1 4 Tf 0 0 0 rg 2 194 Td\n";
  const int density = 20;
  for (int i = 0; i < 30 * density; i++)
    content +=
        "(The quick brown fox jumps over the lazy dog, 0123456789 times. Again and) Tj "
        "0 " +
        std::string(i % 30 == 29 ? "174" : "-6") + " Td\n";
  content += "ET\n";
  for (int i = 0; i < 300 * density; i++) {
    const int x = (i * 37) % 190, y = (i * 53) % 190;
    content += "0." + std::to_string(i % 10) + " 0.3 0.6 rg " + std::to_string(x) + " " +
               std::to_string(y) + " 8 6 re f\n";
    content += "0.5 w " + std::to_string(x) + " " + std::to_string(y) + " m " +
               std::to_string(x + 10) + " " + std::to_string(y + 20) + " " +
               std::to_string(x + 20) + " " + std::to_string(y - 10) + " " +
               std::to_string(x + 30) + " " + std::to_string(y + 5) + " c S\n";
  }
  content += "q 20 20 80 60 re W n /Sh sh Q\n";
  content += "q 110 20 60 60 re W n /Mesh sh Q\n";
  content += "q 100 0 0 100 100 100 cm /Im Do Q\n";
  std::string pixels;
  for (int y = 0; y < 100; y++)
    for (int x = 0; x < 100; x++) {
      pixels += (char)(x * 2);
      pixels += (char)(y * 2);
      pixels += (char)((x + y) & 0xFF);
    }
  std::string mesh;
  for (int i = 0; i < 50; i++) {
    const int x = (i * 7) % 60, y = (i * 11) % 60;
    const int v[3][3] = {{x, y, 0}, {x + 30, y, 128}, {x, y + 30, 255}};
    for (const auto& p : v) {
      mesh += (char)0;
      mesh += (char)(110 + p[0]);
      mesh += (char)(20 + p[1]);
      mesh += (char)p[2];
    }
  }
  return hostile::Page(
      content,
      "<< /Font << /F1 5 0 R >> /Shading << /Sh 6 0 R /Mesh 8 0 R >> /XObject << /Im 7 0 R >> >>",
      {"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
       "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [20 0 100 0] /Function << "
       "/FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >>",
       hostile::Stream(pixels,
                       "/Type /XObject /Subtype /Image /Width 100 /Height 100 /ColorSpace "
                       "/DeviceRGB /BitsPerComponent 8"),
       hostile::Stream(mesh,
                       "/ShadingType 4 /ColorSpace /DeviceGray /BitsPerCoordinate 8 "
                       "/BitsPerComponent 8 /BitsPerFlag 8 /Decode [0 255 0 255 0 1]")});
}

// Renders the sound page: 0 when it was drawn completely.
int RenderSound(const std::string& file) {
  pdfopen::context_scope scope;
  pdfopen::opened opened(file);
  if (!opened.doc()) return 1;
  const float dpi = 300;
  rendertest::render_result result = rendertest::RenderPage(opened.doc(), 0, dpi, true);
  if (!result.bitmap || result.incomplete) return 2;
  // The image is drawn (top right).
  const int x = (int)(150 * dpi / 72), y = (int)(50 * dpi / 72);
  return rendertest::Rgb(*result.bitmap, x, y) != 0xFFFFFF ? 0 : 3;
}

// Renders the page in this (child) process; the exit code above.
int RenderInChild(const std::string& file, const hostile_case& c) {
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

const std::string& SoundFile() {
  static const std::string file = SoundPage();
  return file;
}

class HostilePage : public testing::TestWithParam<hostile_case> {};

TEST_P(HostilePage, RendersWithinLimits) {
  const hostile_case& c = GetParam();
  const std::string file = Make(c.name);
  ASSERT_FALSE(file.empty());
  vxtest::cost_ratio run =
      vxtest::RunAgainstReference([&] { return RenderSound(SoundFile()); },
                                  [&] { return RenderInChild(file, c); }, 2, MaxTimesSound(c) * 20);
  ASSERT_GE(run.code, 0) << "the child did not exit (stopped past its CPU guard?)";
  EXPECT_TRUE(run.reference_ok) << "the sound page renders completely";
  EXPECT_FALSE(run.code & kFailed);
  EXPECT_EQ((run.code & kIncomplete) != 0, c.incomplete);
  EXPECT_FALSE(run.code & kWrongPixel) << "pixel (" << c.x << ", " << c.y << ")";
  printf("[ figures  ] %s: %.3f s, %.2f times the sound page's %.3f s\n", c.name, run.work,
         run.Ratio(), run.reference);
  EXPECT_LE(run.Ratio(), MaxTimesSound(c));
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

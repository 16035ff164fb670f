// The page view on a virtual 96-dpi screen through vxview: the page area
// against pdftoppm at zoom 1.5, the canvas grey around the pages, full
// screen black, and page turns, drags and zoom by the pointer.
#include <gtest/gtest.h>

#include <string>

#include "render/render_test_util.h"
#include "test_support.h"
#include "viewer_wait.h"
#include "vx/vx_dib.h"

namespace {

const char* const kSampleForm = VX_SAMPLE_FORM;  // three Letter pages

std::string SanitizerEnv() {
  const std::string supp = vxtest::ScratchDir() + "/view-qt-leaks.supp";
  vxtest::WriteFile(supp, "leak:libdbus-1.so\nleak:libfontconfig.so\nleak:libQt5XcbQpa.so\n");
  return "LSAN_OPTIONS=suppressions=" + supp + " ";
}

int RunOnScreen(const std::string& script, std::string* out) {
  const std::string path = vxtest::ScratchDir() + "/view-screen.sh";
  vxtest::WriteFile(path, script);
  return vxtest::RunCommand(
      "env -u QT_QPA_PLATFORM timeout 120 xvfb-run -a -s '-noreset -r -screen 0 1400x1100x24 -dpi "
      "96' "
      "bash " +
          vxtest::ShellQuote(path),
      out);
}

const uint32_t kGrey = 0xABABAB;

// The first column of row y, from x, that is not canvas grey.
int FirstNotGrey(const vx_dib& shot, int x, int y) {
  while (x < shot.GetWidth() && rendertest::Rgb(shot, x, y) == kGrey) x++;
  return x;
}

// The share of pixels off by more than 32 levels in some channel, from the
// oracle's pixel as it is and as the reader's fill highlight multiplies it
// (R 204, G 215, B 255 over fillable widgets, which other readers leave
// plain).
double OffShare(const vx_dib& a, int ax, int ay, const vx_dib& b, int w, int h) {
  auto near = [](uint32_t p, uint32_t q, const int* scale) {
    for (int c = 0; c < 3; c++) {
      const int s = 8 * c;
      const int want = (int)((q >> s) & 0xFF) * scale[c] / 255;
      if (abs((int)((p >> s) & 0xFF) - want) > 32) return false;
    }
    return true;
  };
  static const int kPlain[3] = {255, 255, 255}, kHighlight[3] = {255, 215, 204};  // B, G, R
  int64_t off = 0;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      const uint32_t p = rendertest::Rgb(a, ax + x, ay + y), q = rendertest::Rgb(b, x, y);
      if (!near(p, q, kPlain) && !near(p, q, kHighlight)) off++;
    }
  return (double)off / ((double)w * h);
}

TEST(VexoPDFViewScreen, PagesCanvasFullScreenAndPointer) {
  VX_REQUIRE_TOOL("xvfb-run");
  VX_REQUIRE_TOOL("xdotool");
  VX_REQUIRE_TOOL("import");
  VX_REQUIRE_TOOL("pdftoppm");
  VX_REQUIRE_FILE(kSampleForm);
  const std::string dir = vxtest::ScratchDir();
  const std::string err = dir + "/view-err.txt";
  // The page area is 1300 × 1000; Letter at 144 dpi is 1224 × 1584.
  const std::string script =
      "cd " + vxtest::ShellQuote(dir) + "\n" + SanitizerEnv() + std::string(VX_VXVIEW) + " -b" +
      std::string(" -s 1300x1000 -z 1.5 ") + vxtest::ShellQuote(kSampleForm) + " 2>" +
      vxtest::ShellQuote(err) +
      " &\n"
      "pid=$!\n"
      "win=$(timeout 30 xdotool search --sync --name 'page 1/3')\n"
      "sleep 1.5; import -window root page.png\n"
      "xdotool mousemove 10 600 mousedown 1 mousemove 10 550 mousemove 10 500 mouseup 1\n"
      "sleep 1; import -window root dragged.png\n"
      "xdotool key --window $win Next; sleep 1\n"
      "echo \"next=$(xdotool getwindowname $win)\"\n"
      "xdotool mousemove 650 500 keydown ctrl click 4 keyup ctrl; sleep 1.5\n"
      "echo \"zoom=$(xdotool getwindowname $win)\"\n"
      "import -window root zoomed.png\n"
      "xdotool key --window $win F11; sleep 2; import -window root full.png\n"
      "xdotool key --window $win ctrl+q\n" +
      std::string(vxtest::kAwaitViewerEnd);
  std::string out;
  ASSERT_EQ(RunOnScreen(script, &out), 0) << out;
  // Kept for a person to look at.
  const char* keep = getenv("VX_SCREENSHOT_DIR");
  if (keep && *keep)
    vxtest::RunCommand("mkdir -p " + vxtest::ShellQuote(keep) + " && cd " +
                       vxtest::ShellQuote(dir) +
                       " && for f in page dragged zoomed full; do cp $f.png " +
                       vxtest::ShellQuote(std::string(keep) + "/vexo-view-") + "$f.png; done");
  std::string errors;
  vxtest::ReadFile(err, &errors);
  EXPECT_NE(out.find("exit=0"), std::string::npos) << out << errors;
  EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;
  EXPECT_NE(out.find("next=sample-crf.pdf — page 2/3 — 150%"), std::string::npos) << out;
  EXPECT_NE(out.find("zoom=sample-crf.pdf — page 2/3 — 200%"), std::string::npos) << out;

  std::unique_ptr<vx_dib> page = rendertest::ReadPng(dir + "/page.png");
  std::unique_ptr<vx_dib> oracle = rendertest::OracleRender("pdftoppm", kSampleForm, 1, 144);
  ASSERT_TRUE(page && oracle);
  ASSERT_EQ(oracle->GetWidth(), 1224);
  // The page column is centred: (1300 - 1224 - 2 × 8) / 2 + 8 from the left.
  const int left = 38, top = 8;
  EXPECT_EQ(FirstNotGrey(*page, 0, 400), left - 1) << "the frame line stands left of the page";
  int right = left;
  while (right < 1300 && rendertest::Rgb(*page, right, 400) != 0) right++;
  EXPECT_EQ(right - left, 1224 + 1) << "page width, then the frame line";
  EXPECT_LT(OffShare(*page, left, top, *oracle, 1224, 1000 - top), 0.01);
  // Outside the pages, beyond their frame line and shadow, pure grey.
  for (int y = 0; y < 1000; y++) {
    for (int x = 0; x < left - 1; x++)
      ASSERT_EQ(rendertest::Rgb(*page, x, y), kGrey) << x << "," << y;
    for (int x = left + 1224 + 5; x < 1300; x++)
      ASSERT_EQ(rendertest::Rgb(*page, x, y), kGrey) << x << "," << y;
  }
  for (int x = 0; x < 1300; x++)
    for (int y = 0; y < top - 1; y++)
      ASSERT_EQ(rendertest::Rgb(*page, x, y), kGrey) << x << "," << y;

  // The margin drag moved the pages up by 100 pixels.
  std::unique_ptr<vx_dib> dragged = rendertest::ReadPng(dir + "/dragged.png");
  ASSERT_TRUE(dragged);
  int64_t same = 0, total = 0;
  for (int y = 200; y < 800; y += 3)
    for (int x = left; x < left + 1224; x += 3) {
      total++;
      same += rendertest::Rgb(*dragged, x, y) == rendertest::Rgb(*page, x, y + 100);
    }
  EXPECT_GT((double)same / total, 0.99);

  // Zoomed to 200 %: the page is 1632 wide, wider than the view, so it
  // runs from the left margin past the right edge.
  std::unique_ptr<vx_dib> zoomed = rendertest::ReadPng(dir + "/zoomed.png");
  ASSERT_TRUE(zoomed);
  const int zoomed_left = FirstNotGrey(*zoomed, 0, 500);
  EXPECT_LE(zoomed_left, 8);
  EXPECT_NE(rendertest::Rgb(*zoomed, 1290, 500), kGrey);

  // Full screen: black canvas, the pages with their frame line only.
  std::unique_ptr<vx_dib> full = rendertest::ReadPng(dir + "/full.png");
  ASSERT_TRUE(full);
  int grey = 0, black = 0;
  for (int y = 0; y < full->GetHeight(); y += 7)
    for (int x = 0; x < full->GetWidth(); x += 7) {
      grey += rendertest::Rgb(*full, x, y) == kGrey;
      black += rendertest::Rgb(*full, x, y) == 0;
    }
  EXPECT_EQ(grey, 0);
  EXPECT_GT(black, 0);
  // A row through the page: black up to the page's frame line.
  int x = 0;
  while (x < full->GetWidth() && rendertest::Rgb(*full, x, 600) == 0) x++;
  EXPECT_GT(x, 0);
  EXPECT_LT(x, full->GetWidth());
}

}  // namespace

namespace {

// The left edge of the page in [from, to) on rows from `top`: where the
// shot matches the oracle's top-left patch best.
int FindPageLeft(const vx_dib& shot, const vx_dib& oracle, int from, int to, int top) {
  int best = -1;
  double best_off = 2;
  for (int x = from; x < to; x++) {
    const double off = OffShare(shot, x, top + 40, oracle, 200, 200);
    if (off < best_off) best_off = off, best = x;
  }
  return best;
}

TEST(VexoPDFViewScreen, SplitViewsEachShowThePage) {
  VX_REQUIRE_TOOL("xvfb-run");
  VX_REQUIRE_TOOL("xdotool");
  VX_REQUIRE_TOOL("import");
  VX_REQUIRE_TOOL("pdftoppm");
  VX_REQUIRE_FILE(kSampleForm);
  const std::string dir = vxtest::ScratchDir();
  const std::string err = dir + "/split-err.txt";
  // At 0.75 a Letter page is 612 × 792 pixels: it fits each half of the
  // 1300-pixel page area.
  const std::string script =
      "cd " + vxtest::ShellQuote(dir) + "\n" + SanitizerEnv() + std::string(VX_VXVIEW) + " -b" +
      std::string(" -s 1300x1000 -z 0.75 ") + vxtest::ShellQuote(kSampleForm) + " 2>" +
      vxtest::ShellQuote(err) +
      " &\n"
      "pid=$!\n"
      "win=$(timeout 30 xdotool search --sync --name 'page 1/3')\n"
      "sleep 1.5; xdotool key --window $win ctrl+t; sleep 2\n"
      "import -window root split.png\n"
      "xdotool key --window $win ctrl+t; sleep 1; import -window root joined.png\n"
      "xdotool key --window $win ctrl+q\n" +
      std::string(vxtest::kAwaitViewerEnd);
  std::string out;
  ASSERT_EQ(RunOnScreen(script, &out), 0) << out;
  const char* keep = getenv("VX_SCREENSHOT_DIR");
  if (keep && *keep)
    vxtest::RunCommand("mkdir -p " + vxtest::ShellQuote(keep) + " && cd " +
                       vxtest::ShellQuote(dir) + " && for f in split joined; do cp $f.png " +
                       vxtest::ShellQuote(std::string(keep) + "/vexo-view-") + "$f.png; done");
  std::string errors;
  vxtest::ReadFile(err, &errors);
  EXPECT_NE(out.find("exit=0"), std::string::npos) << out << errors;
  EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;

  std::unique_ptr<vx_dib> split = rendertest::ReadPng(dir + "/split.png");
  std::unique_ptr<vx_dib> joined = rendertest::ReadPng(dir + "/joined.png");
  std::unique_ptr<vx_dib> oracle = rendertest::OracleRender("pdftoppm", kSampleForm, 1, 72);
  ASSERT_TRUE(split && joined && oracle);
  ASSERT_EQ(oracle->GetWidth(), 612);
  const int top = 8, h = std::min(792, 1000 - top);
  // Each half shows the whole page width at the same zoom, as pdftoppm.
  const int left1 = FindPageLeft(*split, *oracle, 0, 60, top);
  const int left2 = FindPageLeft(*split, *oracle, 620, 720, top);
  ASSERT_GE(left1, 0);
  ASSERT_GE(left2, 0);
  EXPECT_LT(OffShare(*split, left1, top, *oracle, 612, h), 0.01) << left1;
  EXPECT_LT(OffShare(*split, left2, top, *oracle, 612, h), 0.01) << left2;
  EXPECT_GE(left2 - left1, 612 + 16) << "two page columns side by side";
  // Joined again: one page column, centred in the whole width.
  const int left = FindPageLeft(*joined, *oracle, 300, 360, top);
  EXPECT_LT(OffShare(*joined, left, top, *oracle, 612, h), 0.01) << left;
  EXPECT_NEAR(left, (1300 - 612) / 2, 2);
}

}  // namespace

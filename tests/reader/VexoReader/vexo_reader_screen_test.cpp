// The reader window on a virtual 96-dpi screen, as scripts/run.sh starts
// it (vxview without -b): menus and tool bar above the page area; a page
// number typed into the tool bar's page box shows that page as pdftoppm
// draws it; the title is the file's name and gains "*" after an edit.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "render/render_test_util.h"
#include "test_support.h"
#include "viewer_wait.h"
#include "vx/vx_dib.h"

namespace {

const char* const kSampleForm = VX_SAMPLE_FORM;  // three Letter pages with fields
const uint32_t kGrey = 0xABABAB;

// Of the pixels inked in either picture, the share off by more than 32
// levels in a channel from the oracle's pixel, plain or under the
// reader's fill highlight (R 204, G 215, B 255); a mostly white page
// would hide a wrong one in the share of all pixels.
double OffShare(const vx_dib& a, int ax, int ay, const vx_dib& b, int by, int w, int h) {
  auto near = [](uint32_t p, uint32_t q, const int* scale) {
    for (int c = 0; c < 3; c++) {
      const int s = 8 * c;
      const int want = (int)((q >> s) & 0xFF) * scale[c] / 255;
      if (abs((int)((p >> s) & 0xFF) - want) > 32) return false;
    }
    return true;
  };
  static const int kPlain[3] = {255, 255, 255}, kHighlight[3] = {255, 215, 204};
  auto white = [](uint32_t p) {
    return (p & 0xFF) >= 240 && ((p >> 8) & 0xFF) >= 240 && ((p >> 16) & 0xFF) >= 240;
  };
  int64_t off = 0, inked = 0;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      const uint32_t p = rendertest::Rgb(a, ax + x, ay + by + y), q = rendertest::Rgb(b, x, by + y);
      if (white(p) && white(q)) continue;
      inked++;
      if (!near(p, q, kPlain) && !near(p, q, kHighlight)) off++;
    }
  return inked ? (double)off / inked : 0;
}

// The window's tool-bar boxes are the white runs of the tool bar's rows;
// the first is the page box. Prints "x y" of its middle.
const char kFindPageBox[] = R"PY(
import subprocess, sys
w, h = 914, 120
raw = subprocess.run(["convert", sys.argv[1], "-crop", "%dx%d+0+0" % (w, h), "rgb:-"],
                     capture_output=True, check=True).stdout
for y in range(20, h):
    x = 0
    while x < w:
        if raw[3 * (y * w + x):3 * (y * w + x) + 3] == b"\xff\xff\xff":
            start = x
            while x < w and raw[3 * (y * w + x):3 * (y * w + x) + 3] == b"\xff\xff\xff":
                x += 1
            if x - start >= 20:
                print(start + 4, y + 3)
                sys.exit(0)
        x += 1
sys.exit("no page box")
)PY";

TEST(VexoReaderScreen, PageBoxShowsTheTypedPageAndTheTitleMarksEdits) {
  VX_REQUIRE_TOOL("xvfb-run");
  VX_REQUIRE_TOOL("xdotool");
  VX_REQUIRE_TOOL("import");
  VX_REQUIRE_TOOL("convert");
  VX_REQUIRE_TOOL("pdftoppm");
  VX_REQUIRE_TOOL("python3");
  VX_REQUIRE_FILE(kSampleForm);
  const std::string dir = vxtest::ScratchDir();
  const std::string form = dir + "/form.pdf";
  std::string data;
  ASSERT_TRUE(vxtest::ReadFile(kSampleForm, &data));
  ASSERT_TRUE(vxtest::WriteFile(form, data));
  ASSERT_TRUE(vxtest::WriteFile(dir + "/find.py", kFindPageBox));
  const std::string supp = dir + "/qt-leaks.supp";
  vxtest::WriteFile(supp, "leak:libdbus-1.so\nleak:libfontconfig.so\nleak:libQt5XcbQpa.so\n");
  const std::string script =
      "cd " + vxtest::ShellQuote(dir) + "\nLSAN_OPTIONS=suppressions=" + supp + " " + VX_VXVIEW +
      std::string(" -z 1 -s 900x700 form.pdf 2>err.txt &\n") +
      "pid=$!\n"
      "win=$(timeout 30 xdotool search --sync --name '^form.pdf$')\n"
      "sleep 1.5; import -window root start.png\n"
      "echo \"title0=$(xdotool getwindowname $win)\"\n"
      "box=$(python3 find.py start.png) || echo nobox\n"
      "xdotool mousemove $box click --repeat 3 1; sleep 0.3\n"
      "xdotool key ctrl+a; xdotool type 3; xdotool key Return; sleep 1.5\n"
      "import -window root page3.png\n"
      // An edit: the first field of the page takes a letter.
      "xdotool mousemove 20 400 click 1; sleep 0.3\n"
      "xdotool key Tab; sleep 0.3; xdotool type x; xdotool key Tab; sleep 1\n"
      "echo \"title1=$(xdotool getwindowname $win)\"\n"
      "import -window root edited.png\n"
      // The file has changed: closing asks first, and Return saves.
      "xdotool key ctrl+q\n"
      "i=0; until [ $(xdotool search --onlyvisible --pid $pid 2>/dev/null | wc -l) -ge 2 ]; do\n"
      "  i=$((i+1)); [ $i -lt 150 ] || break; sleep 0.2; done\n"
      "xdotool key Return\n" +
      std::string(vxtest::kAwaitViewerEnd);
  const std::string path = dir + "/screen.sh";
  vxtest::WriteFile(path, script);
  std::string out;
  ASSERT_EQ(vxtest::RunCommand("env -u QT_QPA_PLATFORM QT_XCB_GL_INTEGRATION=none timeout 120 "
                               "xvfb-run -a -s '-noreset -r -screen 0 1100x900x24 -dpi 96' bash " +
                                   vxtest::ShellQuote(path) + " 2>&1",
                               &out),
            0)
      << out;
  const char* keep = getenv("VX_SCREENSHOT_DIR");
  if (keep && *keep)
    vxtest::RunCommand("mkdir -p " + vxtest::ShellQuote(keep) + " && cd " +
                       vxtest::ShellQuote(dir) + " && for f in start page3 edited; do cp $f.png " +
                       vxtest::ShellQuote(std::string(keep) + "/vexo-reader-") + "$f.png; done");
  std::string errors;
  vxtest::ReadFile(dir + "/err.txt", &errors);
  EXPECT_EQ(out.find("nobox"), std::string::npos) << out;
  EXPECT_NE(out.find("exit=0"), std::string::npos) << out << errors;
  EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;
  EXPECT_NE(out.find("title0=form.pdf\n"), std::string::npos) << out;
  EXPECT_NE(out.find("title1=form.pdf*\n"), std::string::npos) << out;

  // Page 3 at 100 %: below the tool bar the canvas starts grey, the page
  // 8 pixels below its top, centred in the 900 pixels.
  std::unique_ptr<vx_dib> shot = rendertest::ReadPng(dir + "/page3.png");
  std::unique_ptr<vx_dib> oracle = rendertest::OracleRender("pdftoppm", form, 3, 96);
  std::unique_ptr<vx_dib> other = rendertest::OracleRender("pdftoppm", form, 1, 96);
  ASSERT_TRUE(shot && oracle && other);
  ASSERT_EQ(oracle->GetWidth(), 816);
  int top = 0;
  while (top < shot->GetHeight() && rendertest::Rgb(*shot, 10, top) != kGrey) top++;
  ASSERT_LT(top, 150) << "no page area below the tool bar";
  const int left = (900 - 816 - 16) / 2 + 8;
  EXPECT_EQ(rendertest::Rgb(*shot, left - 2, top + 100), kGrey);
  const int band = 0, h = 700 - 8 - 20;
  // The best of a pixel or two around the expected place (the canvas's
  // first grey row may be the frame's edge).
  double best = 1, bestOther = 1;
  for (int dy = -2; dy <= 2; dy++)
    for (int dx = -1; dx <= 1; dx++) {
      best = std::min(best, OffShare(*shot, left + dx, top + 8 + dy, *oracle, band, 816, h));
      bestOther =
          std::min(bestOther, OffShare(*shot, left + dx, top + 8 + dy, *other, band, 816, h));
    }
  // Glyph edges at 96 dpi differ from poppler's by a pixel here and there.
  EXPECT_LT(best, 0.1);
  // Not page 1 (whose heading band and field rows look alike): the
  // comparison tells the pages apart.
  EXPECT_GT(bestOther, 2 * best) << best;
}

}  // namespace

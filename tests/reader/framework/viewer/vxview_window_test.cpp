// The vxview window on a virtual 96-dpi screen: what it shows at 100 %
// against pdftoppm, after PgDn and after "+", its title, closing during a
// long render under the sanitizers, and files it cannot show.
#include <gtest/gtest.h>

#include "viewer_fixture.h"
#include "viewer_wait.h"

using namespace viewfix;

namespace {

// Qt's platform libraries keep a few allocations to the end of the
// process; only those are excused.
std::string SanitizerEnv() {
  const std::string supp = vxtest::ScratchDir() + "/qt-leaks.supp";
  vxtest::WriteFile(supp, "leak:libdbus-1.so\nleak:libfontconfig.so\nleak:libQt5XcbQpa.so\n");
  return "LSAN_OPTIONS=suppressions=" + supp + " ";
}

// The page's right frame line and drop shadow beside it.
const int kEdge = 4;

std::unique_ptr<vx_dib> Shot(const std::string& path) { return rendertest::ReadPng(path); }

// The width of the run of page-coloured (not background) pixels through
// row y of a screenshot, starting at x.
int RunWidth(const vx_dib& shot, int x, int y) {
  int w = 0;
  while (x + w < shot.GetWidth() && rendertest::Rgb(shot, x + w, y) != 0xABABAB) w++;
  return w;
}

TEST(VxViewWindow, ShowsPagesAsPdftoppmDrawsThem) {
  VX_REQUIRE_TOOL("xvfb-run");
  VX_REQUIRE_TOOL("xdotool");
  VX_REQUIRE_TOOL("import");
  VX_REQUIRE_TOOL("pdftoppm");
  // Three pages of 360 × 300 pt: 480 × 400 pixels at 96 dpi.
  const std::string pdf = WritePages("three.pdf", {{360, 300, 0}, {360, 300, 0}, {360, 300, 0}});
  const std::string dir = vxtest::ScratchDir();
  const std::string err = dir + "/vxview-err.txt";
  std::string script = "cd " + vxtest::ShellQuote(dir) + "\n" + SanitizerEnv() +
                       std::string(VX_VXVIEW) + " -b" + std::string(" -s 800x600 -z 1 ") +
                       vxtest::ShellQuote(pdf) + " 2>" + vxtest::ShellQuote(err) +
                       " &\n"
                       "pid=$!\n"
                       "win=$(timeout 30 xdotool search --sync --name 'page 1/3')\n"
                       "sleep 1.5; import -window root shot1.png\n"
                       "xdotool key Next; sleep 1.5; import -window root shot2.png\n"
                       "echo \"title2=$(xdotool getwindowname $win)\"\n"
                       "xdotool key plus; sleep 1.5; import -window root shot3.png\n"
                       "echo \"title3=$(xdotool getwindowname $win)\"\n"
                       "xdotool key alt+Left; sleep 0.5; xdotool key alt+Left; sleep 1\n"
                       "echo \"title4=$(xdotool getwindowname $win)\"\n"
                       "xdotool key alt+Right; sleep 0.5; xdotool key alt+Right; sleep 1\n"
                       "echo \"title5=$(xdotool getwindowname $win)\"\n"
                       "xdotool key ctrl+q\n" +
                       std::string(vxtest::kAwaitViewerEnd);
  std::string out;
  ASSERT_EQ(RunOnScreen(script, &out), 0) << out;
  std::string errors;
  vxtest::ReadFile(err, &errors);
  EXPECT_NE(out.find("exit=0"), std::string::npos) << out << errors;
  EXPECT_EQ(errors.find("ERROR: AddressSanitizer"), std::string::npos) << errors;
  EXPECT_NE(out.find("title2=three.pdf — page 2/3 — 100%"), std::string::npos) << out;
  EXPECT_NE(out.find("title3=three.pdf — page 2/3 — 125%"), std::string::npos) << out;
  // The zoom is a place of its own: Alt+Left twice goes back past it to
  // the page left by PgDn, Alt+Right twice forward again.
  EXPECT_NE(out.find("title4=three.pdf — page 1/3 — 125%"), std::string::npos) << out;
  EXPECT_NE(out.find("title5=three.pdf — page 2/3 — 125%"), std::string::npos) << out;

  // The window stands at the screen's corner; at 100 % the page column
  // (480 + 2 × 8 pixels) is centred in its 800 pixels, the page 8 below
  // the top: after PgDn the next page stands there.
  const vx_rect page(160, 8, 640, 408);
  struct shot_case {
    const char* file;
    int page;
  } shots[] = {{"shot1.png", 1}, {"shot2.png", 2}};
  for (const shot_case& s : shots) {
    SCOPED_TRACE(s.file);
    std::unique_ptr<vx_dib> shot = Shot(dir + "/" + s.file);
    ASSERT_TRUE(shot);
    std::unique_ptr<vx_dib> ours = Crop(*shot, page);
    std::unique_ptr<vx_dib> oracle = rendertest::OracleRender("pdftoppm", pdf, s.page, 96);
    ASSERT_TRUE(ours && oracle);
    EXPECT_LT(rendertest::InkDiffShare(*ours, *oracle), 0.02);
    // Background left of the page; the page itself is 480 wide.
    EXPECT_EQ(rendertest::Rgb(*shot, 150, 100), 0xABABABu);
    // The page, its frame line and drop shadow.
    EXPECT_EQ(RunWidth(*shot, 160, 100), 480 + kEdge);
  }
  // The page's own number of bars tells page 2 from page 1.
  std::unique_ptr<vx_dib> one = Shot(dir + "/shot1.png"), two = Shot(dir + "/shot2.png");
  ASSERT_TRUE(one && two);
  EXPECT_GT(rendertest::InkDiffShare(*Crop(*one, page), *Crop(*two, page)), 0.01);
  // After "+" the page is wider.
  std::unique_ptr<vx_dib> three = Shot(dir + "/shot3.png");
  ASSERT_TRUE(three);
  int left = 0;
  while (left < 800 && rendertest::Rgb(*three, left, 300) == 0xABABAB) left++;
  EXPECT_NEAR(RunWidth(*three, left, 300), 600 + kEdge, 1);
}

TEST(VxViewWindow, ClosingDuringALongRenderIsClean) {
  VX_REQUIRE_TOOL("xvfb-run");
  VX_REQUIRE_TOOL("xdotool");
  const std::string geo = pdfopen::Corpus("009-pdflatex-geotopo/GeoTopo-komprimiert.pdf");
  VX_REQUIRE_FILE(geo);
  const std::string dir = vxtest::ScratchDir();
  const std::string err = dir + "/vxview-long.txt";
  // At 800 % a page takes seconds; the window closes a moment in.
  std::string script = SanitizerEnv() + std::string(VX_VXVIEW) + " -b" +
                       std::string(" -s 1000x700 -z 8 -g 3 ") + vxtest::ShellQuote(geo) + " 2>" +
                       vxtest::ShellQuote(err) +
                       " &\n"
                       "pid=$!\n"
                       "win=$(timeout 30 xdotool search --sync --name 'page 3/')\n"
                       "sleep 0.5; xdotool key ctrl+w\n" +
                       std::string(vxtest::kAwaitViewerEnd);
  std::string out;
  ASSERT_EQ(RunOnScreen(script, &out), 0) << out;
  std::string errors;
  vxtest::ReadFile(err, &errors);
  EXPECT_NE(out.find("exit=0"), std::string::npos) << out << errors;
  EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;
}

TEST(VxViewWindow, FilesItCannotShowEndWithAMessage) {
  const std::string dir = vxtest::ScratchDir();
  const std::string garbage = dir + "/garbage.pdf";
  vxtest::WriteFile(garbage, "this is not a PDF file\n");
  const std::string locked =
      pdfopen::Corpus("005-libreoffice-writer-password/libreoffice-writer-password.pdf");
  VX_REQUIRE_FILE(locked);
  const std::string good = WriteMixed();
  struct bad_case {
    const char* what;
    std::string env, args;
    const char* message;
  } cases[] = {
      {"missing file", "", "/nonexistent/file.pdf", "cannot open /nonexistent/file.pdf"},
      {"not a PDF file", "", vxtest::ShellQuote(garbage), "garbage.pdf: not a PDF file"},
      {"wrong password", "", "-p wrong " + vxtest::ShellQuote(locked), "wrong password"},
      {"no password", "", vxtest::ShellQuote(locked), "needs a password; give it with -p"},
      {"zoom out of range", "", "-z 0 " + vxtest::ShellQuote(good), "usage: vxview"},
      {"page not a number", "", "-g two " + vxtest::ShellQuote(good), "usage: vxview"},
      {"no display", "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ",
       vxtest::ShellQuote(good), "no display"},
  };
  for (const bad_case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string out;
    const int code = vxtest::RunCommand(c.env + SanitizerEnv() + std::string(VX_VXVIEW) + " -b" +
                                            std::string(" ") + c.args + " 2>&1",
                                        &out);
    EXPECT_EQ(code, 1) << out;
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
  }
}

}  // namespace

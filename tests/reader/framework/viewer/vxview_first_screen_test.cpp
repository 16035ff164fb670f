// vxview's first screen on a virtual 96-dpi X display: drawn before the
// reader window exists, it must show the pages exactly where and as the
// reader window's page view then shows them, go once that window's own
// first screen is up (or the window's program ends), and stay out of the
// way wherever it cannot match the window. A stand-in for the reader
// window's program (a script beside a copy of vxview) holds the first
// screen up on its own.
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "viewer_fixture.h"

using namespace viewfix;

namespace {

const unsigned kCanvasGrey = 0xABABAB, kWindowColour = 0xEFEFEF;

std::string Q(const std::string& s) { return vxtest::ShellQuote(s); }

// Qt's platform libraries keep a few allocations to the end of the
// process; only those are excused.
std::string SanitizerEnv(const std::string& dir) {
  vxtest::WriteFile(dir + "/qt-leaks.supp",
                    "leak:libdbus-1.so\nleak:libfontconfig.so\nleak:libQt5XcbQpa.so\n");
  return "export LSAN_OPTIONS=suppressions=" + Q(dir + "/qt-leaks.supp") + "\n";
}

// A folder with a copy of vxview and, beside it, a stand-in for the reader
// window's program running `body` (a shell script: its arguments and the
// hand-over descriptor are written to args.txt first).
std::string StandIn(const std::string& name, const std::string& body) {
  const std::string dir = vxtest::ScratchDir() + "/" + name;
  vxtest::RunCommand("rm -rf " + Q(dir) + " && mkdir -p " + Q(dir) + " && cp " + VX_VXVIEW + " " +
                     Q(dir + "/vxview"));
  vxtest::WriteFile(dir + "/vxview-reader", "#!/bin/sh\necho \"args=$*\" > " +
                                                Q(dir + "/args.txt") +
                                                "\necho \"fd=${VXVIEW_SHOWN_FD:-none}\" >> " +
                                                Q(dir + "/args.txt") + "\n" + body + "\n");
  vxtest::RunCommand("chmod +x " + Q(dir + "/vxview-reader"));
  return dir;
}

// Shell functions for the scripts: `shown` prints the titles of the
// windows shown on the screen (mapped and viewable), one a line;
// `wait_for` waits (at most 30 s) until its shell condition holds, so
// that no step depends on how fast a loaded machine is.
const char kShell[] = R"SH(shown() {
  for w in $(xwininfo -root -children | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p'); do
    i=$(xwininfo -id $w 2>/dev/null) || continue
    case "$i" in *IsViewable*)
      echo "$i" | sed -n 's/^xwininfo: Window id: 0x[0-9a-f]* "\(.*\)"$/\1/p';; esac
  done
}
wait_for() {
  n=0
  until eval "$1"; do
    [ $n -ge 300 ] && return 0
    sleep 0.1; n=$((n + 1))
  done
}
)SH";

// A shell line printing "<label>=<titles of the windows shown, joined by |>".
std::string ListWindows(const std::string& label) {
  return "echo \"" + label + "=$(shown | tr '\\n' '|')\"\n";
}

// Waits until the stand-in beside vxview in `stand` has started, that is
// until vxview has become it.
std::string WaitForStandIn(const std::string& stand) {
  return "wait_for \"[ -e " + Q(stand + "/args.txt") + " ]\"\n";
}

std::string Value(const std::string& out, const std::string& key) {
  const size_t at = out.find(key + "=");
  if (at == std::string::npos) return "(none)";
  const size_t end = out.find('\n', at);
  return out.substr(at + key.size() + 1, end - at - key.size() - 1);
}

// The first row (from the top) at column x whose colour is `colour`.
int FirstRowOf(const vx_dib& shot, int x, unsigned colour) {
  for (int y = 0; y < shot.GetHeight(); y++)
    if (rendertest::Rgb(shot, x, y) == colour) return y;
  return -1;
}

TEST(VxViewFirstScreen, StandsWhereAndAsTheReaderWindowDrawsThePages) {
  VX_REQUIRE_TOOL("xvfb-run");
  VX_REQUIRE_TOOL("import");
  VX_REQUIRE_TOOL("xwininfo");
  // Page n has n bars; the landscape pages leave room for the next page
  // at fit width.
  const std::string three =
      WritePages("first-three.pdf", {{360, 300, 0}, {360, 300, 0}, {360, 300, 0}});
  const std::string wide = WritePages("first-wide.pdf", {{792, 300, 0}, {792, 300, 0}});
  const struct {
    const char* name;
    std::string file;
    const char* options;
    bool bare;
  } cases[] = {
      {"actual size", three, "-z 1 -s 800x600", false},
      {"fit width, bare", three, "-b -s 700x500", true},
      {"page 2", three, "-g 2 -z 1.5 -s 800x600", false},
      {"two pages in sight", wide, "-s 600x600", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = vxtest::ScratchDir() + "/first-screen";
    // The stand-in holds the first screen up until the script has looked
    // (a fixed time ran out first on a loaded machine), a minute at most.
    const std::string stand =
        StandIn("stand", "i=0; while [ ! -e " + Q(dir + "/go") +
                             " ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i+1)); done");
    vxtest::RunCommand("rm -rf " + Q(dir) + " && mkdir -p " + Q(dir + "/cache"));
    const std::string args = std::string(" ") + c.options + " " + Q(c.file);
    const std::string script = kShell + std::string("cd ") + Q(dir) + "\n" + SanitizerEnv(dir) +
                               "export XDG_CACHE_HOME=" + Q(dir + "/cache") + "\n" +
                               // The reader window first, so that it records where its view is.
                               VX_VXVIEW + args +
                               " 2>err1.txt & pid=$!\n"
                               // Up once the first screen has made way for it.
                               "wait_for 'shown | grep -q . && ! shown | grep -q opening'\n"
                               "import -window root late.png\n" +
                               ListWindows("late") + "kill $pid; wait $pid\n" +
                               // Then the first screen alone, held up by the stand-in.
                               Q(stand + "/vxview") + args + " 2>err2.txt & pid=$!\n" +
                               WaitForStandIn(stand) + "import -window root early.png\n" +
                               ListWindows("early") + "touch go; wait $pid; echo \"code=$?\"\n" +
                               ListWindows("after") + "cat cache/lumivo/vxview-window\n";
    std::string out;
    ASSERT_EQ(RunOnScreen(script, &out), 0) << out;
    const std::string name = c.file.substr(c.file.rfind('/') + 1);
    EXPECT_EQ(Value(out, "early"), name + " — opening|") << out;
    // The reader window's own title has no "opening"; the first screen has
    // gone once the stand-in ended.
    EXPECT_EQ(Value(out, "late").find("opening"), std::string::npos) << out;
    EXPECT_EQ(Value(out, "after"), "") << out;
    EXPECT_EQ(Value(out, "code"), "0") << out;
    // Where the reader window put its page view.
    int left = -1, top = -1, extraW = 0, extraH = 0, viewW = 0, viewH = 0;
    const std::string record = c.bare ? "bare " : "full ";
    const size_t at = out.find("\n" + record);
    ASSERT_NE(at, std::string::npos) << out;
    ASSERT_EQ(sscanf(out.c_str() + at + 1 + record.size(), "%d %d %d %d %d %d", &left, &top,
                     &extraW, &extraH, &viewW, &viewH),
              6);
    int areaW = 0, areaH = 0;
    sscanf(strstr(c.options, "-s ") + 3, "%dx%d", &areaW, &areaH);
    std::unique_ptr<vx_dib> early = rendertest::ReadPng(dir + "/early.png");
    std::unique_ptr<vx_dib> late = rendertest::ReadPng(dir + "/late.png");
    ASSERT_TRUE(early && late);
    // The page view's pixels are the same in both; around it the first
    // screen has the window's colour.
    const vx_rect view(left, top, left + areaW + viewW, top + areaH + viewH);
    std::unique_ptr<vx_dib> a = Crop(*early, view), b = Crop(*late, view);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(FirstDifferingRgbRow(*a, *b), -1);
    EXPECT_EQ(rendertest::Rgb(*early, left + 2, top + 2), kCanvasGrey);
    EXPECT_EQ(rendertest::Rgb(*early, areaW + extraW - 2, 2), kWindowColour);
    EXPECT_NE(rendertest::Rgb(*early, areaW + extraW + 2, 2), kWindowColour);
  }
}

TEST(VxViewFirstScreen, GoesWhenTheReaderWindowSaysItIsUpOrEnds) {
  VX_REQUIRE_TOOL("xvfb-run");
  VX_REQUIRE_TOOL("xwininfo");
  const std::string three =
      WritePages("first-three.pdf", {{360, 300, 0}, {360, 300, 0}, {360, 300, 0}});
  const struct {
    const char* name;
    const char* body;
    const char* code;
    // Shell condition awaited before looking: the first screen gone, or
    // nothing.
    const char* settle;
    bool standsWhileItRuns;
  } cases[] = {
      // Says so through the descriptor (kept open, as the reader window
      // keeps it), and goes on running.
      {"told", "printf 1 >&$VXVIEW_SHOWN_FD; sleep 3", "0", "! shown | grep -q opening", false},
      // Ends at once, its status vxview's.
      {"ended", "exit 3", "3", "! shown | grep -q opening", false},
      // Neither: the first screen stands until it ends.
      {"silent", "sleep 2", "0", "true", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string stand = StandIn("stand-" + std::string(c.name), c.body);
    const std::string script = kShell + Q(stand + "/vxview") + " -s 500x400 " + Q(three) +
                               " & pid=$!\n" + WaitForStandIn(stand) + "wait_for '" + c.settle +
                               "'\n" + ListWindows("during") +
                               "kill -0 $pid 2>/dev/null && echo running=yes\n"
                               "wait $pid; echo \"code=$?\"\n" +
                               ListWindows("after");
    std::string out;
    ASSERT_EQ(RunOnScreen(script, &out), 0) << out;
    EXPECT_EQ(Value(out, "during") != "", c.standsWhileItRuns) << out;
    // The first screen went (or stood) while the stand-in still ran.
    if (c.standsWhileItRuns || strcmp(c.code, "0") == 0) {
      EXPECT_EQ(Value(out, "running"), "yes") << out;
    }
    EXPECT_EQ(Value(out, "after"), "") << out;
    EXPECT_EQ(Value(out, "code"), c.code) << out;
    std::string args;
    vxtest::ReadFile(stand + "/args.txt", &args);
    EXPECT_NE(args.find("args=-s 500x400 " + three), std::string::npos) << args;
    EXPECT_EQ(args.find("fd=none"), std::string::npos) << args;
  }
}

TEST(VxViewFirstScreen, LeftOutWhereItCannotMatchTheWindow) {
  VX_REQUIRE_TOOL("xvfb-run");
  VX_REQUIRE_TOOL("xwininfo");
  const std::string three =
      WritePages("first-three.pdf", {{360, 300, 0}, {360, 300, 0}, {360, 300, 0}});
  const std::string missing = vxtest::ScratchDir() + "/no-such.pdf";
  const struct {
    const char* name;
    const char* env;
    std::string args;
  } cases[] = {
      {"another platform", "QT_QPA_PLATFORM=offscreen", three},
      {"turned off", "VXVIEW_FIRST_SCREEN=0", three},
      {"scaled screen", "QT_SCALE_FACTOR=2", three},
      {"signatures verified", "", "-V " + three},
      {"timing inside the window", "", "-C 2 " + three},
      {"help", "", "--help"},
      {"a bad zoom", "", "-z abc " + three},
      {"a missing file", "", missing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string stand = StandIn("stand-left-out", "sleep 1.5");
    const std::string script = kShell + std::string("export ") + (c.env[0] ? c.env : "NOTHING=1") +
                               "\n" + Q(stand + "/vxview") + " " + c.args + " & pid=$!\n" +
                               WaitForStandIn(stand) + ListWindows("during") +
                               "wait $pid; echo \"code=$?\"\n";
    std::string out;
    ASSERT_EQ(RunOnScreen(script, &out), 0) << out;
    EXPECT_EQ(Value(out, "during"), "") << out;
    EXPECT_EQ(Value(out, "code"), "0") << out;
    std::string args;
    vxtest::ReadFile(stand + "/args.txt", &args);
    // The reader window's program has the arguments unchanged.
    EXPECT_NE(args.find("args=" + c.args + "\n"), std::string::npos) << args;
    EXPECT_NE(args.find("fd=none"), std::string::npos) << args;
  }
}

TEST(VxViewFirstScreen, QuitsOnceShownAndTellsAClampedPageOnce) {
  VX_REQUIRE_TOOL("xvfb-run");
  const std::string three =
      WritePages("first-three.pdf", {{360, 300, 0}, {360, 300, 0}, {360, 300, 0}});
  // -q: the first screen is the whole run.
  const std::string quit = StandIn("stand-quit", "exit 5");
  std::string out;
  ASSERT_EQ(
      RunOnScreen(Q(quit + "/vxview") + " -q -s 500x400 " + Q(three) + " 2>&1; echo \"code=$?\"\n",
                  &out),
      0);
  EXPECT_EQ(Value(out, "code"), "0") << out;
  EXPECT_NE(access((quit + "/args.txt").c_str(), F_OK), 0);
  // A page past the end: said once, and the reader window gets the page
  // shown.
  const std::string clamp = StandIn("stand-clamp", "exit 0");
  ASSERT_EQ(RunOnScreen(Q(clamp + "/vxview") + " -g 99 -s 500x400 " + Q(three) + " 2>" +
                            Q(clamp + "/err.txt") + "; echo \"code=$?\"; cat " +
                            Q(clamp + "/err.txt") + "\n",
                        &out),
            0);
  EXPECT_EQ(Value(out, "code"), "0") << out;
  const std::string said =
      "vxview: page 99 is out of range (the file has 3 pages); showing page 3\n";
  EXPECT_NE(out.find(said), std::string::npos) << out;
  EXPECT_EQ(out.find(said), out.rfind(said)) << out;
  std::string args;
  vxtest::ReadFile(clamp + "/args.txt", &args);
  EXPECT_NE(args.find("args=-g 3 -s 500x400 " + three + "\n"), std::string::npos) << args;
}

TEST(VxViewFirstScreen, ReadsTheWindowsRecordAndIgnoresABadOne) {
  VX_REQUIRE_TOOL("xvfb-run");
  VX_REQUIRE_TOOL("import");
  const std::string three =
      WritePages("first-three.pdf", {{360, 300, 0}, {360, 300, 0}, {360, 300, 0}});
  // Where the page view's grey starts at column 5 of the first screen.
  const int usual = 64;
  const struct {
    const char* name;
    const char* record;  // null: no file
    int top;
  } cases[] = {
      {"none", nullptr, usual},
      {"recorded", "full 0 100 14 71 0 7\nbare 0 0 14 14 0 0\n", 100},
      {"the other one only", "bare 0 30 14 14 0 0\n", usual},
      {"garbage", "full x y\n", usual},
      {"out of range", "full 0 5000 14 71 0 7\n", usual},
      {"trailing words", "full 0 100 14 71 0 7 more\n", usual},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string stand = StandIn("stand-record", "sleep 2");
    const std::string cache = vxtest::ScratchDir() + "/record-cache";
    vxtest::RunCommand("rm -rf " + Q(cache) + " && mkdir -p " + Q(cache + "/lumivo"));
    if (c.record) vxtest::WriteFile(cache + "/lumivo/vxview-window", c.record);
    const std::string shot = vxtest::ScratchDir() + "/record.png";
    std::string out;
    ASSERT_EQ(
        RunOnScreen(kShell + std::string("XDG_CACHE_HOME=") + Q(cache) + " " +
                        Q(stand + "/vxview") + " -z 1 -s 500x400 " + Q(three) + " & pid=$!\n" +
                        WaitForStandIn(stand) + "import -window root " + Q(shot) + "; wait $pid\n",
                    &out),
        0)
        << out;
    std::unique_ptr<vx_dib> early = rendertest::ReadPng(shot);
    ASSERT_TRUE(early);
    EXPECT_EQ(FirstRowOf(*early, 5, kCanvasGrey), c.top);
  }
}

}  // namespace

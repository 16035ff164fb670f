// Whole strokes: vxink beside ImageMagick's round-capped polyline, the
// eraser, and random tracks (run under the sanitizers in the Test build).
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>

#include <random>
#include <string>
#include <vector>

#include "ink_test_util.h"
#include "test_support.h"
#include "vx/vxg_ink.h"

using inktest::MakeNibPaint;
using inktest::Pt;

namespace {

std::string Q(const std::string& s) { return vxtest::ShellQuote(s); }

struct XY {
  float x, y;
};

// Writes a constant-pressure track of the polyline.
std::string Track(const std::vector<XY>& pts, float pressure = 1) {
  std::string t;
  for (size_t i = 0; i < pts.size(); i++) {
    // The first test wins, so a single point gets 4 and no 10. Four points give 4, 2, 2, 10.
    // Comparing i + 1 with the size avoids subtracting from an unsigned zero.
    int flags = i == 0 ? 4 : i + 1 == pts.size() ? 10 : 2;
    char line[80];
    snprintf(line, sizeof line, "%d %g %g %g\n", flags, pts[i].x, pts[i].y, pressure);
    t += line;
  }
  return t;
}

// Pixels of `a` (black/white) outside `b` dilated by one pixel.
long Outside(const std::string& dir, const std::string& a, const std::string& b) {
  std::string dil = dir + "/dil.png", both = dir + "/both.png", out;
  if (vxtest::RunCommand("convert " + Q(b) + " -morphology Dilate Disk:1 " + Q(dil)) != 0)
    return -1;
  // Darken takes the smaller value of the two images, so a white pixel of `a` that lies outside
  // the grown `b` turns black here and then differs from `a`.
  if (vxtest::RunCommand("convert " + Q(a) + " " + Q(dil) + " -compose Darken -composite " +
                         Q(both)) != 0)
    return -1;
  // compare writes its pixel count to stderr, so that stream is captured. Its exit status is
  // nonzero for images that merely differ, hence the number is what gets read.
  vxtest::RunCommand("compare -metric AE " + Q(a) + " " + Q(both) + " null: 2>&1", &out);
  return atol(out.c_str());
}

// Counts the white pixels of a black/white image: the mean is their share of the area, so mean
// times width times height is their number, and the 0.5 rounds it.
long Count(const std::string& png) {
  std::string out;
  vxtest::RunCommand("convert " + Q(png) + " -format '%[fx:int(mean*w*h+0.5)]' info:", &out);
  return atol(out.c_str());
}

}  // namespace

TEST(InkReplay, ConstantPressureMatchesARoundCappedPolyline) {
#ifndef VX_VXINK
  FAIL() << "built without vxink";
#else
  if (!vxtest::RequireTool("convert") || !vxtest::RequireTool("compare")) return;
  std::string dir = vxtest::ScratchDir();
  struct Case {
    const char* what;
    int diameter;
    std::vector<XY> pts;
  } cases[] = {
      {"a zigzag at 9", 9, {{20, 20}, {120, 40}, {60, 110}, {180, 130}}},
      {"a slow curve at 15", 15, {}},
      {"a short dash at 5", 5, {{50, 50}, {58, 52}}},
  };
  // Fills the empty second case with 61 points at angles 0 to 3 radians, from (170, 80) round to
  // about (30.7, 87.1), which keeps the 15-pixel nib inside 220x170.
  for (int i = 0; i <= 60; i++) {
    float a = i * 0.05f;
    cases[1].pts.push_back({100 + 70 * cosf(a), 80 + 50 * sinf(a)});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(vxtest::WriteFile(dir + "/track.txt", Track(c.pts)));
    std::string ours = dir + "/ours.png";
    ASSERT_EQ(0, vxtest::RunCommand(std::string(VX_VXINK) + " --width 220 --height 170 --size " +
                                    std::to_string(c.diameter) + " --filter 4 " +
                                    Q(dir + "/track.txt") + " " + Q(ours) + " 2>&1"));
    // Our points are pixel indices (their centres); ImageMagick's
    // coordinates put pixel centres on the integers as well.
    std::string poly;
    for (const XY& p : c.pts) poly += " " + std::to_string(p.x) + "," + std::to_string(p.y);
    std::string theirs = dir + "/theirs.png";
    ASSERT_EQ(0, vxtest::RunCommand(
                     "convert -size 220x170 xc:none -fill none -stroke black -strokewidth " +
                     std::to_string(c.diameter) +
                     " -draw 'stroke-linecap round stroke-linejoin round polyline" + poly + "' " +
                     Q(theirs)));
    std::string ob = dir + "/ours_b.png", tb = dir + "/theirs_b.png";
    // Outside and Count work on pure black and white, so the coverage alone is kept and cut at
    // half; colour and soft edges drop out.
    for (auto& pair : {std::make_pair(ours, ob), std::make_pair(theirs, tb)})
      ASSERT_EQ(0, vxtest::RunCommand("convert " + Q(pair.first) +
                                      " -alpha extract -threshold 50% " + Q(pair.second)));
    // Two blank images would pass both checks below. The smallest stroke, 8.2 pixels long and 5
    // wide with round ends, covers about 61 pixels.
    EXPECT_GT(Count(ob), 30);
    // Both directions are needed: a stroke that is too thin or too short still lies wholly inside
    // the other one.
    EXPECT_EQ(0, Outside(dir, ob, tb)) << "ours outside theirs";
    EXPECT_EQ(0, Outside(dir, tb, ob)) << "theirs outside ours";
  }
#endif
}

TEST(InkReplay, EraserLeavesNoAlphaUnderItsTrack) {
#ifndef VX_VXINK
  FAIL() << "built without vxink";
#else
  if (!vxtest::RequireTool("convert")) return;
  std::string dir = vxtest::ScratchDir();
  std::vector<XY> pts = {{20, 30}, {80, 30}, {140, 60}};
  ASSERT_TRUE(vxtest::WriteFile(dir + "/track.txt", Track(pts)));
  std::string out = dir + "/erased.png";
  ASSERT_EQ(0, vxtest::RunCommand(std::string(VX_VXINK) +
                                  " --width 160 --height 90 --size 11 --eraser --fill FF2040C0 " +
                                  Q(dir + "/track.txt") + " " + Q(out) + " 2>&1"));
  auto alpha = [&](int x, int y) {
    std::string v;
    vxtest::RunCommand("convert " + Q(out) + " -format '%[fx:int(255*p{" + std::to_string(x) + "," +
                           std::to_string(y) + "}.a+0.5)]' info:",
                       &v);
    return atoi(v.c_str());
  };
  // The three track points and the midpoints of both segments, so a gap between points would show
  // too.
  for (const XY& p : {XY{20, 30}, XY{50, 30}, XY{80, 30}, XY{110, 45}, XY{140, 60}})
    EXPECT_EQ(0, alpha((int)p.x, (int)p.y)) << p.x << "," << p.y;
  // Both pixels lie far beyond the nib's radius of 5.5 and keep the fill's alpha of FF. They also
  // show that the zeros above came from a real image, since atoi gives 0 for text without a
  // number.
  EXPECT_EQ(255, alpha(80, 80));
  EXPECT_EQ(255, alpha(5, 5));
#endif
}

TEST(InkReplay, BadTracksAndArguments) {
#ifndef VX_VXINK
  FAIL() << "built without vxink";
#else
  std::string dir = vxtest::ScratchDir();
  std::string vxink = VX_VXINK;
  ASSERT_TRUE(vxtest::WriteFile(dir + "/track.txt", "4 1 1 1\nnonsense\n2 5 5 1\n"));
  std::string out;
  // Status 2 stands for a command line that is turned down, 1 for one that is accepted but whose
  // work fails.
  EXPECT_EQ(2, vxtest::RunCommand(vxink + " 2>&1", &out));
  EXPECT_EQ(2, vxtest::RunCommand(vxink + " --size 0 " + Q(dir + "/track.txt") + " x.png 2>&1"));
  EXPECT_EQ(1, vxtest::RunCommand(vxink + " " + Q(dir + "/none.txt") + " " + Q(dir + "/o.png") +
                                  " 2>&1"));
  EXPECT_EQ(1, vxtest::RunCommand(vxink + " --size 100000 " + Q(dir + "/track.txt") + " " +
                                  Q(dir + "/o.png") + " 2>&1"));
  EXPECT_EQ(0, vxtest::RunCommand(
                   vxink + " " + Q(dir + "/track.txt") + " " + Q(dir + "/o.png") + " 2>&1", &out));
  EXPECT_NE(std::string::npos, out.find("1 unreadable lines skipped"));
#endif
}

// Random pen input, including points far outside the layer, pressures
// outside 0..1, repeated points and stray flags, through pen and eraser
// with and without simulated pressure.
TEST(InkReplay, RandomTracksRunClean) {
  std::mt19937 rng(91);
  std::uniform_real_distribution<float> pos(-60, 260), pr(-0.2f, 1.3f), unit(0, 1);
  const int flags[] = {2, 2, 2, 2, 4, 8, 10, 0, 6};
  // Format, tool, filter and size range depend on the round modulo 6, 4, 2 and 3, so the
  // combinations repeat after 12 rounds and 24 rounds run each of them twice with different random
  // input.
  for (int round = 0; round < 24; round++) {
    vxg_paint_mgr mgr;
    vx_dib layer;
    VX_DibFormat formats[] = {VX_DIB_Argb,     VX_DIB_Rgb,   VX_DIB_RgbAlpha,
                              VX_DIB_8bppMask, VX_DIB_Rgb32, VX_DIB_Cmyk};
    ASSERT_TRUE(layer.Create(200, 120, formats[round % 6]));
    layer.Clear(0x80FFFFFF);
    int size = 1 + (int)(unit(rng) * (round % 3 == 0 ? 3 : 40));
    vxg_paint* paint =
        MakeNibPaint(mgr, &layer, size, round % 4 == 3 ? vxg_paint::Eraser : vxg_paint::Pen);
    if (round % 2) paint->AddPathFilter(0);
    float x = 100, y = 60;
    for (int i = 0; i < 300; i++) {
      // About one point in ten jumps anywhere in the range, giving long segments; the others drift
      // by at most 10 pixels on either axis.
      if (unit(rng) < 0.1f) {
        x = pos(rng);
        y = pos(rng);
      } else {
        x += (unit(rng) - 0.5f) * 20;
        y += (unit(rng) - 0.5f) * 20;
      }
      ASSERT_EQ(1, paint->Prepare());
      paint->GetInkPath()->AddPoint(Pt(flags[rng() % 9], x, y, pr(rng)));
      ASSERT_EQ(3, paint->Render(nullptr));
    }
    // The layer is declared after the manager and so is destroyed first; detaching it keeps the
    // canvas from holding a dead pointer.
    mgr.GetCanvas()->AttachLayer(nullptr);
  }
}

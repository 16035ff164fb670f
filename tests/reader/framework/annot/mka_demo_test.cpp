// The demo's file checked by the outside tools: qpdf's structure check,
// mutool's view of every appearance stream, pdftoppm's pixels against
// ours, and a second write that adds no object.
#include <gtest/gtest.h>
#include <json/json.h>

#include <set>
#include <sstream>
#include <string>

#include "ppm_page.h"
#include "test_support.h"

namespace {

// Runs the demo program as a separate process and judges the PDF it writes only through other
// programs and pixel comparison. qpdf's JSON leads from the page to its annotations and on to
// their appearance streams and rectangles; mutool then prints each stream, and the rectangles pick
// the areas where two renderings are compared. The object list read at the start is kept and
// compared with that of a rewritten copy at the end. A second test feeds the demo a broken file
// and checks that nothing on disk changes.
std::string Q(const std::string& s) { return vxtest::ShellQuote(s); }

// Element 1 of qpdf's array is the map of objects, keyed like "obj:3 0 R"; element 0 is its
// header. Output that does not parse gives a null value, in which every lookup finds null, so the
// caller fails at its first size check.
Json::Value QpdfObjects(const std::string& path) {
  std::string text;
  vxtest::RunCommand("qpdf --json --json-key=qpdf " + Q(path) + " 2>/dev/null", &text);
  Json::Value root;
  Json::CharReaderBuilder builder;
  std::string errors;
  std::istringstream in(text);
  if (!Json::parseFromStream(builder, in, &root, &errors)) return Json::Value();
  return root["qpdf"][1];
}

using ppmpage::ppm;

TEST(MkaDemo, OutsideToolsAgree) {
  VX_REQUIRE_TOOL("qpdf");
  VX_REQUIRE_TOOL("mutool");
  VX_REQUIRE_TOOL("pdftoppm");
  std::string dir = vxtest::ScratchDir() + "/mka";
  ASSERT_EQ(vxtest::RunCommand("mkdir -p " + Q(dir)), 0);
  std::string out = dir + "/out.pdf", again = dir + "/again.pdf", report;
  ASSERT_EQ(vxtest::RunCommand(std::string(VX_MKA_DEMO) + " " + Q(out) + " 2>&1", &report), 0)
      << report;
  ASSERT_EQ(vxtest::RunCommand("qpdf --check " + Q(out) + " 2>&1", &report), 0) << report;

  Json::Value objects = QpdfObjects(out);
  const Json::Value& annots = objects["obj:3 0 R"]["value"]["/Annots"];
  ASSERT_EQ(annots.size(), 17u);
  std::vector<std::string> streams;
  std::vector<Json::Value> rects;
  for (const Json::Value& ref : annots) {
    const Json::Value& annot = objects["obj:" + ref.asString()]["value"];
    rects.push_back(annot["/Rect"]);
    const Json::Value& n = annot["/AP"]["/N"];
    // qpdf writes an indirect reference as a string such as "12 0 R". Anything else here is a
    // dictionary of states held in the annotation itself.
    if (n.isString()) {
      streams.push_back(n.asString());
    } else {
      // The state case: both states are streams; the annotation shows On.
      EXPECT_EQ(annot["/AS"].asString(), "/On");
      streams.push_back(n["/On"].asString());
      streams.push_back(n["/Off"].asString());
    }
  }
  // Sixteen annotations with one stream each and one with the two states On and Off: 16 + 2 = 18.
  ASSERT_EQ(streams.size(), 18u);
  for (const std::string& ref : streams) {
    std::string shown;
    // mutool takes the bare object number: "12 0 R" becomes "12".
    std::string num = ref.substr(0, ref.find(' '));
    ASSERT_EQ(vxtest::RunCommand("mutool show " + Q(out) + " " + num + " 2>&1", &shown), 0);
    for (const char* part :
         {"/Type /XObject", "/Subtype /Form", "/FormType 1", "/BBox [", "/Matrix [", "/ProcSet [",
          "/Type /ExtGState", "/CA 1", "/ca 1", "/AIS false"})
      EXPECT_NE(shown.find(part), std::string::npos) << ref << " lacks " << part << "\n" << shown;
  }

  // Our pixels against pdftoppm's in every annotation's box, both ways: a
  // pixel differs when a channel is off by more than anti-aliasing does.
  ASSERT_EQ(vxtest::RunCommand(std::string(VX_VXRENDER) + " -r 72 -F ppm " + Q(out) + " " +
                                   Q(dir + "/ours") + " 2>&1",
                               &report),
            0)
      << report;
  // At 72 dpi a pixel is one point, so the annotation rectangles below serve directly as pixel
  // positions.
  ASSERT_EQ(vxtest::RunCommand("pdftoppm -r 72 " + Q(out) + " " + Q(dir + "/theirs")), 0);
  ppm ours, theirs;
  ASSERT_TRUE(ours.Read(dir + "/ours-1.ppm"));
  ASSERT_TRUE(theirs.Read(dir + "/theirs-1.ppm"));
  ASSERT_EQ(ours.width, theirs.width);
  ASSERT_EQ(ours.height, theirs.height);
  for (const Json::Value& rect : rects) {
    int left = rect[0].asInt(), bottom = rect[1].asInt(), right = rect[2].asInt(),
        top = rect[3].asInt();
    int differ = 0, ink_ours = 0, ink_theirs = 0, total = 0;
    // PDF counts y upwards and the image counts rows downwards. With a height of 792, a box from y
    // 100 to 150 covers rows 642 to 691.
    for (int y = ours.height - top; y < ours.height - bottom; y++) {
      for (int x = left; x < right; x++) {
        const unsigned char *a = ours.At(x, y), *b = theirs.At(x, y);
        int worst = 0;
        for (int k = 0; k < 3; k++) worst = std::max(worst, std::abs(a[k] - b[k]));
        differ += worst > 96;
        // White sums to 765; a pixel below 600 counts as ink. The ink counts keep two blank boxes
        // from passing as equal.
        ink_ours += a[0] + a[1] + a[2] < 600;
        ink_theirs += b[0] + b[1] + b[2] < 600;
        total++;
      }
    }
    EXPECT_GT(ink_ours, 40) << rect.toStyledString();
    EXPECT_GT(ink_theirs, 40) << rect.toStyledString();
    // At most one pixel in a hundred may differ: a box of 5000 pixels allows 50.
    EXPECT_LE(differ * 100, total) << rect.toStyledString();
  }

  // Writing every appearance again rewrites the streams in place.
  ASSERT_EQ(vxtest::RunCommand(
                std::string(VX_MKA_DEMO) + " -r " + Q(out) + " " + Q(again) + " 2>&1", &report),
            0)
      << report;
  ASSERT_EQ(vxtest::RunCommand("qpdf --check " + Q(again) + " 2>&1", &report), 0) << report;
  std::set<std::string> before, after;
  for (const std::string& key : objects.getMemberNames()) before.insert(key);
  for (const std::string& key : QpdfObjects(again).getMemberNames()) after.insert(key);
  // Compares object numbers only, not contents: a new stream or a dropped one would show as a
  // differing key.
  EXPECT_EQ(before, after);
}

TEST(MkaDemo, BadInputIsReported) {
  std::string dir = vxtest::ScratchDir() + "/mka_bad";
  ASSERT_EQ(vxtest::RunCommand("mkdir -p " + Q(dir)), 0);
  std::string junk = dir + "/junk.pdf", out = dir + "/out.pdf", report;
  vxtest::WriteFile(junk, "not a pdf at all");
  // The output exists beforehand, so a failing run that truncated or replaced it would be noticed.
  vxtest::WriteFile(out, "keep");
  EXPECT_EQ(vxtest::RunCommand(std::string(VX_MKA_DEMO) + " -r " + Q(junk) + " " + Q(out) + " 2>&1",
                               &report),
            1)
      << report;
  EXPECT_NE(report.find("not a usable PDF file"), std::string::npos) << report;
  std::string kept;
  ASSERT_TRUE(vxtest::ReadFile(out, &kept));
  EXPECT_EQ(kept, "keep");
  ASSERT_TRUE(vxtest::ReadFile(junk, &kept));
  EXPECT_EQ(kept, "not a pdf at all");
}

}  // namespace

// The path builders' exact lines and boxes.
#include "framework/annot/rf_apgenerator.h"

#include <gtest/gtest.h>
#include <math.h>

#include <string>
#include <vector>

namespace {

// Pins down the text that the path builders produce, one operator per line with three decimals,
// and the box each returns. The tests call a builder with round figures, split its string with
// Lines and compare single lines, whole paths or just their number, while ExpectBox checks the
// rectangle. One string is reused from call to call, which works because the builders replace its
// content. Several arguments are also results: direction vectors, corner radii and bump counts
// come back changed, so the tests set them anew where the value matters. For clouds, whose curves
// are not spelled out, ExpectInside checks the path against the returned box.
std::vector<std::string> Lines(const vx_string& ap) {
  std::vector<std::string> out;
  std::string s = ap.c_str(), cur;
  for (char c : s) {
    if (c == '\n') {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  EXPECT_TRUE(cur.empty()) << "every line ends with a line feed";
  return out;
}

// The order is left, right, bottom, top, as in the pdf_rect constructor and unlike a PDF /Rect
// array.
void ExpectBox(const pdf_rect& got, float l, float r, float b, float t) {
  EXPECT_NEAR(got.left, l, 0.001);
  EXPECT_NEAR(got.right, r, 0.001);
  EXPECT_NEAR(got.bottom, b, 0.001);
  EXPECT_NEAR(got.top, t, 0.001);
}

TEST(APGenerator, EllipseAndRectangles) {
  // Old text must be gone after the call; the line count below would catch it.
  vx_string ap = "left over";
  pdf_rect box = CMKA_APGenerator::CreateAppearanceStream_Ellipse(ap, pdf_rect(0, 100, 0, 50), 0);
  std::vector<std::string> lines = Lines(ap);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "0.000 25.000 m");
  // A quarter ellipse as one curve, with controls at 0.5523 of the radius: 50 - 27.614 = 22.386
  // across and 25 + 13.807 = 38.807 up.
  EXPECT_EQ(lines[1], "0.000 38.807 22.386 50.000 50.000 50.000 c");
  EXPECT_EQ(lines[4], "22.386 0.000 0.000 11.193 0.000 25.000 c");
  ExpectBox(box, 0, 100, 0, 50);

  box = CMKA_APGenerator::CreateAppearanceStream_Rectangle(ap, pdf_rect(0, 10, 0, 20), 0);
  EXPECT_EQ(Lines(ap),
            std::vector<std::string>({"0.000 20.000 m", "0.000 0.000 l", "10.000 0.000 l",
                                      "10.000 20.000 l", "0.000 20.000 l"}));
  ExpectBox(box, 0, 10, 0, 20);
  // A quarter turn about the centre (5, 10).
  box = CMKA_APGenerator::CreateAppearanceStream_Rectangle(ap, pdf_rect(0, 10, 0, 20),
                                                           3.14159265f / 2);
  // The corner (0, 20) lies (-5, 10) from the centre; turned by 90 degrees that is (-10, -5), so
  // it lands on (-5, 5).
  EXPECT_EQ(Lines(ap)[0], "-5.000 5.000 m");
  ExpectBox(box, -5, 15, 5, 15);

  float rx = -2, ry = 50;
  box = CMKA_APGenerator::CreateAppearanceStream_RoundRectangle(ap, pdf_rect(0, 10, 0, 20), rx, ry,
                                                                0);
  // The radii are passed by reference, and a negative one comes back as its absolute value.
  EXPECT_EQ(rx, 2.0f);
  lines = Lines(ap);
  ASSERT_EQ(lines.size(), 9u);
  // The vertical radius is held to half the height.
  EXPECT_EQ(lines[0], "0.000 10.000 m");
  // With the radius held to 10 the straight left side has no length, yet its line is still
  // written, so the count stays at nine: one moveto, four lines, four curves.
  EXPECT_EQ(lines[1], "0.000 10.000 l");
  EXPECT_EQ(lines[2], "0.000 4.477 0.895 0.000 2.000 0.000 c");
  ExpectBox(box, 0, 10, 0, 20);

  // Unusable rectangles draw nothing.
  for (pdf_rect bad : {pdf_rect(10, 0, 0, 20), pdf_rect(0, 10, 5, 5)}) {
    // Filled again so that the check shows a refused rectangle empties the string too.
    ap = "x";
    EXPECT_EQ(CMKA_APGenerator::CreateAppearanceStream_Ellipse(ap, bad, 0), pdf_rect());
    EXPECT_TRUE(ap.IsEmpty());
    EXPECT_EQ(CMKA_APGenerator::CreateAppearanceStream_Rectangle(ap, bad, 0), pdf_rect());
    EXPECT_EQ(CMKA_APGenerator::CreateAppearanceStream_Arc(ap, bad, 0, 1, 0, 0), pdf_rect());
    EXPECT_TRUE(ap.IsEmpty());
  }
}

TEST(APGenerator, Arcs) {
  vx_string ap;
  const float half_pi = 3.14159265f / 2;
  // A quarter of the unit circle: one curve, controls at 0.5522848.
  pdf_rect box =
      CMKA_APGenerator::CreateAppearanceStream_Arc(ap, pdf_rect(-1, 1, -1, 1), 0, half_pi, 0, 0);
  EXPECT_EQ(Lines(ap),
            std::vector<std::string>({"1.000 0.000 m", "1.000 0.552 0.552 1.000 0.000 1.000 c"}));
  ExpectBox(box, 0, 1, 0, 1);
  // Three quarters with a close: three curves and a line back.
  CMKA_APGenerator::CreateAppearanceStream_Arc(ap, pdf_rect(0, 20, 0, 10), 0, 3 * half_pi, 0, 1);
  std::vector<std::string> lines = Lines(ap);
  ASSERT_EQ(lines.size(), 5u);
  // The ellipse has its centre at (10, 5) and radii 10 and 5, so three quarters end at its lowest
  // point, (10, 0). The closing line then returns to the start at (20, 5).
  EXPECT_EQ(lines[3], "0.000 2.239 4.477 0.000 10.000 0.000 c");
  EXPECT_EQ(lines[4], "20.000 5.000 l");
  // Backward from a quarter boundary: no empty first piece.
  CMKA_APGenerator::CreateAppearanceStream_Arc(ap, pdf_rect(-1, 1, -1, 1), half_pi, 0, 0, 0);
  EXPECT_EQ(Lines(ap),
            std::vector<std::string>({"0.000 1.000 m", "0.552 1.000 1.000 0.552 1.000 0.000 c"}));
  // Too short to draw.
  ap = "x";
  EXPECT_EQ(
      CMKA_APGenerator::CreateAppearanceStream_Arc(ap, pdf_rect(-1, 1, -1, 1), 1, 1.00005f, 0, 0),
      pdf_rect());
  EXPECT_TRUE(ap.IsEmpty());
  // The cloud arc writes its moveto only when asked.
  CMKA_APGenerator::CreateCloudyAP_Arc(ap, pdf_rect(-1, 1, -1, 1), 0, half_pi, 0);
  EXPECT_EQ(Lines(ap).size(), 1u);
}

TEST(APGenerator, LineEndings) {
  vx_string ap;
  vx_gpoint p(100, 100);
  vx_vector dir(1, 0);
  pdf_rect box = CMKA_APGenerator::CreateLineEndingAP_OpenArrow(ap, p, dir, 10);
  EXPECT_EQ(Lines(ap),
            std::vector<std::string>({"91.340 95.000 m", "100.000 100.000 l", "91.340 105.000 l"}));
  // dir is also a result: it comes back pointing away from the tip with the length of the arrow.
  // That is why it is set again before the next ending is drawn.
  EXPECT_NEAR(dir.x, -10, 1e-4);
  EXPECT_NEAR(dir.y, 0, 1e-4);
  // The sides are 10 long and stand 30 degrees off the line: 100 - 8.660 = 91.340 across, 5 up and
  // down.
  ExpectBox(box, 91.340f, 100, 95, 105);

  dir = vx_vector(1, 0);
  CMKA_APGenerator::CreateLineEndingAP_ClosedArrow(ap, p, dir, 10);
  EXPECT_EQ(Lines(ap).back(), "91.340 95.000 l");
  dir = vx_vector(0, 0);  // no direction counts as (1, 0)
  CMKA_APGenerator::CreateLineEndingAP_ROpenArrow(ap, p, dir, 10);
  EXPECT_EQ(Lines(ap)[0], "108.660 105.000 m");
  EXPECT_NEAR(dir.x, 10, 1e-4);
  dir = vx_vector(1, 0);
  // The comma expression draws first and then hands ap to Lines; the inner parentheses keep the
  // comma from parting two arguments.
  EXPECT_EQ(Lines((CMKA_APGenerator::CreateLineEndingAP_RClosedArrow(ap, p, dir, 10), ap)).size(),
            4u);

  dir = vx_vector(0, 2);
  box = CMKA_APGenerator::CreateLineEndingAP_Butt(ap, vx_gpoint(0, 0), dir, 6);
  // The bar stands across the line, half of 6 to each side. The length 2 of dir does not matter,
  // as only its direction is used.
  EXPECT_EQ(Lines(ap), std::vector<std::string>({"-3.000 0.000 m", "3.000 0.000 l"}));
  EXPECT_NEAR(dir.x, 0, 1e-4);
  EXPECT_NEAR(dir.y, 3, 1e-4);
  ExpectBox(box, -3, 3, 0, 0);

  dir = vx_vector(1, 0);
  CMKA_APGenerator::CreateLineEndingAP_Slash(ap, vx_gpoint(0, 0), dir, 4);
  // Half the length is 2, at 60 degrees to the line: (2 cos 60, 2 sin 60) = (1, 1.732).
  EXPECT_EQ(Lines(ap), std::vector<std::string>({"1.000 1.732 m", "-1.000 -1.732 l"}));

  box = CMKA_APGenerator::CreateLineEndingAP_Circle(ap, vx_gpoint(10, 10), 4);
  // The size is a radius for the circle, giving a width of 8, but the full side for the square
  // below, giving 4.
  EXPECT_EQ(box.right - box.left, 8.0f);
  EXPECT_EQ(Lines(ap).size(), 5u);
  dir = vx_vector(0, 0);
  box = CMKA_APGenerator::CreateLineEndingAP_Square(ap, vx_gpoint(10, 10), dir, 4);
  ExpectBox(box, 8, 12, 8, 12);
  EXPECT_EQ(Lines(ap).size(), 5u);

  // The square turns with the line: (1, -1) by -45 degrees, (1, 1) by +45.
  struct {
    vx_vector dir;
    const char* first;
  } turns[] = {{vx_vector(1, -1), "10.000 12.828 m"}, {vx_vector(1, 1), "7.172 10.000 m"}};
  for (auto& c : turns) {
    box = CMKA_APGenerator::CreateLineEndingAP_Square(ap, vx_gpoint(10, 10), c.dir, 4);
    EXPECT_EQ(Lines(ap)[0], c.first);
    // Turned by 45 degrees, the square reaches out by half its diagonal, 2 * 1.414 = 2.828, on all
    // four sides of (10, 10).
    ExpectBox(box, 7.172f, 12.828f, 7.172f, 12.828f);
  }
  // The diamond is the square turned a further 45 degrees.
  dir = vx_vector(1, 0);
  CMKA_APGenerator::CreateLineEndingAP_Diamond(ap, vx_gpoint(10, 10), dir, 4);
  EXPECT_EQ(Lines(ap)[0], "7.172 10.000 m");
}

// Parses every number of the path and checks that it is finite and in the box.
void ExpectInside(const vx_string& ap, const pdf_rect& box) {
  for (const std::string& line : Lines(ap)) {
    std::vector<float> nums;
    const char* s = line.c_str();
    char* end;
    // strtof leaves end at s when it meets no number, so the loop stops at the operator letter
    // that closes the line.
    for (float v = strtof(s, &end); end != s; v = strtof(s, &end)) {
      nums.push_back(v);
      s = end;
    }
    // Coordinates come in pairs. A failure here leaves only this helper, and the calling test goes
    // on.
    ASSERT_EQ(nums.size() % 2, 0u) << line;
    for (size_t i = 0; i < nums.size(); i += 2) {
      EXPECT_TRUE(std::isfinite(nums[i]) && std::isfinite(nums[i + 1])) << line;
      // Control points are checked as well as end points, so the box has to hold them all. The
      // margin covers the rounding to three decimals.
      EXPECT_GE(nums[i], box.left - 0.002f) << line;
      EXPECT_LE(nums[i], box.right + 0.002f) << line;
      EXPECT_GE(nums[i + 1], box.bottom - 0.002f) << line;
      EXPECT_LE(nums[i + 1], box.top + 0.002f) << line;
    }
  }
}

TEST(APGenerator, Clouds) {
  vx_string ap;
  int count = 7;
  pdf_rect rect(0, 100, 0, 50);
  pdf_rect box = CMKA_APGenerator::CreateCloudyAP_Rectangle(ap, rect, count, 0);
  // The count goes in as a wish and comes back as the number used: 7 becomes 6 here, while the
  // ellipse below keeps its 12.
  EXPECT_EQ(count, 6);
  std::vector<std::string> lines = Lines(ap);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].back(), 'm');
  // A single moveto followed by curves only: the bumps join into one unbroken path.
  for (size_t i = 1; i < lines.size(); i++) EXPECT_EQ(lines[i].back(), 'c') << i;
  EXPECT_LT(box.left, rect.left);  // bumps stand out of the rectangle
  EXPECT_GT(box.top, rect.top);
  ExpectInside(ap, box);

  count = 12;
  box = CMKA_APGenerator::CreateCloudyAP_Ellipse(ap, rect, count, 0.3f);
  EXPECT_EQ(count, 12);
  ExpectInside(ap, box);

  vx_array_tmpl<vx_gpoint> tri;
  for (vx_gpoint v : {vx_gpoint(0, 0), vx_gpoint(60, 0), vx_gpoint(0, 40)}) tri.Add(v);
  count = 10;
  box = CMKA_APGenerator::CreateCloudyAP_Polygon(ap, tri, count);
  EXPECT_EQ(count, 10);
  ExpectInside(ap, box);
  EXPECT_LT(box.left, 0.0f);

  // Repeated vertices give no direction; they are drawn once, never as NaN.
  vx_array_tmpl<vx_gpoint> twice;
  for (vx_gpoint v : {vx_gpoint(0, 0), vx_gpoint(0, 0), vx_gpoint(30, 0), vx_gpoint(30, 30)})
    twice.Add(v);
  count = 3;
  box = CMKA_APGenerator::CreateCloudyAP_Polygon(ap, twice, count);
  EXPECT_GE(count, 2);
  ExpectInside(ap, box);

  // Too few bumps or points, or an unusable rectangle.
  count = 1;
  // The rectangle builder hands back the input rectangle although it draws nothing, where the
  // ellipse returns an empty one. An empty string is the sign of failure common to both.
  EXPECT_EQ(CMKA_APGenerator::CreateCloudyAP_Rectangle(ap, rect, count, 0), rect);
  EXPECT_TRUE(ap.IsEmpty());
  EXPECT_EQ(CMKA_APGenerator::CreateCloudyAP_Ellipse(ap, rect, count, 0), pdf_rect());
  count = 5;
  vx_array_tmpl<vx_gpoint> one;
  one.Add(vx_gpoint(1, 1));
  EXPECT_EQ(CMKA_APGenerator::CreateCloudyAP_Polygon(ap, one, count), pdf_rect());
  vx_array_tmpl<vx_gpoint> same;
  same.Add(vx_gpoint(1, 1));
  same.Add(vx_gpoint(1, 1));
  // Two equal points count as one, so this is refused like the single point above.
  EXPECT_EQ(CMKA_APGenerator::CreateCloudyAP_Polygon(ap, same, count), pdf_rect());
  EXPECT_TRUE(ap.IsEmpty());
}

}  // namespace

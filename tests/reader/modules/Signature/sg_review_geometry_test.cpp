// The review callout as its widget dictionary keeps it: border width,
// colours, the text box and its minimum sizes, the smart rectangle, the
// knee rule, page clipping and moving; the content that draws it (hand
// computed, then checked by qpdf and by pdftoppm's pixels); the font names.
#include <cmath>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include <sstream>

#include "Signature/SG_ReviewFonts.h"
#include "Signature/SG_ReviewGeometry.h"
#include "framework/document/rf_textpage.h"
#include "pdf/pdf_objects.h"
#include "ppm_page.h"
#include "test_support.h"

namespace {

using ppmpage::ppm;

// A dictionary that frees itself.
struct dict {
  // The destructor gives up the one reference that new created. Do not copy a dict: both copies
  // would release the same dictionary. Objects handed over with SetAt need no release of their
  // own.
  dict() : d(new pdf_dictionary) {}
  ~dict() { d->Release(); }
  pdf_dictionary* operator->() { return d; }
  pdf_dictionary* d;
};

// The caller owns the new array and passes it on with SetAt, which takes it over.
pdf_array* Numbers(std::initializer_list<float> values) {
  pdf_array* a = new pdf_array;
  for (float v : values) a->AddNumber(v);
  return a;
}

// pdf_rect takes left, right, bottom, top, unlike the left, bottom, right, top order of a
// rectangle array in a PDF. Failures are reported at these lines, so the text in what must
// identify the case.
void ExpectRect(const pdf_rect& want, const pdf_rect& got, const char* what) {
  EXPECT_FLOAT_EQ(want.left, got.left) << what;
  EXPECT_FLOAT_EQ(want.right, got.right) << what;
  EXPECT_FLOAT_EQ(want.bottom, got.bottom) << what;
  EXPECT_FLOAT_EQ(want.top, got.top) << what;
}

void ExpectPoint(float x, float y, const vx_gpoint& p, const char* what) {
  EXPECT_FLOAT_EQ(x, p.x) << what;
  EXPECT_FLOAT_EQ(y, p.y) << what;
}

TEST(SgReviewGeometry, BorderWidthFromBSOrBorder) {
  struct row {
    const char* name;
    pdf_dictionary* bs;  // taken by the widget dictionary
    pdf_array* border;
    // When nothing usable is found, found is 0 but width still gets the default 1. A BS entry
    // without W gives that default too and hides Border's 5, so the mere presence of BS decides
    // which entry counts.
    int found, width;
  };
  auto bs = [](int w, bool hasW) {
    pdf_dictionary* d = new pdf_dictionary;
    if (hasW) d->SetAtInteger("W", w);
    return d;
  };
  std::vector<row> rows = {
      {"nothing", nullptr, nullptr, 0, 1},
      {"BS W 3", bs(3, true), nullptr, 1, 3},
      {"BS without W beats Border", bs(0, false), Numbers({0, 0, 5}), 0, 1},
      {"Border 25 held to 12", nullptr, Numbers({0, 0, 25}), 1, 12},
      {"negative W held to 0", bs(-4, true), nullptr, 1, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    dict d;
    if (r.bs) d->SetAt("BS", r.bs);
    if (r.border) d->SetAt("Border", r.border);
    CSG_ReviewGeometry g(d.d, 0);
    // A value no row expects, which shows that the getter writes the width even when it answers 0.
    int width = -7;
    EXPECT_EQ(r.found, g.GetBorderWidth(width));
    EXPECT_EQ(r.width, width);
  }
  dict d;
  d->SetAt("Border", Numbers({0, 0, 1}));
  CSG_ReviewGeometry g(d.d, 0);
  // The setter writes both places: it creates BS with W and updates the third number of the Border
  // that is already there. It holds the width to 0 to 12, as reading does, so 20 is stored as 12
  // and -3 as 0.
  g.SetBorderWidth(20);
  EXPECT_EQ(12, d->GetDict("BS")->GetInteger("W"));
  EXPECT_EQ(12, d->GetArray("Border")->GetInteger(2));
  g.SetBorderWidth(-3);
  EXPECT_EQ(0, d->GetDict("BS")->GetInteger("W"));
}

TEST(SgReviewGeometry, FillColourHeldToBytes) {
  const float inf = std::numeric_limits<float>::infinity();
  struct row {
    const char* name;
    std::vector<float> c;  // empty: no C
    int found;
    // Red sits in the low byte and blue in the high one, so pure red is 0x0000FF and cyan
    // 0xFFFF00. Fractions are cut and not rounded: 0.5 * 255 = 127.5 gives 0x7F.
    unsigned colour;
  };
  std::vector<row> rows = {
      {"rgb red", {1, 0, 0}, 1, 0x0000FF},
      {"cmyk black", {0, 0, 0, 1}, 1, 0x000000},
      {"cmyk cyan", {1, 0, 0, 0}, 1, 0xFFFF00},
      {"gray half", {0.5f}, 1, 0x7F7F7F},
      // 2 × 255 once spilled into green; each component stays a byte.
      {"red 2 held to 255", {2, 0, 0}, 1, 0x0000FF},
      {"negative held to 0", {-1, 0.5f, 0}, 1, 0x007F00},
      {"two numbers", {0, 1}, 0, 0x123456},
      {"not finite", {inf, 0, 0}, 0, 0x123456},
      {"absent", {}, 0, 0x123456},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    dict d;
    if (!r.c.empty() || std::string(r.name) != "absent") {
      pdf_array* c = new pdf_array;
      for (float v : r.c) c->Add(new pdf_number(v));
      d->SetAt("C", c);
    }
    // On failure the caller's colour must stay as it was, which this starting value makes visible.
    unsigned colour = 0x123456;
    EXPECT_EQ(r.found, CSG_ReviewGeometry(d.d, 0).GetFillColor(colour));
    EXPECT_EQ(r.colour, colour);
  }
  dict d;
  CSG_ReviewGeometry g(d.d, 0);
  // Written as three RGB numbers from 0 to 1, here 1 0 0, whatever form an earlier C had. Reading
  // it back must give the same colour.
  g.SetFillColor(0x0000FF);
  pdf_array* c = d->GetArray("C");
  ASSERT_TRUE(c);
  ASSERT_EQ(3, c->GetCount());
  EXPECT_EQ(1.0f, c->GetNumber(0));
  EXPECT_EQ(0.0f, c->GetNumber(1));
  unsigned back = 0;
  EXPECT_EQ(1, g.GetFillColor(back));
  EXPECT_EQ(0x0000FFu, back);
  g.RemoveFillColor();
  EXPECT_EQ(0, g.GetFillColor(back));
}

TEST(SgReviewGeometry, BorderAndTextColoursLiveInDA) {
  dict d;
  CSG_ReviewGeometry g(d.d, 0);
  EXPECT_EQ(0x0000FFu, g.GetBorderColor());  // red without DA
  EXPECT_EQ(0u, g.GetTextColor());           // black without DA
  // The "0 0 1 rg" in this string is the text colour, blue, read as 0xFF0000. Setting the border
  // colour must leave both it and the font operator in place, since the three share one string.
  d->SetAtString("DA", "/Helv 11 Tf 0 0 1 rg");
  g.SetBorderColor(0x00FF00);
  EXPECT_EQ(0x00FF00u, g.GetBorderColor());
  EXPECT_EQ(0xFF0000u, g.GetTextColor());
  EXPECT_NE(-1, d->GetString("DA").Find("/Helv 11 Tf"));
}

TEST(SgReviewGeometry, MinimumSizesByRotation) {
  struct row {
    // The rows at right angles fit 4 times the border by 10 plus 4 times the border: a border of 3
    // gives 12 by 22. At 90 and 270 degrees the two swap. Angles wrap around, so 450 acts as 90
    // and -90 as 270, and an angle such as 45 gives 5 by 5.
    int bw, rotate;
    float minW, minH;
  } rows[] = {{1, 0, 4, 14},   {1, 90, 14, 4},  {1, 270, 14, 4}, {3, 180, 12, 22},
              {1, 450, 14, 4}, {1, -90, 14, 4}, {2, 45, 5, 5}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.rotate);
    dict d;
    CSG_ReviewGeometry g(d.d, r.rotate);
    g.SetBorderWidth(r.bw);
    EXPECT_FLOAT_EQ(r.minW, g.GetMinWidth());
    EXPECT_FLOAT_EQ(r.minH, g.GetMinHeight());
  }
}

TEST(SgReviewGeometry, SmartRectangle) {
  struct row {
    const char* name;
    pdf_rect given, want;
  } rows[] = {
      {"grown at right and top keeps width, raises top", pdf_rect(10, 60, 10, 15),
       pdf_rect(10, 60, 10, 24)},
      {"new place becomes the minimum", pdf_rect(200, 250, 200, 205), pdf_rect(200, 204, 200, 214)},
      {"shrunk toward right and top", pdf_rect(108, 110, 58, 60), pdf_rect(106, 110, 46, 60)},
      {"large enough stays", pdf_rect(0, 100, 0, 100), pdf_rect(0, 100, 0, 100)},
  };
  for (const row& r : rows) {
    dict d;
    // The old rectangle matters: the edges that did not move are the ones held when the box must
    // grow. With left and bottom unchanged the top rises to 10 + 14 = 24; with right and top
    // unchanged the left goes to 110 - 4 = 106 and the bottom to 60 - 14 = 46.
    d->SetAtRect("Rect", pdf_rect(10, 110, 10, 60));
    CSG_ReviewGeometry g(d.d, 0);
    // A border of 1 makes the minimum 4 by 14. A box that is too small and shares no edge with the
    // old one takes that minimum in both directions, even if its width of 50 was enough.
    g.SetBorderWidth(1);
    g.SetSmartRect(r.given);
    ExpectRect(r.want, d->GetRect("Rect"), r.name);
  }
}

TEST(SgReviewGeometry, KneeRule) {
  const pdf_rect box(100, 200, 100, 150);  // centre (150, 125)
  struct row {
    const char* name;
    vx_gpoint s, knee, end;
  } rows[] = {
      {"far left", {50, 125}, {88, 125}, {100, 125}},
      {"far right", {250, 125}, {212, 125}, {200, 125}},
      {"far below", {150, 50}, {150, 88}, {150, 100}},
      {"far above", {150, 200}, {150, 162}, {150, 150}},
      {"inside, left of centre", {140, 130}, {88, 125}, {100, 125}},
      {"on the centre line goes right", {150, 130}, {212, 125}, {200, 125}},
      {"within k of the left side", {95, 125}, {88, 125}, {100, 125}},
  };
  for (const row& r : rows) {
    vx_gpoint knee, end;
    // The callout ends at the middle of one side, and the knee lies k = 12 straight out from
    // there: 100 - 12 = 88 on the left, 200 + 12 = 212 on the right. Top or bottom is chosen only
    // for a start lying well above or below the box; the inside rows go left or right by the
    // centre.
    CSG_ReviewGeometry::CalculateKneePoint(r.s, box, knee, end, 12);
    ExpectPoint(r.knee.x, r.knee.y, knee, r.name);
    ExpectPoint(r.end.x, r.end.y, end, r.name);
  }
}

TEST(SgReviewGeometry, PageClipping) {
  const pdf_rect page(0, 300, 0, 300);
  struct row {
    const char* name;
    pdf_rect r;
    // With 0 a rectangle that fits the page keeps its size and is shifted: 290 to 340 moves left
    // by 40 to 250 to 300. With 1 the part outside is cut off, which leaves 290 to 300.
    int noMove;
    pdf_rect want;
  } rows[] = {
      {"fits: moved in", pdf_rect(290, 340, 10, 20), 0, pdf_rect(250, 300, 10, 20)},
      {"wider than the page: cut", pdf_rect(-50, 400, 10, 20), 0, pdf_rect(0, 300, 10, 20)},
      {"above: moved down", pdf_rect(10, 20, 280, 320), 0, pdf_rect(10, 20, 260, 300)},
      {"no move: cut", pdf_rect(290, 340, 10, 20), 1, pdf_rect(290, 300, 10, 20)},
      {"reversed is normalised", pdf_rect(20, 10, 20, 10), 0, pdf_rect(10, 20, 10, 20)},
  };
  for (const row& r : rows)
    ExpectRect(r.want, CSG_ReviewGeometry::ClipPageRect(page, r.r, r.noMove), r.name);
  // Each coordinate of a point is held to the page by itself, so -5 becomes 0 and 400 becomes 300.
  ExpectPoint(0, 300, CSG_ReviewGeometry::ClipPagePoint(page, vx_gpoint(-5, 400)), "point");
  ExpectPoint(300, 0, CSG_ReviewGeometry::ClipPagePoint(page, vx_gpoint(305, -1)), "point");
}

TEST(SgReviewGeometry, CalloutPointsTextRectAndMoving) {
  dict d;
  d->SetAtRect("Rect", pdf_rect(0, 100, 0, 50));
  d->SetAt("RD", Numbers({1, 2, 3, 4}));  // left, bottom, right, top
  CSG_ReviewGeometry g(d.d, 0);
  g.SetBorderWidth(1);
  // The text box is Rect less RD less the border: left 0 + 1 + 1 = 2, right 100 - 3 - 1 = 96,
  // bottom 0 + 2 + 1 = 3, top 50 - 4 - 1 = 45. The control rectangle takes off RD but not the
  // border.
  ExpectRect(pdf_rect(2, 96, 3, 45), g.GetTextRect(), "text rect");
  ExpectRect(pdf_rect(1, 97, 2, 46), g.GetControlRect(), "control rect");
  g.SetCalloutPoints(vx_gpoint(10, 10), vx_gpoint(20, 10), vx_gpoint(30, 10));
  EXPECT_EQ(1, g.HasKneePoint());
  // The knee length is the distance from the knee to the end, here 30 - 20.
  EXPECT_FLOAT_EQ(10, g.GetKneeLength());

  // A translation moves the three points and keeps RD.
  g.AjustPosition(vx_matrix(1, 0, 0, 1, 5, 7), pdf_rect(0, 100, 0, 50), pdf_rect(5, 105, 7, 57));
  ExpectPoint(15, 17, g.GetStartingPoint(), "start");
  ExpectPoint(25, 17, g.GetKneePoint(), "knee");
  ExpectPoint(35, 17, g.GetEndingPoint(), "end");
  // The same four margins as in the array, listed in pdf_rect's left, right, bottom, top order.
  ExpectRect(pdf_rect(1, 3, 2, 4), g.GetRDRect(), "RD kept");

  // A scale rewrites RD from the scaled inner box.
  g.AjustPosition(vx_matrix(2, 0, 0, 2, 0, 0), pdf_rect(0, 100, 0, 50), pdf_rect(0, 200, 0, 100));
  // The inner box (1, 97, 2, 46) doubles to (2, 194, 4, 92). Inside the new Rect of 200 by 100
  // that leaves margins of 2, 6, 4 and 8. The points were already moved by the translation above,
  // so the start goes from (15, 17) to (30, 34).
  ExpectRect(pdf_rect(2, 6, 4, 8), g.GetRDRect(), "RD scaled");
  ExpectPoint(30, 34, g.GetStartingPoint(), "scaled start");

  // Four numbers: no knee; the end is the second pair.
  g.SetCalloutPoints(vx_gpoint(1, 2), vx_gpoint(3, 4));
  EXPECT_EQ(0, g.HasKneePoint());
  EXPECT_FLOAT_EQ(0, g.GetKneeLength());
  ExpectPoint(3, 4, g.GetEndingPoint(), "end of 4");

  // A box narrower than twice the border collapses to its centre line.
  d->SetAtRect("Rect", pdf_rect(0, 1.5f, 0, 50));
  d->RemoveAt("RD");
  // Taking a border of 1 off each side of a 1.5 wide box would put left at 1 and right at 0.5,
  // crossed over. Both are set to the middle, 0.75.
  pdf_rect thin = g.GetTextRect();
  EXPECT_FLOAT_EQ(0.75f, thin.left);
  EXPECT_FLOAT_EQ(0.75f, thin.right);
}

TEST(SgReviewGeometry, NonFiniteNumbersReadAsAbsent) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  dict d;
  d->SetAtRect("Rect", pdf_rect(0, 100, 0, 50));
  // One bad number makes the whole array count as absent, not just the point it belongs to: the
  // start below reads (0, 0) although its own pair, 10 10, is finite.
  pdf_array* cl = Numbers({10, 10, 20, 10});
  cl->Add(new pdf_number(inf));
  cl->AddNumber(10);
  d->SetAt("CL", cl);
  pdf_array* rd = Numbers({1, 1, 1});
  rd->Add(new pdf_number(nan));
  d->SetAt("RD", rd);
  pdf_array* quads = Numbers({0, 0, 1, 1, 2, 2, 3});
  quads->Add(new pdf_number(-inf));
  d->SetAt("QuadPoints", quads);
  CSG_ReviewGeometry g(d.d, 0);
  EXPECT_EQ(0, g.HasKneePoint());
  ExpectPoint(0, 0, g.GetStartingPoint(), "start");
  EXPECT_EQ(0, g.HasRDRect());
  // With RD ignored, only the border of 1 is taken off Rect on each side.
  ExpectRect(pdf_rect(1, 99, 1, 49), g.GetTextRect(), "text rect without RD");
  EXPECT_TRUE(g.GetQuadPoints().empty());
  // The content draws no strike line and only finite numbers.
  std::string content = g.GetReviewDecoratorAppearanceStream().c_str();
  EXPECT_EQ(std::string::npos, content.find("nan"));
  EXPECT_EQ(std::string::npos, content.find("inf"));
  EXPECT_EQ(0u, content.find("q\n1 0 0 RG\n1 w\n"));
}

// ---------------------------------------------------------------- content

// Lines of a content text.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // A last line without a newline is kept, while a newline at the very end adds no empty line:
    // "a\nb\n" gives two lines.
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// The callout of these tests: text box (100, 180, 100, 140), start (20, 40),
// knee length 12 → knee (88, 120), end (100, 120); Rect (10, 181, 30, 141)
// with RD [89 69 0 0] and border 1 puts the text box there. Form space is
// page space less (10, 30).
void MakeCallout(pdf_dictionary* d) {
  d->SetAtRect("Rect", pdf_rect(10, 181, 30, 141));
  // With the border of 1, the text box comes out as left 10 + 89 + 1 = 100, bottom 30 + 69 + 1 =
  // 100, right 181 - 1 = 180 and top 141 - 1 = 140.
  d->SetAt("RD", Numbers({89, 69, 0, 0}));
  CSG_ReviewGeometry g(d, 0);
  g.SetBorderWidth(1);
  g.SetCalloutPoints(vx_gpoint(20, 40), vx_gpoint(88, 120), vx_gpoint(100, 120));
}

TEST(SgReviewDecorator, HandComputedContent) {
  // One quadrilateral (its corners upper-left, upper-right, lower-left,
  // lower-right) and four left-over numbers; then a second one.
  struct row {
    const char* name;
    std::vector<float> quads;
    // Each line runs at half the height of its quadrilateral, in form space. The first has its
    // left side from 145 to 150 at x 120, so it starts at (120 - 10, 147.5 - 30) = (110, 117.5).
    // Numbers that do not fill a group of eight draw nothing.
    std::string strikes;
  } rows[] = {
      {"12 numbers: one strike line",
       {120, 150, 160, 150, 120, 145, 160, 145, 1, 2, 3, 4},
       "q\n1 0 0 RG\n1 w\n110 117.5 m\n150 117.5 l S\nQ\n"},
      {"16 numbers: two strike lines",
       {120, 150, 160, 150, 120, 145, 160, 145, 20, 60, 50, 60, 20, 50, 50, 50},
       "q\n1 0 0 RG\n1 w\n110 117.5 m\n150 117.5 l S\n10 25 m\n40 25 l S\nQ\n"},
      {"no QuadPoints", {}, ""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    dict d;
    MakeCallout(d.d);
    if (!r.quads.empty()) {
      pdf_array* q = new pdf_array;
      for (float v : r.quads) q->AddNumber(v);
      d->SetAt("QuadPoints", q);
    }
    std::string content = CSG_ReviewGeometry(d.d, 0).GetReviewDecoratorAppearanceStream().c_str();
    // The strike lines come first in the content, so they must match at offset 0; what follows
    // them is the callout and then the frame.
    ASSERT_EQ(0u, content.find(r.strikes)) << content;
    std::vector<std::string> lines = Lines(content.substr(r.strikes.size()));
    // Callout: colour and width, the arrow's strokes, then S → K → E.
    ASSERT_GE(lines.size(), 13u) << content;
    EXPECT_EQ("q", lines[0]);
    EXPECT_EQ("1 0 0 RG", lines[1]);
    EXPECT_EQ("1 w", lines[2]);
    // Finds the S that stands alone and closes the arrow. The callout's own stroke is on one line
    // with its last point, "90 90 l S", and so cannot be taken for it.
    size_t s = 3;
    while (s < lines.size() && lines[s] != "S") s++;
    ASSERT_LT(s, lines.size());
    // The open arrow: tip at S (10, 10) in form space, wings 6 long at 30
    // degrees on both sides of the line toward K (78, 90).
    std::vector<std::pair<float, float>> points;
    for (size_t i = 3; i < s; i++) {
      float x = 0, y = 0;
      char op[4] = {0};
      // All three parts must be read, so a line that is not a point with an operator fails here.
      // The operator is limited to three characters to fit op with its closing zero.
      ASSERT_EQ(3, std::sscanf(lines[i].c_str(), "%f %f %3s", &x, &y, op)) << lines[i];
      points.push_back({x, y});
    }
    // One open path: first wing, tip, second wing, so index 1 is the tip.
    ASSERT_EQ(3u, points.size());
    EXPECT_NEAR(10, points[1].first, 0.01);
    EXPECT_NEAR(10, points[1].second, 0.01);
    // Direction from the tip (10, 10) to the knee (78, 90), hence 80 up and 68 across.
    const float lineAngle = std::atan2(80.0f, 68.0f);
    for (size_t wing : {size_t(0), size_t(2)}) {
      float dx = points[wing].first - 10, dy = points[wing].second - 10;
      EXPECT_NEAR(6, std::hypot(dx, dy), 0.01);
      // The absolute value accepts a wing on either side of the line; the radians are turned into
      // degrees for the comparison.
      EXPECT_NEAR(30, std::fabs(std::atan2(dy, dx) - lineAngle) * 180 / M_PI, 0.1);
    }
    std::vector<std::string> rest(lines.begin() + s, lines.end());
    // The frame's stroke is centred half a border outside the text box, so its inner edge touches
    // the box: 90 - 0.5 = 89.5, 70 - 0.5 = 69.5, width 80 + 1 = 81 and height 40 + 1 = 41.
    std::vector<std::string> want = {"S", "10 10 m", "78 90 l", "90 90 l S", "Q",
                                     // the frame just outside the text box (90, 170, 70, 110)
                                     "q", "1 0 0 RG", "1 w", "89.5 69.5 81 41 re S", "Q"};
    EXPECT_EQ(want, rest);
  }
}

TEST(SgReviewDecorator, BoxTooThinForAFrameIsFilled) {
  struct row {
    const char* name;
    pdf_rect rect;
    std::string tail;
  } rows[] = {
      // Text box 0.4 wide: W = 1.4 is not over 1.5.
      {"0.4 wide: filled", pdf_rect(0, 2.4f, 0, 50), "q\n1 0 0 rg\n0 0 2.4 50 re f\nQ\n"},
      // 0.6 by 0.6: W = H = 1.6, a frame.
      {"0.6 square: frame", pdf_rect(0, 2.6f, 0, 2.6f),
       "q\n1 0 0 RG\n1 w\n0.5 0.5 1.6 1.6 re S\nQ\n"},
  };
  for (const row& r : rows) {
    dict d;
    d->SetAtRect("Rect", r.rect);
    // The width set through this temporary object is seen by the next one, because it is kept in
    // the dictionary and not in the geometry object.
    CSG_ReviewGeometry(d.d, 0).SetBorderWidth(1);
    std::string content = CSG_ReviewGeometry(d.d, 0).GetReviewDecoratorAppearanceStream().c_str();
    // Guards the subtraction below, which is unsigned and would wrap around if the content were
    // shorter than the tail. Only the end is compared, as the frame is drawn last.
    ASSERT_GE(content.size(), r.tail.size());
    EXPECT_EQ(r.tail, content.substr(content.size() - r.tail.size())) << r.name << "\n" << content;
  }
}

TEST(SgReviewDecorator, BoundingBoxHoldsArrowKneeAndQuads) {
  dict d;
  MakeCallout(d.d);
  CSG_ReviewGeometry g(d.d, 0);
  pdf_rect text(100, 180, 100, 140);
  pdf_rect b = g.GetBBoxByTextRect(text, 0);
  // The text box grown by the border (right 181, top 141), and the arrow
  // whose tip (20, 40) is its lowest and leftmost point, grown by 1.
  EXPECT_NEAR(19, b.left, 0.01);
  EXPECT_FLOAT_EQ(181, b.right);
  EXPECT_FLOAT_EQ(141, b.top);
  EXPECT_NEAR(39, b.bottom, 0.01);
  // QuadRect widens the box only where it sticks out: its right 195 is beyond 181 and its top 160
  // above 141.
  d->SetAtRect("QuadRect", pdf_rect(190, 195, 150, 160));
  b = g.GetBBoxByTextRect(text, 0);
  EXPECT_FLOAT_EQ(195, b.right);
  EXPECT_FLOAT_EQ(160, b.top);
  // The start inside the text box: the arrow head still counts.
  g.SetCalloutPoints(vx_gpoint(120, 120), vx_gpoint(88, 120), vx_gpoint(100, 120));
  // Without QuadRect the callout alone sets the left edge: the knee at 88, grown by 1, gives 87 at
  // most.
  d->RemoveAt("QuadRect");
  b = g.GetBBoxByTextRect(text, 0);
  EXPECT_LE(b.left, 87);
}

TEST(SgReviewDecorator, TextPiecesToOutlineAndQuadPoints) {
  vx_array_tmpl<tag_RectPointInfo> pieces;
  tag_RectPointInfo a;
  a.m_LeftBottom = vx_gpoint(10, 20);
  a.m_RightBottom = vx_gpoint(50, 20);
  a.m_RightTop = vx_gpoint(50, 30);
  a.m_LeftTop = vx_gpoint(10, 30);
  pieces.Add(a);
  // The second piece lies below the first and is wider, so the common box takes its right edge 70
  // and its bottom 5, but the top 30 of the first.
  tag_RectPointInfo b = a;
  b.m_LeftBottom.y = b.m_RightBottom.y = 5;
  b.m_LeftTop.y = b.m_RightTop.y = 15;
  b.m_RightBottom.x = b.m_RightTop.x = 70;
  pieces.Add(b);
  pdf_rect box;
  vx_array_tmpl<vx_gpoint> outline;
  // This array is never put into a dictionary, so the test has to release it itself at the end.
  pdf_array* quads = new pdf_array;
  CSG_ReviewGeometry::CalcTextRectPointInfo(pieces, box, &outline, quads);
  ExpectRect(pdf_rect(10, 70, 5, 30), box, "box");
  // Two points for each piece, the middles of its left and right sides: (20 + 30) / 2 = 25 for the
  // first.
  ASSERT_EQ(4, outline.GetSize());
  ExpectPoint(10, 25, outline[0], "left middle");
  ExpectPoint(50, 25, outline[1], "right middle");
  std::vector<float> got;
  for (int i = 0; i < quads->GetCount(); i++) got.push_back(quads->GetNumber(i));
  // Eight numbers for each piece, its corners in the order upper left, upper right, lower left,
  // lower right, which is the order the strike lines are read from.
  std::vector<float> want = {10, 30, 50, 30, 10, 20, 50, 20, 10, 15, 70, 15, 10, 5, 70, 5};
  EXPECT_EQ(want, got);
  quads->Release();
}

// The callout's content as a page of its own: qpdf finds it sound, and
// pdftoppm inks the line, the arrow, the frame and the strike line where
// the geometry says, and nothing outside the callout's rectangle.
TEST(SgReviewDecorator, PageInkedWhereTheGeometrySays) {
  VX_REQUIRE_TOOL("qpdf");
  VX_REQUIRE_TOOL("pdftoppm");
  dict d;
  MakeCallout(d.d);
  d->SetAt("QuadPoints", Numbers({120, 150, 160, 150, 120, 145, 160, 145}));
  // The bounding box takes the strike line into account through QuadRect. Without it the line at
  // 147.5 would lie above the box's top of 141 and count as outside in the scan at the end.
  d->SetAtRect("QuadRect", pdf_rect(120, 160, 145, 150));
  CSG_ReviewGeometry g(d.d, 0);
  // The content is in form space, so this matrix moves it back by (10, 30) to page space, where
  // the spots below are given.
  std::string content =
      "q 1 0 0 1 10 30 cm\n" + std::string(g.GetReviewDecoratorAppearanceStream().c_str()) + "Q\n";
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream"};
  std::string pdf = "%PDF-1.7\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); i++) {
    // Taken just before the object's header is appended, since the cross-reference table needs the
    // byte offset of each "N 0 obj". Objects are numbered by their place in the list, so the
    // references inside them rely on its order.
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  size_t xref = pdf.size();
  // Five entries: the free entry 0 and the four objects.
  pdf += "xref\n0 5\n0000000000 65535 f \n";
  for (size_t off : offsets) {
    // Each table entry must be exactly 20 bytes long, including the space before the newline; 24
    // leaves room for the closing zero.
    char line[24];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
    pdf += line;
  }
  pdf += "trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  std::string path = vxtest::ScratchDir() + "/callout.pdf";
  ASSERT_TRUE(vxtest::WriteFile(path, pdf));
  std::string out;
  EXPECT_EQ(0, vxtest::RunCommand("qpdf --check " + vxtest::ShellQuote(path) + " 2>&1", &out))
      << out;
  std::string stem = vxtest::ScratchDir() + "/callout";
  ASSERT_EQ(0, vxtest::RunCommand("pdftoppm -r 144 -singlefile " + vxtest::ShellQuote(path) + " " +
                                  vxtest::ShellQuote(stem)));
  ppm page;
  ASSERT_TRUE(page.Read(stem + ".ppm"));
  ASSERT_EQ(400, page.width);
  // Page point (x, y) → pixel (2x, 400 − 2y).
  auto inked = [&page](float x, float y) {
    // The neighbouring pixels are searched as well. The left side of the frame covers x 99 to 100,
    // that is pixels 198 and 199, while the spot at x = 100 maps to pixel 200.
    int px = (int)std::lround(2 * x), py = (int)std::lround(400 - 2 * y);
    for (int dy = -1; dy <= 1; dy++)
      for (int dx = -1; dx <= 1; dx++)
        if (page.Inked(px + dx, py + dy)) return true;
    return false;
  };
  // Spots lie on the drawn lines, such as (54, 80), the middle of start (20, 40) and knee (88,
  // 120). The ones without ink also show that the frame is not filled.
  struct spot {
    const char* what;
    float x, y;
    bool ink;
  } spots[] = {
      {"line S to K", 54, 80, true},
      {"line K to E", 94, 120, true},
      {"frame, left side", 100, 130, true},
      {"frame, top", 140, 140, true},
      {"frame, right side", 180, 110, true},
      {"strike line", 140, 147.5f, true},
      {"inside the text box", 140, 120, false},
      {"left of the start", 10, 40, false},
      {"above the strike", 140, 170, false},
  };
  for (const spot& s : spots) EXPECT_EQ(s.ink, inked(s.x, s.y)) << s.what;
  // An arrow wing: 3 points out from the start along a line 30 degrees off
  // the callout line.
  const float a = std::atan2(80.0f, 68.0f);
  bool wing =
      inked(20 + 3 * std::cos(a + (float)M_PI / 6), 40 + 3 * std::sin(a + (float)M_PI / 6)) &&
      inked(20 + 3 * std::cos(a - (float)M_PI / 6), 40 + 3 * std::sin(a - (float)M_PI / 6));
  EXPECT_TRUE(wing);
  // The other way: every inked pixel lies in the callout's bounding box.
  pdf_rect box = g.GetBBoxByTextRect(pdf_rect(100, 180, 100, 140), 0);
  // Strays are counted and reported once, not with a failure for every pixel.
  int outside = 0;
  for (int y = 0; y < page.height; y++)
    for (int x = 0; x < page.width; x++)
      if (page.Inked(x, y)) {
        // Turns a pixel back into a page point; one point of slack, two pixels, allows for soft
        // edges.
        float px = x / 2.0f, py = (400 - y) / 2.0f;
        if (px < box.left - 1 || px > box.right + 1 || py < box.bottom - 1 || py > box.top + 1)
          outside++;
      }
  EXPECT_EQ(0, outside);
}

// ---------------------------------------------------------------- fonts

TEST(SgReviewFonts, StandardNamesAndStyles) {
  struct std_row {
    const char* name;
    int found;
    // A standard font name is cut down to its family, with "Times Roman" spelled with a space.
    // Names such as "Arial" or "Courier New" are not accepted as standard, and the output must
    // then keep what it held.
    const char* standard;  // "" when left as it was
  } stds[] = {{"Arial", 0, ""},
              {"Courier New", 0, ""},
              {"CourierNewPSMT", 0, ""},
              {"Courier-Bold", 1, "Courier"},
              {"Times-Roman", 1, "Times Roman"},
              {"Times New Roman", 0, ""},
              {"Helvetica-Bold", 1, "Helvetica"},
              {"Symbol", 1, "Symbol"},
              {"ZapfDingbats", 1, "ZapfDingbats"}};
  for (const std_row& r : stds) {
    vx_string standard("unchanged");
    EXPECT_EQ(r.found, CSG_ReviewFonts::GetStandardFont(r.name, standard)) << r.name;
    EXPECT_EQ(std::string(*r.standard ? r.standard : "unchanged"), standard.c_str()) << r.name;
  }
  struct full_row {
    const char* name;
    int bold, italic;
    // Takes the family names that GetStandardFont gives and builds the full font name from them.
    // The slanted faces are called Italic for Times but Oblique for Helvetica and Courier.
    const char* full;
  } fulls[] = {{"Times Roman", 0, 0, "Times-Roman"},     {"Times Roman", 1, 0, "Times-Bold"},
               {"Times Roman", 0, 1, "Times-Italic"},    {"Times Roman", 1, 1, "Times-BoldItalic"},
               {"Helvetica", 0, 1, "Helvetica-Oblique"}, {"Courier", 1, 1, "Courier-BoldOblique"},
               {"Helvetica", 0, 0, "Helvetica"}};
  for (const full_row& r : fulls)
    EXPECT_EQ(std::string(r.full),
              CSG_ReviewFonts::GetFontFullName(r.name, r.bold, r.italic).c_str());
  struct style_row {
    const char* name;
    // Tells whether the family has bold and italic faces, not whether this name is one of them, so
    // plain Helvetica gives 1. "Arial-Italic" gives 0 throughout, even for italic, because the
    // family is not a standard one.
    int bold, italic, both;
  } styles[] = {{"Courier-BoldOblique", 1, 1, 1}, {"Arial-Italic", 0, 0, 0},
                {"Times-Italic", 0, 1, 1},        {"Helvetica", 0, 0, 1},
                {"Courier New", 0, 0, 0},         {"Times New Roman", 0, 0, 0}};
  for (const style_row& r : styles) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.bold, CSG_ReviewFonts::IsFontBold(r.name));
    EXPECT_EQ(r.italic, CSG_ReviewFonts::IsFontItalic(r.name));
    EXPECT_EQ(r.both, CSG_ReviewFonts::HasBoldItalicFont(r.name));
  }
  // An unknown name gives -1, and with a null first argument the script name is the font name
  // unchanged.
  EXPECT_EQ(-1, CSG_ReviewFonts::GetCharSetByFontName(L"Anything"));
  EXPECT_EQ(std::string("Fancy"), CSG_ReviewFonts::GetScriptName(nullptr, "Fancy").c_str());
}

}  // namespace

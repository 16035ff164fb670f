/*
 * Checks the geometry and text helpers against results worked out by hand, with no files or
 * outside tools. The tests share no state and can run in any order. Several walk a table of inputs
 * and name the current row through SCOPED_TRACE, so a failure tells which row broke. Comparisons
 * are exact except for the point-to-line distances.
 */
#include "framework/base/rf_geometry.h"

#include <gtest/gtest.h>

#include "framework/base/rf_utility.h"

namespace {

// With smaller set to 0 the next step up is taken, with 1 the next step down: 1.1 lies between two
// steps and goes to 1.25 or 1.0.
TEST(RFGeometryTest, PageZoomSteps) {
  const struct {
    double current;
    int smaller;
    double expected;
  } cases[] = {
      {1.0, 0, 1.25},
      {1.0, 1, 0.75},
      {1.1, 0, 1.25},
      {1.1, 1, 1.0},
      {0.05, 0, 0.0833},
      {32.0, 0, 64.0},
      {0.125, 1, 0.0833},
      // Past either end the zoom stays at that end.
      {64.0, 0, 64.0},
      {100.0, 0, 64.0},
      {0.05, 1, 0.0833},
      {0.0833, 1, 0.0833},
      {100.0, 1, 64.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.current << " smaller=" << c.smaller);
    EXPECT_EQ(c.expected, RF_GetPredefinedPageScale(c.current, c.smaller));
  }
}

// The thumbnail steps end at 0.0312 and 0.6667, so 1.0 comes down to 0.6667 even when a larger
// step is asked for.
TEST(RFGeometryTest, ThumbZoomSteps) {
  const struct {
    double current;
    int smaller;
    double expected;
  } cases[] = {
      {0.2, 1, 0.18},   {0.2, 0, 0.25},      {0.6667, 0, 0.6667},
      {1.0, 0, 0.6667}, {0.0312, 1, 0.0312}, {0.01, 0, 0.0312},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.current << " smaller=" << c.smaller);
    EXPECT_EQ(c.expected, RF_GetPredefinedThumbScale(c.current, c.smaller));
  }
}

TEST(RFGeometryTest, XfaRectangles) {
  vx_rect r;
  // The edges move outwards to whole numbers: 0.5 goes down to 0, and 0.5 + 1.0 = 1.5 goes up to
  // 2.
  RF_XFARectF2VXRect(xfa_rectangle_tmpl<float>(0.5f, 0.5f, 1.0f, 1.0f), r);
  EXPECT_EQ(0, r.left);
  EXPECT_EQ(0, r.top);
  EXPECT_EQ(2, r.right);
  EXPECT_EQ(2, r.bottom);
  RF_XFARectF2VXRect(xfa_rectangle_tmpl<float>(-1.5f, 2.0f, 1.0f, 0.25f), r);
  EXPECT_EQ(-2, r.left);
  EXPECT_EQ(2, r.top);
  EXPECT_EQ(0, r.right);
  EXPECT_EQ(3, r.bottom);

  pdf_rect p;
  // Width and height become far edges, 10 + 30 = 40 and 20 + 40 = 60; pdf_rect takes both x edges
  // before both y edges.
  RF_XFARectF2PDFRect(xfa_rectangle_tmpl<float>(10, 20, 30, 40), p);
  EXPECT_EQ(pdf_rect(10, 40, 20, 60), p);
}

TEST(RFGeometryTest, DefaultAndPageSpace) {
  // A page turned a quarter: (x, y) -> (-y + 100, x).
  vx_matrix m(0, 1, -1, 0, 100, 0);
  pdf_rect r(10, 30, 5, 25);
  pdf_rect page = RF_doc_rect_default_to_page(m, r);
  EXPECT_EQ(pdf_rect(75, 95, 10, 30), page);
  EXPECT_EQ(r, RF_doc_rect_page_to_default(m, page));
  // A matrix without inverse maps by the identity.
  vx_matrix flat(0, 0, 0, 0, 0, 0);
  EXPECT_EQ(r, RF_doc_rect_page_to_default(flat, r));
}

TEST(RFGeometryTest, RotationMatrices) {
  pdf_rect r(10, 110, 20, 70);
  const vx_matrix quarter(0, 1, -1, 0, 100, 0);
  const vx_matrix half(-1, 0, 0, -1, 110, 70);
  const vx_matrix threeQuarter(0, -1, 1, 0, 0, 50);
  const struct {
    int rotation;
    vx_matrix expected;
  } cases[] = {
      {0, vx_matrix()},    {45, vx_matrix()},  {90, quarter},      {450, quarter},
      {-270, quarter},     {180, half},        {-180, half},       {270, threeQuarter},
      {-90, threeQuarter}, {360, vx_matrix()}, {-45, vx_matrix()},
  };
  // Angles wrap at 360, so 450 and -270 act as 90, while 45 and -45 give the identity.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rotation);
    EXPECT_EQ(c.expected, RF_GetTransformMatrix(c.rotation, r));
  }
}

TEST(RFGeometryTest, RotatedRectangles) {
  pdf_rect r(110, 10, 70, 20);  // edges given in reverse
  EXPECT_EQ(pdf_rect(20, 70, 110, 10), RF_GetTranformRect(90, r));
  EXPECT_EQ(pdf_rect(20, 70, 110, 10), RF_GetTranformRect(-90, r));
  EXPECT_EQ(pdf_rect(10, 110, 70, 20), RF_GetTranformRect(180, r));
  EXPECT_EQ(r, RF_GetTranformRect(0, r));
  EXPECT_EQ(r, RF_GetTranformRect(89, r));
}

TEST(RFGeometryTest, PointToLine) {
  const struct {
    vx_gpoint p, a, b;
    float distance;
  } cases[] = {
      {{3, 4}, {0, 0}, {0, 0}, 5},         // a equals b
      {{3, 4}, {1, 0}, {1, 10}, 2},        // vertical line
      {{0, 5}, {-1, 1}, {4, 1}, 4},        // horizontal line
      {{0, 2}, {0, 0}, {2, 2}, 1.41421f},  // diagonal
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distance);
    EXPECT_NEAR(c.distance, CRF_Utility::PointToLine(c.p, c.a, c.b), 1e-4);
  }
}

TEST(RFGeometryTest, StringToHex) {
  EXPECT_STREQ("", CRF_Utility::StringToHex(vx_string()).c_str());
  // The explicit length keeps the leading zero byte from ending the string, and the split literal
  // keeps "A" out of the \x7f escape.
  EXPECT_STREQ("00FF7F41", CRF_Utility::StringToHex(vx_string("\x00\xff\x7f"
                                                              "A",
                                                              4))
                               .c_str());
}

}  // namespace

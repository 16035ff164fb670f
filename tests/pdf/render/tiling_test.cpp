// Tiling cells: where the pattern's box lands in the cell bitmap, and small
// cells drawn at 8 x 8 and stretched down.
#include <gtest/gtest.h>

#include <memory>

#include "../../../src/pdf/render/pdf_render_shading.h"
#include "vx/vx_dib.h"

namespace {

TEST(PatternCellTest, DrawSize) {
  const struct {
    int width, height;
    int draw_width, draw_height;
  } cases[] = {
      {3, 3, 8, 8},   {1, 1, 8, 8}, {15, 1, 8, 8}, {1, 15, 8, 8},    {4, 4, 4, 4},
      {16, 1, 16, 1}, {2, 8, 2, 8}, {5, 3, 8, 8},  {100, 1, 100, 1}, {65536, 65536, 65536, 65536}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    int w = 0, h = 0;
    PDF_GetPatternDrawSize(c.width, c.height, w, h);
    EXPECT_EQ(w, c.draw_width);
    EXPECT_EQ(h, c.draw_height);
  }
}

TEST(PatternCellTest, CellMatrixMapsTheBoxOntoTheBitmap) {
  const struct {
    const char* name;
    pdf_rect bbox;
    vx_matrix pattern, matrix;
    int width, height;
    // Where the box's (left, bottom) and (right, top) corners land.
    float x0, y0, x1, y1;
  } cases[] = {
      {"scaled 2", {0, 10, 0, 10}, {}, {2, 0, 0, 2, 0, 0}, 20, 20, 0, 0, 20, 20},
      {"pattern matrix",
       {0, 10, 0, 10},
       {1, 0, 0, 1, 30, 40},
       {2, 0, 0, 2, 5, 5},
       20,
       20,
       0,
       0,
       20,
       20},
      // Larger than the bitmap: scaled down to fit, each axis on its own.
      {"shrunk", {0, 100, 0, 50}, {}, {}, 10, 10, 0, 0, 10, 10},
      // Flipped page matrix: the box's bottom goes to the bitmap's bottom
      // row side (y = height).
      {"flipped", {0, 10, 0, 10}, {}, {1, 0, 0, -1, 0, 100}, 10, 10, 0, 10, 10, 0},
      // A rotated pattern: the cell holds the rotated box.
      {"rotated", {0, 10, 0, 10}, {0, 1, -1, 0, 0, 0}, {}, 10, 10, 10, 0, 0, 10},
      // No width: that axis keeps scale 1 and only moves.
      {"zero width", {5, 5, 0, 10}, {}, {}, 1, 10, 0, 0, 0, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vx_matrix m = PDF_GetPatternCellMatrix(c.bbox, c.pattern, c.matrix, c.width, c.height);
    // The content is in pattern space: the drawing matrix takes it all the way.
    float x0 = c.bbox.left, y0 = c.bbox.bottom, x1 = c.bbox.right, y1 = c.bbox.top;
    m.TransformPoint(x0, y0);
    m.TransformPoint(x1, y1);
    EXPECT_NEAR(x0, c.x0, 1e-3);
    EXPECT_NEAR(y0, c.y0, 1e-3);
    EXPECT_NEAR(x1, c.x1, 1e-3);
    EXPECT_NEAR(y1, c.y1, 1e-3);
  }
}

TEST(PatternCellTest, SmallCellsAreStretchedFromEightByEight) {
  // Left half opaque red, right half transparent.
  vx_dib cell;
  ASSERT_TRUE(cell.Create(8, 8, VX_DIB_Argb));
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 8; x++) cell.SetPixel(x, y, x < 4 ? 0xFFFF0000 : 0);
  const struct { int width, height; } cases[] = {{3, 3}, {1, 1}, {2, 5}, {3, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    std::unique_ptr<vx_dib> small(PDF_StretchPatternCell(&cell, c.width, c.height));
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->GetWidth(), c.width);
    EXPECT_EQ(small->GetHeight(), c.height);
    EXPECT_EQ(small->GetFormat(), VX_DIB_Argb);
    if (c.width >= 2) {
      EXPECT_EQ(small->GetPixel(0, 0) >> 24, 255u);
      EXPECT_EQ(small->GetPixel(c.width - 1, c.height - 1) >> 24, 0u);
    }
  }
  EXPECT_EQ(PDF_StretchPatternCell(&cell, 0, 3), nullptr);
  EXPECT_EQ(PDF_StretchPatternCell(nullptr, 3, 3), nullptr);
}

}  // namespace

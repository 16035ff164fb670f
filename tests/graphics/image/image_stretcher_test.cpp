/*
 * Drives vx_image_stretcher with small bitmaps and a row-counting source, and checks what reaches
 * a recording compositor. Start may finish the whole job and return 0, or return 1 and leave the
 * drawing to Continue, which is called until it returns 0. The recorder keeps line numbers, pixel
 * rows and palette in order of arrival, so a test can check the order of delivery as well as the
 * pixels. The last test checks VX_SwapClipBox by itself.
 */
#include "vx/vx_image_stretcher.h"

#include <gtest/gtest.h>

#include <vector>

#include "stretch_test_util.h"
#include "vx/vx_graphstate.h"

namespace {

// The answer of Start turns on the source's pixel count: 1000 × 1000 is deferred, while 999 ×
// 1000, just 1000 pixels fewer, is drawn at once. VX_DIB_QUICK does not move that limit.
TEST(ImageStretcher, LargeSourcesWaitForContinue) {
  struct Case {
    int width, height;
    unsigned flags;
    int start_answer;
  } cases[] = {
      {1000, 1000, 0, 1},
      {999, 1000, 0, 0},
      {1000, 1000, VX_DIB_QUICK, 1},
      {999, 1000, VX_DIB_QUICK, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " flags " << c.flags);
    auto src = MakeBitmap(c.width, c.height, VX_DIB_8bppIndexed, [](int, int, int) { return 9; });
    ASSERT_TRUE(src);
    RecordingCompositor rec;
    vx_image_stretcher stretcher;
    EXPECT_EQ(c.start_answer,
              stretcher.Start(&rec, src.get(), 20, 10, vx_rect(0, 0, 20, 10), c.flags));
    if (c.start_answer) {
      EXPECT_TRUE(rec.lines.empty());
      // With no pause object, a single Continue call must draw everything and report that nothing
      // is left.
      EXPECT_EQ(0, stretcher.Continue(nullptr));
    }
    ASSERT_EQ(10u, rec.lines.size());
    EXPECT_EQ(std::vector<uint8_t>(20, 9), rec.rows[5]);
  }
}

// A grey source of any size that counts the rows read from it.
class counting_source : public vx_dib_source {
 public:
  counting_source(int width, int height) : m_Row((size_t)width, 200) {
    m_Width = width;
    m_Height = height;
    m_bpp = 8;
    m_AlphaFlag = VX_DIBFLAG_MASK;
    m_Pitch = (uint32_t)width;
  }
  const uint8_t* GetScanline(int line) const override {
    rows_read++;
    return m_Row.data();
  }
  // Writes one byte per destination pixel, which fits an 8-bit destination. The same level as in
  // GetScanline is used, so the output is 200 whichever way the stretcher reads.
  void DownSampleScanline(int line, uint8_t* dest, int dest_bpp, int dest_width, int flip_x,
                          int clip_left, int clip_width) const override {
    rows_read++;
    memset(dest, 200, (size_t)clip_width);
  }
  // Mutable because both reading methods are const and still have to count.
  mutable int64_t rows_read = 0;

 private:
  std::vector<uint8_t> m_Row;
};

// A source shrunk far is sampled by rows: only the rows the destination
// shows are read, where filtering read every row (a 65535-pixel-square
// image drawn on 200 pixels took seconds). Ordinary sources are filtered.
TEST(ImageStretcher, HugeSourcesShrunkFarReadOnlyTheRowsShown) {
  struct Case {
    int width, height, dest;
    // An upper bound on source reads. The first two cases allow one read per destination row:
    // 20000 rows shrunk to 100 may cost 100 reads, not 20000. The last is filtered and may read
    // each of its 1000 rows once.
    int64_t max_rows;
  } cases[] = {
      {20000, 20000, 100, 100},
      {65535, 2000, 100, 100},
      {1000, 1000, 10, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " to " << c.dest);
    counting_source src(c.width, c.height);
    RecordingCompositor rec;
    vx_image_stretcher stretcher;
    vx_rect clip(0, 0, c.dest, c.dest);
    // A return of 0 means there is nothing to continue, so the loop runs only for a deferred job.
    if (stretcher.Start(&rec, &src, c.dest, c.dest, clip, 0)) {
      while (stretcher.Continue(nullptr)) {
      }
    }
    ASSERT_EQ((size_t)c.dest, rec.rows.size());
    EXPECT_EQ(std::vector<uint8_t>((size_t)c.dest, 200), rec.rows[c.dest / 2]);
    EXPECT_LE(src.rows_read, c.max_rows);
  }
}

TEST(ImageStretcher, QuickMirroredRowsComeFromTheBottom) {
  auto src = MakeBitmap(3, 5, VX_DIB_8bppIndexed, [](int x, int y, int) { return y * 10 + x; });
  RecordingCompositor rec;
  vx_image_stretcher stretcher;
  // Negative sizes mirror both axes, but the clip still counts from the top left of the 3 × 10
  // destination. It keeps destination rows 2 to 7, hence six lines.
  EXPECT_EQ(0, stretcher.Start(&rec, src.get(), -3, -10, vx_rect(0, 2, 3, 8), VX_DIB_QUICK));
  ASSERT_EQ(6u, rec.lines.size());
  // Line numbers are relative to the clip. They arrive in descending order, so rec.rows[0] holds
  // clip row 5, not clip row 0.
  EXPECT_EQ((std::vector<int>{5, 4, 3, 2, 1, 0}), rec.lines);
  // Clip row 5 (destination row 7) of a 10-row mirror reads source row (10 - 1 - 7) * 5 / 10.
  EXPECT_EQ((std::vector<uint8_t>{12, 11, 10}), rec.rows[0]);
  // Clip row 0 (destination row 2) reads source row 3.
  EXPECT_EQ((std::vector<uint8_t>{32, 31, 30}), rec.rows[5]);
}

TEST(ImageStretcher, OneBitPaletteBecomesCoverageRamp) {
  struct Case {
    VX_DibFormat format;
    uint32_t c0, c1, mid;
    VX_DibFormat dest;
  } cases[] = {
      {VX_DIB_1bppIndexed, 0xFF000000, 0xFFFF0000, 0xFF800000, VX_DIB_8bppIndexed},
      {VX_DIB_1bppCmykIndexed, 0x000000FF, 0x00FF00FF, 0x008000FF, VX_DIB_8bppCmykIndexed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    vx_dib src;
    ASSERT_TRUE(src.Create(16, 2, c.format));
    src.BuildPalette();
    src.SetPaletteEntry(0, c.c0);
    src.SetPaletteEntry(1, c.c1);
    // Fills both rows, padding included, with the bit pattern 0000 1111, so halving the width
    // never mixes a 0 with a 1.
    memset(src.GetBuffer(), 0x0F, src.GetPitch() * 2);
    RecordingCompositor rec;
    vx_image_stretcher stretcher;
    EXPECT_EQ(0, stretcher.Start(&rec, &src, 8, 2, vx_rect(0, 0, 8, 2), 0));
    EXPECT_EQ(c.dest, rec.format);
    ASSERT_EQ(256u, rec.palette.size());
    EXPECT_EQ(c.c0, rec.palette[0]);
    EXPECT_EQ(c.c1, rec.palette[255]);
    // The ramp runs linearly from c0 to c1 over 256 entries. Entry 128 of a channel going from 0
    // to 255 is 255 * 128 / 255 = 128, or 0x80.
    EXPECT_EQ(c.mid, rec.palette[128]);
    ASSERT_EQ(2u, rec.rows.size());
    // Bits 0000 1111 averaged in pairs: 0, 0, 255, 255, then again.
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 255, 255, 0, 0, 255, 255}), rec.rows[0]);
  }
}

TEST(ImageStretcher, RefusedOrEmptyDrawsNothing) {
  auto src = MakeBitmap(4, 4, VX_DIB_Rgb, [](int, int, int) { return 1; });
  struct Case {
    const char* name;
    int answer;
    int width, height;
    vx_rect clip;
    // Zero where the job is dropped before the compositor is asked at all; the refusal case needs
    // that one call to learn the answer.
    int info_calls;
  } cases[] = {
      {"compositor refuses", 0, 8, 8, vx_rect(0, 0, 8, 8), 1},
      {"clip outside the destination", 1, 8, 8, vx_rect(8, 8, 20, 20), 0},
      {"empty clip", 1, 8, 8, vx_rect(2, 2, 2, 5), 0},
      {"zero width", 1, 0, 8, vx_rect(0, 0, 1, 8), 0},
      {"int minimum", 1, INT32_MIN, 8, vx_rect(0, 0, 1, 8), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingCompositor rec(c.answer);
    vx_image_stretcher stretcher;
    EXPECT_EQ(0, stretcher.Start(&rec, src.get(), c.width, c.height, c.clip, 0));
    // Continue after a Start that returned 0 must also return 0 and draw nothing.
    EXPECT_EQ(0, stretcher.Continue(nullptr));
    EXPECT_EQ(c.info_calls, rec.info_calls);
    EXPECT_TRUE(rec.lines.empty());
  }
}

TEST(ImageStretcher, ClipBeyondTheDestinationIsCut) {
  auto src = MakeBitmap(4, 4, VX_DIB_8bppIndexed, [](int x, int, int) { return x * 50; });
  for (unsigned flags : {0u, (unsigned)VX_DIB_QUICK}) {
    SCOPED_TRACE(flags);
    RecordingCompositor rec;
    vx_image_stretcher stretcher;
    EXPECT_EQ(0, stretcher.Start(&rec, src.get(), 4, 4, vx_rect(-5, -5, 100, 100), flags));
    // The compositor is told the size of the clip after cutting: -5 to 100 becomes 0 to 4 on each
    // axis.
    EXPECT_EQ(4, rec.width);
    EXPECT_EQ(4, rec.height);
    ASSERT_EQ(4u, rec.rows.size());
    EXPECT_EQ((std::vector<uint8_t>{0, 50, 100, 150}), rec.rows[3]);
  }
}

TEST(ImageStretcher, SwapClipBox) {
  struct Case {
    vx_rect clip;
    int width, height, flip_x, flip_y;
    vx_rect expected;
  } cases[] = {
      {vx_rect(0, 10, 20, 30), 100, 50, 0, 0, vx_rect(10, 0, 30, 20)},
      {vx_rect(0, 10, 20, 30), 100, 50, 0, 1, vx_rect(20, 0, 40, 20)},
      {vx_rect(0, 10, 20, 30), 100, 50, 1, 0, vx_rect(10, 80, 30, 100)},
      {vx_rect(0, 10, 20, 30), 100, 50, 1, 1, vx_rect(20, 80, 40, 100)},
      {vx_rect(0, 0, 100, 50), 100, 50, 1, 1, vx_rect(0, 0, 50, 100)},
  };
  for (auto& c : cases) {
    // The axes trade places, and each flip measures from the far edge. For the clip (0, 10, 20,
    // 30) in 100 × 50, flip_y turns the vertical range 10 to 30 into 50 - 30 = 20 to 50 - 10 = 40,
    // which becomes left and right. flip_x turns 0 to 20 into 80 to 100, which becomes top and
    // bottom.
    vx_rect r = VX_SwapClipBox(c.clip, c.width, c.height, c.flip_x, c.flip_y);
    EXPECT_TRUE(r == c.expected) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  }
}

}  // namespace

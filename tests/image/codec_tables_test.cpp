// Fixed-point resampling tables of the progressive decoder.
#include "vx/vx_codec_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An entry as "first:w,w,..." for readable expectations.
std::string WeightEntry(const vx_codec_weight_table& t, int d) {
  std::string s = std::to_string(t.GetFirst(d)) + ":";
  for (int j = t.GetFirst(d); j <= t.GetLast(d); j++) {
    // The comma goes before every weight but the first, so a single weight prints as "0:65536".
    if (j > t.GetFirst(d)) s += ",";
    // Weights are stored from the entry's own first source pixel, so source index j has to be
    // shifted by GetFirst before the lookup.
    s += std::to_string(t.GetWeights(d)[j - t.GetFirst(d)]);
  }
  return s;
}

// Prints both sources even when the second has no weight, so "0,1:65536,0" and "0,0:65536,0" stay
// distinct expectations.
std::string TwoTap(const VX_TwoTap& e) {
  return std::to_string(e.src0) + "," + std::to_string(e.src1) + ":" + std::to_string(e.weight0) +
         "," + std::to_string(e.weight1);
}

// Weights are 16.16 fixed point, 65536 being 1.0. Enlarging 2 to 4, destination pixel 1 has its
// centre at 1.5 / 2 = 0.75, a quarter pixel past the centre of source 0 at 0.5, so source 0 gets
// 49152 and source 1 gets 16384.
TEST(CodecTablesTest, WeightTable) {
  struct Case {
    const char* name;
    int dest, src;
    bool interpolate;
    std::vector<std::string> entries;
  } cases[] = {
      {"enlarge 2 to 4", 4, 2, true, {"0:65536", "0:49152,16384", "0:16384,49152", "1:65536"}},
      {"enlarge 2 to 4, nearest", 4, 2, false, {"0:65536", "0:65536", "1:65536", "1:65536"}},
      {"same size", 3, 3, true, {"0:65536", "1:65536", "2:65536"}},
      {"halve", 2, 4, true, {"0:32768,32768", "2:32768,32768"}},
      // Each destination pixel covers one and a half source pixels.
      {"reduce 3 to 2", 2, 3, true, {"0:43691,21845", "1:21845,43691"}},
      {"reduce 5 to 1", 1, 5, true, {"0:13107,13107,13107,13107,13107"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vx_codec_weight_table t;
    ASSERT_TRUE(t.Calc(c.dest, 0, c.dest, c.src, 0, c.src, c.interpolate));
    for (int d = 0; d < c.dest; d++) EXPECT_EQ(WeightEntry(t, d), c.entries[(size_t)d]) << d;
  }
}

// Goes to extreme ratios both ways. For 1 from 65535 each source pixel deserves just over one unit
// of weight, so the rounding error adds up over the whole row and the allowed miss has to grow
// with the number of pixels.
TEST(CodecTablesTest, WeightTableStaysInTheSourceRange) {
  struct Case {
    int dest, src;
  } cases[] = {{7, 3}, {3, 7}, {1, 65535}, {65535, 1}, {1000, 999}, {999, 1000}};
  for (const Case& c : cases) {
    for (bool interpolate : {true, false}) {
      SCOPED_TRACE(testing::Message() << c.dest << " from " << c.src << " " << interpolate);
      vx_codec_weight_table t;
      ASSERT_TRUE(t.Calc(c.dest, 0, c.dest, c.src, 0, c.src, interpolate));
      for (int d = 0; d < c.dest; d++) {
        // These bounds are asserted before the weights are summed, so a bad range ends the test
        // instead of reading outside the table.
        ASSERT_GE(t.GetFirst(d), 0);
        ASSERT_LE(t.GetFirst(d), t.GetLast(d));
        ASSERT_LT(t.GetLast(d), c.src);
        int total = 0;
        for (int j = t.GetFirst(d); j <= t.GetLast(d); j++)
          total += t.GetWeights(d)[j - t.GetFirst(d)];
        // Rounding each weight may miss 1.0 by a little per source pixel.
        ASSERT_NEAR(total, 65536, t.GetLast(d) - t.GetFirst(d) + 1);
      }
    }
  }
}

// Each source column lands on a destination column and those between blend the two neighbours.
// From 3 to 7, column 3 lies a third of the way from 2 to 5, giving 43691 and 21845. Columns past
// the last landing repeat it, and nearest mode keeps the right neighbour's index with zero weight.
TEST(CodecTablesTest, ColumnTable) {
  struct Case {
    const char* name;
    int dest, src;
    bool interpolate;
    std::vector<std::string> entries;
  } cases[] = {
      {"enlarge 2 to 4",
       4,
       2,
       true,
       {"0,0:65536,0", "0,1:32768,32768", "1,1:65536,0", "1,1:65536,0"}},
      // Source columns land on 0, 2 (2.33 rounded) and 5 (4.67 rounded).
      {"enlarge 3 to 7",
       7,
       3,
       true,
       {"0,0:65536,0", "0,1:32768,32768", "1,1:65536,0", "1,2:43691,21845", "1,2:21845,43691",
        "2,2:65536,0", "2,2:65536,0"}},
      {"enlarge 2 to 4, nearest",
       4,
       2,
       false,
       {"0,0:65536,0", "0,1:65536,0", "1,1:65536,0", "1,1:65536,0"}},
      {"reduce 5 to 2", 2, 5, true, {"0,0:65536,0", "3,3:65536,0"}},
      {"reduce 4 to 3", 3, 4, true, {"0,0:65536,0", "1,1:65536,0", "3,3:65536,0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vx_codec_horz_table t;
    ASSERT_TRUE(t.Calc(c.dest, c.src, c.interpolate));
    ASSERT_EQ(t.GetSize(), c.dest);
    for (int d = 0; d < c.dest; d++) EXPECT_EQ(TwoTap(t[d]), c.entries[(size_t)d]) << d;
  }
}

// When enlarging, the indices name destination rows already holding a source row, not source rows:
// 2 to 4 refers to row 2 although the source ends at row 1. Positions are cut down, not rounded,
// so in 3 to 7 the last source row lands on 4 (from 4.67), where the column table uses 5. When
// reducing, each entry names its own row.
TEST(CodecTablesTest, RowTable) {
  struct Case {
    const char* name;
    int dest, src;
    std::vector<std::string> entries;
  } cases[] = {
      // Source rows land on 0 and 2; row 3 lies below the last one.
      {"2 to 4", 4, 2, {"0,0:65536,0", "0,2:32768,32768", "2,2:65536,0", "2,2:65536,0"}},
      {"2 to 5",
       5,
       2,
       {"0,0:65536,0", "0,2:32768,32768", "2,2:65536,0", "2,2:65536,0", "2,2:65536,0"}},
      {"3 to 7",
       7,
       3,
       {"0,0:65536,0", "0,2:32768,32768", "2,2:65536,0", "2,4:32768,32768", "4,4:65536,0",
        "4,4:65536,0", "4,4:65536,0"}},
      {"reduce", 2, 5, {"0,0:65536,0", "1,1:65536,0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vx_codec_vert_table t;
    ASSERT_TRUE(t.Calc(c.dest, c.src));
    ASSERT_EQ(t.GetSize(), c.dest);
    for (int d = 0; d < c.dest; d++) EXPECT_EQ(TwoTap(t[d]), c.entries[(size_t)d]) << d;
  }
}

// A zero length on either side must make Calc return false, for all three tables.
TEST(CodecTablesTest, EmptySizesAreRefused) {
  vx_codec_weight_table w;
  EXPECT_FALSE(w.Calc(0, 0, 0, 5, 0, 5, TRUE));
  EXPECT_FALSE(w.Calc(4, 0, 4, 0, 0, 0, TRUE));
  vx_codec_horz_table h;
  EXPECT_FALSE(h.Calc(0, 5, TRUE));
  EXPECT_FALSE(h.Calc(5, 0, TRUE));
  vx_codec_vert_table v;
  EXPECT_FALSE(v.Calc(0, 5));
  EXPECT_FALSE(v.Calc(5, 0));
}

}  // namespace

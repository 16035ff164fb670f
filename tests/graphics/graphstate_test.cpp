/*
 * Checks a graphics-state record that owns an array of dashes, and the small colour helpers that
 * pack, convert and mix channel values. The record tests fill a source through SetDashes, copy it
 * by constructor, assignment or Copy, and then look at the count and the array pointer together,
 * since a count of zero has to go with a null pointer. The colour tests compare results with
 * worked values, apart from the CMYK word loop, which takes its expected channels from the
 * per-channel conversion.
 */
#include <gtest/gtest.h>

#include "vx/vx_graphstate.h"
#include "vx/vx_util.h"

TEST(GraphState, Defaults) {
  vx_graph_state gs;
  EXPECT_FLOAT_EQ(gs.m_fWidth, 1.0f);
  EXPECT_EQ(gs.m_nCap, 0);
  EXPECT_EQ(gs.m_nJoin, 0);
  EXPECT_FLOAT_EQ(gs.m_fMiterLimit, 10.0f);
  EXPECT_EQ(gs.m_nDashCount, 0);
  EXPECT_EQ(gs.m_pDashes, nullptr);
  EXPECT_FLOAT_EQ(gs.m_fDashPhase, 0);
}

static void SetDashes(vx_graph_state& gs, std::initializer_list<float> values) {
  // The count is set first because the loop writes into the array that this call provides. A
  // failed ASSERT leaves this helper but not the test that called it.
  ASSERT_TRUE(gs.SetDashCount((int)values.size()));
  int i = 0;
  for (float v : values) gs.m_pDashes[i++] = v;
}

TEST(GraphState, CopiesOwnTheirDashes) {
  vx_graph_state a;
  a.m_fWidth = 2.5f;
  a.m_nCap = 1;
  a.m_nJoin = 2;
  a.m_fMiterLimit = 4;
  a.m_fDashPhase = 1.5f;
  SetDashes(a, {3, 1, 2});

  vx_graph_state b(a);
  vx_graph_state c;
  // c holds an array before the assignment, so this path has to replace existing storage, whereas
  // b is built from nothing.
  SetDashes(c, {9});
  c = a;  // releases c's own single dash
  for (vx_graph_state* copy : {&b, &c}) {
    EXPECT_FLOAT_EQ(copy->m_fWidth, 2.5f);
    EXPECT_EQ(copy->m_nCap, 1);
    EXPECT_EQ(copy->m_nJoin, 2);
    EXPECT_FLOAT_EQ(copy->m_fMiterLimit, 4);
    EXPECT_FLOAT_EQ(copy->m_fDashPhase, 1.5f);
    ASSERT_EQ(copy->m_nDashCount, 3);
    EXPECT_NE(copy->m_pDashes, a.m_pDashes);
    // Writing to both copies would show in a if either shared its array; a must still read 3, 1, 2
    // afterwards.
    copy->m_pDashes[0] = 100;
  }
  EXPECT_FLOAT_EQ(a.m_pDashes[0], 3);
  EXPECT_FLOAT_EQ(a.m_pDashes[1], 1);
  EXPECT_FLOAT_EQ(a.m_pDashes[2], 2);

  const vx_graph_state& self = c;
  c = self;  // self-assignment keeps the dashes
  ASSERT_EQ(c.m_nDashCount, 3);
  // The first dash of c is 100 since the loop above, so the untouched third one is compared.
  EXPECT_FLOAT_EQ(c.m_pDashes[2], 2);
}

TEST(GraphState, DashCountChanges) {
  vx_graph_state gs;
  SetDashes(gs, {1, 2});
  EXPECT_TRUE(gs.SetDashCount(0));
  EXPECT_EQ(gs.m_nDashCount, 0);
  EXPECT_EQ(gs.m_pDashes, nullptr);
  // A negative count is treated as none.
  SetDashes(gs, {1, 2});
  EXPECT_TRUE(gs.SetDashCount(-5));
  EXPECT_EQ(gs.m_nDashCount, 0);
  EXPECT_EQ(gs.m_pDashes, nullptr);
  // Copying a record without dashes releases the target's array.
  vx_graph_state with;
  SetDashes(with, {4, 4, 4, 4});
  vx_graph_state without;
  with.Copy(without);
  EXPECT_EQ(with.m_nDashCount, 0);
  EXPECT_EQ(with.m_pDashes, nullptr);
}

TEST(ColourHelpers, GreyValues) {
  struct Case {
    int r, g, b, grey;
  } rgb[] = {
      {255, 255, 255, 255}, {255, 0, 0, 76}, {0, 255, 0, 150}, {0, 0, 255, 28}, {0, 0, 0, 0}};
  // The values fit weights of 30, 59 and 11 per cent, rounded down: full red gives 76.5, hence 76.
  for (const Case& c : rgb) EXPECT_EQ(vx_rgb_to_gray(c.r, c.g, c.b), c.grey);
  struct CmykCase {
    int c, m, y, k, grey;
  } cmyk[] = {{0, 0, 0, 0, 255},
              {0, 0, 0, 255, 0},
              {255, 255, 255, 0, 0},
              {255, 0, 0, 0, 178},
              {0, 0, 0, 128, 127}};
  // Ink darkens: full cyan leaves 255 - 76.5, hence 178, and black of 128 alone leaves 127.
  for (const CmykCase& c : cmyk) EXPECT_EQ(vx_cmyk_to_gray(c.c, c.m, c.y, c.k), c.grey);
}

TEST(ColourHelpers, AlphaMixing) {
  EXPECT_EQ(vx_alpha_merge(0, 255, 128), 128);
  EXPECT_EQ(vx_alpha_merge(200, 100, 0), 200);
  EXPECT_EQ(vx_alpha_merge(200, 100, 255), 100);
  for (int x = 0; x <= 255; x++) {
    // Joining two alphas as a + b - a * b / 255 gives 255 when either is full, and leaves x
    // unchanged when the other is 0.
    EXPECT_EQ(vx_alpha_union(255, x), 255);
    EXPECT_EQ(vx_alpha_union(x, 0), x);
  }
  // Pure red, alpha 128, scaled by 128: alpha 64, colour kept.
  EXPECT_EQ(vx_argb_multiply_alpha(0x80FF0000u, 128), 0x40FF0000u);
  EXPECT_EQ(vx_argb_multiply_alpha(0xFF123456u, 255), 0xFF123456u);
  EXPECT_EQ(vx_argb_multiply_alpha(0xFF123456u, 0), 0x00123456u);
}

TEST(ColourHelpers, PackAndUnpack) {
  EXPECT_EQ(vx_argb_encode(0xFF, 0x332211u), 0xFF112233u);  // RGB reference: red low
  EXPECT_EQ(vx_rgb_encode(0x11, 0x22, 0x33), 0x332211u);
  EXPECT_EQ(vx_argb_encode(0xFF, 0x11, 0x22, 0x33), 0xFF112233u);
  EXPECT_EQ(vx_cmyk_encode(0x11, 0x22, 0x33, 0x44), 0x11223344u);
  int a, r, g, b;
  vx_argb_decode(0x80FF4020u, a, r, g, b);
  EXPECT_EQ(a, 0x80);
  EXPECT_EQ(r, 0xFF);
  EXPECT_EQ(g, 0x40);
  EXPECT_EQ(b, 0x20);
  vx_rgb_decode(0x00332211u, r, g, b);
  EXPECT_EQ(r, 0x11);
  EXPECT_EQ(g, 0x22);
  EXPECT_EQ(b, 0x33);
  int c, m, y, k;
  vx_cmyk_decode(0x11223344u, c, m, y, k);
  EXPECT_EQ(c, 0x11);
  EXPECT_EQ(m, 0x22);
  EXPECT_EQ(y, 0x33);
  EXPECT_EQ(k, 0x44);
}

TEST(ColourHelpers, DefaultCmykToArgb) {
  EXPECT_EQ(_DefaultCMYK2ARGB(0x00000000u, 255), 0xFFFFFFFFu);  // no ink: white
  EXPECT_EQ(_DefaultCMYK2ARGB(0x00000000u, 0x40), 0x40FFFFFFu);
  // The word's bytes are C, M, Y, K from the top; red lands in bits 16-23.
  const unsigned words[] = {0xFF000000u, 0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0x20406080u};
  for (unsigned w : words) {
    int r, g, b;
    vx_cmyk_to_srgb_adobe_1(w >> 24, (w >> 16) & 0xFF, (w >> 8) & 0xFF, w & 0xFF, r, g, b);
    EXPECT_EQ(_DefaultCMYK2ARGB(w, 200),
              200u << 24 | (unsigned)r << 16 | (unsigned)g << 8 | (unsigned)b)
        << std::hex << w;
  }
}

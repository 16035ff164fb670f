// Ink engine: queues, canvas, path filters, stamping and the span composer.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "ink_test_util.h"
#include "vx/vx_blend.h"
#include "vx/vx_memory.h"
#include "vx/vxg_ink.h"

using inktest::MakeNibPaint;
using inktest::Pt;

namespace {

// The x value serves as a serial number, which lets the queue tests check order and loss by
// comparing floats.
VXG_RenderPoint RP(float x) {
  VXG_RenderPoint p;
  p.x = x;
  return p;
}

// Reading the points removes them, so counts and capacity have to be checked before this call if
// they matter.
std::vector<float> Drain(vxg_point_queue& q) {
  std::vector<float> out;
  VXG_RenderPoint p;
  while (q.GetPoint(&p)) out.push_back(p.x);
  return out;
}

// A memory manager that refuses every allocation while armed.
class RefusingMgr : public vxi_memory_mgr {
 public:
  void* Alloc(unsigned long size) override { return armed ? nullptr : malloc(size); }
  void* AllocDebug(unsigned long size, const char*, int) override { return Alloc(size); }
  // A refusal leaves the old block untouched, as a failing realloc does, so the caller still owns
  // it.
  void* Realloc(void* p, unsigned long size) override { return armed ? nullptr : realloc(p, size); }
  void* ReallocDebug(void* p, unsigned long size, const char*, int) override {
    return Realloc(p, size);
  }
  // Works while armed too, so blocks can be given back during a refusal.
  void Free(void* p) override { free(p); }
  bool armed = false;
};

}  // namespace

// The queue starts with 300 slots and a step of 50, and grows by the larger of the step and the
// missing slots. 301 points lack 1 slot, so 50 are added; 280 + 120 lack 100, so 100 are added.
// Exactly 300 fit, so no slot is held back to tell a full queue from an empty one.
TEST(InkQueue, GrowsByTheStepOrTheShortfall) {
  struct Case {
    const char* what;
    int prefill;
    int add;
    int capacity_after;
  } cases[] = {
      {"301 into a new queue grows by the step", 0, 301, 350},
      {"120 into 20 free slots grows by the shortfall", 280, 120, 400},
      {"a fitting run does not grow", 0, 300, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vxg_point_queue q(300, 50);
    std::vector<VXG_RenderPoint> pts;
    for (int i = 0; i < c.prefill + c.add; i++) pts.push_back(RP((float)i));
    if (c.prefill) {
      ASSERT_EQ(1, q.AddPoint(pts.data(), c.prefill));
    }
    ASSERT_EQ(1, q.AddPoint(pts.data() + c.prefill, c.add));
    EXPECT_EQ(c.capacity_after, q.GetCapacity());
    std::vector<float> got = Drain(q);
    ASSERT_EQ((size_t)(c.prefill + c.add), got.size());
    for (size_t i = 0; i < got.size(); i++) ASSERT_EQ((float)i, got[i]);
  }
}

TEST(InkQueue, RunsAcrossTheBlockEndPopInOrder) {
  vxg_point_queue q(10, 5);
  std::vector<VXG_RenderPoint> pts;
  for (int i = 0; i < 30; i++) pts.push_back(RP((float)i));
  ASSERT_EQ(1, q.AddPoint(pts.data(), 8));
  VXG_RenderPoint p;
  // Takes out 0 to 5 and leaves 6 and 7, which frees the slots at the start of the block.
  for (int i = 0; i < 6; i++) ASSERT_TRUE(q.GetPoint(&p));
  // Front at slot 6, rear at slot 8: a run of 7 wraps past the end.
  ASSERT_EQ(1, q.AddPoint(pts.data() + 8, 7));
  // Nine points are queued now, so they fit without growth; an unchanged capacity shows that the
  // run really wrapped.
  EXPECT_EQ(10, q.GetCapacity());
  // And growing with the queue wrapped keeps the order too.
  ASSERT_EQ(1, q.AddPoint(pts.data() + 15, 6));
  // 6 more points on top of 9 exceed the 10 slots and force growth. What comes out is 6 to 20, 15
  // values in unbroken order.
  std::vector<float> got = Drain(q);
  ASSERT_EQ(15u, got.size());
  for (size_t i = 0; i < got.size(); i++) EXPECT_EQ((float)(i + 6), got[i]);
}

TEST(InkQueue, RefusedGrowthIsReportedAndLeavesTheQueue) {
  // A context is created only if none exists, and `own` remembers that, so a context set up
  // elsewhere is not destroyed at the end.
  vx_context* own = vx_context::Get() ? nullptr : vx_context::Create();
  vx_context* ctx = vx_context::Get();
  RefusingMgr refusing;
  vxg_point_queue q(4, 2);
  std::vector<VXG_RenderPoint> pts;
  for (int i = 0; i < 10; i++) pts.push_back(RP((float)i));
  ASSERT_EQ(1, q.AddPoint(pts.data(), 3));
  vxi_memory_mgr* saved = ctx->m_pMemoryMgr;
  // The queue already holds its block of 4, so the refusal hits just the growth. The old manager
  // is put back before the checks, so nothing they allocate through the context can be refused.
  ctx->m_pMemoryMgr = &refusing;
  refusing.armed = true;
  int rc = q.AddPoint(pts.data() + 3, 5);
  refusing.armed = false;
  ctx->m_pMemoryMgr = saved;
  // The add is all or nothing: one of the 5 points would have fitted the free slot, yet count,
  // capacity and contents stay as they were.
  EXPECT_EQ(0, rc);
  EXPECT_EQ(3, q.GetCount());
  EXPECT_EQ(4, q.GetCapacity());
  EXPECT_EQ((std::vector<float>{0, 1, 2}), Drain(q));
  if (own) vx_context::Destroy();
}

TEST(InkCanvas, OwnedRegionFollowsTheLayerACallersNeverChanges) {
  vxg_canvas cv;
  EXPECT_EQ(0, cv.Prepare());  // no layer
  vx_dib small, large;
  ASSERT_TRUE(small.Create(20, 10, VX_DIB_Argb));
  ASSERT_TRUE(large.Create(50, 40, VX_DIB_Argb));
  cv.AttachLayer(&small);
  ASSERT_EQ(1, cv.Prepare());
  EXPECT_EQ(vx_rect(0, 0, 20, 10), cv.m_pClipRgn->GetBox());
  // The same canvas gets a larger layer, so a region kept from the first Prepare would still be 20
  // by 10 and fail here.
  cv.AttachLayer(&large);
  ASSERT_EQ(1, cv.Prepare());
  EXPECT_EQ(vx_rect(0, 0, 50, 40), cv.m_pClipRgn->GetBox());

  vx_region mine(vx_rect(5, 5, 15, 9));
  cv.SetClipRgn(&mine);
  cv.AttachLayer(&small);
  ASSERT_EQ(1, cv.Prepare());
  // The canvas uses the caller's object itself, and attaching another layer must not resize it to
  // that layer's 20 by 10.
  EXPECT_EQ(&mine, cv.m_pClipRgn);
  EXPECT_EQ(vx_rect(5, 5, 15, 9), mine.GetBox());
  // The region and both layers are destroyed before the canvas, so it has to let go of them first.
  cv.SetClipRgn(nullptr);
  cv.AttachLayer(nullptr);
}

TEST(InkCanvas, LayerCacheIsReusedAndTheMaskRefilled) {
  vxg_canvas cv;
  vx_dib layer;
  ASSERT_TRUE(layer.Create(8, 8, VX_DIB_Argb));
  layer.Clear(0xFF102030);
  cv.AttachLayer(&layer);
  ASSERT_EQ(1, cv.CreateLayerCache());
  vx_dib* cache = cv.m_pLayerCache;
  vx_dib* mask = cv.m_pStrokeMask;
  // Spoils one mask byte and, below, one layer pixel. The second call must undo the first and pick
  // up the second while keeping the same two bitmaps.
  mask->GetBuffer()[3] = 7;
  layer.SetPixel(1, 1, 0xFFFFFFFF);
  ASSERT_EQ(1, cv.CreateLayerCache());
  EXPECT_EQ(cache, cv.m_pLayerCache);
  EXPECT_EQ(mask, cv.m_pStrokeMask);
  EXPECT_EQ(0xFFFFFFFFu, cv.m_pLayerCache->GetPixel(1, 1));
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 8; x++) ASSERT_EQ(255, mask->GetScanline(y)[x]);
  cv.AttachLayer(nullptr);
}

TEST(InkFilters, SimulatedPressureFloors) {
  struct Case {
    float distance;
    int size;
    float pressure;
  } cases[] = {
      {0.005f, 16, 1.0f},   // slow: full pressure
      {40, 5, 1.0f / 5},    // floor 1 pixel (5·5/25)
      {40, 16, 5.0f / 16},  // floor ⌊√16⌋ + 1 = 5, above the speed's 0.2
      {40, 100, 0.2f},      // floor 11 lies under 0.2 × 100
      {40, 3, 0.2f},        // floor 0 pixels (9/25): speed only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "d " << c.distance << " size " << c.size);
    // The result is the larger of a speed factor and the floor divided by the size. At distance 40
    // the factor is 0.2: size 16 gives 5/16 = 0.3125 and the floor wins, size 100 gives 11/100 =
    // 0.11 and the speed wins.
    EXPECT_FLOAT_EQ(c.pressure, VXG_SimulatePressure(c.distance, c.size));
  }
}

TEST(InkFilters, StrokeStartsAndTheSpacingThreshold) {
  vxg_paint_mgr mgr;
  vx_dib layer;
  ASSERT_TRUE(layer.Create(64, 64, VX_DIB_Argb));
  layer.Clear(0);
  vxg_paint* paint = MakeNibPaint(mgr, &layer, 8);
  vxg_point_queue* q = paint->GetQueue();
  vxg_ink_path* path = paint->GetInkPath();

  // The default chain: spacing 0.25 of a diameter of 8 is 2 pixels.
  path->AddPoint(Pt(4, 10, 10, 1));
  EXPECT_EQ(1, q->GetCount());
  // Moves to 10.5, 11 and 11.5 stay under the 2 pixels, so the start remains the sole stamp; the
  // move to 12 reaches them.
  for (int i = 1; i <= 3; i++) {
    path->AddPoint(Pt(2, 10 + 0.5f * i, 10, 1));
    EXPECT_EQ(1, q->GetCount()) << "move " << i;
  }
  path->AddPoint(Pt(2, 12, 10, 1));
  EXPECT_EQ(2, q->GetCount());
  VXG_RenderPoint p;
  ASSERT_TRUE(q->GetPoint(&p));
  // The first read discards the start stamp. The second returns the one for the move to 12, which
  // sits at 12.5, half a pixel on.
  ASSERT_TRUE(q->GetPoint(&p));
  EXPECT_NEAR(12.5f, p.x, 1e-4);
  EXPECT_FLOAT_EQ(8, p.diameter);
  path->AddPoint(Pt(8, 12, 10, 1));  // ends the stroke

  // Flags 8 outside a stroke start one and do not end it: the next move
  // continues it with stamps along the way.
  path->AddPoint(Pt(8, 20, 20, 1));
  // The queue was emptied above, so a count of 1 also shows that the end point at 12 added no
  // stamp.
  EXPECT_EQ(1, q->GetCount());
  path->AddPoint(Pt(2, 40, 20, 1));
  EXPECT_EQ(11, q->GetCount());  // the start and one stamp every 2 pixels
}

TEST(InkFilters, SimulationStartsWithAnInvisibleStamp) {
  vxg_paint_mgr mgr;
  vx_dib layer;
  ASSERT_TRUE(layer.Create(64, 64, VX_DIB_Argb));
  vxg_paint* paint = MakeNibPaint(mgr, &layer, 10);
  ASSERT_EQ(1, paint->AddPathFilter(0));
  paint->GetInkPath()->AddPoint(Pt(4, 10, 10, 1));
  VXG_RenderPoint p;
  ASSERT_TRUE(paint->GetQueue()->GetPoint(&p));
  // The stamp is queued all the same, so it counts as a point although it leaves no mark.
  EXPECT_EQ(0, p.opacity);
}

TEST(InkFilters, FilterSetRules) {
  vxg_paint paint(vxg_paint::Pen);
  vxg_ink_path* path = paint.GetInkPath();
  EXPECT_TRUE(path->HasFilter(1));
  // Kept to compare addresses: filter 0 goes in front of this one, and removing it must bring the
  // very same object back to the head.
  vxg_path_filter* head = path->GetHeadFilter();
  EXPECT_EQ(1, paint.AddPathFilter(4));  // accepted, adds nothing
  EXPECT_FALSE(path->HasFilter(4));
  EXPECT_EQ(head, path->GetHeadFilter());
  EXPECT_EQ(0, paint.AddPathFilter(2));  // the stamping filter excludes it
  EXPECT_FALSE(path->HasFilter(2));
  EXPECT_EQ(1, paint.AddPathFilter(0));
  EXPECT_NE(head, path->GetHeadFilter());
  EXPECT_EQ(1, paint.RemovePathFilter(0));
  EXPECT_EQ(head, path->GetHeadFilter());
}

TEST(InkPainter, WeightTable) {
  const uint8_t* w = vxg_aa_filter::Weights(30, 70);
  EXPECT_EQ((std::vector<int>{53, 22, 124, 53}), (std::vector<int>{w[0], w[1], w[2], w[3]}));
  w = vxg_aa_filter::Weights(0, 25);
  EXPECT_EQ((std::vector<int>{0, 0, 63, 191}), (std::vector<int>{w[0], w[1], w[2], w[3]}));
  w = vxg_aa_filter::Weights(0, 0);
  EXPECT_EQ((std::vector<int>{0, 0, 0, 255}), (std::vector<int>{w[0], w[1], w[2], w[3]}));
}

TEST(InkPainter, StampPlacementAndClipping) {
  vx_dib mask, nib;
  ASSERT_TRUE(mask.Create(40, 40, VX_DIB_8bppMask));
  ASSERT_TRUE(nib.Create(4, 4, VX_DIB_8bppMask));
  memset(nib.GetBuffer(), 255, 4 * nib.GetPitch());
  memset(mask.GetBuffer(), 255, 40 * mask.GetPitch());
  vxg_aa_filter aa;
  ASSERT_EQ(1, aa.Init(&mask, vx_rect(0, 0, 40, 40), &nib, 10.25f, 10.0f));
  // The left edge is 10.25 - 2 = 8.25: column 8 with fraction 25. The fraction spreads 4 nib
  // columns over 5, so the right side is 13, while the whole-numbered rows need just 4.
  EXPECT_EQ(vx_rect(8, 8, 13, 12), aa.m_Rect);
  EXPECT_EQ(vxg_aa_filter::Weights(0, 25), aa.m_pWeight);
  EXPECT_EQ(0, aa.m_NibCol);

  // Left edge at −3.3: clipped at column 0, weights from fx 70.
  ASSERT_EQ(1, aa.Init(&mask, vx_rect(0, 0, 40, 40), &nib, -1.3f, 10.0f));
  EXPECT_EQ(0, aa.m_Rect.left);
  EXPECT_EQ(1, aa.m_Rect.right);
  // -3.3 rounds down to column -4 with fraction 70. Clipping skips 4 columns, so what is left is
  // the fifth, which holds the spill of the last nib column.
  EXPECT_EQ(4, aa.m_NibCol);
  EXPECT_EQ(vxg_aa_filter::Weights(0, 70), aa.m_pWeight);

  // Wholly outside: nothing to do.
  EXPECT_EQ(0, aa.Init(&mask, vx_rect(0, 0, 40, 40), &nib, -10, 10));
}

TEST(InkPainter, HalfStampsMultiplyTheInverseCoverage) {
  vx_dib mask, nib;
  ASSERT_TRUE(mask.Create(10, 10, VX_DIB_8bppMask));
  ASSERT_TRUE(nib.Create(3, 3, VX_DIB_8bppMask));
  memset(nib.GetBuffer(), 255, 3 * nib.GetPitch());
  memset(mask.GetBuffer(), 255, 10 * mask.GetPitch());
  vxg_aa_filter aa;
  for (int i = 0; i < 2; i++) {
    ASSERT_EQ(1, aa.Init(&mask, vx_rect(0, 0, 10, 10), &nib, 5.5f, 5.5f));
    aa.Filter(0.5f);
  }
  // The mask holds what is still uncovered, with 255 for untouched. A stamp at half opacity halves
  // it, so two take 255 to about 128 and then 64. Centre 5.5 with a nib of 3 starts at column 4
  // exactly, so no fraction weakens the stamp.
  EXPECT_NEAR(64, mask.GetScanline(5)[5], 1);
  EXPECT_EQ(255, mask.GetScanline(0)[0]);
}

namespace {

// Asks for a pause at every chance, so Render stops as early as it can.
class Pause : public vxi_pause {
 public:
  VX_BOOL NeedToPauseNow() override { return TRUE; }
};

class Recorder : public vxgi_notify {
 public:
  void Flush(const vx_rect& r) override { rects.push_back(r); }
  std::vector<vx_rect> rects;
};

}  // namespace

TEST(InkPainter, PauseDrawsOneStampPerRender) {
  vxg_paint_mgr mgr;
  vx_dib layer;
  ASSERT_TRUE(layer.Create(64, 64, VX_DIB_Argb));
  layer.Clear(0);
  Recorder rec;
  mgr.GetCanvas()->SetFilterNotify(&rec);
  vxg_paint* paint = MakeNibPaint(mgr, &layer, 5);
  ASSERT_EQ(1, paint->Prepare());
  for (int i = 0; i < 2; i++) {
    VXG_RenderPoint p;
    p.x = 10.0f + 10 * i;
    p.y = 10;
    p.diameter = 5;
    p.opacity = 1;
    // Message 2 puts the stamp straight into the queue, past the path filters, so their spacing
    // cannot change the number of stamps.
    ASSERT_EQ(1, paint->OnMessage(2, &p));
  }
  Pause pause;
  // 2 means paused with stamps left and 3 means the queue is empty. The second call draws the last
  // stamp and returns 3 even though the pause still asks to stop.
  EXPECT_EQ(2, paint->Render(&pause));
  EXPECT_EQ(1u, rec.rects.size());
  EXPECT_EQ(3, paint->Render(&pause));
  EXPECT_EQ(2u, rec.rects.size());
  EXPECT_EQ(3, paint->Render(&pause));
}

TEST(InkPainter, FlushCoversEveryChangedPixel) {
  vxg_paint_mgr mgr;
  vx_dib layer;
  ASSERT_TRUE(layer.Create(80, 60, VX_DIB_Argb));
  layer.Clear(0x00FFFFFF);
  Recorder rec;
  mgr.GetCanvas()->SetFilterNotify(&rec);
  vxg_paint* paint = MakeNibPaint(mgr, &layer, 7);
  ASSERT_EQ(1, paint->AddPathFilter(0));
  vx_dib before;
  ASSERT_TRUE(before.Copy(&layer));
  // Rows are flags, x and y. The stroke ends on the last pixel of the layer, so its stamps are
  // clipped at the corner.
  const float track[][3] = {{4, 5, 5}, {2, 30, 12}, {2, 60, 40}, {2, 79, 59}, {10, 79, 59}};
  for (auto& t : track) {
    ASSERT_EQ(1, paint->Prepare());
    paint->GetInkPath()->AddPoint(Pt((int)t[0], t[1], t[2], 1));
    paint->Render(nullptr);
  }
  int changed = 0;
  for (int y = 0; y < 60; y++)
    for (int x = 0; x < 80; x++) {
      if (layer.GetPixel(x, y) == before.GetPixel(x, y)) continue;
      changed++;
      bool inside = false;
      // Checked one way: a changed pixel outside the reported rectangles fails, while rectangles
      // larger than the change are accepted.
      for (const vx_rect& r : rec.rects) inside = inside || r.Contains(x, y);
      ASSERT_TRUE(inside) << x << "," << y;
    }
  EXPECT_GT(changed, 100);
}

// In these cases the writer is 6, plus 8 if the format has the 0x200 bit, plus 1 with a clip:
// 0x620 with a clip gives 15. The table is 3 with the 0x400 bit, otherwise 1 for 8 bits per pixel
// and 2 for 24 or 32.
TEST(InkComposer, WriterChoice) {
  struct Case {
    int format;
    int clip;
    int index;
    int table;
  } cases[] = {
      {0x220, 0, 14, 2}, {0x20, 0, 6, 2}, {0x220, 1, 15, 2}, {0x18, 0, 6, 2},
      {0x218, 0, 14, 2}, {0x8, 0, 6, 1},  {0x420, 0, 6, 3},  {0x620, 1, 15, 3},
  };
  VXG_Color c = VXG_Color::Rgb(1, 0, 0);
  for (const Case& k : cases) {
    CVXG_ScanlineComposer comp;
    ASSERT_EQ(1, comp.Init(k.format, 24, &c, k.clip, 1, 0, 255, 0, 0, 255, 76));
    EXPECT_EQ(k.index, comp.m_WriterIndex) << std::hex << k.format;
    EXPECT_EQ(k.table, comp.m_WriterTable) << std::hex << k.format;
  }
  CVXG_ScanlineComposer comp;
  // Writers run from 0 to 15 and tables from 1 to 3, so these calls are one past either end.
  EXPECT_EQ(0, comp.Select(16, 2));
  EXPECT_EQ(0, comp.Select(3, 4));
}

TEST(InkComposer, BlendsAreTheSharedOnes) {
  for (int mode = 0; mode < 14; mode++)
    for (int b = 0; b < 256; b += 15)
      for (int s = 0; s < 256; s += 17) {
        // Modes 0, 12 and 13 have no shared blend and return the source. The steps of 15 and 17
        // both land on 255, so the two ends of the range are included.
        int want = mode >= 1 && mode <= 11 ? _BLEND(mode, b, s) : s;
        ASSERT_EQ(want, VXG_Blend(mode, b, s)) << mode << " " << b << " " << s;
      }
}

// Every writer: an untouched mask byte keeps the backdrop (or, over a
// transparent backdrop, only sets the colour with alpha 0); a transparent
// backdrop takes the colour exactly, the coverage going to the alpha.
TEST(InkComposer, UntouchedAndTransparentBackdrops) {
  for (int table = 1; table <= 3; table++)
    for (int index = 0; index < 16; index++) {
      SCOPED_TRACE(testing::Message() << "table " << table << " writer " << index);
      bool alpha = index & 8;
      int bpp = table == 1 ? 1 : 4;
      CVXG_ScanlineComposer comp;
      comp.Init(table == 1   ? 8
                : table == 2 ? 0x20
                             : 0x420,
                24, nullptr, 0, 0, 0, 200, 30, 20, 10, 40);
      comp.m_Bpp = bpp;
      // Replaces the writer that Init picked, so it has to follow Init, whose constant colour
      // stays in use.
      ASSERT_EQ(1, comp.Select(index, table));
      uint8_t dest[8] = {1, 2, 3, 150, 1, 2, 3, 0};
      uint8_t cache[8] = {1, 2, 3, 150, 1, 2, 3, 0};
      // Source pixels carry the constant colour's layout for non-Color writers.
      uint8_t src[8];
      for (int i = 0; i < 2; i++) {
        uint8_t* s = src + i * bpp;
        if (table == 1) s[0] = 40;
        if (table == 2) s[0] = 30, s[1] = 20, s[2] = 10, s[3] = 200;
        if (table == 3) s[0] = 10, s[1] = 20, s[2] = 30, s[3] = 40;
      }
      uint8_t clip[2] = {255, 255};
      // Mask bytes are inverse coverage: the first pixel is untouched over alpha 150, the second
      // fully covered over alpha 0.
      uint8_t mask[2] = {255, 0};
      uint8_t dalpha[2] = {150, 0}, calpha[2] = {150, 0}, salpha[2] = {200, 200};
      // Alpha lives in its own row unless the pixel is a 4-byte one of table 2, which carries it
      // in byte 3.
      bool sep = alpha && !(table == 2 && bpp == 4);
      if (table == 1) {
        dest[1] = cache[1] = 1;
      }
      comp.CompositeScanline(dest, cache, src, clip, mask, 2, sep ? dalpha : nullptr,
                             sep ? calpha : nullptr, salpha);
      int ch = table == 1 ? 1 : table == 2 ? 3 : 4;
      for (int k = 0; k < ch; k++) EXPECT_EQ(cache[k], dest[k]) << "kept channel " << k;
      // Without alpha there is no transparent backdrop, so the second pixel is checked for writers
      // 8 to 15.
      if (!alpha) continue;
      const uint8_t* px = dest + bpp;
      if (table == 1) {
        EXPECT_EQ(40, px[0]);
      }
      if (table == 2) {
        EXPECT_EQ((std::vector<int>{30, 20, 10}), (std::vector<int>{px[0], px[1], px[2]}));
      }
      if (table == 3) {
        EXPECT_EQ((std::vector<int>{10, 20, 30, 40}),
                  (std::vector<int>{px[0], px[1], px[2], px[3]}));
      }
      // Full coverage over alpha 0 leaves exactly the source's alpha of 200, read from wherever
      // this writer stores it.
      int a = sep ? dalpha[1] : px[3];
      EXPECT_EQ(200, a);
    }
}

// The scroll bar through a fake timer: layout, scroll records, page and
// arrow steps, the thumb and dragging.
#include "PDFWindow/pdw_scrollbar.h"

#include <gtest/gtest.h>

#include <vector>

#include "pdw_test_support.h"

namespace {

// Owns one visible bar at `bar_rect` and records the positions it is told.
class bar_owner : public CPDW_Wnd {
 public:
  bar_owner(PDW_SCROLLBAR_TYPE type, pdf_rect rect) : type_(type), rect_(rect) {}
  // The bar reports a move through `l`, which holds the address of a float. The value is copied at
  // once, so `told` keeps one entry per report, in order.
  void OnNotify(CPDW_Wnd* wnd, unsigned msg, long long w, long long l) override {
    CPDW_Wnd::OnNotify(wnd, msg, w, l);
    if (msg == PNM_SCROLLWINDOW) told.push_back(*reinterpret_cast<float*>(l));
  }
  CPDW_ScrollBar* bar = nullptr;
  std::vector<float> told;

 protected:
  void CreateChildWnd(const PDW_CREATEPARAM& param) override {
    PDW_CREATEPARAM p = param;
    p.pParentWnd = this;
    p.rcRectWnd = rect_;
    p.dwFlags = PDWS_VISIBLE | PDWS_BACKGROUND;
    bar = new CPDW_ScrollBar(type_);
    bar->Create(p);
  }

 private:
  PDW_SCROLLBAR_TYPE type_;
  pdf_rect rect_;
};

// `handler` is declared before `owner`, so it is destroyed after it, and the destructor destroys
// the window before either member goes. Timers and notifications thus have a live handler to the
// end.
struct fixture {
  recording_handler handler;
  bar_owner owner;
  explicit fixture(pdf_rect rect, PDW_SCROLLBAR_TYPE type = SBT_VSCROLL) : owner(type, rect) {
    PDW_CREATEPARAM p;
    p.pSystemHandler = &handler;
    p.hAttachedWnd = &handler;
    p.rcRectWnd = pdf_rect(0, 100, 0, 200);
    p.dwFlags = PDWS_VISIBLE;
    owner.Create(p);
  }
  ~fixture() { owner.Destroy(); }
  // Content 0..100 seen 20 at a time: positions 0..80.
  void Info(float content_max = 100, float plate = 20, float big = 10, float small = 1) {
    // The highest position is content length minus view length, 100 - 20 = 80 with the defaults.
    // The record sits on the stack and its address travels as an integer, so it is valid just for
    // this call.
    PDW_SCROLL_INFO info;
    info.fContentMin = 0;
    info.fContentMax = content_max;
    info.fPlateWidth = plate;
    info.fBigStep = big;
    info.fSmallStep = small;
    owner.bar->OnNotify(&owner, PNM_SETSCROLLINFO, 0, reinterpret_cast<long long>(&info));
  }
  float Pos() const { return owner.bar->GetData().fScrollPos; }
};

// The expected button length is half of what remains after 4 units are kept for the track, capped
// at 12: a bar of 28 gives 12, one of 20 gives 8. At 4 nothing remains and the whole bar is
// hidden.
TEST(PdwScrollBarLayout, ButtonLengthsAndHiding) {
  struct Case {
    float length;
    bool visible;
    float button;
  } cases[] = {{100, true, 12}, {28, true, 12}, {20, true, 8}, {4, false, 0}, {3, false, 0}};
  for (const Case& c : cases) {
    fixture f(pdf_rect(88, 100, 0, c.length));
    EXPECT_EQ(f.owner.bar->IsVisible() != 0, c.visible) << c.length;
    if (!c.visible) continue;
    EXPECT_FLOAT_EQ(f.owner.bar->GetMinButton()->GetWindowRect().Height(), c.button) << c.length;
    EXPECT_FLOAT_EQ(f.owner.bar->GetMaxButton()->GetWindowRect().Height(), c.button) << c.length;
    EXPECT_FLOAT_EQ(f.owner.bar->GetMinButton()->GetWindowRect().top, c.length);
    EXPECT_FLOAT_EQ(f.owner.bar->GetMaxButton()->GetWindowRect().bottom, 0);
  }
}

TEST(PdwScrollBarInfo, RecordSetsRangeAndARepeatChangesNothing) {
  fixture f(pdf_rect(88, 100, 0, 100));
  EXPECT_FALSE(f.owner.bar->GetPosButton()->IsVisible());
  f.Info();
  EXPECT_TRUE(f.owner.bar->GetPosButton()->IsVisible());
  EXPECT_FLOAT_EQ(f.owner.bar->GetData().ScrollRange.fMax, 80);
  // Changing the steps behind the bar's back, then the same record again:
  // the steps are not taken a second time.
  f.owner.bar->SetScrollStep(3, 2);
  // Same values as the record already stored, so it counts as no change and the steps 3 and 2
  // survive.
  f.Info();
  EXPECT_FLOAT_EQ(f.owner.bar->GetData().fBigStep, 3);
  EXPECT_FLOAT_EQ(f.owner.bar->GetData().fSmallStep, 2);
  // Content shorter than the view: range 0..0, thumb fills the track.
  f.Info(10, 20);
  EXPECT_FLOAT_EQ(f.owner.bar->GetData().ScrollRange.fMax, 0);
  const pdf_rect track = f.owner.bar->GetScrollArea();
  const pdf_rect thumb = f.owner.bar->GetPosButton()->GetWindowRect();
  EXPECT_FLOAT_EQ(thumb.top, track.top);
  EXPECT_FLOAT_EQ(thumb.bottom, track.bottom);
}

TEST(PdwScrollBarSteps, PageStepsStopOnTheRangeEnds) {
  fixture f(pdf_rect(88, 100, 0, 100));
  f.Info(100, 20, 30, 1);
  const vx_gpoint below(94, 14);  // between the thumb and the bottom button
  // 60 + 30 would be 90, so the third press stops at 80 and the fourth stays. Going up, 20 - 30
  // stops at 0 in the same way.
  const float want_down[] = {30, 60, 80, 80};
  for (float want : want_down) {
    f.owner.bar->OnLButtonDown(below, 0);
    f.owner.bar->OnLButtonUp(below, 0);
    EXPECT_FLOAT_EQ(f.Pos(), want);
  }
  const vx_gpoint above(94, 86);
  const float want_up[] = {50, 20, 0, 0};
  for (float want : want_up) {
    f.owner.bar->OnLButtonDown(above, 0);
    f.owner.bar->OnLButtonUp(above, 0);
    EXPECT_FLOAT_EQ(f.Pos(), want);
  }
  // Vertical: the content position told is content end minus position.
  ASSERT_FALSE(f.owner.told.empty());
  EXPECT_FLOAT_EQ(f.owner.told.front(), 70);
  EXPECT_FLOAT_EQ(f.owner.told.back(), 100);
}

// The buttons leave a track of 76, and a view of 1 in 100000 would give a thumb of under 0.001, so
// the minimum of 2 has to apply. A thumb lengthened that way could stick out at the last position,
// 99999, hence the check of both edges; 1e-4 allows for float rounding.
TEST(PdwScrollBarThumb, NeverShorterThanTwoAndInsideTheTrack) {
  fixture f(pdf_rect(88, 100, 0, 100));
  f.Info(100000, 1);
  for (float pos : {0.0f, 50000.0f, 99999.0f}) {
    f.owner.bar->SetScrollPos(pos);
    const pdf_rect thumb = f.owner.bar->GetPosButton()->GetWindowRect();
    const pdf_rect track = f.owner.bar->GetScrollArea();
    EXPECT_GE(thumb.Height(), 2 - 1e-4) << pos;
    EXPECT_GE(thumb.bottom, track.bottom - 1e-4) << pos;
    EXPECT_LE(thumb.top, track.top + 1e-4) << pos;
  }
}

TEST(PdwScrollBarDrag, SmallMovesIgnoredAndOvershootLandsOnTheEnd) {
  fixture f(pdf_rect(88, 100, 0, 100));
  f.Info();
  CPDW_SBButton* thumb = f.owner.bar->GetPosButton();
  const pdf_rect r = thumb->GetWindowRect();
  const vx_gpoint grip((r.left + r.right) / 2, (r.bottom + r.top) / 2);
  // The drag is measured from this grip: 0.9 below it moves nothing and tells nothing, 10 below it
  // moves the bar and tells once. A point 500 below lies far past the track and is cut to the
  // range end, 80.
  thumb->OnLButtonDown(grip, 0);
  thumb->OnMouseMove(vx_gpoint(grip.x, grip.y - 0.9f), 0);
  EXPECT_FLOAT_EQ(f.Pos(), 0);
  EXPECT_TRUE(f.owner.told.empty());
  thumb->OnMouseMove(vx_gpoint(grip.x, grip.y - 10), 0);
  EXPECT_GT(f.Pos(), 0);
  EXPECT_EQ(f.owner.told.size(), 1u);
  thumb->OnMouseMove(vx_gpoint(grip.x, grip.y - 500), 0);
  EXPECT_FLOAT_EQ(f.Pos(), 80);
  thumb->OnLButtonUp(vx_gpoint(grip.x, grip.y - 500), 0);
  // Released: moves no longer drag.
  thumb->OnMouseMove(vx_gpoint(grip.x, grip.y), 0);
  EXPECT_FLOAT_EQ(f.Pos(), 80);
}

TEST(PdwScrollBarRepeat, HeldArrowStepsOncePerTickAndStopsAtTheEnd) {
  fixture f(pdf_rect(88, 100, 0, 100));
  f.Info(100, 20, 10, 30);
  CPDW_SBButton* down = f.owner.bar->GetMaxButton();
  const vx_gpoint on(94, 6);
  down->OnLButtonDown(on, 0);
  EXPECT_FLOAT_EQ(f.Pos(), 30);
  ASSERT_EQ(f.handler.timers.size(), 1u);
  EXPECT_EQ(f.handler.elapses.begin()->second, 100);
  // The press already took one step of 30, so the ticks go to 60, then 80 instead of 90, then no
  // further.
  const float want[] = {60, 80, 80};
  for (float w : want) {
    f.handler.Tick();
    EXPECT_FLOAT_EQ(f.Pos(), w);
  }
  // Three moves told (press and two ticks), none for the tick at the end.
  EXPECT_EQ(f.owner.told.size(), 3u);
  f.owner.bar->OnLButtonUp(on, 0);
  EXPECT_TRUE(f.handler.timers.empty());
  // Held at the top: nothing more is told.
  f.owner.bar->SetScrollPos(0);
  f.owner.told.clear();
  CPDW_SBButton* up = f.owner.bar->GetMinButton();
  up->OnLButtonDown(vx_gpoint(94, 94), 0);
  // Cleared again after the press, so that just the two ticks are judged.
  f.owner.told.clear();
  f.handler.Tick();
  f.handler.Tick();
  EXPECT_FLOAT_EQ(f.Pos(), 0);
  EXPECT_TRUE(f.owner.told.empty());
  f.owner.bar->OnLButtonUp(vx_gpoint(94, 94), 0);
}

TEST(PdwScrollBarData, RangeClampsAndStepsLandOnEnds) {
  PDW_SCROLL_PRIVATEDATA d;
  // Ends given in reverse are swapped.
  d.SetScrollRange(10, 0);
  EXPECT_FLOAT_EQ(d.ScrollRange.fMin, 0);
  EXPECT_FLOAT_EQ(d.ScrollRange.fMax, 10);
  // The range check has a small tolerance: 0.01 past the end is refused, 0.00005 is accepted. The
  // accepted position near 10 then lies outside the new range 0..4 and is pulled to 4.
  EXPECT_FALSE(d.SetPos(10.01f));
  EXPECT_TRUE(d.SetPos(10.00005f));
  d.SetScrollRange(0, 4);
  EXPECT_FLOAT_EQ(d.fScrollPos, 4);
  d.SetBigStep(3);
  // 4 - 3 is 1; the next step would reach -2 and lands on 0.
  d.SubBig();
  EXPECT_FLOAT_EQ(d.fScrollPos, 1);
  d.SubBig();
  EXPECT_FLOAT_EQ(d.fScrollPos, 0);
}

TEST(PdwScrollBarWindow, VerticalScrollStyleNarrowsTheClient) {
  recording_handler handler;
  CPDW_Wnd wnd;
  PDW_CREATEPARAM p;
  p.pSystemHandler = &handler;
  p.rcRectWnd = pdf_rect(0, 100, 0, 50);
  p.dwFlags = PDWS_VISIBLE | PDWS_VSCROLL | PDWS_BORDER;
  wnd.Create(p);
  CPDW_ScrollBar* bar = wnd.GetVScrollBar();
  ASSERT_NE(bar, nullptr);
  // Inside the border of 1, a bar 12 wide stands at the right edge, so showing it moves the
  // client's right side from 99 to 87.
  EXPECT_EQ(bar->GetWindowRect(), pdf_rect(87, 99, 1, 49));
  // The bar starts hidden: the client keeps its width until it shows.
  EXPECT_EQ(wnd.GetClientRect(), pdf_rect(1, 99, 1, 49));
  bar->SetVisible(1);
  EXPECT_EQ(wnd.GetClientRect(), pdf_rect(1, 87, 1, 49));
  wnd.Destroy();
}

}  // namespace

// Window trees: creation and destruction, inherited flags, focus and
// capture, event routing, invalidation, drawing and timers.
#include "PDFWindow/pdw_wnd.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "pdw_test_support.h"
#include "vx/vx_dib.h"
#include "vx/vx_render_device.h"

namespace {

// Shared by every probe in every test, and teardown writes to it too, so a test clears it just
// before the step whose log it compares.
std::vector<std::string> g_log;

// Logs its life, focus and events under its name; makes `kids` children.
class probe : public CPDW_Wnd {
 public:
  explicit probe(std::string name, int kids = 0) : name_(std::move(name)), kids_(kids) {}
  void OnNotify(CPDW_Wnd* wnd, unsigned msg, long long w, long long l) override {
    // Takes in the add and remove codes together, and the inner test tells them apart. The cast is
    // unchecked: it holds because the children here are all probes made in CreateChildWnd. On a
    // remove the child's name is still read, so the child must not be deleted before its parent
    // has been told.
    if (msg <= PNM_REMOVECHILD) {
      g_log.push_back(name_ + (msg == PNM_ADDCHILD ? " add " : " remove ") +
                      static_cast<probe*>(wnd)->name_);
    }
    CPDW_Wnd::OnNotify(wnd, msg, w, l);
  }
  int OnLButtonDown(const vx_gpoint& p, unsigned f) override {
    // The base gets the event first and may pass it to a child. A nonzero result means a child
    // took it, so only the window that ends up handling the event writes to the log. The wheel and
    // character overrides follow the same pattern.
    if (CPDW_Wnd::OnLButtonDown(p, f)) return 1;
    g_log.push_back(name_ + " down");
    return 1;
  }
  int OnMouseWheel(short d, const vx_gpoint& p, unsigned f) override {
    if (CPDW_Wnd::OnMouseWheel(d, p, f)) return 1;
    g_log.push_back(name_ + " wheel");
    return 1;
  }
  int OnChar(unsigned ch, unsigned f) override {
    if (CPDW_Wnd::OnChar(ch, f)) return 1;
    g_log.push_back(name_ + " char");
    return 1;
  }
  // With the parent's left edge at 0, child 0 spans 0..10, child 1 spans 10..20 and child 2 spans
  // 20..30. The routing test picks its points from these spans.
  void CreateChildWnd(const PDW_CREATEPARAM& param) override {
    for (int i = 0; i < kids_; ++i) {
      PDW_CREATEPARAM p = param;
      p.pParentWnd = this;
      // Side by side, 10 wide each, from the parent's left edge.
      p.rcRectWnd = pdf_rect(param.rcRectWnd.left + 10 * i, param.rcRectWnd.left + 10 * i + 10,
                             param.rcRectWnd.bottom, param.rcRectWnd.top);
      // The default of no kids ends the recursion here. Names grow by the index, so the children
      // of "r" are "r0", "r1" and so on.
      probe* child = new probe(name_ + std::to_string(i));
      child->Create(p);
      children.push_back(child);
    }
  }
  // Plain pointers in creation order. Entries are not taken out when a child goes, so the slot of
  // a deleted child must not be used again.
  std::vector<probe*> children;

 protected:
  void OnSetFocus() override { g_log.push_back(name_ + " setfocus"); }
  void OnKillFocus() override { g_log.push_back(name_ + " killfocus"); }
  void OnDestroy() override { g_log.push_back(name_ + " destroy"); }

 private:
  std::string name_;
  int kids_;
};

// The matrix is public and handed out by value on each call, so a test can change the view between
// two invalidations without making the window again. The other methods are just enough to make the
// class concrete.
class matrix_provider : public IPDW_Provider {
 public:
  vx_matrix GetWindowMatrix(void*) override { return matrix; }
  vx_wstring LoadPopupMenuString(CPDW_Edit*, int) override { return vx_wstring(); }
  int CanUndo(CPDW_Edit*) override { return 0; }
  int CanRedo(CPDW_Edit*) override { return 0; }
  int Undo(CPDW_Edit*) override { return 0; }
  int Redo(CPDW_Edit*) override { return 0; }
  vx_matrix matrix;
};

// The rectangle takes left, right, bottom, top: 30 wide and 10 high, room for three children of
// 10. The handler is kept by pointer, so it is declared before the window in each test and
// outlives it.
PDW_CREATEPARAM Param(recording_handler* handler, unsigned flags = PDWS_VISIBLE) {
  PDW_CREATEPARAM p;
  p.rcRectWnd = pdf_rect(0, 30, 0, 10);
  p.pSystemHandler = handler;
  p.hAttachedWnd = handler;
  p.dwFlags = flags;
  return p;
}

TEST(PdwWndLife, CreateAndDestroyOrderWithCodesZeroAndOne) {
  recording_handler handler;
  g_log.clear();
  probe root("r", 3);
  root.Create(Param(&handler));
  EXPECT_EQ(g_log, (std::vector<std::string>{"r add r0", "r add r1", "r add r2"}));
  ASSERT_EQ(root.GetChildren().size(), 3u);
  CPDW_MsgControl* control = root.GetMsgControl();
  ASSERT_NE(control, nullptr);
  // One message control serves the whole tree: the children must hold the root's pointer, not one
  // of their own.
  for (probe* child : root.children) EXPECT_EQ(child->GetMsgControl(), control);
  EXPECT_TRUE(root.IsChild(root.children[2]));
  EXPECT_EQ(root.children[1]->GetRootWnd(), &root);

  g_log.clear();
  root.Destroy();
  // The parent reports its own destruction first, then the children go from last to first. Each
  // child logs its end before the parent hears of the removal.
  EXPECT_EQ(g_log, (std::vector<std::string>{"r destroy", "r2 destroy", "r remove r2", "r1 destroy",
                                             "r remove r1", "r0 destroy", "r remove r0"}));
  EXPECT_TRUE(root.GetChildren().empty());
  EXPECT_FALSE(root.IsValid());
  EXPECT_EQ(root.GetMsgControl(), nullptr);
}

TEST(PdwWndLife, DestroyingAChildLeavesTheSharedControl) {
  recording_handler handler;
  probe root("r", 2);
  root.Create(Param(&handler));
  probe* child = root.children[0];
  // Destroy takes the child out of the parent's list but does not free it, so the delete is left
  // to the caller and has to come second.
  child->Destroy();
  delete child;
  EXPECT_EQ(root.GetChildren().size(), 1u);
  // Still usable: the focus goes through the same control.
  root.children[1]->SetFocus();
  EXPECT_TRUE(root.children[1]->IsFocused());
  root.Destroy();
}

TEST(PdwWndLife, ChildrenGetTheBaseFlagsWithoutClassStylesAndAnIdentityMatrix) {
  recording_handler handler;
  probe root("r", 1);
  // The extra 0x1234 bits stand for styles that belong to the root's own class. The probe hands
  // the flags and the matrix on as it got them, so if they are gone in the child, CPDW_Wnd took
  // them out.
  PDW_CREATEPARAM p =
      Param(&handler, PDWS_CHILD | PDWS_BORDER | PDWS_BACKGROUND | PDWS_VISIBLE | 0x1234);
  p.mtChild = vx_matrix(2, 0, 0, 2, 5, 5);
  root.Create(p);
  const PDW_CREATEPARAM& got = root.children[0]->GetCreationParam();
  EXPECT_EQ(got.dwFlags, PDWS_CHILD | PDWS_BORDER | PDWS_BACKGROUND | PDWS_VISIBLE);
  EXPECT_TRUE(got.mtChild.IsIdentity());
  EXPECT_EQ(got.pParentWnd, &root);
  root.Destroy();
}

TEST(PdwWndLife, DefaultsAndBorderSettersNeedTheBorderFlag) {
  PDW_CREATEPARAM fresh;
  EXPECT_EQ(fresh.dwBorderWidth, 1);
  EXPECT_EQ(fresh.nTransparency, 255);
  EXPECT_FLOAT_EQ(fresh.fFontSize, 9.0f);
  EXPECT_EQ(fresh.sDash.nDash, 3);
  EXPECT_TRUE(fresh.mtChild.IsIdentity());

  recording_handler handler;
  probe plain("p");
  plain.Create(Param(&handler));
  // Without PDWS_BORDER the setters are ignored, not stored for later: once the flag is added the
  // width reads 1, the default, and not the 4 set here.
  plain.SetBorderWidth(4);
  plain.SetBorderColor(CPDW_Color(1, 0));
  EXPECT_EQ(plain.GetBorderWidth(), 0);
  EXPECT_EQ(plain.GetBorderColor().nColorType, PDW_COLORTYPE_TRANSPARENT);
  plain.AddFlag(PDWS_BORDER);
  EXPECT_EQ(plain.GetBorderWidth(), 1);
  plain.SetBorderWidth(4);
  EXPECT_EQ(plain.GetBorderWidth(), 4);
  EXPECT_EQ(plain.GetClassName(), vx_string("PDW Wnd Class"));
  plain.Destroy();
}

TEST(PdwWndFocus, FocusAndKillFocus) {
  recording_handler handler;
  probe root("r", 2);
  root.Create(Param(&handler));
  probe* a = root.children[0];
  probe* b = root.children[1];
  // The steps build on each other: each one starts with the focus where the last one left it, so
  // their order matters.
  struct Step {
    CPDW_Wnd* target;
    bool set;
    std::vector<std::string> log;
    CPDW_Wnd* focused;
  } steps[] = {
      {a, true, {"r0 setfocus"}, a},
      {b, true, {"r0 killfocus", "r1 setfocus"}, b},
      // Again on the focused window: no kill first.
      {b, true, {"r1 setfocus"}, b},
      // Unrelated to the focused window: nothing.
      {a, false, {}, b},
      // An ancestor kills the focused descendant's focus.
      {&root, false, {"r1 killfocus"}, nullptr},
  };
  for (const Step& s : steps) {
    g_log.clear();
    if (s.set) {
      s.target->SetFocus();
    } else {
      s.target->KillFocus();
    }
    EXPECT_EQ(g_log, s.log);
    EXPECT_EQ(root.GetFocused(), s.focused);
  }
  // The last step left nothing focused. With b focused again, the root counts as having the
  // keyboard too because it is on the path down to b, while the sibling a does not.
  b->SetFocus();
  EXPECT_TRUE(root.IsWndCaptureKeyboard(&root));
  EXPECT_TRUE(root.IsWndCaptureKeyboard(b));
  EXPECT_FALSE(root.IsWndCaptureKeyboard(a));
  root.Destroy();
}

TEST(PdwWndRouting, EventsGoToCaptureFocusOrPoint) {
  recording_handler handler;
  probe root("r", 2);
  root.Create(Param(&handler));
  probe* a = root.children[0];  // 0..10
  probe* b = root.children[1];  // 10..20
  struct Case {
    const char* what;
    std::function<void()> setup;
    std::function<int()> event;
    const char* want;
  } cases[] = {
      {"press under the point", [] {}, [&] { return root.OnLButtonDown(vx_gpoint(15, 5), 0); },
       "r1 down"},
      {"press while a holds the capture, outside a", [&] { a->SetCapture(); },
       [&] { return root.OnLButtonDown(vx_gpoint(15, 5), 0); }, "r0 down"},
      {"wheel follows the focus, not the point", [&] { a->SetFocus(); },
       [&] { return root.OnMouseWheel(120, vx_gpoint(15, 5), 0); }, "r0 wheel"},
      {"characters go to the focused child", [&] { b->SetFocus(); },
       [&] { return root.OnChar('x', 0); }, "r1 char"},
  };
  for (const Case& c : cases) {
    // Clears what the previous case set up. Otherwise a's capture from the second case would still
    // be in force for the later ones.
    root.ReleaseCapture();
    root.KillFocus();
    c.setup();
    g_log.clear();
    c.event();
    const std::vector<std::string> want = {c.want};
    std::vector<std::string> events;
    for (const std::string& s : g_log) {
      // The log is cleared after the setup, so focus entries found here come from the event
      // itself. They are dropped because this test is about which window handled the event.
      if (s.find("focus") == std::string::npos) events.push_back(s);
    }
    EXPECT_EQ(events, want) << c.what;
  }
  // A disabled root routes nothing.
  root.ReleaseCapture();
  root.EnableWindow(0);
  EXPECT_FALSE(a->IsEnabled());
  g_log.clear();
  // The qualified call goes round the probe's override, which would log "r down" and return 1 when
  // the base declines. The 0 is thus the base's own answer.
  EXPECT_EQ(root.CPDW_Wnd::OnLButtonDown(vx_gpoint(5, 5), 0), 0);
  EXPECT_TRUE(g_log.empty());
  root.Destroy();
}

TEST(PdwWndInvalidate, RoundsAndGrowsByTwoPixels) {
  recording_handler handler;
  matrix_provider provider;
  probe wnd("w");
  PDW_CREATEPARAM p = Param(&handler);
  p.rcRectWnd = pdf_rect(10.2f, 50.4f, 20.6f, 40.5f);
  p.pProvider = &provider;
  wnd.Create(p);
  // Drops anything recorded during creation, so the size check below counts a single call.
  handler.invalidated.clear();
  wnd.InvalidateRect(nullptr);
  ASSERT_EQ(handler.invalidated.size(), 1u);
  const vx_rect r = handler.invalidated[0];
  // Each edge is rounded to the nearest whole number, then moved out by 2: left 10.2 gives 10 and
  // 8, top 20.6 gives 21 and 19, right 50.4 gives 50 and 52, bottom 40.5 gives 41 and 43.
  EXPECT_EQ(r.left, 8);
  EXPECT_EQ(r.top, 19);
  EXPECT_EQ(r.right, 52);
  EXPECT_EQ(r.bottom, 43);
  // Through a flipping view matrix the smaller y is still the top.
  provider.matrix = vx_matrix(1, 0, 0, -1, 0, 100);
  handler.invalidated.clear();
  wnd.InvalidateRect(nullptr);
  ASSERT_EQ(handler.invalidated.size(), 1u);
  // The flip happens before the rounding: 100 - 40.5 = 59.5 rounds to 60, less 2 is 58. The other
  // edge is 100 - 20.6 = 79.4, which rounds to 79, plus 2 is 81.
  EXPECT_EQ(handler.invalidated[0].top, 100 - 40 - 2);
  EXPECT_EQ(handler.invalidated[0].bottom, 100 - 21 + 2);
  // Refresh off: nothing.
  wnd.EnableRefresh(0);
  handler.invalidated.clear();
  wnd.InvalidateRect(nullptr);
  EXPECT_TRUE(handler.invalidated.empty());
  wnd.Destroy();
}

TEST(PdwWndDraw, EmptyRectDrawsNothingInEitherMode) {
  recording_handler handler;
  probe wnd("w");
  PDW_CREATEPARAM p = Param(&handler, PDWS_VISIBLE | PDWS_BORDER | PDWS_BACKGROUND);
  p.sBackgroundColor = CPDW_Color(1, 0);
  p.sBorderColor = CPDW_Color(1, 0);
  // Left equals right, so the width is zero while the height is 10. The colours are black on a
  // white bitmap, so a stray fill or border line would show.
  p.rcRectWnd = pdf_rect(5, 5, 0, 10);
  wnd.Create(p);
  vx_string stream;
  wnd.GetAppearanceStream(stream);
  EXPECT_TRUE(stream.IsEmpty());
  vx_dib bitmap;
  bitmap.Create(20, 20, VX_DIB_Rgb32);
  bitmap.Clear(0xFFFFFFFF);
  vx_device device;
  device.Attach(&bitmap);
  vx_matrix m;
  wnd.DrawAppearance(&device, &m);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(bitmap.GetPixel(x, y) & 0xFFFFFF, 0xFFFFFFu);
  // With a real rectangle: background first, then the border.
  wnd.Move(pdf_rect(0, 10, 0, 10), 0, 0);
  wnd.GetAppearanceStream(stream);
  // The border is a ring, not a stroke: the outer 10 by 10 rectangle and one set in by the width
  // of 1 are filled together with the even-odd rule, which leaves the inside open.
  EXPECT_EQ(std::string(stream.c_str()),
            "q\n0 g\n0 0 10.000000 10.000000 re f\nQ\n"
            "q\n0 g\n0 0 10.000000 10.000000 re\n1.000000 1.000000 8.000000 8.000000 re\nf*\nQ\n");
  wnd.Destroy();
}

// Counts calls to TimerProc, so a test can tell whether a tick of the handler reached the window.
class ticking : public probe {
 public:
  ticking() : probe("t") {}
  void TimerProc() override { ++ticks; }
  int ticks = 0;
};

TEST(PdwWndTimer, TicksReachTheHandlerUntilEnded) {
  recording_handler handler;
  ticking wnd;
  wnd.Create(Param(&handler));
  wnd.BeginTimer(500);
  ASSERT_EQ(handler.timers.size(), 1u);
  EXPECT_EQ(handler.elapses.begin()->second, 500);
  handler.Tick();
  handler.Tick();
  EXPECT_EQ(wnd.ticks, 2);
  // Restarting replaces the running timer.
  const int first = handler.timers.begin()->first;
  wnd.BeginTimer(100);
  // The old timer has to be killed by its own id before the new one counts. Otherwise two would
  // run and each tick would arrive twice.
  EXPECT_EQ(handler.killed, std::vector<int>{first});
  EXPECT_EQ(handler.timers.size(), 1u);
  wnd.EndTimer();
  // A tick after the end must find no timer, so the count stays at 2.
  handler.Tick();
  EXPECT_EQ(wnd.ticks, 2);
  EXPECT_TRUE(handler.timers.empty());
  // A refused timer is never killed as if it were someone's.
  handler.refuse_timers = true;
  handler.killed.clear();
  wnd.BeginTimer(100);
  // The refused start left no timer id, so ending must not pass one on to the handler.
  wnd.EndTimer();
  EXPECT_TRUE(handler.killed.empty());
  wnd.Destroy();
}

}  // namespace

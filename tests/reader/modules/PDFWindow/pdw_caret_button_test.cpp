// The caret blinking through a fake timer, its stream and device line,
// and the state the button windows keep.
#include <gtest/gtest.h>

#include <string>

#include "PDFWindow/pdw_button.h"
#include "PDFWindow/pdw_caret.h"
#include "pdw_test_support.h"
#include "vx/vx_dib.h"
#include "vx/vx_render_device.h"

namespace {

// Drives carets and buttons directly, with a recording handler standing in for the system so that
// timers and invalidated areas can be counted. A caret is created hidden, SetCaret shows it and
// starts its timer, and handler.Tick() then plays the part of elapsed time. The same caret is read
// back as a content stream and as pixels on a small bitmap. The button tests call the mouse and
// character handlers themselves and compare the return value with the state left behind. One
// handler often serves several windows, so a test clears its records before counting.
PDW_CREATEPARAM Param(recording_handler* handler, unsigned flags = 0) {
  PDW_CREATEPARAM p;
  p.pSystemHandler = handler;
  p.hAttachedWnd = handler;
  p.dwFlags = flags;
  return p;
}

// A parent that owns one caret child.
class caret_owner : public CPDW_Wnd {
 public:
  // Filled in by CreateChildWnd while the owner's Create runs, so it is null until then.
  CPDW_Caret* caret = nullptr;

 protected:
  void CreateChildWnd(const PDW_CREATEPARAM& param) override {
    PDW_CREATEPARAM p = param;
    p.pParentWnd = this;
    p.rcRectWnd = pdf_rect();
    // The parent is created visible and its flags are copied, so without this the caret would
    // start visible before any SetCaret.
    p.dwFlags &= ~PDWS_VISIBLE;
    caret = new CPDW_Caret;
    caret->Create(p);
  }
};

TEST(PdwCaret, TicksToggleAndHidingStopsTheTimer) {
  recording_handler handler;
  CPDW_Caret caret;
  caret.Create(Param(&handler));
  EXPECT_FALSE(caret.IsVisible());
  EXPECT_FALSE(caret.IsShown());
  caret.SetCaret(1, vx_gpoint(10, 20), vx_gpoint(10, 8));
  EXPECT_TRUE(caret.IsVisible());
  EXPECT_TRUE(caret.IsShown());
  ASSERT_EQ(handler.timers.size(), 1u);
  EXPECT_EQ(handler.elapses.begin()->second, 500);
  // The two points share x = 10 and give the height, 8 to 20; the width of 0.4 is added to the
  // right, hence 10.4.
  EXPECT_EQ(caret.GetCaretRect(), pdf_rect(10, 10.4f, 8, 20));
  // SetCaret leaves the caret painted, so the first tick hides it. The third tick ends on hidden,
  // which makes the later check for painting at once meaningful.
  const int shown[] = {0, 1, 0};
  for (int want : shown) {
    handler.invalidated.clear();
    handler.Tick();
    EXPECT_EQ(caret.IsShown(), want);
    EXPECT_EQ(handler.invalidated.size(), 1u);
  }
  caret.SetCaret(0, vx_gpoint(), vx_gpoint());
  EXPECT_FALSE(caret.IsVisible());
  EXPECT_TRUE(handler.timers.empty());
  // Shown again: a fresh timer, painted at once.
  caret.SetCaret(1, vx_gpoint(3, 9), vx_gpoint(3, 1));
  EXPECT_EQ(handler.timers.size(), 1u);
  EXPECT_TRUE(caret.IsShown());
  caret.Destroy();
}

TEST(PdwCaret, EqualPointsMoveItOnce) {
  recording_handler handler;
  CPDW_Caret caret;
  caret.Create(Param(&handler));
  caret.SetCaret(1, vx_gpoint(10, 20), vx_gpoint(10, 8));
  handler.invalidated.clear();
  caret.SetCaret(1, vx_gpoint(12, 20), vx_gpoint(12, 8));
  EXPECT_EQ(handler.invalidated.size(), 1u);
  // The same two points again: nothing is invalidated, so the count stays at the 1 left by the
  // real move.
  caret.SetCaret(1, vx_gpoint(12, 20), vx_gpoint(12, 8));
  EXPECT_EQ(handler.invalidated.size(), 1u);
  EXPECT_EQ(caret.GetWindowRect(), pdf_rect(12, 12.4f, 8, 20));
  caret.Destroy();
}

TEST(PdwCaret, ParentHidingLeavesTheCaretShown) {
  recording_handler handler;
  caret_owner owner;
  PDW_CREATEPARAM p = Param(&handler, PDWS_VISIBLE);
  p.rcRectWnd = pdf_rect(0, 100, 0, 30);
  owner.Create(p);
  owner.caret->SetCaret(1, vx_gpoint(5, 25), vx_gpoint(5, 5));
  owner.SetVisible(0);
  EXPECT_FALSE(owner.IsVisible());
  EXPECT_TRUE(owner.caret->IsVisible());
  owner.Destroy();
}

TEST(PdwCaret, StreamWithAndWithoutClip) {
  recording_handler handler;
  CPDW_Caret caret;
  caret.Create(Param(&handler));
  EXPECT_EQ(std::string(caret.GetCaretAppearanceStream(vx_gpoint()).c_str()), "");
  caret.SetCaret(1, vx_gpoint(10, 20), vx_gpoint(10, 8));
  // The line runs down the middle of the 0.4 width, at 10 + 0.2, and the offset (1, 2) is added: x
  // = 11.2, y from 8 + 2 to 20 + 2.
  EXPECT_EQ(std::string(caret.GetCaretAppearanceStream(vx_gpoint(1, 2)).c_str()),
            "q\n0.400000 w\n0 G\n11.200000 10.000000 m\n11.200000 22.000000 l S\nQ\n");
  caret.SetClipRect(pdf_rect(0, 50, 0, 30));
  // With a clip set, a rectangle comes first. It spans y 2.5 to 28 (2.5 + 25.5), a little inside
  // the clip's 0 to 30, while x keeps the full 0 to 50.
  EXPECT_EQ(std::string(caret.GetCaretAppearanceStream(vx_gpoint()).c_str()),
            "q\n0 2.500000 50.000000 25.500000 re W n\n0.400000 w\n0 G\n"
            "10.200000 8.000000 m\n10.200000 20.000000 l S\nQ\n");
  caret.Destroy();
}

TEST(PdwCaret, DeviceLineClippedOrNothing) {
  recording_handler handler;
  struct Case {
    pdf_rect clip;
    bool inked;
  } cases[] = {
      {pdf_rect(), true}, {pdf_rect(0, 50, 0, 30), true}, {pdf_rect(30, 50, 0, 30), false}};
  for (const Case& c : cases) {
    CPDW_Caret caret;
    caret.Create(Param(&handler));
    caret.SetCaret(1, vx_gpoint(10, 20), vx_gpoint(10, 8));
    caret.SetClipRect(c.clip);
    vx_dib bitmap;
    bitmap.Create(50, 30, VX_DIB_Rgb32);
    bitmap.Clear(0xFFFFFFFF);
    vx_device device;
    device.Attach(&bitmap);
    // Flips y on a bitmap 30 high: the caret's 8 to 20 becomes rows 22 to 10, so pixel (10, 15)
    // lies on it. The clip starting at x = 30 misses the caret, and the pixel stays white.
    vx_matrix m(1, 0, 0, -1, 0, 30);
    caret.DrawAppearance(&device, &m);
    EXPECT_EQ((bitmap.GetPixel(10, 15) & 0xFFFFFF) != 0xFFFFFF, c.inked) << c.clip.left;
    caret.Destroy();
  }
}

TEST(PdwButtons, ClicksAndCharacters) {
  recording_handler handler;
  struct Case {
    const char* what;
    bool radio;
    unsigned flags;
    int checked_before;
    bool click;  // else a character
    int handled;
    int checked_after;
  } cases[] = {
      {"check box click toggles on", false, 0, 0, true, 1, 1},
      {"check box click toggles off", false, 0, 1, true, 1, 0},
      {"check box character toggles", false, 0, 0, false, 1, 1},
      {"read-only check box ignores a click", false, PDWS_READONLY, 0, true, 0, 0},
      {"read-only check box ignores a character", false, PDWS_READONLY, 1, false, 0, 1},
      {"radio click checks", true, 0, 0, true, 1, 1},
      {"checked radio stays checked on a click", true, 0, 1, true, 1, 1},
      {"radio character checks", true, 0, 0, false, 1, 1},
      {"read-only radio ignores a click", true, PDWS_READONLY, 0, true, 0, 0},
      {"read-only radio ignores a character", true, PDWS_READONLY, 0, false, 0, 0},
  };
  for (const Case& c : cases) {
    PDW_CREATEPARAM p = Param(&handler, PDWS_VISIBLE | c.flags);
    p.rcRectWnd = pdf_rect(0, 10, 0, 10);
    if (c.radio) {
      CPDW_RadioButton b;
      b.Create(p);
      b.SetCheck(c.checked_before);
      // The release is sent with no press before it, and that alone checks the button. The point
      // (5, 5) is the middle of the 10 by 10 window.
      EXPECT_EQ(c.click ? b.OnLButtonUp(vx_gpoint(5, 5), 0) : b.OnChar(' ', 0), c.handled)
          << c.what;
      EXPECT_EQ(b.IsChecked(), c.checked_after) << c.what;
      b.Destroy();
    } else {
      CPDW_CheckBox b;
      b.Create(p);
      b.SetCheck(c.checked_before);
      // The character is 'q' here and a space for the radio button: the check box toggles on a
      // letter too, not just on the space bar.
      EXPECT_EQ(c.click ? b.OnLButtonUp(vx_gpoint(5, 5), 0) : b.OnChar('q', 0), c.handled)
          << c.what;
      EXPECT_EQ(b.IsChecked(), c.checked_after) << c.what;
      b.Destroy();
    }
  }
}

TEST(PdwButtons, PressCapturesAndReleaseFrees) {
  recording_handler handler;
  PDW_CREATEPARAM p = Param(&handler, PDWS_VISIBLE | PDWS_BORDER);
  p.rcRectWnd = pdf_rect(0, 10, 0, 10);
  p.eCursorType = RF_CURSOR_IBEAM;
  p.dwBorderWidth = 2;
  CPDW_PushButton b;
  b.Create(p);
  // Create replaces the I-beam passed in with the button's own arrow.
  EXPECT_EQ(b.GetCreationParam().eCursorType, RF_CURSOR_ARROW);
  EXPECT_EQ(b.OnLButtonDown(vx_gpoint(5, 5), 0), 1);
  EXPECT_TRUE(b.IsMouseDown());
  EXPECT_TRUE(b.IsCaptureMouse());
  // The point is far outside the 10 by 10 window, yet the release is handled and ends the capture;
  // otherwise a drag off the button would leave it pressed.
  EXPECT_EQ(b.OnLButtonUp(vx_gpoint(50, 50), 0), 1);
  EXPECT_FALSE(b.IsMouseDown());
  EXPECT_FALSE(b.IsCaptureMouse());
  // The window's 0 to 10 drawn in by the border width of 2 on each side.
  EXPECT_EQ(b.GetFocusRect(), pdf_rect(2, 8, 2, 8));
  EXPECT_EQ(b.GetClassName(), vx_string("PDW PushButton Class"));
  b.Destroy();
}

}  // namespace

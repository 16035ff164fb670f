// A bordered window with its scroll bar and a caret, drawn on a bitmap:
// the parts land where the layout puts them. VX_RENDER_KEEP=dir keeps the
// picture as a PPM for a look.
#include <gtest/gtest.h>

#include <string>

#include "PDFWindow/pdw_caret.h"
#include "PDFWindow/pdw_scrollbar.h"
#include "pdw_pixel_compare.h"
#include "pdw_test_support.h"
#include "test_support.h"
#include "vx/vx_dib.h"
#include "vx/vx_render_device.h"

namespace {

class edit_like : public CPDW_Wnd {
 public:
  CPDW_Caret* caret = nullptr;

 protected:
  void CreateChildWnd(const PDW_CREATEPARAM& param) override {
    PDW_CREATEPARAM p = param;
    p.pParentWnd = this;
    p.rcRectWnd = pdf_rect();
    p.dwFlags &= ~PDWS_VISIBLE;
    caret = new CPDW_Caret;
    caret->Create(p);
  }
};

TEST(PdwWindowPicture, BorderScrollBarAndCaret) {
  recording_handler handler;
  edit_like wnd;
  PDW_CREATEPARAM p;
  p.pSystemHandler = &handler;
  p.rcRectWnd = pdf_rect(0, 120, 0, 60);
  p.dwFlags = PDWS_VISIBLE | PDWS_BORDER | PDWS_BACKGROUND | PDWS_VSCROLL;
  p.dwBorderWidth = 2;
  p.sBorderColor = CPDW_Color(PDW_COLORTYPE_RGB, 0, 0, 0.6f);
  p.sBackgroundColor = CPDW_Color(PDW_COLORTYPE_RGB, 1, 1, 0.85f);
  wnd.Create(p);
  CPDW_ScrollBar* bar = wnd.GetVScrollBar();
  ASSERT_NE(bar, nullptr);
  bar->SetVisible(1);
  PDW_SCROLL_INFO info;
  info.fContentMax = 200;
  info.fPlateWidth = 56;
  info.fBigStep = 50;
  info.fSmallStep = 10;
  bar->OnNotify(&wnd, PNM_SETSCROLLINFO, 0, reinterpret_cast<long long>(&info));
  wnd.caret->SetCaret(1, vx_gpoint(30, 50), vx_gpoint(30, 38));

  const int scale = 4;
  vx_dib bitmap;
  bitmap.Create(130 * scale, 70 * scale, VX_DIB_Rgb32);
  bitmap.Clear(0xFFFFFFFF);
  vx_device device;
  device.Attach(&bitmap);
  vx_matrix m(scale, 0, 0, -scale, 5 * scale, 65 * scale);
  wnd.DrawAppearance(&device, &m);
  pdwtest::KeepPpm(bitmap, "window.ppm");

  auto at = [&](float x, float y) {
    float px = x, py = y;
    m.TransformPoint(px, py);
    return bitmap.GetPixel(static_cast<int>(px), static_cast<int>(py)) & 0xFFFFFF;
  };
  EXPECT_EQ(at(1, 30), 0x000099u);      // border
  EXPECT_EQ(at(50, 20), 0xFFFFD8u);     // background
  EXPECT_EQ(at(30.2f, 44), 0x000000u);  // caret line
  EXPECT_EQ(at(-2, 30), 0xFFFFFFu);     // outside
  // The bar's thumb sits at the top of its track, below the top arrow.
  const pdf_rect thumb = bar->GetPosButton()->GetWindowRect();
  EXPECT_FLOAT_EQ(thumb.top, bar->GetScrollArea().top);
  EXPECT_NE(at((thumb.left + thumb.right) / 2, (thumb.bottom + thumb.top) / 2), 0xFFFFD8u);
  wnd.Destroy();
}

}  // namespace

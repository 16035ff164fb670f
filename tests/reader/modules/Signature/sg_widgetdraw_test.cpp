// What the handler draws over a signed widget: the status picture at its
// top right by the verification's icon (invalid, unknown, none when
// valid), the signature highlight elsewhere; and the cost of a frame of 50
// signed widgets at 3840 × 2160 beside pdftoppm's page.
#include <chrono>

#include "Signature/SG_AnnotHandler.h"
#include "Signature/SG_Verify.h"
#include "Signature/SG_VerifyResult.h"
#include "sg_sign_env.h"
#include "vx/vx_dib.h"
#include "vx/vx_render_device.h"

using namespace sgsign;

namespace {

// Tally of a region's pixels by colour class; Count puts each pixel in exactly one of the three.
struct counts {
  int red = 0, amber = 0, other = 0;
};

// Walks the part of r that lies on the bitmap, right and bottom edges excluded. Clipping keeps
// GetPixel within bounds, and a rectangle wholly off the bitmap gives three zeros.
counts Count(vx_dib* dib, const vx_rect& r) {
  counts c;
  for (int y = std::max(0, r.top); y < std::min(dib->GetHeight(), r.bottom); y++)
    for (int x = std::max(0, r.left); x < std::min(dib->GetWidth(), r.right); x++) {
      uint32_t p = dib->GetPixel(x, y);
      int red = (p >> 16) & 0xFF, green = (p >> 8) & 0xFF, blue = p & 0xFF;
      // The two classes cannot overlap: red needs green below 90, amber needs it above 110. White
      // (255, 255, 255) and the highlight (251, 246, 231) both fail on green and count as other.
      if (red > 180 && green < 90 && blue < 90)
        c.red++;
      else if (red > 200 && green > 110 && green < 200 && blue < 80)
        c.amber++;
      else
        c.other++;
    }
  return c;
}

TEST(SgWidgetDraw, StatusPictureAtTheTopRight) {
  struct row {
    const char* name;
    int code;  // the verification's result
    bool red, amber;
  } rows[] = {{"invalid", SG_RESULT_INVALID, true, false},
              {"unknown", SG_RESULT_UNKNOWN, false, true},
              {"valid: no picture", SG_RESULT_VALID, false, false}};
  env e(sgtest::MutoolSigned("draw_signed.pdf"));
  CRF_PageView* view = e.page_view(0);
  ASSERT_TRUE(view);
  // The view rectangle has the size of the bitmap created below and starts at 0, 0, so view
  // coordinates serve directly as bitmap coordinates.
  view->SetPageViewRect(vx_rect(0, 0, 300, 300));
  CSG_SignatureField* field = e.sig("sig");
  ASSERT_TRUE(field && field->IsSigned());
  // The verification has to run first: it leaves the result object that the rows below then alter.
  SG_Verify(field->GetSignature(), e.module(), 0);
  CSG_VerifyResult* result = SG_GetLastCheckedResult(field->GetSignature());
  ASSERT_TRUE(result);
  CSG_AnnotHandler* handler = e.module()->GetEventHandler()->GetAnnotHandler();
  CRF_Annot* widget = field->GetDescWidget();
  vx_rect r = view->ViewRectFromDocRect(widget->GetRect());
  vx_rect corner(r.right - 32, r.top, r.right, r.top + 32);
  // Stops 40 pixels short of the right edge, 8 more than the corner's 32, so pixels right beside
  // the picture count in neither region.
  vx_rect left(r.left, r.top, r.right - 40, r.bottom);
  for (const row& x : rows) {
    SCOPED_TRACE(x.name);
    // Overwrites the stored result's code, so one signed file serves for all three icons without a
    // file in each state.
    result->m_nResult = x.code;
    vx_device device;
    ASSERT_TRUE(device.Create(300, 300, VX_DIB_Rgb32));
    device.GetBitmap()->Clear(0xFFFFFFFF);
    vx_matrix display = view->GetDisplayMatrix();
    handler->OnDraw(view, widget, &device, &display);
    counts c = Count(device.GetBitmap(), corner);
    // More than 50 of the corner's 1024 pixels must have the colour. Both colours are checked in
    // each row, so the valid row fails on either picture and the others fail on the wrong one.
    EXPECT_EQ(x.red, c.red > 50) << c.red;
    EXPECT_EQ(x.amber, c.amber > 50) << c.amber;
    counts rest = Count(device.GetBitmap(), left);
    EXPECT_EQ(0, rest.red + rest.amber) << "the picture stays in its corner";
    // The signature highlight (251, 246, 231) is multiplied over the white
    // of the widget's blank parts.
    uint32_t p = device.GetBitmap()->GetPixel(r.left + 2, r.bottom - 2);
    // Multiplying white by the tint gives the tint itself, 255 * 251 / 255 = 251; 3 levels of
    // rounding are allowed.
    EXPECT_NEAR(251, (int)((p >> 16) & 0xFF), 3);
    EXPECT_NEAR(246, (int)((p >> 8) & 0xFF), 3);
    EXPECT_NEAR(231, (int)(p & 0xFF), 3);
  }
}

// The frame's cost beside pdftoppm's page at 96 dpi; figures for the
// closing note, no wall-clock limit.
TEST(SgWidgetDraw, FrameOfFiftySignedWidgets) {
  VX_REQUIRE_TOOL("pdftoppm");
  std::string path = sgtest::Fixture("fifty.pdf", "bigform 10 50");
  env e(path);
  CRF_PageView* view = e.page_view(0);
  ASSERT_TRUE(view);
  view->SetPageViewRect(vx_rect(0, 0, 3840, 2160));
  CSG_Signatures* signatures = CSG_Signatures::GetSignatures(e.doc, e.module());
  ASSERT_TRUE(signatures);
  std::vector<CRF_Annot*> widgets;
  for (int i = 0; i < signatures->CountSignedSignatures(); i++) {
    CSG_SignatureField* field = signatures->GetSignedSignatureField(i);
    CRF_Annot* w = field ? field->GetDescWidget() : nullptr;
    // Only widgets on the first page belong to the frame; a field without a widget is passed over.
    if (w && w->GetPage() == view->GetPage()) widgets.push_back(w);
  }
  ASSERT_EQ(50u, widgets.size());
  CSG_AnnotHandler* handler = e.module()->GetEventHandler()->GetAnnotHandler();
  vx_device device;
  ASSERT_TRUE(device.Create(3840, 2160, VX_DIB_Rgb32));
  vx_matrix display = view->GetDisplayMatrix();
  // Clearing is part of the timed frame. It also keeps the highlight from being multiplied over
  // the previous frame's result, which would darken it each time.
  auto frame = [&]() {
    device.GetBitmap()->Clear(0xFFFFFFFF);
    for (CRF_Annot* w : widgets) handler->OnDraw(view, w, &device, &display);
  };
  frame();  // appearances parsed once
  const int kFrames = 5;
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kFrames; i++) frame();
  // Mean per frame in milliseconds: 40 ms for the 5 frames would give 8.
  double ours =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() /
      kFrames;
  t0 = std::chrono::steady_clock::now();
  std::string stem = vxtest::ScratchDir() + "/fifty";
  ASSERT_EQ(0, vxtest::RunCommand("pdftoppm -r 96 -f 1 -l 1 -singlefile " +
                                  vxtest::ShellQuote(path) + " " + vxtest::ShellQuote(stem)));
  // This time includes starting the process and writing the image file, which the frame's time
  // does not, so the ratio is only a rough comparison.
  double theirs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  std::printf(
      "frame of 50 signed widgets at 3840x2160: %.2f ms (budget 16 ms); "
      "pdftoppm -r 96 page: %.2f ms; ratio %.2f\n",
      ours, theirs, ours / theirs);
  // Puts the figures in the test report as well as on the console.
  RecordProperty("frame_ms", std::to_string(ours));
  RecordProperty("pdftoppm_ms", std::to_string(theirs));
}

}  // namespace

// An unsigned field's fill highlight lands on the widget in the page's
// bitmap, wherever the view places the page: the bitmap is positioned by
// the matrix the handler is given, not by the view.
TEST(SgWidgetDraw, UnsignedHighlightFollowsThePagesBitmap) {
  env e(sgtest::Fixture("draw_unsigned.pdf", "form"));
  CRF_PageView* view = e.page_view(0);
  ASSERT_TRUE(view);
  CSG_SignatureField* field = e.sig("sig");
  ASSERT_TRUE(field && field->IsSimpleField());
  e.reader.m_bHighlight = 1;
  CSG_AnnotHandler* handler = e.module()->GetEventHandler()->GetAnnotHandler();
  CRF_Annot* widget = field->GetDescWidget();
  const unsigned colour = e.reader.GetFieldHighlightColor();
  // The highlight colour has red in its low byte, while GetPixel has it in bits 16 to 23. A colour
  // of 0x00FF8040 gives want = {0x40, 0x80, 0xFF}.
  const int want[3] = {(int)(colour & 0xFF), (int)((colour >> 8) & 0xFF),
                       (int)((colour >> 16) & 0xFF)};
  struct row {
    const char* name;
    vx_rect page;  // where the view shows the page
  } rows[] = {{"page at the view's origin", vx_rect(0, 0, 300, 300)},
              {"page placed right and down", vx_rect(37, 23, 337, 323)}};
  for (const row& x : rows) {
    SCOPED_TRACE(x.name);
    view->SetPageViewRect(x.page);
    // The page's own bitmap: the view's matrix moved to the bitmap's origin.
    vx_matrix onBitmap = view->GetDisplayMatrix();
    // In the second row e loses 37 and f loses 23, which takes the page's top left corner back to
    // the bitmap's 0, 0.
    onBitmap.e -= x.page.left;
    onBitmap.f -= x.page.top;
    pdf_rect rect = widget->GetRect();
    rect.Normalize();
    pdf_rect mapped = rect;
    mapped.Transform(onBitmap);
    const vx_rect box = mapped.GetOutterRect();
    vx_device device;
    ASSERT_TRUE(device.Create(300, 300, VX_DIB_Rgb32));
    device.GetBitmap()->Clear(0xFFFFFFFF);
    // The view still holds the page's offset here. Drawing by the view's own matrix would land 37
    // pixels right and 23 down in the second row, and the outside count would show it.
    handler->OnDraw(view, widget, &device, &onBitmap);
    int inside = 0, outside = 0;
    for (int y = 0; y < 300; y++)
      for (int xx = 0; xx < 300; xx++) {
        uint32_t p = device.GetBitmap()->GetPixel(xx, y);
        const bool tinted = std::abs((int)((p >> 16) & 0xFF) - want[0]) <= 3 &&
                            std::abs((int)((p >> 8) & 0xFF) - want[1]) <= 3 &&
                            std::abs((int)(p & 0xFF) - want[2]) <= 3;
        if (!tinted) continue;
        if (xx >= box.left && xx < box.right && y >= box.top && y < box.bottom)
          inside++;
        else
          outside++;
      }
    // Half the area is enough, since whatever else is drawn in the widget may cover the tint.
    EXPECT_GT(inside, box.Width() * box.Height() / 2) << "the highlight covers the widget";
    EXPECT_EQ(0, outside) << "no highlight beside the widget";
  }
}

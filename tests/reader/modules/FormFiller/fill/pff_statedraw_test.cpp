// The filler's state drawing, by pixel probes of a rendered page view (one
// pixel per point, white paper): fill highlight, NA, void, frozen and
// locked tints with their pictures, mask colour or tiled mask, data-check
// and mark colours in either order, handwriting and signed-version tints,
// the red selection under the state overlays, the mouse-over outline, an
// active field's dotted frame, and the overflow plus.
#include <gtest/gtest.h>

#include <QFileInfo>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/document/rf_docmodel.h"
#include "pff_pick_fixture.h"
#include "test_support.h"

namespace {

using pickfix::Widget;

// Signed ints, so that channel differences may go negative and a product such as 255 * 240 fits.
struct rgb {
  int r, g, b;
};

// Pixels are read as 0xAARRGGBB and the top byte is dropped: 0xFFCCD7FF gives (204, 215, 255), the
// fill highlight.
rgb At(vx_dib* bitmap, int x, int y) {
  const uint32_t p = bitmap->GetPixel(x, y);
  return {(int)((p >> 16) & 0xFF), (int)((p >> 8) & 0xFF), (int)(p & 0xFF)};
}

// Each channel must be within the tolerance, limits included. The default of 3 absorbs rounding
// and still separates the closest greys: NA at 240 and frozen at 229 are 11 apart.
bool Near(rgb a, rgb b, int tolerance = 3) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

std::string Text(rgb c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// Returns a newly allocated bitmap. Each use here passes it on to one of the reader's mark or mask
// setters. The colour is ARGB, so 0xFF00FF00 is opaque green.
vx_dib* Solid(int w, int h, uint32_t argb) {
  vx_dib* dib = new vx_dib;
  dib->Create(w, h, VX_DIB_Argb);
  dib->Clear(argb);
  return dib;
}

// A view pixel, y downwards, and the colour wanted there.
struct probe {
  int x, y;
  rgb colour;
};

// "f" covers x 10..90, y 40..60 of the view; (50, 50) is inside, (10, 50)
// on its left edge, (11, 41) under the top-left corner's picture.
const rgb kWhite{255, 255, 255}, kHighlight{204, 215, 255}, kNA{240, 240, 240},
    kFrozen{229, 229, 229}, kCheck{240, 173, 78}, kGreen{0, 255, 0}, kBlack{0, 0, 0};

// The setup changes the reader, document or widget after loading and before the one render; all
// probes then read that same bitmap.
struct draw_case {
  const char* what;
  std::function<void(pickfix::pick_doc&, CRF_Widget*)> setup;
  std::vector<probe> probes;
};

// Each case builds its own document and reader, so a setting made by one cannot leak into the next
// and a case lists only what differs from the defaults.
TEST(StateDrawing, PixelProbes) {
  const draw_case cases[] = {
      {"fillable", [](pickfix::pick_doc&, CRF_Widget*) {}, {{50, 50, kHighlight}, {5, 5, kWhite}}},
      {"highlight off",
       [](pickfix::pick_doc& d, CRF_Widget*) { d.reader.m_bHighlight = 0; },
       {{50, 50, kWhite}}},
      {"read-only",
       [](pickfix::pick_doc&, CRF_Widget* w) { w->SetReadOnly(1); },
       {{50, 50, kWhite}}},
      {"no fill permission",
       [](pickfix::pick_doc& d, CRF_Widget*) { d.doc->SetPermissions(0); },
       {{50, 50, kWhite}}},
      {"NA with its picture",
       [](pickfix::pick_doc& d, CRF_Widget* w) {
         w->SetWidgetNA(1, L"not done");
         d.reader.SetNAMark(Solid(4, 4, 0xFF00FF00));
       },
       {{50, 50, kNA}, {11, 41, kGreen}}},
      {"void with its picture",
       [](pickfix::pick_doc& d, CRF_Widget* w) {
         // Void and NA share the same grey tint, so these probes do not tell the two states apart.
         w->SetWidgetVoid(1, L"void");
         d.reader.SetVoidMark(Solid(4, 4, 0xFF00FF00));
       },
       {{50, 50, kNA}, {11, 41, kGreen}}},
      {"frozen",
       [](pickfix::pick_doc& d, CRF_Widget*) { d.reader.SetFrozenFields("[\"f\"]"); },
       {{50, 50, kFrozen}}},
      {"externally locked",
       [](pickfix::pick_doc& d, CRF_Widget*) {
         d.reader.SetExternalLockedFields("[\"f\"]");
         d.reader.SetExternalLockedMark(Solid(4, 4, 0xFF00FF00));
       },
       {{50, 50, kFrozen}, {11, 41, kGreen}}},
      {"masked, default colour",
       [](pickfix::pick_doc& d, CRF_Widget*) { d.reader.SetMaskFields("[\"f\"]"); },
       {{50, 50, kBlack}, {5, 5, kWhite}}},
      {"masked, mask colour",
       [](pickfix::pick_doc& d, CRF_Widget*) {
         d.reader.SetMaskFields("[\"f\"]");
         // The mask colour has red in its low byte, the reverse of the ARGB values given to Solid:
         // 0x0000FF probes as (255, 0, 0).
         d.reader.SetMaskColor(0x0000FF);  // red
       },
       {{50, 50, {255, 0, 0}}}},
      {"masked, tiled picture",
       [](pickfix::pick_doc& d, CRF_Widget*) {
         d.reader.SetMaskFields("[\"f\"]");
         // The tile is one blue and one red pixel. Column 50 lies 40 pixels from the field's left
         // edge, an even offset, so it is blue, 51 is red and 52 is blue again. The probe at row
         // 55 shows that the one-row tile also repeats downwards.
         vx_dib* tile = Solid(2, 1, 0xFF0000FF);
         tile->SetPixel(1, 0, 0xFFFF0000);
         d.reader.SetMaskImage(tile);
       },
       {{50, 50, {0, 0, 255}}, {51, 50, {255, 0, 0}}, {52, 55, {0, 0, 255}}}},
      {"NA and masked: the mask and the NA picture",
       [](pickfix::pick_doc& d, CRF_Widget* w) {
         // Black multiplied by the grey tint stays black, so the centre only proves the mask. The
         // green corner proves that the NA picture is drawn above it.
         w->SetWidgetNA(1, L"");
         d.reader.SetMaskFields("[\"f\"]");
         d.reader.SetNAMark(Solid(4, 4, 0xFF00FF00));
       },
       {{50, 50, kBlack}, {11, 41, kGreen}}},
      {"queried: data-check colour",
       [](pickfix::pick_doc& d, CRF_Widget*) { d.doc->AddQueryField(L"f", 1); },
       {{50, 50, kCheck}}},
      {"queried, queries off: plain highlight",
       [](pickfix::pick_doc& d, CRF_Widget*) {
         d.doc->AddQueryField(L"f", 1);
         d.reader.m_bQuery = 0;
       },
       {{50, 50, kHighlight}}},
      {"marked and queried, marks first",
       [](pickfix::pick_doc& d, CRF_Widget*) {
         // m_bMarkFirst is left at its default here, and the mark colour wins over the data-check
         // colour. The next case clears the flag and expects the opposite.
         d.doc->AddQueryField(L"f", 1);
         d.reader.AddMark("f");
         d.reader.m_MarkHighlightColor = 0x00FF00;
       },
       {{50, 50, kGreen}}},
      {"marked and queried, marks not first",
       [](pickfix::pick_doc& d, CRF_Widget*) {
         d.doc->AddQueryField(L"f", 1);
         d.reader.AddMark("f");
         d.reader.m_MarkHighlightColor = 0x00FF00;
         d.reader.m_bMarkFirst = false;
       },
       {{50, 50, kCheck}}},
      {"marked, NA on top",
       [](pickfix::pick_doc& d, CRF_Widget* w) {
         // The NA tint multiplies what lies below: green 255 * 240 / 255 gives 240, hence (0, 240,
         // 0) rather than plain grey.
         d.reader.AddMark("f");
         d.reader.m_MarkHighlightColor = 0x00FF00;
         w->SetWidgetNA(1, L"");
       },
       {{50, 50, {0, 240, 0}}}},
      {"handwriting value",
       [](pickfix::pick_doc&, CRF_Widget* w) {
         // The handwriting tint takes the place of the fill highlight: its red of 251 could not
         // come from multiplying a colour onto the highlight's 204.
         w->GetFormField()->SetFieldHWBase64Value("data:image/jpeg;base64,AAAA", "D:20240101", 0);
       },
       {{50, 50, {251, 246, 231}}}},
      {"selected: red under the NA tint",
       [](pickfix::pick_doc& d, CRF_Widget* w) {
         // The left edge tells the order: red below the tint becomes 255 * 240 / 255 = 240, while
         // red drawn on top would stay 255 and miss the tolerance.
         w->SetWidgetNA(1, L"");
         d.doc->SetSelectedAnnot(w);
       },
       {{10, 50, {240, 0, 0}}, {50, 50, kNA}}},
      {"mouse-over outline",
       [](pickfix::pick_doc& d, CRF_Widget* w) {
         // The outline needs this setting as well as the mouse-over annotation. The last case sets
         // only the annotation and finds the plain highlight on the edge.
         d.reader.m_bMouseOverHighlight = 1;
         d.doc->SetMouseOverAnnot(w);
       },
       {{10, 50, {0, 0, 255}}, {50, 50, kHighlight}}},
      {"mouse-over with the setting off",
       [](pickfix::pick_doc& d, CRF_Widget* w) { d.doc->SetMouseOverAnnot(w); },
       {{10, 50, kHighlight}}},
  };
  for (const draw_case& c : cases) {
    pickfix::pick_doc d("draw.pdf", {Widget("Tx", "f", "10 40 90 60", "")});
    ASSERT_TRUE(d.doc && d.filler) << c.what;
    // State is read while drawing, so the setup must come before Render.
    c.setup(d, d.W("f"));
    std::unique_ptr<vx_dib> bitmap = d.Render();
    for (const probe& p : c.probes) {
      const rgb got = At(bitmap.get(), p.x, p.y);
      EXPECT_TRUE(Near(got, p.colour)) << c.what << " at (" << p.x << ", " << p.y
                                       << "): " << Text(got) << " wanted " << Text(p.colour);
    }
  }
}

// The push button's rectangle, y 70..90, lands in rows 10..30 of the view, so the probe at (25,
// 20) hits its centre.
TEST(StateDrawing, PushButtonsAndTheOverflowMark) {
  std::string longText;
  // The file receives a backslash and an r, which a PDF string reads as a carriage return. Forty
  // lines at 8 points need well over 300 points, and the box is 50 high.
  for (int i = 0; i < 40; i++) longText += "line " + std::to_string(i) + "\\r";
  pickfix::pick_doc d("overflow.pdf",
                      {Widget("Tx", "long", "10 10 90 60", "/Ff 4096 /V (" + longText + ")"),
                       Widget("Btn", "push", "10 70 40 90", "/Ff 65536")});
  ASSERT_TRUE(d.doc);
  // The widget's dictionary has no /AP entry, so the appearance has to be built from the long
  // value before rendering.
  d.W("long")->ResetAppearance();
  std::unique_ptr<vx_dib> bitmap = d.Render();
  // The field's box is x 10..90, y 40..90: the 16-pixel plus at its lower
  // right corner, black with a white cross.
  EXPECT_TRUE(Near(At(bitmap.get(), 75, 75), kBlack)) << Text(At(bitmap.get(), 75, 75));
  // The plus fills columns and rows 74..90, so 82 is its middle, where the arms of the cross meet,
  // and 75 is in the black corner.
  EXPECT_TRUE(Near(At(bitmap.get(), 82, 82), kWhite)) << Text(At(bitmap.get(), 82, 82));
  // A push button never gets the fill highlight.
  EXPECT_FALSE(Near(At(bitmap.get(), 25, 20), kHighlight)) << Text(At(bitmap.get(), 25, 20));
  // Not fillable (NA): no plus.
  d.W("long")->SetWidgetNA(1, L"");
  bitmap = d.Render();
  // A tolerance of 40 accepts channels from 200 upwards, so text near the probe may darken it a
  // little, but the black of the plus still fails.
  EXPECT_TRUE(Near(At(bitmap.get(), 75, 75), kNA, 40)) << Text(At(bitmap.get(), 75, 75));
}

TEST(StateDrawing, ActiveFieldShowsItsDottedFrame) {
  pickfix::pick_doc d("active.pdf", {Widget("Ch", "f", "10 40 90 60", "/Opt [(a) (b)]")});
  ASSERT_TRUE(d.doc && d.filler);
  // Queried before the click, so the missing data-check colour further down is the effect of the
  // active field and not of a missing query.
  d.doc->AddQueryField(L"f", 1);
  // Clicked into: the list window draws, with a dotted black frame around
  // its focus box and neither highlight nor data-check colour.
  _RF_PointerInfo info;
  d.doc->OnLButtonDown(d.pv, info, vx_point(50, 50));
  d.doc->OnLButtonUp(d.pv, info, vx_point(50, 50));
  CPFF_FormField* filler = d.filler->GetFormFiller(d.W("f"), 0);
  ASSERT_TRUE(filler && filler->IsValid());
  const vx_rect focus = filler->GetFocusBox(d.pv);
  // An empty box would make the loop below run over nothing, so this failure is reported first.
  ASSERT_LT(focus.left, focus.right);
  std::unique_ptr<vx_dib> bitmap = d.Render();
  // A one-pixel line on the box's edge covers two half rows: the dots show
  // as dark and light pixels alternating along the edge.
  int dark = 0, light = 0;
  std::string row;
  // Two pixels are left off at either end to keep the frame's corners and vertical sides out of
  // the count.
  for (int x = focus.left + 2; x < focus.right - 2; x++) {
    const rgb a = At(bitmap.get(), x, focus.top - 1), b = At(bitmap.get(), x, focus.top);
    // The darker of the two rows decides. A black dot that half covers a white pixel averages
    // about 127 and counts as dark; a gap stays near 255 and counts as light.
    const int grey = std::min(a.r + a.g + a.b, b.r + b.g + b.b) / 3;
    (grey < 200 ? dark : light)++;
    row += grey < 200 ? '#' : '.';
  }
  EXPECT_GT(dark, 5) << row;
  EXPECT_GT(light, 5) << row;  // dotted, not solid
  const rgb inside = At(bitmap.get(), 80, 45);
  EXPECT_FALSE(Near(inside, kHighlight)) << Text(inside);
  EXPECT_FALSE(Near(inside, kCheck)) << Text(inside);
  // Left again: the data-check colour.
  d.doc->SetFocusAnnot(nullptr);
  d.doc->AddQueryField(L"f", 1);
  bitmap = d.Render();
  // A tolerance of 20 still excludes the fill highlight, which is 36 away from the data-check
  // colour in red and much further in blue.
  EXPECT_TRUE(Near(At(bitmap.get(), 80, 45), kCheck, 20)) << Text(At(bitmap.get(), 80, 45));
}

TEST(StateDrawing, SignedVersionTint) {
  pickfix::pick_doc d("signedver.pdf", {Widget("Tx", "f", "10 40 90 60", "")});
  ASSERT_TRUE(d.doc);
  // The length of the whole file, so the signed version covers all of it and contains the same
  // widget.
  const uint32_t size = (uint32_t)QFileInfo(QString::fromStdString(d.path)).size();
  CRF_Document* version = CRF_Document::ParseSignedVersion(&d.reader, d.doc, size);
  ASSERT_TRUE(version);
  {
    // This view lives in an inner block so that it is gone before the version it shows is closed.
    pickfix::jump_view view(&d.reader, version);
    CRF_Page* page = version->GetPage(0);
    // The version has pages of its own; loading the fixture's page did not load these annotations.
    page->LoadAnnots();
    CRF_PageView* pv = view.Page(0);
    ASSERT_GT(page->CountAnnots(), 0);
    CRF_Widget* w = dynamic_cast<CRF_Widget*>(page->GetAnnotAt(0));
    // The plain tint has to be tested first, since the void state set in the second round stays on
    // the widget.
    for (int withVoid = 0; withVoid < 2; withVoid++) {
      if (withVoid) w->SetWidgetVoid(1, L"");
      vx_dib bitmap;
      bitmap.Create(100, 100, VX_DIB_Rgb32);
      bitmap.Clear(0xFFFFFFFF);
      vx_device device;
      device.Attach(&bitmap);
      vx_matrix m(1, 0, 0, -1, 0, 100);
      // The fixture's Render draws its own document's page, so the version's widget is drawn
      // directly through its handler, with the same y flip.
      w->GetAnnotHandler()->OnDraw(pv, w, &device, &m);
      // ARGB (128, 78, 184, 202) over white; the void tint multiplies it.
      rgb tint{166, 219, 228};
      // Half-transparent 78 over white gives about 166, and 184 and 202 give 219 and 228. The void
      // tint then makes these 156, 206 and 214; the integer division loses less than one step,
      // well inside the tolerance.
      if (withVoid) tint = {tint.r * 240 / 255, tint.g * 240 / 255, tint.b * 240 / 255};
      EXPECT_TRUE(Near(At(&bitmap, 50, 50), tint)) << Text(At(&bitmap, 50, 50)) << withVoid;
    }
  }
  // Closed here because the fixture's destructor closes only its own document, from which this
  // version was made.
  CRF_Document::CloseDocument(&d.reader, version);
}

}  // namespace

namespace {

// Repainting a page of 200 widgets with every state overlay against the
// same page with none: the overlays make one small bitmap per widget, so
// the cost stays within a small multiple of the plain repaint.
TEST(StateDrawing, RepaintCostWithOverlays) {
  std::vector<std::string> widgets;
  for (int i = 0; i < 200; i++) {
    // Ten columns of 10 points and twenty rows of 5 fill the page. Each widget is 9 by 4, leaving
    // a gap of one point: w199 is at "90 95 99 99".
    const int col = i % 10, row = i / 10;
    const std::string rect = std::to_string(col * 10) + " " + std::to_string(row * 5) + " " +
                             std::to_string(col * 10 + 9) + " " + std::to_string(row * 5 + 4);
    widgets.push_back(Widget("Tx", "w" + std::to_string(i), rect, "/V (x)"));
  }
  pickfix::pick_doc d("bench200.pdf", widgets);
  ASSERT_TRUE(d.doc && d.filler);
  std::string names = "[";
  // The even widgets, w0 to w198, are frozen: 100 of the 200. The three masked ones have odd
  // numbers, so no widget has both states.
  for (int i = 0; i < 200; i += 2) names += (i ? ",\"w" : "\"w") + std::to_string(i) + "\"";
  names += "]";
  auto paint = [&d]() {
    for (int i = 0; i < 20; i++) d.Render();
    return 0;
  };
  // Both lambdas set the highlight, the frozen fields and the mask fields, so neither depends on
  // which of them ran before.
  auto plain = [&]() {
    d.reader.m_bHighlight = 0;
    d.reader.SetFrozenFields("");
    d.reader.SetMaskFields("");
    return paint();
  };
  auto overlays = [&]() {
    d.reader.m_bHighlight = 1;
    d.reader.SetFrozenFields(QString::fromStdString(names));
    d.reader.SetMaskFields("[\"w1\",\"w3\",\"w5\"]");
    return paint();
  };
  const vxtest::cost_ratio cost = vxtest::RunAgainstReference(plain, overlays, 3);
  ASSERT_TRUE(cost.reference_ok);
  EXPECT_EQ(cost.code, 0);
  printf("200-widget repaint, 20 rounds: overlays %.4f s, none %.4f s, ratio %.2f\n", cost.work,
         cost.reference, cost.Ratio());
  // A ratio of two timings from the same run, so the limit does not depend on how fast the machine
  // is.
  EXPECT_LT(cost.Ratio(), 8.0);
}

}  // namespace

// The review tool driven by synthesised pointer events: which presses
// start a callout, what a release does (off the page, without a drag,
// inside), the 160-point text box near the page's edge and on a turned
// page, and the quadrilaterals around the reviewed text.
#include "Signature/SG_ReviewToolHandler.h"
#include "Signature/SG_SignatureWidget.h"
#include "framework/form/rf_interform.h"
#include "sg_sign_env.h"

using namespace sgsign;
using sgtest::Fixture;

namespace {

CRF_PageView* View(env& e) {
  CRF_PageView* view = e.page_view(0);
  if (view) view->SetPageViewRect(vx_rect(0, 0, 300, 300));
  return view;
}

std::unique_ptr<CSG_ReviewToolHandler> Tool(env& e) {
  IRF_ToolHandler* made = e.reader.GetToolHandlerFactoryByName("tool_review")(e.doc);
  return std::unique_ptr<CSG_ReviewToolHandler>(dynamic_cast<CSG_ReviewToolHandler*>(made));
}

// Page point to view pixel on the 300-point page shown 1:1.
vx_point Px(float x, float y) { return vx_point((int)x, (int)(300 - y)); }

TEST(SgReviewTool, WhichPressesStartACallout) {
  struct row {
    const char* name;
    const char* args;
    float x, y;  // page point pressed
    const char* setup;
    int taken;
  } rows[] = {
      {"editable text field", "form", 140, 210, "", 0},
      {"read-only text field", "form --readonly b", 140, 210, "", 1},
      {"unsigned signature", "form", 150, 75, "", 0},
      {"nothing there", "form", 150, 150, "", 0},
      {"read-only but not applicable", "form --readonly b", 140, 210, "na", 0},
      {"read-only but void", "form --readonly b", 140, 210, "void", 0},
      {"read-only but frozen", "form --readonly b", 140, 210, "frozen", 0},
      {"read-only but locked elsewhere", "form --readonly b", 140, 210, "external", 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    env e(Fixture("press_review.pdf", r.args));
    CRF_PageView* view = View(e);
    ASSERT_TRUE(view);
    std::unique_ptr<CSG_ReviewToolHandler> tool = Tool(e);
    ASSERT_TRUE(tool);
    EXPECT_EQ(vx_string("tool_review"), tool->GetName());
    CRF_InterForm* form = RF_GetInterForm(e.doc);
    pdf_form_field* b = form->GetPDFInterForm()->GetField(0, W("b"));
    CRF_Widget* widget =
        b ? dynamic_cast<CRF_Widget*>(e.doc->GetPage(0)->FindAnnot(b->GetControl(0)->GetWidget()))
          : nullptr;
    std::string setup = r.setup;
    if (setup == "na") widget->SetWidgetNA(1, L"n/a");
    if (setup == "void") widget->SetWidgetVoid(1, L"void");
    if (setup == "frozen") e.reader.SetFrozenFields("[\"b\"]");
    if (setup == "external") e.reader.SetExternalLockedFields("[\"b\"]");
    tool->OnActivate();
    EXPECT_EQ(1, e.reader.IsHoverFrame());
    _RF_PointerInfo info;
    EXPECT_EQ(r.taken, tool->OnLButtonDown(view, info, Px(r.x, r.y)));
    EXPECT_EQ(r.taken != 0, tool->GetTarget() != nullptr);
    tool->OnDeactivate();
    EXPECT_EQ(0, e.reader.IsHoverFrame());
  }
  // A signed signature can be reviewed.
  env e(sgtest::MutoolSigned("review_signed.pdf"));
  std::unique_ptr<CSG_ReviewToolHandler> tool = Tool(e);
  _RF_PointerInfo info;
  EXPECT_EQ(1, tool->OnLButtonDown(View(e), info, Px(150, 75)));
}

TEST(SgReviewTool, ReleaseOffThePageOrWithoutADragKeepsTheCallout) {
  env e(Fixture("release_review.pdf", "form --readonly b"));
  CRF_PageView* view = View(e);
  std::unique_ptr<CSG_ReviewToolHandler> holder = Tool(e);
  CSG_ReviewToolHandler* tool = holder.get();
  e.doc->SetCurrentToolHandler(tool);
  _RF_PointerInfo info;
  ASSERT_EQ(1, tool->OnLButtonDown(view, info, Px(140, 210)));
  EXPECT_EQ(1, tool->OnMouseMove(view, info, Px(30, 150)));
  EXPECT_EQ(0, tool->OnLButtonUp(view, info, vx_point(320, 40))) << "off the page";
  EXPECT_TRUE(tool->GetTarget());
  EXPECT_EQ(0, tool->OnLButtonUp(view, info, Px(140, 210))) << "no drag";
  EXPECT_TRUE(tool->GetTarget());
  EXPECT_EQ(tool, e.doc->GetCurrentToolHandler());
  // Inside with a drag: the tool is dropped and the review command runs.
  EXPECT_EQ(1, tool->OnLButtonUp(view, info, Px(30, 150)));
  EXPECT_EQ(nullptr, e.doc->GetCurrentToolHandler());
}

TEST(SgReviewTool, TextBoxNearTheEdgeAndOnATurnedPage) {
  struct row {
    const char* name;
    const char* args;
    float endX, endY;  // page point of the release
    pdf_rect want;     // text box, page space
  } rows[] = {
      // 160 long, moved left so that it ends one point inside the page.
      {"near the right edge", "form", 250, 150, pdf_rect(139, 299, 130, 170)},
      {"room enough", "form", 50, 150, pdf_rect(50, 210, 130, 170)},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    env e(Fixture("box_review.pdf", r.args));
    CRF_PageView* view = View(e);
    vx_point k1, k2;
    vx_rect box;
    CSG_ReviewToolHandler::GetCalloutPoints(view, Px(10, 10), Px(r.endX, r.endY), k1, k2, box);
    pdf_rect text = view->DocRectFromViewRect(box);
    text.Normalize();
    EXPECT_NEAR(r.want.left, text.left, 1);
    EXPECT_NEAR(r.want.right, text.right, 1);
    EXPECT_NEAR(r.want.bottom, text.bottom, 1);
    EXPECT_NEAR(r.want.top, text.top, 1);
  }
  // Rotate 90: the box reaches from the release point toward larger y.
  env e(Fixture("turned_review.pdf", "form --rotate 90"));
  CRF_PageView* view = View(e);
  vx_gpoint end(100, 60);
  vx_point k1, k2;
  vx_rect box;
  CSG_ReviewToolHandler::GetCalloutPoints(view, view->ViewPointFromDocPoint(vx_gpoint(10, 10)),
                                          view->ViewPointFromDocPoint(end), k1, k2, box);
  pdf_rect text = view->DocRectFromViewRect(box);
  text.Normalize();
  EXPECT_NEAR(160, text.Height(), 1.5);
  EXPECT_NEAR(40, text.Width(), 1.5);
  EXPECT_NEAR(end.y, text.bottom, 1.5);
  EXPECT_NEAR(end.x - 20, text.left, 1.5);
}

TEST(SgReviewTool, QuadsAroundTheReviewedText) {
  env e(Fixture("quads_review.pdf", "form --readonly b"));
  CRF_PageView* view = View(e);
  CRF_InterForm* form = RF_GetInterForm(e.doc);
  // The value's appearance holds the text.
  form->SetFieldValue(W("b"), W("Reviewed"), nullptr);
  pdf_form_field* b = form->GetPDFInterForm()->GetField(0, W("b"));
  CRF_Widget* widget =
      dynamic_cast<CRF_Widget*>(e.doc->GetPage(0)->FindAnnot(b->GetControl(0)->GetWidget()));
  ASSERT_TRUE(widget);
  vx_array_tmpl<tag_RectPointInfo> quads;
  CSG_ReviewToolHandler::CalculatePagePointArray(view, widget, quads);
  ASSERT_GT(quads.GetSize(), 0);
  // Inside the field (110 200 190 220), text rising left to right.
  for (int i = 0; i < quads.GetSize(); i++) {
    const tag_RectPointInfo& q = quads[i];
    EXPECT_GE(q.m_LeftBottom.x, 109.5f);
    EXPECT_LE(q.m_RightTop.x, 190.5f);
    EXPECT_GE(q.m_LeftBottom.y, 199.5f);
    EXPECT_LE(q.m_RightTop.y, 220.5f);
    EXPECT_LT(q.m_LeftBottom.x, q.m_RightBottom.x);
    EXPECT_LT(q.m_LeftBottom.y, q.m_LeftTop.y);
  }
  // An empty appearance: the widget's rectangle, corners in order.
  form->SetFieldValue(W("b"), W(""), nullptr);
  vx_array_tmpl<tag_RectPointInfo> fallback;
  CSG_ReviewToolHandler::CalculatePagePointArray(view, widget, fallback);
  ASSERT_EQ(1, fallback.GetSize());
  EXPECT_FLOAT_EQ(110, fallback[0].m_LeftBottom.x);
  EXPECT_FLOAT_EQ(200, fallback[0].m_LeftBottom.y);
  EXPECT_FLOAT_EQ(190, fallback[0].m_RightTop.x);
  EXPECT_FLOAT_EQ(220, fallback[0].m_RightTop.y);
}

}  // namespace

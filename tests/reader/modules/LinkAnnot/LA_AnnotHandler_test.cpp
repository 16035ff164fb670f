// Links followed through recording views: destinations, actions, presses
// that leave the link, hidden links, and the inverted box while pressed.
#include "LinkAnnot/LA_AnnotHandler.h"

#include <gtest/gtest.h>

#include "../../framework/document/docmodel_fixture.h"
#include "framework/document/rf_action_handler.h"
#include "framework/reader/rf_app.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_link.h"
#include "vx/vx_dib.h"
#include "vx/vx_graphstate.h"
#include "vx/vx_render_device.h"

using namespace docfix;

namespace {

class app_scope {
 public:
  app_scope() {
    QString folder = QString::fromStdString(vxtest::ScratchDir());
    app = CRF_App::Create(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"), folder);
  }
  ~app_scope() { CRF_App::Destroy(); }
  CRF_App* app;
};

// Records the page index of every destination it is asked to show.
class dest_view : public test_view {
 public:
  dest_view(CRF_Reader* reader, CRF_Document* doc) : test_view(reader, doc) {}
  int GotoPage(pdf_dest& dest) override {
    shown.push_back(dest.GetPageIndex(m_pDocument->GetPDFDocument()));
    return 1;
  }
  std::vector<int> shown;
};

std::string Link(const std::string& name, int x, const std::string& extra) {
  return "<< /Type /Annot /Subtype /Link /NM (" + name + ") /Rect [" + std::to_string(x) + " 10 " +
         std::to_string(x + 8) + " 30] " + extra + " >>";
}

struct link_doc {
  link_doc()
      : path(WriteDoc("links.pdf",
                      {"6 0 R 7 0 R 8 0 R 9 0 R 10 0 R 11 0 R 12 0 R 13 0 R 14 0 R", "", ""},
                      {Link("named", 0, "/Dest /Chap2"), Link("explicit", 10, "/Dest [5 0 R /Fit]"),
                       Link("both", 20, "/A << /S /GoTo /D [5 0 R /Fit] >> /Dest [4 0 R /Fit]"),
                       Link("hidden", 30, "/F 2 /Dest [4 0 R /Fit]"),
                       Link("unknown", 40, "/Dest /Nowhere"), Link("far", 50, "/Dest [7 /Fit]"),
                       Link("launch", 60, "/A << /S /Launch /F (run.sh) >>"),
                       Link("gofar", 70, "/A << /S /GoTo /D [1 0 R /Fit] >>"),
                       Link("string", 80, "/Dest (Chap2)")},
                      "/Dests << /Chap2 [4 0 R /XYZ 0 100 0] >>")),
        d(path, [](CRF_Document* doc) { doc->RegisterAnnotHandler(new CLA_AnnotHandler); }) {
    if (!d.doc) return;
    d.doc->SetInitialized(1);
    view.reset(new dest_view(&d.reader, d.doc));
    pv = view->Page(0);
    page = d.doc->GetPage(0);
    page->LoadAnnots();
    handler = static_cast<CLA_AnnotHandler*>(d.doc->GetAnnotHandlerByType("Link"));
  }
  ~link_doc() { view.reset(); }
  CRF_Annot* Get(const char* name) {
    for (int i = 0; i < page->CountAnnots(); i++)
      if (Name(page->GetAnnotAt(i)) == name) return page->GetAnnotAt(i);
    return nullptr;
  }
  vx_point Centre(CRF_Annot* a) {
    vx_rect box = handler->GetViewBBox(pv, a);
    return vx_point((box.left + box.right) / 2, (box.top + box.bottom) / 2);
  }
  // Press on the link and release at `up` (its centre when null).
  void Click(CRF_Annot* a, const vx_point* up = nullptr) {
    _RF_PointerInfo info;
    vx_point at = Centre(a);
    handler->OnLButtonDown(pv, a, info, at);
    handler->OnLButtonUp(pv, a, info, up ? *up : at);
  }
  app_scope app;
  std::string path;
  open_doc d;
  std::unique_ptr<dest_view> view;
  CRF_PageView* pv = nullptr;
  CRF_Page* page = nullptr;
  CLA_AnnotHandler* handler = nullptr;
};

TEST(LinkAnnot, ReleaseFollowsTheLink) {
  link_doc t;
  ASSERT_NE(t.d.doc, nullptr);
  ASSERT_NE(t.handler, nullptr);
  ASSERT_EQ(t.page->CountAnnots(), 9);
  ASSERT_NE(dynamic_cast<CLA_Annot*>(t.Get("named")), nullptr);
  struct {
    const char* name;
    std::vector<int> shown;
  } cases[] = {
      {"named", {1}},     // through the catalog's Dests
      {"string", {1}},    // a string names it too
      {"explicit", {2}},  // shown directly
      {"both", {2}},      // A wins over Dest, once
      {"unknown", {}},    // an unknown name goes nowhere
      {"far", {}},        // page 8 of 3
      {"launch", {}},     // never run
      {"gofar", {}},      // an action to something that is no page
  };
  for (const auto& c : cases) {
    t.view->shown.clear();
    CRF_Annot* a = t.Get(c.name);
    ASSERT_NE(a, nullptr) << c.name;
    EXPECT_EQ(t.handler->CanAnswer(a), 1) << c.name;
    t.Click(a);
    EXPECT_EQ(t.view->shown, c.shown) << c.name;
    EXPECT_EQ(t.handler->IsPressed(), 0);
    EXPECT_EQ(t.d.doc->GetFocusAnnot(), nullptr);
  }

  // Pressed, dragged out and released elsewhere: nothing runs.
  t.view->shown.clear();
  vx_point outside(95, 5);
  t.Click(t.Get("explicit"), &outside);
  EXPECT_TRUE(t.view->shown.empty());
  // Released over another link: nothing either.
  vx_point other = t.Centre(t.Get("named"));
  t.Click(t.Get("explicit"), &other);
  EXPECT_TRUE(t.view->shown.empty());

  // Hovering asks for the hand and a repaint of the page view.
  _RF_PointerInfo info;
  t.view->invalidated.clear();
  EXPECT_EQ(t.handler->OnMouseMove(t.pv, t.Get("named"), info, t.Centre(t.Get("named"))), 1);
  EXPECT_EQ(t.view->invalidated.size(), 1u);

  EXPECT_EQ(t.Get("named")->GetAnnotHandler(), t.handler);
  EXPECT_EQ(t.handler->OnHitTest(t.pv, t.Get("named"), t.Centre(t.Get("named"))), 1);
  EXPECT_EQ(t.handler->OnHitTest(t.pv, t.Get("named"), outside), 0);
}

TEST(LinkAnnot, WhoAnswers) {
  link_doc t;
  ASSERT_NE(t.d.doc, nullptr);
  EXPECT_EQ(t.handler->CanAnswer(t.Get("hidden")), 0);
  EXPECT_EQ(t.handler->CanAnswer(nullptr), 0);
  // Invisible links do not answer either.
  t.Get("named")->SetFlags(1);
  EXPECT_EQ(t.handler->CanAnswer(t.Get("named")), 0);
  t.Get("named")->SetFlags(0);
  // Following a link asks for no right to edit annotations, only an
  // initialised document.
  EXPECT_EQ(t.handler->CanAnswer(t.Get("named")), 1);
  t.d.doc->SetInitialized(0);
  EXPECT_EQ(t.handler->CanAnswer(t.Get("named")), 0);
}

TEST(LinkAnnot, PressedLinkIsInverted) {
  link_doc t;
  ASSERT_NE(t.d.doc, nullptr);
  CRF_Annot* a = t.Get("explicit");
  vx_rect box = t.handler->GetViewBBox(t.pv, a);
  ASSERT_GT(box.right - box.left, 0);
  vx_dib bitmap;
  ASSERT_TRUE(bitmap.Create(100, 100, VX_DIB_Rgb32));
  vx_device device;
  ASSERT_TRUE(device.Attach(&bitmap));
  vx_rect all(0, 0, 100, 100);
  device.FillRect(&all, 0xFF336699);
  vx_matrix m;

  // Not pressed: the box keeps its colours.
  t.handler->OnDraw(t.pv, a, &device, &m);
  EXPECT_EQ(bitmap.GetPixel(box.left, box.top) & 0xFFFFFF, 0x336699u);

  _RF_PointerInfo info;
  t.handler->OnLButtonDown(t.pv, a, info, t.Centre(a));
  t.d.doc->SetMouseOverAnnot(a);
  t.handler->OnDraw(t.pv, a, &device, &m);
  EXPECT_EQ(bitmap.GetPixel(box.left, box.top) & 0xFFFFFF, 0xCC9966u);
  EXPECT_EQ(bitmap.GetPixel(box.right - 1, box.bottom - 1) & 0xFFFFFF, 0xCC9966u);
  EXPECT_EQ(bitmap.GetPixel(box.right, box.top) & 0xFFFFFF, 0x336699u);
  EXPECT_EQ(bitmap.GetPixel(box.left - 1, box.top) & 0xFFFFFF, 0x336699u);
  t.handler->OnLButtonUp(t.pv, a, info, vx_point(95, 5));

  // The pixel helper keeps alpha.
  vx_dib argb;
  ASSERT_TRUE(argb.Create(2, 1, VX_DIB_Argb));
  argb.SetPixel(0, 0, vx_argb_encode(0x80, 10, 20, 30));
  argb.SetPixel(1, 0, vx_argb_encode(0x40, 1, 2, 3));
  CLA_AnnotHandler::InvertPixels(vx_rect(5, 5, 6, 6), &argb);
  EXPECT_EQ(argb.GetPixel(0, 0), vx_argb_encode(0x80, 245, 235, 225));
  EXPECT_EQ(argb.GetPixel(1, 0), vx_argb_encode(0x40, 1, 2, 3));
}

// Only web pages and mail leave the reader through a URI action.
TEST(LinkAnnot, OpenableSchemes) {
  struct {
    const char* uri;
    int ok;
  } cases[] = {{"http://example.org/", 1},
               {"HTTPS://example.org", 1},
               {"mailto:a@b.c", 1},
               {"file:///etc/passwd", 0},
               {"javascript:alert(1)", 0},
               {"smb://host/x", 0},
               {"/bin/sh", 0},
               {"http", 0},
               {"", 0}};
  for (const auto& c : cases) EXPECT_EQ(RF_IsOpenableURI(c.uri), c.ok) << c.uri;
}

}  // namespace

// The markup handler on annotations another tool wrote: hits only on the
// marked text, when it may answer, selecting a replacement as one, the
// dashed outline, and deleting from the context menu.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <math.h>

#include "ca_fixture.h"
#include "vx/vx_dib.h"
#include "vx/vx_graphstate.h"
#include "vx/vx_render_device.h"

using namespace cafix;

namespace {

// Page 0 objects 6 on: an underline over two lines, a turned highlight,
// a hidden underline, and a replacement (caret 9 heading strike-out 10).
std::string HandlerDoc() {
  return WriteTextDoc(
      "handler.pdf", 1, {"Hello", "World"},
      {"<< /Type /Annot /Subtype /Underline /NM (two) /P 4 0 R /Rect [10 26 56 74] /C [1 0 0] "
       "/QuadPoints [10 74 56 74 10 56 56 56 10 44 56 44 10 26 56 26] >>",
       "<< /Type /Annot /Subtype /Highlight /NM (diamond) /P 4 0 R /Rect [5 5 95 95] /C [1 1 0] "
       "/QuadPoints [50 95 95 50 5 50 50 5] >>",
       "<< /Type /Annot /Subtype /Underline /NM (hidden) /P 4 0 R /F 2 /Rect [60 80 90 90] "
       "/QuadPoints [60 90 90 90 60 80 90 80] >>",
       "<< /Type /Annot /Subtype /Caret /NM (caret) /P 4 0 R /Rect [80 0 90 10] /RD [0 0 0 0] "
       "/IT /Replace >>",
       "<< /Type /Annot /Subtype /StrikeOut /NM (strike) /P 4 0 R /Rect [60 12 95 20] "
       "/QuadPoints [60 20 95 20 60 12 95 12] /IT /StrikeOutTextEdit /RT /Group /IRT 9 0 R >>"});
}

struct handler_doc : markup_doc {
  handler_doc() : markup_doc(HandlerDoc()) {}
  CRF_Annot* Get(const char* name) {
    CRF_Page* p = page(0);
    for (int i = 0; i < p->CountAnnots(); i++)
      if (docfix::Name(p->GetAnnotAt(i)) == name) return p->GetAnnotAt(i);
    return nullptr;
  }
  IRF_AnnotHandler* HandlerOf(CRF_Annot* a) { return a->GetAnnotHandler(); }
};

TEST(CA_AnnotHandlerTest, HitsOnlyTheMarkedText) {
  handler_doc t;
  ASSERT_NE(nullptr, t.doc());
  struct row {
    const char* annot;
    vx_point at;  // view point; page y = 100 - view y
    int hit;
    const char* why;
  };
  const std::vector<row> rows = {
      {"two", vx_point(30, 26), 0, "upper edge of a quadrilateral"},
      {"two", vx_point(30, 44), 1, "lower edge"},
      {"two", vx_point(30, 35), 1, "inside the first line"},
      {"two", vx_point(30, 50), 0, "between the lines, inside Rect"},
      {"diamond", vx_point(50, 50), 1, "centre of a turned quadrilateral"},
      {"diamond", vx_point(70, 40), 1, "inside, off the axes"},
      {"diamond", vx_point(10, 10), 0, "corner of its box, outside it"},
      {"strike", vx_point(70, 84), 1, "on the strike-out"},
      {"caret", vx_point(70, 84), 1, "a group answers on its member"},
      {"caret", vx_point(85, 95), 1, "caret without quads: its Rect"},
      {"caret", vx_point(50, 50), 0, "elsewhere"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.annot) + ": " + r.why);
    CRF_Annot* a = t.Get(r.annot);
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, t.HandlerOf(a));
    EXPECT_EQ(r.hit, t.HandlerOf(a)->OnHitTest(t.view(0), a, r.at));
  }
  // The view box: Rect in view pixels widened by 3.
  vx_rect box = t.HandlerOf(t.Get("two"))->GetViewBBox(t.view(0), t.Get("two"));
  EXPECT_EQ(vx_rect(7, 23, 59, 77), box);
}

TEST(CA_AnnotHandlerTest, AnswersOnlyWhereAnnotationsMayChange) {
  struct row {
    const char* name;
    void (*apply)(handler_doc&);
  };
  const std::vector<row> rows = {
      {"normal", [](handler_doc&) {}},
      {"read-only mode", [](handler_doc& t) { t.d.reader.SetReadOnlyMode(1); }},
      {"read-only file",
       [](handler_doc& t) { t.doc()->GetPDFDocument()->SetFileStatus(1, L"not applicable"); }},
      {"uninitialised", [](handler_doc& t) { t.doc()->SetInitialized(0); }},
      {"no 0x20", [](handler_doc& t) { t.doc()->SetPermissions(0xFFFFFFFFu & ~0x20u); }},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    handler_doc t;
    r.apply(t);
    CRF_Annot* two = t.Get("two");
    EXPECT_EQ(std::string(r.name) == "normal" ? 1 : 0, t.HandlerOf(two)->CanAnswer(two));
    CRF_Annot* hidden = t.Get("hidden");
    EXPECT_EQ(0, t.HandlerOf(hidden)->CanAnswer(hidden));
  }
}

TEST(CA_AnnotHandlerTest, SelectingAReplacementSelectsItsCaret) {
  handler_doc t;
  CRF_Annot* strike = t.Get("strike");
  CRF_Annot* caret = t.Get("caret");
  _RF_PointerInfo info;
  // Through the document: a press on the strike-out's text.
  t.d.view->current = t.view(0);
  t.doc()->OnLButtonDown(t.view(0), info, vx_point(70, 84));
  EXPECT_EQ(caret, t.doc()->GetSelectedAnnot());
  // A second single click keeps it; a double click deselects, another selects.
  t.HandlerOf(strike)->OnLButtonDown(t.view(0), strike, info, vx_point(70, 84));
  EXPECT_EQ(caret, t.doc()->GetSelectedAnnot());
  t.HandlerOf(strike)->OnLButtonDblClk(t.view(0), strike, info, vx_point(70, 84));
  EXPECT_EQ(nullptr, t.doc()->GetSelectedAnnot());
  t.HandlerOf(strike)->OnLButtonDblClk(t.view(0), strike, info, vx_point(70, 84));
  EXPECT_EQ(caret, t.doc()->GetSelectedAnnot());
  // The hidden one is never answered: a press there selects nothing of it.
  t.doc()->SetSelectedAnnot(nullptr);
  t.doc()->OnLButtonDown(t.view(0), info, vx_point(75, 15));
  EXPECT_NE(t.Get("hidden"), t.doc()->GetSelectedAnnot());
}

int CountRed(vx_dib& bitmap) {
  int red = 0;
  for (int y = 0; y < bitmap.GetHeight(); y++)
    for (int x = 0; x < bitmap.GetWidth(); x++) {
      int a, r, g, b;
      vx_argb_decode(bitmap.GetPixel(x, y), a, r, g, b);
      red += r > 200 && g < 200 && g == b;
    }
  return red;
}

TEST(CA_AnnotHandlerTest, SelectedAnnotationGetsADashedOutline) {
  handler_doc t;
  CRF_Annot* two = t.Get("two");
  vx_dib bitmap;
  ASSERT_TRUE(bitmap.Create(100, 100, VX_DIB_Rgb32));
  vx_device device;
  ASSERT_TRUE(device.Attach(&bitmap));
  vx_rect all(0, 0, 100, 100);
  device.FillRect(&all, 0xFFFFFFFF);
  vx_matrix m = t.view(0)->GetDisplayMatrix();
  t.HandlerOf(two)->OnDraw(t.view(0), two, &device, &m);
  int plain = CountRed(bitmap);
  device.FillRect(&all, 0xFFFFFFFF);
  t.doc()->SetSelectedAnnot(two);
  ASSERT_TRUE(two->IsSelected(t.view(0)));
  t.HandlerOf(two)->OnDraw(t.view(0), two, &device, &m);
  int red = CountRed(bitmap) - plain;
  // Two quadrilaterals of 46 × 18 pixels, dashed: about half their edges.
  EXPECT_GT(red, 100);
  EXPECT_LT(red, 2 * (46 + 18) * 2 * 2);
}

// Downloaded markup with 10^5 quadrilaterals, numbers that are not
// finite or absurdly large, or a length that is not a multiple of 8: hit
// tests and outlines look at a bounded number of complete, finite
// quadrilaterals and never hang.
TEST(CA_AnnotHandlerTest, BrokenQuadPointsAreHitSafely) {
  handler_doc t;
  CRF_Annot* two = t.Get("two");
  pdf_array* quads = new pdf_array;
  for (int i = 0; i < 100000; i++)
    for (float v : Quad(60, 60, 62, 62)) quads->AddNumber(v);
  two->GetAnnotDict()->SetAt("QuadPoints", quads);
  IRF_AnnotHandler* handler = t.HandlerOf(two);
  EXPECT_EQ(0, handler->OnHitTest(t.view(0), two, vx_point(20, 20)));
  EXPECT_EQ(1, handler->OnHitTest(t.view(0), two, vx_point(61, 39)));

  const float nan = NAN;
  struct row {
    const char* name;
    std::vector<float> numbers;
    vx_point at;
    int hit;
  };
  const std::vector<row> rows = {
      {"NaN corner", {nan, 74, 56, 74, 10, 56, 56, 56}, vx_point(30, 35), 0},
      {"1e30 corners",
       {-1e30f, 1e30f, 1e30f, 1e30f, -1e30f, -1e30f, 1e30f, -1e30f},
       vx_point(30, 35),
       0},
      {"nine numbers", {10, 74, 56, 74, 10, 56, 56, 56, 3}, vx_point(30, 35), 1},
      {"seven numbers", {10, 74, 56, 74, 10, 56, 56}, vx_point(30, 35), 0},
  };
  vx_dib bitmap;
  ASSERT_TRUE(bitmap.Create(100, 100, VX_DIB_Rgb32));
  vx_device device;
  ASSERT_TRUE(device.Attach(&bitmap));
  vx_matrix m = t.view(0)->GetDisplayMatrix();
  t.doc()->SetSelectedAnnot(two);
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    two->GetAnnotDict()->SetAt("QuadPoints", Numbers(r.numbers));
    EXPECT_EQ(r.hit, handler->OnHitTest(t.view(0), two, r.at));
    handler->OnDraw(t.view(0), two, &device, &m);
  }
}

class deletion_log : public IRF_AnnotEventHandler {
 public:
  void OnAnnotWillDelete(CRF_PageView*, CRF_Annot* a, int) override {
    log.push_back("will:" + docfix::Name(a));
  }
  void OnAnnotDidDelete(CRF_PageView*, const char* name, int) override {
    log.push_back(std::string("did:") + name);
  }
  std::vector<std::string> log;
};

// Picks "Delete" from the context menu when it shows.
void PickDeleteSoon(bool* seen) {
  QTimer::singleShot(100, [seen] {
    QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    *seen = true;
    for (QAction* action : menu->actions())
      if (action->text() == QStringLiteral("Delete")) menu->setActiveAction(action);
    QTest::keyClick(menu, Qt::Key_Return);
  });
}

TEST(CA_AnnotHandlerTest, DeleteFromTheMenu) {
  handler_doc t;
  deletion_log events;
  t.d.reader.RegisterAnnotEventHandler(&events);
  _RF_PointerInfo info;
  int before = t.page(0)->CountAnnots();

  bool seen = false;
  PickDeleteSoon(&seen);
  // Beside the turned highlight, on the underline's first line.
  t.doc()->OnRButtonDown(t.view(0), info, vx_point(12, 28));
  EXPECT_TRUE(seen);
  EXPECT_EQ(nullptr, t.Get("two"));
  EXPECT_EQ(before - 1, t.page(0)->CountAnnots());
  EXPECT_EQ(1, t.doc()->m_bAnnotModified);

  // A replacement goes as one, named by the header's intent.
  seen = false;
  PickDeleteSoon(&seen);
  t.doc()->OnRButtonDown(t.view(0), info, vx_point(70, 84));
  EXPECT_TRUE(seen);
  EXPECT_EQ(nullptr, t.Get("strike"));
  EXPECT_EQ(nullptr, t.Get("caret"));
  EXPECT_EQ((std::vector<std::string>{"will:two", "did:Underline", "will:caret", "did:Replace"}),
            events.log);
  // The file no longer lists them.
  pdf_array* annots = t.page(0)->GetPageDict()->GetArray("Annots");
  ASSERT_NE(nullptr, annots);
  EXPECT_EQ(before - 3, annots->GetCount());
  t.d.reader.UnregisterAnnotEventHandler(&events);
}

}  // namespace

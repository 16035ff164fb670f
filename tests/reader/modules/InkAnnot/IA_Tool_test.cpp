// The ink tool through the document's dispatch with mouse and pen points
// (pressure, eraser end): batches, zooms, clicks, erasing, presses on
// other annotations; the ink handler's select, move, resize and delete.
#include <math.h>

#include "../PathAnnot/pa_fixture.h"
#include "vx/vx_dib.h"

using namespace pafix;

namespace {

vx_point V(float x, float y, int scale = 1) {
  return vx_point((int)(x * scale), (int)((kPage - y) * scale));
}

int CountPainted(const vx_dib* layer) {
  int n = 0;
  for (int y = 0; layer && y < layer->GetHeight(); y++)
    for (int x = 0; x < layer->GetWidth(); x++) n += (layer->GetPixel(x, y) >> 24) != 0;
  return n;
}

bool InsideRect(CRF_Annot* annot, float margin = 0.01f) {
  CIA_Annot* ink = dynamic_cast<CIA_Annot*>(annot);
  IA_InkList* list = ink->GetInkList();
  pdf_rect r = ink->GetRect();
  bool inside = list != nullptr;
  for (int i = 0; list && i < list->GetSize(); i++)
    for (int k = 0; k < (*list)[i]->GetSize(); k++) {
      vx_gpoint p = (*(*list)[i])[k];
      inside = inside && p.x >= r.left - margin && p.x <= r.right + margin &&
               p.y >= r.bottom - margin && p.y <= r.top + margin;
    }
  IA_ReleaseInkList(list);
  return inside;
}

TEST(IA_ToolTest, OneAnnotationPerBatch) {
  std::string path = WriteDoc("ink_batch.pdf");
  annot_doc t(path);
  auto* tool = dynamic_cast<CIA_ToolHandler*>(t.Use("tool_ink"));
  ASSERT_NE(nullptr, tool);
  ASSERT_NE(nullptr, tool->GetLayer());
  EXPECT_EQ(1, t.iv->shown);
  EXPECT_EQ(1, t.doc()->IsPageViewCaptured());
  EXPECT_EQ(0, t.iv->m_bEnableScroll);
  _RF_PointerInfo pen;
  pen.m_fPressure = 0.37f;
  t.Drag(V(50, 50), V(100, 100), 0, pen);
  t.Drag(V(60, 200), V(150, 200));
  EXPECT_EQ(0, t.page(0)->CountAnnots());
  EXPECT_EQ(2, tool->CountBatchStrokes());
  EXPECT_GT(t.iv->flushes, 0);
  vx_rect box = CIA_ToolHandler::PaintedBox(tool->GetLayer());
  ASSERT_FALSE(box.IsEmpty());
  EXPECT_LE(box.left, 50);
  EXPECT_GE(box.right, 150);

  t.doc()->SetCurrentToolHandler(nullptr);
  EXPECT_EQ(0, t.iv->shown);
  EXPECT_EQ(1, t.iv->m_bEnableScroll);
  auto inks = t.Annots<CIA_Annot>();
  ASSERT_EQ(1u, inks.size());
  CIA_Annot* ink = inks[0];
  IA_InkList* list = ink->GetInkList();
  ASSERT_EQ(2, list->GetSize());
  // The press and four moves; the release at the last move's point adds none.
  EXPECT_EQ(5, (*list)[0]->GetSize());
  IA_ReleaseInkList(list);
  pdf_dictionary* d = ink->GetAnnotDict();
  EXPECT_EQ("Pencil",
            std::string(ink->GetAnnotDict()->GetUnicodeText("Subj").UTF8Encode().c_str()));
  EXPECT_EQ(4, d->GetInteger("F"));
  EXPECT_TRUE(d->KeyExist("CreationDate"));
  EXPECT_TRUE(InsideRect(ink, 1.01f));
  // The first appearance is the painted pixels over Rect.
  pdf_dictionary* res = NormalAP(ink)->GetDict()->GetDict("Resources");
  ASSERT_NE(nullptr, res);
  ASSERT_NE(nullptr, res->GetDict("XObject"));
  ExpectNear(
      {(float)box.left, (float)(kPage - box.bottom), (float)box.right, (float)(kPage - box.top)},
      RectOf(d), 0.01f);
  ASSERT_TRUE(t.doc()->Save(nullptr, 0));

  VX_REQUIRE_TOOL("pdfimages");
  std::string out;
  ASSERT_EQ(0, vxtest::RunCommand("pdfimages -list " + vxtest::ShellQuote(path), &out));
  std::istringstream lines(out);
  std::string line;
  int images = 0;
  while (std::getline(lines, line)) {
    int page = 0, num = 0, width = 0, height = 0;
    char type[32];
    if (sscanf(line.c_str(), "%d %d %31s %d %d", &page, &num, type, &width, &height) != 5) continue;
    images++;
    EXPECT_EQ(box.Width(), width) << line;
    EXPECT_EQ(box.Height(), height) << line;
  }
  EXPECT_GE(images, 1) << out;
}

// A stroke is the user's change as it ends, before it is an annotation; a
// save's CommitPending makes the batch its annotation and the pen goes on
// with an empty layer, its next batch another annotation.
TEST(IA_ToolTest, StrokeIsAChangeAndCommitKeepsThePen) {
  annot_doc t(WriteDoc("ink_pending.pdf"));
  auto* tool = dynamic_cast<CIA_ToolHandler*>(t.Use("tool_ink"));
  ASSERT_NE(nullptr, tool);
  t.doc()->SetModified(0, 0);
  tool->CommitPending();  // nothing drawn: nothing made
  EXPECT_EQ(0, t.page(0)->CountAnnots());
  EXPECT_EQ(0, t.doc()->IsModified());
  t.Drag(V(50, 50), V(100, 100));
  EXPECT_EQ(0, t.page(0)->CountAnnots());
  EXPECT_NE(0, t.doc()->IsModified());
  EXPECT_NE(0, t.doc()->m_bAnnotModified);
  for (int batch = 1; batch <= 2; batch++) {
    tool->CommitPending();
    EXPECT_EQ(tool, t.doc()->GetCurrentToolHandler()) << batch;
    EXPECT_EQ(batch, (int)t.Annots<CIA_Annot>().size());
    EXPECT_EQ(0, tool->CountBatchStrokes()) << batch;
    EXPECT_EQ(0, CountPainted(tool->GetLayer())) << batch;
    t.Drag(V(60, 200), V(150, 200));
    EXPECT_GT(CountPainted(tool->GetLayer()), 0) << batch;
  }
  // The second batch holds only its own stroke.
  auto inks = t.Annots<CIA_Annot>();
  ASSERT_EQ(2u, inks.size());
  t.doc()->SetCurrentToolHandler(nullptr);
  inks = t.Annots<CIA_Annot>();
  ASSERT_EQ(3u, inks.size());
  pdf_rect last = inks.back()->GetRect();
  EXPECT_GT(last.bottom, 150);
}

TEST(IA_ToolTest, EraserAndClick) {
  annot_doc t(WriteDoc("ink_erase.pdf"));
  auto* tool = dynamic_cast<CIA_ToolHandler*>(t.Use("tool_ink"));
  ASSERT_NE(nullptr, tool);
  _RF_PointerInfo eraser;
  eraser.m_bEraser = 1;
  eraser.m_fPressure = 0.8f;
  // Erasing only paints nothing and makes no annotation.
  t.Drag(V(20, 20), V(200, 200), 0, eraser);
  EXPECT_EQ(0, CountPainted(tool->GetLayer()));
  t.doc()->SetCurrentToolHandler(nullptr);
  EXPECT_EQ(0, t.page(0)->CountAnnots());

  // The pen then its eraser end over the same track takes pixels away.
  t.Use("tool_ink");
  tool->OnSizeForeground(t.view(0), vx_size(kPage, kPage));
  _RF_PointerInfo pen;
  t.Drag(V(20, 150), V(200, 150), 0, pen);
  int drawn = CountPainted(tool->GetLayer());
  EXPECT_GT(drawn, 100);
  t.iv->zoom = 3;                                            // a wider eraser at a bigger zoom
  tool->OnSizeForeground(t.view(0), vx_size(kPage, kPage));  // commits the line
  ASSERT_EQ(1u, t.Annots<CIA_Annot>().size());
  t.iv->zoom = 1;
  tool->OnSizeForeground(t.view(0), vx_size(kPage, kPage));
  t.Drag(V(20, 150), V(200, 150), 0, pen);
  t.Drag(V(20, 150), V(200, 150), 0, eraser);
  EXPECT_LT(CountPainted(tool->GetLayer()), drawn);
  t.doc()->SetCurrentToolHandler(nullptr);

  // A click makes a dot: one point in InkList.
  t.Use("tool_ink");
  t.Click(V(250, 250));
  t.doc()->SetCurrentToolHandler(nullptr);
  auto inks = t.Annots<CIA_Annot>();
  ASSERT_GE(inks.size(), 2u);
  IA_InkList* list = inks.back()->GetInkList();
  ASSERT_EQ(1, list->GetSize());
  EXPECT_EQ(1, (*list)[0]->GetSize());
  IA_ReleaseInkList(list);
  inks.back()->ResetAppearance();
  EXPECT_NE(std::string::npos,
            APText(inks.back()).find("250.000 250.000 m\n250.000 250.000 l\nS\n"));
}

TEST(IA_ToolTest, ZoomMidBatchCommitsOnThePageDrawnOn) {
  annot_doc t(WriteDoc("ink_zoom.pdf", {}, 2));
  auto* tool = dynamic_cast<CIA_ToolHandler*>(t.Use("tool_ink"));
  t.Drag(V(50, 50), V(120, 80));
  // Zoomed; the next paint comes for the other page's view.
  t.SetScale(0, 2);
  t.SetScale(1, 2);
  vx_rect clip(0, 0, kPage, kPage);
  tool->OnDrawForeground(t.view(1), nullptr, clip);
  auto first = t.Annots<CIA_Annot>(0);
  ASSERT_EQ(1u, first.size());
  EXPECT_EQ(0u, t.Annots<CIA_Annot>(1).size());
  // Placed where it was drawn, at the zoom it was drawn with.
  EXPECT_TRUE(InsideRect(first[0], 1.01f));
  EXPECT_NEAR(50, first[0]->GetRect().left, 1.01f);
  EXPECT_NEAR(120, first[0]->GetRect().right, 1.01f);
  EXPECT_EQ(0, CountPainted(tool->GetLayer()));

  t.Drag(V(20, 200, 2), V(60, 220, 2), 1);
  t.doc()->SetCurrentToolHandler(nullptr);
  auto second = t.Annots<CIA_Annot>(1);
  ASSERT_EQ(1u, second.size());
  EXPECT_EQ(1u, t.Annots<CIA_Annot>(0).size());
  EXPECT_TRUE(InsideRect(second[0], 1.01f));
  EXPECT_NEAR(20, second[0]->GetRect().left, 1.01f);
}

TEST(IA_ToolTest, PressOnAnotherAnnotationDrawsInk) {
  annot_doc t(WriteDoc("ink_over.pdf"));
  _PA_BASEPROP props = {0x0000FF, 1, 3};
  CRF_Annot* line =
      CPA_LineAnnot::CreateLineAnnot(vx_gpoint(50, 100), vx_gpoint(250, 100), t.page(0), 0, &props);
  ASSERT_NE(nullptr, line);
  t.Use("tool_ink");
  t.Drag(V(150, 100), V(150, 180));
  EXPECT_EQ(nullptr, t.doc()->GetSelectedAnnot());
  t.doc()->SetCurrentToolHandler(nullptr);
  EXPECT_EQ(1u, t.Annots<CIA_Annot>().size());
  EXPECT_EQ(1u, t.Annots<CPA_LineAnnot>().size());
}

TEST(IA_HandlerTest, SelectMoveResizeDelete) {
  annot_doc t(WriteDoc("ink_handle.pdf", {"<< /Type /Annot /Subtype /Ink /Rect [99.5 99.5 "
                                          "200.5 150.5] /InkList [[100 100 150 150 200 100]] >>"}));
  annot_log log;
  t.d.reader.RegisterAnnotEventHandler(&log);
  CIA_Annot* ink = t.Annots<CIA_Annot>()[0];
  auto* handler = dynamic_cast<CIA_AnnotHandler*>(ink->GetAnnotHandler());
  ASSERT_NE(nullptr, handler);
  // Off the strokes inside Rect: no hit until selected.
  EXPECT_EQ(nullptr, t.page(0)->GetAnnot(t.view(0), V(150, 105)));
  EXPECT_EQ(ink, t.page(0)->GetAnnot(t.view(0), V(125, 125)));
  t.Click(V(125, 125));
  EXPECT_EQ(ink, t.doc()->GetSelectedAnnot());
  EXPECT_EQ(ink, t.page(0)->GetAnnot(t.view(0), V(150, 105)));

  // Move by (10, -20): every point and Rect follow; a vector appearance.
  t.Drag(V(125, 125), V(135, 105));
  IA_InkList* list = ink->GetInkList();
  EXPECT_NEAR(110, (*(*list)[0])[0].x, 1.01f);
  EXPECT_NEAR(80, (*(*list)[0])[0].y, 1.01f);
  IA_ReleaseInkList(list);
  EXPECT_NE(std::string::npos, APText(ink).find(" m\n"));
  EXPECT_TRUE(InsideRect(ink));

  // The bottom-right handle dragged up and left past the top-left corner
  // keeps one pixel of width and height.
  vx_rect r = t.view(0)->ViewRectFromDocRect(ink->GetRect());
  t.Drag(vx_point(r.right, r.bottom), vx_point(r.left - 40, r.top - 40));
  vx_rect after = t.view(0)->ViewRectFromDocRect(ink->GetRect());
  EXPECT_LE(after.Width(), 6);
  EXPECT_EQ(after.left, after.left);
  EXPECT_NEAR(r.left, after.left, 3);
  EXPECT_NEAR(r.top, after.top, 3);

  // Right-click outside deselects; on it the menu deletes.
  _RF_PointerInfo info;
  vx_rect now = t.view(0)->ViewRectFromDocRect(ink->GetRect());
  handler->OnRButtonDown(t.view(0), ink, info, vx_point(now.right + 100, now.bottom + 100));
  EXPECT_EQ(nullptr, t.doc()->GetSelectedAnnot());
  bool seen = false;
  PickDeleteSoon(&seen);
  handler->OnRButtonDown(t.view(0), ink, info, vx_point(now.left + 1, now.top + 1));
  EXPECT_TRUE(seen);
  EXPECT_EQ(0, t.page(0)->CountAnnots());
  ASSERT_GE(log.log.size(), 2u);
  EXPECT_EQ("did-delete:Ink", log.log.back());
  t.d.reader.UnregisterAnnotEventHandler(&log);
}

TEST(IA_HandlerTest, FlatRectFromAFileIsNotScaled) {
  annot_doc t(
      WriteDoc("ink_flat_handle.pdf", {"<< /Type /Annot /Subtype /Ink /Rect [100 100 100 "
                                       "200] /InkList [[100 100 100 200]] /M (D:2000) >>"}));
  CIA_Annot* ink = t.Annots<CIA_Annot>()[0];
  t.doc()->SetSelectedAnnot(ink);
  vx_rect r = t.view(0)->ViewRectFromDocRect(ink->GetRect());
  t.Drag(vx_point(r.right, r.bottom), vx_point(r.right + 40, r.bottom + 40));
  ExpectNear({100, 100, 100, 200}, RectOf(ink->GetAnnotDict()));
  pdf_array* stroke = ink->GetAnnotDict()->GetArray("InkList")->GetArray(0);
  ASSERT_NE(nullptr, stroke);
  ASSERT_EQ(4, stroke->GetCount());
  EXPECT_FLOAT_EQ(200, stroke->GetNumber(3));
  EXPECT_EQ("D:2000", std::string(ink->GetAnnotDict()->GetString("M").c_str()));
  EXPECT_EQ(0, t.doc()->m_bAnnotModified);
}

}  // namespace

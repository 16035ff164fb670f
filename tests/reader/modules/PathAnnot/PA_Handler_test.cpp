// Lines through the document's dispatch: selecting, dragging an end,
// moving, the page edge, hit widths, deleting from the menu; the line and
// arrow tools with their thresholds, settings and preview.
#include <QImage>
#include <QPainter>

#include "pa_fixture.h"

using namespace pafix;

namespace {

const _PA_BASEPROP kRedThin = {0x0000FF, 1, 1};
const char* const kOldDate = "D:20000101000000Z";

CPA_LineAnnot* MakeLine(annot_doc& t, vx_gpoint a, vx_gpoint b) {
  _PA_BASEPROP props = kRedThin;
  return dynamic_cast<CPA_LineAnnot*>(CPA_LineAnnot::CreateLineAnnot(a, b, t.page(0), 0, &props));
}

// Page point to view pixel at one pixel a point.
vx_point V(float x, float y) { return vx_point((int)x, (int)(kPage - y)); }

std::string M(CRF_Annot* a) { return a->GetAnnotDict()->GetString("M").c_str(); }

TEST(PA_HandlerTest, SelectDragEndMoveAndEdge) {
  annot_doc t(WriteDoc("line_dispatch.pdf"));
  annot_log log;
  t.d.reader.RegisterAnnotEventHandler(&log);
  CPA_LineAnnot* line = MakeLine(t, vx_gpoint(100, 100), vx_gpoint(200, 100));
  ASSERT_NE(nullptr, line);
  pdf_dictionary* d = line->GetAnnotDict();
  auto* handler = dynamic_cast<CPA_LineAnnotHandler*>(line->GetAnnotHandler());
  ASSERT_NE(nullptr, handler);

  // A first press only selects.
  t.Drag(V(150, 100), V(170, 120));
  EXPECT_EQ(line, t.doc()->GetSelectedAnnot());
  ExpectNear({100, 100, 200, 100}, RectOf(d, "L"));
  EXPECT_TRUE(log.log.empty());

  struct row {
    const char* name;
    vx_gpoint from, to;
    std::vector<float> l, rect;
    const char* stream;  // in the appearance after the change; null: kept
  };
  const row rows[] = {
      {"end handle",
       vx_gpoint(200, 100),
       vx_gpoint(220, 130),
       {100, 100, 220, 130},
       {99.5f, 99.5f, 220.5f, 130.5f},
       "100.000000 100.000000 m\r\n220.000000 130.000000 l"},
      {"whole line",
       vx_gpoint(160, 115),
       vx_gpoint(170, 110),
       {110, 95, 230, 125},
       {109.5f, 94.5f, 230.5f, 125.5f},
       nullptr},
      {"start handle",
       vx_gpoint(110, 95),
       vx_gpoint(100, 95),
       {100, 95, 230, 125},
       {99.5f, 94.5f, 230.5f, 125.5f},
       "100.000000 95.000000 m\r\n230.000000 125.000000 l"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // Every change is dated, also on a line that had a date.
    d->SetAtString("M", kOldDate);
    log.log.clear();
    std::string before = APText(line);
    t.Drag(V(r.from.x, r.from.y), V(r.to.x, r.to.y));
    ExpectNear(r.l, RectOf(d, "L"));
    ExpectNear(r.rect, RectOf(d));
    EXPECT_NE(kOldDate, M(line));
    EXPECT_EQ((std::vector<std::string>{"will-modify", "did-modify"}), log.log);
    EXPECT_EQ(0, handler->IsPressed());
    // An end drag rewrites the stream; a move keeps it (Rect places it).
    if (r.stream) {
      EXPECT_NE(std::string::npos, APText(line).find(r.stream)) << APText(line);
    } else {
      EXPECT_EQ(before, APText(line));
    }
  }

  // Off the page the drag stops at the last position inside it.
  _RF_PointerInfo info;
  t.doc()->OnLButtonDown(t.view(0), info, V(165, 110));
  t.doc()->OnMouseMove(t.view(0), info, vx_point(290, 190));
  t.doc()->OnMouseMove(t.view(0), info, vx_point(350, 190));
  t.doc()->OnLButtonUp(t.view(0), info, vx_point(400, 190));
  ExpectNear({225, 95, 355, 125}, RectOf(d, "L"));

  // A press that hits neither handle nor line is left to others.
  EXPECT_EQ(0, handler->OnLButtonDown(t.view(0), line, info, V(250, 20)));
  t.d.reader.UnregisterAnnotEventHandler(&log);
}

TEST(PA_HandlerTest, SelectingAnotherLineMovesThatOne) {
  annot_doc t(WriteDoc("line_two.pdf"));
  CPA_LineAnnot* a = MakeLine(t, vx_gpoint(50, 50), vx_gpoint(250, 50));
  CPA_LineAnnot* b = MakeLine(t, vx_gpoint(50, 200), vx_gpoint(250, 200));
  t.Click(V(150, 50));
  EXPECT_EQ(a, t.doc()->GetSelectedAnnot());
  t.Click(V(150, 200));
  EXPECT_EQ(b, t.doc()->GetSelectedAnnot());
  t.Drag(V(150, 200), V(150, 180));
  ExpectNear({50, 180, 250, 180}, RectOf(b->GetAnnotDict(), "L"));
  ExpectNear({50, 50, 250, 50}, RectOf(a->GetAnnotDict(), "L"));
}

TEST(PA_HandlerTest, HitWithinHalfTheWidth) {
  annot_doc t(WriteDoc("line_hit.pdf"), 10);
  CPA_LineAnnot* line = MakeLine(t, vx_gpoint(100, 100), vx_gpoint(200, 100));
  IRF_AnnotHandler* handler = line->GetAnnotHandler();
  struct row {
    int dy;  // tenths of a point below the line
    int hit;
  };
  for (const row& r : {row{0, 1}, row{4, 1}, row{-4, 1}, row{6, 0}, row{-6, 0}, row{30, 0}}) {
    SCOPED_TRACE(r.dy);
    EXPECT_EQ(r.hit, handler->OnHitTest(t.view(0), line, vx_point(1500, 2000 + r.dy)));
  }
  EXPECT_EQ(line, t.page(0)->GetAnnot(t.view(0), vx_point(1500, 2004)));
  EXPECT_EQ(nullptr, t.page(0)->GetAnnot(t.view(0), vx_point(1500, 2006)));
}

TEST(PA_HandlerTest, DeleteFromTheMenu) {
  annot_doc t(WriteDoc("line_delete.pdf"));
  annot_log log;
  t.d.reader.RegisterAnnotEventHandler(&log);
  CPA_LineAnnot* line = MakeLine(t, vx_gpoint(100, 100), vx_gpoint(200, 100));
  ASSERT_NE(nullptr, line);
  _RF_PointerInfo info;
  // Beside the line: no menu.
  bool seen = false;
  EXPECT_EQ(0, t.doc()->OnRButtonDown(t.view(0), info, V(150, 150)));
  PickDeleteSoon(&seen);
  t.doc()->OnRButtonDown(t.view(0), info, V(150, 100));
  EXPECT_TRUE(seen);
  EXPECT_EQ(0, t.page(0)->CountAnnots());
  EXPECT_EQ((std::vector<std::string>{"will-delete", "did-delete:Line"}), log.log);
  t.d.reader.UnregisterAnnotEventHandler(&log);
}

TEST(PA_ToolTest, ThresholdsAndOneLinePerUse) {
  // 200 pixels a point: one pixel is 0.005 pt.
  annot_doc t(WriteDoc("line_tool.pdf"), 200);
  IRF_ToolHandler* tool = t.Use("tool_line");
  ASSERT_NE(nullptr, tool);
  EXPECT_EQ(nullptr, t.doc()->GetToolHandlerByName("tool_square"));
  EXPECT_EQ(nullptr, t.doc()->GetToolHandlerByName("tool_circle"));
  t.Drag(vx_point(20000, 20000), vx_point(20002, 20002));  // 0.01 pt both ways
  EXPECT_EQ(0, t.page(0)->CountAnnots());
  EXPECT_EQ(tool, t.doc()->GetCurrentToolHandler());
  t.Drag(vx_point(20000, 20000), vx_point(20004, 20000));  // 0.02 pt
  ASSERT_EQ(1, t.page(0)->CountAnnots());
  EXPECT_EQ(nullptr, t.doc()->GetCurrentToolHandler());
  EXPECT_EQ(1, t.doc()->m_bAnnotModified);
  // Without the tool chosen again a drag makes nothing.
  t.Drag(vx_point(20000, 20000), vx_point(30000, 20000));
  EXPECT_EQ(1, t.page(0)->CountAnnots());

  t.Use("tool_arrow");
  t.Drag(vx_point(20000, 30000), vx_point(30000, 30000));
  auto lines = t.Annots<CPA_LineAnnot>();
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ(0, lines[0]->IsArrow());
  EXPECT_EQ(1, lines[1]->IsArrow());
}

TEST(PA_ToolTest, SettingsReachTheNextLineAndItsPreview) {
  annot_doc t(WriteDoc("line_settings.pdf"));
  auto* tool = dynamic_cast<CPA_LineToolHandler*>(t.Use("tool_line"));
  ASSERT_NE(nullptr, tool);
  CRF_Setting setting(vx_string((vxtest::ScratchDir() + "/pa_settings.xml").c_str()));
  setting.SetColor("app.annot.common.color", 0xFF0000);  // blue
  setting.SetFloat("app.annot.common.opacity", 5);
  setting.SetInteger("app.annot.common.linewidth", 1000);
  t.d.reader.OnSettingChanged(&setting);
  EXPECT_EQ(0xFF0000u, tool->GetProperties().color);
  EXPECT_FLOAT_EQ(1, tool->GetProperties().opacity);
  EXPECT_FLOAT_EQ(PA_MAX_WIDTH, tool->GetProperties().width);
  setting.SetInteger("app.annot.common.linewidth", -3);
  setting.SetFloat("app.annot.common.opacity", 0.5f);
  t.d.reader.OnSettingChanged(&setting);
  EXPECT_FLOAT_EQ(0, tool->GetProperties().width);
  setting.SetInteger("app.annot.common.linewidth", 4);
  t.d.reader.OnSettingChanged(&setting);

  // The preview while dragging, in page space on the page's view.
  _RF_PointerInfo info;
  t.doc()->OnLButtonDown(t.view(0), info, V(50, 150));
  t.doc()->OnMouseMove(t.view(0), info, V(250, 150));
  QImage image(kPage, kPage, QImage::Format_ARGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    vx_rect clip(0, 0, kPage, kPage);
    tool->OnDraw(t.view(0), &painter, clip);
  }
  QColor c = image.pixelColor(150, kPage - 150);
  EXPECT_LT(c.red(), 200);
  EXPECT_GT(c.blue(), 200);
  t.doc()->OnLButtonUp(t.view(0), info, V(250, 150));
  auto lines = t.Annots<CPA_LineAnnot>();
  ASSERT_EQ(1u, lines.size());
  ExpectNear({0, 0, 1}, RectOf(lines[0]->GetAnnotDict(), "C"));
  EXPECT_FLOAT_EQ(0.5f, lines[0]->GetAnnotDict()->GetNumber("CA"));
  EXPECT_FLOAT_EQ(4, lines[0]->GetThickness());
}

}  // namespace

// The free-text handler through the document's dispatch: who answers,
// the edit cycle, moving and resizing each kind, the context menu, and
// clicks that must change nothing.
#include <gtest/gtest.h>
#include <math.h>
#include <pthread.h>

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <thread>

#include "framework/reader/rf_system_handler.h"
#include "ft_handler_fixture.h"
#include "pdf/pdf_document.h"

using namespace ftfix;

namespace {

// Sends presses, drags, double clicks and keys through the document's dispatch and reads the
// outcome from the annotation dictionary, the editor state, the view's cursor, the deletion events
// and the saved file. Most tests open ThreeKinds, where annotation 0 is the text box, 1 the
// callout and 2 the typewriter. Positions are written in page points and turned into view points
// just before they are sent. The cases of a test share one document, so what a case changes has to
// be undone before the next one starts.
const char* const kDA = "/DA (/Helv 12 Tf 0 0 0 rg)";

// Page 0: a text box, a callout (control box x 200..300, y 520..560; tip
// at (110, 590), knee (180, 540), end (200, 540)) and a typewriter.
std::string ThreeKinds(const std::string& name, const std::string& extra = "") {
  // `extra` goes to the text box alone. The callout's RD is read as left, bottom, right, top: 100
  // + 100 = 200, 510 + 10 = 520, 310 - 10 = 300 and 600 - 40 = 560 give the control box. Moving
  // Rect or RD breaks the coordinates the tests below grab.
  return WriteFT(name,
                 {{{FreeText("/Rect [100 300 200 340] /NM (tb) /Contents (Box) /BS << /W 1 >> " +
                             std::string(kDA) + extra),
                    FreeText("/IT /FreeTextCallout /NM (co) /Rect [100 510 310 600] "
                             "/RD [100 10 10 40] /CL [110 590 180 540 200 540] /LE /OpenArrow "
                             "/BS << /W 1 >> /Contents (Callout) " +
                             std::string(kDA)),
                    FreeText("/IT /FreeTextTypewriter /NM (tw) /Rect [400 100 460 114] "
                             "/Contents (Type) " +
                             std::string(kDA))}}});
}

// The limits come as left, right, bottom, top, the order of the pdf_rect constructor. The default
// tolerance lets a dragged edge land one point off after the trip through view coordinates; exact
// checks pass a smaller one.
void ExpectRect(const pdf_rect& r, float l, float rt, float b, float t, float tol = 1.01f) {
  EXPECT_NEAR(r.left, l, tol);
  EXPECT_NEAR(r.right, rt, tol);
  EXPECT_NEAR(r.bottom, b, tol);
  EXPECT_NEAR(r.top, t, tol);
}

// `rd` holds four margins, not a position, so each edge moves inwards by its own margin. The
// callout's Rect (100, 310, 510, 600) with margins left 100, right 10, bottom 10, top 40 becomes
// (200, 300, 520, 560).
pdf_rect Inset(const pdf_rect& r, const pdf_rect& rd) {
  return pdf_rect(r.left + rd.left, r.right - rd.right, r.bottom + rd.bottom, r.top - rd.top);
}

}  // namespace

// One condition at a time is switched on, checked both by asking the handler and by clicking, and
// switched off again.
TEST(FreeTextHandler, WhoAnswers) {
  module_doc t(ThreeKinds("ft_h_answer.pdf"));
  ASSERT_NE(t.doc(), nullptr);
  CFT_AnnotHandler* h = t.Handler();
  ASSERT_NE(h, nullptr) << "the module files a FreeText handler";
  CFT_Annot* tb = t.Annot(0);
  ASSERT_NE(tb, nullptr);

  // IT names that differ only in case are text boxes.
  for (const char* it : {"freetextcallout", "FreeTextTypeWriter", "Other"}) {
    tb->GetAnnotDict()->SetAtName("IT", it);
    EXPECT_EQ(tb->GetFTType(), FT_TEXTBOX) << it;
    EXPECT_EQ(h->GetSubHandler(tb->GetFTType()), h->GetTBHandler());
  }
  // Back to an annotation without IT, which the rows below use as a plain text box.
  tb->GetAnnotDict()->RemoveAt("IT");

  // `reset` must undo its `set` completely, because the rows share one document and one
  // annotation. The flag values are the PDF annotation flags: 1 invisible, 2 hidden, 4 print, so
  // the last two rows return to a visible, printable box.
  struct row {
    const char* name;
    std::function<void()> set, reset;
  } rows[] = {
      {"read-only mode", [&] { t.d.reader.SetReadOnlyMode(1); },
       [&] { t.d.reader.SetReadOnlyMode(0); }},
      {"read-only file", [&] { t.doc()->GetPDFDocument()->SetFileStatus(PDF_FILESTATUS_NA, L"x"); },
       [&] { t.doc()->GetPDFDocument()->SetFileStatus(PDF_FILESTATUS_NORMAL, L""); }},
      {"not initialised", [&] { t.doc()->SetInitialized(0); }, [&] { t.doc()->SetInitialized(1); }},
      {"no 0x20", [&] { t.doc()->SetPermissions(0xFFFFFFFF & ~0x20u); },
       [&] { t.doc()->SetPermissions(0xFFFFFFFF); }},
      {"hidden", [&] { tb->SetFlags(2); }, [&] { tb->SetFlags(4); }},
      {"invisible", [&] { tb->SetFlags(1); }, [&] { tb->SetFlags(4); }},
  };
  // The starting state must answer. Without this check a handler that refuses everything would get
  // through the first half of a row.
  EXPECT_EQ(h->CanAnswer(tb), 1);
  vx_point inside = t.V(150, 320);
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    r.set();
    // Asking the handler directly is half the check; the clicks that follow show that the dispatch
    // respects the answer.
    EXPECT_EQ(h->CanAnswer(tb), 0);
    // Through the dispatch: neither a press nor a double-click reaches it.
    t.Press(inside);
    t.Release(inside);
    t.d.doc->OnLButtonDblClk(t.View(), t.info, inside);
    // The press must not even select the box, so a refusal covers selection as well as editing.
    EXPECT_EQ(t.doc()->GetCurrentAnnot(), nullptr);
    EXPECT_FALSE(h->GetTBHandler()->IsEditing());
    r.reset();
    // Checked inside the loop so that a state left behind is reported under the row that caused
    // it.
    EXPECT_EQ(h->CanAnswer(tb), 1);
  }
}

// Follows one text box through several edits, each ended in a different way, and then through a
// save. The text grows from edit to edit, so the order of the steps matters.
TEST(FreeTextHandler, EditCycleAndSave) {
  VX_REQUIRE_TOOL("qpdf");
  std::string path = ThreeKinds("ft_h_edit.pdf");
  module_doc t(path);
  ASSERT_NE(t.doc(), nullptr);
  ftfix::recording_method* method = nullptr;
  (void)method;
  CFT_AnnotHandler* h = t.Handler();
  CFT_Annot* tb = t.Annot(0);
  // Without Contents the editor starts empty, and the text after the first edit is exactly what
  // was typed.
  tb->GetAnnotDict()->RemoveAt("Contents");
  // A fixed old date makes a rewritten M visible by simple comparison, whatever the clock says.
  tb->GetAnnotDict()->SetAtString("M", "D:20000101000000Z");
  // Cleared after the setup, so the 1 expected later comes from the edit.
  t.doc()->m_bAnnotModified = 0;

  // A double click on the unselected box: selected, focused, editing.
  vx_point at = t.V(150, 320);
  t.DoubleClick(at);
  ASSERT_EQ(t.doc()->GetCurrentAnnot(), tb);
  EXPECT_TRUE(tb->IsFocus(t.View()));
  ASSERT_TRUE(h->GetTBHandler()->IsEditing(tb));
  t.Type("abc");
  t.d.doc->OnChar(0x1000000, 1, 0);  // Escape keeps the text
  EXPECT_FALSE(h->GetTBHandler()->IsEditing());
  EXPECT_EQ(tb->GetContents(), vx_wstring::FromUTF8("abc"));
  EXPECT_NE(std::string(tb->GetAnnotDict()->GetString("M").c_str()), "D:20000101000000Z");
  EXPECT_EQ(t.doc()->m_bAnnotModified, 1);
  // Escape ends the edit and drops the selection too, so the next double click again starts on an
  // unselected box.
  EXPECT_EQ(t.doc()->GetCurrentAnnot(), nullptr);

  // Enter adds a line, Ctrl+Enter ends.
  t.DoubleClick(at);
  ASSERT_TRUE(h->GetTBHandler()->IsEditing(tb));
  CFT_Edit* edit = h->GetTBHandler()->GetEdit();
  // The caret goes to the end so that the new characters follow the old text wherever the editor
  // opened with it.
  edit->SetCaretPos(edit->Count());
  t.d.doc->OnChar(13, 1, 0);  // Enter
  t.Type("d");
  EXPECT_TRUE(h->GetTBHandler()->IsEditing(tb));
  // With Control held, code 10 closes the editor, while the plain 13 above left it open.
  t.d.doc->OnChar(10, 1, 0x02 /* Control */);
  EXPECT_FALSE(h->GetTBHandler()->IsEditing());
  std::string text = tb->GetContents().UTF8Encode().c_str();
  EXPECT_NE(text.find("abc"), std::string::npos);
  EXPECT_NE(text.find('d'), std::string::npos);
  // "abc" and "d" make 4 bytes, so a fifth proves that something stands between them. Which break
  // character is stored is left open.
  EXPECT_GT(text.size(), 4u) << "a line break between";

  // Choosing a tool ends editing and keeps the text; so does another
  // annotation.
  t.DoubleClick(at);
  // Fetched again after each opening: the earlier pointer belongs to an edit that has ended.
  edit = h->GetTBHandler()->GetEdit();
  ASSERT_NE(edit, nullptr);
  edit->SetCaretPos(edit->Count());
  t.Type("X");
  t.Use("tool_textbox");
  EXPECT_FALSE(h->GetTBHandler()->IsEditing());
  EXPECT_NE(std::string(tb->GetContents().UTF8Encode().c_str()).find('X'), std::string::npos);
  // The tool is put down again so that the next double click is meant for the annotation and not
  // for the text box tool.
  t.d.doc->SetCurrentToolHandler(nullptr);
  t.DoubleClick(at);
  edit = h->GetTBHandler()->GetEdit();
  ASSERT_NE(edit, nullptr);
  edit->SetCaretPos(edit->Count());
  t.Type("Y");
  // Selecting the typewriter takes the focus from the box, and the pending text has to be stored
  // on the way.
  t.d.doc->SetSelectedAnnot(t.Annot(2));
  EXPECT_FALSE(h->GetTBHandler()->IsEditing());
  EXPECT_NE(std::string(tb->GetContents().UTF8Encode().c_str()).find('Y'), std::string::npos);

  // Incremental save: qpdf accepts it and shows what was written.
  ASSERT_TRUE(t.doc()->Save(nullptr, 0));
  std::string report, json;
  EXPECT_EQ(vxtest::RunCommand("qpdf --check " + vxtest::ShellQuote(path) + " 2>&1", &report), 0)
      << report;
  ASSERT_EQ(vxtest::RunCommand("qpdf --json " + vxtest::ShellQuote(path) + " 2>/dev/null", &json),
            0);
  // qpdf's JSON marks text strings with "u:", so the name tb given in ThreeKinds finds the box's
  // object.
  size_t nm = json.find("\"/NM\": \"u:tb\"");
  ASSERT_NE(nm, std::string::npos) << json.substr(0, 400);
  // The keys "obj:" before and after the name bound the object. If it is the last one, `close` is
  // npos, the length becomes huge and substr stops at the end of the text.
  size_t open = json.rfind("\"obj:", nm);
  size_t close = json.find("\"obj:", nm);
  std::string obj = json.substr(open, close - open);
  // Just the beginning is compared, since the line break and the later letters follow "abc".
  EXPECT_NE(obj.find("\"/Contents\": \"u:abc"), std::string::npos) << obj;
  EXPECT_NE(obj.find("\"/M\""), std::string::npos);
  EXPECT_NE(obj.find("\"/Rect\""), std::string::npos);
}

namespace {

// A view with its own input method and widget, so a test can read what the handler told the one
// and which cursor it set on the other. Both are members, so they live exactly as long as the
// view.
class method_view : public docfix::test_view {
 public:
  method_view(CRF_Reader* reader, CRF_Document* doc) : test_view(reader, doc) {}
  IRF_InputMethod* GetInputMethod() override { return &method; }
  QWidget* GetViewWnd() override { return &widget; }
  recording_method method;
  QWidget widget;
};

}  // namespace

// Opens the callout's editor in a real widget view, then moves the pointer over the callout's
// parts and compares cursors, first upright and then with the view turned.
TEST(FreeTextHandler, InputMethodAndCursors) {
  module_doc t(ThreeKinds("ft_h_im.pdf", " /Rotate 0"));
  ASSERT_NE(t.doc(), nullptr);
  method_view view(&t.d.reader, t.doc());
  // The document must know this view as the current one, or the handler would not reach its input
  // method and widget.
  t.doc()->SetCurrentDocView(&view);
  CRF_PageView* pv = view.GetPageView(0);
  // A 612 by 792 page rectangle shows the page at one pixel a point, with the top of the page at
  // view y 0.
  pv->SetPageViewRect(vx_rect(0, 0, 612, 792));
  view.current = pv;
  CFT_AnnotHandler* h = t.Handler();
  CFT_Annot* co = t.Annot(1);
  _RF_PointerInfo info;
  // The middle of the control box, away from its handles and from the leader line.
  vx_point in = pv->ViewPointFromDocPoint(vx_gpoint(250, 540));
  // The full sequence of a double click: press, release, double-click message, release.
  t.doc()->OnLButtonDown(pv, info, in);
  t.doc()->OnLButtonUp(pv, info, in);
  t.doc()->OnLButtonDblClk(pv, info, in);
  t.doc()->OnLButtonUp(pv, info, in);
  ASSERT_TRUE(h->GetCOHandler()->IsEditing(co));
  ASSERT_FALSE(view.method.log.empty());
  EXPECT_EQ(view.method.log.front(), "enter");
  EXPECT_FALSE(view.method.last.IsEmpty());
  t.doc()->OnChar(0x1000000, 1, 0);
  EXPECT_EQ(view.method.log.back(), "exit");

  // Cursor numbers per grabbed part of the callout (view y = 792 - y).
  CRF_SystemHandler* system = t.d.reader.GetSystemHandler();
  t.doc()->SetSelectedAnnot(co);
  // Types 2 to 9 run clockwise round the box from the top-left corner, and opposite handles share
  // a cursor. The rest are the inside, the tip, the knee and the middle of the tip-to-knee
  // segment: (110 + 180) / 2 = 145, (590 + 540) / 2 = 565. At (200, 540) the leader ends on the
  // box's left handle, and the handle wins with type 9.
  struct {
    float x, y;
    int type, cursor;
  } rows[] = {
      {200, 560, 2, 11},  {250, 560, 3, 9},   {300, 560, 4, 12},  {300, 540, 5, 10},
      {300, 520, 6, 11},  {250, 520, 7, 9},   {200, 520, 8, 12},  {200, 540, 9, 10},
      {250, 540, 15, 13}, {110, 590, 10, 13}, {180, 540, 13, 10}, {145, 565, 1, 7},
  };
  for (const auto& r : rows) {
    vx_point p = pv->ViewPointFromDocPoint(vx_gpoint(r.x, r.y));
    EXPECT_EQ(h->GetCOHandler()->GetMoveType(pv, co, p), r.type) << r.x << "," << r.y;
    t.doc()->OnMouseMove(pv, info, p);
    EXPECT_EQ(view.widget.cursor().shape(), system->CursorFor((RF_CursorType)r.cursor).shape())
        << r.x << "," << r.y;
  }
  // A quarter-turned view: the knee left of the box takes the other resize.
  view.rotation = 1;
  // A quarter turn swaps the sides of the page rectangle.
  pv->SetPageViewRect(vx_rect(0, 0, 792, 612));
  EXPECT_TRUE(CFT_COAnnotHandler::IsQuarterTurned(pv));
  vx_point knee = pv->ViewPointFromDocPoint(vx_gpoint(180, 540));
  // The grabbed part keeps its type; just the cursor changes from 10 to 9, because sideways on the
  // page is now up and down on the screen.
  EXPECT_EQ(h->GetCOHandler()->GetMoveType(pv, co, knee), 13);
  t.doc()->OnMouseMove(pv, info, knee);
  EXPECT_EQ(view.widget.cursor().shape(), system->CursorFor((RF_CursorType)9).shape());
  t.doc()->SetSelectedAnnot(nullptr);
  // The view is a local object, so it leaves the document before it is destroyed, and the
  // selection goes while it still exists.
  t.doc()->DeleteDocView(&view);
}

// Drags one part of the callout per block and checks what follows, what stays and where the
// movement stops.
TEST(FreeTextHandler, CalloutMoves) {
  module_doc t(ThreeKinds("ft_h_co.pdf"));
  ASSERT_NE(t.doc(), nullptr);
  CFT_Annot* co = t.Annot(1);
  ASSERT_EQ(co->GetFTType(), FT_CALLOUT);
  ExpectRect(co->GetControlRect(), 200, 300, 520, 560, 0.01f);
  co->ResetAppearance(0);  // its own Rect and RD
  std::string fresh = Snapshot(co);

  // Rebuilds the starting geometry: the old CL goes, the three leader points and the box are set,
  // then the appearance is made from them and the selection is dropped. It leaves BE alone, so the
  // cloudy block has to remove that itself.
  auto restore = [&](const std::string&) {
    pdf_dictionary* d = co->GetAnnotDict();
    d->SetAt("CL", nullptr);
    co->SetCalloutPoints(vx_gpoint(110, 590), vx_gpoint(180, 540), vx_gpoint(200, 540));
    CFT_COAnnotHandler::SetControlRect(co, pdf_rect(200, 300, 520, 560));
    co->ResetAppearance(0);
    t.doc()->SetSelectedAnnot(nullptr);
  };
  (void)fresh;

  // A move by (10, 5) px from the leader line: Rect and CL shift, RD stays.
  {
    restore("");
    // Read after the restore, since making the appearance may settle on a Rect other than the
    // file's.
    pdf_rect rect = co->GetRect(), rd = co->GetRDRect();
    vx_gpoint s = co->GetStartingPoint(), k = co->GetKneePoint();
    vx_point from = t.V(145, 565);
    // View y runs downwards, so +5 pixels lowers the callout by 5 points, hence the minus signs
    // below.
    t.Drag(from, vx_point(from.x + 10, from.y + 5));
    ExpectRect(co->GetRect(), rect.left + 10, rect.right + 10, rect.bottom - 5, rect.top - 5);
    ExpectRect(co->GetRDRect(), rd.left, rd.right, rd.bottom, rd.top, 0.01f);
    EXPECT_NEAR(co->GetStartingPoint().x, s.x + 10, 1.01);
    EXPECT_NEAR(co->GetStartingPoint().y, s.y - 5, 1.01);
    EXPECT_NEAR(co->GetKneePoint().x, k.x + 10, 1.01);
  }
  // Bottom-right past top-left: the box keeps the minimum, top-left stays.
  {
    restore("");
    // The target is left of the left edge (150 < 200) and above the top edge (600 > 560), so an
    // unchecked resize would turn the box inside out both ways.
    t.Drag(t.V(300, 520), t.V(150, 600));
    pdf_rect c = co->GetControlRect();
    EXPECT_NEAR(c.left, 200, 1.01);
    EXPECT_NEAR(c.top, 560, 1.01);
    EXPECT_GE(c.Width(), co->GetControlRectMinWidth() - 0.01);
    EXPECT_LE(c.Width(), co->GetControlRectMinWidth() + 2.01);
    EXPECT_GE(c.Height(), co->GetControlRectMinHeight() - 0.01);
  }
  // The box alone past the right page edge stops there; knee and end follow.
  {
    restore("");
    // Unchecked, the box would land at 700..800. It stops at 512..612 with its width kept, the
    // leader's end moves to x 512 and the knee stands one knee length to the left of that.
    t.Drag(t.V(250, 540), t.V(250 + 500, 540));
    pdf_rect c = co->GetControlRect();
    EXPECT_NEAR(c.right, 612, 1.01);
    EXPECT_NEAR(c.Width(), 100, 1.01);
    EXPECT_NEAR(co->GetEndingPoint().x, c.left, 1.01);
    EXPECT_NEAR(co->GetKneePoint().x, c.left - co->GetKneeLength(), 1.01);
  }
  // Cloudy: the cloud's edge stops at the page edge.
  {
    restore("");
    pdf_dictionary* be = new pdf_dictionary;
    be->SetAtName("S", "C");
    be->SetAtInteger("I", 2);
    co->GetAnnotDict()->SetAt("BE", be);
    // Set again once BE is there, so that Rect and RD are worked out with room for the cloud.
    CFT_COAnnotHandler::SetControlRect(co, pdf_rect(200, 300, 520, 560));
    co->ResetAppearance(0);
    t.Drag(t.V(250, 540), t.V(250 + 500, 540));
    pdf_rect c = co->GetControlRect();
    // A plain box would stop at 612. Staying below 611 shows that the bulge is counted, and the
    // lower limit of 590 shows that the box did not stop far too early.
    EXPECT_LT(c.right, 611) << "the cloud bulges beyond the box";
    EXPECT_GT(c.right, 590);
    co->GetAnnotDict()->RemoveAt("BE");
  }
  // The tip dragged off the page stops where its arrow would leave it.
  {
    restore("");
    t.doc()->SetSelectedAnnot(co);
    // The view x of -80 lies left of the page; y is kept, so the tip moves sideways alone.
    t.Drag(t.V(110, 590), vx_point(-80, t.V(110, 590).y));
    vx_gpoint s = co->GetStartingPoint();
    // The open arrow's strokes reach left of the tip: it stays off the edge.
    EXPECT_GT(s.x, 0.5);
    EXPECT_LT(s.x, 20);
  }
  // A knee above the box dragged down stops at the box's top.
  {
    restore("");
    // Tip, knee and end stand in one column above the box, with the end on the middle of its top
    // edge at y 560.
    co->SetCalloutPoints(vx_gpoint(250, 700), vx_gpoint(250, 580), vx_gpoint(250, 560));
    t.doc()->SetSelectedAnnot(co);
    // A knee above the box has type 11, unlike 13 for one at the left. If another part were
    // grabbed here, the drag below would test something else.
    ASSERT_EQ(t.Handler()->GetCOHandler()->GetMoveType(t.View(), co, t.V(250, 580)), 11);
    t.Drag(t.V(250, 580), t.V(250, 450));
    // The pointer goes on to y 450, well below the box, but the knee halts at the top edge.
    EXPECT_NEAR(co->GetKneePoint().y, 560, 1.01);
  }
}

// The control box is 200..300 by 380..420. One point off the bare line already misses, while (100,
// 409), nine points above the tip, still hits, so the tip reaches further than the line.
TEST(FreeTextHandler, CalloutLineHits) {
  // A horizontal leader without knee: its exact extent only.
  module_doc t(
      WriteFT("ft_h_hit.pdf", {{{FreeText("/IT /FreeTextCallout /Rect [95 375 305 425] "
                                          "/RD [105 5 5 5] /CL [100 400 200 400] /BS << /W 1 >> " +
                                          std::string(kDA))}}}));
  ASSERT_NE(t.doc(), nullptr);
  CFT_Annot* co = t.Annot(0);
  CFT_COAnnotHandler* h = t.Handler()->GetCOHandler();
  struct {
    float x, y;
    int hit;
  } rows[] = {{150, 400, 1}, {150, 401, 0}, {150, 399, 0}, {100, 409, 1}, {250, 400, 1}};
  for (const auto& r : rows)
    EXPECT_EQ(h->HitTest(t.View(), co, t.V(r.x, r.y)), r.hit) << r.x << "," << r.y;
  // With a knee the segments are widened.
  co->SetCalloutPoints(vx_gpoint(100, 400), vx_gpoint(150, 400), vx_gpoint(200, 400));
  // One point above the line, as in the missing row (150, 401), but now it hits.
  EXPECT_EQ(h->HitTest(t.View(), co, t.V(125, 401)), 1);
}

// Resizes and moves a cloudy text box, squeezes a plain one, then stretches a typewriter. The
// steps build on one another's geometry.
TEST(FreeTextHandler, TextBoxAndTypewriter) {
  module_doc t(ThreeKinds("ft_h_tbtw.pdf"));
  ASSERT_NE(t.doc(), nullptr);
  CFT_Annot* tb = t.Annot(0);
  CFT_Annot* tw = t.Annot(2);

  // Cloudy resize: Rect inset by RD is the dragged box.
  pdf_dictionary* be = new pdf_dictionary;
  be->SetAtName("S", "C");
  be->SetAtInteger("I", 1);
  tb->GetAnnotDict()->SetAt("BE", be);
  // Rect has to grow by the cloud's margin around this box; reading the control box back must
  // return the same numbers.
  CFT_TBAnnotHandler::SetControlRect(tb, pdf_rect(100, 200, 300, 340));
  tb->ResetAppearance(0);
  ExpectRect(CFT_TBAnnotHandler::GetControlRect(tb), 100, 200, 300, 340);
  // Grabs the bottom-right corner (200, 300) and moves it 40 right and 20 down, so left 100 and
  // top 340 stay.
  t.Drag(t.V(200, 300), t.V(240, 280));
  ExpectRect(Inset(tb->GetRect(), tb->GetRDRect()), 100, 240, 280, 340);
  // A margin above zero proves that Rect and the dragged box differ, so the check on the inset box
  // means something.
  EXPECT_GT(tb->GetRDRect().left, 0);
  // A move keeps the size and RD.
  pdf_rect rd = tb->GetRDRect(), rect = tb->GetRect();
  // Grabbed inside the box, this is a move: 20 right and 10 down.
  t.Drag(t.V(150, 320), t.V(170, 310));
  ExpectRect(tb->GetRDRect(), rd.left, rd.right, rd.bottom, rd.top, 0.2f);
  EXPECT_NEAR(tb->GetRect().Width(), rect.Width(), 1.2);
  EXPECT_NEAR(tb->GetRect().left, rect.left + 20, 1.01);
  // A handle past the opposite edge stops at the minimum.
  tb->GetAnnotDict()->RemoveAt("BE");
  // With BE and RD gone, Rect itself is the box, and the minimum can be compared with its width
  // directly.
  tb->GetAnnotDict()->RemoveAt("RD");
  tb->SetRect(pdf_rect(100, 200, 300, 340));
  t.Drag(t.V(200, 320), t.V(20, 320));  // right-middle far left
  EXPECT_NEAR(tb->GetRect().left, 100, 1.01);
  EXPECT_LE(tb->GetRect().Width(), tb->GetMinWidth() + 2.01);
  EXPECT_GE(tb->GetRect().Width(), tb->GetMinWidth() - 0.01);

  // A typewriter may be resized past the page.
  t.doc()->SetSelectedAnnot(nullptr);
  // From the middle of the right edge, (100 + 114) / 2 = 107, to x 700, beyond the 612-wide page.
  // Unlike the callout's box above, the edge follows the pointer all the way.
  t.Drag(t.V(460, 107), t.V(700, 107));
  EXPECT_NEAR(tw->GetRect().right, 700, 1.01);
  EXPECT_NEAR(tw->GetRect().left, 400, 1.01);
}

// A press and release at one point must leave the dictionary and the modified flag as they were.
TEST(FreeTextHandler, ClicksChangeNothing) {
  module_doc t(ThreeKinds("ft_h_clicks.pdf"));
  ASSERT_NE(t.doc(), nullptr);
  // The handle points are a little off centre: (195, 336) for the corner (200, 340), (301, 521)
  // for (300, 520). A handler that snapped the grabbed corner to the pointer would change the
  // annotation here.
  struct {
    const char* name;
    int index;
    float x, y;
  } rows[] = {
      {"inside a text box", 0, 150, 320}, {"a text box handle, off by 5 px", 0, 195, 336},
      {"a callout handle", 1, 301, 521},  {"a callout's tip", 1, 112, 588},
      {"a typewriter", 2, 430, 107},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    CFT_Annot* a = t.Annot(r.index);
    t.doc()->SetSelectedAnnot(a);
    // Cleared after selecting, and the snapshot is taken after it too, so just the click is
    // measured.
    t.doc()->m_bAnnotModified = 0;
    std::string before = Snapshot(a);
    vx_point p = t.V(r.x, r.y);
    t.Press(p);
    t.Release(p);
    EXPECT_EQ(Snapshot(a), before);
    EXPECT_EQ(t.doc()->m_bAnnotModified, 0);
  }
  // An edit that ends without change writes nothing.
  CFT_Annot* tb = t.Annot(0);
  // Deselected first, so the double click has to select, focus and open the editor, and none of
  // that may count as a change.
  t.doc()->SetSelectedAnnot(nullptr);
  t.doc()->m_bAnnotModified = 0;
  std::string before = Snapshot(tb);
  t.DoubleClick(t.V(150, 320));
  ASSERT_TRUE(t.Handler()->GetTBHandler()->IsEditing(tb));
  t.d.doc->OnChar(0x1000000, 1, 0);
  EXPECT_EQ(Snapshot(tb), before);
  EXPECT_EQ(t.doc()->m_bAnnotModified, 0);
}

namespace {

// Writes down the deletion events in order and whether the document's undo lock was held during
// the first one.
class deletion_log : public IRF_AnnotEventHandler {
 public:
  explicit deletion_log(CRF_Document* doc) : m_pDoc(doc) {}
  void OnAnnotWillDelete(CRF_PageView*, CRF_Annot* a, int) override {
    log.push_back("will:" + docfix::Name(a));
    // Another thread cannot take the undo lock meanwhile.
    int busy = 0;
    // The attempt is made from a second thread because the owner of a recursive mutex could lock
    // it again and would wrongly see it as free. `busy` is read after join, when the thread has
    // finished writing it.
    std::thread other([&] {
      busy = pthread_mutex_trylock(&m_pDoc->m_UndoMutex) != 0;
      // A lock gained by the attempt is given back at once, or the document would block on it
      // later.
      if (!busy) pthread_mutex_unlock(&m_pDoc->m_UndoMutex);
    });
    other.join();
    log.push_back(busy ? "locked" : "unlocked");
  }
  // This event brings a name string and no annotation pointer, so the string is what gets logged.
  void OnAnnotDidDelete(CRF_PageView*, const char* name, int) override {
    log.push_back(std::string("did:") + name);
  }
  std::vector<std::string> log;
  CRF_Document* m_pDoc;
};

// Must be called before the menu opens: the menu runs its own event loop inside the right-click
// call, and the timer fires in there. `seen` has to stay valid until then.
void PickDeleteSoon(bool* seen) {
  QTimer::singleShot(100, [seen] {
    QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    // Without an open menu `seen` stays false, and the test reports that.
    if (!menu) return;
    *seen = true;
    for (QAction* action : menu->actions())
      if (action->text() == QStringLiteral("Delete")) menu->setActiveAction(action);
    // Return triggers the action made active above.
    QTest::keyClick(menu, Qt::Key_Return);
  });
}

}  // namespace

// The click is on the typewriter while the text box is selected, which tells "under the pointer"
// apart from "selected".
TEST(FreeTextHandler, DeleteFromTheMenu) {
  module_doc t(ThreeKinds("ft_h_delete.pdf"));
  ASSERT_NE(t.doc(), nullptr);
  deletion_log events(t.doc());
  t.d.reader.RegisterAnnotEventHandler(&events);
  // Another annotation stays selected; the one under the pointer goes.
  t.doc()->SetSelectedAnnot(t.Annot(0));
  bool seen = false;
  // Queued first, since the right-click call does not return while the menu is open.
  PickDeleteSoon(&seen);
  t.d.doc->OnRButtonDown(t.View(), t.info, t.V(430, 107));
  EXPECT_TRUE(seen);
  // The first event still has the annotation and its NM, tw; the second names the subtype.
  EXPECT_EQ(events.log, (std::vector<std::string>{"will:tw", "locked", "did:FreeText"}));
  EXPECT_EQ(t.Count(), 2);
  // The page's own list and the Annots array in the file's dictionary must both have lost the
  // entry.
  EXPECT_EQ(t.Page()->GetPageDict()->GetArray("Annots")->GetCount(), 2);
  EXPECT_EQ(t.doc()->m_bAnnotModified, 1);
  // `events` is a local object, so it is unregistered before it goes out of scope.
  t.d.reader.UnregisterAnnotEventHandler(&events);
}

// The in-place editor: origins and boxes per rotation and alignment, the
// expanding boxes against the page, text boxes, menu texts and undo.
#include <gtest/gtest.h>

#include "PDFWindow/rf_iinput_method.h"
#include "ft_fixture.h"
#include "pdf/pdf_objects.h"

using namespace ftfix;

namespace {

void ExpectRect(const pdf_rect& r, float l, float rt, float b, float t, float tol = 0.01f) {
  EXPECT_NEAR(r.left, l, tol);
  EXPECT_NEAR(r.right, rt, tol);
  EXPECT_NEAR(r.bottom, b, tol);
  EXPECT_NEAR(r.top, t, tol);
}

struct edit_doc : ft_doc {
  edit_doc()
      : ft_doc(
            WriteFT("ft_edit.pdf",
                    {{{FreeText("/Rect [100 500 300 550] /IT /FreeTextTypewriter "
                                "/DA (/Helv 12 Tf 0 0 0 rg)"),
                       FreeText("/Rect [100 500 300 550] /BS << /W 0 >> /DA (/Helv 12 Tf)")}}})) {}
  pdf_dictionary* Dict(int i) { return Annot(i)->GetAnnotDict(); }
};

}  // namespace

TEST(FreeTextEdit, OriginsAndBoxes) {
  edit_doc e;
  ASSERT_NE(e.d.doc, nullptr);
  CFT_Annot* tb = e.Annot(1);
  ASSERT_NE(tb, nullptr);
  // Text rectangle {100, 300, 500, 550} (no border).
  struct {
    int rotate, align;
    float ox, oy;
    pdf_rect box;
  } rows[] = {
      {0, 0, 100, 550, pdf_rect(0, 200, -50, 0)},    {0, 1, 200, 550, pdf_rect(-100, 100, -50, 0)},
      {0, 2, 300, 550, pdf_rect(-200, 0, -50, 0)},   {90, 0, 100, 500, pdf_rect(0, 50, -200, 0)},
      {180, 0, 300, 500, pdf_rect(0, 200, -50, 0)},  {270, 2, 300, 500, pdf_rect(-50, 0, -200, 0)},
      {270, 1, 300, 525, pdf_rect(-25, 25, -200, 0)}};
  for (const auto& r : rows) {
    e.Dict(1)->SetAtInteger("Rotate", r.rotate);
    e.Dict(1)->SetAtInteger("Q", r.align);
    CFT_Edit edit(tb, 0);
    EXPECT_EQ(edit.GetEditOrigin(), vx_gpoint(r.ox, r.oy)) << r.rotate << "/" << r.align;
    pdf_rect box = edit.GetEditBBox(0);
    ExpectRect(box, r.box.left, r.box.right, r.box.bottom, r.box.top);
    box.Transform(edit.GetCurMatrix());
    ExpectRect(box, 100, 300, 500, 550);
  }
  e.Dict(1)->SetAtInteger("Rotate", 0);
  e.Dict(1)->SetAtInteger("Q", 0);

  // A typewriter expanding on a 612 × 792 page reaches its edges.
  CFT_Edit tw(e.Annot(0), 1);
  ExpectRect(tw.GetEditBBox(1), 0, 512, -550, 0);
  // A text box with bw 2 and RD bottom 3 stops 5 above the page bottom.
  tb->CRF_MarkupAnnot::SetBorderWidth(2);
  tb->SetRDRect(pdf_rect(0, 0, 3, 0));
  CFT_Edit grown(tb, 1);
  pdf_rect box = grown.GetEditBBox(1);
  box.Transform(grown.GetCurMatrix());
  EXPECT_NEAR(box.bottom, 5, 0.01);
  tb->CRF_MarkupAnnot::SetBorderWidth(0);
  e.Dict(1)->RemoveAt("RD");

  // An empty typewriter is at least 1 wide and 10 high.
  pdf_rect empty = tw.GetTextBBox();
  EXPECT_GE(empty.Width(), 1);
  EXPECT_GE(empty.Height(), 10);
}

TEST(FreeTextEdit, MenuAndUndo) {
  edit_doc e;
  ASSERT_NE(e.d.doc, nullptr);
  CFT_Edit edit(e.Annot(1), 0);
  const char* texts[] = {"&Undo",  "&Redo",   "Cu&t",  "&Copy",
                         "&Paste", "&Delete", "Clear", "&Select All"};
  for (int id = 32751; id <= 32758; id++) {
    EXPECT_EQ(edit.LoadPopupMenuString(nullptr, id), vx_wstring::FromUTF8(texts[id - 32751]));
  }
  EXPECT_TRUE(edit.LoadPopupMenuString(nullptr, 32750).IsEmpty());
  EXPECT_TRUE(edit.LoadPopupMenuString(nullptr, 32759).IsEmpty());
  // The window has nothing to undo (a layout window keeps no steps): 0,
  // whatever the document's stack holds.
  EXPECT_EQ(edit.CanUndo(edit.GetEditWnd()), 0);
  EXPECT_EQ(edit.CanRedo(edit.GetEditWnd()), 0);
  EXPECT_EQ(edit.Undo(edit.GetEditWnd()), 0);
}

namespace {

// Records what the platform's input method is told.
class recording_method : public IRF_InputMethod {
 public:
  void RegisterInputHandler(IRF_InputMethodHandler*) override {}
  void UnRegisterInputHandler() override {}
  void EnterInputStatus(const vx_rect& rect) override {
    log.push_back("enter");
    last = rect;
  }
  void ExitInputStatus() override { log.push_back("exit"); }
  std::vector<std::string> log;
  vx_rect last;
};

class method_view : public test_view {
 public:
  method_view(CRF_Reader* reader, CRF_Document* doc) : test_view(reader, doc) {}
  IRF_InputMethod* GetInputMethod() override { return &method; }
  recording_method method;
};

}  // namespace

// Typing in place: keys reach the window, the platform's input method is
// told where the window is while it has the focus.
TEST(FreeTextEdit, TypingAndInputMethod) {
  edit_doc e;
  ASSERT_NE(e.d.doc, nullptr);
  method_view view(&e.d.reader, e.d.doc);
  e.d.reader.SetCurrentDocumentIndex(0);
  CRF_PageView* pv = view.GetPageView(0);
  pv->SetPageViewRect(vx_rect(0, 0, 612, 792));
  ASSERT_EQ(e.d.reader.GetCurrentDocument(), e.d.doc);
  CFT_Annot* a = e.Annot(1);
  {
    CFT_Edit edit(pv, a, 1);
    edit.Show(1);
    edit.SetFocus();
    ASSERT_EQ(view.method.log.size(), 1u);
    EXPECT_EQ(view.method.log[0], "enter");
    EXPECT_LT(view.method.last.left, view.method.last.right);
    for (char ch : std::string("Typed")) edit.OnChar((unsigned)ch, 0);
    EXPECT_EQ(edit.GetText(), vx_wstring::FromUTF8("Typed"));
    EXPECT_EQ(edit.Count(), 5);
    EXPECT_EQ(edit.GetCaretPos(), 5);
    edit.SelectAll();
    int start = -1, end = -1;
    edit.GetSel(start, end);
    EXPECT_EQ(end - start, 5);
    // The editor never writes the annotation: the handler does.
    EXPECT_TRUE(a->GetContents().IsEmpty());
    edit.KillFocus();
    ASSERT_EQ(view.method.log.size(), 2u);
    EXPECT_EQ(view.method.log[1], "exit");
  }
}
